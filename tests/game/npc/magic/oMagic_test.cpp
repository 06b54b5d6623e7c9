// The spell book: registration by item with the lowest free key or a preset one, at most seven,
// once per item; removal moving the last entry into the gap; the queries by key and item; a
// cast replacing the spell; and the circle's geometry and turning.
#include "game/npc/magic/oMagic.h"

#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpcParts.h"
#include "engine/world/zEventMan.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Drives a spell book directly and reads its public fields to see how entries, key bits and the
// selection change together. Most tests use the fixture's own book, which has no owner unless a
// test sets one; the scroll test uses the book of a real character, because inventory and messages
// take part. Runes come from the fixture, which keeps a reference to each. TearDown empties the
// book first and only then releases the runes, so an entry does not outlive its item.
struct Book : npctest::NpcTest {
    oCMag_Book book;
    std::vector<oCItem*> items;

    void TearDown() override {
        while (book.GetNoOfSpells() > 0)
            book.DeRegister(0);
        for (oCItem* i : items)
            i->Release();
        NpcTest::TearDown();
    }
    oCItem* Rune(int spell) {
        auto* item = new oCItem;
        item->spell = spell;
        items.push_back(item);
        return item;
    }
    // The keys in the order of the entries, not sorted, so a test can see which entry moved into a
    // gap.
    std::vector<int> Keys() {
        std::vector<int> k;
        for (int i = 0; i < book.GetNoOfSpells(); ++i)
            k.push_back(book.GetSpell(i)->keyNumber);
        return k;
    }
};

// Bit n - 1 of keys stands for key n, so seven entries fill the mask to 0x7F. Removing key 2
// clears bit 1, which makes it the lowest free key for the next item.
TEST_F(Book, ItemsTakeTheLowestFreeKeyAndAnEighthIsRefused) {
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(book.Register(Rune(i), 1), 1);
    EXPECT_EQ(book.Register(Rune(7), 1), 0) << "seven at most";
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(book.keys, 0x7F);
    // key 2 goes: the last entry moves into its place, and the next item gets key 2 at the end
    EXPECT_EQ(book.DeRegister(items[1]), 1);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 7, 3, 4, 5, 6}));
    // Items move together with their spells: slot 1 now holds the seventh rune, the one with key
    // 7.
    EXPECT_EQ(book.GetSpellItem(1), items[6]);
    EXPECT_EQ(book.Register(Rune(9), 1), 1);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 7, 3, 4, 5, 6, 2}));
    EXPECT_EQ(book.GetSpell(6)->GetSpellID(), 9);
    EXPECT_EQ(book.DeRegister(items[1]), 0) << "not in the book any more";
    EXPECT_EQ(book.DeRegister(42), 0);
}

TEST_F(Book, AnItemIsRegisteredOnce) {
    oCItem* rune = Rune(2);
    book.Register(rune, 1);
    oCSpell* first = book.GetSpell(0);
    // The result 1 means that the item is in the book, not that an entry was added; count, spell
    // object and key bits stay as they were.
    EXPECT_EQ(book.Register(rune, 1), 1);
    EXPECT_EQ(book.GetNoOfSpells(), 1);
    EXPECT_EQ(book.GetSpell(0), first);
    EXPECT_EQ(book.keys, 1);
    book.DeRegister(rune);
    EXPECT_EQ(book.GetNoOfSpells(), 0);
    EXPECT_EQ(book.keys, 0) << "no stale pair outlives the item";
}

TEST_F(Book, PresetKeysAndTheQueriesByKeyAndItem) {
    // Marks keys 1, 2 and 4 as taken without any spells behind them, so the first free one is 3.
    book.keys = 0b1011;
    book.Register(Rune(1), 1);
    EXPECT_EQ(book.GetSpell(0)->keyNumber, 3) << "the lowest clear bit";
    // Values out of range leave nextKey at 0, which means no preset, and the next item would again
    // take the lowest free key.
    for (int ignored : {32000, -1}) {
        book.NextRegisterAt(ignored);
        EXPECT_EQ(book.nextKey, 0) << ignored;
    }
    book.NextRegisterAt(5);
    oCItem* five = Rune(4);
    book.Register(five, 1);
    book.NextRegisterAt(3);
    oCItem* again = Rune(6);
    book.Register(again, 1);
    EXPECT_EQ(Keys(), (std::vector<int>{3, 5, 3})) << "a preset key is taken even when taken";
    EXPECT_EQ(book.GetKeyByItem(five), 5);
    // 32565 is the answer for an item that is not in the book; GetSpell further down writes the
    // same value to its index.
    EXPECT_EQ(book.GetKeyByItem(Rune(1)), 32565);
    // The result is a position counted from 1, with 0 for a key whose bit is clear: key 5 sits at
    // index 1 and gives 2. A result above 0 does not prove that a spell exists, as key 1 gives 4
    // with three spells in the book.
    EXPECT_EQ(book.GetNoOfSpellByKey(5), 2);
    EXPECT_EQ(book.GetNoOfSpellByKey(3), 1) << "the first spell with the key";
    EXPECT_EQ(book.GetNoOfSpellByKey(6), 0);
    EXPECT_EQ(book.GetNoOfSpellByKey(1), 4) << "a bit without a spell: the count plus one";
    EXPECT_EQ(book.GetSpellByKey(5), book.GetSpell(1));
    EXPECT_EQ(book.GetSpellItemByKey(5), five);
    EXPECT_EQ(book.GetSpellByKey(6), nullptr);
    EXPECT_EQ(book.GetSpellItemByKey(6), nullptr);
    int index = 0;
    EXPECT_EQ(book.GetSpell(again, index), book.GetSpell(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(book.GetSpell(Rune(3), index), nullptr);
    EXPECT_EQ(index, 32565);
    // IsIn asks for a spell ID, not a key: 5 is a key in use here, but no registered rune carries
    // spell 5.
    EXPECT_EQ(book.IsIn(4), 1);
    EXPECT_EQ(book.IsIn(5), 0);
    EXPECT_EQ(book.GetSpellItem(book.GetSpell(1)), five);
}

TEST_F(Book, ACastReplacesTheSpellAndWithoutManaKeepsIt) {
    oCItem* rune = Rune(2);
    book.Register(rune, 1);
    oCSpell* spell = book.GetSelectedSpell();
    // Copied before the casts, because the second one replaces the spell and the old pointer must
    // not be read after it.
    const int key = spell->keyNumber;
    spell->spellStatus = oCSpell::SPL_STATUS_CAST;
    spell->manaInvested = 0;
    book.Spell_Cast();
    EXPECT_EQ(book.GetSelectedSpell(), spell) << "nothing invested: the same spell";
    EXPECT_EQ(spell->GetSpellStatus(), oCSpell::SPL_STATUS_CANINVEST);
    spell->SetSpellInfo(77); // marks the old spell (a new one may take its address)
    spell->manaInvested = 3;
    spell->spellStatus = oCSpell::SPL_STATUS_CAST;
    book.Spell_Cast();
    oCSpell* fresh = book.GetSelectedSpell();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->spellInfo, 0) << "a fresh spell";
    EXPECT_EQ(fresh->GetSpellID(), 2);
    EXPECT_EQ(fresh->keyNumber, key);
    EXPECT_EQ(fresh->manaInvested, 0);
    // Only the spell object is exchanged; the rune stays in its slot, unlike the scroll in the
    // next test.
    EXPECT_EQ(book.GetSpellItem(0), rune);
}

TEST_F(Book, CastingTheLastScrollWithManaUsesItUpAndPutsMagicAway) {
    oCNpc* hero = New(nullptr);
    zCWorld* world = new zCWorld; // a character in no world gets no messages
    world->AddVob(hero);
    hero->MakeSpellBook();
    oCMag_Book* own = hero->GetSpellBook();
    ASSERT_NE(own, nullptr);
    own->SetOwner(hero);
    auto* scroll = new oCItem;
    scroll->mainflag = ITM_CAT_RUNE;
    // With the multi flag and an amount of 1 this is a scroll on its last use, so one cast with
    // mana has to remove it from both book and inventory.
    scroll->flags = ITM_CAT_RUNE | ITM_FLAG_MULTI;
    scroll->spell = 2;
    scroll->amount = 1;
    hero->PutInInv(scroll);
    // Equipping is what puts the scroll into the hero's book; the test does not call Register
    // itself.
    hero->Equip(scroll);
    ASSERT_EQ(own->GetNoOfSpells(), 1);
    oCSpell* spell = own->GetSelectedSpell();
    spell->manaInvested = 2;
    spell->spellStatus = oCSpell::SPL_STATUS_CAST;
    own->Spell_Cast();
    EXPECT_EQ(own->GetNoOfSpells(), 0) << "the scroll left the book";
    // The test still holds its own reference from new, so the pointer stays valid for this query
    // until the Release below.
    EXPECT_EQ(hero->IsInInv(scroll, 1), nullptr) << "and the inventory";
    int removes = 0;
    zCEventManager* em = hero->GetEM(1);
    for (int i = 0; em && i < em->GetNumMessages(); ++i)
        if (auto* m = dynamic_cast<oCMsgWeapon*>(em->GetEventMessage(i)))
            removes += m->GetSubType() == oCMsgWeapon::EV_REMOVEWEAPON ? 1 : 0;
    EXPECT_EQ(removes, 1) << "an emptied book puts the magic away";
    scroll->Release();
    // Drops the queued messages while the hero is still in the world, before he is taken out and
    // the world is released.
    if (em) em->KillMessages();
    world->RemoveVob(hero);
    world->Release();
}

TEST_F(Book, TheCircleSpacesItsSymbolsAndDropsThoseBehind) {
    oCNpc* owner = New(nullptr);
    zCWorld* world = new zCWorld;
    world->AddVob(owner);
    owner->SetPositionWorld(zVEC3(100, 0, 200));
    book.SetOwner(owner);
    book.circleHeight = 90;
    struct Case {
        int spells;
        float step;
    };
    // The step is 360 degrees divided by the number of spells, cut to whole degrees: 360 / 3 = 120
    // and 360 / 7 = 51.4, which becomes 51. The second case adds four runes to the three already
    // there.
    for (const Case c : {Case{3, 120}, Case{7, 51}}) {
        while (book.GetNoOfSpells() < c.spells)
            book.Register(Rune(book.GetNoOfSpells()), 1);
        book.Open(1);
        EXPECT_EQ(book.stepAngle, c.step) << c.spells;
        EXPECT_EQ(book.action, 2);
        // Puts the book back to closed and idle by hand, so the next Open starts from the same
        // state without playing a closing turn.
        book.isOpen = 0;
        book.action = 0;
    }
    // in front: 90 cm ahead at the circle's height; behind: 50 cm lower, decal alpha 75
    auto* symbol = new zCVob;
    auto* decal = new zCDecal;
    symbol->SetVisual(decal);
    // The owner stands at (100, 0, 200), so angle 0 gives z = 200 + 90 = 290 and angle 180 gives z
    // = 200 - 90 = 110, with the height going from 90 to 90 - 50 = 40.
    const zVEC3 front = book.CalcPos(symbol, 0);
    EXPECT_NEAR(front.x, 100, 0.01);
    EXPECT_NEAR(front.z, 290, 0.01);
    EXPECT_NEAR(front.y, 90, 0.01);
    EXPECT_EQ(decal->GetMaterial()->color.alpha, 255);
    const zVEC3 back = book.CalcPos(symbol, 180);
    EXPECT_NEAR(back.z, 110, 0.01);
    EXPECT_NEAR(back.y, 40, 0.01);
    EXPECT_EQ(decal->GetMaterial()->color.alpha, 75);
    // -270 + 360 = 90, so both calls must give the same height.
    EXPECT_EQ(book.CalcPos(symbol, -270).y, book.CalcPos(symbol, 90).y) << "wrapped into -180 to 180";
    EXPECT_FLOAT_EQ(oCMag_Book::Ease(0, 2, 6), 2);
    EXPECT_FLOAT_EQ(oCMag_Book::Ease(0.5f, 2, 6), 4);
    EXPECT_FLOAT_EQ(oCMag_Book::Ease(1, 2, 6), 6);
    decal->Release();
    symbol->Release();
    // The book is a fixture member and outlives this world, so it has to let go of owner and world
    // before they go; TearDown still works on it afterwards.
    book.SetOwner(nullptr);
    book.world = nullptr;
    world->RemoveVob(owner);
    world->Release();
}

TEST_F(Book, TurningWrapsAndTakesAQuarterSecond) {
    for (int i = 0; i < 3; ++i)
        book.Register(Rune(i), 1);
    // Opened by setting the fields, so no owner or world is needed; 120 is the step for three
    // spells.
    book.isOpen = 1;
    book.stepAngle = 120;
    book.Right();
    EXPECT_EQ(book.selected, 2) << "right from the first selects the last";
    EXPECT_EQ(book.turnAngle, 120);
    EXPECT_EQ(book.inMovement, 1);
    // The selection changes at once while the circle is still turning, and input during the turn
    // is dropped, not queued.
    book.Left();
    EXPECT_EQ(book.selected, 2) << "no turn while turning";
    // Frames of 100 ms add up to 200 after two calls, still short of 250; the third reaches 300
    // and ends the turn.
    ztimer.frameTimeFloat = 100;
    book.DoPerFrame();
    book.DoPerFrame();
    EXPECT_EQ(book.action, 1);
    book.DoPerFrame();
    EXPECT_EQ(book.action, 0) << "250 ms a step";
    EXPECT_EQ(book.inMovement, 0);
    book.Left();
    EXPECT_EQ(book.selected, 0) << "left from the last selects the first";
    // The sign of turnAngle gives the direction: Right starts at +120 and Left at -120, also when
    // the selection wraps.
    EXPECT_EQ(book.turnAngle, -120);
    book.isOpen = 0;
    book.action = 0;
}

} // namespace
