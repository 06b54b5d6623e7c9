// The usable object: a lever's whole course of use by the player, the refusals and their
// messages, transition names, state functions, rewinding, reservations, the places and their
// search, object routines and the archive.
#include "tests/game/npc/mob_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "game/npc/oCharacterProvider.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oFocus.h"
#include "tests/support/oSessionServiceDouble.h"

namespace {

using mobtest::MobTest;

// A vob that counts the triggers it receives.
struct Target : zCVob {
    // The two counters stay apart, so a test can tell a trigger from an untrigger and see whether
    // one came more than once.
    void OnTrigger(zCVob*, zCVob*) override { ++on; }
    void OnUntrigger(zCVob*, zCVob*) override { ++off; }
    int on = 0, off = 0;
};

// The model is made before the lever because an object made by Object takes the nodes and states
// of the model current at that time. The LEVER scheme and the model both get 1 as their top state,
// so the lever knows the states 0 and 1.
struct Lever : MobTest {
    oCMobInter* lever = nullptr;
    void SetUp() override {
        MobTest::SetUp();
        NpcScheme("LEVER", 1);
        Hero();
        Compile(mobtest::kMobScripts);
        ObjectModel("LEVER_OAK", {"ZS_POS0"}, 1);
        lever = Object<oCMobSwitch>();
    }
    // Frames of use until the hero leaves the object (bounded).
    void UseUntilLeft(int action, int frames = 60) {
        // Running out of frames is no failure here, so the callers check afterwards that the hero
        // has really left.
        for (int i = 0; i < frames && npc->GetInteractMob(); ++i) Use(lever, 1, action);
    }
};

// Writes one object into memory and returns the archive's bytes. The string is built with an
// explicit length, because the binary modes may contain zero bytes that would otherwise end it
// early, and it is copied before the archiver is released. A saveGame of 1 writes the object as a
// save game does.
std::string Archived(zCObject* obj, zTArchiveMode mode, int saveGame = 0) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, saveGame);
    w->WriteObject("mob", obj);
    w->Close();
    std::string text(reinterpret_cast<const char*>(w->GetBuffer()->GetBuffer()), w->GetBuffer()->GetSize());
    w->Release();
    return text;
}

// Reads the object that Archived wrote. The position goes back to 0 because writing left it at the
// end of the buffer. The result is null if no archiver can be made from the bytes; otherwise the
// caller releases the object.
zCObject* ReadBack(const std::string& text) {
    zCBuffer buffer;
    buffer.Write(text.data(), static_cast<std::uint32_t>(text.size()));
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    if (!r) return nullptr;
    zCObject* back = r->ReadObject("mob");
    r->Close();
    r->Release();
    return back;
}

// One lever goes through two whole uses, so the second begins with the state the first one left
// behind. The counts of the gate and of the script functions run on through both.
TEST_F(Lever, ThePlayerPullsItUpLeavesAndItsTargetAndStateFunctionReact) {
    auto* gate = new Target;
    gate->SetVobName("GATE");
    world->AddVob(gate);
    vobs.push_back(gate);
    // The target is found by its vob name, so this has to match the name given to the gate.
    lever->triggerTarget = "GATE";
    // Only the stem of the function's name is stored. The state reached is appended to it:
    // reaching 1 calls OPEN_GATE_S1 and falling back to 0 calls OPEN_GATE_S0.
    lever->onStateFunc = "OPEN_GATE";
    EXPECT_EQ(lever->GetScemeName(), zSTRING("LEVER"));
    EXPECT_EQ(lever->GetDebugLine().ToStdString(), "ST:0 SC:LEVER");
    ASSERT_TRUE(lever->CanInteractWith(npc));
    Start(lever);
    EXPECT_EQ(npc->GetInteractMob(), lever);
    EXPECT_EQ(lever->userCount, 1);
    EXPECT_EQ(lever->GetDirection(), MOBINTER_DIRECTION_UP);
    EXPECT_EQ(npc->GetBodyState(), BS_MOBINTERACT_INTERRUPT) << "the lever is in no scheme list";
    EXPECT_TRUE(Plays("T_LEVER_STAND_2_S0"));
    EXPECT_TRUE(lever->IsInteractingWith(npc));
    // The hero himself is the user here, yet asking again is refused as it would be for somebody
    // else, and it raises the message too.
    EXPECT_FALSE(lever->CanInteractWith(npc)) << "another is using it";
    EXPECT_EQ(Told("PLAYER_MOB_ANOTHER_IS_USING"), 1);

    // The third argument of Use is the action key. Holding it starts the change from 0 to 1, which
    // takes several frames of animation; the limit of 20 only ends the loop if the lever never
    // moves.
    for (int i = 0; i < 20 && lever->GetState() == 0; ++i) Use(lever, 1, 1);
    EXPECT_EQ(lever->GetState(), 1);
    EXPECT_EQ(gate->on, 1) << "reaching 1 triggers the target";
    EXPECT_EQ(Calls(9), 1) << "OPEN_GATE_S1";
    // With the action key let go, the hero steps away and the lever isn't moved any further.
    UseUntilLeft(0);
    EXPECT_EQ(npc->GetInteractMob(), nullptr);
    EXPECT_EQ(lever->userCount, 0);
    EXPECT_FALSE(lever->IsInteractingWith(npc));
    EXPECT_EQ(lever->GetState(), 1) << "left at the top, it stays up";
    EXPECT_TRUE(Plays("S_RUN"));

    // the next use brings it down: the change from 1 to 0 untriggers and runs the S0 function
    Start(lever);
    // The direction follows from the state at the start of the use: 0 gave up in the first use, 1
    // gives down in this one.
    EXPECT_EQ(lever->GetDirection(), MOBINTER_DIRECTION_DOWN);
    for (int i = 0; i < 20 && lever->GetState() == 1; ++i) Use(lever, 1, 1);
    EXPECT_EQ(lever->GetState(), 0);
    EXPECT_EQ(gate->off, 1);
    EXPECT_EQ(Calls(8), 1) << "OPEN_GATE_S0";
    UseUntilLeft(0);
    EXPECT_EQ(npc->GetInteractMob(), nullptr);
}

// With the interactive objects' highlight on, the object in focus glows until the hero uses it.
TEST_F(Lever, ItGlowsInFocusButNotWhileTheHeroUsesIt) {
    // The setting is static and shared by all tests, so its value is kept here and put back at the
    // end.
    const int saved = oCNpcFocus::s_bHighlightInteractFocus;
    oCNpcFocus::s_bHighlightInteractFocus = 1;
    lever->SetName("MOB_LIE"); // any string constant of the scripts names it
    oCCharacterProvider provider;
    // Nobody uses the lever yet, so this first check shows that the setting and the name are
    // enough for the glow. Without it the later refusal could have another cause.
    EXPECT_TRUE(provider.IsFocusHighlighted(lever));
    ASSERT_TRUE(lever->CanInteractWith(npc));
    Start(lever);
    ASSERT_TRUE(lever->IsInteractingWith(npc));
    EXPECT_FALSE(provider.IsFocusHighlighted(lever));
    UseUntilLeft(0);
    EXPECT_TRUE(provider.IsFocusHighlighted(lever)) << "again once he has left it";
    oCNpcFocus::s_bHighlightInteractFocus = saved;
}

// The object's own animation is named by the two states alone, while the character's also carries
// the scheme and, for doors and beds, the side. A target of -1 means leaving: the character goes
// to STAND and the object gets no animation.
TEST_F(Lever, TransitionNamesFollowTheSchemeAndTheSide) {
    struct Case {
        oCMobInter* mob;
        int from, to;
        const char* mobAni;
        const char* npcAni;
    };
    auto* wheel = new oCMobWheel;
    auto* door = new oCMobDoor;
    auto* bed = new oCMobBed;
    // The three are neither put into the world nor given a model, as the names come from the
    // class, the states and addName alone.
    vobs.insert(vobs.end(), {wheel, door, bed});
    bed->addName = "BACK";
    // For the wheel going from 2 to 3, the object plays T_S2_2_S3 and the character
    // T_WHEEL_S2_2_S3. The door says FRONT without being told a side, while the bed says BACK
    // because addName was set above.
    const Case cases[] = {
        {wheel, 2, 3, "T_S2_2_S3", "T_WHEEL_S2_2_S3"},
        {wheel, 1, -1, "", "T_WHEEL_S1_2_STAND"},
        {lever, 0, 1, "T_S0_2_S1", "T_LEVER_S0_2_S1"},
        {door, 1, 0, "T_S1_2_S0", "T_DOOR_FRONT_S1_2_S0"},
        {bed, 0, -1, "", "T_BED_BACK_S0_2_STAND"},
    };
    for (const Case& c : cases) {
        // The object's name starts as "x", so a case that expects an empty name fails if the call
        // leaves the string untouched.
        zSTRING mobAni = "x", npcAni;
        c.mob->GetTransitionNames(c.from, c.to, mobAni, npcAni);
        EXPECT_EQ(mobAni, zSTRING(c.mobAni));
        EXPECT_EQ(npcAni, zSTRING(c.npcAni));
    }
}

// The end of a state change is reported directly, with no animation or key press, so jumps such as
// 3 to 2 can be tried although this lever has only the states 0 and 1.
TEST_F(Lever, ItsStateFunctionsRunOnTheWayUpAndOnlyForTheFallFromOne) {
    // The lower-case spelling still has to find the OPEN_GATE functions.
    lever->onStateFunc = "open_gate";
    struct Case {
        // The index is the call counter of the function expected to run: 8 for S0, 9 for S1, up to
        // 11 for S3. An index of -1 matches no counter, so nothing may run, as on the way from 3
        // to 2.
        int from, to, index;
    } const cases[] = {{0, 1, 9}, {1, 2, 10}, {2, 3, 11}, {1, 0, 8}, {3, 2, -1}, {2, 1, -1}};
    for (const Case& c : cases) {
        // The counters keep growing from case to case, so each case compares them with their
        // values just before it. Counter 8 is kept at position 0, hence the i - 8 below.
        std::vector<int> before;
        for (int i = 8; i < 12; ++i) before.push_back(Calls(i));
        lever->OnEndStateChange(npc, c.from, c.to);
        for (int i = 8; i < 12; ++i)
            EXPECT_EQ(Calls(i) - before[i - 8], i == c.index ? 1 : 0) << c.from << " -> " << c.to << " slot " << i;
    }
}

// The item the object needs, carried by the user, is taken out of the inventory for the use and
// put back after it, the player's and another character's alike, with its references as before.
TEST_F(Lever, TheCarriedItemItNeedsGoesBackToTheInventoryAfterTheUse) {
    auto* other = new oCNpc;
    world->AddVob(other);
    other->SetPositionWorld(zVEC3(0, 0, -90));
    vobs.push_back(other);
    lever->SetUseWithItem("ITMI_HAMMER");
    // The lever names the item by its script name, while items carry the index of that name in the
    // parser. The hammer below gets the same index, so the two match.
    const int hammerIndex = parser.GetIndex(zSTRING("ITMI_HAMMER"));
    for (oCNpc* user : {npc, other}) {
        SCOPED_TRACE(user == npc ? "the player" : "another character");
        auto* hammer = new oCItem;
        hammer->instanceIndex = hammerIndex;
        user->PutInInv(hammer); // the test's own reference stays, to see the others
        // The count is taken while both the inventory and the test hold the hammer. A reference
        // lost or added by the use would show as a difference at the end.
        const int held = hammer->GetRefCtr();
        // The question has an effect: a positive answer already moves the needed item from the
        // inventory into the user's interactItem.
        ASSERT_TRUE(lever->CanInteractWith(user));
        ASSERT_EQ(user->interactItem, hammer) << "taken out for the use";
        EXPECT_EQ(user->IsInInv(hammerIndex, 1), nullptr);
        // The use was never started, only granted, and interrupting it must still give the item
        // back.
        lever->InterruptInteraction(user);
        EXPECT_EQ(user->interactItem, nullptr);
        EXPECT_EQ(user->IsInInv(hammerIndex, 1), hammer) << "back in the inventory";
        EXPECT_EQ(hammer->GetRefCtr(), held) << "held as before the use";
        // The next user gets a hammer of his own, so this one leaves the inventory and the game
        // world before the test drops its reference.
        user->RemoveFromInv(hammer, 1);
        oCItemContainer::TakeFromGameWorld(hammer);
        hammer->Release();
    }
    lever->SetUseWithItem("");
}

// Each reason for a refusal is set up alone and taken back before the next, so that a refusal can
// only come from the reason being tried. The message counts run on through the whole test.
TEST_F(Lever, RefusalsTellOnlyThePlayerWhy) {
    // a second character beside the hero, without a model
    auto* other = new oCNpc;
    world->AddVob(other);
    other->SetPositionWorld(zVEC3(0, 0, -90));
    vobs.push_back(other);

    oCSessionServiceDouble session;
    // The double makes a bare item that carries only its instance index, which is all the check of
    // interactItem below looks at.
    session.createItem = [](int instance) {
        auto* item = new oCItem;
        item->instanceIndex = instance;
        return item;
    };
    session.Install();
    lever->SetUseWithItem("ITMI_HAMMER");
    EXPECT_FALSE(lever->CanInteractWith(npc));
    EXPECT_EQ(Told("PLAYER_MOB_MISSING_ITEM"), 1) << "the player lacks the item";
    // While this animation plays, the refusal stands but the message is held back, so the count
    // stays at 1.
    model->StartAni(Id("T_DONTKNOW"));
    EXPECT_FALSE(lever->CanInteractWith(npc));
    EXPECT_EQ(Told("PLAYER_MOB_MISSING_ITEM"), 1) << "not again while he shrugs";
    EXPECT_TRUE(lever->CanInteractWith(other)) << "another character is handed a new item";
    ASSERT_NE(other->interactItem, nullptr);
    EXPECT_EQ(other->interactItem->GetInstance(), parser.GetIndex(zSTRING("ITMI_HAMMER")));
    // The new item is dropped here, so the other character comes to the later checks with empty
    // hands.
    other->SetInteractItem(nullptr);
    session.Remove();
    lever->SetUseWithItem("");

    // the condition function decides, and SELF is what it was
    lever->conditionFunc = "MAY_USE";
    // The condition function runs with SELF set for it. The address kept here shows that the
    // symbol is put back afterwards, even when the answer is no.
    zCPar_Symbol* self = parser.GetSymbol(zSTRING("SELF"));
    void* before = self->GetInstanceAdr();
    // The script's MAY_USE answers by this variable, so the same question is refused with 0 and
    // granted with 1.
    SetScriptInt("ALLOW", 0);
    EXPECT_FALSE(lever->CanInteractWith(npc));
    EXPECT_EQ(self->GetInstanceAdr(), before);
    SetScriptInt("ALLOW", 1);
    EXPECT_TRUE(lever->CanInteractWith(npc));
    lever->conditionFunc.Clear();

    // a reservation holds others off until it runs out; the player ignores it
    lever->MarkAsUsed(1000, npc);
    // CanInteractWith and IsAvailable have to agree about a reservation. The hero passes in the
    // check below, being both the player and the one who made it.
    EXPECT_FALSE(lever->CanInteractWith(other));
    EXPECT_FALSE(lever->IsAvailable(other));
    EXPECT_TRUE(lever->IsAvailable(npc));
    // The reservation was made for 1000, so moving the clock on by 2000 takes it well past its
    // end.
    ztimer.totalTimeFloat += 2000;
    EXPECT_TRUE(lever->CanInteractWith(other));
    // The question just asked did the clearing; no separate call is needed.
    EXPECT_EQ(lever->reservedBy, nullptr) << "an expired reservation is cleared";

    // in use by another: the player is told, the other refused silently
    Start(lever, other);
    EXPECT_FALSE(lever->CanInteractWith(npc));
    EXPECT_EQ(Told("PLAYER_MOB_ANOTHER_IS_USING"), 1);
    // The lever has to be free again, or the refusals below would come from its being in use.
    lever->InterruptInteraction(other);
    EXPECT_EQ(lever->userCount, 0);

    lever->isDestroyed = -1;
    EXPECT_FALSE(lever->CanInteractWith(npc));
    lever->isDestroyed = 0;
    lever->SetPhysicsEnabled(1);
    EXPECT_FALSE(lever->CanInteractWith(npc)) << "an object under physics";
    lever->SetPhysicsEnabled(0);
}

// No character takes part: the object is set up as if somebody had left it at 1, and its own ticks
// have to bring it back to 0.
TEST_F(Lever, ARewindingObjectStepsDownByItselfWithoutStateFunctions) {
    auto* gate = new Target;
    gate->SetVobName("GATE");
    world->AddVob(gate);
    vobs.push_back(gate);
    lever->triggerTarget = "GATE";
    lever->onStateFunc = "OPEN_GATE";
    lever->rewind = 1;
    lever->stateNum = 1;
    // State and target are set together, so the lever is at rest at 1 and no change is under way.
    lever->state = lever->stateTarget = 1;
    // It is woken by hand, so finding it asleep at the end shows that it went back to sleep by
    // itself.
    lever->SetSleeping(0);
    // With a null character, IsInState asks about the object alone. Each round ticks the lever
    // first and then moves time on, so its animation can finish.
    for (int i = 0; i < 20 && !lever->IsInState(nullptr, 0); ++i) {
        lever->OnTick();
        Advance();
    }
    // Reaching 0 ends the loop before another tick, so one more is given before the sleeping mode
    // is checked.
    lever->OnTick();
    EXPECT_EQ(lever->GetState(), 0);
    EXPECT_EQ(lever->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_EQ(gate->off, 0) << "no character: no untrigger";
    EXPECT_EQ(Calls(8), 0);
}

TEST_F(Lever, AnNpcDrivesItToAStateCappedAtTheTopAndLeaves) {
    // Without a player, the hero counts as an ordinary character driven by requests and not by
    // keys.
    oCNpc::player = nullptr;
    // The call is repeated each frame until it reports that the state is reached. The model's top
    // state is 1, so a request for 5 ends there and doesn't wait for a state that never comes.
    for (int i = 0; i < 60 && !lever->AI_UseMobToState(npc, 5); ++i) Advance();
    EXPECT_EQ(lever->GetState(), 1) << "5 is lowered to the top";
    // A request for -1 means leaving the object.
    for (int i = 0; i < 60 && !lever->AI_UseMobToState(npc, -1); ++i) Advance();
    // The leaving change still has to play out once the request is accepted, so the state changes
    // are checked until the character lets go.
    for (int i = 0; i < 60 && npc->GetInteractMob(); ++i) {
        lever->CheckStateChange(npc);
        Advance();
    }
    EXPECT_EQ(npc->GetInteractMob(), nullptr);
    EXPECT_EQ(lever->userCount, 0);
}

// The full scheme name, side included, is looked up in the lists of the scripts. BED_FRONT is
// listed for lying but BED_BACK isn't, so it falls back to the general interruptible state, as
// CHEST does.
TEST_F(Lever, BodyStatesComeFromTheSchemeLists) {
    struct Case {
        const char* scheme;
        int bodyState;
    } const cases[] = {
        {"STOOL", BS_SIT}, {"BED_FRONT", BS_LIE}, {"BED_BACK", BS_MOBINTERACT_INTERRUPT},
        {"LADDER", BS_CLIMB}, {"CHEST", BS_MOBINTERACT_INTERRUPT}};
    for (const Case& c : cases) {
        // The scheme is set by hand, so one lever can stand in for every kind and no other models
        // are needed.
        lever->sceme = c.scheme;
        lever->SetMobBodyState(npc);
        EXPECT_EQ(npc->GetBodyState(), c.bodyState) << c.scheme;
    }
}

TEST_F(Lever, ObjectRoutinesSetTheStateOfEveryObjectOfTheScheme) {
    auto* wheel = Object<oCMobWheel>();
    // Giving the wheel the lever's scheme lets one call reach two classes that react differently
    // to the same trigger.
    wheel->sceme = "LEVER";
    // The lever is moved away from the wheel; objects are chosen by scheme, not by place.
    lever->SetPositionWorld(zVEC3(500, 0, 0));
    // a plain lever passes object routine triggers on only: it stays at 0 and counts each time
    EXPECT_EQ(oCMobInter::SetAllMobsToState(world.get(), "LEVER", 1), 2);
    EXPECT_EQ(wheel->GetState(), 1) << "a wheel sets its own state on every trigger";
    EXPECT_EQ(lever->GetState(), 0);
    // The call counts the objects not yet in the wanted state. The first one found both at 0 and
    // gave 2; now the wheel is at 1 and only the lever is counted.
    EXPECT_EQ(oCMobInter::SetAllMobsToState(world.get(), "LEVER", 1), 1);
    EXPECT_EQ(oCMobInter::SetAllMobsToState(world.get(), "lever", 1), 0) << "the scheme is case-sensitive";
    // This only notes the wanted state. The wheel stays at 1 until TriggerAllMobsToTmpState
    // carries the change out and clears the mark.
    wheel->SetTempState(0);
    EXPECT_TRUE(wheel->IsTempStateChanged());
    oCMobInter::TriggerAllMobsToTmpState(world.get());
    EXPECT_EQ(wheel->GetState(), 0);
    EXPECT_FALSE(wheel->IsTempStateChanged());
}

TEST_F(Lever, ItsArchiveKeepsTheKeysAndLeavesTheStateCountOutOfProperties) {
    lever->triggerTarget = "GATE";
    lever->useWithItem = "ITMI_HAMMER";
    lever->onStateFunc = "OPEN_GATE";
    lever->rewind = 1;
    // The count of 3 differs from the lever's usual 1, so finding it after reading shows that it
    // came from the archive.
    lever->stateNum = 3;
    const std::string text = Archived(lever, zARC_MODE_ASCII);
    EXPECT_NE(text.find("stateNum=int:3"), std::string::npos);
    EXPECT_NE(text.find("rewind=bool:1"), std::string::npos);
    // The cast also checks that the object comes back as its own class and not as a general usable
    // object.
    auto* back = dynamic_cast<oCMobSwitch*>(ReadBack(text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->stateNum, 3);
    EXPECT_EQ(back->triggerTarget, zSTRING("GATE"));
    EXPECT_EQ(back->useWithItem, zSTRING("ITMI_HAMMER"));
    EXPECT_EQ(back->rewind, 1);
    back->Release();
    // The properties mode is a shorter form: the state count and the destroyed flag are left out,
    // although the full text above has the count.
    const std::string props = Archived(lever, zARC_MODE_ASCII_PROPS);
    EXPECT_EQ(props.find("stateNum"), std::string::npos);
    EXPECT_EQ(props.find("isDestroyed"), std::string::npos);

    // a save game keeps the state a level file leaves out
    lever->state = lever->stateTarget = 2;
    EXPECT_EQ(text.find("state=int:"), std::string::npos);
    // The three formats store the fields differently, so each one has to bring back both the state
    // and its target.
    for (zTArchiveMode mode : {zARC_MODE_ASCII, zARC_MODE_BINARY_SAFE, zARC_MODE_BINARY}) {
        auto* saved = dynamic_cast<oCMobSwitch*>(ReadBack(Archived(lever, mode, 1)));
        ASSERT_NE(saved, nullptr) << mode;
        EXPECT_EQ(saved->GetState(), 2) << mode;
        EXPECT_EQ(saved->stateTarget, 2) << mode;
        saved->Release();
    }
    // A chest saved at 1 comes back at 0, unlike the switch above.
    auto* chest = Object<oCMobContainer>();
    chest->state = chest->stateTarget = 1;
    auto* shut = dynamic_cast<oCMobContainer*>(ReadBack(Archived(chest, zARC_MODE_ASCII, 1)));
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ(shut->GetState(), 0) << "a chest is read shut";
    shut->Release();

    // a state count no object can step through is refused for that object
    std::string bad = text;
    // The 14 is the length of "stateNum=int:3", so exactly that entry is replaced and the rest of
    // the archive stays readable.
    bad.replace(bad.find("stateNum=int:3"), 14, "stateNum=int:2000000000");
    auto* damaged = dynamic_cast<oCMobSwitch*>(ReadBack(bad));
    ASSERT_NE(damaged, nullptr);
    // The object itself is still read; only its count falls back to 1, and the log says so.
    EXPECT_EQ(damaged->stateNum, 1);
    EXPECT_GE(CountLogged("out of range"), 1);
    damaged->Release();
}

// A sleeping object's model is never advanced: one read back from a save game in a state above 0
// wakes for the frame that gives its model that state's pose (not the rest pose of state 0), and
// sleeps again; one read back at 0 stays asleep.
TEST_F(Lever, ReadBackFromASaveInItsStateItShowsThatStateAndSleepsAgain) {
    for (int kept : {1, 0}) {
        SCOPED_TRACE(kept);
        lever->state = lever->stateTarget = kept;
        // The archive is made before the lever is reset below, so it holds the state to be
        // restored and not the rest state.
        const std::string saved = Archived(lever, zARC_MODE_BINARY_SAFE, 1);
        // the level as it was before: the lever asleep in its rest pose
        lever->state = lever->stateTarget = 0;
        // Starting the rest pose makes the difference visible: for the state 1, the reading itself
        // has to start S_S1.
        objModel->StartAni(objModel->GetAniIDFromAniName(zSTRING("S_S0")));
        lever->SetSleeping(1);
        zCBuffer buffer;
        buffer.Write(saved.data(), static_cast<std::uint32_t>(saved.size()));
        buffer.SetPos(0);
        zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
        ASSERT_NE(r, nullptr);
        // Passing the lever reads the data into the existing object, where ReadBack would make a
        // new one. That is how its model and sleeping mode can be followed across the loading.
        EXPECT_EQ(r->ReadObject("mob", lever), lever);
        r->Close();
        r->Release();
        EXPECT_EQ(lever->GetState(), kept);
        EXPECT_TRUE(objModel->IsAnimationActive(zSTRING("S_S") + zSTRING(kept)));
        EXPECT_EQ(lever->GetSleepingMode() == zVOB_SLEEPING, kept == 0) << "awake to advance its model";
        Frame(40);
        ztimer.frameTimeFloat = 40;
        // This single frame lets the model take the pose, after which the lever must be asleep
        // without having changed its state.
        lever->DoFrameActivity();
        EXPECT_EQ(lever->GetSleepingMode(), zVOB_SLEEPING) << "asleep again once shown";
        EXPECT_EQ(lever->GetState(), kept);
    }
}

// ---- places ----

struct Places : MobTest {
    // The hero stands 100 in front of the origin, near enough for the places of an object there.
    void SetUp() override {
        MobTest::SetUp();
        Hero(zVEC3(0, 0, -100));
        Compile(mobtest::kMobScripts);
    }
};

TEST_F(Places, NodesBecomePlacesAndNpcNodesNeedSeveralUsers) {
    struct Case {
        std::initializer_list<const char*> nodes;
        int places, total, needed;
        bool multi;
    };
    // Two plain nodes give two places but still one user. Two nodes ending in _NPC need two users
    // at once, which makes the object one for several. A node with another name gives no place,
    // yet the numbers of users stay at 1.
    const Case cases[] = {
        {{"ZS_POS0", "ZS_POS1_DIST"}, 2, 1, 1, false},
        {{"ZS_POS1_NPC", "ZS_POS2_NPC"}, 2, 2, 2, true},
        {{"OTHER"}, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        ObjectModel("BENCH_X", c.nodes, 1);
        auto* mob = Object<oCMobInter>();
        mob->ScanIdealPositions();
        // The list is there after a scan even if it is empty, as for the node OTHER.
        ASSERT_NE(mob->optimalPosList, nullptr);
        EXPECT_EQ(mob->optimalPosList->GetNumInList(), c.places);
        EXPECT_EQ(mob->npcsMax, c.total);
        EXPECT_EQ(mob->npcsNeeded, c.needed);
        EXPECT_EQ(mob->IsMultiMob() != 0, c.multi);
        if (c.places == 2 && !c.multi) {
            EXPECT_EQ(mob->optimalPosList->Get(0)->nodeName, zSTRING("ZS_POS1_DIST")) << "newest first";
            // The ending _DIST of the node's name sets this mark.
            EXPECT_EQ(mob->optimalPosList->Get(0)->distance, 1);
        }
        if (c.places == 0) { EXPECT_EQ(mob->SearchFreePosition(npc, 150), nullptr); }
        // The next case builds its own model, so the old one is released and the pointer cleared
        // first.
        objModel->Release();
        objModel = nullptr;
    }
    EXPECT_EQ(Told("PLAYER_MOB_TOO_FAR_AWAY") + Told("PLAYER_MOB_WRONG_SIDE"), 0)
        << "an object without places tells the player nothing";
}

TEST_F(Places, ThePlayerIsToldWhenThePlaceIsTooFar) {
    ObjectModel("BENCH_X", {"ZS_POS0"}, 1);
    auto* mob = Object<oCMobInter>();
    npc->SetPositionWorld(zVEC3(0, 0, -400));
    EXPECT_FALSE(mob->CanInteractWith(npc));
    EXPECT_EQ(Told("PLAYER_MOB_TOO_FAR_AWAY"), 1);
    // The hero hasn't moved; only his being the player has changed, so the distance counts for the
    // player alone.
    oCNpc::player = nullptr;
    EXPECT_TRUE(mob->CanInteractWith(npc)) << "other characters are never refused for distance";
}

TEST_F(Places, APlaceHeldByTheAskerWinsAndAMovedObjectIsScannedAgain) {
    ObjectModel("BENCH_X", {"ZS_POS0", "ZS_POS1"}, 1);
    auto* mob = Object<oCMobInter>();
    mob->ScanIdealPositions();
    // New places go to the front, so the second entry is the one from ZS_POS0.
    TMobOptPos* far = mob->optimalPosList->Get(1);
    // The place is marked as the hero's own, which must outweigh its later position in the list.
    far->npc = npc;
    EXPECT_EQ(mob->SearchFreePosition(npc, 150), far);
    far->npc = nullptr;
    EXPECT_EQ(mob->SearchFreePosition(npc, 150), mob->optimalPosList->Get(0)) << "a tie: the first in the list";
    mob->SetPositionWorld(zVEC3(10, 0, 0));
    mob->ScanIdealPositions();
    // The scan keeps the position it was made at, so a later move can be noticed.
    EXPECT_EQ(mob->startPos.x, 10.0f);
    zVEC3 at;
    EXPECT_TRUE(mob->GetFreePosition(npc, at));
    EXPECT_EQ(at.x, mob->optimalPosList->Get(0)->trafo.GetTranslation().x);
}

} // namespace
