// The damage road: the hit stage's roll, multiplier, split, bonuses, protections, immunity and
// minimum damage; unconscious or dead; the stages in their order for direct hits and ticks; the
// dialogue guard; the old-style entry; the trace's columns.

#include "tests/game/npc/combat/combat_fixture.h"

#include <gtest/gtest.h>

using namespace cbttest;

namespace {

// Names the attacker of a row. NOBODY means the descriptor is built with a null attacker. It is
// not a guild of its own, so the tests turn it into HUMAN before they call Become.
enum Who { NOBODY, HUMAN, MONSTER, ORC };

// Sets the kind through the true guild alone: 30 for MONSTER, 55 for ORC and 1 for anything else.
// The guild stays on the character until the next call, so a row that depends on the kind must set
// it again.
void Become(oCNpc* npc, Who who) {
    npc->SetTrueGuild(who == MONSTER ? 30 : who == ORC ? 55 : 1);
}

} // namespace

// Each row runs the hit stage alone on the same victim and attacker, so whatever a row changes has
// to be set again at the top of the loop. The victim starts every row with 100 hit points.
TEST_F(DamageTest, TheHitStageTakesWhatRollBonusesProtectionsAndTheMinimumLeave) {
    MakeVictim();
    // One effect serves the whole table. Only the row with effect set attaches it, and the test
    // gives up its own reference after the loop.
    auto* fx = new oCVisualFX;
    struct Case {
        const char* what;
        Who who;
        // A chance of 0 or 100 takes the luck out of the roll. The fist row has 100 and still
        // counts as a miss, while the monster row has 0 and still deals its full 20, so neither of
        // them depends on the roll.
        int mode, chance, strength;
        // The types decide where strength goes. With blunt and edge set, 31 strength is halved as
        // an integer: 10 + 15 for each type makes 50, where exact halves would have made 51.
        std::uint32_t types;
        std::initializer_list<std::pair<int, int>> damages;
        // A total of 0 leaves the damages per type in charge. The only row with a total gives 7
        // and no damages; spread over two types it comes to 8, so the split does not keep the sum
        // exact.
        float total, multiplier;
        bool effect;
        // Protection is subtracted, so a negative one adds: blunt 10 - 5 = 5 and edge 10 + 1 = 11
        // give the 16 of the mixed row. With fire at -1 as the only type, the victim is immune
        // instead.
        std::initializer_list<std::pair<int, int>> protections;
        int victimFlags, waterLevel;
        // Hit points really lost, out of 100. This can differ from real: the immune and immortal
        // rows lose nothing though 5 is written, and the barrier row loses all 100 from a damage
        // of 1.
        int loss;
        // The descriptor's realDamage afterwards. A miss that clears the floor leaves the
        // unreduced value here, 90 with a loss of 9. Where the minimum steps in, 5 replaces it: 10
        // percent of 25 is 2.5, so both columns say 5.
        float real;
    } cases[] = {
        {"one-handed hit: 10 + 30 strength - 15",
         HUMAN,
         NPC_WEAPON_1HS,
         100,
         30,
         oEDamageType_Edge,
         {{oEDamageIndex_Edge, 10}},
         0,
         1,
         false,
         {{oEDamageIndex_Edge, 15}},
         0,
         0,
         25,
         25},
        {"one-handed miss: 10 percent of 25, floored at 5",
         HUMAN,
         NPC_WEAPON_1HS,
         0,
         30,
         oEDamageType_Edge,
         {{oEDamageIndex_Edge, 10}},
         0,
         1,
         false,
         {{oEDamageIndex_Edge, 15}},
         0,
         0,
         5,
         5},
        {"two-handed miss above the floor: 10 percent of 90",
         HUMAN,
         NPC_WEAPON_2HS,
         0,
         30,
         oEDamageType_Edge,
         {{oEDamageIndex_Edge, 60}},
         0,
         1,
         false,
         {},
         0,
         0,
         9,
         90},
        {"fists are never rolled: a miss",
         HUMAN,
         NPC_WEAPON_FIST,
         100,
         80,
         oEDamageType_Blunt,
         {},
         0,
         1,
         false,
         {},
         0,
         0,
         8,
         80},
        {"blunt and edge share the strength: 31 / 2 each",
         HUMAN,
         NPC_WEAPON_1HS,
         100,
         31,
         oEDamageType_Blunt | oEDamageType_Edge,
         {{oEDamageIndex_Blunt, 10}, {oEDamageIndex_Edge, 10}},
         0,
         1,
         false,
         {},
         0,
         0,
         50,
         50},
        {"a monster hits for its strength, unrolled",
         MONSTER,
         NPC_WEAPON_NONE,
         0,
         20,
         oEDamageType_Blunt,
         {},
         0,
         1,
         false,
         {},
         0,
         0,
         20,
         20},
        {"negative fire protection: immune, the minimum only written",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Fire,
         {{oEDamageIndex_Fire, 10}},
         0,
         1,
         false,
         {{oEDamageIndex_Fire, -1}},
         0,
         0,
         0,
         5},
        {"a positive protection first: not immune",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Blunt | oEDamageType_Edge,
         {{oEDamageIndex_Blunt, 10}, {oEDamageIndex_Edge, 10}},
         0,
         1,
         false,
         {{oEDamageIndex_Blunt, 5}, {oEDamageIndex_Edge, -1}},
         0,
         0,
         16,
         16},
        {"immortal: nothing lost",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Blunt,
         {{oEDamageIndex_Blunt, 20}},
         0,
         1,
         false,
         {},
         NPC_FLAG_IMMORTAL,
         0,
         0,
         5},
        {"the multiplier on damages",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Blunt,
         {{oEDamageIndex_Blunt, 10}},
         0,
         2.5f,
         false,
         {},
         0,
         0,
         25,
         25},
        {"a total spread over two types",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Blunt | oEDamageType_Point,
         {},
         7,
         1,
         false,
         {},
         0,
         0,
         8,
         8},
        {"an effect's hit: no roll, no floor",
         HUMAN,
         NPC_WEAPON_1HS,
         0,
         0,
         oEDamageType_Magic,
         {{oEDamageIndex_Magic, 3}},
         0,
         1,
         true,
         {},
         0,
         0,
         3,
         3},
        {"the barrier takes a swimmer's life",
         NOBODY,
         0,
         0,
         0,
         oEDamageType_Barrier,
         {{oEDamageIndex_Barrier, 1}},
         0,
         1,
         false,
         {},
         0,
         2,
         100,
         1},
    };
    // The rows differ in one or two inputs at a time, so a failing row points at the rule named in
    // its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->attribute[NPC_ATR_HITPOINTS] = 100;
        npc->flags = c.victimFlags;
        // Protections are cleared first because a row lists only those it needs. A -1 left from
        // the fire row would otherwise reach the later ones.
        for (int& p : npc->protection)
            p = 0;
        for (auto [i, v] : c.protections)
            npc->protection[i] = v;
        // Set on every row, also with level 0, so that the water of one row cannot stay for
        // another.
        Water(c.waterLevel, c.waterLevel ? 200.0f : -100.0f);
        // For NOBODY the attacker is still prepared as a human, but the descriptor gets a null
        // pointer below, so nothing set on him may influence the result.
        Become(attacker, c.who == NOBODY ? HUMAN : c.who);
        attacker->fightMode = c.mode;
        // Both talents get the same chance, so a row need not say which of them its weapon mode
        // uses.
        attacker->hitChance[NPC_TAL_1H] = attacker->hitChance[NPC_TAL_2H] = c.chance;
        attacker->attribute[NPC_ATR_STRENGTH] = c.strength;
        Desc d = Hit(c.types, c.damages, c.who == NOBODY ? nullptr : attacker);
        // Hit takes only types, damages and attacker; total and multiplier are written into the
        // descriptor afterwards and must be there before the stage runs.
        d.totalDamage = c.total;
        d.damageMultiplier = c.multiplier;
        // The effect makes the stage skip the roll and the floor: 3 magic damage stays 3, although
        // the human attacker has a one-handed weapon and a chance of 0.
        if (c.effect) d.SetVisualFX(fx);
        // The stage is called directly, not through OnDamage, so no later stage can change the hit
        // points or the descriptor before they are checked.
        npc->OnDamage_Hit(d);
        EXPECT_EQ(100 - npc->GetAttribute(NPC_ATR_HITPOINTS), c.loss);
        EXPECT_FLOAT_EQ(d.realDamage, c.real);
    }
    fx->Release();
}

// Immunity spares the hit points, but two side effects of the hit remain: the damage noted per
// type and the restart of both regeneration timers.
TEST_F(DamageTest, TheHitStageKeepsImmuneDamageAndRestartsRegeneration) {
    MakeVictim();
    npc->protection[oEDamageIndex_Fire] = -1;
    npc->attribute[NPC_ATR_REGENERATEHP] = 3;
    npc->attribute[NPC_ATR_REGENERATEMANA] = 4;
    // A start value of 1 differs from both expected results, so a timer that was not restarted
    // would show.
    npc->hpHealTimer = npc->manaHealTimer = 1;
    Desc d = Hit(oEDamageType_Fire, {{oEDamageIndex_Fire, 10}});
    npc->OnDamage_Hit(d);
    // Protection -1 is subtracted from 10, giving 11. The number stays in the array per type even
    // though the effective damage below is 0.
    EXPECT_EQ(d.effectiveDamageByType[oEDamageIndex_Fire], 11u) << "the damage plus one";
    EXPECT_FLOAT_EQ(d.effectiveDamage, 0);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 100);
    // The timers restart at the regeneration attribute times 1000: 3 gives 3000 and 4 gives 4000,
    // although this hit took no life.
    EXPECT_FLOAT_EQ(npc->hpHealTimer, 3000);
    EXPECT_FLOAT_EQ(npc->manaHealTimer, 4000);
}

// The roll itself, with a chance between the extremes. Each hit has just two outcomes, so counting
// the full ones measures how often the roll succeeds.
TEST_F(DamageTest, AOneHandedFighterHitsAsOftenAsHisChance) {
    MakeVictim();
    Become(attacker, HUMAN);
    attacker->fightMode = NPC_WEAPON_1HS;
    attacker->hitChance[NPC_TAL_1H] = 60;
    int full = 0;
    for (int i = 0; i < 1000; ++i) {
        // Current and maximum hit points are both raised to 1000 and refilled before every hit.
        // The victim can then take 100 damage each time and the loss can be read off directly.
        npc->attribute[NPC_ATR_HITPOINTS] = npc->attribute[NPC_ATR_HITPOINTSMAX] = 1000;
        Desc d = Hit(oEDamageType_Edge, {{oEDamageIndex_Edge, 100}}, attacker);
        npc->OnDamage_Hit(d);
        const int loss = 1000 - npc->GetAttribute(NPC_ATR_HITPOINTS);
        // A hit deals the full 100 and a miss 10 percent of it, which is above the minimum of 5.
        // Any other loss stops the test, since the count would then mean nothing.
        ASSERT_TRUE(loss == 100 || loss == 10) << loss;
        full += loss == 100;
    }
    // At 60 percent the count has a standard deviation of about 15.5, so a margin of 60 is nearly
    // four deviations. A lucky or unlucky run passes, a wrong chance does not.
    EXPECT_NEAR(full, 600, 60);
}

// The condition stage is run alone: hit points are written directly, as if the hit stage had
// already taken its share.
TEST_F(DamageTest, TheConditionStageChoosesUnconsciousOrDead) {
    MakeVictim();
    auto* orc = new oCNpc;
    Become(orc, ORC);
    // The answer is what the script gives when asked about dropping unconscious. It can forbid it,
    // as in the blunt row with answer 0, but a yes does not save a victim in water or one killed
    // by a monster's or an orc's edge.
    struct Case {
        const char* what;
        int hitPoints;
        std::uint32_t types;
        Who who;
        int allowUnconscious, answer, inWater;
        std::uint32_t flags;
    } cases[] = {
        {"one hit point left by a character's hit", 1, oEDamageType_Fire, HUMAN, 0, 1, 0,
         Desc::kStateUnconscious},
        {"killed by a human's edge", 0, oEDamageType_Edge, HUMAN, 0, 1, 0, Desc::kStateUnconscious},
        {"killed by a monster's edge", 0, oEDamageType_Edge, MONSTER, 0, 1, 0, Desc::kStateDead},
        {"killed by an orc's edge", 0, oEDamageType_Edge, ORC, 0, 1, 0, Desc::kStateDead},
        {"killed by blunt, the script says no", 0, oEDamageType_Blunt, HUMAN, 0, 0, 0, Desc::kStateDead},
        {"killed by blunt in water", 0, oEDamageType_Blunt, HUMAN, 0, 1, 1, Desc::kStateDead},
        {"killed with no attacking character", 0, oEDamageType_Blunt, NOBODY, 0, 1, 0, Desc::kStateDead},
        {"a monster's fire that allows it", 0, oEDamageType_Fire, MONSTER, 1, 1, 0, Desc::kStateUnconscious},
        {"still standing", 20, oEDamageType_Blunt, HUMAN, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc->attribute[NPC_ATR_HITPOINTS] = c.hitPoints;
        npc->isInWater = c.inWater;
        SetScriptInt("DROPANSWER", c.answer);
        // The script's counter runs on through the whole table, so its value before the call is
        // kept and only the difference is compared.
        const int asked = ScriptInt("DROPASKED");
        oCNpc* by = c.who == ORC ? orc : attacker;
        // The attacker is shared by all rows but the orc's and keeps the guild of the row before,
        // so it is set anew each time.
        if (c.who != ORC) Become(attacker, c.who == NOBODY ? HUMAN : c.who);
        Desc d = Hit(c.types, {}, c.who == NOBODY ? nullptr : by);
        d.allowUnconscious = c.allowUnconscious;
        // Both results are set beforehand, so the stage must clear the one that does not apply.
        // The row with 20 hit points has to lose both. kStateOnce is there to show that unrelated
        // flags survive.
        d.stateFlags = Desc::kStateDead | Desc::kStateUnconscious | Desc::kStateOnce;
        npc->OnDamage_Condition(d);
        EXPECT_EQ(d.stateFlags & (Desc::kStateDead | Desc::kStateUnconscious), c.flags);
        EXPECT_EQ(d.stateFlags & Desc::kStateOnce, Desc::kStateOnce) << "the other flags stay";
        // The script is asked even if its answer changes nothing, as for the victim still standing
        // with 20 hit points. Without an attacking character it is not asked at all.
        EXPECT_EQ(ScriptInt("DROPASKED") - asked, c.who == NOBODY ? 0 : 1)
            << "asked on every character's hit";
    }
    orc->Release();
}

// Three descriptors go through the full OnDamage: a killing direct hit, the last tick of a burn
// and a tick with time left. The trace shows which stages a descriptor passed.
TEST_F(DamageTest, ADirectHitRunsEveryStageInOrderAndATickOnlyHitConditionAndEvents) {
    MakeVictim();
    // The stage order is read from the damage trace, which is off by default, so it has to be
    // switched on before the first hit.
    oCNpc::isEnabledDamageDebug = 1;
    oCNpc::modeBlood = 0;
    npc->bloodEnabled = 1;
    npc->attribute[NPC_ATR_HITPOINTS] = 10;
    Desc kill = Hit(oEDamageType_Blunt, {{oEDamageIndex_Blunt, 30}});
    npc->OnDamage(kill);
    // A direct hit is marked as happening once and, here, as deadly. The mask includes
    // kStateFinished to show that it stays unset for such a hit.
    EXPECT_EQ(kill.stateFlags & (Desc::kStateOnce | Desc::kStateFinished | Desc::kStateDead),
              Desc::kStateOnce | Desc::kStateDead);
    // Whole lists are compared, so a missing stage, an extra one or two in exchanged order all
    // fail.
    EXPECT_EQ(
        TraceFunctions(),
        (std::vector<std::string>{"OnDamage()", "OnDamage_Hit()", "OnDa1mage_Condition()", "OnDamage_Anim()",
                                  "OnDamage_Effects_Start()", "OnDamage_Script()", "OnDamage_Events()"}));
    EXPECT_TRUE(Plays("T_DEADB")) << "no attacker's angles: from the front";

    // the last tick of a burn: no hurt animation, effect or script; the burning ends
    npc->attribute[NPC_ATR_HITPOINTS] = 100;
    // The burning modifier is put on by hand, so that its removal further down can only come from
    // the end of the damage over time.
    npc->ModifyBodyState(BS_MOD_BURNING, 0);
    // Without this the stages of the killing hit would still be in the list compared for the tick.
    log.clear();
    Desc tick = Hit(oEDamageType_Fire, {{oEDamageIndex_Fire, 10}});
    // This field is what makes the descriptor a damage over time; with the negative duration its
    // time is used up, so the tick is the last one.
    tick.validFields = Desc::kFieldDamageOverTime;
    tick.duration = -5;
    npc->OnDamage(tick);
    EXPECT_EQ(tick.stateFlags & (Desc::kStateOnce | Desc::kStateFinished), Desc::kStateFinished);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 90) << "the last tick still deals damage";
    // For this tick the condition and event stages leave no line in the trace.
    EXPECT_EQ(TraceFunctions(), (std::vector<std::string>{"OnDamage()", "OnDamage_Hit()"}));
    EXPECT_FALSE(npc->HasBodyStateModifier(BS_MOD_BURNING)) << "the effects' end clears it";

    // a tick with time left is not finished
    Desc running = tick;
    running.duration = 500;
    npc->OnDamage(running);
    EXPECT_EQ(running.stateFlags & Desc::kStateFinished, 0u);
}

// The guard has to stop the damage and also end a damage over time, which would otherwise go on
// ticking through the talk.
TEST_F(DamageTest, NoHarmBetweenThePlayerAndAnyoneWhileHeTalks) {
    MakeVictim();
    oCNpc::player = attacker;
    // This message in the victim's queue puts the conversation in progress.
    npc->GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PROCESSINFOS), npc);
    Desc d = Hit(oEDamageType_Blunt, {{oEDamageIndex_Blunt, 30}}, attacker);
    d.validFields = Desc::kFieldDamageOverTime;
    // With 1000 left the tick would not be finished by its duration, so the flag checked below
    // comes from the guard.
    d.duration = 1000;
    npc->OnDamage(d);
    EXPECT_EQ(npc->GetAttribute(NPC_ATR_HITPOINTS), 100);
    EXPECT_EQ(d.stateFlags & Desc::kStateFinished, Desc::kStateFinished) << "a damage over time ends";
    // The player is a static pointer shared by all tests, so it is reset before the attacker goes
    // away.
    oCNpc::player = nullptr;
}

namespace {
// A character that keeps the descriptors it is handed in place of running its damage road.
class tDescriptorSpy : public oCNpc {
public:
    // Stores a copy, so the descriptor can be examined after the call that built it has returned.
    void OnDamage(oSDamageDescriptor& d) override { seen.push_back(d); }
    std::vector<oSDamageDescriptor> seen;
};
} // namespace

// The old entry takes loose arguments and passes a descriptor on to the virtual OnDamage, where
// the spy catches it. No damage is worked out here.
TEST_F(DamageTest, TheOldStyleEntryBuildsTheDescriptorFromTheAttackersWeaponMode) {
    MakeVictim();
    Become(attacker, MONSTER);
    // Edge as the attacker's own type shows up only in the fist row, where it is joined to the
    // blunt that was passed. The fire of the one-handed row stays alone.
    attacker->damageType = oEDamageType_Edge;
    auto* spy = new tDescriptorSpy;
    // The override in the spy hides the other OnDamage overloads of its base class, so the old
    // entry has to be called through a base pointer.
    oCNpc* victim = spy;
    std::vector<Desc>& seen = spy->seen;
    // A type of 0 leaves the choice to the weapon mode: the bow gives point and the mage mode
    // gives magic.
    struct Case {
        int mode;
        int type;
        std::uint32_t weaponModes, types;
    } cases[] = {
        {NPC_WEAPON_FIST, oEDamageType_Blunt, Desc::kModeFist, oEDamageType_Blunt | oEDamageType_Edge},
        {NPC_WEAPON_1HS, oEDamageType_Fire, Desc::kModeMelee, oEDamageType_Fire},
        {NPC_WEAPON_BOW, 0, Desc::kModeRanged, oEDamageType_Point},
        {NPC_WEAPON_MAG, 0, Desc::kModeMagic, oEDamageType_Magic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        seen.clear();
        attacker->fightMode = c.mode;
        // The weapon is null, so the mode comes from the attacker's fight mode.
        victim->OnDamage(nullptr, attacker, 7.0f, c.type, zVEC3(1, 2, 3));
        ASSERT_EQ(seen.size(), 1u);
        const Desc& d = seen[0];
        EXPECT_EQ(d.attackerNpc, attacker);
        // One attacker argument fills both fields, the character and the object.
        EXPECT_EQ(d.attackerVob, attacker);
        EXPECT_EQ(d.weaponModes, c.weaponModes);
        EXPECT_EQ(d.damageTypes, c.types);
        EXPECT_FLOAT_EQ(d.totalDamage, 7);
        EXPECT_EQ(d.spellId, -1);
        EXPECT_EQ(d.auxLocation.z, 3);
        // No optional field is marked valid, so the receiver does not take this for a damage over
        // time.
        EXPECT_EQ(d.validFields, 0u);
    }
    // a trigger's item hit: the item's flags
    seen.clear();
    auto* item = new oCItem;
    // With no attacker there is no fight mode to go by. These flags make the hit ranged, and the
    // type of 0 then becomes point as it does for the bow.
    item->flags = 0x4;
    victim->OnDamage(item, nullptr, 3.0f, 0, zVEC3(0, 0, 0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].weapon, item);
    EXPECT_EQ(seen[0].weaponModes, Desc::kModeRanged);
    EXPECT_EQ(seen[0].damageTypes, oEDamageType_Point);
    // The kept descriptor points at the item, so it is dropped before the item and the spy are
    // released.
    seen.clear();
    item->Release();
    spy->Release();
}

// The same hit is made three times: with the trace off, on, and on but held back by the log's
// level filter.
TEST_F(DamageTest, TheTraceKeepsItsColumnsAndOnlyRunsWhenSwitchedOn) {
    MakeVictim();
    Desc d = Hit(oEDamageType_Blunt, {{oEDamageIndex_Blunt, 12}});
    npc->OnDamage(d);
    EXPECT_TRUE(Trace().empty()) << "off by default";
    oCNpc::EnableDamageDebugOutput(1);
    Desc again = Hit(oEDamageType_Blunt, {{oEDamageIndex_Blunt, 12}});
    npc->OnDamage(again);
    const std::vector<std::string> lines = Trace();
    ASSERT_GT(lines.size(), 10u);
    // Guards against a loop that passes because no line matched: the total damage must have been
    // seen at least once.
    bool sawTotal = false;
    for (const std::string& l : lines) {
        SCOPED_TRACE(l);
        // Checked first and fatally, because substr throws when its start lies past the end of the
        // line.
        ASSERT_GE(l.size(), 150u);
        // The separators fix where each column starts: the function at 0, the next column at 30 +
        // 4 = 34, the third at 64 + 4 = 68 and the value at 108 + 2 = 110.
        EXPECT_EQ(l.substr(30, 4), " -> ");
        EXPECT_EQ(l.substr(64, 4), " -> ");
        EXPECT_EQ(l.substr(108, 2), ": ");
        // A search backwards from position 0 can only match at the start, so this asks whether the
        // line begins with the function's name.
        if (l.rfind("OnDamage_Hit()", 0) == 0 && l.substr(34, 10) == "Protection" &&
            l.substr(68, 12) == "Total Damage") {
            EXPECT_EQ(l.substr(110, 2), "12");
            sawTotal = true;
        }
    }
    EXPECT_TRUE(sawTotal);
    // the log's level filter below 6 writes nothing
    log.clear();
    // The trace stays switched on, so the silence below is due to the filter alone.
    zerr.SetFilterLevel(5);
    Desc third = Hit(oEDamageType_Blunt, {{oEDamageIndex_Blunt, 12}});
    npc->OnDamage(third);
    EXPECT_TRUE(Trace().empty());
}
