// The hero's stand actions by their priorities, the keys while he uses an interactive object,
// his focus while the action key is held, and the open inventory in his frame.
#include "tests/game/npc/interact_fixture.h"

namespace {

using namespace interacttest;
using V = std::vector<std::string>;

// Helper for the cases about usable objects. The object starts out free: a test that wants it in
// use sets its user and the hero's interact object itself.
struct Stand : InteractTest {
    FakeMob* Mob(const zVEC3& at) {
        auto* mob = Prop(new FakeMob, at);
        mob->sceme = "BENCH";
        return mob;
    }
};

// The rows share one hero, so the result and the queued message are both checked: a row may answer
// 1 with an empty queue, as talker, caller and mob do, because their effect shows in a script
// counter or in the object's starts.
TEST_F(Stand, TheActionKeyPlundersTalksCallsUsesOrTakesByWhatIsInFocus) {
    struct Case {
        const char* focus;
        int result;
        const char* queued; // on the hero, or empty
    };
    const Case cases[] = {{"body", 1, "EV_CALLSCRIPT PLAYER_PLUNDER_IS_EMPTY"},
                          {"talker", 1, ""},
                          {"caller", 1, ""},
                          {"deaf", 0, ""},
                          {"mob", 1, ""},
                          {"busy mob", 0, ""},
                          {"takeable object", 1, "EV_TAKEVOB "},
                          {"fixed object", 0, ""},
                          {"item", 1, "EV_TAKEVOB "},
                          {"nothing", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        // A new fixture for each row keeps the focus, the queue and the REACTED counters of one
        // row out of the next. The pairs stay balanced, since the test framework runs its own
        // SetUp before the first row and its own TearDown after the last.
        TearDown();
        SetUp();
        const std::string f = c.focus;
        const zVEC3 ahead(0, 0, 150);
        FakeMob* mob = nullptr;
        oCNpc* other = nullptr;
        // The exact names come first, then the endings: "mob" and "busy mob" share a branch, as do
        // the two objects. "nothing" matches no branch and leaves the focus unset. "deaf" gets a
        // character with neither perception, hence its result 0.
        if (f == "body" || f == "talker" || f == "caller" || f == "deaf") {
            other = Body(ahead);
            if (f == "body") other->attribute[NPC_ATR_HITPOINTS] = 0;
            if (f == "talker") other->EnablePerception(19, aitest::Func("ZS_PERC1"));
            if (f == "caller") other->EnablePerception(18, aitest::Func("ZS_PERC2"));
            oCNpc::SetPerceptionRange(19, 500);
            oCNpc::SetPerceptionRange(18, 500);
            hero->SetFocusVob(other);
        } else if (f.ends_with("mob")) {
            mob = Mob(ahead);
            if (f == "busy mob") mob->allow = 0;
            hero->SetFocusVob(mob);
        } else if (f.ends_with("object")) {
            auto* object = Prop(new oCMOB, ahead);
            object->takeable = f == "takeable object";
            hero->SetFocusVob(object);
        } else if (f == "item") {
            hero->SetFocusVob(Prop(new oCItem, ahead));
        }
        EXPECT_EQ(ai->StandActions(), c.result);
        // An empty string in the table stands for an empty queue, not for a queue holding one
        // empty entry.
        EXPECT_EQ(Queue(), c.queued[0] ? V{c.queued} : V{});
        if (f == "talker") { EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 1); }
        if (f == "caller") { EXPECT_EQ(aitest::ScriptInt("REACTED", 2), 1); }
        if (f == "mob") { EXPECT_EQ(mob->starts, 1); }
        if (f.find("take") != std::string::npos || f == "item") { EXPECT_EQ(ai->wasMoving, 1); }
    }
}

TEST_F(Stand, ASneakingHeroCannotTalkButReachesIntoThePockets) {
    oCNpc* other = Victim(zVEC3(0, 0, 150), 1);
    other->EnablePerception(19, aitest::Func("ZS_PERC1"));
    oCNpc::SetPerceptionRange(19, 500);
    hero->SetFocusVob(other);
    // The same character would be talked to by a hero who is not sneaking, as the talker row above
    // shows, so the walk mode decides here.
    ai->walkMode = oCAniCtrl_Human::ANI_WALKMODE_SNEAK;
    aitest::SetScriptInt("CANSTEAL", 1);
    EXPECT_EQ(ai->StandActions(), 1);
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 0) << "no talk";
    EXPECT_EQ(oCNpc::game_mode, 2);
}

TEST_F(Stand, AnItemLyingInASlotStartsTheSlotInsteadOfBeingTaken) {
    auto* item = Prop(new oCItem, zVEC3(0, 0, 150));
    auto* slot = Prop(new FakeMobSlot, zVEC3(0, 0, 150));
    // Without this the item alone would be taken with EV_TAKEVOB, as in the item row of the table.
    slot->PlaceItem(item);
    hero->SetFocusVob(item);
    EXPECT_EQ(ai->StandActions(), 1);
    EXPECT_EQ(Queue(), V{});
    EXPECT_EQ(slot->starts, 1);
}

TEST_F(Stand, TheKeysWhileUsingAnObjectGoToItTakeItOrStopAtOnce) {
    FakeMob* mob = Mob(zVEC3(0, 0, 100));
    mob->user = hero;
    hero->SetInteractMob(mob);
    keys.held = {GAME_ACTION, GAME_LEFT};
    EXPECT_EQ(ai->CheckMobInteraction(), 1);
    // The two ones stand for the two held keys, action and left.
    EXPECT_EQ(mob->keys, "10010");

    // a takeable object in its state 0: action and down take it
    mob->takeable = -1;
    keys.held = {GAME_ACTION, GAME_DOWN};
    // Down has to be newly pressed as well as held; the action key is just held.
    keys.pressed = {GAME_DOWN};
    EXPECT_EQ(ai->CheckMobInteraction(), 1);
    EXPECT_EQ(mob->stops, 1);
    EXPECT_EQ(hero->GetInteractMob(), nullptr);
    EXPECT_EQ(Queue(), V{"EV_TAKEVOB "});

    // the object let the hero go: the interaction ends
    hero->SetInteractMob(mob);
    mob->user = nullptr;
    keys.held = {}, keys.pressed = {};
    // The frame that notices the lost user still answers 1 and clears the object; the next call
    // finds none and answers 0.
    EXPECT_EQ(ai->CheckMobInteraction(), 1);
    EXPECT_EQ(hero->GetInteractMob(), nullptr);
    EXPECT_EQ(ai->CheckMobInteraction(), 0) << "no object in use";
}

TEST_F(Stand, WithTheActionKeyAndAMeleeWeaponTheFocusStaysOnALivingCharacter) {
    oCNpc* far = Body(zVEC3(0, 0, 400));
    oCNpc* near = Body(zVEC3(0, 0, 150));
    hero->SetFocusVob(far);
    hero->fightMode = NPC_WEAPON_1HS;
    keys.held = {GAME_ACTION};
    ai->CheckFocusVob(1);
    EXPECT_EQ(hero->GetFocusVob(), far) << "kept though another is nearer";
    // Zero hit points make the focused character dead, which ends the hold the action key has on
    // him.
    far->attribute[NPC_ATR_HITPOINTS] = 0;
    ai->CheckFocusVob(1);
    EXPECT_EQ(hero->GetFocusVob(), near) << "a dead focus is collected anew";

    // no focus changes while a plunder or steal screen is open
    oCNpc::game_mode = 1;
    // The focus goes back to the dead character, which the call before would have swapped for the
    // near one, so its staying can come from game_mode alone.
    hero->SetFocusVob(far);
    ai->CheckFocusVob(1);
    EXPECT_EQ(hero->GetFocusVob(), far);
    oCNpc::game_mode = 0;
}

TEST_F(Stand, TheHerosFrameHoldsHimAndGivesTheOpenInventoryTheKeys) {
    EXPECT_EQ(hero->inventory.IsOpen(), 0);
    hero->OpenInventory(0);
    EXPECT_EQ(hero->inventory.IsOpen(), 1);
    EXPECT_EQ(hero->inventory.IsPassive(), 0) << "opened with the keys";
    EXPECT_EQ(hero->inventory.IsActive(), 1);
    // The inventory is made inactive and the movement lock is opened by hand, so that the two
    // values checked after DoAI must come from that frame and not from OpenInventory.
    hero->inventory.Deactivate();
    EXPECT_EQ(hero->inventory.IsActive(), 0);
    hero->SetMovLock(0);
    int deleted = 0;
    ai->DoAI(hero, deleted);
    EXPECT_EQ(hero->IsMovLock(), 1) << "the open inventory holds the hero";
    EXPECT_EQ(hero->inventory.IsActive(), 1) << "and takes the keys again";
    hero->CloseInventory();
    EXPECT_EQ(hero->inventory.IsOpen(), 0);
    EXPECT_EQ(ai->CheckMobInteraction(), 0);
}

} // namespace
