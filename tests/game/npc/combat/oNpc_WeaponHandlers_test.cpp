// The weapon messages' handlers on the fixture model: drawing and removing in one message
// (standing, and the variant while running), the weapon mode that the draw animation's tag
// switches, deep water and monsters, forced removal, and choosing the weapon or armour to equip.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/script/zParser_Symbol.h"
#include "game/items/oItem.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;
using M = oCMsgWeapon;

// Builds a model with just enough loops and transitions for a one-handed draw and removal, puts
// the character into a world with a sword on the belt, and calls the weapon handlers directly. A
// handler is polled: it gets the same message once a frame until it returns nonzero, and the
// message keeps the chosen animation and the running flag between calls. In a normal draw or
// removal the weapon mode changes partway through a transition, when the event planted by Tag
// fires, so frames have to pass. The fixture keeps a reference to every item it makes, so pointers
// stay comparable while items move between slots and inventory.
struct HandlerTest : ControlTest {
    std::vector<oCItem*> items;

    void SetUp() override {
        ControlTest::SetUp();
        Loops({"S_RUN", "S_WALK", "S_RUNL", "S_1H", "S_1HRUN", "S_1HWALK", "S_1HRUNL", "S_SWIM"});
        Transition("T_RUN_2_1H", "S_1H");
        Transition("T_1H_2_1HRUN", "S_1HRUN");
        Transition("T_1HRUN_2_1H", "S_1H");
        Transition("T_1H_2_RUN", "S_RUN");
        // The moving pair passes 8 where the others take the default; the running test counts on
        // the draw lasting at least five frames.
        Transition("T_MOVE_2_1HMOVE", "S_1HRUNL", 8);
        Transition("T_1HMOVE_2_MOVE", "S_RUN", 8);
        // the hand reaches the hip: the weapon mode follows the tag
        Tag("T_RUN_2_1H", "1H");
        Tag("T_MOVE_2_1HMOVE", "1H");
        // An empty mode in the tag means no weapon, which is how a removal ends at mode none.
        Tag("T_1HRUN_2_1H", "");
        Tag("T_1HMOVE_2_MOVE", "");
        MakeCharacter();
        world = std::make_unique<zCWorld>();
        // The animation events fire only for a character that is in a world; without it the mode
        // would never switch.
        world->AddVob(npc);
        Sword();
        SetFrameTime(40);
    }
    void TearDown() override {
        if (npc && npc->GetHomeWorld()) world->RemoveVob(npc);
        for (oCItem* i : items)
            i->Release();
        ControlTest::TearDown();
    }
    // The animation must already be on the prototype, so this comes after the Transition calls.
    // The event array is replaced, so one call for each animation is enough.
    void Tag(const char* ani, const char* mode) {
        zCModelAni* a = proto->SearchAni(zSTRING(ani));
        a->numAniEvents = 1;
        a->aniEvents = new zCModelAniEvent[1];
        // Early in the transition, so the mode has changed before the animation ends.
        a->aniEvents[0].frameNr = 2;
        a->aniEvents[0].tagString = "DEF_FIGHTMODE";
        a->aniEvents[0].string[0] = mode;
    }
    oCItem* Item(int flags) {
        auto* item = new oCItem;
        item->instanceIndex = 1; // an inventory takes only items of an instance
        item->flags = flags;
        item->amount = 1;
        if (flags & ITM_CAT_ARMOR) item->wear = 1;
        items.push_back(item);
        return item;
    }
    // A one-handed sword on the belt.
    void Sword() {
        // Both slots have to exist before use: the belt holds the sword now, the hand receives it
        // on the draw.
        npc->CreateInvSlot(zSTRING(NPC_NODE_SWORD));
        npc->CreateInvSlot(zSTRING(NPC_NODE_RIGHTHAND));
        npc->PutInSlot(zSTRING(NPC_NODE_SWORD), Item(ITM_CAT_NF | 0x4000), 1);
    }
    // Runs a handler once per frame until it finishes; the frames it took (-1: never).
    int Run(const std::function<int(M*)>& handler, M& msg, int frames = 100) {
        // The handler runs before the frame does, so 0 means it finished on the first call with no
        // time passed.
        for (int i = 0; i < frames; ++i) {
            if (handler(&msg)) return i;
            Frame(40);
        }
        return -1;
    }
};

TEST_F(HandlerTest, DrawingWhileStandingRunsBothPhasesIntoTheArmedStand) {
    M msg(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_DrawWeapon(m); }, msg), 0);
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_1HS) << "the draw animation's tag switched the mode";
    // Standing goes through T_RUN_2_1H to S_1H, then through T_1H_2_1HRUN to S_1HRUN. The last
    // loop alone on the layer shows that both phases have ended.
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1HRUN"});
    EXPECT_EQ(ai->wmodeLast, NPC_WEAPON_1HS);
    EXPECT_EQ(ai->weaponMode, 2) << "the handler's own second phase leaves the phase number";
    EXPECT_EQ(ai->GetActionMode(), C::ANI_ACTION_NORMAL);
    EXPECT_FALSE(msg.duringRun);
    // already armed: finished at once, nothing started
    M again(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0);
    EXPECT_EQ(npc->EV_DrawWeapon(&again), 1);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1HRUN"});

    // in one message the armed stand counts among the moves: the moving removal plays
    M remove(M::EV_REMOVEWEAPON, 0, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_RemoveWeapon(m); }, remove), 0);
    EXPECT_TRUE(remove.duringRun);
    EXPECT_EQ(remove.ani, Id("T_1HMOVE_2_MOVE"));
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_NONE);
    // The mode is already none here, while the layer may still be on its way back to S_RUN.
    Settle("S_RUN");
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_RUN"});
    M none(M::EV_REMOVEWEAPON, 0, 0);
    EXPECT_EQ(npc->EV_RemoveWeapon(&none), 1) << "nothing to remove";
}

TEST_F(HandlerTest, TheTwoPhaseMessagesDrawAndRemoveThroughTheHoldPose) {
    M draw1(M::EV_DRAWWEAPON1, NPC_WEAPON_1HS, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_DrawWeapon1(m); }, draw1), 0);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1H"});
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_1HS);
    // This message names no weapon. The second phase finds T_1H_2_1HRUN from the mode that the
    // first phase left behind.
    M draw2(M::EV_DRAWWEAPON2, 0, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_DrawWeapon2(m); }, draw2), 0);
    EXPECT_EQ(draw2.ani, Id("T_1H_2_1HRUN"));
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1HRUN"});

    M remove1(M::EV_REMOVEWEAPON1, 0, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_RemoveWeapon1(m); }, remove1), 0);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_1H"});
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_NONE) << "the tag put the sword back";
    // The mode is already none while the hold pose still plays, so this phase has to leave S_1H
    // without a drawn weapon to go by.
    M remove2(M::EV_REMOVEWEAPON2, 0, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_RemoveWeapon2(m); }, remove2), 0);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_RUN"});
    // A finished removal leaves 1 where a finished draw leaves 2.
    EXPECT_EQ(ai->weaponMode, 1);
    EXPECT_EQ(ai->wmodeSelect, 0);
}

TEST_F(HandlerTest, DrawingWhileRunningPlaysTheMovingDrawAndEndsWithIt) {
    // The run has to be playing before the first call, since that call chooses between the
    // standing and the moving draw.
    model->StartAni(zSTRING("S_RUNL"), 0);
    M msg(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0);
    // The first call is made by hand to look at the choice it stored; Run then goes on with the
    // same message.
    EXPECT_EQ(npc->EV_DrawWeapon(&msg), 0);
    EXPECT_TRUE(msg.duringRun);
    EXPECT_EQ(msg.ani, Id("T_MOVE_2_1HMOVE"));
    EXPECT_TRUE(Plays("T_MOVE_2_1HMOVE"));
    const int frames = Run([&](M* m) { return npc->EV_DrawWeapon(m); }, msg);
    EXPECT_GE(frames, 5) << "finished only when the animation ended";
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_1HS);
}

TEST_F(HandlerTest, NobodyDrawsInDeepWaterAndMonstersFinishEveryRemoval) {
    Water(2, 150);
    M draw(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0);
    // A refusal also counts as finished: 1 comes back although nothing was drawn.
    EXPECT_EQ(npc->EV_DrawWeapon(&draw), 1);
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_NONE);
    Water(0, -10);

    npc->trueGuild = 34; // neither human nor orc
    // Set directly, with no draw played. The value must outlive all four handlers, which shows
    // that they finish without touching the weapon.
    npc->fightMode = NPC_WEAPON_1HS;
    for (auto sub : {M::EV_REMOVEWEAPON, M::EV_REMOVEWEAPON1, M::EV_REMOVEWEAPON2, M::EV_FORCEREMOVEWEAPON}) {
        SCOPED_TRACE(sub);
        M msg(sub, 0, 0);
        const int done = sub == M::EV_REMOVEWEAPON    ? npc->EV_RemoveWeapon(&msg)
                         : sub == M::EV_REMOVEWEAPON1 ? npc->EV_RemoveWeapon1(&msg)
                         : sub == M::EV_REMOVEWEAPON2 ? npc->EV_RemoveWeapon2(&msg)
                                                      : npc->EV_ForceRemoveWeapon(&msg);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_1HS);
    }
}

TEST_F(HandlerTest, ForcedRemovalEmptiesTheHandsAtOnceAndKeepsSwimming) {
    M draw(M::EV_DRAWWEAPON, NPC_WEAPON_1HS, 0);
    ASSERT_GE(Run([&](M* m) { return npc->EV_DrawWeapon(m); }, draw), 0);
    oCItem* sword = npc->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
    ASSERT_NE(sword, nullptr) << "the drawn sword is in the hand";
    // something else in the other hand
    oCItem* apple = Item(0);
    npc->CreateInvSlot(zSTRING(NPC_NODE_LEFTHAND));
    npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), apple, 0);
    // Set by hand, because a forced removal could otherwise put the character back into a walking
    // mode unnoticed.
    ai->walkMode = C::ANI_WALKMODE_SWIM;
    M force(M::EV_FORCEREMOVEWEAPON, 0, 0);
    EXPECT_EQ(npc->EV_ForceRemoveWeapon(&force), 1);
    EXPECT_EQ(npc->GetWeaponMode(), NPC_WEAPON_NONE);
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND)), nullptr);
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_SWORD)), sword) << "the sword went back to the belt";
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_LEFTHAND)), nullptr);
    EXPECT_NE(npc->inventory.IsIn(apple, 1), nullptr) << "what the hands held went into the inventory";
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_SWIM) << "the swimmer swims on";
}

TEST_F(HandlerTest, TheBestWeaponOrArmourIsTheFirstUsableInInventoryOrder) {
    oCItem* weak = Item(ITM_CAT_NF | 0x4000);
    oCItem* strong = Item(ITM_CAT_NF | 0x4000);
    // Makes this sword clearly better than the weak one, so that a choice by damage would show up
    // as a failure.
    strong->damage[oEDamageIndex_Edge] = 50;
    oCItem* coat = Item(ITM_CAT_ARMOR);
    oCItem* bow = Item(ITM_CAT_FF | 0x80000); // no arrows
    // Takes the fixture's own sword off the belt, so that it does not stand in as the equipped
    // weapon.
    npc->PutInSlot(zSTRING(NPC_NODE_SWORD), nullptr, 1);
    for (oCItem* i : {bow, weak, strong, coat})
        npc->PutInInv(i);
    struct Case {
        const char* what;
        M::TWeaponSubType sub;
        // The item category to choose from; the armour message passes 0 and still finds the coat.
        int kind;
        oCItem* equipped;
    };
    const Case cases[] = {
        {"another kind does nothing", M::EV_EQUIPBESTWEAPON, ITM_CAT_ARMOR, nullptr},
        {"a bow without arrows is passed over", M::EV_EQUIPBESTWEAPON, ITM_CAT_FF, nullptr},
        {"melee: the first, not the strongest", M::EV_EQUIPBESTWEAPON, ITM_CAT_NF, weak},
        {"armour", M::EV_EQUIPBESTARMOR, 0, coat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        M msg(c.sub, c.kind, 0);
        // Starts from an empty table, so the call below works only if InstallWeaponHandlers has
        // entered this subtype.
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallWeaponHandlers();
        EXPECT_EQ(oNpcMessageHandlers.weapon[c.sub](npc, &msg), 1);
        // All rows act on one character, so what an earlier row equipped stays on: the weak sword
        // from the melee row is still active when the coat is put on.
        for (oCItem* i : {bow, weak, strong, coat})
            EXPECT_EQ(i->HasFlag(ITM_FLAG_ACTIVE),
                      i == c.equipped || (i == weak && c.sub == M::EV_EQUIPBESTARMOR))
                << "item "
                << (i == bow      ? "bow"
                    : i == weak   ? "weak"
                    : i == strong ? "strong"
                                  : "coat");
    }
    // The table is global, so the handlers are taken out again for whatever runs next.
    oNpcMessageHandlers = oTNpcMessageHandlers{};
}

TEST_F(HandlerTest, EquippingArmourByNameNeedsAnInventoryItemOfThatInstance) {
    Compile("CLASS C_ITEM { VAR INT VALUE; };\nINSTANCE ITAR_COAT (C_ITEM) {};\nINSTANCE ITAR_NONE (C_ITEM) "
            "{};\n");
    oCItem* coat = Item(ITM_CAT_ARMOR);
    // Replaces the placeholder index from Item, so that the script name leads to this coat.
    coat->instanceIndex = parser.GetIndex("ITAR_COAT");
    npc->PutInInv(coat);
    M unknown(M::EV_EQUIPARMOR, 0, 0);
    // The script knows this instance but no item in the inventory has it; the handler finishes all
    // the same and equips nothing.
    unknown.SetObjectName("ITAR_NONE");
    EXPECT_EQ(npc->EV_EquipArmor(&unknown), 1);
    EXPECT_FALSE(coat->HasFlag(ITM_FLAG_ACTIVE));
    M known(M::EV_EQUIPARMOR, 0, 0);
    known.SetObjectName("ITAR_COAT");
    EXPECT_EQ(npc->EV_EquipArmor(&known), 1);
    EXPECT_TRUE(coat->HasFlag(ITM_FLAG_ACTIVE));
    // Taking armour off needs no name: the message carries none, and the worn coat is the one that
    // loses its active flag.
    M off(M::EV_UNEQUIPARMOR, 0, 0);
    EXPECT_EQ(npc->EV_UnequipArmor(&off), 1);
    EXPECT_FALSE(coat->HasFlag(ITM_FLAG_ACTIVE));
}

} // namespace
