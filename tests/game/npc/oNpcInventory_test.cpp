// The item container and the character inventory: category order and sort order, stacking and
// removal, the pack string's operations, the carrying limit, the transfer speed-up of a held
// key, and the inventory in a save game, on fake items made by the stand-in session.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "engine/ui/zinput.h"
#include "game/services/oSessionService.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace npctest;

const char* const kItems = R"(
instance ITMI_GOLD (C_ITEM) {};
instance GOLD (C_ITEM) {};
instance ITLSTORCH (C_ITEM) {};
instance ITLSTORCHBURNING (C_ITEM) {};
instance ITMW_SWORD (C_ITEM) {};
instance ITMW_AXE (C_ITEM) {};
instance ITRW_BOW (C_ITEM) {};
instance ARROW (C_ITEM) {};
instance ITAR_COAT (C_ITEM) { mainflag = ITEM_KAT_ARMOR; };
instance ITAR_HELM (C_ITEM) {};
instance ITFO_APPLE (C_ITEM) {};
instance ITPO_HEAL (C_ITEM) {};
instance ITRU_FIRE (C_ITEM) {};
instance ITWR_LETTER (C_ITEM) {};
instance ITWR_Abc (C_ITEM) {};
instance ITMI_KEY (C_ITEM) {};
instance P (C_ITEM) {};
instance Q (C_ITEM) {};
instance R (C_ITEM) {};
)";

// Logical keys held and pressed by the test.
class KeyInput : public zCInput {
public:
    // Does nothing, so no real device is read and only the two sets below decide what counts as
    // down.
    void ProcessInputEvents() override {}
    float GetState(unsigned short key) override { return held.count(key) ? 1.0f : 0.0f; }
    // Held and newly pressed are separate answers. The container tells a key that is still down
    // from a new press by this difference.
    int GetToggled(unsigned short key) override { return pressed.count(key) ? 1 : 0; }
    std::set<unsigned short> held, pressed;
};

struct Inventory : NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kItems);
        // The statics keep option values after the first reading, so values left by an earlier
        // test would otherwise be used here.
        oCItemContainer::ResetStatics();
        FakeSession::Get().game = true;
        Tpl("ITMI_GOLD", 1, ITM_FLAG_MULTI);
        Tpl("GOLD", 1, ITM_FLAG_MULTI);
        Tpl("ITLSTORCH", 1, ITM_FLAG_TORCH | 0x20000000 | ITM_FLAG_MULTI);
        Tpl("ITLSTORCHBURNING", 1, ITM_FLAG_TORCH | 0x20000000);
        // Tpl returns the stored template itself, so a value set on the result is part of the
        // items made later.
        Tpl("ITMW_SWORD", ITM_CAT_NF, 0x4000).damageTotal = 10;
        Tpl("ITMW_AXE", ITM_CAT_NF, 0x4000).damageTotal = 20;
        Tpl("ITRW_BOW", ITM_CAT_FF, 0);
        Tpl("ARROW", ITM_CAT_MUN, ITM_FLAG_MULTI);
        Tpl("ITAR_COAT", ITM_CAT_ARMOR, 0).wear = 1;
        Tpl("ITAR_HELM", ITM_CAT_ARMOR, 0).wear = 2;
        Tpl("ITFO_APPLE", ITM_CAT_FOOD, 0);
        Tpl("ITPO_HEAL", ITM_CAT_POTION, ITM_FLAG_MULTI);
        Tpl("ITRU_FIRE", ITM_CAT_RUNE, 0);
        Tpl("ITWR_LETTER", ITM_CAT_DOCS, 0);
        Tpl("ITWR_Abc", ITM_CAT_DOCS, 0);
        Tpl("ITMI_KEY", 1, ITM_FLAG_MI);
        for (const char* n : {"P", "Q", "R"})
            Tpl(n, 1, ITM_FLAG_MULTI);
    }
    // Statics are cleared while the fixture's world still stands, then the base class takes that
    // down.
    void TearDown() override {
        oCItemContainer::ResetStatics();
        NpcTest::TearDown();
    }
    static int Idx(const char* name) { return parser.GetIndex(zSTRING(name)); }
    static oCItem& Tpl(const char* name, int mainflag, int flags) {
        // The entry is made on first use under the symbol's index, so the scripts have to be
        // compiled before. The flag word also gets the category bit, while mainflag holds the
        // category alone.
        oCItem& t = FakeSession::Get().itemTemplates[Idx(name)];
        t.mainflag = mainflag;
        t.flags = mainflag | flags;
        return t;
    }
    // A new item of the instance, one reference for the test.
    static oCItem* Make(const char* name, int amount = 1) {
        // The item comes from the session, as in the game, and brings one reference that the
        // caller has to release.
        oCItem* item = oServices::Session().CreateItem(Idx(name));
        item->amount = amount;
        return item;
    }
    // Puts a new item in; the kept item.
    static oCItem* Put(oCNpcInventory& inv, const char* name, int amount = 1) {
        oCItem* item = Make(name, amount);
        // What Insert returns can be a stack that was already listed and has taken in the new
        // amount. Callers must go on with this pointer, because the new item may be gone after the
        // Release below.
        oCItem* kept = inv.Insert(item);
        item->Release();
        return kept;
    }
    static std::string Names(oCItemContainer& c) {
        std::string out;
        // Goes through GetContents and so shows listed objects only, in their order. Packed
        // entries do not appear, and an amount of 1 is not written out.
        c.GetContents()->ForEach([&](oCItem* i) {
            out += (out.empty() ? "" : ",") + i->GetInstanceName().ToStdString();
            if (i->amount > 1) out += ":" + std::to_string(i->amount);
        });
        return out;
    }
};

// ---- categories and sort order ----------------------------------------------------------------

TEST_F(Inventory, TheCategoryOrderOptionIsReadWordByWordOrLeftAtItsDefault) {
    // Case and blanks around a word do not matter, and a tenth word is passed over. A list with
    // any fault, be it empty, doubled, unknown or too short, is dropped whole: both ranks must be
    // those of the default table, not a mix. Word positions count from 0, so after three words the
    // missing one is at 3.
    struct Case {
        const char* value;
        int potionRank, combatRank; // -1: the default table
        const char* message;
    } cases[] = {
        {"potion, combat,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE", 0, 1, nullptr},
        {"COMBAT,POTION,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE,EXTRA", 1, 0, nullptr},
        {"   ", -1, -1, "N: ReadInvCatOrder: Empty inventory category order list (empty value)"},
        {"COMBAT,COMBAT,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE", -1, -1,
         "N: ReadInvCatOrder: Invalid inventory category order list (doubled entry 'COMBAT')"},
        {"COMBAT,BREAD,FOOD,ARMOR,MAGIC,RUNE,DOCS,OTHER,NONE", -1, -1,
         "N: ReadInvCatOrder: Invalid inventory category order list (unknown category name 'BREAD')"},
        {"COMBAT,POTION,FOOD", -1, -1,
         "N: ReadInvCatOrder: Invalid inventory category order list (empty word at pos 3)"},
    };
    // The refusals are logged at a low priority; the filter is opened so that they reach the
    // captured lines.
    zerr.SetFilterLevel(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        oCItemContainer::ResetStatics();
        lines.clear();
        zoptions->WriteString("GAME", "invCatOrder", c.value);
        oCItemContainer::ReadInvCatOrder();
        // In the default table potions have rank 1 and combat rank 0.
        EXPECT_EQ(oCItemContainer::GetCategoryRank(INV_POTION), c.potionRank < 0 ? 1 : c.potionRank);
        EXPECT_EQ(oCItemContainer::GetCategoryRank(INV_COMBAT), c.combatRank < 0 ? 0 : c.combatRank);
        if (c.message) {
            EXPECT_TRUE(Logged(c.message));
        }
        if (c.potionRank < 0) {
            EXPECT_EQ(oCItemContainer::GetCategoryRank(INV_NONE), 8) << "the default table";
        }
    }
}

TEST_F(Inventory, ItemsSortByCategoryThenTheirOwnKeyThenTheirInstanceName) {
    // In each pair the first item has to stand before the second. The rule behind a pair applies
    // only if the ones above it tie: category first, then the key of that category, then the
    // instance name.
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {
        {"ITMW_SWORD", "ITPO_HEAL"}, // COMBAT before POTION by the default order
        {"ITMW_AXE", "ITMW_SWORD"},  // the stronger melee weapon first
        {"ITMW_SWORD", "ITRW_BOW"},  // melee, ranged, munition
        {"ITRW_BOW", "ARROW"},
        {"ITAR_COAT", "ITAR_HELM"},       // the lower wear slot first
        {"ITLSTORCHBURNING", "ITMI_KEY"}, // a burning torch, mission items, the rest
        {"ITMI_KEY", "ITMI_GOLD"},
        {"ITWR_Abc", "ITWR_LETTER"}, // byte order: upper case before lower case
        {"ITFO_APPLE", "ITAR_COAT"}, // FOOD before ARMOR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " < " + c.second);
        oCItem* a = Make(c.first);
        oCItem* b = Make(c.second);
        EXPECT_LT(oCItemContainer::CompareItems(a, b), 0);
        // Compared the other way round as well. A comparison that does not change its sign would
        // make the sorted list depend on the order of insertion.
        EXPECT_GT(oCItemContainer::CompareItems(b, a), 0);
        a->Release();
        b->Release();
    }
    EXPECT_EQ(Inventory_GetCategory(nullptr), INV_NONE);
    oCItem* sword = Make("ITMW_SWORD");
    // Only mainflag is changed; the flag word still has the melee bit from the template.
    sword->mainflag = 256;
    EXPECT_EQ(Inventory_GetCategory(sword), INV_OTHER) << "the main flag decides, not the flag word";
    sword->Release();
}

TEST_F(Inventory, TheGridOptionsAndTheTransferSpeedUp) {
    EXPECT_EQ(oCItemContainer::GetInvMaxColumns(), 5);
    EXPECT_EQ(oCItemContainer::GetInvMaxRows(), 1024) << "0 means no limit";
    // The values read above are kept, so new options would have no effect without this reset.
    oCItemContainer::ResetStatics();
    zoptions->WriteInt("GAME", "invMaxColumns", -3);
    zoptions->WriteInt("GAME", "invMaxRows", 4);
    EXPECT_EQ(oCItemContainer::GetInvMaxColumns(), 1024);
    EXPECT_EQ(oCItemContainer::GetInvMaxRows(), 4);
    // The amount is the largest power of ten not above the count, held between 1 and 10000: 99
    // gives 10, 999 gives 100 and 32000 gives 10000. Negative counts and 0 give 1, so a transfer
    // moves at least one piece.
    const std::pair<short, short> amounts[] = {{-5, 1},        {0, 1},        {9, 1},     {10, 10},
                                               {99, 10},       {100, 100},    {999, 100}, {1000, 1000},
                                               {10000, 10000}, {32000, 10000}};
    for (auto [n, amount] : amounts)
        EXPECT_EQ(oCItemContainer::TransferCountToAmount(n), amount) << n;
    EXPECT_FLOAT_EQ(oCItemContainer::GetValueMultiplier(), 0.3f) << "no script constant";
    EXPECT_EQ(oCItemContainer::GetCurrencyInstanceName(), "ITMI_GOLD");
}

// ---- the character inventory --------------------------------------------------------------------

TEST_F(Inventory, StacksMergeTheSameObjectIsListedOnceAndItemsWithoutAnInstanceAreRefused) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpcInventory& inv = npc->inventory;
    oCItem* gold = Put(inv, "ITMI_GOLD", 10);
    // The same pointer comes back: the five pieces were added to the listed stack and the second
    // object was not kept.
    EXPECT_EQ(Put(inv, "ITMI_GOLD", 5), gold);
    EXPECT_EQ(gold->amount, 15);
    oCItem* sword = Make("ITMW_SWORD");
    EXPECT_EQ(inv.Insert(sword), sword);
    // The second call finds the object itself in the list. A further entry or reference would show
    // in the two counts below.
    EXPECT_EQ(inv.Insert(sword), sword);
    EXPECT_EQ(inv.GetNumListed(), 2) << "the same sword once";
    EXPECT_EQ(sword->GetRefCtr(), 2) << "the inventory's reference and the test's";
    sword->Release();
    auto* bare = new oCItem;
    // Null tells the caller that nothing was taken. Despite the text of the message the object
    // lives on with the caller's reference.
    EXPECT_EQ(inv.Insert(bare), nullptr);
    EXPECT_TRUE(Logged("M: Invalid item (no name, no instance) put into inventory. Deleting it."));
    EXPECT_EQ(bare->GetRefCtr(), 1) << "the caller keeps it";
    bare->Release();
    EXPECT_EQ(Names(inv), "ITMW_SWORD,ITMI_GOLD:15") << "combat before other";
}

TEST_F(Inventory, RemovalSplitsStacksAndTakesWholeObjectsOut) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpcInventory& inv = npc->inventory;
    oCItem* gold = Put(inv, "ITMI_GOLD", 10);
    // Three of ten: a new object carries the 3 and the listed stack goes down to 7. The caller
    // therefore has to use the returned piece and not the stack it passed in.
    oCItem* piece = inv.Remove(gold, 3);
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece, gold);
    EXPECT_EQ(piece->amount, 3);
    EXPECT_EQ(gold->amount, 7);
    EXPECT_EQ(FakeSession::Get().inserted.back(), piece) << "the new piece stands in the game world";
    // Asking for 12 of 7 is no failure. The stack itself comes out with its 7, so a caller must
    // read the amount of what it gets.
    EXPECT_EQ(inv.Remove(gold, 12), gold) << "more than the stack: the whole stack";
    EXPECT_EQ(gold->amount, 7);
    EXPECT_EQ(inv.IsIn(Idx("ITMI_GOLD"), 1), nullptr);

    // a non-stackable object not listed: another one of its instance, an unequipped one first
    oCItem* worn = Put(inv, "ITMW_SWORD");
    worn->SetFlag(ITM_FLAG_ACTIVE);
    oCItem* spare = Put(inv, "ITMW_SWORD");
    oCItem* stranger = Make("ITMW_SWORD");
    // The stranger was never in this inventory; it only tells which instance is wanted. Two swords
    // match, and the worn one is given up last, so that removing a sword does not take the
    // equipped one while another is there.
    EXPECT_EQ(inv.Remove(stranger, 1), spare);
    EXPECT_EQ(inv.Remove(stranger, 1), worn) << "then the equipped one";
    EXPECT_EQ(inv.Remove(stranger, 1), nullptr);
    stranger->Release();

    // by instance: the first listed object whole, equipped or not
    oCItem* a = Put(inv, "ITMW_SWORD");
    a->SetFlag(ITM_FLAG_ACTIVE);
    Put(inv, "ITMW_SWORD");
    // Removal by instance has no such preference: the worn sword was put in first and comes out
    // first. The amount of 5 does not gather several single objects.
    EXPECT_EQ(inv.Remove(Idx("ITMW_SWORD"), 5), a);
    EXPECT_EQ(inv.Remove(zSTRING("NO_SUCH_ITEM"), 1), nullptr);
}

TEST_F(Inventory, TheCarryingLimitAndTheEmptinessChecks) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpcInventory& inv = npc->inventory;
    Put(inv, "ITAR_COAT");
    // With 1 the check leaves armour out, so a character who has only a coat counts as empty; with
    // 0 the coat counts.
    EXPECT_EQ(inv.IsEmpty(1), 1) << "only armour";
    EXPECT_EQ(inv.IsEmpty(0), 0);
    zSTRING packed;
    // Builds kMaxItems - 2 packed entries, 1022 of them. With the coat that makes 1023, one below
    // the limit of 1024.
    for (int i = 0; i < oCNpcInventory::kMaxItems - 2; ++i)
        packed += i ? ",P:1" : "P:1";
    inv.SetPackString(packed);
    oCItem* any = Make("ITMW_SWORD");
    EXPECT_EQ(inv.CanCarry(any), 1) << "1023 together";
    Put(inv, "ITMW_SWORD");
    // Listed objects and packed entries count together against the limit, and the item asked about
    // plays no part in the answer.
    EXPECT_EQ(inv.CanCarry(any), 0) << "1024 together, whatever the item";
    EXPECT_EQ(inv.GetNumItemsInCategory(), oCNpcInventory::kMaxItems);
    any->Release();
}

// ---- pack strings ---------------------------------------------------------------------------

TEST_F(Inventory, PackedEntriesAreFoundWholeAndRemovedWithOneComma) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpcInventory& inv = npc->inventory;
    struct Case {
        const char* packed;
        const char* name;
        // The position is counted from the first digit after the colon: in "P:12E" the E stands at
        // 2. Without an E it is -1. The amount is the number before the E, and a text that is no
        // number gives 0 although the entry is found.
        int found, count, equippedAt;
        const char* after;
    } cases[] = {
        {"P:1,Q:2,R:3", "Q", 1, 2, -1, "P:1,R:3"},
        {"P:1,Q:2,R:3", "R", 1, 3, -1, "P:1,Q:2"},
        {"P:1,Q:2,R:3", "P", 1, 1, -1, "Q:2,R:3"},
        {"P:7", "P", 1, 7, -1, ""},
        {"P:12E,Q:1", "P", 1, 12, 2, "Q:1"},
        {"ITMI_GOLD:5,GOLD:2", "GOLD", 1, 2, -1, "ITMI_GOLD:5"}, // whole entries only
        {"ITMI_GOLD:5", "GOLD", 0, 0, -1, "ITMI_GOLD:5"},
        {"P:x", "P", 1, 0, -1, ""},
        {"P:1", "", 0, 0, -1, "P:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.packed) + " / " + c.name);
        inv.SetPackString(c.packed);
        // Start values that no row expects, so a call that leaves the amount unwritten is noticed
        // even when the name is not found.
        int count = -1, equipped = -5;
        // The 1 asks for the entry to be removed as well, which is why the string is compared
        // afterwards. One comma goes with it, the following or the preceding one, so that neither
        // a doubled nor a dangling comma remains.
        EXPECT_EQ(inv.GetPackedItemInfo(zSTRING(c.name), 1, count, equipped), c.found);
        EXPECT_EQ(count, c.count);
        if (c.found) {
            EXPECT_EQ(equipped, c.equippedAt);
        }
        EXPECT_EQ(inv.GetPackString(), c.after);
    }
    inv.SetPackString("P:1,Q:2,R:3");
    EXPECT_EQ(inv.GetNumItemsInPackString(), 3);
    // Slots 0 and 1 both give the first entry and slot 2 gives the second.
    const char* bySlot[] = {"P", "P", "Q"};
    for (int p = 0; p < 3; ++p) {
        zSTRING name;
        EXPECT_EQ(inv.GetPackedItemBySlot(p, name), 1);
        EXPECT_EQ(name, bySlot[p]) << p;
    }
    inv.SetPackString("");
}

TEST_F(Inventory, PackingLeavesTheEquippedItemsListedAndAppendsTheRest) {
    // The rest is appended behind what the string already holds, with one comma between, also when
    // the string already ends in one. In the last row the equipped item is the last in the list,
    // and no comma may be left after "P:3".
    struct Case {
        const char* before;
        bool lastEquipped;
        const char* after;
    } cases[] = {{"", false, "P:3,R:1"},
                 {"X:2", false, "X:2,P:3,R:1"},
                 {"X:2,", false, "X:2,P:3,R:1"},
                 {"", true, "P:3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.lastEquipped ? " last equipped" : ""));
        oCNpc* npc = New("NPC_PLAIN");
        oCNpcInventory& inv = npc->inventory;
        inv.SetPackString(c.before);
        // listed in sort order: P, Q, R by name
        Put(inv, "P", 3);
        oCItem* q = Put(inv, "Q");
        q->SetFlag(ITM_FLAG_ACTIVE);
        if (!c.lastEquipped) Put(inv, "R");
        // Asked before the real packing, so that the same inventory can be used to compare the two
        // results.
        EXPECT_EQ(inv.PackedCopy(), c.after) << "the copy packs as packing would";
        // P and Q make 2, with R there are 3. PackedCopy must not take any of them out of the
        // list.
        EXPECT_EQ(inv.GetNumListed(), c.lastEquipped ? 2 : 3) << "and leaves the items";
        inv.PackItemsInCategory(0);
        EXPECT_EQ(inv.GetPackString(), c.after);
        EXPECT_EQ(Names(inv), "Q") << "the equipped one stays";
    }
    // nothing unequipped: the string stays as it was
    oCNpc* npc = New("NPC_PLAIN");
    npc->inventory.SetPackString("X:2");
    Put(npc->inventory, "Q")->SetFlag(ITM_FLAG_ACTIVE);
    npc->inventory.PackItemsInCategory(0);
    EXPECT_EQ(npc->inventory.GetPackString(), "X:2");
}

TEST_F(Inventory, PackedItemsComeBackWhenAskedForByInstancePositionOrAll) {
    oCNpc* npc = New("NPC_PLAIN");
    oCNpcInventory& inv = npc->inventory;
    Put(inv, "ITMI_GOLD", 4);
    inv.SetPackString("ITMI_GOLD:6,ITMW_SWORD:1,P:2");
    // One listed stack and three packed entries. The gold counts twice here because its packed
    // entry has not been merged yet.
    EXPECT_EQ(inv.GetNumItemsInCategory(), 4);
    // Asking for an instance unpacks its entry first: 4 listed and 6 packed become one stack of
    // 10, and the entry is gone from the string.
    EXPECT_EQ(inv.GetAmount(Idx("ITMI_GOLD")), 10) << "listed and packed counted once each";
    EXPECT_EQ(inv.GetNumListed(), 1) << "merged into the listed stack";
    EXPECT_EQ(inv.GetPackString(), "ITMW_SWORD:1,P:2");
    oCItem* second = inv.GetItem(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetInstanceName(), "ITMW_SWORD") << "a position past the listed ones unpacks";
    // P is asked for with the amount it has in the string, 2. With this last entry unpacked the
    // string is empty.
    EXPECT_NE(inv.IsIn(Idx("P"), 2), nullptr);
    EXPECT_EQ(inv.GetPackString(), "");

    // Four kinds of entry in one string: an equipped one, a name the scripts do not know, an empty
    // one and a two-digit amount with the mark. The entries behind a faulty one must still be
    // unpacked, and the E must not become part of the 12.
    inv.SetPackString("ITRU_FIRE:1E,NOSUCH:3,,Q:12E");
    inv.UnpackItemsInCategory();
    EXPECT_EQ(inv.GetPackString(), "");
    oCItem* q = inv.IsIn(Idx("Q"), 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->amount, 12);
    EXPECT_NE(inv.IsIn(Idx("ITRU_FIRE"), 1), nullptr);
    EXPECT_TRUE(Logged("N: UnpackItemsInCategory: invalid item instance name"))
        << "a doubled comma is reported and passed over";
}

TEST_F(Inventory, AMalformedPackStringIsReportedAndWhatCanBeReadStays) {
    const char* inputs[] = {":",      ",,,",  "P",     "P:",        "P:-4", "P:99999999999999999999",
                            ":5,Q:1", "P:1,", "E,E:E", "\xff\xfe:1"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        oCNpc* npc = New("NPC_PLAIN");
        oCNpcInventory& inv = npc->inventory;
        inv.SetPackString(input);
        // These queries read the string in place and may unpack parts of it. They have no expected
        // values here; they only have to come to an end on text like ",,," or a number that fits
        // no int.
        inv.GetNumItemsInCategory();
        for (int i = 0; i < 4; ++i)
            inv.GetItem(i);
        // Set again, because the queries above may have used up the string before the full
        // unpacking gets to see it.
        inv.SetPackString(input);
        inv.UnpackItemsInCategory();
        EXPECT_EQ(inv.GetPackString(), "");
        // Whatever was made of entries such as "P:" or "P:-4", no listed item may have an amount
        // below 1.
        inv.GetList().ForEach([](oCItem* i) { EXPECT_GE(i->amount, 1); });
    }
}

// ---- the keys of a plain container ----------------------------------------------------------

TEST_F(Inventory, HoldingTheTakeKeySpeedsUpAndANewPressStartsAgainAtOnePiece) {
    KeyInput keys;
    zCInput* saved = zinput;
    // From here to the end of the test the engine's global input is this local object, so the
    // saved pointer has to be put back before the object goes.
    zinput = &keys;
    keys.BindKeys(0);
    oCNpc* hero = New("NPC_PLAIN");
    // The pieces taken out of the chest go to the player, so without this the taken amount could
    // not be found again below.
    oCNpc::player = hero;
    oCItemContainer chest;
    oCItem* gold = Make("ITMI_GOLD", 5000);
    chest.Insert(gold);
    chest.Open(0, 0, 1);
    zCArray<unsigned short> action;
    keys.GetBinding(GAME_ACTION, action);
    ASSERT_GT(action.GetNum(), 0);
    // HandleEvent gets the physical key, the held and pressed sets hold the logical one. The
    // binding links the two.
    const int key = action[0];
    keys.held.insert(GAME_ACTION);
    std::vector<int> moved;
    int before = gold->amount;
    for (int event = 0; event < 30; ++event) {
        // the first event is the press, the rest the key held down
        if (event == 0) keys.pressed.insert(GAME_ACTION);
        EXPECT_EQ(chest.HandleEvent(key), 1);
        keys.pressed.clear();
        // The step is read from the stack in the chest. The test holds its own reference, so the
        // pointer would stay valid even if the stack left the container.
        moved.push_back(before - gold->amount);
        before = gold->amount;
    }
    // The step follows the pieces moved so far. Ten events of 1 make 10, nine events of 10 bring
    // that to 100, and the event at index 19 then moves 100 at once.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(moved[i], 1) << i;
    for (int i = 10; i < 19; ++i)
        EXPECT_EQ(moved[i], 10) << i;
    EXPECT_EQ(moved[19], 100);
    // The key stays in held, and only the new press is added. That alone must bring the step back
    // to 1.
    keys.pressed.insert(GAME_ACTION);
    before = gold->amount;
    chest.HandleEvent(key);
    EXPECT_EQ(before - gold->amount, 1) << "a new press";
    oCItem* taken = hero->IsInInv(Idx("ITMI_GOLD"), 1);
    ASSERT_NE(taken, nullptr);
    // Pieces are only moved: what the hero has and what is left in the chest must add up to the
    // 5000 from the start.
    EXPECT_EQ(taken->amount + gold->amount, 5000);
    chest.Close();
    gold->Release();
    oCNpc::player = nullptr;
    zinput = saved;
}

// ---- save games -------------------------------------------------------------------------------

TEST_F(Inventory, ASaveKeepsTheLiveItemsAndLoadsPackedWithTheEquipmentWorn) {
    oCNpc* npc = New("NPC_PLAIN");
    Put(npc->inventory, "ITMI_GOLD", 25);
    oCItem* torch = Put(npc->inventory, "ITLSTORCH");
    oCItem* coat = Put(npc->inventory, "ITAR_COAT");
    coat->SetFlag(ITM_FLAG_ACTIVE);
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    w->WriteObject("npc", npc);
    w->Close();
    // Saving writes the packed form from a copy. If the items were packed in place, pointers such
    // as torch would no longer be in the list after a save.
    EXPECT_EQ(npc->inventory.GetNumListed(), 3) << "the game that wrote the save keeps its objects";
    EXPECT_EQ(npc->inventory.GetPackString(), "");
    EXPECT_TRUE(npc->inventory.GetList().IsInList(torch));

    zCBuffer buffer;
    // The bytes are copied into a buffer of the test because the writer's own goes with its
    // Release.
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    ASSERT_NE(r, nullptr);
    auto* back = dynamic_cast<oCNpc*>(r->ReadObject("npc"));
    r->Close();
    r->Release();
    ASSERT_NE(back, nullptr);
    // Handed to the fixture's list of characters, so it is not released in this test.
    npcs.push_back(back);
    // The string has the unequipped things in sort order, the torch before the gold. The worn coat
    // is stored as an object, so it is listed at once and still has its flag.
    EXPECT_EQ(back->inventory.GetPackString(), "ITLSTORCH:1,ITMI_GOLD:25") << "loaded packed";
    EXPECT_EQ(Names(back->inventory), "ITAR_COAT");
    EXPECT_TRUE(back->inventory.GetList().Get(0)->HasFlag(ITM_FLAG_ACTIVE)) << "the coat is still worn";
    // This query already unpacks the gold, so only the torch is left for UnpackCategory. The list
    // below comes out sorted all the same, armour before the rest.
    EXPECT_EQ(back->inventory.GetAmount(Idx("ITMI_GOLD")), 25);
    back->inventory.UnpackCategory();
    EXPECT_EQ(Names(back->inventory), "ITAR_COAT,ITLSTORCH,ITMI_GOLD:25");
}

TEST_F(Inventory, ASaveWithAMissingItemKeepsWhatWasRead) {
    oCNpc* npc = New("NPC_PLAIN");
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1);
    w->WriteString("packed", "P:2");
    // The archive is written by hand: it announces two items but holds only item0, so reading
    // item1 must fail.
    w->WriteInt("itemCount", 2);
    oCItem* sword = Make("ITMW_SWORD");
    w->WriteObject("item0", sword);
    w->Close();
    sword->Release();
    zCBuffer buffer;
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();
    buffer.SetPos(0);
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    ASSERT_NE(r, nullptr);
    // Called on the inventory directly, since the archive holds only its entries and no character
    // around them.
    npc->inventory.Unarchive(*r);
    r->Close();
    r->Release();
    EXPECT_TRUE(Logged("C: could not read inventory item"));
    // The sword was read before the gap and stays, as does the pack string. One missing object
    // does not empty the inventory.
    EXPECT_EQ(Names(npc->inventory), "ITMW_SWORD");
    EXPECT_EQ(npc->inventory.GetPackString(), "P:2");
}

} // namespace
