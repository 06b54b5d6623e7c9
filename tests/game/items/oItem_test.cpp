// Items over their "C_ITEM" instances: the block's layout, binding, the queries, splitting and
// the archive in level files and save games.

#include "tests/game/items/item_fixture.h"

#include "engine/base/zArchiver.h"
#include "game/items/oAIVobMove.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/support/oSessionServiceDouble.h"

#include <climits>

using itemtest::ItemTest;
using itemtest::Ref;

namespace {

TEST_F(ItemTest, TheCompiledClassLiesOverTheItemsBlockMemberByMember) {
    // The offsets count from the start of the script block, and the gaps between them fix the
    // width of each member. TEXT at 340 and COUNT at 460 leave 120 bytes, room for six strings of
    // 20 bytes, the same width as NAME from 4 to 24. DAMAGE at 76 and PROTECTION at 112 each span
    // 32 bytes, or eight ints. Inserting or resizing a native field shifts the ones behind it, and
    // the script would then write into the wrong member.
    Compile();
    const struct {
        const char* member;
        int offset;
    } cases[] = {{"AUX0", 0},
                 {"NAME", 4},
                 {"AUXTEXT", 24},
                 {"HITPOINTS", 44},
                 {"HITPOINTSMAX", 48},
                 {"MAINFLAG", 52},
                 {"FLAGS", 56},
                 {"WEIGHT", 60},
                 {"VALUE", 64},
                 {"DAMAGETYPE", 68},
                 {"DAMAGETOTAL", 72},
                 {"DAMAGE", 76},
                 {"WEARSLOT", 108},
                 {"PROTECTION", 112},
                 {"HEALAMOUNT", 144},
                 {"USEATTRIBUTE", 148},
                 {"USEMINIMUM", 160},
                 {"EFFECTATTRIBUTE", 172},
                 {"EFFECTVALUE", 184},
                 {"AUX196", 196},
                 {"EQUIPFUNC", 200},
                 {"UNEQUIPFUNC", 204},
                 {"STATEEFFECTFUNC", 208},
                 {"OWNERNPC", 224},
                 {"OWNERGUILD", 228},
                 {"DISGUISEGUILD", 232},
                 {"VISUAL", 236},
                 {"VISUALCHANGE", 256},
                 {"VISUALCHANGETEXTURE", 276},
                 {"SCHEMENAME", 280},
                 {"MATERIAL", 300},
                 {"MUNITION", 304},
                 {"SPELL", 308},
                 {"RANGE", 312},
                 {"CASTINGSKILL", 316},
                 {"DESCRIPTION", 320},
                 {"TEXT", 340},
                 {"COUNT", 460},
                 {"INVZBIAS", 484},
                 {"INVROTX", 488},
                 {"INVROTY", 492},
                 {"INVROTZ", 496},
                 {"INVANIMATE", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        zCPar_Symbol* sym = parser.GetSymbol(zSTRING("C_ITEM.") + c.member);
        // The assertion ends the whole test on a missing member, because the next line
        // dereferences the symbol.
        ASSERT_NE(sym, nullptr);
        // A member symbol carries its offset within the whole native object, so the start of the
        // script block is added to the table's figure.
        EXPECT_EQ(sym->GetOffset(), oCItem::kScriptClassOffset + c.offset);
    }
    // For the class symbol itself the same getter gives the size of the block, not a position.
    EXPECT_EQ(parser.GetSymbol(zSTRING("C_ITEM"))->GetOffset(), oCItem::kScriptBlockSize);
    // the script's writes land in the native fields
    Ref<oCItem> axe(new oCItem(Index("ITMW_AXE"), 3));
    EXPECT_EQ(axe->GetName(), "Axe");
    EXPECT_EQ(axe->value, 100);
    // The two threes have different sources: the guild comes from the script instance, the amount
    // from the constructor's second argument.
    EXPECT_EQ(axe->ownerGuild, 3);
    EXPECT_EQ(axe->amount, 3);
    EXPECT_EQ(axe->GetInstanceName(), "ITMW_AXE");
    EXPECT_EQ(axe->GetVobName(), "ITMW_AXE");
    EXPECT_TRUE(axe->HasFlag(ITM_CAT_NF | (1 << 14))) << "the category joins the flags";
}

// The axe has a total of 10 and two damage types, so binding gives each type 10 / 2 = 5.
// ITMW_PRESET ends with 5 and 2, which an even division alone would not give.
TEST_F(ItemTest, BindingSplitsTheTotalDamageAndWarnsOfBarrierDamage) {
    Compile();
    const struct {
        const char* instance;
        int blunt, edge, barrier, warnings;
    } cases[] = {{"ITMW_AXE", 5, 5, 0, 0}, {"ITMW_PRESET", 5, 2, 0, 0}, {"ITMW_BARRIER", 0, 0, 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        // Binding happens in the constructor and may log, so the captured lines are emptied before
        // each item is made. Otherwise a warning could be counted again in a later row.
        lines.clear();
        Ref<oCItem> item(new oCItem(Index(c.instance), 1));
        EXPECT_EQ(item->GetDamageByIndex(1), c.blunt);
        EXPECT_EQ(item->GetDamageByIndex(2), c.edge);
        EXPECT_EQ(item->GetDamageByIndex(0), c.barrier);
        EXPECT_EQ(Count("causes DAM_INDEX_BARRIER damage. Most likely it contains an assignment to DAMAGE "
                        "instead of DAMAGETOTAL !!!"),
                  c.warnings);
    }
    // An item made without an instance is unbound: -1 marks both the instance and the main flag,
    // while the amount already starts at 1.
    Ref<oCItem> empty(new oCItem);
    EXPECT_EQ(empty->mainflag, -1);
    EXPECT_EQ(empty->GetInstance(), -1);
    EXPECT_EQ(empty->amount, 1);
    EXPECT_EQ(empty->GetVobType(), zVOB_TYPE_ITEM);
}

TEST_F(ItemTest, ValueWeightAndConditionFollowTheAmountAndTheHitPoints) {
    Compile();
    Ref<oCItem> item(new oCItem(Index("ITMW_AXE"), 1));
    // The hit point ratio is an integer division done before the multiplication. 99/100 gives 0
    // and wipes out the value, while 200/100 gives 2 and doubles it to 200. A maximum of 0 or
    // below skips the ratio and returns the plain value. In the last row 2000000000 * 3 does not
    // fit an int, so the result stops at INT_MAX.
    const struct {
        int value, hp, hpMax, expected;
    } values[] = {{100, 50, 100, 0},    {100, 99, 100, 0}, {100, 0, 100, 0}, {100, 100, 100, 100},
                  {100, 200, 100, 200}, {100, 50, 0, 100}, {100, 5, -1, 100},
                  {2000000000, 300, 100, INT_MAX}};
    for (const auto& c : values) {
        SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.hpMax));
        item->value = c.value, item->hitp = c.hp, item->maxHitp = c.hpMax;
        EXPECT_EQ(item->GetValue(), c.expected);
    }
    // One piece weighs 2, so three weigh 6. An amount of 0 is weighed as a single piece instead of
    // giving 0.
    const struct { int amount, expected; } weights[] = {{3, 6}, {1, 2}, {0, 2}};
    for (const auto& c : weights) {
        item->amount = c.amount;
        EXPECT_EQ(item->GetWeight(), c.expected) << c.amount;
    }
    // Each row picks one point inside a condition band (5, 12, 50 and 100 percent). The exact
    // thresholds between the bands are not pinned here.
    const struct {
        int hp, hpMax;
        const char* text;
    } status[] = {{100, 100, "like new"}, {5, 100, "broken"}, {50, 100, "scratched"}, {12, 100, "worn out"}};
    for (const auto& c : status) {
        item->hitp = c.hp, item->maxHitp = c.hpMax;
        EXPECT_EQ(item->GetStatus(), c.text) << c.hp;
    }
}

TEST_F(ItemTest, TheQueriesReadTheirFieldsAndGuardTheirIndices) {
    Compile();
    Ref<oCItem> axe(new oCItem(Index("ITMW_AXE"), 1));
    EXPECT_EQ(axe->IsOwnedByNpc(0), 0) << "no owner is nobody's";
    EXPECT_EQ(axe->IsOwnedByGuild(3), 1);
    // Either owner is enough: the guild matches although the character index 0 does not.
    EXPECT_EQ(axe->IsOwned(0, 3), 1);
    EXPECT_EQ(axe->GetSoundMaterial(), SND_MAT_METAL);
    // Both masks select blunt and edge, which hold 5 each. The query by type answers with the
    // figure of a single entry, the query by mode with the sum 5 + 5 = 10.
    EXPECT_EQ(axe->GetDamageByType(2 | 4), 5);
    EXPECT_EQ(axe->GetDamageByMode(2 | 4), 10);
    EXPECT_EQ(axe->GetFullDamage(), 10);
    EXPECT_EQ(axe->IsDeadly(), 0);
    // There are six texts, so 6 is the first index past the end. This and the negative index below
    // yield an empty text and 0 instead of reading neighbouring fields.
    EXPECT_EQ(axe->GetText(6), "");
    EXPECT_EQ(axe->GetCount(-1), 0);
    EXPECT_EQ(axe->GetStateEffectFunc(0), -1);
    // The name is put in upper case and cut at its dot. A dot in first place is left alone, since
    // cutting there would leave nothing of ".ASC".
    const struct {
        const char* in;
        const char* out;
    } changes[] = {{"arm_body.asc", "ARM_BODY"}, {".ASC", ".ASC"}, {"plain", "PLAIN"}};
    for (const auto& c : changes) {
        axe->visualChange = c.in;
        EXPECT_EQ(axe->GetVisualChange(), c.out) << c.in;
    }
    Ref<oCItem> bread(new oCItem(Index("ITFO_BREAD"), 1));
    // The attribute is the return value, and the amount to restore comes back through this
    // reference.
    int amount = 0;
    EXPECT_EQ(bread->GetHealMode(amount), 2) << "the mana entry restores";
    EXPECT_EQ(amount, 6);
    EXPECT_EQ(axe->GetHealMode(amount), 10);
    Ref<oCItem> torch(new oCItem(Index("ITLS_FIXTURE"), 1));
    oCAIVobMove* move = torch->GetAIVobMove();
    EXPECT_TRUE(dynamic_cast<oCAIVobMoveTorch*>(move) != nullptr);
    EXPECT_EQ(torch->GetAIVobMove(), move) << "a second call gives the same AI";
    EXPECT_TRUE(dynamic_cast<oCAIVobMoveTorch*>(axe->GetAIVobMove()) == nullptr);
}

TEST_F(ItemTest, SplittingTakesAPieceOffTheStackOrGivesTheStackItself) {
    Compile();
    oCSessionServiceDouble session;
    // The double creates a single piece, so the amount of 2 found below must have been set by
    // SplitItem itself.
    session.createItem = [](int instance) -> oCItem* { return new oCItem(instance, 1); };
    session.Install();
    Ref<oCItem> stack(new oCItem(Index("ITFO_BREAD"), 5));
    // Asking for the whole stack or more creates nothing and returns the same pointer. The result
    // is therefore compared raw and not put in a second Ref, unlike the new piece further down.
    EXPECT_EQ(stack->SplitItem(5), stack.get());
    EXPECT_EQ(stack->SplitItem(7), stack.get());
    Ref<oCItem> piece(stack->SplitItem(2));
    ASSERT_NE(piece.get(), stack.get());
    EXPECT_EQ(piece->amount, 2);
    EXPECT_EQ(stack->amount, 3);
    EXPECT_EQ(piece->GetInstance(), stack->GetInstance());
    session.Remove();
    EXPECT_EQ(stack->SplitItem(1), stack.get()) << "without a game world the stack stays whole";
}

TEST_F(ItemTest, ManipulationsCountUntilAnHourOfGameTimePassed) {
    Compile();
    // The variable is static so that the lambdas can read it without capturing anything.
    static float now = 0;
    oCSessionServiceDouble session;
    session.getFullTime = [] { return now; };
    session.getPassedTime = [](float since) { return static_cast<int>(now - since); };
    session.Install();
    Ref<oCItem> item(new oCItem(Index("ITFO_BREAD"), 1));
    // The time since the last manipulation decides. At 30 the gap is 30 minutes and the count goes
    // on to 2; at 91 it is 91 - 30 = 61, over an hour, and the count starts again at 1.
    EXPECT_EQ(item->AddManipulation(), 1);
    now = 30;
    EXPECT_EQ(item->AddManipulation(), 2);
    now = 91;
    EXPECT_EQ(item->AddManipulation(), 1) << "61 minutes after the last one";
}

TEST_F(ItemTest, ItemsRoundTripWithTheirInstanceAndOnlySaveGamesKeepAmountAndFlags) {
    Compile();
    for (const auto& enc : {arcfix::kArcEncodings[0], arcfix::kArcEncodings[2]}) {
        for (int saveGame : {0, 1}) {
            SCOPED_TRACE(std::string(enc.name) + (saveGame ? " save game" : " level"));
            Ref<oCItem> item(new oCItem(Index("ITFO_BREAD"), 7));
            item->SetFlag(ITM_FLAG_ACTIVE);
            const std::string bytes = arcfix::WriteToMemory(item.get(), enc.mode, saveGame);
            // Key names can be searched as plain text in the ASCII encoding, so the missing amount
            // in a level file is checked directly there.
            if (enc.mode == zARC_MODE_ASCII) {
                EXPECT_EQ(bytes.find("amount") != std::string::npos, saveGame == 1);
            }
            Ref<oCItem> back(dynamic_cast<oCItem*>(arcfix::ReadFromMemory(bytes)));
            ASSERT_NE(back.get(), nullptr);
            EXPECT_EQ(back->GetInstanceName(), "ITFO_BREAD");
            EXPECT_EQ(back->GetName(), "Bread");
            // Without a stored amount the item comes back as a single piece, so the 7 survives
            // only in the save game.
            EXPECT_EQ(back->amount, saveGame ? 7 : 1);
            EXPECT_EQ(back->HasFlag(ITM_FLAG_ACTIVE), saveGame == 1);
        }
    }
    // a name that is no symbol leaves the item unbound
    Ref<oCItem> item(new oCItem(Index("ITFO_BREAD"), 1));
    std::string text = arcfix::WriteToMemory(item.get(), zARC_MODE_ASCII, 0);
    // The search starts at the instance key because the vob name can hold the same text earlier in
    // the archive. A missing key also ends in npos and is caught by the assertion.
    const auto at = text.find("ITFO_BREAD", text.find("itemInstance"));
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same ten characters, so the rest of the archive keeps its position.
    text.replace(at, 10, "NO_SUCH_IT");
    Ref<oCItem> unbound(dynamic_cast<oCItem*>(arcfix::ReadFromMemory(text)));
    ASSERT_NE(unbound.get(), nullptr);
    EXPECT_EQ(unbound->GetInstance(), -1);
}

TEST_F(ItemTest, TheGameTextsTakeTheirSymbolsOnceTheScriptIsLoaded) {
    // These indices are static and may hold values from an earlier test. Zeroing them shows that
    // loading the script fills them in.
    oCText::TXT_HELP = 0;
    oCText::TXT_ATR_HP = 0;
    Compile();
    EXPECT_EQ(oCText::TXT_ATR_HP, Index("TXT_ATR_HP"));
    EXPECT_GT(oCText::TXT_HELP, 0);
    int count = 0;
    const oCText::TEntry* table = oCText::GetTable(count);
    EXPECT_EQ(count, 46);
    // Each table entry pairs a constant's name with a pointer to the static index it fills, so one
    // loop covers them all.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(*table[i].index, Index(table[i].constant)) << table[i].constant;
    // a script without the help text leaves its index at -1
    parser.Reset();
    // The reset parser no longer knows the constant, and the failed lookup has to overwrite the
    // old index. A stale one could point at an unrelated symbol of the next script.
    oCText::InitText();
    EXPECT_EQ(oCText::TXT_HELP, -1);
}

TEST_F(ItemTest, DestroyingAnItemResetsTheScriptVariablesThatPointAtIt) {
    Compile("var C_ITEM heldItem;\n");
    // A raw pointer is used so that the Release below drops the sole reference at a known moment.
    // The item must not be touched after it, only the symbols.
    auto* item = new oCItem(Index("ITFO_BREAD"), 1);
    parser.SetInstance(zSTRING("ITEM"), item);
    parser.SetInstance(zSTRING("HELDITEM"), item);
    item->Release();
    EXPECT_EQ(parser.GetSymbol(zSTRING("ITEM"))->GetInstanceAdr(), nullptr);
    // The variable declared by this test is cleared like the built-in one, so the cleanup is not
    // tied to a single symbol name.
    EXPECT_EQ(parser.GetSymbol(zSTRING("HELDITEM"))->GetInstanceAdr(), nullptr);
}

} // namespace
