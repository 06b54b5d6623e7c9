// The equipment, look and item-handling AI built-ins through the interpreter on characters in a
// world: what each queues on self (sub-type, target, mode, names), that nothing is queued for a
// missing character or item and which warning says so, the instance names of int item arguments
// (the global ITEM among them), and the drop that takes the item out of the inventory at once.

#include "tests/game/externals/npc_builtins_fixture.h"

#include <sstream>

using npcbuiltins::NpcBuiltinsTest;

namespace {

using V = std::vector<std::string>;

// One built-in call and the messages it must leave, in queue order. An empty list means that the
// call queues nothing.
struct Row {
    // The text also serves as a key: the overlay test finds a row by comparing it, so a change
    // here must be made there too.
    const char* call; // the statement, run in a function of its own
    V queued;         // on a
};

// Self is a at the origin, other is b at (0, 0, 300); a's sound position is (50, 0, -70).
const Row kQueues[] = {
    {"AI_EquipBestMeleeWeapon(a)", {"EV_EQUIPBESTWEAPON mode 2"}},
    {"AI_EquipBestRangedWeapon(a)", {"EV_EQUIPBESTWEAPON mode 4"}},
    {"AI_EquipBestArmor(a)", {"EV_EQUIPBESTARMOR mode 0"}},
    {"AI_UnequipWeapons(a)", {"EV_UNEQUIPWEAPONS mode 0"}},
    {"AI_UnequipArmor(a)", {"EV_UNEQUIPARMOR mode 0"}},
    {"AI_EquipArmor(a, ItAr_Fixture)", {"EV_EQUIPARMOR mode 0 name ITAR_FIXTURE"}},
    {"AI_ReadyMeleeWeapon(a)", {"EV_DRAWWEAPON mode 1"}},
    {"AI_ReadyRangedWeapon(a)", {"EV_DRAWWEAPON mode 5"}},
    {"AI_TurnAway(a, b)", {"EV_TURNAWAY vob FIX_OTHER pos 0,0,300"}},
    {"AI_TurnToNPC(a, b)", {"EV_TURNTOVOB vob FIX_OTHER pos 0,0,300"}},
    {"AI_WhirlAround(a, b)", {"EV_WHIRLAROUND vob FIX_OTHER pos 0,0,300"}},
    {"AI_WhirlAroundToSource(a)", {"EV_WHIRLAROUND pos 50,0,-70"}},
    {"AI_TurnToSound(a)", {"EV_TURNTOPOS pos 50,0,-70"}},
    {"AI_CanSeeNpc(a, b, ZS_Seen)", {"EV_CANSEENPC vob FIX_OTHER pos 0,0,300 mode #ZS_SEEN"}},
    {"AI_QuickLook(a, b)", {"EV_QUICKLOOK vob FIX_OTHER"}},
    {"AI_LookAtNpc(a, b)", {"EV_LOOKAT vob FIX_OTHER"}},
    {"AI_LookAt(a, \"WP_TOWER\")", {"EV_LOOKAT name WP_TOWER"}},
    {"AI_StopLookAt(a)", {"EV_STOPLOOKAT"}},
    {"AI_PointAtNpc(a, b)", {"EV_POINTAT vob FIX_OTHER"}},
    {"AI_PointAt(a, \"WP_TOWER\")", {"EV_POINTAT name WP_TOWER"}},
    {"AI_StopPointAt(a)", {"EV_STOPPOINTAT"}},
    {"AI_TakeItem(a, thing)",
     {"EV_GOTOVOB vob ITFO_BREAD pos 100,0,100", "EV_TURNTOVOB vob ITFO_BREAD pos 100,0,100",
      "EV_TAKEVOB vob ITFO_BREAD state -1"}},
    {"AI_UseItem(a, ItFo_Bread)", {"EV_USEITEM scheme ITFO_BREAD state -1"}},
    {"AI_UseItemToState(a, ItFo_Bread, 2)", {"EV_USEITEMTOSTATE scheme ITFO_BREAD state 2"}},
    {"AI_UseItem(a, item)", {"EV_USEITEM scheme ITMW_AXE state -1"}},
    {"AI_EquipArmor(a, item)", {"EV_EQUIPARMOR mode 0 name ITMW_AXE"}},
    {"AI_UseItem(a, 99999)", {}},
    {"AI_EquipArmor(a, 99999)", {}},
};

// A missing character or item: nothing queued on anyone, and the warnings that say why.
struct Refusal {
    const char* call;
    // Complete warnings in the order printed, without the line that names the calling function.
    V warnings;
};
// A warning names the script variable passed, in capitals, not its value. Built-ins that also take
// a name or an item add a second line with it, and an item index without a symbol, such as 99999,
// is printed as [UNKNOWN].
const Refusal kRefusals[] = {
    {"AI_EquipBestArmor(noNpc)", {"C: SCRIPT: AI_EquipBestArmor(): illegal param: \"NONPC\" is NULL."}},
    {"AI_TurnToNPC(a, noNpc)", {"C: SCRIPT: AI_TurnToNPC(): illegal param: \"NONPC\" is NULL."}},
    {"AI_LookAtNpc(noNpc, b)", {"C: SCRIPT: AI_LookAtNpc(): illegal param: \"NONPC\" is NULL."}},
    {"AI_CanSeeNpc(a, thing, ZS_Seen)",
     {"C: SCRIPT: AI_CanSeeNpc(): illegal param: \"THING\" is an item and not a npc. "}},
    {"AI_TakeItem(a, noItem)", {"C: SCRIPT: AI_TakeItem(): illegal param: \"NOITEM\" is NULL."}},
    {"AI_TakeItem(a, b)", {"C: SCRIPT: AI_TakeItem(): illegal param: \"B\" is invalid (bug? -> contact me!). "}},
    {"AI_PointAt(noNpc, \"WP_TOWER\")",
     {"C: SCRIPT: AI_PointAt(): illegal param: \"NONPC\" is NULL.", "C: SCRIPT: ... name: WP_TOWER"}},
    {"AI_UseItem(noNpc, 99999)",
     {"C: SCRIPT: AI_UseItem(): illegal param: \"NONPC\" is NULL.", "C: SCRIPT: ... item-name: [UNKNOWN]"}},
    {"AI_UseItemToState(noNpc, ItFo_Bread, 1)",
     {"C: SCRIPT: AI_UseItemToState(): illegal param: \"NONPC\" is NULL.", "C: SCRIPT: ... item-name: ITFO_BREAD"}},
    {"AI_DropItem(noNpc, ItFo_Bread)", {"C: SCRIPT: AI_DropItem(): illegal param: \"NONPC\" is NULL."}},
};

// Builds the script from the two tables: row n of kQueues becomes function Qn, row n of kRefusals
// Rn. The tests count through the tables the same way, so rows can be added or moved without
// renumbering, as long as both sides go in table order.
std::string Script() {
    std::ostringstream s;
    s << "func void ZS_Seen() {};\n";
    int i = 0;
    for (const Row& r : kQueues) s << "func void Q" << i++ << "() { " << r.call << "; };\n";
    i = 0;
    for (const Refusal& r : kRefusals) s << "func void R" << i++ << "() { " << r.call << "; };\n";
    // Packs two results into one number: the tens hold the call with a valid character, the units
    // the one without.
    s << "var int bestResult;\n"
         "func void Best() { bestResult = AI_EquipBestMeleeWeapon(a) * 10 + AI_EquipBestRangedWeapon(noNpc); };\n"
         "func void DropBread() { AI_DropItem(a, ItFo_Bread); };\n"
         "func void DropAxe() { AI_DropItem(a, ItMw_Axe); };\n"
         "func void DropBound() { AI_DropItem(a, item); };\n";
    return s.str();
}

// Binds one item for each way a script passes them: thing as an item variable, and the global
// ITEM, from which int item arguments take the instance. The fixture keeps its own reference to
// both and gives it back in TearDown.
struct EquipBuiltins : NpcBuiltinsTest {
    oCItem* bread = nullptr; // in the world at (100, 0, 100), bound to thing
    oCItem* axe = nullptr;   // not in the world, bound to ITEM
    void SetUp() override {
        ItemTest::SetUp();
        Start(Script());
        // The position the rows for AI_WhirlAroundToSource and AI_TurnToSound expect in their
        // messages.
        a->soundPosition = zVEC3(50, 0, -70);
        bread = new oCItem(Index("ITFO_BREAD"), 1);
        world->AddVob(bread);
        // AI_TakeItem copies this position into its walk and turn messages, so the table's
        // 100,0,100 depends on it.
        bread->SetPositionWorld(zVEC3(100, 0, 100));
        axe = new oCItem(Index("ITMW_AXE"), 1);
        parser.SetInstance(zSTRING("THING"), bread);
        parser.SetInstance(zSTRING("ITEM"), axe);
    }
    void TearDown() override {
        // The queue goes first, because its messages still point to the items released below.
        ClearQueue(a);
        parser.SetInstance(zSTRING("THING"), nullptr);
        parser.SetInstance(zSTRING("ITEM"), nullptr);
        // The bread is taken out only if it still has a world. Its release comes afterwards, while
        // the fixture's reference still keeps it alive.
        if (bread->GetHomeWorld()) world->RemoveVob(bread);
        bread->Release();
        axe->Release();
        NpcBuiltinsTest::TearDown();
    }
};

TEST_F(EquipBuiltins, EachQueuesItsMessagesOnSelfWithTheirTargetsAndModes) {
    // The index of ZS_Seen is known only once the script is parsed, so the table holds the
    // placeholder #ZS_SEEN. Its 8 characters are replaced by the number alone: with index 123,
    // "mode #ZS_SEEN" becomes "mode 123".
    const std::string seen = "#" + std::to_string(Index("ZS_SEEN"));
    int i = 0;
    for (const Row& r : kQueues) {
        SCOPED_TRACE(r.call);
        V want = r.queued;
        for (std::string& w : want)
            if (auto at = w.find("#ZS_SEEN"); at != std::string::npos) w.replace(at, 8, seen.substr(1));
        Call(("Q" + std::to_string(i++)).c_str());
        EXPECT_EQ(Queue(a), want);
        EXPECT_TRUE(Queue(b).empty()) << "only self is told";
        // Without this the next row would also find the messages of this one.
        ClearQueue(a);
    }
    // Counted over the whole table, so the two rows with item 99999 are covered as well: with a
    // valid character an unknown item is passed over silently.
    EXPECT_EQ(Count("C: SCRIPT:"), 0) << "valid arguments give no warning";
}

// An overlay message does not hold up the messages behind it. Looking and pointing are overlays,
// while the two stops and the turn to a character are ordinary messages.
TEST_F(EquipBuiltins, TheLookAndPointMessagesRunBesideTheQueueAndTheirStopsWaitTheirTurn) {
    struct Case {
        const char* call;
        bool overlay;
    } cases[] = {{"AI_LookAtNpc(a, b)", true},  {"AI_QuickLook(a, b)", true},    {"AI_PointAt(a, \"WP_TOWER\")", true},
                 {"AI_StopLookAt(a)", false},   {"AI_StopPointAt(a)", false},    {"AI_TurnToNPC(a, b)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        int i = 0;
        // Finds the row's number by its text, which must match the table to the letter, since the
        // number picks the Q function to call.
        for (const Row& r : kQueues) {
            if (std::string(r.call) == c.call) break;
            ++i;
        }
        Call(("Q" + std::to_string(i)).c_str());
        zCEventManager* em = a->GetEM(1);
        ASSERT_EQ(em->GetNumMessages(), 1);
        EXPECT_EQ(em->GetEventMessage(0)->IsOverlay() != 0, c.overlay);
        ClearQueue(a);
    }
}

TEST_F(EquipBuiltins, AMissingCharacterOrItemQueuesNothingAndSaysWhy) {
    // Two loaves, so that the refused AI_DropItem at the table's end would have something to take.
    Give(a, "ITFO_BREAD", 2);
    int i = 0;
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.call);
        // Throws away what was logged so far, so that the lines taken after the call are its own.
        TakeLines();
        Call(("R" + std::to_string(i++)).c_str());
        EXPECT_TRUE(Queue(a).empty());
        EXPECT_TRUE(Queue(b).empty());
        V warnings;
        for (const std::string& l : TakeLines())
            if (l.find("C: SCRIPT:") != std::string::npos && l.find("last parser func-name") == std::string::npos)
                warnings.push_back(l.substr(l.find("C: SCRIPT:")));
        EXPECT_EQ(warnings, r.warnings);
    }
    // Asks for the full amount of 2; with a single loaf dropped this would give null.
    EXPECT_NE(a->IsInInv(Index("ITFO_BREAD"), 2), nullptr) << "no drop without self";
}

TEST_F(EquipBuiltins, TheEquipBestBuiltinsGiveWhetherTheRequestWasQueued) {
    Call("BEST");
    int best = -1;
    parser.GetSymbol(zSTRING("BESTRESULT"))->GetValue(best, 0);
    // 1 * 10 + 0: the melee request for a was queued, the ranged one for the missing character was
    // not.
    EXPECT_EQ(best, 10);
}

TEST_F(EquipBuiltins, ADropTakesTheItemOutAtOnceAndQueuesOnlyTheDrop) {
    Call("DROPBREAD");
    EXPECT_TRUE(Queue(a).empty()) << "nothing carried, nothing queued";

    Give(a, "ITFO_BREAD", 3);
    Call("DROPBREAD");
    ASSERT_EQ(Queue(a).size(), 1u);
    EXPECT_EQ(Queue(a)[0].rfind("EV_DROPVOB vob ITFO_BREAD", 0), 0u) << Queue(a)[0];
    oCItem* stack = a->IsInInv(Index("ITFO_BREAD"), 1);
    ASSERT_NE(stack, nullptr);
    // Of the 3 loaves, 2 stay in the stack and 1 goes into the message as an item of its own, so
    // the inventory is right even before the character plays the drop.
    EXPECT_EQ(stack->amount, 2) << "one fewer before the drop is carried out";
    // The cast is unchecked and relies on the message having been identified as EV_DROPVOB above.
    auto* drop = static_cast<oCMsgManipulate*>(a->GetEM(1)->GetEventMessage(0));
    EXPECT_EQ(static_cast<oCItem*>(drop->targetVob)->amount, 1);
    EXPECT_NE(drop->targetVob, stack);
    ClearQueue(a);

    // the global ITEM stands for the instance of the item bound to it
    oCItem* carried = Give(a, "ITMW_AXE");
    // This axe is a different object from the one bound to ITEM. The built-in takes only the
    // instance from the bound one and looks for it in the inventory, where this one lies.
    ASSERT_NE(carried, nullptr);
    Call("DROPBOUND");
    EXPECT_EQ(Queue(a), (V{"EV_DROPVOB vob ITMW_AXE state -1"}));
    // A single item leaves no stack behind, so the inventory finds nothing.
    EXPECT_EQ(a->IsInInv(Index("ITMW_AXE"), 1), nullptr);
    ClearQueue(a);
}

} // namespace
