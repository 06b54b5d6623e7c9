// The mob base: display names bound from stored focus names, schemes, owners, the archive's
// signed flags, destruction, the name-constant writer; the mob message's fields and packed form.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/effects/zParticle.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zWorld.h"
#include "game/npc/oMob.h"

#include <fstream>
#include <sstream>

namespace {

using npctest::NpcTest;

// Checks the mob base class mostly by writing an object to an archive in memory and reading it
// back, because display names and owners are resolved against the script's constants during
// reading. These constants are the ones the stored names are meant to hit or miss. The conversion
// switches and the list of written names are static members of oCMOB, so a test that changes them
// sets them back before it ends. The last tests check the class registry and the message that
// carries mob events, including its packed bytes.
const char* const kScript = "const string MOBNAME_DARK_CHEST = \"Dark chest\";\n"
                            "const string MOBNAME_TRUHE = \"Truhe\";\n"
                            "const string MOBNAME_TRUHE_MIT_GOLD = \"Gold chest\";\n"
                            "const string MOBNAME_A_B = \"High byte\";\n"
                            "const int GIL_ZERO = 0;\n"
                            "const int GIL_SEVEN = 7;\n";

// The constants are compiled in SetUp, before any object is read, since reading looks them up by
// name.
struct Mob : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kScript);
    }
    // The archive text of the object in that mode.
    static std::string Write(zCObject* obj, zTArchiveMode mode, int saveGame = 1) {
        // The default of 1 for saveGame means that the tests here use the save game form unless
        // they ask for another.
        zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame);
        w->WriteObject("mob", obj);
        w->Close();
        std::string text(reinterpret_cast<const char*>(w->GetBuffer()->GetBuffer()), w->GetBuffer()->GetSize());
        w->Release();
        return text;
    }
    // Returns null both when no reader can be made for the text and when the object read is no
    // oCMOB. Otherwise the caller gets a reference to release.
    static oCMOB* Read(const std::string& text) {
        zCBuffer buffer;
        buffer.Write(text.data(), static_cast<std::uint32_t>(text.size()));
        buffer.SetPos(0);
        zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
        if (!r) return nullptr;
        auto* back = dynamic_cast<oCMOB*>(r->ReadObject("mob"));
        r->Close();
        r->Release();
        return back;
    }
    // The copy is a new object. Changes to it do not reach the original, and both have to be
    // released.
    static oCMOB* RoundTrip(oCMOB* mob, zTArchiveMode mode = zARC_MODE_ASCII) { return Read(Write(mob, mode)); }
};

TEST_F(Mob, StoredFocusNamesBindTheirDisplayNameConstants) {
    // The constant is MOBNAME_ plus the name in upper case, with an underscore for a character
    // that cannot stand in a script name: hyphen, space, tab or high byte. A name that already has
    // the prefix does not get a second one. The "b" after \x80 is a literal of its own because the
    // hex escape would otherwise take it in as another digit.
    struct Case {
        const char* focusName;
        const char* constant;
        const char* shown;
    } cases[] = {
        {"Dark-Chest", "MOBNAME_DARK_CHEST", "Dark chest"},
        {"MOBNAME_TRUHE", "MOBNAME_TRUHE", "Truhe"},
        {"Truhe mit Gold", "MOBNAME_TRUHE_MIT_GOLD", "Gold chest"},
        {"a\x80" "b", "MOBNAME_A_B", "High byte"},
        {"a\tb", "MOBNAME_A_B", "High byte"},
        {"", "MOBNAME_", ""},
        {"Unknown", "MOBNAME_UNKNOWN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusName);
        // The empty name is not passed to MakeNameConstant; for that row only the result of the
        // round trip counts.
        if (*c.focusName) { EXPECT_EQ(oCMOB::MakeNameConstant(c.focusName), zSTRING(c.constant)); }
        auto* mob = new oCMOB;
        mob->focusName = c.focusName;
        oCMOB* back = RoundTrip(mob);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), zSTRING(c.shown));
        EXPECT_EQ(back->focusName, zSTRING(c.focusName)) << "the stored text stays as it was";
        // With an empty name no constant is looked up, which is seen from the index staying at -1.
        if (!*c.focusName) { EXPECT_EQ(back->focusNameIndex, -1); }
        back->Release();
        mob->Release();
    }
}

TEST_F(Mob, WithoutTheConversionTheStoredNameIsTheConstant) {
    oCMOB::mobNameConv = 0;
    auto* mob = new oCMOB;
    mob->focusName = "MOBNAME_TRUHE";
    oCMOB* back = RoundTrip(mob);
    // Set back before the ASSERT, because a failed ASSERT leaves the test at once and the static
    // switch would stay off for the tests after it.
    oCMOB::mobNameConv = 1;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), zSTRING("Truhe"));
    // The counterpart: without the conversion "Truhe" is looked up as it stands. The script has
    // only MOBNAME_TRUHE, so the shown name is empty.
    mob->focusName = "Truhe";
    oCMOB::mobNameConv = 0;
    oCMOB* plain = RoundTrip(mob);
    oCMOB::mobNameConv = 1;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), zSTRING());
    plain->Release();
    back->Release();
    mob->Release();
}

// Without an underscore there is no scheme at all: CHEST.MDS gives an empty name and not CHEST.
// With the underscore in first place the part before it is empty too.
TEST_F(Mob, TheSchemeIsTheVisualNameBeforeTheFirstUnderscore) {
    struct Case {
        const char* visual; // null: no visual
        const char* scheme;
    } cases[] = {{nullptr, ""}, {"CHEST.MDS", ""}, {"CHESTBIG_OCCHESTLARGE.MDS", "CHESTBIG"}, {"_X.MDS", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual ? c.visual : "none");
        auto* mob = new oCMOB;
        if (c.visual) {
            // A particle effect serves as a visual that can carry any name. As it is no model,
            // GetModel must still answer null.
            auto* v = new zCParticleFX;
            v->SetObjectName(c.visual);
            mob->SetVisual(v);
            // The mob keeps the visual through its own reference, so the one from new can go.
            v->Release();
        }
        EXPECT_EQ(mob->GetScemeName(), zSTRING(c.scheme));
        EXPECT_EQ(mob->GetModel(), nullptr);
        EXPECT_EQ(mob->GetCollisionClass(), &zCCollObjectComplex::s_oCollObjClass);
        mob->Release();
    }
}

TEST_F(Mob, OwnersResolveOnReadingAndUnknownNamesOwnNothing) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->SetTrueGuild(7);
    auto* mob = new oCMOB;
    // Guild 0 is a real guild, so "no owner" has to be another value. A default of 0 would give
    // every fresh mob to guild 0.
    EXPECT_FALSE(mob->IsOwnedByGuild(0)) << "-1 owns nothing, not guild 0";
    mob->owner = "NPC_PLAIN";
    mob->ownerGuild = "GIL_ZERO";
    // The names were set directly in the fields, which resolves nothing; the indices are worked
    // out when the copy is read.
    oCMOB* back = RoundTrip(mob);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ownerIndex, parser.GetIndex("NPC_PLAIN"));
    EXPECT_TRUE(back->IsOwnedByGuild(0));
    EXPECT_TRUE(back->IsOwner(npc)) << "by instance";
    // Sets both owners anew. NOBODY is no instance, so that index falls to -1, and the character
    // still owns the mob because its true guild is 7.
    back->SetOwner("NOBODY", "GIL_SEVEN");
    EXPECT_EQ(back->ownerIndex, -1);
    EXPECT_TRUE(back->IsOwner(npc)) << "by true guild";
    // A guild name the script does not know clears the value 7 from the call before, and with both
    // at -1 nobody owns the mob.
    back->SetOwner("NOBODY", "GIL_NOT_DEFINED");
    EXPECT_EQ(back->ownerGuildValue, -1);
    EXPECT_FALSE(back->IsOwner(npc));
    back->Release();
    mob->Release();
}

TEST_F(Mob, SetFlagsAreStoredAsMinusOneAndReadByTheirLowestBit) {
    auto* mob = new oCMOB;
    mob->SetMoveable(1);
    mob->hitpoints = 77;
    mob->SetSoundMaterial(SND_MAT_METAL);
    const std::string text = Write(mob, zARC_MODE_ASCII);
    EXPECT_NE(text.find("moveable=bool:-1"), std::string::npos);
    EXPECT_NE(text.find("takeable=bool:0"), std::string::npos);
    EXPECT_NE(text.find("isDestroyed=bool:0"), std::string::npos);
    // Only the lowest bit counts: 1 and 3 have it set, -1 has all bits set, and 2 is binary 10
    // with the lowest bit clear, so it reads as not moveable although it is not zero.
    for (auto [stored, moveable] : {std::pair{"1", 1}, {"-1", 1}, {"2", 0}, {"3", 1}}) {
        SCOPED_TRACE(stored);
        std::string edited = text;
        const std::size_t at = edited.find("moveable=bool:-1");
        edited.replace(at, 17, std::string("moveable=bool:") + stored);
        oCMOB* back = Read(edited);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->IsMoveable(), moveable);
        EXPECT_EQ(back->hitpoints, 77);
        EXPECT_EQ(back->GetSoundMaterial(), SND_MAT_METAL);
        back->Release();
    }
    // The binary forms have no text to search, so here only the value after the round trip is
    // checked.
    for (zTArchiveMode mode : {zARC_MODE_BINARY, zARC_MODE_BINARY_SAFE}) {
        oCMOB* back = RoundTrip(mob, mode);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->IsMoveable(), 1);
        back->Release();
    }
    int medium = 0, material = 0;
    mob->GetSoundMaterial_AM(medium, material, 0);
    EXPECT_EQ(medium, 2);
    EXPECT_EQ(material, SND_MAT_METAL);
    mob->Release();
}

// Counted from N objects: the first Destroy adds one dust, N + 1, and the second on the same
// object adds nothing. The object without a destroyed look adds its dust and leaves the world
// itself, so the count stays at N + 1.
TEST_F(Mob, DestroyingTwiceBreaksOnceAndTakesTheDestroyedLookOrLeaves) {
    auto* world = new zCWorld;
    auto* broken = new oCMOB;
    broken->visualDestroyed = "BROKEN.3DS";
    auto* gone = new oCMOB;
    world->AddVob(broken);
    world->AddVob(gone);
    const int before = world->GetNumVobs();
    broken->Destroy();
    EXPECT_TRUE(broken->isDestroyed);
    EXPECT_EQ(broken->GetHomeWorld(), world) << "a destroyed look keeps the object";
    EXPECT_EQ(world->GetNumVobs(), before + 1) << "plus the dust";
    broken->Destroy();
    EXPECT_EQ(world->GetNumVobs(), before + 1) << "only once";
    gone->Destroy();
    EXPECT_EQ(gone->GetHomeWorld(), nullptr);
    EXPECT_EQ(world->GetNumVobs(), before + 1) << "one more dust, one object less";
    // A mob in no world still takes the destroyed mark, so the mark does not depend on a place to
    // put the dust.
    auto* loose = new oCMOB;
    loose->Destroy();
    EXPECT_TRUE(loose->isDestroyed) << "out of any world nothing is added";
    loose->Release();
    // Only this one has to be taken out by hand; the other left the world when it was destroyed.
    world->RemoveVob(broken);
    broken->Release();
    gone->Release();
    world->Release();
}

TEST_F(Mob, TheIgnoreListDecidesCollisions) {
    auto* mob = new oCMOB;
    auto* other = new zCVob;
    EXPECT_TRUE(mob->CanThisCollideWith(other));
    // Inserted twice and removed once. If the list took duplicates, one entry would be left and
    // the two would still pass through each other.
    mob->InsertInIgnoreList(other);
    mob->InsertInIgnoreList(other);
    EXPECT_FALSE(mob->CanThisCollideWith(other));
    mob->RemoveFromIgnoreList(other);
    EXPECT_TRUE(mob->CanThisCollideWith(other)) << "inserted once";
    other->Release();
    mob->Release();
}

// Four names go in and two lines come out: the one with quotes is left out, and the repeated "Sack
// of Gold" is found among those already written.
TEST_F(Mob, TheDeveloperSwitchWritesEachConstantOnceAsAScriptString) {
    oCMOB::mobSaveConv = 1;
    auto* mob = new oCMOB;
    for (const char* name : {"Sack of Gold", "Sack \"Gold\"", "Sack of Gold", "Barrel"}) {
        mob->focusName = name;
        if (oCMOB* back = RoundTrip(mob)) back->Release();
    }
    // The switch and the list of names are static. If they stayed, later tests would go on writing
    // constants or would miss names as already known.
    oCMOB::mobSaveConv = 0;
    oCMOB::mobList.DeleteList();
    mob->Release();
    // The directory comes from the options and is in the engine's path form, so it is converted
    // before the standard stream opens it.
    std::ifstream in(zFILE::ToHostPath(zoptions->GetDirString(DIR_SCRIPTS) + "MOBSI.D").ToChar());
    std::stringstream got;
    got << in.rdbuf();
    // a quote makes the name no word of the script: that one is left out
    EXPECT_EQ(got.str(), "CONST STRING MOBNAME_SACK_OF_GOLD = \"Sack of Gold\"\n"
                         "CONST STRING MOBNAME_BARREL = \"Barrel\"\n");
}

TEST_F(Mob, ClassesAreRegisteredWithTheirVersions) {
    // The base name and the archive version are what stored objects are matched by, so a change to
    // either here touches files already written.
    for (auto [name, base, version] : {std::tuple{"oCMOB", "oCVob", 2}, {"oCMobMsg", "zCEventMessage", 0}}) {
        zCClassDef* def = zCClassDef::GetClassDef(zSTRING(name));
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(def->GetBaseClassName(), zSTRING(base));
        EXPECT_EQ(def->GetArchiveVersion(), version);
        zCObject* made = def->CreateNewInstance();
        ASSERT_NE(made, nullptr);
        // The instance made through the registry must report the same definition object, not just
        // one of the same name.
        EXPECT_EQ(made->_GetClassDef(), def);
        made->Release();
    }
    auto* mob = new oCMOB;
    EXPECT_EQ(mob->type, zVOB_TYPE_MOB);
    EXPECT_TRUE(mob->GetShowVisual());
    EXPECT_EQ(mob->hitpoints, 10);
    mob->Release();
}

TEST_F(Mob, TheMessageNamesItsSubTypesAndPacksItsFields) {
    auto* msg = new oCMobMsg;
    const char* names[] = {"EV_STARTINTERACTION", "EV_STARTSTATECHANGE", "EV_ENDINTERACTION",
                           "EV_UNLOCK",           "EV_LOCK",             "EV_CALLSCRIPT"};
    // The position in this table is the sub type's number in an archive or message, so the order
    // of the names matters as much as their spelling.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(msg->MD_GetSubTypeString(i), zSTRING(names[i]));
    EXPECT_EQ(msg->MD_GetSubTypeString(6), zSTRING());
    EXPECT_EQ(msg->MD_GetSubTypeString(-1), zSTRING());
    // There are six names but a count of five: the last one can be named, yet it is not offered
    // among the countable ones.
    EXPECT_EQ(msg->MD_GetNumOfSubTypes(), 5) << "the script call is made by code only";
    EXPECT_TRUE(msg->IsNetRelevant());
    EXPECT_FALSE(msg->IsJob() || msg->IsOverlay() || msg->IsHighPriority());
    msg->Release();

    // The flag is one bit wide and takes the lowest bit of the number given: 2 gives 0, while 3
    // and 1 give 1.
    for (auto [given, flag] : {std::pair{2, 0u}, {3, 1u}, {1, 1u}}) {
        oCMobMsg m(oCMobMsg::EV_UNLOCK, nullptr, given);
        EXPECT_EQ(m.flag, flag) << given;
        EXPECT_EQ(m.from, 0);
        EXPECT_EQ(m.to, 0);
    }
    // The states 3 and -1 and the set flag are chosen so that the four packed numbers differ from
    // zero, except the one for the missing character.
    oCMobMsg leave(oCMobMsg::EV_STARTSTATECHANGE, nullptr, 3, -1);
    leave.flag = 1;
    zCBuffer buffer;
    leave.Pack(buffer, nullptr);
    EXPECT_EQ(buffer.GetSize(), 16u);
    buffer.SetPos(0);
    // The packed form is four 32-bit numbers, 16 bytes: character, from, to and flag. The set flag
    // is written as -1, the signed form of a single bit, and Unpack must make 1 of it again.
    std::int32_t raw[4];
    buffer.Read(raw, 16);
    EXPECT_EQ(raw[0], 0) << "no character";
    EXPECT_EQ(raw[1], 3);
    EXPECT_EQ(raw[2], -1);
    EXPECT_EQ(raw[3], -1);
    buffer.SetPos(0);
    oCMobMsg back;
    back.Unpack(buffer, nullptr);
    EXPECT_EQ(back.npc, nullptr);
    EXPECT_EQ(back.from, 3);
    EXPECT_EQ(back.to, -1);
    EXPECT_EQ(back.flag, 1u);
}

} // namespace
