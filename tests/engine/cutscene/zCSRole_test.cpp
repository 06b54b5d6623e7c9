// Cutscene roles: the fixed role names, the integrated object with its references and log
// lines, and the archive (no integrated object in property archives).
#include "tests/engine/cutscene/cutscene_support.h"

using namespace cstest;

namespace {

// The caller owns the one reference that comes with creation and must release it; a role that
// takes the vob adds its own on top.
zCVob* NamedVob(const char* name) {
    auto* v = new zCVob;
    v->SetVobName(name);
    return v;
}

TEST(CutsceneRole, TheFixedNamesAndANewRole) {
    EXPECT_EQ(CS_MAIN_ROLENAME, "_MAINROLE");
    EXPECT_EQ(CS_PLAYER_ROLENAME, "_PLAYER");
    zCCSRole role("Aldo");
    EXPECT_EQ(role.GetRoleName(), "Aldo") << "taken unchanged";
    EXPECT_EQ(role.mustBeAlive, 0);
    EXPECT_EQ(role.roleType, zCCSRole::CSRrequired);
    EXPECT_EQ(role.GetRoleVob(), nullptr);
    // The class is looked up by its name as text, and the version 3 found here is the one the
    // hand-written archive in the last test carries in its header.
    zCClassDef* def = zCClassDef::GetClassDef("zCCSRole");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetBaseClassName(), "zCObject");
    EXPECT_EQ(def->GetArchiveVersion(), 3);
    EXPECT_FALSE(def->IsAbstract());
}

TEST(CutsceneRole, TheIntegratedObjectIsCountedNamedAndLogged) {
    auto* role = new zCCSRole("OLD");
    zCVob* chest = NamedVob("CHEST");
    LogCapture cap;
    zerr.SetFilterLevel(8);
    role->SetRoleVob(chest);
    EXPECT_EQ(role->GetRoleName(), "CHEST") << "the role takes the object's name";
    // One reference belongs to the test and one to the role.
    EXPECT_EQ(chest->GetRefCtr(), 2);
    EXPECT_EQ(cap.Count("B: CS: Setting rolevob CHEST (refCtr before is 1)"), 1);

    // the same object again: the new reference comes before the old one goes
    role->SetRoleVob(chest);
    EXPECT_EQ(chest->GetRefCtr(), 2);
    EXPECT_EQ(cap.Count("B: CS: Setting rolevob CHEST (refCtr before is 2)"), 1);
    EXPECT_EQ(cap.Count("B: CS: Disposing rolevob CHEST (refCtr before is 2)"), 1);

    // none: the name stays, the object goes
    role->SetRoleVob(nullptr);
    EXPECT_EQ(role->GetRoleVob(), nullptr);
    EXPECT_EQ(role->GetRoleName(), "CHEST");
    EXPECT_EQ(chest->GetRefCtr(), 1);

    role->SetRoleVob(chest);
    // The role has only its creation reference, so this destroys it, and its hold on the chest
    // goes with it: 2 falls to 1. The test's own reference keeps the chest readable for the checks
    // below.
    role->Release();
    EXPECT_EQ(cap.Count("B: CS: Destructing role: rolevob CHEST (refCtr before is 2)"), 1);
    EXPECT_EQ(chest->GetRefCtr(), 1);
    chest->Release();
}

TEST(CutsceneRole, RolesRoundTripAndPropertyArchivesLeaveTheObjectOut) {
    auto* role = new zCCSRole("aldo");
    role->mustBeAlive = 1;
    role->roleType = zCCSRole::CSRnonrequired;
    zCVob* own = NamedVob("TORCH");
    own->SetPositionWorld(zVEC3(1, 2, 3));
    role->SetRoleVob(own); // the role is now named TORCH
    // SetRoleVob has overwritten the name, so it is put back through the string base class,
    // without touching the vob. Lower case is needed to see that the writer stores "aldo" as it
    // stands and that it is the reader that turns it into "ALDO".
    static_cast<zSTRING&>(*role) = "aldo";
    for (zTArchiveMode mode : kAllModes) {
        SCOPED_TRACE(ModeName(mode));
        std::string text;
        auto* back = dynamic_cast<zCCSRole*>(RoundTrip(role, mode, 0, &text));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRoleName(), "ALDO") << "read upper case";
        EXPECT_EQ(back->mustBeAlive, 1);
        EXPECT_EQ(back->roleType, zCCSRole::CSRnonrequired);
        ASSERT_NE(back->GetRoleVob(), nullptr);
        EXPECT_EQ(back->GetRoleVob()->GetVobName(), "TORCH");
        EXPECT_EQ(back->GetRoleVob()->GetPositionWorld(), zVEC3(1, 2, 3));
        back->Release();
        if (mode == zARC_MODE_ASCII) {
            // Only the ASCII text is searched. The entry roleType=enum:2 is CSRnonrequired, the
            // third choice counted from 0.
            for (const char* entry :
                 {"mustBeAlive=bool:1", "roleName=string:aldo", "roleType=enum:2", "[integratedVob zCVob "})
                EXPECT_NE(text.find(entry), std::string::npos) << entry;
        }
    }

    // a property archive shows the type's choices and has no object; reading one keeps the object
    std::string props;
    auto* plain = dynamic_cast<zCCSRole*>(RoundTrip(role, zARC_MODE_ASCII_PROPS, 0, &props));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(props.find("integratedVob"), std::string::npos);
    EXPECT_NE(props.find("roleType=enum;CSRrequired;CSRdelayable;CSRnonrequired:2"), std::string::npos);
    // With no object in the archive, a newly created role ends up without one. The read further
    // down goes into a role that already has one.
    EXPECT_EQ(plain->GetRoleVob(), nullptr);
    plain->Release();
    zCArchiveStreamMemory stream(props.data(), props.size());
    zCArchiver* in = zarcFactory.CreateArchiverRead(&stream);
    ASSERT_NE(in, nullptr);
    // Reading goes into the existing role instead of creating a new one, so it still holds its vob
    // when the read begins. The entries present are applied, which turns the name to upper case,
    // and the absent object must not be taken as a null one.
    in->ReadObject(role);
    EXPECT_EQ(in->Close(), 1);
    in->Release();
    EXPECT_EQ(role->GetRoleVob(), own) << "kept";
    EXPECT_EQ(role->GetRoleName(), "ALDO");
    // The vob has two holders, the role and the test, so both releases are needed.
    role->Release();
    own->Release();
}

TEST(CutsceneRole, AnIntegratedObjectThatIsNoVobRefusesTheArchive) {
    // The nested object is of a class the engine knows but which is no vob, so what is tested is
    // the check on its type.
    const std::string text = AsciiHeader() + "[% zCCSRole 3 0]\n"
                                             "mustBeAlive=bool:0\nroleName=string:X\nroleType=enum:0\n"
                                             "[integratedVob zCCSProps 3 1]\n[]\n"
                                             "[]\n";
    LogCapture cap;
    // Starts at 1 so that the 0 expected below must have been written by the read.
    int ok = 1;
    zCObject* back = ReadText(text, ok);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(cap.Count("B: CS: role \"X\": its integrated object is a zCCSProps, no vob"), 1);
}

} // namespace
