// The hero's control on the demo's human model in a small level of polygons: the walk cycle's
// chain on scripted logical keys, the sprint and slow-swim overlays, Caps Lock as the slow key,
// the ledge classes and climbs, drops and falls with their damage, water and the demo's pool, the
// room tests, the position resets, the camera mode by situation and the perceptions of his
// movement.
#include "engine/camera/zAICamera.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpcMessage.h"
#include "tests/game/npc/ai_fixture.h"
#include "tests/game/npc/control/control_fixture.h"
#include "tests/game/npc/npc_fixture.h"

#include <filesystem>
#include <functional>
#include <set>

namespace {

using C = oCAniCtrl_Human;

// Logical keys as a test holds them; "pressed once" keys count as held in the same frame.
struct tKeys : zCInput {
    // Keys in held stay down until a test changes them. Keys in once answer both GetState and
    // GetToggled and are emptied by Frames after its first frame; a test that calls DoAI itself
    // must empty them itself.
    std::set<int> held, once;
    float mouseX = 0, mouseY = 0;
    float GetState(unsigned short key) override { return held.count(key) || once.count(key) ? 1.0f : 0.0f; }
    int GetToggled(unsigned short key) override { return once.count(key) ? 1 : 0; }
    void GetMousePos(float& x, float& y, float& z) override { x = mouseX, y = mouseY, z = 0; }
    void ProcessInputEvents() override {}
};

// The session's getWorld hook captures nothing and reaches the test's world through this pointer.
// SetUp fills it, and TearDown nulls it once the world is gone.
zCWorld* s_world = nullptr;
// Static, because the controllers are made by a factory without access to the test. SetUp and the
// table loops set it back to 0.
int s_standActions = 0;

// The hero's controller, whose stand actions only count themselves.
class StandCountingAI : public oCAIHuman {
public:
    // The comma operator counts the call, drops the count and returns 1, the answer that the
    // action took the key.
    int StandActions() override { return ++s_standActions, 1; }
};

// A test builds its level with Floor, Block, SideWall or DemoPool, then calls Hero, which needs
// ground under him, and then moves time with Frames. SetUp swaps many globals (input, collision
// detector, model hooks, AI factory, timer), and TearDown puts them back, so a test may call the
// pair again to get an empty level.
struct PlayerControl : npctest::NpcTest {
    std::unique_ptr<zCWorld> world;
    zCCollisionDetector* detector = nullptr;
    zCCollisionDetector* savedDetector = nullptr;
    zTVobModelHooks savedModelHooks;
    // The world's tree gets plain pointers to these, so they must outlive the world. Holding them
    // through unique_ptr keeps their addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    zCMaterial* water = nullptr;
    zCMesh* levelMesh = nullptr;
    tKeys keys;
    zCInput* savedInput = nullptr;
    oCNpc* hero = nullptr;
    oCAIHuman* human = nullptr;
    zCModel* model = nullptr;
    float savedFrame = 0, savedTotal = 0;
    oCAIHuman* (*savedCreate)() = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        // Frames overwrites the frame time and adds to the total time, so both are kept here and
        // put back in TearDown.
        savedFrame = ztimer.frameTimeFloat;
        savedTotal = ztimer.totalTimeFloat;
        oCAniCtrl_Human::S_ResetScriptValues();
        // The empty ZS_HEARDSTEPS gives the footstep test a function to hang its perception on.
        // The newline before it keeps it apart from the last line of the script file.
        CompileScripts(
            testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/ai/gil_values.d")) +
            "\nfunc void ZS_HEARDSTEPS() {};\n");
        CopyModels();
        // The hooks in force are saved before the model's own are installed; the other way round
        // TearDown would restore the wrong set.
        savedModelHooks = zCVob::S_GetModelHooks();
        zCModel::S_InstallVobHooks();
        savedDetector = zCVob::s_poCollisionDetector;
        detector = new zCCollisionDetector;
        zCCollObjectBase::S_RegisterCollisionTestFuncs(detector);
        // The static pointer is set before the character's test functions are registered, since
        // that call is handed no detector.
        zCVob::s_poCollisionDetector = detector;
        oCCollObjectCharacter::S_RegisterCollisionTestFuncs();
        world = std::make_unique<zCWorld>();
        s_world = world.get();
        npctest::FakeSession::Session().getWorld = []() -> zCWorld* { return s_world; };
        // The emergency reset test depends on this height: start position 500 plus a lift of 150
        // gives the 650 it expects.
        npctest::FakeSession::Session().getStartPos = [](zVEC3& p) { return p = zVEC3(0, 500, 0), true; };
        savedCreate = oCNpc::s_createHumanAI;
        // This must be in place before Hero calls InitHumanAI, or stand actions would run for real
        // instead of being counted.
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new StandCountingAI; };
        s_standActions = 0;
        savedInput = zinput;
        // The global now points at a member of this fixture, so TearDown has to restore it before
        // the fixture is destroyed.
        zinput = &keys;
        // the camera's modes from the demo's camera script
        std::filesystem::create_directories(root + "/SCRIPTS/SYSTEM/CAMERA");
        const std::string cams = testsupport::Source("demo/data/scripts/system/");
        // copy_file throws when the target exists, so this counts on root holding no such file at
        // each SetUp, also when a test calls SetUp a second time.
        std::filesystem::copy_file(cams + "camera.src", root + "/SCRIPTS/SYSTEM/CAMERA.SRC");
        for (const char* f : {"camclasses.d", "caminst.d"})
            std::filesystem::copy_file(cams + "camera/" + f, root + "/SCRIPTS/SYSTEM/CAMERA/" + f);
        // The files were copied without the engine's file layer, whose cached directory listing
        // would not know them yet.
        zFILE::FlushDirectoryCache();
        water = new zCMaterial;
        water->SetMatGroupByString(zSTRING("WATER"));
        // These timers are static and would carry a running interval from one test into the next,
        // which would shift the moments at which perceptions are sent.
        oCAIHuman::s_observeSuspectTimer = oCAIHuman::s_footStepTimer = oCAIHuman::s_assessUseMobTimer = 0;
        // The Caps Lock state outlives a test and acts as the slow key, so it is switched off at
        // both ends.
        if (CapsLock()) SetCapsLock(0);
    }
    void TearDown() override {
        if (CapsLock()) SetCapsLock(0);
        // Characters still in the world are taken out before it is destroyed; those without a home
        // world are passed over.
        for (oCNpc* n : npcs)
            if (n->GetHomeWorld()) world->RemoveVob(n);
        // The world goes before the mesh, the polygons and the vertices, because its tree points
        // at them.
        world.reset();
        s_world = nullptr;
        if (levelMesh) {
            levelMesh->Release();
            levelMesh = nullptr;
            zCFile3DS::S_ReleaseKeptMaterials();
        }
        // Polygons point at their vertices, so they are cleared first.
        polys.clear();
        verts.clear();
        water->Release();
        zinput = savedInput;
        zCAICamera::GlobalCleanUp();
        oCNpc::s_createHumanAI = savedCreate;
        // The static pointer is turned back before the detector behind it is deleted, so that it
        // is at no time left pointing at freed memory.
        zCVob::s_poCollisionDetector = savedDetector;
        delete detector;
        ztimer.frameTimeFloat = savedFrame;
        ztimer.totalTimeFloat = savedTotal;
        oCAniCtrl_Human::S_ResetScriptValues();
        NpcTest::TearDown();
        // The model hooks come back last, after the base teardown, so they stay installed while it
        // runs.
        zCVob::S_SetModelHooks(savedModelHooks);
    }

    // ---- the level ----
    void Quad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d, const zVEC3& facing,
              zCMaterial* material = nullptr) {
        // The corners may be given in either direction round the quad, as long as they follow its
        // edge. The facing vector decides which side is the front, and the winding is turned when
        // the computed normal points the other way.
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* poly = polys.back().get();
        poly->AllocVerts(4);
        zVEC3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(i, verts.back().get());
        }
        poly->CalcNormal();
        // A negative dot product means that the normal points away from the wanted side. The four
        // vertices just added are then set in reverse, so a, b, c, d becomes d, c, b, a, and the
        // plane is computed again because it still holds the old normal.
        if (poly->GetPlane().normal * facing < 0) {
            for (int i = 0; i < 4; ++i)
                poly->SetVertex(i, verts[verts.size() - 1 - i].get());
            poly->CalcNormal();
        }
        if (material) poly->SetMaterial(material);
        // The tree gets a plain pointer; ownership stays with polys.
        world->GetBspTree().AddPoly(poly);
    }
    void Floor(float x0, float z0, float x1, float z1, float y, zCMaterial* m = nullptr) {
        // The corners run round the rectangle at height y, and the facing vector makes it ground
        // that is seen from above.
        Quad(zVEC3(x0, y, z0), zVEC3(x1, y, z0), zVEC3(x1, y, z1), zVEC3(x0, y, z1), zVEC3(0, 1, 0), m);
    }
    // A block across the way from z0 on, with its top at height h and a wall facing the hero.
    void Block(float z0, float h, float z1 = 1000) {
        // The block is just a front wall from height 0 to h and a top, 1000 wide, without sides or
        // back. It works for a hero who comes from lower z, as the hero does who starts at 0
        // facing +z.
        Quad(zVEC3(-500, 0, z0), zVEC3(500, 0, z0), zVEC3(500, h, z0), zVEC3(-500, h, z0), zVEC3(0, 0, -1));
        Floor(-500, z0, 500, z1, h);
    }
    // A wall beside the hero along the z axis at x, facing back toward him.
    void SideWall(float x) {
        // The normal points back toward x = 0: a wall at x = 40 faces -1, one at -40 faces +1. It
        // is 300 high and runs 500 to either side of the hero along z.
        Quad(zVEC3(x, 0, -500), zVEC3(x, 0, 500), zVEC3(x, 300, 500), zVEC3(x, 300, -500),
             zVEC3(x > 0 ? -1 : 1, 0, 0));
    }

    // The polygons of the demo's first level around its pool (x 1500 to 2000, z -500 to 500, the
    // field's grass at 0), its surface of the water material as the level's compile reads it.
    void DemoPool() {
        std::filesystem::create_directories(root + "/MESHES");
        std::filesystem::copy_file(testsupport::Source("demo/data/meshes/DEMO_LEVEL.3DS"),
                                   root + "/MESHES/DEMO_LEVEL.3DS",
                                   std::filesystem::copy_options::overwrite_existing);
        zoptions->SetDirString(DIR_MESHES, "\\MESHES\\");
        zFILE::FlushDirectoryCache();
        zCMesh::S_RegisterStandardImporters();
        // The mesh owns the polygons that go into the tree below, so it is kept in levelMesh and
        // released after the world in TearDown.
        levelMesh = zCMesh::Load(zSTRING("DEMO_LEVEL.3DS"));
        ASSERT_NE(levelMesh, nullptr);
        // The lookup by name has to follow the load, which brings in the level's materials.
        zCMaterial* surface = zCMaterial::SearchName(zSTRING("DEMO_WATER"));
        ASSERT_NE(surface, nullptr);
        surface->SetMatGroupByString(zSTRING("WATER"));
        int added = 0;
        for (int i = 0; i < levelMesh->numPoly; ++i) {
            zCPolygon* poly = levelMesh->polyList[i];
            const zTBBox3D box = poly->GetBBox3D();
            // This is an overlap test on bounding boxes: a polygon is kept if its box touches x
            // 1000 to 2000 and z -1000 to 1000. One reaching from x 900 to 1500 stays, so the
            // ground has no gaps at the rim.
            if (box.maxs.x < 1000 || box.mins.x > 2000 || box.maxs.z < -1000 || box.mins.z > 1000) continue;
            world->GetBspTree().AddPoly(poly);
            ++added;
        }
        // Without a single polygon the hero would drop through an empty level, and the test would
        // fail far from the cause.
        ASSERT_GT(added, 0);
    }

    // ---- the hero ----
    // The demo's hero with his feet at (x, feetY, z), facing +z, in the world.
    void Hero(float x, float feetY, float z) {
        hero = NewHuman("PC_HERO");
        oCNpc::player = hero;
        hero->SetPositionWorld(zVEC3(x, 0, z));
        // With the hero's origin at height 0, the lower edge of his box gives the distance from
        // feet to origin. If it lies at -90, lift is 90, and feetY 150 puts the origin at 241. The
        // extra 1 starts him just above the floor instead of in it.
        const float lift = -hero->GetBBox3DWorld().mins.y;
        hero->SetPositionWorld(zVEC3(x, feetY + lift + 1, z));
        // Collision goes on after both moves, so that placing him is not itself checked against
        // the level.
        hero->SetCollDet(1);
        world->AddVob(hero);
        hero->InitHumanAI();
        hero->SetSleeping(0);
        human = dynamic_cast<oCAIHuman*>(hero->GetAnictrl());
        model = hero->GetModel();
        ASSERT_NE(human, nullptr);
        ASSERT_NE(model, nullptr);
        // Three frames let him settle, so tests begin with a hero the controller has already seen
        // on the ground. The floor must therefore be added before this call.
        Frames(3);
    }
    void Frames(int n, float ms = 40) {
        // The timer keeps the frame time as a float and as an integer, and both must agree for
        // code that reads either one.
        ztimer.frameTimeFloat = ms;
        ztimer.frameTime = static_cast<std::uint32_t>(ms);
        for (int i = 0; i < n; ++i) {
            ztimer.totalTimeFloat += ms;
            ++world->masterFrameCtr; // the model's node boxes are measured once a frame
            // The hero alone is run here. Other characters in the world get no frame of their own
            // and change just by what reaches them from him or from the test.
            hero->DoFrameActivity();
            // Emptied inside the loop, so a key in once is pressed for the first frame even when
            // many are asked for.
            keys.once.clear();
        }
    }
    const zCCollObjectCharacter* Coll() const {
        return dynamic_cast<const zCCollObjectCharacter*>(hero->GetCollisionObject());
    }
    // The lower edge of the bounding box stands in for the feet. It moves with the pose, which is
    // why checks on it allow some tolerance.
    float FeetY() const { return hero->GetBBox3DWorld().mins.y; }
    bool Plays(const char* name) const { return model->IsAnimationActive(zSTRING(name)) != 0; }
    int Id(const char* name) const { return model->GetAniIDFromAniName(zSTRING(name)); }
    // The messages waiting on the hero of that class and sub-type.
    template <class M> int Queued(int subType) const {
        // The event manager may be null; the loop condition then ends it at once and the count is
        // 0.
        zCEventManager* em = hero->GetEM(1);
        int n = 0;
        for (int i = 0; em && i < em->GetNumMessages(); ++i) {
            auto* m = dynamic_cast<M*>(em->GetEventMessage(i));
            n += m && m->GetSubType() == subType ? 1 : 0;
        }
        return n;
    }
    // The message still belongs to the queue, so the pointer holds until the message is processed
    // or cleared. Null means that no fall damage is waiting.
    const oCMsgDamage* FallDamage() const {
        zCEventManager* em = hero->GetEM(1);
        for (int i = 0; em && i < em->GetNumMessages(); ++i)
            if (auto* m = dynamic_cast<oCMsgDamage*>(em->GetEventMessage(i)))
                if (m->damage_descriptor.damageTypes == oEDamageType_Fall) return m;
        return nullptr;
    }
    void ClearMessages() {
        if (zCEventManager* em = hero->GetEM(1)) em->Clear();
    }
};

// ---- the walk cycle's chain --------------------------------------------------------------------

TEST_F(PlayerControl, TheWalkCycleOffersTheKeysToItsChainInOrder) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    enum Outcome { StandAction, Jump, DrawWeapon, Walk, Strafe, Forward, Turn };
    // The rows before the last two also hold a key that ranks lower, so the winner shows the
    // order: with special move, weapon and up together, the jump alone may happen.
    const struct {
        const char* what;
        std::set<int> held, once;
        Outcome outcome;
    } cases[] = {
        {"the action key takes the frame before all others",
         {GAME_UP, GAME_SMOVE},
         {GAME_ACTION},
         StandAction},
        {"the special move before the weapon key", {GAME_SMOVE, GAME_WEAPON, GAME_UP}, {}, Jump},
        {"the weapon key before the slow key", {GAME_WEAPON, GAME_SLOW, GAME_UP}, {}, DrawWeapon},
        {"the slow key before strafing (standing, it takes the frame)",
         {GAME_SLOW, GAME_STRAFELEFT},
         {},
         Walk},
        {"strafing before walking", {GAME_STRAFELEFT, GAME_UP}, {}, Strafe},
        {"nothing else held: forward", {GAME_UP}, {}, Forward},
        {"turning goes with walking", {GAME_RIGHT}, {}, Turn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessages();
        // One hero serves all rows, so walk mode, animations, physics, jump flag and counter are
        // reset by hand. Otherwise the jump or the slow walk of one row would decide the next.
        human->SetWalkMode(C::ANI_WALKMODE_RUN);
        model->StopAnisLayerRange(1, 1000);
        hero->SetPhysicsEnabled(0);
        human->StartAni(human->_s_walk);
        human->jumpSpecial = 0;
        s_standActions = 0;
        const zVEC3 at = hero->GetAtVectorWorld();
        keys.held = c.held;
        keys.once = c.once;
        int deleted = 0;
        ztimer.frameTimeFloat = 40;
        ztimer.frameTime = 40;
        // The controller is called directly for a single frame, without the rest of the hero's
        // frame activity, so what is seen below is the direct result of the keys.
        human->DoAI(hero, deleted);
        keys.held.clear();
        keys.once.clear();
        EXPECT_EQ(s_standActions, c.outcome == StandAction ? 1 : 0);
        // Each check compares with the row's outcome in both directions, so a row also fails when
        // some other action happens besides the expected one. Either jump animation counts as the
        // jump.
        EXPECT_EQ(Plays("T_STAND_2_JUMP") || Plays("T_STAND_2_JUMPUP"), c.outcome == Jump);
        EXPECT_EQ(Queued<oCMsgWeapon>(oCMsgWeapon::EV_DRAWWEAPON1), c.outcome == DrawWeapon ? 1 : 0);
        EXPECT_EQ(human->walkMode == C::ANI_WALKMODE_WALK || Plays("T_RUN_2_WALK"), c.outcome == Walk);
        EXPECT_EQ(Queued<oCMsgMovement>(oCMsgMovement::EV_STRAFE), c.outcome == Strafe ? 1 : 0);
        EXPECT_EQ(Plays("T_RUN_2_RUNL") || Plays("S_RUNL"), c.outcome == Forward);
        // Turning shows as a changed heading; in the other rows the vector must stay the same
        // within 1e-4.
        EXPECT_EQ((hero->GetAtVectorWorld() - at).Length() > 1e-4f, c.outcome == Turn);
        if (c.outcome == Strafe) {
            zCEventManager* em = hero->GetEM(1);
            auto* m = dynamic_cast<oCMsgMovement*>(em->GetEventMessage(em->GetNumMessages() - 1));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->ani, human->_t_strafel);
        }
    }
}

// A character in the hero's focus that asks him something takes his keys: the action key says
// yes, letting go of it with the end key held says no; out of its talk range nothing is answered;
// without a question the action key is a stand action.
TEST_F(PlayerControl, AQuestionInFocusTakesTheActionKeyAsYesAndTheEndKeyAsNo) {
    // Scripts are compiled anew to add the two answer functions and their counters. ZS_HEARDSTEPS
    // is repeated because this text takes the place of the one from SetUp.
    CompileScripts(
        testsupport::ReadFileBytes(testsupport::Source("demo/data/scripts/content/ai/gil_values.d")) +
        "\nfunc void ZS_HEARDSTEPS() {};\nvar int yesCalls;\nvar int noCalls;\n"
        "func void Q_Yes() { yesCalls += 1; };\nfunc void Q_No() { noCalls += 1; };\n");
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    oCNpc* asker = New("ASKER");
    asker->SetPositionWorld(zVEC3(0, 100, 200));
    world->AddVob(asker);
    oCNpc::SetPerceptionRange(19, 500);
    // Asks in two stages. The first pass over the message list runs while the hero has nobody in
    // focus, so the question is open but not yet put to him; the focus set afterwards lets the
    // next pass put it. The static answer is reset so that an earlier reply cannot settle the new
    // question.
    auto ask = [&] {
        auto* msg = new oCMsgConversation(oCMsgConversation::EV_ASK, aitest::Func("Q_YES"), aitest::Func("Q_NO"), 0);
        msg->text = "Yes";
        msg->name = "No";
        asker->GetEM()->OnMessage(msg, asker);
        hero->ClearFocusVob();
        asker->GetEM()->ProcessMessageList(); // asked, not yet of the hero
        hero->SetFocusVob(asker);
        oCNpc::s_lastAnswer = -2;
        oCNpc::s_lastAnswerKey = 0;
    };
    // One controller frame with the given keys. The hero's own messages are cleared first, and the
    // keys are released afterwards, so a key counts as still held just when the next call names it
    // again.
    auto frame = [&](std::set<int> held, std::set<int> once) {
        ClearMessages();
        keys.held = std::move(held);
        keys.once = std::move(once);
        int deleted = 0;
        human->DoAI(hero, deleted);
        keys.held.clear();
        keys.once.clear();
    };
    hero->SetFocusVob(asker);
    frame({GAME_ACTION}, {GAME_ACTION});
    EXPECT_EQ(s_standActions, 1) << "no question";

    ask();
    frame({GAME_ACTION}, {GAME_ACTION});
    EXPECT_EQ(aitest::ScriptInt("YESCALLS"), 0) << "the key shows the answers of a question not yet put";
    asker->GetEM()->ProcessMessageList(); // put to the hero in focus
    // The key is held but not newly pressed: keeping it down once the question has been put is the
    // yes.
    frame({GAME_ACTION}, {});
    EXPECT_EQ(aitest::ScriptInt("YESCALLS"), 1);
    asker->GetEM()->ProcessMessageList();
    EXPECT_EQ(asker->IsWaitingForAnswer(), 0) << "answered";

    ask();
    frame({GAME_ACTION}, {GAME_ACTION});
    asker->GetEM()->ProcessMessageList();
    // The action key is missing from held, which is the letting go, and the end key turns it into
    // a no.
    frame({GAME_END}, {});
    EXPECT_EQ(aitest::ScriptInt("NOCALLS"), 1) << "let go with the end key";
    EXPECT_EQ(aitest::ScriptInt("YESCALLS"), 1);

    ask();
    asker->GetEM()->ProcessMessageList();
    // The distance is now 900 against a talk range of 500, so neither counter may move and the
    // question stays open.
    asker->SetPositionWorld(zVEC3(0, 100, 900)); // beyond the talk range
    frame({GAME_ACTION}, {GAME_ACTION});
    EXPECT_EQ(aitest::ScriptInt("YESCALLS"), 1) << "out of range";
    EXPECT_EQ(asker->IsWaitingForAnswer(), 1);
    EXPECT_EQ(s_standActions, 1) << "the question still takes the key";
    world->RemoveVob(asker);
}

TEST_F(PlayerControl, HeldUpWalksTheHeroForwardAndLettingGoStopsHim) {
    Floor(-2000, -2000, 2000, 4000, 0);
    Hero(0, 0, 0);
    keys.held = {GAME_UP};
    Frames(40);
    const float walked = hero->GetPositionWorld().z;
    EXPECT_GT(walked, 100) << "1.6 s of running";
    EXPECT_NEAR(FeetY(), 0, 15) << "on the floor";
    keys.held.clear();
    Frames(25);
    EXPECT_TRUE(human->IsStanding());
    // He may still slide while the run ends, but less than 100 in the second after the key was let
    // go.
    EXPECT_LT(hero->GetPositionWorld().z - walked, 100);
    EXPECT_EQ(human->wasMoving, 0) << "the stop was noticed";
}

TEST_F(PlayerControl, SprintAndSlowSwimOverlaysComeAndGo) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    // Overlays are found by name among the model's prototypes, so this sees whether one is really
    // applied and not just whether the mode flag is set.
    auto hasOverlay = [&](const char* name) {
        for (int i = 0; i < model->modelProtoList.GetNum(); ++i)
            if (model->modelProtoList[i]->GetModelProtoName() == name) return true;
        return false;
    };
    human->SetSprintMode(1);
    EXPECT_EQ(human->sprintMode, 1);
    EXPECT_TRUE(hasOverlay("HUMANS_SPRINT"));
    Frames(1) /* standing still: the walk cycle lets the sprint go */;
    EXPECT_EQ(human->sprintMode, 0);
    EXPECT_FALSE(hasOverlay("HUMANS_SPRINT"));

    // swimming with the slow key held swims slowly; letting go (not moving) ends it
    human->SetWalkMode(C::ANI_WALKMODE_SWIM);
    // The level has no water, so the swimming state is set by hand and no frame is run in this
    // part, which would judge the situation anew.
    human->SetActionMode(C::ANI_ACTION_SWIM);
    human->StartAni(human->s_swim);
    human->SetCrawlMode(1);
    EXPECT_EQ(human->crawlMode, 1);
    EXPECT_TRUE(hasOverlay("HUMANS_SWIM"));
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_SWIM);
    human->SetCrawlMode(0);
    EXPECT_EQ(human->crawlMode, 0);
    EXPECT_FALSE(hasOverlay("HUMANS_SWIM"));
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_SWIM) << "still swimming";

    // another guild than a human's gets neither
    hero->trueGuild = 20;
    human->SetSprintMode(1);
    EXPECT_EQ(human->sprintMode, 0);
}

TEST_F(PlayerControl, CapsLockActsAsTheSlowKeyAndTheSlowKeySwitchesItOff) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    ASSERT_EQ(CapsLock(), 0);
    SetCapsLock(1);
    EXPECT_EQ(CapsLock(), 1);
    // The argument tells whether the slow key itself is held. With 0 the slow walk can come from
    // Caps Lock alone.
    EXPECT_EQ(human->PC_SlowMove(0), 1) << "standing in run mode: the toggle takes the frame";
    EXPECT_EQ(human->walkMode, C::ANI_WALKMODE_WALK);
    EXPECT_EQ(CapsLock(), 1) << "Caps Lock alone stays on";
    // He is in walk mode already, so there is nothing to switch and the frame stays free for other
    // keys: the answer is 0.
    EXPECT_EQ(human->PC_SlowMove(1), 0);
    EXPECT_EQ(CapsLock(), 0) << "the slow key with Caps Lock switches it off";
    EXPECT_EQ(human->walkMode, C::ANI_WALKMODE_WALK) << "and still walks slowly in that frame";
    ToggleCapsLock();
    EXPECT_EQ(CapsLock(), 1);
    ToggleCapsLock();
    EXPECT_EQ(CapsLock(), 0);
}

// ---- ledges, drops, water, room ------------------------------------------------------------------

TEST_F(PlayerControl, LedgesAreClassedByTheirHeightAndTheJumpStartsItsClimb) {
    const struct {
        const char* what;
        float aboveLimit; // the block's height above which limit: 0 step, 1 low, 2 mid
        int kind;
        const char* start;
    } cases[] = {
        {"above the step height: the low climb", 0, 1, "T_STAND_2_JUMPUPLOW"},
        {"above the low limit: the middle climb", 1, 2, "T_STAND_2_JUMPUPMID"},
        {"above the middle limit: the jump up", 2, 3, "T_STAND_2_JUMPUP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Polygons pile up in the tree, so each height gets a fresh level; a block left from the
        // row before would stand in the way.
        TearDown();
        SetUp();
        Floor(-500, -500, 500, 70, 0);
        Hero(0, 0, 0);
        // The limits are read from the hero, so the block can be built only after him. It rises 15
        // above the chosen limit, which must still lie below the next one for the class to fit.
        const float limits[] = {human->stepHeight, human->jumpLowMaxHeight, human->jumpMidMaxHeight};
        Block(70, limits[static_cast<int>(c.aboveLimit)] + 15);
        // One frame lets the controller take in the wall that has just appeared before it is asked
        // about the ledge.
        Frames(1);
        EXPECT_EQ(human->CanJumpLedge(), c.kind);
        EXPECT_EQ(human->JumpForward(), c.kind);
        EXPECT_TRUE(Plays(c.start));
        EXPECT_EQ(hero->GetBodyState(), 8) << "BS_JUMP";
    }
}

TEST_F(PlayerControl, ALowLedgeIsClimbedOntoWithTheSpecialMoveKey) {
    Floor(-500, -500, 500, 70, 0);
    Hero(0, 0, 0);
    // Being above the step height, the ledge cannot simply be walked up; he has to climb.
    const float h = human->stepHeight + 20;
    Block(70, h);
    keys.held = {GAME_SMOVE};
    Frames(1);
    keys.held.clear();
    // The key was down for one frame; the climb then has 60 frames of 40 ms, 2.4 s, to finish by
    // itself.
    Frames(60);
    EXPECT_NEAR(FeetY(), h, 15) << "on top of the ledge";
    EXPECT_GT(hero->GetPositionWorld().z, 70);
    EXPECT_TRUE(human->IsStanding());
}

TEST_F(PlayerControl, ADropBecomesARealFallOnlyWhenDeepAndItsLandingHurts) {
    const struct {
        const char* what;
        float height;
        bool realFall;
    } cases[] = {
        {"a short drop lands on its feet without harm", 150, false},
        {"a drop deeper than the fall-down height falls and hurts", 900, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Floor(-2000, -2000, 2000, 2000, 0);
        Hero(0, c.height, 0);
        hero->SetFallDownDamage(100);
        bool fell = false;
        // At most 150 frames of 20 ms, 3 s. The loop ends with the fall damage, or when he stands
        // again; standing counts only after the first frames, so that the state before the drop
        // has taken hold does not end it.
        for (int i = 0; i < 150 && !FallDamage() && !(i > 10 && human->IsStanding()); ++i) {
            Frames(1, 20);
            // Remembered across frames, because the fall state may be over by the time the loop
            // ends.
            fell = fell || human->IsStateAniActive(human->s_fall);
        }
        EXPECT_EQ(fell, c.realFall);
        const oCMsgDamage* damage = FallDamage();
        EXPECT_EQ(damage != nullptr, c.realFall);
        if (damage) {
            // (distance + 50 - fall-down height) x 0.01 x fall-down damage
            const float expected = (c.height + 50 - hero->GetFallDownHeight()) * 0.01f * 100;
            EXPECT_NEAR(damage->damage_descriptor.totalDamage, expected, 60)
                << "the feet may pass the floor in the last step";
            EXPECT_EQ(damage->damage_descriptor.validFields, 0x280u);
            EXPECT_EQ(hero->GetBodyState(), 12) << "BS_LIE";
        }
    }
}

TEST_F(PlayerControl, FallingIntoDeepWaterDivesAndTheSurfaceSwims) {
    Floor(-2000, -2000, 2000, 2000, -600);
    // the surface seen from above and from below
    Floor(-2000, -2000, 2000, 2000, 0, water);
    Quad(zVEC3(-2000, 0, -2000), zVEC3(2000, 0, -2000), zVEC3(2000, 0, 2000), zVEC3(-2000, 0, 2000),
         zVEC3(0, -1, 0), water);
    // Dropped from 250 above the surface, with 600 of water below it, so the bottom is out of
    // reach for the dive.
    Hero(0, 250, 0);
    bool dove = false;
    for (int i = 0; i < 200 && !dove; ++i) {
        Frames(1, 20);
        dove = human->actionMode == C::ANI_ACTION_DIVE;
    }
    EXPECT_TRUE(dove) << "into the water head first";
    EXPECT_EQ(human->walkMode, C::ANI_WALKMODE_DIVE);
    EXPECT_EQ(FallDamage(), nullptr) << "water breaks the fall";
}

// The demo's pool as a player uses it: held Up walks the hero from the grass north of it down its
// steps into the water, where he swims at the surface (not dropped in head first); the jump key dives
// him under it; tilted up with Down and swimming on with the action key he comes up and swims again.
TEST_F(PlayerControl, TheDemosPoolIsWadedIntoSwumAtItsSurfaceAndDivedByTheKeys) {
    DemoPool();
    Hero(1750, 0, 800);
    // Hero sets him facing +z, while the pool lies toward lower z.
    hero->RotateWorldY(180); // facing south, the pool ahead
    keys.held = {GAME_UP};
    int first = -1;
    for (int i = 0; i < 500 && first < 0; ++i) {
        Frames(1, 20);
        // Keeps whichever water state comes first, so a hero who drops in head first is caught as
        // a dive even if he would swim later. It stays -1 if he does not reach the water within 10
        // s.
        if (hero->GetBodyState() == BS_SWIM || hero->GetBodyState() == BS_DIVE) first = hero->GetBodyState();
    }
    EXPECT_EQ(first, BS_SWIM) << "in the water he swims at its surface";
    // on over the deep water beyond the steps
    for (int i = 0; i < 500 && hero->GetPositionWorld().z > 0; ++i)
        Frames(1, 20);
    keys.held.clear();
    // One second without keys lets him come to rest before the height of his head is measured.
    Frames(50, 20);
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_SWIM);
    EXPECT_EQ(hero->GetBodyState(), BS_SWIM);
    EXPECT_GT(human->headY, -30) << "his head above the surface";

    // Pressed for the first of the 60 frames; the rest of the time he sinks by himself.
    keys.once = {GAME_SMOVE};
    Frames(60, 20);
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_DIVE) << "the jump key dives him";
    EXPECT_EQ(hero->GetBodyState(), BS_DIVE);
    EXPECT_LT(human->headY, -30) << "under the surface";

    // Down tilts his head up (Up down), the action key swims on
    keys.held = {GAME_DOWN, GAME_ACTION};
    // Bounded at 500 frames; if he does not come up, the check below fails instead of the test
    // hanging.
    for (int i = 0; i < 500 && human->actionMode != C::ANI_ACTION_SWIM; ++i)
        Frames(1, 20);
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_SWIM) << "up at the surface again";
    EXPECT_EQ(hero->GetBodyState(), BS_SWIM);
}

TEST_F(PlayerControl, StrafingAndJumpingBackRefuseWithoutRoom) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    // The first argument picks the side: 1 is left, 0 is right. These answers in the open show
    // that the later refusals come from the walls.
    EXPECT_EQ(hero->CanStrafe(1, -1), 1);
    EXPECT_EQ(hero->CanStrafe(0, -1), 1);
    EXPECT_EQ(hero->CanJumpBack(-1), 1);
    const int chasmBefore = hero->GetWalkStopChasm();
    // walls 40 to the hero's right (-x as he faces +z, his right vector) and 40 behind him
    const zVEC3 right = hero->GetRightVectorWorld();
    // The side is taken from his right vector, so the test does not depend on which way x runs for
    // a hero facing +z.
    SideWall(right.x > 0 ? 40.0f : -40.0f);
    Quad(zVEC3(-500, 0, -40), zVEC3(500, 0, -40), zVEC3(500, 300, -40), zVEC3(-500, 300, -40),
         zVEC3(0, 0, 1));
    Frames(1);
    EXPECT_EQ(hero->CanStrafe(0, -1), 0) << "a wall to the right";
    EXPECT_EQ(hero->CanStrafe(1, -1), 1) << "the left is free";
    EXPECT_EQ(hero->CanJumpBack(-1), 0) << "a wall behind";
    // The room tests may change this setting while they probe, so it is compared with the value
    // from before.
    EXPECT_EQ(hero->GetWalkStopChasm(), chasmBefore) << "the chasm setting comes back";
}

TEST_F(PlayerControl, AStrafeBesideAChasmIsRefused) {
    // the floor ends 100 to the hero's left
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    const zVEC3 left = -hero->GetRightVectorWorld();
    // The first hero served just to learn which way left is. Ground cannot be taken out of the
    // tree, so the level is built again with its edge on that side.
    TearDown();
    SetUp();
    if (left.x > 0)
        Floor(-2000, -2000, 100, 2000, 0);
    else
        Floor(-100, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    EXPECT_EQ(hero->CanStrafe(1, -1), 0) << "a chasm to the left";
    EXPECT_EQ(hero->CanStrafe(0, -1), 1);
}

// The stand set again while the run (or the step back) that replaced it blends in, as the move onto
// an exact spot does each frame by a chest or a door: one walking state plays, so the freezer
// repair, which once took turns with the walk every frame, has nothing to mend.
TEST_F(PlayerControl, TheStandSetAgainWithinARunsBlendLeavesOneWalkingState) {
    Floor(-2000, -2000, 2000, 2000, 0);
    const struct {
        const char* what;
        // The table holds plain functions that get the fixture as an argument, so a row can act on
        // the hero created later in the loop.
        std::function<void(PlayerControl&)> start;
    } cases[] = {
        {"the run by the forward key",
         [](PlayerControl& t) {
             t.keys.held = {GAME_UP};
             t.Frames(1);
             t.keys.held.clear();
         }},
        {"a step back", [](PlayerControl& t) { t.human->_Backward(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hero(0, 0, 0);
        // Log lines up to here belong to earlier rows or the setup; the count below starts after
        // them.
        const std::size_t before = lines.size();
        for (int round = 0; round < 5; ++round) {
            c.start(*this);
            // Set in the same frame as the start, while that animation is still blending in, which
            // is the moment when two walking states could play side by side. The repair returning
            // 0 means that it found nothing to mend.
            human->StartAni(human->_s_walk);
            EXPECT_EQ(model->CorrectAniFreezer(), 0) << "two walking states at once, round " << round;
            Frames(1);
        }
        Frames(10);
        int freezers = 0;
        for (std::size_t i = before; i < lines.size(); ++i)
            freezers += lines[i].find("ani freezer") != std::string::npos ? 1 : 0;
        EXPECT_EQ(freezers, 0);
        EXPECT_TRUE(human->IsStanding());
        // Each row creates its own hero, so the old one is taken out before the next stands on the
        // same spot.
        world->RemoveVob(hero);
    }
}

TEST_F(PlayerControl, AStuckHeroIsPutBack) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    // Lowered so that the refill to the maximum can be seen.
    hero->attribute[NPC_ATR_HITPOINTS] = 3;
    zVEC3 to(100, 120, 300);
    hero->ResetPos(to);
    EXPECT_EQ(hero->GetPositionWorld(), to);
    EXPECT_EQ(hero->attribute[NPC_ATR_HITPOINTS], hero->attribute[NPC_ATR_HITPOINTSMAX]);
    EXPECT_EQ(human->actionMode, C::ANI_ACTION_RESET);
    EXPECT_TRUE(human->IsStateAniActive(human->_s_walk));
    EXPECT_EQ(hero->state.curState.prgIndex, -1);

    // over a bottomless pit the emergency reset goes to the start position, lifted by 150
    zVEC3 pit(5000, 100, 5000);
    // The point lies outside the floor, which ends at 2000, so there is no ground to be put back
    // on.
    hero->EmergencyResetPos(pit);
    EXPECT_NEAR(hero->GetPositionWorld().x, 0, 1e-3);
    EXPECT_NEAR(hero->GetPositionWorld().y, 650, 1e-3);
    // above near ground with room it only lifts the hero
    zVEC3 near(0, 100, 0);
    hero->EmergencyResetPos(near);
    // 100 plus the lift of 150; x and z need no start position here.
    EXPECT_NEAR(hero->GetPositionWorld().y, 250, 1e-3);
}

TEST(MovementHelpers, SmallAnswers) {
    zCWorld world;
    auto* npc = new oCNpc;
    world.AddVob(npc); // messages wait in the queue of a character in a world
    EXPECT_EQ(npc->GetAngle(nullptr), 0);
    const struct {
        // Zero and -1 refuse while -1000000 allows, so that value has a meaning of its own and
        // negative times in general do not pass.
        float time;
        int can;
    } swims[] = {{0, 0}, {1, 1}, {-1000000, 1}, {-1, 0}};
    for (const auto& s : swims) {
        npc->swimTime = npc->diveTime = s.time;
        EXPECT_EQ(npc->CanSwim(), s.can) << s.time;
        EXPECT_EQ(npc->CanDive(), s.can) << s.time;
    }
    npc->SetFallDownHeight(500);
    EXPECT_EQ(npc->GetFallDownHeight(), 500);
    // While this is set, any fall counts from height 0 on. It is cleared again below, since the
    // damage check needs the limit of 500.
    npc->flyDamage = 1;
    EXPECT_EQ(npc->GetFallDownHeight(), 0) << "thrown by a hit";
    npc->flyDamage = 0;
    EXPECT_EQ(npc->GetClimbRange(), 500);
    EXPECT_EQ(npc->GetJumpRange(), 300);
    // a fall of the fall-down height minus 50 does no damage
    npc->SetFallDownDamage(40);
    // 450 + 50 - 500 = 0. The message is queued all the same, so a landing without damage is still
    // reported.
    npc->CreateFallDamage(450);
    zCEventManager* em = npc->GetEM(1);
    ASSERT_NE(em, nullptr);
    ASSERT_EQ(em->GetNumMessages(), 1);
    auto* msg = dynamic_cast<oCMsgDamage*>(em->GetEventMessage(0));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), oCMsgDamage::EV_DAMAGE_ONCE);
    EXPECT_EQ(msg->damage_descriptor.totalDamage, 0);
    EXPECT_EQ(msg->damage_descriptor.damageTypes, oEDamageType_Fall);
    // The queue is emptied and the character leaves the world before his last reference is
    // released; the world itself goes at the end of the scope.
    em->Clear();
    world.RemoveVob(npc);
    npc->Release();
}

// ---- the camera mode -----------------------------------------------------------------------------

TEST_F(PlayerControl, TheCameraModeFollowsTheSituation) {
    Floor(-2000, -2000, 2000, 2000, 0);
    Hero(0, 0, 0);
    zCAICamera* cam = zCAICamera::Create();
    ASSERT_EQ(zCAICamera::GetCurrent(), cam);
    const struct {
        const char* what;
        std::function<void(PlayerControl&)> set;
        const char* mode;
    } cases[] = {
        {"standing without a weapon", [](PlayerControl&) {}, "CAMMODNORMAL"},
        {"fists", [](PlayerControl& t) { t.hero->fightMode = NPC_WEAPON_FIST; }, "CAMMODMELEE"},
        {"a two-handed weapon", [](PlayerControl& t) { t.hero->fightMode = NPC_WEAPON_2HS; }, "CAMMODMELEE"},
        {"a bow", [](PlayerControl& t) { t.hero->fightMode = NPC_WEAPON_BOW; }, "CAMMODRANGED"},
        {"a crossbow", [](PlayerControl& t) { t.hero->fightMode = NPC_WEAPON_CBOW; }, "CAMMODRANGED"},
        {"magic", [](PlayerControl& t) { t.hero->fightMode = NPC_WEAPON_MAG; }, "CAMMODMAGIC"},
        {"diving", [](PlayerControl& t) { t.hero->SetBodyState(BS_DIVE); }, "CAMMODDIVE"},
        {"hanging at a ledge", [](PlayerControl& t) { t.human->StartAni(t.human->s_hang); }, "CAMMODCLIMB"},
        {"falling", [](PlayerControl& t) { t.human->StartAni(t.human->s_fall); }, "CAMMODFALL"},
        {"unconscious", [](PlayerControl& t) { t.hero->state.curState.prgIndex = -4; }, "CAMMODDEATH"},
    };
    ztimer.frameTimeFloat = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one hero, so weapon, body state, AI state and animations are put back to
        // plain standing before each row sets its own.
        hero->fightMode = NPC_WEAPON_NONE;
        hero->SetBodyState(BS_STAND);
        hero->state.curState = TNpcAIState{};
        model->StopAnisLayerRange(1, 1000);
        human->StartAni(human->_s_walk);
        c.set(*this);
        // The last row is checked only if that state index really makes the hero count as
        // unconscious.
        if (std::string(c.mode) == "CAMMODDEATH" && !hero->IsUnconscious()) continue;
        human->ChangeCamModeBySituation();
        EXPECT_EQ(cam->GetMode(), zSTRING(c.mode));
    }
    // The last row leaves its AI state behind, so he is returned to standing once more before the
    // first-person part.
    hero->fightMode = NPC_WEAPON_NONE;
    hero->SetBodyState(BS_STAND);
    hero->state.curState = TNpcAIState{};
    model->StopAnisLayerRange(1, 1000);
    human->StartAni(human->_s_walk);

    // first person: a drawn weapon leaves it, putting the weapon away comes back by itself
    cam->SetMode(CamModFirstPerson, zCArray<zCVob*>());
    human->ChangeCamModeBySituation();
    EXPECT_EQ(cam->GetMode(), CamModFirstPerson) << "allowed: the view stays";
    hero->fightMode = NPC_WEAPON_1HS;
    human->ChangeCamModeBySituation();
    EXPECT_EQ(cam->GetMode(), CamModMelee);
    hero->fightMode = NPC_WEAPON_NONE;
    // The same call that left first person for the weapon brings it back, without the test setting
    // the mode again.
    human->ChangeCamModeBySituation();
    EXPECT_EQ(cam->GetMode(), CamModFirstPerson) << "resumed";
    // with the third-person lock, first person stays even with a weapon
    oCAIHuman::s_dontSwitchToThirdPerson = 1;
    hero->fightMode = NPC_WEAPON_1HS;
    human->ChangeCamModeBySituation();
    EXPECT_EQ(cam->GetMode(), CamModFirstPerson);
    // Static, so it is set back to -1 before the later checks and tests.
    oCAIHuman::s_dontSwitchToThirdPerson = -1;
    hero->fightMode = NPC_WEAPON_NONE;

    // the look key while standing: the look mode, the head toward the held arrows
    cam->SetMode(CamModNormal, zCArray<zCVob*>());
    keys.held = {GAME_LOOK, GAME_LEFT, GAME_DOWN};
    human->ChangeCamModeBySituation();
    EXPECT_EQ(cam->GetMode(), CamModLook);
    EXPECT_EQ(human->lookActive, 1);
    // Left gives 0 across and down gives 1 in height, the ends of the two look ranges.
    EXPECT_EQ(human->lookAtX, 0);
    EXPECT_EQ(human->lookAtY, 1);
    keys.held.clear();
    human->ChangeCamModeBySituation();
    EXPECT_EQ(human->lookActive, 0);
    cam->Release();
}

// ---- perceptions ---------------------------------------------------------------------------------

TEST_F(PlayerControl, FootstepsAndSneakingArePerceivedAtTheirIntervals) {
    Floor(-3000, -3000, 3000, 6000, 0);
    Hero(0, 0, 0);
    oCNpc* listener = New("NPC_PLAIN");
    listener->SetPositionWorld(zVEC3(150, 100, 200)); // beside the hero's way
    world->AddVob(listener);
    listener->attribute[NPC_ATR_HITPOINTS] = listener->attribute[NPC_ATR_HITPOINTSMAX] = 10;
    listener->EnablePerception(14, parser.GetIndex(zSTRING("ZS_HEARDSTEPS")));
    // A direct noise first: if the listener could not hear the hero at all, the later upper bounds
    // on heard would pass for the wrong reason.
    oCNpc::AssessQuietSound_S(hero, hero->GetPositionWorld());
    ASSERT_EQ(listener->soundVob, hero) << "the listener hears the hero";
    int heard = 0;
    auto walk = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Cleared before each frame, so a noise is counted in the frame it is made and not
            // again in those after it.
            listener->soundVob = nullptr;
            Frames(1, 50);
            heard += listener->soundVob == hero ? 1 : 0;
        }
    };
    keys.held = {GAME_UP};
    walk(50); // 2.5 s
    EXPECT_LE(heard, 3) << "at most one noise a second of walking";
    keys.held.clear();
    heard = 0;
    walk(40);
    EXPECT_LE(heard, 1) << "standing makes no noise";

    EXPECT_EQ(Count("creates OBSERVEINTRUDER"), 1) << "the stop after walking, once";

    // sneaking: no footsteps, and the first sneaking step is suspicious at once
    const int before = Count("creates OBSERVESUSPECT");
    // The sneak key needs this skill to switch the walk mode.
    hero->SetTalentSkill(8, 1); // sneaking
    keys.once = {GAME_SNEAK};
    Frames(1, 50);
    EXPECT_EQ(human->walkMode, C::ANI_WALKMODE_SNEAK);
    EXPECT_EQ(Count("creates OBSERVESUSPECT") - before, 1);
    heard = 0;
    keys.held = {GAME_UP};
    // 30 frames of 50 ms are 1.5 s, still within the 3 s interval; the 35 after them bring it to
    // 3.25 s, just enough for one more observation.
    walk(30);
    EXPECT_EQ(heard, 0) << "sneaking is quiet";
    EXPECT_EQ(Count("creates OBSERVESUSPECT") - before, 1) << "the next after 3 s";
    walk(35);
    EXPECT_EQ(Count("creates OBSERVESUSPECT") - before, 2);
    EXPECT_EQ(Count("creates OBSERVEINTRUDER"), 1) << "no intruder observation while sneaking";
}

} // namespace
