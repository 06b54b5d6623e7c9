// Unconsciousness, death and fading away: the fall by the attacker's side, death with its
// respawn delay, the fade, the teleport and the cutscene flags.
#include "engine/world/zEventMan.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "tests/game/npc/detect_fixture.h"

#include <string>
#include <vector>

namespace {

using namespace detecttest;

struct Played {
    std::string name;
    int highPriority;
};
// The records are globals because the hooks that fill them capture nothing. SetUp empties them for
// each test.
std::vector<Played> g_played;

struct Spawned {
    int instance;
    std::string point;
    float delay;
};
std::vector<Spawned> g_spawned;
std::vector<oCNpc*> g_deleted;
// What the spawn hook hands back to the dying character. It stays null unless a test wants a
// respawned copy.
oCNpc* g_copy = nullptr;

struct Death : DetectTest {
    oCNpc* npc = nullptr;
    oCNpc* attacker = nullptr;
    void SetUp() override {
        DetectTest::SetUp();
        g_played.clear();
        g_spawned.clear();
        g_deleted.clear();
        // Notes the animation instead of playing it and answers 1, so the message is done in one
        // pass. As a result the model never reaches the wounded pose by itself.
        oNpcMessageHandlers.conversation[oCMsgConversation::EV_PLAYANI_NOOVERLAY] = [](oCNpc*,
                                                                                       oCMsgConversation* m) {
            g_played.push_back({m->name.ToStdString(), m->IsHighPriority()});
            return 1;
        };
        oCLifeServiceDouble& life = npctest::FakeSession::Life();
        life.spawnNpc = [](int instance, const zSTRING& point, float delay) -> oCNpc* {
            g_spawned.push_back({instance, point.ToStdString(), delay});
            return g_copy;
        };
        life.deleteNpc = [](oCNpc* n) { g_deleted.push_back(n); };
        npc = Body(zVEC3());
        attacker = Body(zVEC3(0, 0, 200));
    }
    void TearDown() override {
        // The life service belongs to the session and not to this fixture, so its hooks are taken
        // out again here.
        npctest::FakeSession::Life().spawnNpc = nullptr;
        npctest::FakeSession::Life().deleteNpc = nullptr;
        g_copy = nullptr;
        DetectTest::TearDown();
    }
};

// Only the size of the angle counts, not its sign: 120 and -120 give one fall, 30 and -30 the
// other. The limit lies between 90.9 and 91, as for an angle cut to whole degrees and then
// compared with 90.
TEST_F(Death, TheFallFollowsTheSideOfTheHit) {
    struct Case {
        float azimuth;
        const char* ani;
    } cases[] = {{120, "T_STAND_2_WOUNDED"}, {-120, "T_STAND_2_WOUNDED"}, {90.9f, "T_STAND_2_WOUNDEDB"},
                 {30, "T_STAND_2_WOUNDEDB"}, {-30, "T_STAND_2_WOUNDEDB"}, {91, "T_STAND_2_WOUNDED"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        oCNpc* victim = Body(zVEC3(300, 0, 0));
        // Any weapon mode but none will do; it makes the change to NPC_WEAPON_NONE visible.
        victim->fightMode = NPC_WEAPON_FIST;
        g_played.clear();
        victim->DropUnconscious(c.azimuth, attacker);
        // DropUnconscious only queues the animation. It is the pass over the messages that reaches
        // the recording handler.
        victim->GetEM()->ProcessMessageList();
        ASSERT_EQ(g_played.size(), 1u);
        EXPECT_EQ(g_played[0].name, c.ani);
        EXPECT_EQ(g_played[0].highPriority, 1);
        EXPECT_EQ(victim->GetAttribute(NPC_ATR_HITPOINTS), 1);
        EXPECT_EQ(victim->GetBodyState(), BS_UNCONSCIOUS);
        EXPECT_TRUE(victim->IsUnconscious());
        EXPECT_EQ(victim->fightMode, NPC_WEAPON_NONE);

        // The first fall leaves 1 hit point. With 7 a second fall that ran through again would
        // show by setting it back to 1.
        victim->attribute[NPC_ATR_HITPOINTS] = 7;
        victim->DropUnconscious(c.azimuth, attacker);
        victim->GetEM()->ProcessMessageList();
        EXPECT_EQ(g_played.size(), 1u) << "a second fall changes nothing";
        EXPECT_EQ(victim->GetAttribute(NPC_ATR_HITPOINTS), 7);
        // The next victim is placed on the same spot, so this one has to leave it.
        world->RemoveVob(victim);
    }
}

TEST_F(Death, OnTheDemoModelTheFallComesAgainOnlyWithoutAWoundedAnimation) {
    CopyModels();
    npctest::FakeSession::Get().game = true;
    oCNpc* human = NewHuman("NPC_PLAIN");
    world->AddVob(human);
    zCModel* model = human->GetModel();
    ASSERT_NE(model, nullptr);
    for (const char* name :
         {"T_STAND_2_WOUNDED", "T_STAND_2_WOUNDEDB", "S_WOUNDED", "S_WOUNDEDB", "T_WOUNDED_2_DEAD",
          "T_WOUNDEDB_2_DEADB", "T_WOUNDED_TRY", "T_WOUNDEDB_TRY", "T_WOUNDED_2_STAND", "T_WOUNDEDB_2_STAND"})
        EXPECT_NE(model->GetAniFromAniName(zSTRING(name)), nullptr)
            << name << " is among the demo's animations";
    human->CheckUnconscious();
    human->GetEM()->ProcessMessageList();
    ASSERT_EQ(g_played.size(), 1u);
    EXPECT_EQ(g_played[0].name, "T_STAND_2_WOUNDEDB");
    // Started by hand, since the recording handler plays nothing. CheckUnconscious looks at the
    // model's animation and queues another fall only if no wounded one is active.
    model->StartAni(zSTRING("S_WOUNDED"));
    human->CheckUnconscious();
    human->GetEM()->ProcessMessageList();
    EXPECT_EQ(g_played.size(), 1u) << "lying wounded already";

    // a shrunk character dies with its model and controller brought back first
    human->Shrink();
    ASSERT_EQ(human->GetAnictrl(), nullptr);
    human->DoDie(nullptr);
    ASSERT_NE(human->GetAnictrl(), nullptr);
    EXPECT_EQ(human->GetAnictrl()->surfaceAlignMode, 1);
    EXPECT_TRUE(human->IsAIState(-3));
    EXPECT_EQ(human->GetAttribute(NPC_ATR_HITPOINTS), 0);
    world->RemoveVob(human);
}

TEST_F(Death, DeathSchedulesTheRespawnedCopy) {
    oCNpc* copy = New("NPC_PLAIN");
    // Set beforehand so that the check below shows DoDie clearing it on the copy.
    copy->spawnReinsert = 1;
    g_copy = copy;
    npc->respawn = 1;
    npc->respawnTime = 2;
    npc->spawnPoint = "WP_FARM";
    npc->EnablePerception(1, 5);
    npc->DoDie(attacker);

    ASSERT_EQ(g_spawned.size(), 1u);
    EXPECT_EQ(g_spawned[0].instance, npc->GetInstance());
    EXPECT_EQ(g_spawned[0].point, "WP_FARM");
    // One game hour is 250000 here, so a respawn time of 2 gives 500000.
    EXPECT_EQ(g_spawned[0].delay, 500000) << "two game hours";
    EXPECT_EQ(copy->respawn, 1u);
    EXPECT_EQ(copy->respawnTime, 2);
    EXPECT_EQ(copy->spawnReinsert, 0u);
    // The respawn flag and its time move to the copy, which can respawn in its turn, while the
    // dead character loses the flag. That keeps a second DoDie from ordering another copy.
    EXPECT_EQ(npc->respawn, 0u);
    EXPECT_TRUE(Logged("U: NPC: Respawning NPC NPC_PLAIN in 2 gamehours."));
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 0);
    EXPECT_TRUE(npc->IsAIState(-3));
    EXPECT_EQ(npc->GetBodyState(), BS_DEAD);
    EXPECT_EQ(npc->percActive, 0) << "a dead character perceives nothing";
    EXPECT_EQ(npc->GetCSStateFlags(), 1);

    // dead already: the state is not started again, the hit points still end at 0
    npc->state.curState.stateTime = 4000;
    npc->attribute[NPC_ATR_HITPOINTS] = 3;
    npc->DoDie(nullptr);
    EXPECT_EQ(npc->state.curState.stateTime, 4000);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 0);
    EXPECT_EQ(g_spawned.size(), 1u) << "the flag went with the first death";
}

TEST_F(Death, FadingTakesFiveSecondsOfFrameTime) {
    npc->DoDie(nullptr);
    npc->StartFadeAway();
    EXPECT_TRUE(npc->IsFadingAway());
    EXPECT_EQ(npc->fadeAwayTime, 5000);
    ztimer.frameTimeFloat = 2500;
    // 2500 of 5000 ms are left after this frame, hence an alpha of 0.5. The second call brings the
    // time to 0, takes the character out of the world and hands it to deleteNpc.
    EXPECT_EQ(npc->FadeAway(), 0);
    EXPECT_FLOAT_EQ(npc->visualAlpha, 0.5f);
    EXPECT_EQ(npc->useVisualAlpha, 1u);
    EXPECT_TRUE(g_deleted.empty());
    EXPECT_EQ(npc->FadeAway(), 1) << "the frame in which the time reaches 0";
    EXPECT_EQ(npc->visualAlpha, 0);
    EXPECT_EQ(npc->GetHomeWorld(), nullptr);
    ASSERT_EQ(g_deleted.size(), 1u);
    // The hook only notes the pointer, which is why the character can still be read after its
    // deletion was ordered.
    EXPECT_EQ(g_deleted[0], npc);
}

TEST_F(Death, BeamToTurnsHorizontallyAndReportsAMissingName) {
    auto* wayNet = world->GetWayNet();
    ASSERT_NE(wayNet, nullptr);
    auto* wp = new zCWaypoint;
    wp->Init(zVEC3(500, 50, 500));
    wp->SetName(zSTRING("WP_HILL"));
    // Without its height the direction is (0, 0, 0.6), which has to be brought back to length 1.
    // That is where the expected z of 1 comes from.
    wp->direction = zVEC3(0, 0.8f, 0.6f);
    wayNet->InsertWaypoint(wp);
    EXPECT_EQ(npc->BeamTo(zSTRING("WP_HILL")), 1);
    EXPECT_NEAR(npc->GetPositionWorld().x, 500, 1e-3f);
    const zVEC3 at = npc->GetAtVectorWorld();
    EXPECT_NEAR(at.y, 0, 1e-4f) << "the waypoint points up, the character stays upright";
    EXPECT_NEAR(at.z, 1, 1e-4f);

    // A plain vob with a name and no waypoint: BeamTo also accepts such a point and takes over its
    // heading.
    auto* marker = Prop(new zCVob, zVEC3(-300, 0, 0));
    marker->SetVobName(zSTRING("FP_MARK"));
    marker->SetHeadingAtWorld(zVEC3(1, 0, 0));
    EXPECT_EQ(npc->BeamTo(zSTRING("FP_MARK")), 1);
    EXPECT_NEAR(npc->GetPositionWorld().x, -300, 1e-3f);
    EXPECT_NEAR(npc->GetAtVectorWorld().x, 1, 1e-4f);

    EXPECT_EQ(npc->BeamTo(zSTRING("NOWHERE")), 0);
    EXPECT_TRUE(Logged("U: NPC: Way- or Freepoint not found :NOWHERE"));
    // The position is still that of the marker, from the jump before.
    EXPECT_NEAR(npc->GetPositionWorld().x, -300, 1e-3f) << "it stays where it is";
}

TEST_F(Death, TheCutsceneFlagsFollowTheConditionAndTheSwitch) {
    struct Case {
        const char* name;
        int enabled, hp, flags;
    } cases[] = {{"enabled", 1, 10, 0}, {"switched off", 0, 10, 1}, {"dead", 1, 0, 1}};
    // Either reason alone sets the flag: being switched off with 10 hit points, or having none
    // while enabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc->SetCSEnabled(c.enabled);
        npc->attribute[NPC_ATR_HITPOINTS] = c.hp;
        EXPECT_EQ(npc->GetCSStateFlags(), c.flags);
    }
    npc->attribute[NPC_ATR_HITPOINTSMAX] = 50;
    npc->attribute[NPC_ATR_MANAMAX] = 9;
    // The last row left 0 hit points, so the heal has to bring both hit points and mana up to
    // their maximum from below.
    npc->CompleteHeal();
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 50);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_MANA), 9);
    oCNpc::player = attacker;
    // The hero stands exactly 200 away along one axis, so 187 is an estimate about six percent
    // short. Limits compared with this value have to allow for that.
    EXPECT_EQ(npc->GetCutsceneDistance(), 187) << "the approximate distance to the hero";
}

} // namespace
