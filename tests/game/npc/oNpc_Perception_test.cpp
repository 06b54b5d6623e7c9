// Perception: the table and its refusals, the active check at its interval, passive and sound
// perceptions by range, the direct perceptions and the threat throttle; every reaction starts
// as the character's state.
#include "tests/game/npc/ai_fixture.h"
#include "game/npc/oNpc_Perception.h"

namespace {

using namespace aitest;

struct Perception : AITest {
    void SetUp() override {
        AITest::SetUp();
        for (int t = 0; t < NPC_PERC_MAX; ++t)
            oCNpc::SetPerceptionRange(t, 500);
    }
    // A watcher with the reactions of the types enabled (ZS_PERC<type>).
    oCNpc* Watcher(std::initializer_list<int> types, const zVEC3& at = zVEC3()) {
        oCNpc* npc = Placed("NPC_PLAIN", at);
        // by smell: everything in range is sensed
        npc->senses = 4;
        npc->sensesRange = 1000;
        Enable(npc, types);
        return npc;
    }
    // A state's start empties the table; the scripts' states enable what they need again.
    static void Enable(oCNpc* npc, std::initializer_list<int> types) {
        for (int t : types)
            npc->EnablePerception(t, Func(("ZS_PERC" + std::to_string(t)).c_str()));
    }
    static int Reacted(int type) { return ScriptInt("REACTED", type); }
};

TEST_F(Perception, TheTableKeepsItsOrderAndRefusesTypesOutsideIt) {
    oCNpc* npc = Placed("NPC_PLAIN");
    npc->ClearPerception();
    npc->EnablePerception(1, 11);
    npc->EnablePerception(2, 12);
    npc->EnablePerception(3, 13);
    EXPECT_EQ(npc->percActive, 3);
    npc->EnablePerception(2, 22); // the same type: its entry takes the new function
    EXPECT_EQ(npc->percActive, 3);
    EXPECT_EQ(npc->GetPerceptionFunc(2), 22);
    npc->DisablePerception(2); // freed in place
    EXPECT_EQ(npc->percActive, 3);
    EXPECT_FALSE(npc->HasPerception(2));
    npc->EnablePerception(5, 15); // the free entry
    EXPECT_EQ(npc->percList[1].percType, 5);
    npc->DisablePerception(3); // the last one: the count drops
    EXPECT_EQ(npc->percActive, 2);
    EXPECT_EQ(npc->GetPerceptionFunc(3), -1);

    for (int bad : {-1, 33, 1000}) {
        SCOPED_TRACE(bad);
        npc->EnablePerception(bad, 9);
        npc->DisablePerception(bad);
        oCNpc::SetPerceptionRange(bad, 1);
        EXPECT_EQ(oCNpc::IsInPerceptionRange(bad, 0.0f), 0);
        EXPECT_TRUE(Logged("U: NPC: Perception type out of range: " + std::to_string(bad)));
    }
    EXPECT_EQ(npc->percActive, 2);

    // the whole table holds every type but "NONE" (an entry of type 0 is a free one)
    npc->ClearPerception();
    for (int t = 1; t < NPC_PERC_MAX; ++t)
        npc->EnablePerception(t, 100 + t);
    EXPECT_EQ(npc->percActive, NPC_PERC_MAX - 1);
    for (int t = 1; t < NPC_PERC_MAX; ++t)
        EXPECT_EQ(npc->GetPerceptionFunc(t), 100 + t) << t;

    struct Name {
        int type;
        const char* name;
    } names[] = {{1, "ASSESSPLAYER"}, {8, "ASSESSDAMAGE"}, {10, "ASSESSTHREAT"}, {14, "ASSESSQUIETSOUND"}};
    for (const Name& n : names)
        EXPECT_EQ(NPC_PERC_NAMES[n.type], n.name);
    oCNpc::SetPerceptionRange(8, 250);
    EXPECT_TRUE(oCNpc::IsInPerceptionRange(8, 250.0f));
    EXPECT_FALSE(oCNpc::IsInPerceptionRange(8, 251.0f));
}

// A new interval leaves of the time passed what the interval goes into it, in (0, interval]; a
// tiny one ends as well.
TEST_F(Perception, ANewIntervalKeepsTheRestOfTheTimePassed) {
    oCNpc* watcher = Watcher({1});
    const struct {
        float passed, interval, rest;
    } cases[] = {{4500, 1000, 500}, {4500, 1500, 1500}, {400, 1000, 400}, {4500, 0, 4500}, {4500, -5, 4500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        watcher->percActiveTime = c.passed;
        watcher->SetPerceptionTime(c.interval);
        EXPECT_FLOAT_EQ(watcher->percActiveTime, c.rest);
        EXPECT_FLOAT_EQ(watcher->percActiveDelta, c.interval);
    }
    watcher->percActiveTime = 4500;
    watcher->SetPerceptionTime(1e-42f);
    EXPECT_GT(watcher->percActiveTime, 0.0f);
    EXPECT_LE(watcher->percActiveTime, 1e-42f);
}

TEST_F(Perception, TheActiveCheckRunsAtItsIntervalAndStartsTheReactions) {
    npctest::FakeSession::Get().guildTable = true;
    oCNpc* watcher = Watcher({1, 2, 4});
    oCNpc* hero = Placed("PC_HERO", zVEC3(200, 0, 0));
    hero->SetAsPlayer();
    hero->attribute[NPC_ATR_HITPOINTS] = 37;
    watcher->SetPerceptionTime(1000);
    ztimer.frameTimeFloat = 400;
    watcher->PerceptionCheck();
    watcher->PerceptionCheck();
    EXPECT_EQ(Reacted(1), 0) << "800 ms: not yet";
    watcher->PerceptionCheck();
    EXPECT_EQ(Reacted(1), 1) << "1200 ms";
    EXPECT_EQ(ScriptInt("REACTEDOTHERHP"), 37) << "OTHER is the hero";
    EXPECT_TRUE(watcher->state.IsInState(Func("ZS_PERC1")));
    EXPECT_EQ(Reacted(2), 0) << "no enemy";
    EXPECT_EQ(Reacted(4), 0) << "no body";

    // an enemy and a body come in range
    oCNpc* enemy = Placed("FARMER_ALDO", zVEC3(0, 0, 300));
    npctest::FakeSession::Get().attitudes[{watcher->trueGuild, enemy->guild}] = NPC_ATT_HOSTILE;
    oCNpc* body = Placed("NPC_PLAIN", zVEC3(-300, 0, 0));
    body->attribute[NPC_ATR_HITPOINTS] = 0;
    // a state's begin sets the interval to 5000 ms and empties the table
    EXPECT_FLOAT_EQ(watcher->percActiveDelta, 5000.0f);
    EXPECT_EQ(watcher->percActive, 0);
    auto check = [&](std::initializer_list<int> types) {
        watcher->SetPerceptionTime(1000);
        watcher->percActiveTime = 0;
        Enable(watcher, types);
        for (int i = 0; i < 3; ++i)
            watcher->PerceptionCheck();
    };
    check({2});
    EXPECT_EQ(Reacted(2), 1);
    EXPECT_TRUE(watcher->state.IsInState(Func("ZS_PERC2")));
    check({4});
    EXPECT_EQ(Reacted(4), 1);
    // the first reaction's state empties the table: the entries after it find no function
    check({1, 2, 4});
    EXPECT_EQ(Reacted(1), 2);
    EXPECT_EQ(Reacted(2), 1);
    // nothing sensed: no reaction
    watcher->senses = 0;
    check({1, 2, 4});
    EXPECT_EQ(Reacted(1), 2);
    EXPECT_EQ(Reacted(2), 1);
    EXPECT_EQ(Reacted(4), 1);
}

TEST_F(Perception, PassiveAndSoundPerceptionsReachTheLivingInRange) {
    oCNpc* attacker = Placed("NPC_PLAIN");
    oCNpc* victim = Watcher({8, 9}, zVEC3(100, 0, 0));
    oCNpc* nearby = Watcher({9, 14}, zVEC3(300, 0, 0));
    oCNpc* farAway = Watcher({9, 14}, zVEC3(900, 0, 0));
    oCNpc* dead = Watcher({9}, zVEC3(0, 0, 200));
    dead->attribute[NPC_ATR_HITPOINTS] = 0;
    oCNpc* hero = Placed("PC_HERO", zVEC3(-200, 0, 0));
    hero->SetAsPlayer();
    hero->EnablePerception(9, Func("ZS_PERC9"));

    // the victim reacts to its damage and everyone around sees it
    EXPECT_EQ(victim->AssessDamage_S(attacker, 5), 1);
    EXPECT_TRUE(victim->state.IsInState(Func("ZS_PERC8")));
    EXPECT_TRUE(nearby->state.IsInState(Func("ZS_PERC9")));
    EXPECT_FALSE(farAway->state.IsInState(Func("ZS_PERC9"))) << "out of range";
    EXPECT_FALSE(dead->state.IsInState(Func("ZS_PERC9"))) << "dead";
    EXPECT_FALSE(hero->state.IsInState(Func("ZS_PERC9"))) << "the hero";
    EXPECT_TRUE(nearby->vobList.IsInList(victim)) << "the sender goes into the list";

    // a sound from a place, by its own range
    oCNpc::SetPerceptionRange(14, 700);
    Enable(nearby, {14});
    const zVEC3 at(600, 0, 0);
    oCNpc::AssessQuietSound_S(nullptr, at);
    EXPECT_TRUE(nearby->state.IsInState(Func("ZS_PERC14")));
    EXPECT_TRUE(farAway->state.IsInState(Func("ZS_PERC14")));
    EXPECT_EQ(g_bDontKillOUSound, 0);
    // 15/16 of the largest coordinate distance and 3/8 of the others
    nearby->soundPosition = zVEC3(300 + 160, 80, -40);
    EXPECT_FLOAT_EQ(nearby->GetDistToSound(), 150.0f + 45.0f);
}

TEST_F(Perception, TheThreatThrottleLetsOneThreatThroughASecond) {
    oCNpc* npc = Watcher({10});
    oCNpc* a = Placed("NPC_PLAIN", zVEC3(100, 0, 0));
    oCNpc* b = Placed("NPC_PLAIN", zVEC3(-100, 0, 0));
    ztimer.frameTimeFloat = 100;
    npc->AssessThreat_S(a);
    EXPECT_EQ(Reacted(10), 1) << "a new threat at once";
    Enable(npc, {10});
    for (int i = 0; i < 9; ++i)
        npc->AssessThreat_S(a);
    EXPECT_EQ(Reacted(10), 1) << "900 ms";
    npc->AssessThreat_S(a);
    EXPECT_EQ(Reacted(10), 2) << "1000 ms";
    Enable(npc, {10});
    npc->AssessThreat_S(b);
    EXPECT_EQ(Reacted(10), 3) << "another threatening character";
}

} // namespace
