// The trade manager over compiled "C_ITEMREACT" instances: the modules in reverse script order
// with their defaults, which module a character's exchange finds for an item, the bindings the
// search leaves, and the reaction with the amount received.

#include "tests/game/npc/npc_fixture.h"

#include "game/items/oTradeManager.h"

#include <climits>

using npctest::NpcTest;

namespace {

// The two reaction functions differ in result, 0 against 7, and only React_Count leaves a trace in
// the counter. A test can thus see which one ran and that its value was passed on.
const char* const kReactions = R"(
instance It_Bread (C_ITEM) { mainflag = ITEM_KAT_FOOD; flags = ITEM_MULTI; };
instance It_Axe (C_ITEM) { mainflag = ITEM_KAT_NF; };
instance It_Rune (C_ITEM) { mainflag = ITEM_KAT_RUNE; };
var int reactions;
var int lastReceived;
func int React_Keep() { return 0; };
func int React_Count() { reactions += 1; return 7; };
// offerAmount tells the modules apart
instance React_BreadEarly (C_ITEMREACT) { reactNpc = NPC_PLAIN; acceptInstance = It_Bread; offerInstance = It_Axe; offerAmount = 1; reactionFunc = React_Keep; };
instance React_BreadLate (C_ITEMREACT) { reactNpc = NPC_PLAIN; acceptInstance = It_Bread; offerInstance = It_Axe; offerAmount = 2; reactionFunc = React_Count; };
instance React_Food (C_ITEMREACT) { reactNpc = NPC_MAGE; acceptCategory = ITEM_KAT_FOOD | ITEM_KAT_RUNE; offerAmount = 3; };
instance React_AxeOnly (C_ITEMREACT) { reactNpc = NPC_WRITER; acceptInstance = It_Axe; acceptCategory = ITEM_KAT_FOOD; offerAmount = 4; };
instance React_Nothing (C_ITEMREACT) { reactNpc = NPC_IMMORTAL; };
)";

// The manager collects its modules from the parser when it is constructed, so the scripts have to
// be compiled first.
struct TradeManager : NpcTest {
    oCTradeManager* trade = nullptr;
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kReactions);
        trade = new oCTradeManager(&parser);
    }
    void TearDown() override {
        delete trade;
        // A search leaves these script names bound to objects of the test. They are unbound before
        // the base class tears down, so no binding outlives its object.
        for (const char* name : {"SELF", "OTHER", "ITEM"}) parser.SetInstance(zSTRING(name), nullptr);
        NpcTest::TearDown();
    }
    int Index(const char* name) const { return parser.GetIndex(zSTRING(name)); }
    // Reads element 0 of a script integer. The name must exist, as the symbol is used without a
    // check.
    int Var(const char* name) const {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v, 0);
        return v;
    }
};

TEST_F(TradeManager, TheModulesComeInReverseScriptOrderWithTheirDefaults) {
    ASSERT_EQ(trade->GetNumModules(), 5);
    EXPECT_EQ(Count("U:TRADE: 5 ItemReactModules found."), 1);
    oCItemReactModule* first = trade->GetFirstModule();
    // The list starts with React_Nothing, the last instance in the script. It sets only reactNpc,
    // which makes it the one to read the defaults from.
    EXPECT_EQ(first->GetNpcInstance(), Index("NPC_IMMORTAL")) << "the one declared last";
    // what its initialiser left alone keeps the defaults
    EXPECT_EQ(first->offerInstance, -1);
    EXPECT_EQ(first->offerAmount, 0);
    EXPECT_EQ(first->acceptCategory, 0);
    EXPECT_EQ(first->acceptInstance, -1);
    EXPECT_EQ(first->receivedAmount, 0);
    EXPECT_EQ(first->reactionFunc, -1);
    // Seven integers of 4 bytes: the character, the offered instance and amount, the accepted
    // category and instance, the received amount and the function. A new script field changes this
    // size.
    EXPECT_EQ(oCItemReactModule::GetDataSize(), 28);
    EXPECT_EQ(Count("size not compatible"), 0);

    // Without a parser there is nothing to collect, and the manager is simply empty.
    oCTradeManager none(nullptr);
    EXPECT_EQ(none.GetNumModules(), 0);
}

TEST_F(TradeManager, AnExchangeFindsTheReactorsModuleThatAcceptsTheItem) {
    oCNpc* hero = New("NPC_PLAIN");
    // Modules are recognised by their offerAmount. Bread for NPC_PLAIN fits the modules with 1 and
    // 2, and the 2 is found because the search meets the later declaration first.
    const struct {
        const char* reactor;
        const char* item;
        int itemFlags; // 0: the instance's own
        int module;    // its offerAmount; -1: none
    } cases[] = {
        {"NPC_PLAIN", "IT_BREAD", 0, 2},          // two modules take it: the later one
        {"NPC_PLAIN", "IT_AXE", 0, -1},           // not the instance asked for
        {"NPC_MAGE", "IT_BREAD", 0, 3},           // by category
        {"NPC_MAGE", "IT_RUNE", 0, 3},            // another bit of the mask
        {"NPC_MAGE", "IT_AXE", 0, -1},            // no common category
        {"NPC_WRITER", "IT_AXE", 0, 4},           // by instance
        {"NPC_WRITER", "IT_BREAD", 0, -1},        // an instance module ignores its category
        {"NPC_IMMORTAL", "IT_BREAD", 0, -1},      // no instance and no category: nothing
        {"NPC_MAGE", "IT_AXE", INT_MIN | 0x20, 3}, // the magic bit with a common bit
    };
    for (const auto& c : cases) {
        oCNpc* reactor = New(c.reactor);
        auto* item = new oCItem(Index(c.item), 1);
        // Only the last row replaces the flags. The axe shares no bit with the mage's mask by its
        // own flags, but with 0x20 added it is accepted, and the sign bit set beside it does not
        // spoil the match.
        if (c.itemFlags) item->flags = c.itemFlags;
        oCItemReactModule* m = trade->GetModule(hero, reactor, item);
        EXPECT_EQ(m ? m->offerAmount : -1, c.module) << c.reactor << " " << c.item;
        // The bindings are checked for every row, so they hold as well when no module was found.
        EXPECT_EQ(parser.GetSymbol(zSTRING("SELF"))->GetInstanceAdr(), reactor) << "left bound";
        EXPECT_EQ(parser.GetSymbol(zSTRING("OTHER"))->GetInstanceAdr(), hero);
        EXPECT_EQ(parser.GetSymbol(zSTRING("ITEM"))->GetInstanceAdr(), item);
        // Unbound before the release, or the script's ITEM would point to a destroyed object.
        parser.SetInstance(zSTRING("ITEM"), nullptr);
        item->Release();
    }
}

TEST_F(TradeManager, TheMagicCategoryBitAloneIsAccepted) {
    oCItemReactModule magic;
    magic.acceptCategory = INT_MIN;
    // The common bits here are INT_MIN itself, a negative number. The test must therefore be for
    // nonzero; asking for more than 0 would refuse it.
    EXPECT_EQ(magic.Conditions(0, INT_MIN), 1) << "bit 31 is a category like the others";
    EXPECT_EQ(magic.Conditions(0, 0x20), 0);
    // Once an instance is set it alone decides: 5 passes without any category, and 6 fails
    // although its category matches.
    magic.acceptInstance = 5;
    EXPECT_EQ(magic.Conditions(5, 0), 1);
    EXPECT_EQ(magic.Conditions(6, INT_MIN), 0);
}

TEST_F(TradeManager, TheReactionRunsWithTheAmountReceivedAndGivesItsResult) {
    oCNpc* hero = New("NPC_PLAIN");
    oCNpc* plain = New("NPC_PLAIN");
    auto* bread = new oCItem(Index("IT_BREAD"), 5);
    // Finds React_BreadLate, which is where the amount of 2 and the result of 7 below come from.
    oCItemReactModule* m = trade->GetModule(hero, plain, bread);
    ASSERT_NE(m, nullptr);
    int instance = 0, amount = 0;
    m->GetOfferedInstance(instance, amount);
    EXPECT_EQ(instance, Index("IT_AXE"));
    EXPECT_EQ(amount, 2);
    EXPECT_EQ(m->StartReaction(5), 7);
    EXPECT_EQ(m->receivedAmount, 5);
    EXPECT_EQ(Var("REACTIONS"), 1);

    // The mage's module takes the bread by category and names no function. The received amount is
    // still stored, so a result of 0 does not mean that the module was left untouched.
    oCNpc* mage = New("NPC_MAGE");
    oCItemReactModule* noFunc = trade->GetModule(hero, mage, bread);
    ASSERT_NE(noFunc, nullptr);
    EXPECT_EQ(noFunc->StartReaction(2), 0) << "no reaction function: no exchange";
    EXPECT_EQ(noFunc->receivedAmount, 2);
    // The last search bound ITEM to the bread, so the binding goes first and the reference after
    // it.
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    bread->Release();
}

} // namespace
