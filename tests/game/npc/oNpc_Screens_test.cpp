// The inventory, steal and plunder screens: opening and refusing, the watch on the victim while a
// theft screen is open, closing; the steal and plunder lists, the theft roll and the keys of the
// open inventory on the owner's event manager.
#include "tests/game/npc/interact_fixture.h"

#include "engine/base/zTimer.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace interacttest;
using V = std::vector<std::string>;

using Screens = InteractTest;

// Each row starts from a character that carries items and is dead, then removes one of those
// conditions. Game mode 1 together with an open inventory marks the plunder screen as running.
TEST_F(Screens, ABodyInFocusIsPlunderedAndAnEmptyOrLivingOneRunsThePlunderFunction) {
    struct Case {
        const char* what;
        int items;
        bool dead;
        bool opens;
    };
    const Case cases[] = {{"a body with items", 2, true, true},
                          {"an empty body", 0, true, false},
                          {"a living character", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt for each row, so no queue, script counter or screen state carries
        // over. The framework's own SetUp before the body and TearDown after it keep the calls
        // paired. Character pointers have to be fetched after these two lines.
        TearDown();
        SetUp();
        oCNpc* body = Victim(zVEC3(0, 0, 150), c.items);
        // Zero hit points is what makes the character a body. The living row skips this and is
        // refused although it carries 2 items.
        if (c.dead) body->attribute[NPC_ATR_HITPOINTS] = 0;
        hero->SetFocusVob(body);
        hero->OpenDeadNpc();
        EXPECT_EQ(oCNpc::game_mode, c.opens ? 1 : 0);
        EXPECT_EQ(hero->inventory.IsOpen(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(oCNpc::S_GetStealNpc(), body);
            hero->CloseDeadNpc();
            EXPECT_EQ(oCNpc::game_mode, 0);
            EXPECT_EQ(hero->inventory.IsOpen(), 0);
            continue;
        }
        // A refusal leaves exactly one script call waiting. The script variable turns 1 only once
        // that message has been run, so the queue is checked before RunFirst empties it.
        ASSERT_EQ(Queue(), V{"EV_CALLSCRIPT PLAYER_PLUNDER_IS_EMPTY"});
        EXPECT_EQ(RunFirst(), 1);
        EXPECT_EQ(aitest::ScriptInt("PLUNDEREMPTY"), 1);
    }
}

TEST_F(Screens, AnUnawareVictimIsRobbedAndWatchedUntilItMoves) {
    oCNpc* victim = Victim(zVEC3(0, 0, 150), 3);
    // Victim and witness listen to different perceptions with different functions, so slot 1 of
    // REACTED records the catch and slot 2 the theft as seen by a bystander.
    victim->EnablePerception(16, aitest::Func("ZS_PERC1"));
    oCNpc* witness = Body(zVEC3(200, 0, 0));
    witness->EnablePerception(17, aitest::Func("ZS_PERC2"));
    oCNpc::SetPerceptionRange(17, 2000);
    hero->SetFocusVob(victim);
    // CANSTEAL is the script's answer to whether a theft is allowed; with 0 OpenSteal refuses, as
    // the table of refusals below shows.
    aitest::SetScriptInt("CANSTEAL", 1);

    // Game mode 2 is the theft, as opposed to 1 for plundering. The thief's own inventory opens
    // beside the steal container.
    ASSERT_EQ(hero->OpenSteal(), 1);
    EXPECT_EQ(oCNpc::game_mode, 2);
    EXPECT_EQ(oCNpc::stealcontainer->IsActive(), 1);
    EXPECT_EQ(hero->inventory.IsOpen(), 1);

    // unaware: the theft perception on the first frame, then every 3000 ms of frames
    hero->CheckSpecialSituations();
    EXPECT_EQ(aitest::ScriptInt("REACTED", 2), 1) << "the witness perceives the theft";
    // A frame takes 100 ms off the timer, so the first one leaves 2900 of the 3000.
    EXPECT_EQ(oCNpc::stealcheck_timer, 2900);
    // Frames 2 to 29 are 28 steps: 2900 - 28 * 100 = 100. One more frame uses up the rest, and the
    // timer is loaded with the full 3000 again.
    for (int frame = 2; frame <= 29; ++frame)
        hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::stealcheck_timer, 100);
    hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::stealcheck_timer, 3000) << "sent again";
    // The victim's own perception must still be silent here, otherwise the 1 expected after the
    // walk would prove nothing.
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 0);

    // an item-using victim stays unaware, a walking one catches the thief
    victim->SetBodyState(BS_ITEMINTERACT);
    hero->CheckSpecialSituations();
    EXPECT_EQ(oCNpc::game_mode, 2);
    // Only the body state changes between the two frames, so the catch comes from the walking. It
    // fires the victim's perception and clears the mode, the victim and the open inventory in the
    // same frame.
    victim->SetBodyState(BS_WALK);
    hero->CheckSpecialSituations();
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 1) << "caught";
    EXPECT_EQ(oCNpc::game_mode, 0);
    EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
    EXPECT_EQ(hero->inventory.IsOpen(), 0);
}

// Both ways out leave the same screen state behind. Only the victim's perception in slot 1 tells a
// catch from a theft that merely lost its target.
TEST_F(Screens, AVictimThatDetectedTheThiefEndsTheScreenAndLosingTheFocusEndsItWithoutACatch) {
    for (const bool detects : {true, false}) {
        SCOPED_TRACE(detects);
        TearDown();
        SetUp();
        oCNpc* victim = Victim(zVEC3(0, 0, 150), 1);
        victim->EnablePerception(16, aitest::Func("ZS_PERC1"));
        hero->SetFocusVob(victim);
        aitest::SetScriptInt("CANSTEAL", 1);
        ASSERT_EQ(hero->OpenSteal(), 1);
        if (detects)
            victim->ForceVobDetection(hero);
        else
            hero->ClearFocusVob();
        // Neither the detection nor the cleared focus is expected to close anything by itself; the
        // per-frame check is the call after which the state is read.
        hero->CheckSpecialSituations();
        EXPECT_EQ(oCNpc::game_mode, 0);
        EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
        EXPECT_EQ(aitest::ScriptInt("REACTED", 1), detects ? 1 : 0);
    }
}

TEST_F(Screens, AStealThatCannotBeDoneShrugsOrRefusesQuietly) {
    struct Case {
        const char* what;
        int canSteal;
        int items;
        int guild;
        float distance;
        bool shrug;
    };
    // A theft that works would be 1, 1, 1, 150. Each row departs from that in a single column, so
    // a failing row points at one condition.
    const Case cases[] = {{"the scripts say no", 0, 1, 1, 150, true},
                          {"empty pockets", 1, 0, 1, 150, true},
                          {"out of the focus range", 1, 1, 1, 1500, true},
                          {"true guild 54", 1, 1, 54, 150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        oCNpc* victim = Victim(zVEC3(0, 0, c.distance), c.items);
        victim->SetTrueGuild(c.guild);
        hero->SetFocusVob(victim);
        aitest::SetScriptInt("CANSTEAL", c.canSteal);
        EXPECT_EQ(hero->OpenSteal(), 0);
        EXPECT_EQ(oCNpc::game_mode, 0);
        // The pointer itself has to be null. A closed but still existing container would fail
        // here.
        EXPECT_EQ(oCNpc::stealcontainer, nullptr) << "no container stays behind";
        EXPECT_EQ(oCNpc::S_GetStealNpc(), nullptr);
        // The shrug is an animation message on the hero's queue. The guild row expects an empty
        // queue, which is the quiet refusal.
        EXPECT_EQ(Queue(), c.shrug ? V{"EV_PLAYANI T_DONTKNOW"} : V{});
    }
}

// ---- the lists and keys of the screens ---------------------------------------------------------

// Control values the tests bind to the logical keys.
enum : unsigned short {
    // The unscoped enum has an unsigned short base, the element type of the control arrays, so the
    // values convert without a cast or loss.
    kAction = 0x1D,
    kSMove = 0x38,
    kWeapon = 0x39,
    kInv = 0x0F,
    kEnd = 0x01,
    kLeft = 0xCB
};

// Adds bound keys and small helpers to the screen fixture. SetUp has to run the base first, since
// the bindings go into the key table the fixture provides.
struct ScreenKeys : Screens {
    void SetUp() override {
        Screens::SetUp();
        // The first row spells out std::pair and so fixes the element type of the list; the bare
        // braces after it could not be deduced alone.
        for (auto [logical, ctrl] : {std::pair{GAME_ACTION, kAction},
                                     {GAME_SMOVE, kSMove},
                                     {GAME_WEAPON, kWeapon},
                                     {GAME_INVENTORY, kInv},
                                     {GAME_END, kEnd},
                                     {GAME_LEFT, kLeft}}) {
            zCArray<unsigned short> controls;
            controls.InsertEnd(ctrl);
            keys.Bind(logical, controls);
        }
    }
    // An item of the instance index with the flags and amount, put into the character's inventory.
    oCItem* Give(oCNpc* npc, int instance, int flags, int amount = 1, int mainflag = 1) {
        auto* item = new oCItem;
        item->instanceIndex = instance;
        item->flags = flags;
        item->mainflag = mainflag;
        item->amount = amount;
        // The item starts with the reference of its creator, which is dropped right after the
        // insertion. Callers get the pointer that Insert returned, since the local one may no
        // longer be used after Release.
        oCItem* kept = npc->inventory.Insert(item);
        item->Release();
        return kept;
    }
    // A press (newly pressed and held) or a hold of the logical key, offered as its control value.
    int Press(oCItemContainer& c, unsigned short logical, unsigned short ctrl, bool fresh = true) {
        // Exactly one logical key is down during the call, and it counts as newly pressed only
        // when fresh is set. Both sets are emptied afterwards so that the next call starts with no
        // key down.
        keys.held = {logical};
        keys.pressed.clear();
        if (fresh) keys.pressed.insert(logical);
        const int handled = c.HandleEvent(ctrl);
        keys.held.clear(), keys.pressed.clear();
        return handled;
    }
    static std::vector<int> Instances(oCItemContainer* c) {
        std::vector<int> out;
        c->GetContents()->ForEach([&](oCItem* i) { out.push_back(i->GetInstance()); });
        // Sorting makes the comparison independent of the container's display order; expected
        // lists with more than one entry must be sorted too.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ScreenKeys, TheStealListLeavesOutWornItemsArmourAndWhileTradingTheMoney) {
    // A negative index means the scripts have no such item. The money is then neither given nor
    // expected, and the other items are still checked.
    const int gold = parser.GetIndex(zSTRING("ITMI_GOLD"));
    for (const bool trading : {false, true}) {
        SCOPED_TRACE(trading);
        oCNpc* victim = Body(zVEC3(0, 0, 150));
        // 2001 is worn, 2002 is armour by both its flags and its main flag, and 2003 is neither.
        // Only 2003 may show up in both lists in both rounds.
        Give(victim, 2001, ITM_FLAG_ACTIVE);
        Give(victim, 2002, ITM_CAT_ARMOR, 1, ITM_CAT_ARMOR);
        Give(victim, 2003, 0);
        if (gold >= 0) Give(victim, gold, ITM_FLAG_MULTI, 30);
        victim->inventory.SetPackString(zSTRING());
        if (trading) victim->tradeNpc = hero;
        oCStealContainer steal;
        steal.SetOwner(victim);
        std::vector<int> expected{2003};
        // Without a trade the theft list is 2003 plus the money; with a trade partner set it is
        // 2003 alone.
        if (gold >= 0 && !trading) expected.push_back(gold);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Instances(&steal), expected);
        oCNpcContainer plunder;
        plunder.SetOwner(victim);
        std::vector<int> all{2003};
        if (gold >= 0) all.push_back(gold);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(Instances(&plunder), all) << "the plunder list shows the money";
        victim->tradeNpc = nullptr;
    }
}

// The talent is the only thing that differs between the rows, with 0 and 100 as its extremes, so
// the result does not hang on a middling roll.
TEST_F(ScreenKeys, TheTheftRollDecidesByTheTalentAndTheLastItemEndsTheTheft) {
    struct Case {
        int talent;
        bool taken;
    } cases[] = {{0, false}, {100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talent);
        TearDown();
        SetUp();
        oCNpc* victim = Body(zVEC3(0, 0, 150));
        oCItem* ring = Give(victim, 2010, 0);
        hero->SetFocusVob(victim);
        hero->SetTalentValue(6, c.talent);
        aitest::SetScriptInt("CANSTEAL", 1);
        ASSERT_EQ(hero->OpenSteal(), 1);
        // A fixed seed directly before the key press makes draws from std::rand repeat on each
        // run.
        std::srand(7);
        EXPECT_EQ(Press(*oCNpc::stealcontainer, GAME_ACTION, kAction), 1);
        // The search is by the ring's own pointer, and the two checks are opposites: the ring sits
        // with exactly one of the two characters.
        EXPECT_EQ(hero->inventory.IsIn(ring, 1) != nullptr, c.taken);
        EXPECT_EQ(victim->inventory.IsIn(ring, 1) != nullptr, !c.taken);
        EXPECT_EQ(oCNpc::game_mode, 0) << (c.taken ? "nothing left to take" : "caught");
    }
}

TEST_F(ScreenKeys, AWornItemOfAConsciousVictimEndsTheTheftAsCaught) {
    oCNpc* victim = Body(zVEC3(0, 0, 150));
    Give(victim, 2011, 0);
    hero->SetFocusVob(victim);
    hero->SetTalentValue(6, 100);
    aitest::SetScriptInt("CANSTEAL", 1);
    ASSERT_EQ(hero->OpenSteal(), 1);
    // The flag is set only after the screen is open. A worn item is left out of the steal list, so
    // setting it earlier would leave nothing to select.
    oCNpc::stealcontainer->GetSelectedItem()->SetFlag(ITM_FLAG_ACTIVE);
    // The key counts as handled even though nothing is taken. Talent 100 rules out a failed roll
    // as the cause of the end.
    EXPECT_EQ(Press(*oCNpc::stealcontainer, GAME_ACTION, kAction), 1);
    EXPECT_EQ(oCNpc::game_mode, 0);
    EXPECT_EQ(aitest::ScriptInt("REACTED", 1), 0) << "no perception set up: the catch itself ends it";
}

TEST_F(ScreenKeys, TakingFromABodySplitsTheSharedStackAndTheLastPieceClosesTheScreen) {
    oCNpc* body = Body(zVEC3(0, 0, 150));
    oCItem* stack = Give(body, 2020, ITM_FLAG_MULTI, 10);
    body->attribute[NPC_ATR_HITPOINTS] = 0;
    hero->SetFocusVob(body);
    hero->OpenDeadNpc();
    ASSERT_EQ(oCNpc::game_mode, 1);
    // The plunder container is reached as the left neighbour of the hero's inventory, so both
    // screens must already be open.
    oCItemContainer* plunder = oCItemContainer::GetNextContainerLeft(&hero->inventory);
    ASSERT_NE(plunder, nullptr);
    // Only the first round is a new press; the other two merely hold the key, and each still takes
    // one piece: 10 - 3 = 7.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Press(*plunder, GAME_ACTION, kAction, i == 0), 1);
    EXPECT_EQ(stack->amount, 7) << "the owner's stack";
    oCItem* taken = hero->inventory.IsIn(2020, 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->amount, 3);
    // the whole rest at once: the list is empty and the screen closes
    EXPECT_EQ(Press(*plunder, GAME_SMOVE, kSMove), 1);
    // The remaining 7 join the 3 already taken, in the same stack object, so the earlier pointer
    // can still be read.
    EXPECT_EQ(taken->amount, 10);
    EXPECT_EQ(body->inventory.IsIn(2020, 1), nullptr);
    EXPECT_EQ(oCNpc::game_mode, 0);
}

TEST_F(ScreenKeys, TheInventoryKeysSendTheirMessagesToTheOwner) {
    struct Case {
        const char* what;
        unsigned short logical, ctrl;
        const char* scheme; // null: no item selected
        // 1 means the key was consumed, 0 that the inventory left it for others.
        int handled;
        V queue;
        bool stillOpen;
    } cases[] = {
        {"use an item without a scheme", GAME_ACTION, kAction, "", 1, V{"EV_EQUIPITEM "}, true},
        {"use an item with a scheme", GAME_ACTION, kAction, "POTION", 1, V{"EV_USEITEMTOSTATE "}, true},
        {"drop with the side-step key", GAME_SMOVE, kSMove, "", 1, V{"EV_DROPVOB "}, true},
        {"drop with nothing selected", GAME_SMOVE, kSMove, nullptr, 1, V{}, true},
        {"draw the weapon", GAME_WEAPON, kWeapon, nullptr, 1, V{"EV_DRAWWEAPON"}, false},
        {"close", GAME_END, kEnd, nullptr, 1, V{}, false},
        {"the inventory key closes", GAME_INVENTORY, kInv, nullptr, 1, V{}, false},
        {"browse", GAME_LEFT, kLeft, "", 1, V{}, true},
        {"a number key without a spell book", 0, 5, "", 0, V{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A null scheme gives the hero no item at all, which is how the rows with nothing selected
        // come about.
        if (c.scheme) Give(hero, 2030, 0)->scheme = c.scheme;
        hero->OpenInventory(0);
        ASSERT_EQ(hero->inventory.IsOpen(), 1);
        // Opening can queue messages of its own, such as putting a weapon away. Clearing here
        // leaves only what the key sends.
        hero->GetEM()->Clear();
        // The number key row has no logical key, only a control value. That is why the event is
        // sent directly and not through Press, which holds a logical key down.
        if (c.logical) {
            keys.held = {c.logical};
            keys.pressed = {c.logical};
        }
        EXPECT_EQ(hero->inventory.HandleEvent(c.ctrl), c.handled);
        keys.held.clear(), keys.pressed.clear();
        EXPECT_EQ(Queue(), c.queue);
        EXPECT_EQ(hero->inventory.IsOpen(), c.stillOpen ? 1 : 0);
        if (c.scheme && *c.scheme) {
            auto* m = dynamic_cast<oCMsgManipulate*>(hero->GetEM()->GetEventMessage(0));
            ASSERT_NE(m, nullptr);
            // Using an item asks for the state after the current one: from -1, no interaction, the
            // target is 0.
            EXPECT_EQ(m->targetState, hero->interactItemCurrentState + 1);
        }
    }
}

TEST_F(ScreenKeys, ABusyOwnerTakesNoKeysAndWornItemsStayOutOfTheContainerOnTheLeft) {
    oCItem* worn = Give(hero, 2040, ITM_FLAG_ACTIVE);
    Give(hero, 2041, 0);
    oCItemContainer chest;
    // With a container open on the left, the action key hands the selected item over instead of
    // equipping or using it.
    chest.Open(0, 0, 1);
    hero->OpenInventory(0);
    hero->GetEM()->Clear();
    // busy: a queued message, or an item interaction
    hero->GetEM()->OnMessage(new oCMsgManipulate(oCMsgManipulate::EV_EQUIPITEM, worn), hero);
    EXPECT_EQ(Press(hero->inventory, GAME_ACTION, kAction), 0);
    hero->GetEM()->Clear();
    // Any running interaction has a state of 0 or more here; -1 is put back below to make the
    // owner free again.
    hero->interactItemCurrentState = 0;
    EXPECT_EQ(Press(hero->inventory, GAME_ACTION, kAction), 0);
    hero->interactItemCurrentState = -1;

    hero->inventory.selectedIndex = 0;
    ASSERT_EQ(hero->inventory.GetSelectedItem(), worn) << "combat first, then the rest by name";
    EXPECT_EQ(Press(hero->inventory, GAME_ACTION, kAction), 1);
    EXPECT_TRUE(chest.IsEmpty()) << "a worn item is never handed over";
    // The worn item stayed in place at index 0, so index 1 is still the plain item 2041.
    hero->inventory.selectedIndex = 1;
    EXPECT_EQ(Press(hero->inventory, GAME_ACTION, kAction), 1);
    EXPECT_EQ(Instances(&chest), std::vector<int>{2041});
    hero->CloseInventory();
    chest.Close();
}

TEST_F(Screens, TheInventoryOpensWithAWeaponPutAwayFirstAndRefusesWhilePaused) {
    hero->fightMode = NPC_WEAPON_FIST;
    hero->OpenInventory(0);
    EXPECT_EQ(hero->inventory.IsOpen(), 1);
    EXPECT_EQ(Queue(), V{"EV_REMOVEWEAPON"});
    EXPECT_EQ(hero->inventory.GetName(), hero->GetName(0));
    hero->CloseInventory();
    EXPECT_EQ(hero->inventory.IsOpen(), 0);

    // A frame time of zero is what stands for the pause, and OpenInventory then returns without
    // opening.
    ztimer.frameTimeFloat = 0;
    hero->OpenInventory(0);
    EXPECT_EQ(hero->inventory.IsOpen(), 0) << "paused";
}

} // namespace
