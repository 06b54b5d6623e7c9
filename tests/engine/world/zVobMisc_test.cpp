/*
 * Checks the world's trigger vobs by the events they send to recording vobs. Each test builds
 * recorders and the vob under test, drives it by direct calls or through its event manager, lets
 * time pass with Run, and compares what Take hands back. Take also empties the record, so a call
 * before the action drops set-up events, and two calls in a row split the events by time. Write
 * and Read carry a vob through an archive, where a last argument of 0 stands for a level file and
 * 1 for a save game. Tables of cases drive the plain trigger and the code master; the rest are
 * single tests.
 */
#include "engine/base/zRandom.h"
#include "engine/world/zVobMisc.h"
#include "engine/world/zVobMover.h"
#include "tests/engine/world/logic_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// ---- the trigger ------------------------------------------------------------------------

enum Op { TOUCH, TOUCH_PC, TOUCH_NPC, TOUCH_KEY, UNTOUCH, DAMAGE, TRIGGER, UNTRIGGER, WAIT, MSG };
// One scripted action. The value is the damage for DAMAGE, milliseconds for WAIT and the event
// number for MSG; the other operations ignore it.
struct Step {
    Op op;
    float value = 0;
};

// A row of the table below. An empty setup leaves the trigger with its defaults, apart from the
// target that Play gives it.
struct TriggerCase {
    const char* name;
    std::function<void(zCTrigger&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> expected; // what the target receives
};

// Kept apart from the parameterized class so that the plain TEST_F tests further down can share
// the fixture.
class TriggerTest : public LogicFixture {
protected:
    // Builds a new scene for the case, runs its steps in order and returns what was recorded from
    // the first step on. All recorders exist before the trigger does, so a step can name a toucher
    // without checking for it.
    std::vector<std::string> Play(const TriggerCase& c) {
        Rec("DOOR");
        LogicRec* box = Rec("BOX");
        LogicRec* pc = Rec("HERO", zVOB_CHAR_CLASS_PC);
        LogicRec* npc = Rec("GUARD", zVOB_CHAR_CLASS_NPC);
        // A character like GUARD, so only its name can get it past a filter that admits players
        // alone.
        LogicRec* key = Rec("KEY_A", zVOB_CHAR_CLASS_NPC);
        auto* trig = Add(new zCTrigger, "T");
        trig->SetTriggerTarget("door");
        if (c.setup) c.setup(*trig);
        // Drops whatever the set-up recorded; the expected lists start with the first step.
        Take();
        for (const Step& s : c.steps) {
            switch (s.op) {
            case TOUCH:
                trig->GetEM()->OnTouch(box);
                break;
            case TOUCH_PC:
                trig->GetEM()->OnTouch(pc);
                break;
            case TOUCH_NPC:
                trig->GetEM()->OnTouch(npc);
                break;
            case TOUCH_KEY:
                trig->GetEM()->OnTouch(key);
                break;
            case UNTOUCH:
                trig->GetEM()->OnUntouch(box);
                break;
            case DAMAGE:
                // BOX is the sender and HERO the instigator. The target is expected to hear of
                // HERO, which shows that the second argument is the one passed on.
                trig->GetEM()->OnDamage(box, pc, s.value, 1, zVEC3());
                break;
            case TRIGGER:
                trig->GetEM()->OnTrigger(box, pc);
                break;
            case UNTRIGGER:
                trig->GetEM()->OnUntrigger(box, pc);
                break;
            case WAIT:
                // Run takes milliseconds while the trigger's own times are in seconds: a wait of 2
                // is over after 2000 here.
                Run(s.value);
                break;
            case MSG:
                // The numbers match those the message filter test expects: 0 enables, 1 disables,
                // 2 toggles and 3 resets.
                trig->GetEM()->OnMessage(new zCEventCommon(static_cast<std::uint16_t>(s.value)), box);
                break;
            }
        }
        return Take();
    }
};

// A record reads receiver, event, sender, instigator. Here DOOR got a trigger from T, caused by
// BOX; a null vob shows as a dash.
const std::string kTouched = "DOOR:trigger:T:BOX";
const std::string kUntouched = "DOOR:untrigger:T:BOX";
// Serves for a touch by HERO as well as for damage or a trigger with HERO as instigator.
const std::string kByHero = "DOOR:trigger:T:HERO";

// Times sit just beside the limits. With a retrigger wait of 2 s, the touch at 1990 ms is ignored
// and the one at 2000 ms fires, so reaching the limit is enough and the ignored touch does not
// restart the wait. With a fire delay of 1 s, nothing has come by 990 ms, and by 1010 ms one event
// names BOX, although HERO touched at 500 ms. Damage works the other way: 5 against a threshold of
// 5 does nothing, 6 fires.
const TriggerCase kTriggerCases[] = {
    {"EveryTouchFiresWithoutLimit", nullptr, {{TOUCH}, {TOUCH}, {TOUCH}}, {kTouched, kTouched, kTouched}},
    {"CountOfOneFiresOnce", [](zCTrigger& t) { t.SetNumCanBeActivated(1); }, {{TOUCH}, {TOUCH}}, {kTouched}},
    {"CountOfZeroNeverFires", [](zCTrigger& t) { t.SetNumCanBeActivated(0); }, {{TOUCH}}, {}},
    {"RetriggerWaitIgnoresEarlyTouch",
     [](zCTrigger& t) { t.retriggerWaitSec = 2; },
     {{TOUCH}, {WAIT, 1990}, {TOUCH}, {WAIT, 10}, {TOUCH}},
     {kTouched, kTouched}},
    {"DamageMustExceedThreshold",
     [](zCTrigger& t) { t.damageThreshold = 5; },
     {{DAMAGE, 5}, {DAMAGE, 6}},
     {kByHero}},
    {"ZeroDamageNeverFiresEvenBelowNegativeThreshold",
     [](zCTrigger& t) { t.damageThreshold = -1; },
     {{DAMAGE, 0}},
     {}},
    {"DelayFiresOnceWithFirstToucher",
     [](zCTrigger& t) { t.fireDelaySec = 1; },
     {{TOUCH}, {WAIT, 500}, {TOUCH_PC}, {WAIT, 490}},
     {}},
    {"DelayFiresAfterItsTime",
     [](zCTrigger& t) { t.fireDelaySec = 1; },
     {{TOUCH}, {WAIT, 500}, {TOUCH_PC}, {WAIT, 510}},
     {kTouched}},
    {"UntouchDuringDelaySendsNoUntrigger",
     [](zCTrigger& t) { t.fireDelaySec = 1; },
     {{TOUCH}, {UNTOUCH}, {WAIT, 1010}, {UNTOUCH}},
     {kTouched, kUntouched}},
    {"UntriggerIgnoresCountAndWait",
     [](zCTrigger& t) {
         // The first touch uses up the only activation and starts a wait of 10 s. Both untouches
         // must still send their untrigger, so neither limit may be applied to them.
         t.SetNumCanBeActivated(1);
         t.retriggerWaitSec = 10;
     },
     {{TOUCH}, {UNTOUCH}, {UNTOUCH}},
     {kTouched, kUntouched, kUntouched}},
    {"NoUntriggerWithoutSendUntrigger",
     [](zCTrigger& t) { t.SetFlag(zCTrigger::SEND_UNTRIGGER, false); },
     {{TOUCH}, {UNTOUCH}},
     {kTouched}},
    {"PcFilterAdmitsPlayersOnly",
     [](zCTrigger& t) { t.filterFlags = zCTrigger::REACT_TO_ON_TOUCH | zCTrigger::RESPOND_TO_PC; },
     {{TOUCH}, {TOUCH_NPC}, {TOUCH_PC}},
     {kByHero}},
    {"NamedVobPassesFilterInAnyCase",
     [](zCTrigger& t) {
         // Plain assignment replaces the whole filter set, so objects and other characters are
         // shut out as well.
         t.filterFlags = zCTrigger::REACT_TO_ON_TOUCH | zCTrigger::RESPOND_TO_PC;
         // Lower case on purpose: the vob is called KEY_A and must still match. The name admits it
         // although the filter lets only players through.
         t.respondToVobName = "key_a";
     },
     {{TOUCH_NPC}, {TOUCH_KEY}},
     {"DOOR:trigger:T:KEY_A"}},
    {"TouchFilterOff",
     [](zCTrigger& t) { t.SetFilter(zCTrigger::REACT_TO_ON_TOUCH, false); },
     {{TOUCH}, {TRIGGER}},
     {kByHero}},
    {"DisabledIgnoresTouchUntilEnabled",
     nullptr,
     {{MSG, 1}, {TOUCH}, {MSG, 3}, {TOUCH}, {MSG, 0}, {TOUCH}},
     {kTouched}},
    {"ToggleSwitchesBack", nullptr, {{MSG, 2}, {TOUCH}, {MSG, 2}, {TOUCH}}, {kTouched}},
    {"StartDisabled",
     [](zCTrigger& t) {
         // Two separate flags: one is the state a level starts with, the other the current state.
         // Both are cleared so that the trigger is off now; the enable message then has to switch
         // it on.
         t.SetFlag(zCTrigger::START_ENABLED, false);
         t.SetFlag(zCTrigger::IS_ENABLED, false);
     },
     {{TOUCH}, {MSG, 0}, {TOUCH}},
     {kTouched}},
};

// Joins the fixture to the parameter, so each row runs as a test of its own with a new fixture
// object.
class TriggerCases : public TriggerTest, public ::testing::WithParamInterface<TriggerCase> {};

// The whole list is compared, so a surplus event, a missing one or a wrong order fails the case.
TEST_P(TriggerCases, TargetReceives) {
    EXPECT_EQ(Play(GetParam()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Trigger, TriggerCases, ::testing::ValuesIn(kTriggerCases),
                         [](const ::testing::TestParamInfo<TriggerCase>& i) {
                             // The row's name becomes part of the test name. GoogleTest wants
                             // these unique within the suite and made of letters, digits and
                             // underscores, which new rows must respect.
                             return std::string(i.param.name);
                         });

// Two vobs share one name and both must get the event. The target is given in mixed case, so the
// lookup may not depend on case.
TEST_F(TriggerTest, TargetsAreFoundByNameInListOrderAndHeldWhileFired) {
    Rec("DOOR");
    Rec("DOOR");
    auto* trig = Add(new zCTrigger, "T");
    trig->SetTriggerTarget("Door");
    trig->GetEM()->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"DOOR:trigger:T:-", "DOOR:trigger:T:-"}));

    // A trigger in no world has no targets.
    auto* lonely = new zCTrigger;
    lonely->SetTriggerTarget("DOOR");
    // Called directly, as this trigger has no world; it must return without sending, although vobs
    // named DOOR still exist in the fixture's world.
    lonely->OnTrigger(nullptr, nullptr);
    EXPECT_TRUE(Take().empty());
    lonely->Release();
}

// Every stored field gets a value of its own, so a field that is lost or swapped in one of the
// archive modes shows up in the comparison.
TEST_F(TriggerTest, ArchivesInEveryModeAndLevelFileRestoresStartEnabled) {
    const zTArchiveMode modes[] = {zARC_MODE_ASCII, zARC_MODE_ASCII_PROPS, zARC_MODE_BINARY,
                                   zARC_MODE_BINARY_SAFE};
    for (zTArchiveMode mode : modes) {
        auto* t = new zCTrigger;
        t->SetTriggerTarget("door");
        t->respondToVobName = "Key";
        t->SetNumCanBeActivated(3);
        t->retriggerWaitSec = 1.5f;
        t->damageThreshold = 4;
        t->fireDelaySec = 0.25f;
        t->filterFlags = zCTrigger::REACT_TO_ON_DAMAGE | zCTrigger::RESPOND_TO_NPC;
        t->SetFlag(zCTrigger::IS_ENABLED, false); // a run-time state: not what a level starts with
        auto* back = dynamic_cast<zCTrigger*>(Read(Write(t, mode, 0)));
        ASSERT_NE(back, nullptr) << mode;
        // The target was set in lower case and comes back in capitals, while the name in
        // respondToVobName keeps its spelling.
        EXPECT_EQ(back->triggerTarget, "DOOR");
        EXPECT_EQ(back->respondToVobName, "Key");
        EXPECT_EQ(back->numCanBeActivated, 3);
        // Only the limit was set to 3 by the test; the count of activations left must come back in
        // step with it.
        EXPECT_EQ(back->countCanBeActivated, 3);
        EXPECT_FLOAT_EQ(back->retriggerWaitSec, 1.5f);
        EXPECT_FLOAT_EQ(back->damageThreshold, 4);
        EXPECT_FLOAT_EQ(back->fireDelaySec, 0.25f);
        EXPECT_EQ(back->filterFlags, t->filterFlags) << mode;
        // The trigger was switched off before writing, yet a level file brings it back on, because
        // the start flag decides and that was left set.
        EXPECT_TRUE(back->IsEnabled()) << mode;
        back->Release();
        t->Release();
    }
}

// The delay is 1000 ms and the save is made after 400, so 600 remain. After loading, 590 ms must
// bring nothing and 20 more must bring the event. Starting the delay afresh, or firing on load,
// would fail one of the two checks.
TEST_F(TriggerTest, SaveGameDuringDelayFiresAfterTheRemainingTimeWithTheStoredInstigator) {
    Rec("DOOR");
    auto* trig = Add(new zCTrigger, "T");
    trig->SetTriggerTarget("DOOR");
    trig->fireDelaySec = 1;
    trig->SetNumCanBeActivated(5);
    auto* hero = new LogicRec(nullptr, "HERO", zVOB_CHAR_CLASS_PC);
    trig->OnTouch(hero);
    // Gives up the test's own reference while the activation is pending. The instigator must last
    // until it is written below, so the trigger needs a reference of its own.
    hero->Release();
    Run(400);
    const std::string data = Write(trig, zARC_MODE_BINARY, 1);
    // Takes the old trigger out before time goes on, so the event seen later can come only from
    // the loaded one.
    world->RemoveVob(trig);
    Take();

    auto* back = dynamic_cast<zCTrigger*>(Read(data));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->savedOtherVob, nullptr);
    EXPECT_EQ(back->savedOtherVob->GetVobName(), "HERO");
    // An activation is counted when it fires and not when it is requested: still 5 during the
    // delay, 4 at the end.
    EXPECT_EQ(back->countCanBeActivated, 5);
    // Added without a new name, since T has to come from the archive; the expected record checks
    // that too.
    world->AddVob(back);
    vobs.push_back(back);
    Run(590);
    EXPECT_TRUE(Take().empty());
    Run(20);
    EXPECT_EQ(Take(), std::vector<std::string>{"DOOR:trigger:T:HERO"});
    EXPECT_EQ(back->countCanBeActivated, 4);
}

// ---- trigger list -----------------------------------------------------------------------

class TriggerListTest : public LogicFixture {
protected:
    // Fills only the slots given, each with a recorder named after its slot number: an entry {3,
    // 0} puts E3 in slot 3 without delay. Slots left out stay unnamed, which the skipping tests
    // rely on.
    zCTriggerList* MakeList(int process, std::vector<std::pair<int, float>> entries) {
        auto* list = Add(new zCTriggerList, "LIST");
        list->listProcess = process;
        for (auto [i, delay] : entries) {
            const std::string name = "E" + std::to_string(i);
            Rec(name.c_str());
            list->triggerTargetList[i] = name.c_str();
            list->fireDelayList[i] = delay;
        }
        Take();
        return list;
    }
    // Cuts each record at its first colon, leaving the receiver's name. It empties the record like
    // Take, so each call reports only what fired since the last.
    std::vector<std::string> Fired() {
        std::vector<std::string> out;
        for (const std::string& e : Take())
            out.push_back(e.substr(0, e.find(':')));
        return out;
    }
};

// Delays add up along the list: E0 at once, E1 2 s later, E2 1 s after that. The checks stand at
// 1990 and 2010 ms for E1, and at 2990 and 3020 ms for E2.
TEST_F(TriggerListTest, AllFiresInOrderEachDelayAfterThePreviousEntry) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_ALL, {{0, 0}, {1, 2}, {2, 1}});
    list->SetNumCanBeActivated(2);
    list->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(Fired(), std::vector<std::string>{"E0"});
    list->OnTrigger(nullptr, nullptr); // refused while an entry waits
    Run(1990);
    EXPECT_TRUE(Fired().empty());
    Run(20);
    EXPECT_EQ(Fired(), std::vector<std::string>{"E1"});
    Run(980);
    EXPECT_TRUE(Fired().empty());
    Run(30);
    EXPECT_EQ(Fired(), std::vector<std::string>{"E2"});
    // One whole run costs one activation, and the trigger refused halfway costs none: 2 becomes 1.
    // The position is back at the start for the next run.
    EXPECT_EQ(list->countCanBeActivated, 1);
    EXPECT_EQ(list->actTarget, 0);
}

// Without delays a run ends inside OnTrigger, so the second call is accepted at once. The third
// finds no activation left; two runs of two entries give four events.
TEST_F(TriggerListTest, AnActivationWithoutDelaysUsesUpOneActivation) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_ALL, {{0, 0}, {3, 0}});
    list->SetNumCanBeActivated(2);
    list->OnTrigger(nullptr, nullptr);
    list->OnTrigger(nullptr, nullptr);
    list->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"E0", "E3", "E0", "E3"}));
    EXPECT_EQ(list->countCanBeActivated, 0);
}

// Each call fires one entry and leaves the position on the next. From slot 0 it must pass the
// unnamed slots 1 and 2 to reach E3, then go round to E0.
TEST_F(TriggerListTest, NextOneSkipsEmptyEntriesAndWraps) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_NEXT_ONE, {{0, 0}, {3, 0}});
    for (int i = 0; i < 4; ++i)
        list->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"E0", "E3", "E0", "E3"}));
}

// The first call passes the unnamed slot 0 and waits 500 ms for E1. Only after that has fired may
// the second call be made, and it must find E2.
TEST_F(TriggerListTest, NextOneMovesOnAfterADelayedEntry) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_NEXT_ONE, {{1, 0.5f}, {2, 0}});
    list->OnTrigger(nullptr, nullptr);
    Run(510);
    list->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"E1", "E2"}));
}

// The fixed seed makes the draws repeatable. Over 200 draws each of the six entries must turn up,
// and no two neighbours may be equal.
TEST_F(TriggerListTest, RandomNeverRepeatsWhenAllSixAreNamed) {
    zSRand(1234);
    zCTriggerList* list =
        MakeList(zCTriggerList::LP_RAND_ONE, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    for (int i = 0; i < 200; ++i)
        list->OnTrigger(nullptr, nullptr);
    const std::vector<std::string> fired = Fired();
    ASSERT_EQ(fired.size(), 200u);
    std::set<std::string> seen(fired.begin(), fired.end());
    EXPECT_EQ(seen.size(), 6u);
    for (std::size_t i = 1; i < fired.size(); ++i)
        EXPECT_NE(fired[i], fired[i - 1]) << i;
}

// A draw may land on an unnamed slot and then fires nothing, without a second try. So out of 300
// calls some must fire, but not all.
TEST_F(TriggerListTest, RandomWithOneNamedEntrySometimesFiresNothing) {
    zSRand(99);
    zCTriggerList* list = MakeList(zCTriggerList::LP_RAND_ONE, {{2, 0}});
    for (int i = 0; i < 300; ++i)
        list->OnTrigger(nullptr, nullptr);
    const std::size_t fired = Fired().size();
    EXPECT_GT(fired, 0u);
    EXPECT_LT(fired, 300u);
}

// The list passes on the kind of event it got: same order, but untriggers in place of triggers.
TEST_F(TriggerListTest, UntriggerRunsTheListWithUntriggers) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_ALL, {{0, 0}, {1, 0}});
    list->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"E0:untrigger:LIST:-", "E1:untrigger:LIST:-"}));
}

// The text archive is used because its entries can be edited by name. The stored counts run past
// the arrays, so reading must bound them before anything uses them as an index.
TEST_F(TriggerListTest, StoredCountsAreBoundedByTheSixSlots) {
    zCTriggerList* list = MakeList(zCTriggerList::LP_NEXT_ONE, {{0, 0}, {5, 0.5f}});
    list->triggerTargetList[0] = "e0";
    std::string data = Write(list, zARC_MODE_ASCII, 1);
    // A hand-edited file with more targets and a position past the last slot.
    SetEntry(data, "numTarget", "9");
    SetEntry(data, "actTarget", "7");
    auto* back = dynamic_cast<zCTriggerList*>(Read(data));
    ASSERT_NE(back, nullptr);
    // The name was put into the array in lower case, past any setter, and comes back in capitals
    // from reading.
    EXPECT_EQ(back->triggerTargetList[0], "E0");
    EXPECT_EQ(back->triggerTargetList[5], "E5");
    EXPECT_LE(back->actTarget, 5);
    Add(back, "LIST2");
    back->OnTrigger(nullptr, nullptr);
    Run(510);
    // Slot 0 is named too and has no delay. That only E5 fires shows that the oversized position
    // was pulled back to the end of the list and not set to the start.
    EXPECT_EQ(Fired(), std::vector<std::string>{"E5"});
}

// ---- teleport, untouch, world start ------------------------------------------------------

TEST_F(LogicFixture, TeleportMovesTheToucherOrTheSenderAndPlaysItsSound) {
    // Names the sound that the test's sound system can find.
    sound.known = {"TELEPORT"};
    LogicRec* dest = Rec("EXIT");
    dest->SetPositionWorld(zVEC3(500, 20, -30));
    dest->RotateWorldY(90);
    // Collision is on for both the destination and the hero before the teleport, so the checks
    // below can tell which of them lost it.
    dest->SetCollDet(1);
    auto* made = new zCTriggerTeleport;
    made->SetTriggerTarget("exit");
    made->sfxTeleport = "TELEPORT";
    // The test sets only the sound's name. The trip through the archive is what has to turn it
    // into the loaded sound checked below.
    auto* tele = dynamic_cast<zCTriggerTeleport*>(Read(Write(made, zARC_MODE_ASCII, 0)));
    made->Release();
    ASSERT_NE(tele, nullptr);
    ASSERT_NE(tele->teleportSound, nullptr);
    Add(tele, "TELE");

    LogicRec* hero = Rec("HERO", zVOB_CHAR_CLASS_PC);
    hero->SetCollDet(1);
    // Drops earlier calls, so the comparison sees only the sound of this teleport.
    sound.calls.clear();
    tele->GetEM()->OnTouch(hero);
    EXPECT_EQ(hero->GetPositionWorld(), zVEC3(500, 20, -30));
    EXPECT_NEAR(hero->GetAtVectorWorld().x, dest->GetAtVectorWorld().x, 1e-5f);
    EXPECT_NEAR(hero->GetAtVectorWorld().z, dest->GetAtVectorWorld().z, 1e-5f);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"playfx:TELEPORT:0@HERO"});
    // The destination stays without dynamic collision afterwards, while the vob that was moved
    // onto the same spot keeps its own.
    EXPECT_EQ(dest->GetCollDetDyn(), 0);
    EXPECT_EQ(hero->GetCollDetDyn(), 1);

    // Triggered from another trigger: the sender goes, not its instigator.
    LogicRec* lever = Rec("LEVER");
    LogicRec* other = Rec("OTHER", zVOB_CHAR_CLASS_PC);
    tele->GetEM()->OnTrigger(lever, other);
    EXPECT_EQ(lever->GetPositionWorld(), zVEC3(500, 20, -30));
    EXPECT_EQ(other->GetPositionWorld(), zVEC3(0, 0, 0));

    // No destination: a warning, nothing moves.
    LogCapture log;
    tele->SetTriggerTarget("NOWHERE");
    LogicRec* crate = Rec("CRATE");
    tele->OnTouch(crate);
    EXPECT_EQ(log.Count("D: (zCTriggerTeleport::DoTeleport): destination vob does not exist"), 1);
    EXPECT_EQ(crate->GetPositionWorld(), zVEC3(0, 0, 0));
}

// The touch list is filled by hand, so each call can be made with an exact set of vobs left. A
// crate leaving while another lies there is silent, and so is the hero leaving. The last crate
// fires even though the hero still stands there, so characters in the list do not count.
TEST_F(LogicFixture, UntouchFiresWhenTheLastObjectLeaves) {
    Rec("PLATE");
    auto* untouch = Add(new zCTriggerUntouch, "U");
    untouch->SetTriggerTarget("PLATE");
    LogicRec* crate1 = Rec("CRATE1");
    LogicRec* crate2 = Rec("CRATE2");
    LogicRec* hero = Rec("HERO", zVOB_CHAR_CLASS_PC);
    Take();
    // The touch list no longer holds the vob that leaves.
    untouch->touchList.InsertEnd(crate2);
    untouch->touchList.InsertEnd(hero);
    untouch->OnUntouch(crate1);
    untouch->touchList.Remove(hero);
    untouch->OnUntouch(hero);
    EXPECT_TRUE(Take().empty()) << "a crate still lies there; characters never fire";
    untouch->touchList.Remove(crate2);
    untouch->touchList.InsertEnd(hero);
    untouch->OnUntouch(crate2);
    EXPECT_EQ(Take(), std::vector<std::string>{"PLATE:trigger:U:CRATE2"});
    // Touches and triggers do nothing.
    untouch->OnTouch(crate1);
    untouch->OnTrigger(crate1, crate1);
    EXPECT_TRUE(Take().empty());
}

// The same object is written twice as a level file, and both copies must fire in PostLoad,
// although only the first time is asked for. The trigger names itself as instigator.
TEST_F(LogicFixture, WorldStartFiresOnEveryLevelLoadButOnceInSaveGames) {
    Rec("INTRO");
    auto* start = new zCTriggerWorldStart;
    start->SetTriggerTarget("intro");
    start->fireOnlyFirstTime = 1;
    for (int load = 0; load < 2; ++load) {
        auto* back = dynamic_cast<zCTriggerWorldStart*>(Read(Write(start, zARC_MODE_BINARY, 0)));
        ASSERT_NE(back, nullptr);
        Add(back, "START");
        back->PostLoad();
        EXPECT_EQ(Take(), std::vector<std::string>{"INTRO:trigger:START:START"}) << load;
        if (load == 1) {
            // Written after this copy has fired, and as a save game: the fact that it fired must
            // be stored, so the copy read from it stays silent.
            auto* saved = dynamic_cast<zCTriggerWorldStart*>(Read(Write(back, zARC_MODE_BINARY, 1)));
            ASSERT_NE(saved, nullptr);
            Add(saved, "START");
            saved->PostLoad();
            EXPECT_TRUE(Take().empty());
        }
        world->RemoveVob(back);
    }
    start->Release();
}

// ---- message filter, code master, mover controller ----------------------------------------

TEST_F(LogicFixture, MessageFilterTurnsTriggersIntoTheChosenEvents) {
    Rec("TARGET");
    auto* filter = Add(new zCMessageFilter, "F");
    filter->SetTriggerTarget("target");
    // Each row uses one type for both directions, so a trigger can come out as an untrigger and
    // the reverse. The value 9 is no known type and must send nothing.
    const struct {
        int type;
        std::vector<std::string> expected;
    } cases[] = {
        {zCMessageFilter::MT_NONE, {}},
        {zCMessageFilter::MT_TRIGGER, {"TARGET:trigger:F:HERO"}},
        {zCMessageFilter::MT_UNTRIGGER, {"TARGET:untrigger:F:HERO"}},
        {zCMessageFilter::MT_ENABLE, {"TARGET:msg:zCEventCommon:0"}},
        {zCMessageFilter::MT_DISABLE, {"TARGET:msg:zCEventCommon:1"}},
        {zCMessageFilter::MT_TOGGLE_ENABLED, {"TARGET:msg:zCEventCommon:2"}},
        {zCMessageFilter::MT_RESET, {"TARGET:msg:zCEventCommon:3"}},
        {9, {}},
    };
    // In no world and owned by the test. The record must show the filter as sender and this vob,
    // handed through, as instigator.
    auto* hero = new LogicRec(nullptr, "HERO");
    for (const auto& c : cases) {
        filter->onTrigger = static_cast<std::uint8_t>(c.type);
        filter->onUntrigger = static_cast<std::uint8_t>(c.type);
        filter->OnTrigger(nullptr, hero);
        EXPECT_EQ(Take(), c.expected) << c.type;
        filter->OnUntrigger(nullptr, hero);
        EXPECT_EQ(Take(), c.expected) << c.type;
    }
    hero->Release();
}

// Uses a real trigger as the filter's target, to show that the messages sent do change its state:
// off on trigger, on again on untrigger.
TEST_F(LogicFixture, MessageFilterDisablesAndReenablesATrigger) {
    Rec("DOOR");
    auto* trig = Add(new zCTrigger, "T");
    trig->SetTriggerTarget("DOOR");
    auto* filter = Add(new zCMessageFilter, "F");
    filter->SetTriggerTarget("T");
    filter->onTrigger = zCMessageFilter::MT_DISABLE;
    filter->onUntrigger = zCMessageFilter::MT_ENABLE;
    LogicRec* box = Rec("BOX");
    filter->OnTrigger(nullptr, nullptr);
    trig->OnTouch(box);
    EXPECT_TRUE(Take().empty());
    filter->OnUntrigger(nullptr, nullptr);
    trig->OnTouch(box);
    EXPECT_EQ(Take(), std::vector<std::string>{"DOOR:trigger:T:BOX"});
}

// The three flags are copied as they stand into the code master. The script is run in order by the
// test below.
struct CodeCase {
    const char* name;
    int orderRelevant, firstFalseIsFailure, untriggerCancels;
    std::vector<std::string> slaves; // list entries, "" empty
    std::vector<std::string> script; // "+S1" trigger, "-S1" untrigger, "R" reset
    std::vector<std::string> expected;
};

const std::string kOk = "OK:trigger:CM:HERO";
const std::string kFail = "FAIL:trigger:CM:HERO";

// Traced by example: S1, S3, S2 in an ordered list of three fails only with the third trigger, or
// already at S3 when the first false one counts as failure. A failure starts the collection
// afresh, so S1, S2 can then succeed. With cancelling, S1 taken back leaves S2 and S3, two of
// three, and nothing is sent until S1 comes again.
const CodeCase kCodeCases[] = {
    {"OrderedRightSequence", 1, 0, 0, {"S1", "S2", "S3"}, {"+S1", "+S2", "+S3"}, {kOk}},
    {"OrderedWrongSequenceFailsAtTheEnd", 1, 0, 0, {"S1", "S2", "S3"}, {"+S1", "+S3", "+S2"}, {kFail}},
    {"FirstFalseFailsAtOnce", 1, 1, 0, {"S1", "S2", "S3"}, {"+S1", "+S3"}, {kFail}},
    {"OrderedAgainAfterFailure", 1, 1, 0, {"S1", "S2"}, {"+S2", "+S1", "+S2"}, {kFail, kOk}},
    {"OrderedSkipsEmptySlots", 1, 0, 0, {"S1", "", "S3"}, {"+S1", "+S3"}, {kOk}},
    {"OrderedWithGapStillChecksOrder", 1, 0, 0, {"S1", "", "S3"}, {"+S3", "+S1"}, {kFail}},
    {"UnorderedAnyOrder", 0, 0, 0, {"S1", "S2", "S3"}, {"+S1", "+S3", "+S2"}, {kOk}},
    {"UnorderedSkipsEmptySlots", 0, 0, 0, {"S1", "", "S3"}, {"+S3", "+S1"}, {kOk}},
    {"UntriggerCancels", 0, 0, 1, {"S1", "S2", "S3"}, {"+S1", "-S1", "+S2", "+S3"}, {}},
    {"UntriggerCancelsUntilRetriggered",
     0,
     0,
     1,
     {"S1", "S2", "S3"},
     {"+S1", "-S1", "+S2", "+S3", "+S1"},
     {kOk}},
    {"UntriggerIgnoredWithoutCancel", 0, 0, 0, {"S1", "S2"}, {"+S1", "-S1", "+S2"}, {kOk}},
    {"StrangersAreIgnored", 0, 0, 0, {"S1", "S2"}, {"+S1", "+X", "+S2"}, {kOk}},
    {"ResetForgetsSlaves", 0, 0, 0, {"S1", "S2"}, {"+S1", "R", "+S2"}, {}},
    {"SlaveNamesMatchInAnyCase", 0, 0, 0, {"s1", "S2"}, {"+S1", "+S2"}, {kOk}},
};

class CodeMasterCases : public LogicFixture, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeMasterCases, Sequence) {
    const CodeCase& c = GetParam();
    Rec("OK");
    Rec("FAIL");
    auto* cm = Add(new zCCodeMaster, "CM");
    cm->SetTriggerTarget("OK");
    cm->triggerTargetFailure = "FAIL";
    cm->orderRelevant = c.orderRelevant;
    cm->firstFalseIsFailure = c.firstFalseIsFailure;
    cm->untriggerCancels = c.untriggerCancels;
    for (std::size_t i = 0; i < c.slaves.size(); ++i)
        cm->slaveVobNameList[i] = c.slaves[i].c_str();
    LogicRec* hero = Rec("HERO");
    // X is a vob in the world but in no row's slave list, so it plays the stranger.
    for (const char* n : {"S1", "S2", "S3", "X"})
        Rec(n);
    Take();
    for (const std::string& s : c.script) {
        if (s == "R") {
            cm->GetEM()->OnMessage(new zCEventCommon(zCEventCommon::zEVENT_RESET), hero);
            continue;
        }
        // The script holds names only; the vob is looked up after cutting off the sign, so each
        // name used must be one of the recorders above.
        zCVob* slave = world->SearchVobByName(s.substr(1).c_str());
        if (s[0] == '+')
            cm->GetEM()->OnTrigger(slave, hero);
        else
            cm->GetEM()->OnUntrigger(slave, hero);
    }
    EXPECT_EQ(Take(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CodeMaster, CodeMasterCases, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& i) {
                             return std::string(i.param.name);
                         });

// Writes one half-finished sequence twice, S1 done and S2 open. A level file must forget S1; a
// save game must keep it, which is proved by finishing with S2 alone.
TEST_F(LogicFixture, CodeMasterKeepsCollectedSlavesInSaveGamesOnlyAndBoundsStoredCounts) {
    Rec("OK");
    LogicRec* s1 = Rec("S1");
    Rec("S2");
    auto* cm = Add(new zCCodeMaster, "CM");
    cm->SetTriggerTarget("ok");
    cm->orderRelevant = 1;
    cm->slaveVobNameList[0] = "S1";
    cm->slaveVobNameList[1] = "S2";
    cm->OnTrigger(s1, nullptr);
    Take();

    auto* level = dynamic_cast<zCCodeMaster*>(Read(Write(cm, zARC_MODE_ASCII, 0)));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->numSlavesTriggered, 0);
    EXPECT_EQ(level->slaveTriggeredList[0], nullptr);
    level->Release();

    std::string data = Write(cm, zARC_MODE_ASCII, 1);
    auto* saved = dynamic_cast<zCCodeMaster*>(Read(data));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->numSlavesTriggered, 1);
    ASSERT_NE(saved->slaveTriggeredList[0], nullptr);
    EXPECT_EQ(saved->slaveTriggeredList[0]->GetVobName(), "S1");
    // The new name tells the loaded code master apart from the first one, which is still in the
    // world under CM.
    Add(saved, "CM2");
    saved->OnTrigger(world->SearchVobByName("S2"), nullptr);
    EXPECT_EQ(Take(), std::vector<std::string>{"OK:trigger:CM2:-"});

    // Edits the text already read once, raising both counts past the six slots. Reading must bound
    // them, and the repeated triggers afterwards must not write past the arrays.
    SetEntry(data, "numSlavesTriggered", "9");
    SetEntry(data, "numSlaves", "8");
    auto* edited = dynamic_cast<zCCodeMaster*>(Read(data));
    ASSERT_NE(edited, nullptr);
    EXPECT_LE(edited->numSlavesTriggered, 5);
    Add(edited, "CM3");
    for (int i = 0; i < 12; ++i)
        edited->OnTrigger(s1, nullptr); // stays inside its six slots
}

// Two movers share one target name, and both have to arrive.
TEST_F(LogicFixture, MoverControllerSendsEveryMoverItsOwnMessage) {
    auto* ctl = Add(new zCMoverControler, "CTL");
    ctl->SetTriggerTarget("LIFT");
    ctl->moverMessage = zCEventMover::zEVENT_GOTO_KEY_FIXED_DIRECTLY;
    ctl->gotoFixedKey = 2;
    zCMover* movers[2];
    for (zCMover*& m : movers) {
        m = Add(new zCMover, "LIFT");
        m->moverBehavior = zCMover::MB_NSTATE_SINGLE_KEYS;
        m->speedType = zCMover::ST_CONST;
        m->posLerpType = zCMover::PL_LINEAR;
        // Keys lie at heights 0, 100, 200 and 300. Key 2 is neither first nor last, so ending at
        // 200 shows that the key number in the message was followed.
        for (int i = 0; i < 4; ++i)
            m->keyframeList.InsertEnd(zCMover::zTMov_Keyframe{zVEC3(0, 100.0f * i, 0), zCQuat()});
    }
    ctl->GetEM()->OnTrigger(nullptr, nullptr);
    Run(2000);
    for (zCMover* m : movers) {
        EXPECT_EQ(m->actKeyframe, 2);
        EXPECT_EQ(m->GetPositionWorld(), zVEC3(0, 200, 0));
        EXPECT_EQ(m->GetMoverState(), zCMover::MOVER_STATE_OPEN);
    }
}

} // namespace

namespace {

// Two classes change on purpose when a save game is read: zCVobAnimate marks itself running when
// it starts on its own, zCPFXControler no longer starts its effect.
TEST(LogicArchiveIntegrity, EveryLogicAndEffectClassReadsWhatItWrites) {
    // Closes the start-up phase of the class registry before the check walks the classes.
    zCClassDef::EndStartup();
    LogCapture log;
    zCArchiverGeneric::TestClassIntegrity();
    // The check reports into the log, so the captured lines are searched for each class. The
    // quotes round the name keep zCTrigger from matching a line about zCTriggerList.
    for (const char* cls :
         {"zCTrigger", "zCTriggerList", "zCTriggerTeleport", "zCTriggerUntouch", "zCTriggerWorldStart",
          "zCMessageFilter", "zCCodeMaster", "zCMoverControler", "zCMover", "zCEventCommon", "zCEventMover",
          "zCEarthquake", "zCVobLensFlare", "zCVobStair", "zCTouchDamage", "zCTouchAnimate",
          "zCTouchAnimateSound", "zCEventScreenFX", "zCVobScreenFX"})
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find(std::string("class '") + cls + "'"), std::string::npos) << line;
}

} // namespace
