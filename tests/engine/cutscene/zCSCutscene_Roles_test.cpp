// Role binding and the role check: the main role with its conflicts, the speaker of an output
// unit, letting a role object go, the player through the active player, and the check with its
// results: a role's own object, the player, the nearest candidate, and the properties' word.
#include "tests/engine/cutscene/cutscene_support.h"

#include "engine/cutscene/zCCSProps.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zWorld.h"

using namespace cstest;

namespace {

// The level is set in the constructor, so a test sees the lines written after it declares this
// object. Where the declaration stands therefore decides which messages the counts cover.
struct tLog : LogCapture {
    tLog() { zerr.SetFilterLevel(8); }
};

// A cutscene on a stage of the test's choice.
class tStaged : public zCCutscene {
public:
    zCVob* GetStage() override { return stage; }
    // as a running cutscene looks for the player: from its stage
    zCVob* CatchPlayer(zCVob*) override { return zCCutscene::CatchPlayer(stage); }
    // A borrowed pointer: no reference is taken here, and the fixture's world keeps the usual
    // stage alive.
    zCVob* stage = nullptr;
};

// Properties that refuse the vobs named in refuse, for taking and for keeping a role.
class tPickyProps : public zCCSProps {
public:
    // A null vob passes, as does one whose name is not listed. Names are compared exactly with
    // GetObjectName, so refuse = {"BOB"} turns away each vob called BOB and leaves ALDO alone.
    int CheckRole(zCCSRole*, zCVob* vob) override {
        return vob && std::find(refuse.begin(), refuse.end(), vob->GetObjectName().ToStdString()) != refuse.end()
                   ? 0
                   : 1;
    }
    int GetCheckRoleResult() override { return reason; }
    std::vector<std::string> refuse;
    int reason = 2;
};

// SetUp builds the cutscene anew, but the world is a member and lives as long as the fixture.
// Tests that call TearDown and SetUp in a loop keep the vobs of earlier rounds in it, further
// STAGE objects among them.
struct RolesTest : ::testing::Test {
    zCWorld world;
    zCVob* stage = nullptr;
    tStaged* cs = nullptr;
    zCPlayerInfo* player = nullptr;

    void SetUp() override {
        stage = Place("STAGE", zVEC3(0, 0, 0));
        cs = new tStaged;
        cs->stage = stage;
        cs->properties->name = "SCENE";
    }
    // The cutscene is stopped while this reference still keeps it alive. The player pointer is
    // deleted but not nulled, and SetUp does not touch it, so a test calling this by hand must set
    // it to nullptr or the next TearDown deletes it twice.
    void TearDown() override {
        cs->Stop();
        cs->Release();
        delete player;
    }
    // A vob in the world at pos (the world holds it).
    zCVob* Place(const char* name, const zVEC3& pos) {
        // The new vob starts with one reference, the world adds its own, and the Release below
        // gives up the first. A placed vob thus has a count of 1, which is the base for the counts
        // and the "refCtr before" messages in the tests.
        auto* v = new zCVob;
        v->SetVobName(name);
        v->SetPositionWorld(pos);
        world.AddVob(v);
        v->Release();
        return v;
    }
    // NewRole appends, so the new role is the last entry. The cutscene owns it; the pointer handed
    // back is borrowed.
    zCCSRole* Role(const char* name, int type = zCCSRole::CSRrequired) {
        cs->NewRole(name);
        zCCSRole* r = cs->roleList[cs->roleList.GetNum() - 1];
        r->roleType = type;
        return r;
    }
    // Overwrites player without deleting the old one, so callers make sure it is null first. The
    // player info holds a reference to its vob, which brings a placed vob from 1 to 2.
    void MakePlayer(zCVob* vob) {
        player = new zCPlayerInfo;
        player->SetPlayerVob(vob);
        player->SetActive();
    }
    // The cutscene's reference to the old properties is released, and the first reference of the
    // new ones passes to the cutscene. The name is set again because the log messages quote it.
    tPickyProps* Picky() {
        auto* p = new tPickyProps;
        p->name = "SCENE";
        cs->properties->Release();
        cs->properties = p;
        return p;
    }
    // Starts the reason at -1 and drops what comes back. Tests that care about the reason call
    // CSCheck or CheckRoles themselves.
    int Check() {
        int reason = -1;
        return cs->CSCheck(reason);
    }
    std::string Result() const {
        zSTRING text;
        cs->GetLastCheckResult(text);
        return text.ToStdString();
    }
};

// ---- the main role --------------------------------------------------------------------------

TEST_F(RolesTest, TheMainRoleIsFoundByItsRoleNamesOrRefusedWithTheConflict) {
    // index is the role entry that should receive ALDO, or -1 when AddMainRole must refuse; fault
    // is then the log line expected, and null otherwise.
    struct Case {
        std::vector<const char*> roles;
        bool isPlayer;
        int index;
        const char* fault;
    } cases[] = {
        {{"_MAINROLE", "X"}, false, 0, nullptr},
        {{"X", "_MAINROLE", "_PLAYER"}, false, 1, nullptr},
        {{"_MAINROLE", "_PLAYER"}, true, -1,
         "B: CS \"SCENE\": Mainrole \"ALDO\" is the player but _MAINROLE and(!) _PLAYER are defined as a role in "
         "the cutscene"},
        {{"_MAINROLE", "ALDO"}, false, -1,
         "B: CS \"SCENE\": Mainrole \"ALDO\" found as a role of the cutscene but _MAINROLE is defined as a role, too"},
        {{"_MAINROLE"}, true, 0, nullptr},
        {{"X", "_PLAYER"}, true, 1, nullptr},
        {{"X"}, true, -1,
         "B: CS \"SCENE\": Mainrole \"ALDO\" is the player but no _MAINROLE or _PLAYER is defined as a role in the "
         "cutscene"},
        {{"_PLAYER", "ALDO"}, true, -1, "B: CS \"SCENE\": Mainrole \"ALDO\" is _PLAYER but his rolename was found in the cutscene, too"},
        {{"X", "ALDO", "ALDO"}, false, 2, nullptr},
        {{"_PLAYER"}, false, -1, "B: CS \"SCENE\": Mainrole \"ALDO\" was not found in cutscenes"},
    };
    zCVob* aldo = Place("ALDO", zVEC3(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roles.size() << " roles, player " << c.isPlayer << ", " << c.index);
        // One cutscene serves all cases, so the roles and bindings of the previous case must go
        // first. The properties are then set anew with the name SCENE that the fault texts
        // contain.
        cs->ClearCutscene();
        cs->properties = new zCCSProps;
        cs->properties->name = "SCENE";
        for (const char* r : c.roles)
            cs->NewRole(r);
        // The previous case may have left an active player holding ALDO. Without this, a case with
        // isPlayer false would still run with ALDO as the player.
        delete player;
        player = nullptr;
        if (c.isPlayer) MakePlayer(aldo);
        tLog cap;
        // The same roles can give different answers. With _MAINROLE and _PLAYER both listed, ALDO
        // is refused when he is the player, but gets _MAINROLE when he is not. For X, ALDO, ALDO
        // the expected index is 2: the later of two equal names wins.
        EXPECT_EQ(cs->AddMainRole(aldo), c.index >= 0 ? 1 : 0);
        if (c.index >= 0) {
            EXPECT_EQ(cs->roleVobList[c.index], aldo);
            EXPECT_EQ(cs->mainRoleVob, aldo);
        } else {
            EXPECT_EQ(cs->mainRoleVob, nullptr);
            EXPECT_EQ(cap.Count(c.fault), 1);
        }
    }
    EXPECT_EQ(cs->AddMainRole(nullptr), 0);
}

// A bound main role carries three references: the world's, the one in roleVobList and the one in
// mainRoleVob. This explains the step from 1 to 3 in the two messages.
TEST_F(RolesTest, TheMainRoleIsBoundCountedWithItsManagerMadeEvenBeyondTheFilesRoleObjects) {
    Role("_MAINROLE");
    Role("BOB");
    zCVob* aldo = Place("ALDO", zVEC3(0, 0, 0));
    ASSERT_EQ(aldo->GetEM(1), nullptr);
    tLog cap;
    ASSERT_EQ(cs->AddMainRole(aldo), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Added vob \"ALDO\" (refCtr before is 1) to cutscene"), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Added vob \"ALDO\" (refCtr after is 3) to cutscene"), 1);
    // There are two roles, but the object list has grown just far enough to hold index 0, the main
    // role. BOB gets no entry yet.
    ASSERT_EQ(cs->roleVobList.GetNum(), 1) << "a cutscene file may list no role objects";
    EXPECT_EQ(cs->roleEMList[0], aldo->GetEM(1));
    EXPECT_NE(aldo->GetEM(1), nullptr) << "made for it";
    // a new main role replaces the old one's references
    zCVob* other = Place("OTHER", zVEC3(0, 0, 0));
    // Binding OTHER must give back both references to ALDO, which leaves him with the world's.
    ASSERT_EQ(cs->AddMainRole(other), 1);
    EXPECT_EQ(aldo->GetRefCtr(), 1);
    EXPECT_EQ(other->GetRefCtr(), 3);
}

// No roles are defined here: AddRoleOU fills entry 0 directly. A second speaker replaces the first
// there and as the main role instead of being appended, so ALDO falls from 3 references back to 1.
TEST_F(RolesTest, TheSpeakerOfAnOutputUnitIsItsOneRoleObjectAndItsMainRole) {
    zCVob* aldo = Place("ALDO", zVEC3(0, 0, 0));
    zCVob* bob = Place("BOB", zVEC3(0, 0, 0));
    tLog cap;
    cs->AddRoleOU(aldo);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Adding vob \"ALDO\" (refCtr before is 1) to outputunit"), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Added vob \"ALDO\" (refCtr after is 3) to outputunit"), 1);
    cs->AddRoleOU(bob);
    ASSERT_EQ(cs->roleVobList.GetNum(), 1);
    EXPECT_EQ(cs->roleVobList[0], bob);
    EXPECT_EQ(cs->roleEMList[0], bob->GetEM(1));
    EXPECT_EQ(cs->mainRoleVob, bob);
    EXPECT_EQ(aldo->GetRefCtr(), 1);
}

TEST_F(RolesTest, RemovingARoleObjectLetsItGoAndTheMainRoleStopsTheCutscene) {
    Role("_MAINROLE");
    Role("BOB");
    zCVob* aldo = Place("ALDO", zVEC3(0, 0, 0));
    zCVob* bob = Place("BOB", zVEC3(0, 0, 0));
    zCVob* outsider = Place("ELSE", zVEC3(0, 0, 0));
    ASSERT_EQ(cs->AddMainRole(aldo), 1);
    // This check searches the world and binds BOB to entry 1, which gives the removals below
    // something to let go.
    ASSERT_EQ(Check(), 1);
    ASSERT_EQ(cs->roleVobList[1], bob);
    cs->RemoveRole(outsider);
    EXPECT_EQ(cs->roleVobList[1], bob) << "nothing changes";
    // The entry is emptied, not taken out of the list, so the index of an object still matches the
    // number of its role.
    cs->RemoveRole(bob);
    EXPECT_EQ(cs->roleVobList[1], nullptr);
    EXPECT_EQ(cs->roleEMList[1], nullptr);
    EXPECT_EQ(bob->GetRefCtr(), 1);
    cs->RemoveRole(aldo);
    EXPECT_EQ(cs->mainRoleVob, nullptr) << "stopped";
    EXPECT_TRUE(cs->IsFinished());
    EXPECT_EQ(aldo->GetRefCtr(), 1);
}

TEST_F(RolesTest, ThePlayerIsCaughtThroughTheActivePlayer) {
    zCVob* hero = Place("HERO", zVEC3(0, 0, 0));
    // The qualified calls below bypass the override in tStaged, which would swap the argument for
    // the stage. This way the argument reaches the base class, and null can be tried as well.
    zCCutscene& plain = *cs;
    EXPECT_EQ(plain.zCCutscene::CatchPlayer(stage), nullptr) << "no active player";
    MakePlayer(hero);
    EXPECT_EQ(plain.zCCutscene::CatchPlayer(stage), hero);
    EXPECT_EQ(plain.zCCutscene::CatchPlayer(nullptr), nullptr) << "without a vob to ask";
}

// ---- the check ------------------------------------------------------------------------------

TEST_F(RolesTest, TheCheckResultsAndTheirTexts) {
    // setUp changes a freshly built fixture before the check runs. ok is the return value of
    // CSCheck, text the stored result in words, and reason the end of the "Start disabled" line; a
    // null reason means that no such line may appear.
    struct Case {
        const char* what;
        std::function<void(RolesTest&)> setUp;
        int ok;
        const char* text;
        const char* reason;
    } cases[] = {
        {"no stage", [](RolesTest& t) { t.cs->stage = nullptr; }, 0, "NoStage", "missing stage"},
        {"a stage in no world",
         [](RolesTest& t) {
             // Static because the cutscene still uses the pointer after this lambda has returned.
             // It is not added to a world, which is what the case needs.
             static zCVob loose;
             t.cs->stage = &loose;
         },
         0, "NoWorld", "missing world"},
        {"no roles", [](RolesTest&) {}, 1, "O.K.", nullptr},
        {"a required role nobody plays", [](RolesTest& t) { t.Role("NOBODY"); }, 0, "RoleMiss", "role missing"},
        {"a delayable role nobody plays", [](RolesTest& t) { t.Role("NOBODY", zCCSRole::CSRdelayable); }, 1, "O.K.",
         nullptr},
        {"a non-required role nobody plays", [](RolesTest& t) { t.Role("NOBODY", zCCSRole::CSRnonrequired); }, 1,
         "O.K.", nullptr},
        // no player: the null pointer is among the role objects (the role's own empty entry)
        {"the player without an active player", [](RolesTest& t) { t.Role("_PLAYER"); }, 0, "PlayerErr",
         "player error"},
        {"the player refused by the properties",
         [](RolesTest& t) {
             // Here the active player has a vob, but its name is refused. That gives PlayerMiss,
             // whereas the case above, with no player at all, gives PlayerErr.
             t.Role("_PLAYER");
             t.MakePlayer(t.Place("HERO", zVEC3(0, 0, 0)));
             t.Picky()->refuse = {"HERO"};
         },
         0, "PlayerMiss", "player missing"},
        // the object goes, the result stays as it was
        {"a bound role the properties refuse",
         [](RolesTest& t) {
             // The first check binds BOB under the default properties. The refusing ones come
             // afterwards, so they meet a role already held and not a candidate in the search.
             t.Role("BOB");
             t.Place("BOB", zVEC3(0, 0, 100));
             ASSERT_EQ(t.Check(), 1);
             t.Picky()->refuse = {"BOB"};
         },
         0, "O.K.", "unknown reason"},
        {"a stage object the properties refuse",
         [](RolesTest& t) {
             // PROP is put in the object list with no role to match, as the objects of a loaded
             // stage are. The extra reference belongs to that list; the world keeps its own.
             zCVob* prop = t.Place("PROP", zVEC3(0, 0, 0));
             prop->AddRef();
             t.cs->roleVobList.InsertEnd(prop);
             t.Picky()->refuse = {"PROP"};
         },
         0, "RoleCheck", "rolecheck failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, and runs TearDown once more at the end. Taking
        // down first and setting up again keeps the two paired in each round.
        TearDown();
        player = nullptr;
        SetUp();
        c.setUp(*this);
        tLog cap;
        // The capture has just set level 8. Lowering it shows that the "Start disabled" line still
        // comes through at level 7.
        zerr.SetFilterLevel(7);
        EXPECT_EQ(Check(), c.ok);
        EXPECT_EQ(Result(), c.text);
        if (c.reason)
            EXPECT_EQ(cap.Count(std::string("B: CS \"SCENE\": CSCheck ... Start disabled, because of ") + c.reason), 1);
        else
            EXPECT_EQ(cap.Count("Start disabled"), 0);
    }
    // The result is written directly, without a check, to reach texts that no case above produces.
    // The value 9 has no text of its own and gives N/A.
    cs->checkResult = 9;
    EXPECT_EQ(Result(), "N/A");
    cs->checkResult = 0;
    EXPECT_EQ(Result(), "none");
    cs->checkResult = 2;
    EXPECT_EQ(Result(), "RoleErr");
}

TEST_F(RolesTest, TheCheckTellsWhyTheProperiesRefusedAndLetsTheRefusedObjectGo) {
    Role("_MAINROLE");
    Role("BOB");
    zCVob* aldo = Place("ALDO", zVEC3(0, 0, 0));
    zCVob* bob = Place("BOB", zVEC3(0, 0, 0));
    ASSERT_EQ(cs->AddMainRole(aldo), 1);
    ASSERT_EQ(Check(), 1);
    tPickyProps* props = Picky();
    // Differs from the default of 2, so finding 7 further down proves that the number came from
    // these properties.
    props->reason = 7;
    props->refuse = {"BOB"};
    // the properties refuse a bound object: it goes and the check fails
    int reason = -1;
    EXPECT_EQ(cs->CSCheck(reason), 0);
    EXPECT_EQ(cs->roleVobList[1], nullptr);
    EXPECT_EQ(bob->GetRefCtr(), 1);
    // the next check finds no other BOB and cannot bind the refused one
    EXPECT_EQ(cs->CSCheck(reason), 0);
    EXPECT_EQ(Result(), "RoleMiss");
    // CheckRoles on its own reports the properties' reason
    props->refuse = {"ALDO"};
    // ALDO is still bound after this call, although he is refused: CheckRoles reports, and the
    // CSCheck that follows lets him go.
    EXPECT_EQ(cs->CheckRoles(reason), 0);
    EXPECT_EQ(reason, 7);
    EXPECT_EQ(Result(), "RoleCheck");
    // refusing the main role stops the cutscene
    EXPECT_EQ(cs->CSCheck(reason), 0);
    EXPECT_EQ(cs->mainRoleVob, nullptr);
    EXPECT_EQ(aldo->GetRefCtr(), 1);
}

TEST_F(RolesTest, ARolesOwnObjectJoinsTheWorldAsleepForEverythingButItsAI) {
    zCCSRole* role = Role("TORCH");
    auto* torch = new zCVob;
    torch->SetVobName("TORCH");
    torch->SetPhysicsEnabled(1);
    // The role takes its own reference and the Release below drops the first one, so the role
    // alone holds the torch when the check begins. That is the 1 in the message.
    role->SetRoleVob(torch);
    torch->Release();
    tLog cap;
    ASSERT_EQ(Check(), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": ---> Role: TORCH (integrated, refCtr before is 1)"), 1);
    EXPECT_EQ(torch->GetHomeWorld(), &world);
    EXPECT_EQ(torch->GetSleepingMode(), zVOB_AWAKE_DOAI_ONLY);
    EXPECT_FALSE(torch->GetPhysicsEnabled());
    EXPECT_EQ(cs->roleVobList[0], torch);
    EXPECT_NE(cs->roleEMList[0], nullptr);
    EXPECT_EQ(torch->GetRefCtr(), 3) << "the role's, the world's and the cutscene's";
    ASSERT_EQ(Check(), 1) << "bound now";
    world.RemoveVob(torch);
}

TEST_F(RolesTest, ThePlayerRoleTakesTheActivePlayersVob) {
    Role("_PLAYER");
    zCVob* hero = Place("HERO", zVEC3(5000, 0, 0));
    MakePlayer(hero);
    tLog cap;
    ASSERT_EQ(Check(), 1);
    EXPECT_EQ(cs->roleVobList[0], hero);
    // The two references before binding are the world's and the player info's.
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": ---> Role: _PLAYER (PLAYER, refCtr before is 2)"), 1);
    ASSERT_EQ(Check(), 1) << "bound already";
    // the player lost (no vob of the active player): the check fails and stops the cutscene
    cs->roleVobList[0]->Release();
    // The entry held a reference, released just above. Both lists are emptied at this index so
    // that the next check has to look for the player again.
    cs->roleVobList[0] = nullptr;
    cs->roleEMList[0] = nullptr;
    player->SetPlayerVob(nullptr);
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": ---> Role: _PLAYER (PLAYER not found)"), 1);
    EXPECT_EQ(Result(), "PlayerErr") << "the null player is among the role objects";
}

TEST_F(RolesTest, TheNearestCandidateTakesTheRoleAndOneBoundAlreadyIsPassedOver) {
    Role("GUARD");
    Role("GUARD2");
    // The farther guard is placed first, so taking the first match found would give the wrong one.
    zCVob* far = Place("GUARD", zVEC3(0, 0, 900));
    zCVob* near = Place("GUARD", zVEC3(0, 0, 300));
    tLog cap;
    EXPECT_EQ(Check(), 0) << "GUARD2 is missing: a required role";
    EXPECT_EQ(cs->roleVobList[0], near);
    // The distance of 300 is reported as 3m.
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": ---> Role: GUARD (found:3m, refCtr before is 1)"), 1);
    EXPECT_EQ(cap.Count("B: CS \"SCENE\": Role: GUARD2 (not found)"), 1);
    EXPECT_EQ(Result(), "RoleMiss");

    // a second role of the same name takes the other candidate
    static_cast<zSTRING&>(*cs->roleList[1]) = "GUARD";
    // The nearer guard still holds entry 0, so the search for entry 1 skips him although he is
    // closer, and takes the one at 900.
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(cs->roleVobList[1], far);
}

TEST_F(RolesTest, ACandidateOutOfTheRangeIsNotTaken) {
    Role("GUARD");
    zCVob* guard = Place("GUARD", zVEC3(0, 0, 3000));
    // The guard is 3000 from the stage: a range of 2000 excludes him, 3000 just includes him
    // because the limit itself counts, and -1 switches the limit off.
    cs->properties->range = 2000;
    EXPECT_EQ(Check(), 0) << "beyond the range";
    cs->properties->range = 3000;
    EXPECT_EQ(Check(), 1) << "at the limit";
    EXPECT_EQ(cs->roleVobList[0], guard);
    // The guard is unbound by hand, reference included. Otherwise the last check would find the
    // role filled and would not test the range.
    cs->roleVobList[0]->Release();
    cs->roleVobList[0] = nullptr;
    cs->roleEMList[0] = nullptr;
    cs->properties->range = -1;
    EXPECT_EQ(Check(), 1) << "no limit";
}

TEST_F(RolesTest, OnlyNonRequiredRolesAreSearchedAgainPastTheFirstStep) {
    for (int type : {zCCSRole::CSRrequired, zCCSRole::CSRdelayable, zCCSRole::CSRnonrequired}) {
        SCOPED_TRACE(type);
        TearDown();
        player = nullptr;
        SetUp();
        Role("LATE", type);
        // Puts the cutscene past its first step. The check then succeeds even for a required role
        // that stays empty, although a LATE stands right on the stage.
        cs->actualBlockNum = 1;
        Place("LATE", zVEC3(0, 0, 0));
        EXPECT_EQ(Check(), 1);
        EXPECT_EQ(cs->roleVobList[0] != nullptr, type == zCCSRole::CSRnonrequired);
    }
}

} // namespace
