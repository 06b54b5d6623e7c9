// What a hit shows and how damage over time runs: blood by the blood detail and its sizes,
// burning and its end, the descriptor's effect message, cries by voice and variation, ticks by
// interval and duration, and the attacker a running message holds.

#include "tests/game/npc/combat/combat_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace cbttest;

namespace {

// The value column of the first trace line whose detail starts so, as a number (-1: none).
float TraceValue(const std::vector<std::string>& lines, const std::string& detail) {
    // The detail starts at column 68 and the value at column 110. The length test comes first, so
    // strtof never starts past the end of a short line. strtof stops at the first character that
    // is no part of a number, so text after the value does no harm.
    for (const std::string& l : lines)
        if (l.size() > 110 && l.compare(68, detail.size(), detail) == 0)
            return std::strtof(l.c_str() + 110, nullptr);
    return -1;
}

} // namespace

// The decal does not simply scale with the damage: 12 gives 60 to 65, and in proportion 50 would
// give 250 or more, but the cap holds it between 150 and 164. The ranges leave room for a random
// part.
TEST_F(DamageTest, BloodGrowsWithTheDamageUpToItsCapAndFollowsTheBloodDetail) {
    MakeVictim();
    // The blood is checked only through its trace lines, so the damage trace must be on before the
    // first hit.
    oCNpc::isEnabledDamageDebug = 1;
    npc->bloodEnabled = 1;
    npc->bloodAmount = 500;
    struct Case {
        int effective, mode;
        float least, most; // -1: no decal
        bool trail;
    } cases[] = {
        {12, 2, 60, 65, true}, {50, 3, 150, 164, true}, {12, 1, -1, -1, true}, {12, 0, -1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effective << " at blood detail " << c.mode);
        // TraceValue takes the first match, so a line left from the case before would answer for
        // this one.
        log.clear();
        oCNpc::modeBlood = c.mode;
        Desc d = Hit(oEDamageType_Edge, {}, attacker);
        d.effectiveDamage = static_cast<float>(c.effective);
        npc->OnDamage_Effects_Start(d);
        const std::vector<std::string> lines = Trace();
        const float size = TraceValue(lines, "Decal Size");
        // Blood detail 1 still leaves a trail but no decal, and detail 0 leaves neither, so the
        // two are checked separately.
        if (c.least < 0) {
            EXPECT_EQ(size, -1);
        } else {
            EXPECT_GE(size, c.least);
            EXPECT_LE(size, c.most);
        }
        EXPECT_EQ(TraceValue(lines, "Trail Emitter") != -1, c.trail);
    }
}

TEST_F(DamageTest, NoBloodFromFistsMonstersTheImmortalInWaterOrWithoutDamage) {
    MakeVictim();
    oCNpc::isEnabledDamageDebug = 1;
    oCNpc::modeBlood = 3;
    npc->bloodEnabled = 1;
    auto* monster = new oCNpc;
    monster->SetTrueGuild(30);
    // Each row turns on just one condition against an otherwise bleeding hit, so a failure names
    // the condition that did not hold the blood back.
    struct Case {
        const char* what;
        std::uint32_t weaponModes;
        bool byMonster, immortal, inWater, noDamage, bloodless;
    } cases[] = {{"fists", Desc::kModeFist, false, false, false, false, false},
                 {"a monster", Desc::kModeMelee, true, false, false, false, false},
                 {"immortal", Desc::kModeMelee, false, true, false, false, false},
                 {"in water", Desc::kModeMelee, false, false, true, false, false},
                 {"no damage", Desc::kModeMelee, false, false, false, true, false},
                 {"a character without blood", Desc::kModeMelee, false, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Flags, blood and water are set anew for every row, both ways, so no row inherits the
        // condition of the one before.
        npc->flags = c.immortal ? NPC_FLAG_IMMORTAL : 0;
        npc->bloodEnabled = c.bloodless ? 0 : 1;
        Water(c.inWater ? 1 : 0, c.inWater ? 50.0f : -100.0f);
        Desc d = Hit(oEDamageType_Edge, {}, c.byMonster ? monster : attacker);
        d.weaponModes = c.weaponModes;
        d.effectiveDamage = c.noDamage ? 0 : 20;
        npc->OnDamage_Effects_Start(d);
        EXPECT_EQ(TraceValue(Trace(), "Trail Emitter"), -1);
        EXPECT_EQ(TraceValue(Trace(), "Decal Size"), -1);
    }
    // the victim its own attacker still bleeds
    log.clear();
    npc->flags = 0;
    // The last row of the table left the victim without blood; unless it is turned on again, this
    // hit could leave no decal whoever the attacker is.
    npc->bloodEnabled = 1;
    Water(0, -100);
    Desc self = Hit(oEDamageType_Edge, {}, npc);
    self.effectiveDamage = 20;
    npc->OnDamage_Effects_Start(self);
    EXPECT_GE(TraceValue(Trace(), "Decal Size"), 0);
    monster->Release();
}

// Burning starts at an effective fire damage of 2 and only on a victim who is neither burning nor
// in water. The hit's own descriptor is then rewritten into the damage over time that the queued
// message carries on.
TEST_F(DamageTest, AFireHitOfTwoSetsTheVictimBurningOverTimeOnce) {
    MakeVictim();
    struct Case {
        const char* what;
        int fire;
        bool burning, inWater, burns;
    } cases[] = {{"fire 2", 2, false, false, true},
                 {"fire 1", 1, false, false, false},
                 {"already burning", 5, true, false, false},
                 {"in water", 5, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row leaves a message in the queue and the victim burning. Both must go, or the
        // rows after it would find a queue that is not empty and a victim already alight.
        npc->GetEM()->KillMessages();
        npc->ModifyBodyState(c.burning ? int(BS_MOD_BURNING) : 0, c.burning ? 0 : int(BS_MOD_BURNING));
        Water(c.inWater ? 1 : 0, c.inWater ? 50.0f : -100.0f);
        Desc d = Hit(oEDamageType_Fire | oEDamageType_Edge,
                     {{oEDamageIndex_Fire, 9}, {oEDamageIndex_Edge, 4}}, attacker);
        // The descriptor's raw fire damage is 9 in every row, so it is this effective value that
        // decides: the row with 1 does not burn in spite of the 9.
        d.effectiveDamageByType[oEDamageIndex_Fire] = static_cast<std::uint32_t>(c.fire);
        npc->OnDamage_Effects_Start(d);
        npc->OnDamage_State(d);
        if (!c.burns) {
            EXPECT_TRUE(d.fxName.IsEmpty());
            EXPECT_TRUE(Queue().empty());
            // A victim already burning stays so, but gets no second message that would double the
            // ticks.
            EXPECT_EQ(npc->HasBodyStateModifier(BS_MOD_BURNING) != 0, c.burning);
            continue;
        }
        EXPECT_EQ(d.fxName, "VOB_BURN");
        EXPECT_EQ(d.damageTypes, static_cast<std::uint32_t>(oEDamageType_Fire));
        EXPECT_FLOAT_EQ(d.duration, 2000);
        EXPECT_FLOAT_EQ(d.interval, 1000);
        EXPECT_FLOAT_EQ(d.damagePerInterval, 10);
        // The damage of the hit itself is cleared, the 9 of fire and the 4 of edge alike, so that
        // the ticks bring only their 10 per interval.
        EXPECT_EQ(d.damage[oEDamageIndex_Fire], 0u);
        EXPECT_EQ(d.damage[oEDamageIndex_Edge], 0u);
        EXPECT_EQ(Queue(), (std::vector<std::string>{"damage:1"}));
        EXPECT_TRUE(npc->HasBodyStateModifier(BS_MOD_BURNING));
    }
}

TEST_F(DamageTest, AnotherEffectCutsTheRunningDamageOverTimeShort) {
    MakeVictim();
    Desc first = Hit(oEDamageType_Magic, {}, attacker);
    first.fxName = "SPELL_A";
    first.duration = 5000;
    first.interval = 500;
    npc->OnDamage_Effects_Start(first);
    Desc second = Hit(oEDamageType_Magic, {}, attacker);
    second.fxName = "SPELL_B";
    second.duration = 3000;
    second.interval = 500;
    npc->OnDamage_Effects_Start(second);
    zCEventManager* em = npc->GetEM();
    // An assertion that stops the test, as the lines below read the messages at 0 and 1.
    ASSERT_EQ(em->GetNumMessages(), 2);
    // the newer one runs first (high priority)
    auto* newer = static_cast<oCMsgDamage*>(em->GetEventMessage(0));
    auto* older = static_cast<oCMsgDamage*>(em->GetEventMessage(1));
    EXPECT_EQ(newer->damage_descriptor.fxName, "SPELL_B");
    // The older message is not removed: its duration drops from 5000 to 0, which lets it run out
    // by itself after at most one more tick.
    EXPECT_FLOAT_EQ(older->damage_descriptor.duration, 0);
    EXPECT_FLOAT_EQ(newer->damage_descriptor.duration, 3000);
    // an effect of no duration and no effect system: nothing that would never end
    Desc lasting = Hit(oEDamageType_Magic, {}, attacker);
    lasting.fxName = "SPELL_C";
    npc->OnDamage_Effects_Start(lasting);
    EXPECT_EQ(em->GetNumMessages(), 2);
}

TEST_F(DamageTest, TheEffectsEndClearsBurningEvenWhenTheEffectHasGone) {
    MakeVictim();
    npc->ModifyBodyState(BS_MOD_BURNING, 0);
    Desc d = Hit(oEDamageType_Fire, {});
    npc->OnDamage_Effects_End(d);
    EXPECT_FALSE(npc->HasBodyStateModifier(BS_MOD_BURNING));
    // what the descriptor holds goes
    auto* fx = new oCVisualFX;
    Desc held;
    held.SetVisualFX(fx);
    // One reference is the test's own and one the descriptor's. The test keeps its own until the
    // end, so the count can still be read after the descriptor has let go.
    EXPECT_EQ(fx->GetRefCtr(), 2);
    npc->OnDamage_Effects_End(held);
    EXPECT_EQ(held.visualFX, nullptr);
    EXPECT_EQ(fx->GetRefCtr(), 1);
    fx->Release();
}

TEST_F(DamageTest, TheCryIsTheVoicesPainWithAVariantOrItsDeathWithout) {
    MakeVictim();
    Sound();
    npc->voice = 3;
    npc->voicePitch = -2;
    std::map<std::string, int> names;
    // Odd rounds die and even ones live, which makes 100 death cries and 100 cries of pain.
    for (int i = 0; i < 200; ++i) {
        Desc d;
        d.stateFlags = i % 2 ? int(Desc::kStateDead) : 0;
        npc->OnDamage_Sound(d);
    }
    for (const CrySound::Play& p : sound->plays) {
        ++names[p.name];
        EXPECT_EQ(p.slot, 2);
        EXPECT_FLOAT_EQ(p.pitch, -2);
    }
    EXPECT_EQ(names["SVM_3_DEAD"], 100) << "a death cry has no variant";
    for (const auto& [name, count] : names)
        EXPECT_TRUE(name == "SVM_3_DEAD" || name == "SVM_3_AARGH" || name == "SVM_3_AARGH_1" ||
                    name == "SVM_3_AARGH_2" || name == "SVM_3_AARGH_3")
            << name;
    // 100 cries of pain over four names are about 25 each if spread evenly; the bound of more than
    // 5 leaves room for chance and still catches a variant that hardly ever comes.
    for (const char* n : {"SVM_3_AARGH", "SVM_3_AARGH_1", "SVM_3_AARGH_2", "SVM_3_AARGH_3"})
        EXPECT_GT(names[n], 5) << n;
    EXPECT_EQ(npc->voiceHandles.GetNum(), 200) << "every cry is one of the voice's sounds";

    // one variant, or none given: never a suffix
    for (int max : {1, 0, -3}) {
        SCOPED_TRACE(max);
        SetScriptInt("NPC_VOICE_VARIATION_MAX", max);
        sound->plays.clear();
        for (int i = 0; i < 20; ++i) {
            Desc d;
            npc->OnDamage_Sound(d);
        }
        for (const CrySound::Play& p : sound->plays)
            EXPECT_EQ(p.name, "SVM_3_AARGH");
    }
}

TEST_F(DamageTest, DamageOverTimeTicksByItsIntervalUntilItsTimeRunsOut) {
    MakeVictim();
    // The duration is looked at only when a tick falls due. With 2500 ms in frames of 100 ms the
    // ticks come at 1000, 2000 and 3000 ms, so the message ends at frame 30 and not at 25.
    struct Case {
        const char* what;
        float interval, duration, frame;
        std::vector<int> ticksAtFrame; // frames (from 1) whose tick took hit points
        int doneAtFrame;
    } cases[] = {
        {"three ticks in 2500 ms", 1000, 2500, 100, {10, 20, 30}, 30},
        {"no time: one tick after one interval", 1000, 0, 100, {10}, 10},
        {"a frame longer than the interval: still one tick", 1000, 4000, 2500, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->attribute[NPC_ATR_HITPOINTS] = 100;
        Desc d = Hit(oEDamageType_Blunt, {});
        d.interval = c.interval;
        d.duration = c.duration;
        d.damagePerInterval = 8;
        oCMsgDamage msg(oCMsgDamage::EV_DAMAGE_PER_FRAME, d);
        std::vector<int> ticks;
        int done = 0;
        // The limit of 40 frames ends the loop if the message never finishes; done then stays 0
        // and fails the check below.
        for (int f = 1; f <= 40 && !done; ++f) {
            SetFrameTime(c.frame);
            const int before = npc->GetAttribute(NPC_ATR_HITPOINTS);
            if (npc->EV_DamagePerFrame(&msg)) done = f;
            // Checked after the call even when it reports the end, because the last tick falls in
            // the same frame.
            if (npc->GetAttribute(NPC_ATR_HITPOINTS) != before) {
                ticks.push_back(f);
                // In the row with frames of 2500 ms two intervals have passed at the first tick,
                // yet it takes 8 and not 16.
                EXPECT_EQ(before - npc->GetAttribute(NPC_ATR_HITPOINTS), 8);
            }
        }
        EXPECT_EQ(ticks, c.ticksAtFrame);
        EXPECT_EQ(done, c.doneAtFrame);
        EXPECT_TRUE(msg.damage_descriptor.validFields & Desc::kFieldDamageOverTime);
    }
    // a paused game: nothing advances
    Desc d = Hit(oEDamageType_Blunt, {});
    d.damagePerInterval = 4;
    oCMsgDamage paused(oCMsgDamage::EV_DAMAGE_PER_FRAME, d);
    npc->attribute[NPC_ATR_HITPOINTS] = 100;
    SetFrameTime(0);
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(npc->EV_DamagePerFrame(&paused), 0);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 100);
}

TEST_F(DamageTest, ABurnsMessageHoldsItsAttackerWhileItRunsAndBurnsThroughTheQueue) {
    MakeVictim();
    const int refs = attacker->GetRefCtr();
    attacker->fightMode = NPC_WEAPON_1HS;
    attacker->hitChance[NPC_TAL_1H] = 100;
    Desc d = Hit(oEDamageType_Fire, {{oEDamageIndex_Fire, 3}}, attacker);
    d.effectiveDamageByType[oEDamageIndex_Fire] = 3;
    npc->OnDamage_Effects_Start(d);
    npc->OnDamage_State(d);
    // The extra reference belongs to the queued message and not to the local descriptor, which
    // still exists at the last check, where the count is back at its start.
    EXPECT_EQ(attacker->GetRefCtr(), refs + 1);
    // the queue runs the burn: 3 s of 10 fire damage a second, then the burning ends
    zCEventManager* em = npc->GetEM();
    int frames = 0;
    // The queue empties when the burn is over; the bound of 100 frames keeps a burn that never
    // ends from hanging the test.
    while (em->GetNumMessages() > 0 && frames < 100) {
        SetFrameTime(100);
        em->ProcessMessageList();
        ++frames;
    }
    // The duration of 2000 ms is not used up at the second tick, so a third comes at 3000 ms:
    // three times 10 points.
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 70);
    EXPECT_FALSE(npc->HasBodyStateModifier(BS_MOD_BURNING));
    EXPECT_EQ(attacker->GetRefCtr(), refs) << "the finished message let it go";
}
