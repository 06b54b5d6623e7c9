// Characters and their things: the inventory glue and the slots' reference rule, the torch
// hand-over, stacks, equipment rules and effects, weapon modes with the holster and hand moves,
// the "DEF_" tags of the model's animations, munition, item use and throw speeds, on fake items
// made by the stand-in session.
#include "tests/game/npc/npc_fixture.h"

#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oSessionService.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace npctest;

// Builds a small item world and runs a character's inventory, slots, equipment, weapon modes and
// item use on it. The instances below are empty; their flags and values come from templates that
// SetUp fills after compiling, because the templates are found by symbol index. Items reach a
// character through Make, which leaves one reference with the test, or through PutInInv by name or
// index, which leaves the item to the inventory. PutInInv may return another object than the one
// given, so the tests go on with its result. Whatever a test hangs in the world has to come out
// again before the world is released.
const char* const kItemScripts = R"(
instance ITLSTORCH (C_ITEM) {};
instance ITLSTORCHBURNING (C_ITEM) {};
instance ITFOMUSHROOM (C_ITEM) {};
instance ITFOHONEYMUSHROOM (C_ITEM) {};
instance ITFOSTINKMUSHROOM (C_ITEM) {};
instance ARROW (C_ITEM) {};
instance BOLT (C_ITEM) {};
instance ITMW_SWORD (C_ITEM) {};
instance ITMW_AXE2H (C_ITEM) {};
instance ITSH_SHIELD (C_ITEM) {};
instance ITRW_BOW (C_ITEM) {};
instance ITAR_COAT (C_ITEM) {};
instance ITRI_RING (C_ITEM) {};
instance ITAM_AMULET (C_ITEM) {};
instance ITPO_HEAL (C_ITEM) {};
instance ITMI_GOLD (C_ITEM) {};
var int equipCalls;
var int unequipCalls;
func void EQUIP_RING () { equipCalls += 1; };
func void UNEQUIP_RING () { unequipCalls += 1; };
)";

struct NpcItems : NpcTest {
    zCWorld* world = nullptr;

    // The base fixture comes first and the scripts second, because Tpl and Idx find an item by its
    // name in the compiled symbols. All templates are filled before a test makes its first item.
    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kItemScripts);
        FakeSession& s = FakeSession::Get();
        s.game = true;
        Tpl("ITLSTORCH").flags = ITM_FLAG_TORCH | ITM_FLAG_MULTI;
        Tpl("ITLSTORCHBURNING").flags = ITM_FLAG_TORCH;
        Tpl("ITFOMUSHROOM").flags = 0x20;
        Tpl("ITFOHONEYMUSHROOM").flags = 0x20;
        Tpl("ITFOSTINKMUSHROOM").flags = 0x20;
        Tpl("ARROW").flags = ITM_FLAG_MULTI;
        Tpl("BOLT").flags = ITM_FLAG_MULTI;
        Tpl("ITMW_SWORD").flags = ITM_CAT_NF | 0x4000;
        Tpl("ITMW_SWORD").material = SND_MAT_METAL;
        Tpl("ITMW_AXE2H").flags = ITM_CAT_NF | 0x20000;
        Tpl("ITSH_SHIELD").flags = ITM_CAT_NF | 0x40000;
        Tpl("ITRW_BOW").flags = ITM_CAT_FF | 0x80000;
        // The munition is kept as a symbol index, so this bow accepts ARROW and not BOLT, although
        // both are stackable items.
        Tpl("ITRW_BOW").munition = Idx("ARROW");
        Tpl("ITAR_COAT").flags = ITM_CAT_ARMOR;
        Tpl("ITAR_COAT").wear = 1;
        // The top bit lies outside the positive range of an int, so the literal is written
        // unsigned and cast before the second flag is added.
        Tpl("ITRI_RING").flags = static_cast<int>(0x80000000u) | 0x800;
        Tpl("ITAM_AMULET").flags = static_cast<int>(0x80000000u) | 0x400000;
        Tpl("ITPO_HEAL").flags = 0x20 | ITM_FLAG_MULTI;
        // One use gives 10 hit points and 1 strength; the test of the consumables counts on both
        // numbers.
        Tpl("ITPO_HEAL").healAmount = 10;
        Tpl("ITPO_HEAL").changeAtr[0] = NPC_ATR_STRENGTH;
        Tpl("ITPO_HEAL").changeValue[0] = 1;
        Tpl("ITMI_GOLD").flags = ITM_FLAG_MULTI;
        world = new zCWorld;
    }
    void TearDown() override {
        // Characters that a test put into the world leave it before the world is released. The
        // base TearDown runs last, since the list of characters is still needed here.
        for (oCNpc* n : npcs)
            if (n->GetHomeWorld()) world->RemoveVob(n);
        world->Release();
        NpcTest::TearDown();
    }
    static int Idx(const char* name) { return parser.GetIndex(zSTRING(name)); }
    // Gives a reference into the session's templates, so a test can change an instance before it
    // creates an item of it, as the ring and potion tests do.
    static oCItem& Tpl(const char* name) { return FakeSession::Get().itemTemplates[Idx(name)]; }
    // A new item of the instance, one reference for the test.
    static oCItem* Make(const char* name) { return oServices::Session().CreateItem(Idx(name)); }
    // Returns its argument, so that New can be wrapped in one expression. TearDown takes the
    // character out of the world again, the test need not.
    oCNpc* InWorld(oCNpc* npc) {
        world->AddVob(npc);
        return npc;
    }
    // Reads a single script integer. The name is given in capitals, although the script declares
    // equipCalls and unequipCalls in mixed case.
    static int Var(const char* name) {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }
};

// ---- the inventory glue ---------------------------------------------------------------------

TEST_F(NpcItems, StacksMergeAndSplitAndSinglePiecesStayApart) {
    oCNpc* npc = New("NPC_PLAIN");
    // Gold is stackable, so 1000 pieces are one object. The next 5 go into the same object, which
    // then holds 1005, and the list still has one entry.
    oCItem* gold = npc->PutInInv(zSTRING("ITMI_GOLD"), 1000);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->amount, 1000);
    EXPECT_EQ(npc->PutInInv(Idx("ITMI_GOLD"), 5), gold) << "a second stack merges";
    EXPECT_EQ(gold->amount, 1005);
    EXPECT_EQ(npc->inventory.GetNumListed(), 1);

    // Swords do not stack: three pieces become three objects, and with the gold the list has 1 + 3
    // = 4 entries.
    oCItem* third = npc->PutInInv(zSTRING("ITMW_SWORD"), 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(npc->inventory.GetNumListed(), 4) << "three swords of one piece each";
    EXPECT_TRUE(npc->inventory.GetList().IsInList(third)) << "the third is returned";
    EXPECT_EQ(npc->PutInInv(zSTRING("NO_SUCH_ITEM"), 1), nullptr);

    // a split piece is a new item in no inventory; the exact amount is the stack itself
    oCItem* piece = npc->GetFromInv(Idx("ITMI_GOLD"), 2);
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece, gold);
    EXPECT_EQ(piece->amount, 2);
    EXPECT_EQ(gold->amount, 1003);
    // The piece split off belongs to no inventory, so the test has to release it; the 2 pieces
    // have already been taken from the stack, 1005 - 2 = 1003.
    piece->Release();
    // The amount is set by hand so that the next request for 2 matches the stack exactly and
    // returns the stack itself, while 3 is more than there is and returns null.
    gold->amount = 2;
    EXPECT_EQ(npc->GetFromInv(Idx("ITMI_GOLD"), 2), gold);
    EXPECT_EQ(npc->GetFromInv(Idx("ITMI_GOLD"), 3), nullptr);

    // Removing the whole stack hands out the object itself and passes it to the game world, which
    // the fake session records in its inserted list.
    oCItem* out = npc->RemoveFromInv(zSTRING("ITMI_GOLD"), 2);
    EXPECT_EQ(out, gold);
    EXPECT_EQ(npc->IsInInv(zSTRING("ITMI_GOLD"), 1), nullptr);
    EXPECT_NE(std::find(FakeSession::Get().inserted.begin(), FakeSession::Get().inserted.end(), out),
              FakeSession::Get().inserted.end())
        << "the game world takes what leaves the inventory";
}

TEST_F(NpcItems, ABurningTorchGoesInUnlitAndTheRoomCheckRefusesWithAnAnimation) {
    oCNpc* npc = New("NPC_PLAIN");
    oCItem* burning = Make("ITLSTORCHBURNING");
    // The inventory does not keep the object it is given here but an unlit torch in its place. The
    // caller still owns the burning one and has to release it.
    oCItem* kept = npc->PutInInv(burning);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetInstance(), Idx("ITLSTORCH"));
    EXPECT_EQ(burning->GetObjectName(), "ITLSTORCHBURNING") << "the burning one is left as it is";
    EXPECT_EQ(npc->IsInInv(burning, 1), nullptr);
    burning->Release();

    // the limit counts listed objects and packed entries alike
    zSTRING packed;
    // Fills the packed part with kMaxItems - 1 swords. Together with the unlit torch already
    // listed that makes kMaxItems entries, so a sword, which needs an entry of its own, is
    // refused, while a torch only raises the amount of the existing stack.
    for (int i = 0; i < oCNpcInventory::kMaxItems - 1; ++i)
        packed += i ? ",ITMW_SWORD:1" : "ITMW_SWORD:1";
    npc->inventory.SetPackString(packed);
    oCItem* sword = Make("ITMW_SWORD");
    oCItem* torch = Make("ITLSTORCH");
    EXPECT_EQ(npc->CanCarry(sword), 0) << "full";
    EXPECT_EQ(npc->CanCarry(torch), 1) << "a stack already carried takes one more";
    // CanCarry only asks and takes nothing, so both items still belong to the test.
    sword->Release();
    torch->Release();
}

TEST_F(NpcItems, MushroomsTurnIntoHoneyOrStinkOnesPieceByPiece) {
    oCNpc* npc = New("NPC_PLAIN");
    // Mushrooms carry no stacking flag here, so these are four separate items.
    for (int i = 0; i < 4; ++i) {
        oCItem* m = Make("ITFOMUSHROOM");
        npc->PutInInv(m);
        m->Release();
    }
    npc->IdentifyAllMushrooms();
    int known = 0;
    // Which of the two kinds a mushroom becomes is left open. Both kinds are added up by amount
    // rather than by object, and the sum must still be the 4 that went in.
    npc->inventory.GetList().ForEach([&](oCItem* item) {
        EXPECT_NE(item->GetInstance(), Idx("ITFOMUSHROOM"));
        if (item->GetInstance() == Idx("ITFOHONEYMUSHROOM") ||
            item->GetInstance() == Idx("ITFOSTINKMUSHROOM"))
            known += item->amount;
    });
    EXPECT_EQ(known, 4);
    EXPECT_EQ(npc->HasMissionItem(), 0);
    // The flag on one listed item is enough for the answer to change from 0 to 1.
    npc->inventory.GetList().Get(0)->SetFlag(ITM_FLAG_MI);
    EXPECT_EQ(npc->HasMissionItem(), 1);
}

// ---- slots ----------------------------------------------------------------------------------

TEST_F(NpcItems, ASlotHoldsOneReferenceAndGivesItBack) {
    // The three cases mix the in-inventory value with the character being in a world or not. Only
    // the second, not in the inventory and with a character in the world, hangs the item in the
    // world.
    struct Case {
        const char* slot;
        int inInv;
        bool npcInWorld;
    } cases[] = {{NPC_NODE_SWORD, 1, false}, {NPC_NODE_RIGHTHAND, 0, true}, {NPC_NODE_LEFTHAND, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        oCNpc* npc = New("NPC_PLAIN");
        if (c.npcInWorld) InWorld(npc);
        oCItem* item = Make("ITMW_SWORD");
        // The count is taken before the item goes into the slot, so the later comparison shows
        // that the slot gives back exactly the references it took.
        const int before = item->GetRefCtr();
        npc->PutInSlot(zSTRING(c.slot), item, c.inInv);
        EXPECT_TRUE(item->HasFlag(ITM_FLAG_NFOCUS));
        EXPECT_EQ(npc->IsSlotFree(zSTRING(c.slot)), 0);
        // The slot can be found by the item in it or by its name, and both ways must lead to the
        // same slot object.
        EXPECT_EQ(npc->GetInvSlot(item), npc->GetInvSlot(zSTRING(c.slot)));
        EXPECT_EQ(item->GetHomeWorld() != nullptr, !c.inInv && c.npcInWorld) << "hung in the world";
        EXPECT_EQ(npc->RemoveFromSlot(zSTRING(c.slot), 0), item);
        EXPECT_FALSE(item->HasFlag(ITM_FLAG_NFOCUS));
        EXPECT_EQ(item->GetRefCtr(), before);
        EXPECT_EQ(item->GetHomeWorld(), nullptr);
        EXPECT_EQ(npc->IsSlotFree(zSTRING(c.slot)), 1);
        item->Release();
    }
    oCNpc* npc = New("NPC_PLAIN");
    // An unknown slot answers "not free" just as an occupied one does, so 0 alone does not prove
    // that something is in it; IsInvSlotAvailable tells whether the slot exists.
    EXPECT_EQ(npc->IsSlotFree(zSTRING("ZS_NOWHERE")), 0);
    EXPECT_EQ(npc->RemoveFromSlot(zSTRING("ZS_NOWHERE"), 1), nullptr);
    npc->CreateInvSlot(zSTRING("ZS_EXTRA"));
    EXPECT_EQ(npc->IsInvSlotAvailable(zSTRING("ZS_EXTRA")), 1);
    npc->DeleteInvSlot(zSTRING("ZS_EXTRA"));
    EXPECT_EQ(npc->IsInvSlotAvailable(zSTRING("ZS_EXTRA")), 0);
}

// A dropped thing goes into the world at the first free place the search finds from the
// character, else where it was asked to go, with a message.
TEST_F(NpcItems, ADroppedThingGoesIntoTheWorldWhereThereIsRoom) {
    oCNpc* npc = InWorld(New("NPC_PLAIN"));
    oCItem* item = Make("ITMW_SWORD");
    zVEC3 at(0, 0, 100);
    npc->DropVob(item, at);
    EXPECT_EQ(item->GetHomeWorld(), world);
    EXPECT_FLOAT_EQ(item->GetPositionWorld().z, 100) << "the first candidate is free";
    EXPECT_FALSE(Logged("DropItem:Not enough space"));
    // The item is taken out of the world again so that the same object can be dropped a second
    // time below.
    world->RemoveVob(item);

    // a character outside any world finds no room: the thing goes where it was asked to
    oCNpc* loose = New("NPC_PLAIN");
    zVEC3 there(50, 0, 0);
    loose->DropVob(item, there);
    // The count of exactly one also shows that the first drop, which found room, did not log the
    // message.
    EXPECT_EQ(Count("U: NPC: DropItem:Not enough space."), 1);
    EXPECT_FLOAT_EQ(item->GetPositionWorld().x, 50);
    EXPECT_EQ(item->GetHomeWorld(), nullptr) << "no world to go into";
    item->Release();
}

// A character put back into the world takes up the best melee and ranged weapon it carries
// while its hands are empty; one holding something in a hand keeps to it.
TEST_F(NpcItems, AnEnabledCharacterWithEmptyHandsEquipsItsBestWeapons) {
    // The same steps run once with empty hands and once with a torch carried; only the torch
    // decides whether sword and bow become active.
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding);
        oCNpc* npc = InWorld(New("NPC_PLAIN"));
        npc->attribute[NPC_ATR_HITPOINTS] = 10;
        oCItem* sword = npc->PutInInv(zSTRING("ITMW_SWORD"), 1);
        oCItem* bow = npc->PutInInv(zSTRING("ITRW_BOW"), 1);
        npc->PutInInv(zSTRING("ARROW"), 10);
        oCItem* torch = holding ? Make("ITLSTORCH") : nullptr;
        if (torch) npc->SetCarryVob(torch);
        zVEC3 at(100, 0, 200);
        npc->Enable(at);
        EXPECT_EQ(sword->HasFlag(ITM_FLAG_ACTIVE), !holding);
        EXPECT_EQ(bow->HasFlag(ITM_FLAG_ACTIVE), !holding);
        EXPECT_FLOAT_EQ(npc->GetPositionWorld().z, 200) << "no floor to find: where it was put";
        if (torch) {
            // The character lives on until TearDown, so it lets go of the torch before the test
            // gives up its own reference.
            npc->SetCarryVob(nullptr);
            torch->Release();
        }
    }
}

TEST_F(NpcItems, ATorchInTheLeftHandMakesRoomForAWeaponAndComesBack) {
    for (bool rightBusy : {false, true}) {
        SCOPED_TRACE(rightBusy ? "right hand busy" : "right hand free");
        oCNpc* npc = InWorld(New("NPC_PLAIN"));
        oCItem* torch = Make("ITLSTORCHBURNING");
        npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), torch, 0);
        // The gold is made in both rounds, even when it does not go into the hand, so that the
        // releases at the end are the same for both.
        oCItem* other = Make("ITMI_GOLD");
        if (rightBusy) npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), other, 0);
        oCItem* bow = Make("ITRW_BOW");
        npc->PutInInv(bow);
        // Putting the bow into the occupied left hand moves the torch first. With the right hand
        // free it goes there and is marked to come back; with gold in the right hand it falls into
        // the world without that mark.
        npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), bow, 1);
        EXPECT_EQ(npc->GetLeftHand(), bow);
        // The info can be null, so it is checked before its flags are read; a missing one counts
        // as no torch to put back.
        const oCNpc::TActiveInfo* info = npc->GetActiveInfo();
        const bool putBack = info && (info->flags & oCNpc::TActiveInfo::PUTBACK_TORCH);
        if (!rightBusy) {
            EXPECT_EQ(npc->GetRightHand(), torch) << "handed over";
            EXPECT_TRUE(putBack);
            // the bow goes: the torch comes back into the left hand
            npc->RemoveFromSlot(zSTRING(NPC_NODE_LEFTHAND), 0);
            EXPECT_EQ(npc->GetLeftHand(), torch);
            EXPECT_EQ(npc->GetRightHand(), nullptr);
        } else {
            EXPECT_EQ(npc->GetRightHand(), other);
            EXPECT_FALSE(putBack);
            EXPECT_EQ(npc->GetInvSlot(torch), nullptr) << "dropped";
            EXPECT_EQ(torch->GetHomeWorld(), world) << "into the world";
            // In this round the torch hangs in the world, so it has to leave it before the test's
            // reference is released.
            world->RemoveVob(torch);
        }
        torch->Release();
        other->Release();
        bow->Release();
    }
}

// ---- equipment ------------------------------------------------------------------------------

TEST_F(NpcItems, EquippingTogglesAndPutsOffWhatTheKindRulesSay) {
    oCNpc* npc = New("NPC_PLAIN");
    // A new character has no shield slot, so it is created here for the rules about shields; the
    // bare character at the end shows the answer without it.
    npc->CreateInvSlot(zSTRING(NPC_NODE_SHIELD));
    // Gives the test's reference away at once, so the inventory alone keeps the item. The returned
    // pointer is good only as long as the item stays there.
    auto take = [&](const char* name) {
        oCItem* item = Make(name);
        oCItem* kept = npc->PutInInv(item);
        item->Release();
        return kept;
    };
    oCItem* sword = take("ITMW_SWORD");
    oCItem* axe = take("ITMW_AXE2H");
    oCItem* shield = take("ITSH_SHIELD");
    auto on = [](oCItem* i) { return i->HasFlag(ITM_FLAG_ACTIVE); };

    // From here on the order matters, because equipping an item that is already on takes it off.
    // The shield may be equipped again further down only because the axe has put it off in
    // between.
    npc->EquipWeapon(sword);
    EXPECT_TRUE(on(sword));
    EXPECT_EQ(npc->GetSlotItem(zSTRING(NPC_NODE_SWORD)), sword);
    EXPECT_EQ(npc->GetEquippedMeleeWeapon(), sword);
    npc->EquipWeapon(shield);
    EXPECT_TRUE(on(sword)) << "a shield keeps the one-handed weapon";
    EXPECT_EQ(npc->ShieldEquipped(), 1);
    npc->EquipWeapon(axe);
    EXPECT_FALSE(on(sword));
    EXPECT_FALSE(on(shield)) << "a two-handed weapon puts the shield off";
    EXPECT_EQ(npc->GetEquippedMeleeWeapon(), axe);
    npc->EquipWeapon(shield);
    EXPECT_TRUE(on(axe)) << "a shield keeps the two-handed weapon";
    // One-handed and two-handed weapons replace each other, while the shield put on after the axe
    // stays. Sword and shield are then both active, which the next call needs to show the toggle.
    npc->EquipWeapon(sword);
    EXPECT_FALSE(on(axe));
    EXPECT_TRUE(on(shield)) << "a one-handed weapon keeps the shield";
    npc->EquipWeapon(sword);
    EXPECT_FALSE(on(sword)) << "the second time takes it off";
    EXPECT_EQ(npc->IsSlotFree(zSTRING(NPC_NODE_SWORD)), 1);

    // rings: two at once, amulets: one
    oCItem* rings[3] = {take("ITRI_RING"), take("ITRI_RING"), take("ITRI_RING")};
    oCItem* amulets[2] = {take("ITAM_AMULET"), take("ITAM_AMULET")};
    // A third ring is refused instead of replacing one of the first two, and the second amulet
    // below is refused in the same way.
    for (oCItem* r : rings)
        npc->Equip(r);
    EXPECT_TRUE(on(rings[0]) && on(rings[1]));
    EXPECT_FALSE(on(rings[2]));
    npc->Equip(amulets[0]);
    npc->Equip(amulets[1]);
    EXPECT_TRUE(on(amulets[0]));
    EXPECT_FALSE(on(amulets[1]));
    npc->Equip(rings[0]);
    EXPECT_FALSE(on(rings[0])) << "a toggle";

    // a removed equipped sword leaves its holster
    npc->EquipWeapon(sword);
    // Taking an equipped item out of the inventory also takes it off: the active flag goes and the
    // holster slot becomes free, with no separate call to unequip it.
    oCItem* out = npc->RemoveFromInv(sword, 1);
    EXPECT_EQ(out, sword);
    EXPECT_FALSE(on(sword));
    EXPECT_EQ(npc->IsSlotFree(zSTRING(NPC_NODE_SWORD)), 1);

    // without a shield slot the question answers yes, as it always has
    oCNpc* bare = New("NPC_PLAIN");
    EXPECT_EQ(bare->ShieldEquipped(), 1);
}

TEST_F(NpcItems, AnItemsEffectsComeAndGoExactlyOnce) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->attribute[NPC_ATR_HITPOINTS] = 20;
    npc->attribute[NPC_ATR_HITPOINTSMAX] = 40;
    npc->attribute[NPC_ATR_STRENGTH] = 10;
    // The true guild is set along with the current one, because it is the one that comes back when
    // the ring's disguise ends.
    npc->SetTrueGuild(1);
    npc->SetGuild(1);
    // The template has to be changed before the ring is made from it, as the values are wanted in
    // the new item.
    oCItem& ring = Tpl("ITRI_RING");
    ring.changeAtr[0] = NPC_ATR_HITPOINTS, ring.changeValue[0] = 50; // never hit points directly
    ring.changeAtr[1] = NPC_ATR_STRENGTH, ring.changeValue[1] = 5;
    ring.protection[oEDamageIndex_Edge] = 7;
    ring.disguiseGuild = 3;
    ring.onEquip = Idx("EQUIP_RING");
    ring.onUnequip = Idx("UNEQUIP_RING");
    oCItem* item = Make("ITRI_RING");
    oCItem* kept = npc->PutInInv(item);
    item->Release();
    // The character's own protection is read first, so the checks measure only the ring's 7 points
    // and do not depend on the instance's value.
    const int edge = npc->protection[oEDamageIndex_Edge];

    // Puts the ring on: strength goes from 10 to 15, protection up by 7 and the guild to 3. The
    // hit points stay at 20 although the ring lists 50 for them and the maximum of 40 would leave
    // room.
    npc->Equip(kept);
    EXPECT_EQ(npc->attribute[NPC_ATR_HITPOINTS], 20);
    EXPECT_EQ(npc->attribute[NPC_ATR_STRENGTH], 15);
    EXPECT_EQ(npc->protection[oEDamageIndex_Edge], edge + 7);
    EXPECT_EQ(npc->GetGuild(), 3);
    EXPECT_EQ(Var("EQUIPCALLS"), 1);
    npc->SetGuild(2); // changed meanwhile
    // The same call now takes the ring off and reverses each effect, 15 - 5 = 10 for strength. The
    // guild becomes 1, neither the 2 set in between nor the ring's 3. EQUIPCALLS staying at 1
    // shows that the toggle does not run the equip function again.
    npc->Equip(kept);
    EXPECT_EQ(npc->attribute[NPC_ATR_STRENGTH], 10);
    EXPECT_EQ(npc->protection[oEDamageIndex_Edge], edge);
    EXPECT_EQ(npc->GetGuild(), 1) << "the true guild again";
    EXPECT_EQ(Var("UNEQUIPCALLS"), 1);
    EXPECT_EQ(Var("EQUIPCALLS"), 1);
}

// ---- weapon modes ---------------------------------------------------------------------------

TEST_F(NpcItems, ModeNamesAndTheWeaponBetweenHolsterAndHand) {
    // Short and long names such as "1H" and "1HS" share one mode. An empty or unknown name gives
    // 0, the mode without a weapon.
    struct Name {
        const char* name;
        int mode;
    } names[] = {{"FIST", 1}, {"1H", 3},   {"1HS", 3}, {"2H", 4}, {"2HS", 4},
                 {"BOW", 5},  {"CBOW", 6}, {"MAG", 7}, {"", 0},   {"SPEAR", 0}};
    for (const Name& n : names)
        EXPECT_EQ(oCNpc::GetWeaponModeByName(zSTRING(n.name)), n.mode) << n.name;

    oCNpc* npc = New("NPC_PLAIN");
    oCItem* sword = Make("ITMW_SWORD");
    npc->EquipWeapon(npc->PutInInv(sword));
    oCItem* bow = Make("ITRW_BOW");
    npc->EquipFarWeapon(npc->PutInInv(bow));
    // The steps run on one character, each from the state the last one left. Going from 3 to 5
    // leaves the sword in the hand, so the bow is drawn only after a step through 0 has put the
    // sword back.
    struct Step {
        int mode;
        const char* emptySlot;
        const char* handSlot;
        oCItem* inHand;
    } steps[] = {{3, NPC_NODE_SWORD, NPC_NODE_RIGHTHAND, sword},
                 {5, NPC_NODE_SWORD, NPC_NODE_RIGHTHAND, sword}, // no change between two readied modes
                 {0, NPC_NODE_RIGHTHAND, NPC_NODE_SWORD, sword},
                 {5, NPC_NODE_BOW, NPC_NODE_LEFTHAND, bow},
                 {0, NPC_NODE_LEFTHAND, NPC_NODE_BOW, bow}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        npc->SetWeaponMode2(s.mode);
        EXPECT_EQ(npc->IsSlotFree(zSTRING(s.emptySlot)), 1);
        EXPECT_EQ(npc->GetSlotItem(zSTRING(s.handSlot)), s.inHand);
        // A weapon moved between holster and hand still counts as being in the inventory, so the
        // value must stay 1 in whichever slot it lands.
        EXPECT_EQ(npc->GetInvSlot(zSTRING(s.handSlot))->inInv, 1) << "it keeps its in-inventory value";
    }
    npc->SetWeaponMode2(zSTRING("1HS"));
    EXPECT_EQ(npc->GetWeaponMode(), 3);
    EXPECT_EQ(npc->GetWeapon(), sword);
    // IsInFightMode_S does not use the mode numbers: in mode 3 it says yes to 2 and no to 3.
    EXPECT_EQ(npc->IsInFightMode_S(2), 1);
    EXPECT_EQ(npc->IsInFightMode_S(3), 0);
    // An unknown name does not leave the old mode in place: it sets mode 0, as the empty name
    // does.
    npc->SetWeaponMode2(zSTRING("NONSENSE"));
    EXPECT_EQ(npc->GetWeaponMode(), 0);
    sword->Release();
    bow->Release();
}

TEST_F(NpcItems, TheNextWeaponModeWrapsToWhatTheCharacterCanUse) {
    oCNpc* npc = New("NPC_PLAIN");
    EXPECT_EQ(npc->GetNextWeaponMode(1, -1, 1), 1) << "nothing equipped: fists";
    oCItem* sword = Make("ITMW_SWORD");
    npc->EquipWeapon(npc->PutInInv(sword));
    // Each search walks on in the step's direction, wraps at the ends and stops at the first
    // usable mode. With only a sword, 7 going up wraps to 3, and 3 comes back to itself; if fists
    // are allowed it stops at 1 first. From 1 going down it wraps past the top and ends at 3.
    struct Case {
        int from, step, allowFist, expected;
    } cases[] = {{7, 1, 0, 3}, {3, 1, 0, 3}, {3, 1, 1, 1}, {1, -1, 0, 3}, {0, 1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(npc->GetNextWeaponMode(c.from, c.step, c.allowFist), c.expected)
            << c.from << " " << c.step << " " << c.allowFist;
    // a bow counts only with its munition
    oCItem* bow = Make("ITRW_BOW");
    npc->EquipFarWeapon(npc->PutInInv(bow));
    // The bow is equipped but has no arrows, so mode 5 is passed over and the search comes round
    // to 3 again; with ten arrows the same call stops at 5.
    EXPECT_EQ(npc->GetNextWeaponMode(3, 1, 0), 3);
    npc->PutInInv(zSTRING("ARROW"), 10);
    EXPECT_EQ(npc->GetNextWeaponMode(3, 1, 0), 5);
    sword->Release();
    bow->Release();
}

// ---- munition and the animation tags ---------------------------------------------------------

TEST_F(NpcItems, MunitionCountsInTheHandsOrTheInventory) {
    oCNpc* npc = InWorld(New("NPC_PLAIN"));
    oCItem* bow = Make("ITRW_BOW");
    EXPECT_EQ(npc->IsMunitionAvailable(nullptr), 0);
    EXPECT_EQ(npc->IsMunitionAvailable(bow), 0);
    oCItem* arrow = Make("ARROW");
    // The arrow is only in the hand and not in the inventory, so this answer can come from nowhere
    // but the slot.
    npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), arrow, 0);
    EXPECT_EQ(npc->IsMunitionAvailable(bow), 1) << "the arrow in the hand";
    npc->RemoveFromSlot(zSTRING(NPC_NODE_RIGHTHAND), 0);
    npc->PutInInv(zSTRING("ARROW"), 2);
    EXPECT_EQ(npc->IsMunitionAvailable(bow), 1);
    EXPECT_EQ(npc->HasArrowInInv(), 1);
    // The flag is set on this one bow and not on its template. The inventory is emptied before the
    // question, so the yes cannot come from arrows left in it.
    bow->flags |= 0x2000000;
    npc->inventory.ClearInventory();
    EXPECT_EQ(npc->IsMunitionAvailable(bow), 1) << "needs none";

    // the player without munition gets the script's reaction
    bow->flags &= ~0x2000000;
    oCNpc::player = npc;
    EXPECT_EQ(npc->IsMunitionAvailable(bow), 0);
    zCEventManager* em = npc->GetEM();
    // Exactly one message: the earlier questions that ended with 0 queued nothing, because the
    // character was not yet the player.
    ASSERT_EQ(em->GetNumMessages(), 1);
    auto* msg = dynamic_cast<oCMsgManipulate*>(em->GetEventMessage(0));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), oCMsgManipulate::EV_CALLSCRIPT);
    // The player pointer is shared by the whole program and the character ends with this test, so
    // the pointer is cleared before later tests run.
    oCNpc::player = nullptr;
    arrow->Release();
    bow->Release();
}

TEST_F(NpcItems, TheModelsTagsDriveWeaponModeMunitionTorchesAndMessages) {
    CopyModels();
    oCNpc* npc = InWorld(NewHuman("NPC_PLAIN"));
    zCModel* model = npc->GetModel();
    ASSERT_NE(model, nullptr);
    oCItem* bow = Make("ITRW_BOW");
    npc->EquipFarWeapon(npc->PutInInv(bow));
    npc->PutInInv(zSTRING("ARROW"), 3);
    // Puts one tag event into the model's list for this frame and lets the character handle it.
    // The sound event in front carries the same tag text, so a handler that looked at the text
    // alone would act twice. Both events are local variables whose addresses go into the list, so
    // the list must be emptied before the function returns.
    auto fire = [&](const char* tag, const char* a = "", const char* b = "") {
        zCModelAniEvent ev;
        ev.aniEventType = zMDL_EVENT_TAG;
        ev.tagString = tag;
        ev.string[0] = a;
        ev.string[1] = b;
        zCModelAniEvent other; // not a tag: skipped
        other.aniEventType = zMDL_EVENT_SOUND;
        other.tagString = tag;
        model->aniEventsThisFrame.EmptyList();
        model->aniEventsThisFrame.InsertEnd(&other);
        model->aniEventsThisFrame.InsertEnd(&ev);
        EXPECT_EQ(npc->DoDoAniEvents(), 1);
        model->aniEventsThisFrame.EmptyList();
    };
    // Setting the mode by tag also moves the bow from its holster into the left hand, as
    // SetWeaponMode2 does.
    fire("DEF_FIGHTMODE", "BOW");
    EXPECT_EQ(npc->GetWeaponMode(), 5);
    EXPECT_EQ(npc->GetLeftHand(), bow);
    // One arrow is split from the stack of 3 into the hand, which leaves 2 in the inventory.
    fire("DEF_PLACE_MUNITION", NPC_NODE_RIGHTHAND);
    oCItem* arrow = npc->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetInstance(), Idx("ARROW"));
    EXPECT_EQ(npc->IsInInv(Idx("ARROW"), 1)->amount, 2);
    fire("DEF_PLACE_MUNITION", NPC_NODE_RIGHTHAND);
    EXPECT_EQ(npc->IsInInv(Idx("ARROW"), 1)->amount, 2) << "one in hand is enough";
    // An unknown slot must not use up an arrow. The count after the removal below shows it: 2 and
    // the one from the hand make 3.
    fire("DEF_PLACE_MUNITION", "ZS_NOWHERE");
    fire("DEF_REMOVE_MUNITION");
    EXPECT_EQ(npc->GetRightHand(), nullptr);
    EXPECT_EQ(npc->IsInInv(Idx("ARROW"), 1)->amount, 3) << "back into the stack";
    fire("DEF_SWAPMESH", NPC_NODE_LEFTHAND, NPC_NODE_RIGHTHAND);
    EXPECT_EQ(npc->GetRightHand(), bow);
    // Called directly, because fire gives no access to the result: 0 for a slot that does not
    // exist, with the bow left where it is.
    EXPECT_EQ(npc->DoModelSwapMesh(zSTRING("ZS_NOWHERE"), zSTRING(NPC_NODE_LEFTHAND)), 0);
    EXPECT_EQ(npc->GetRightHand(), bow) << "an unknown slot changes nothing";
    fire("DEF_FIGHTMODE", "");
    EXPECT_EQ(npc->GetWeaponMode(), 0);

    // the interaction tags become high-priority manipulation messages
    zCEventManager* em = npc->GetEM();
    // The queue may already hold messages, so the tests below count from here instead of from
    // zero.
    const int before = em->GetNumMessages();
    // The tag is only queued as a message and not carried out at once. Its first string becomes
    // the slot and its second the scheme name, and the new message is the last in the queue.
    fire("DEF_CREATE_ITEM", NPC_NODE_RIGHTHAND, "ITPO_HEAL");
    ASSERT_EQ(em->GetNumMessages(), before + 1);
    auto* msg = dynamic_cast<oCMsgManipulate*>(em->GetEventMessage(em->GetNumMessages() - 1));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), oCMsgManipulate::EV_CREATEINTERACTITEM);
    EXPECT_EQ(msg->schemeName, "ITPO_HEAL");
    EXPECT_EQ(msg->slot, NPC_NODE_RIGHTHAND);
    EXPECT_TRUE(msg->IsHighPriority());
    fire("DEF_DRAWTORCH");
    EXPECT_EQ(em->GetNumMessages(), before + 1) << "an unknown tag does nothing";

    // torches: into the inventory (to come back), or dropped
    oCItem* torch = Make("ITLSTORCHBURNING");
    // The torch in the hand is the test's own object. The inventory receives an unlit one instead,
    // so the same burning torch can go into the hand again for the drop below.
    npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), torch, 0);
    fire("DEF_INV_TORCH");
    EXPECT_EQ(npc->GetLeftHand(), nullptr);
    EXPECT_NE(npc->IsInInv(zSTRING("ITLSTORCH"), 1), nullptr);
    EXPECT_TRUE(npc->GetActiveInfo()->flags & oCNpc::TActiveInfo::PUTBACK_TORCH);
    // The first tag has left the mark for a torch that is to come back; it is cleared so that the
    // drop starts without it.
    npc->GetActiveInfoWritable()->flags &= ~oCNpc::TActiveInfo::PUTBACK_TORCH;
    npc->PutInSlot(zSTRING(NPC_NODE_LEFTHAND), torch, 0);
    fire("DEF_DROP_TORCH");
    EXPECT_EQ(npc->GetLeftHand(), nullptr);
    EXPECT_EQ(torch->GetHomeWorld(), world) << "falls into the world";
    world->RemoveVob(torch);
    torch->Release();
    bow->Release();
}

// ---- item use -------------------------------------------------------------------------------

TEST_F(NpcItems, ConsumablesAreUsedUpAndTheLastPieceGoes) {
    oCNpc* npc = New("NPC_PLAIN");
    npc->attribute[NPC_ATR_HITPOINTS] = 5;
    npc->attribute[NPC_ATR_HITPOINTSMAX] = 100;
    npc->attribute[NPC_ATR_STRENGTH] = 10;
    oCItem* potion = npc->PutInInv(zSTRING("ITPO_HEAL"), 3);
    // One use takes one piece, 3 to 2, and applies the effects once: 5 + 10 = 15 hit points and 10
    // + 1 = 11 strength.
    EXPECT_EQ(npc->UseItem(potion), 1);
    EXPECT_EQ(potion->amount, 2);
    EXPECT_EQ(npc->attribute[NPC_ATR_HITPOINTS], 15);
    EXPECT_EQ(npc->attribute[NPC_ATR_STRENGTH], 11) << "the effects once";
    // The amount is set to 1 so that the next use takes the last piece. After that the item is
    // looked up by name, since the old pointer may no longer lead to a living object.
    potion->amount = 1;
    npc->UseItem(potion);
    EXPECT_EQ(npc->IsInInv(zSTRING("ITPO_HEAL"), 1), nullptr) << "the last piece is gone";

    // The flag goes into the template, so it takes effect only for the potion made on the next
    // line.
    Tpl("ITPO_HEAL").flags |= 0x8000000;
    oCItem* kept = npc->PutInInv(zSTRING("ITPO_HEAL"), 1);
    npc->UseItem(kept);
    EXPECT_EQ(npc->IsInInv(zSTRING("ITPO_HEAL"), 1), kept) << "this kind keeps its last piece";
}

TEST_F(NpcItems, ATorchIsLitIntoTheLeftHandAndPutOutIntoTheInventory) {
    oCNpc* npc = InWorld(New("NPC_PLAIN"));
    oCItem* unlit = npc->PutInInv(zSTRING("ITLSTORCH"), 2);
    // Using the stack takes one piece from it, 2 to 1, and puts a burning torch, a different
    // object, into the left hand.
    EXPECT_EQ(npc->UseItem(unlit), 1);
    oCItem* burning = npc->GetSlotItem(zSTRING(NPC_NODE_LEFTHAND));
    ASSERT_NE(burning, nullptr);
    EXPECT_EQ(burning->GetObjectName(), "ITLSTORCHBURNING");
    EXPECT_EQ(burning->dontWriteIntoArchive, 1) << "never saved";
    EXPECT_EQ(unlit->amount, 1);
    EXPECT_EQ(npc->HasTorch(), 1);
    EXPECT_TRUE(npc->GetActiveInfo()->flags & oCNpc::TActiveInfo::TORCH_ANI_STATE);

    // The same stack used a second time works as a switch: the burning torch leaves the hand and
    // its piece returns, 1 + 1 = 2. The torch flag in the active info follows both changes.
    EXPECT_EQ(npc->UseItem(unlit), 1);
    EXPECT_EQ(npc->GetLeftHand(), nullptr) << "put out";
    EXPECT_EQ(unlit->amount, 2) << "back into the stack";
    EXPECT_FALSE(npc->GetActiveInfo()->flags & oCNpc::TActiveInfo::TORCH_ANI_STATE);

    // a burning torch in the right hand goes to the left
    oCItem* again = Make("ITLSTORCHBURNING");
    npc->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), again, 0);
    // Used directly, a burning torch is neither lit nor put out but changes hands, and it stays
    // the same object.
    npc->UseItem(again);
    EXPECT_EQ(npc->GetLeftHand(), again);
    EXPECT_EQ(npc->GetRightHand(), nullptr);
    // Dropping hangs the torch in the world, so the test takes it out there before it releases its
    // own reference.
    npc->DropAllInHand();
    EXPECT_EQ(npc->GetLeftHand(), nullptr);
    EXPECT_EQ(again->GetHomeWorld(), world);
    world->RemoveVob(again);
    again->Release();
}

TEST(NpcThrowSpeed, TheBallisticSpeedAndItsLimits) {
    EXPECT_NEAR(oCNpc::GetThrowSpeed(1000, 45), 891.4f, 0.1f);
    // The angle is held between 1 and 89 degrees: 0 and -20 give the speed for 1, 90 and 135 that
    // for 89. The ballistic formula divides by the sine of twice the angle, which is zero at 0 and
    // 90 degrees, so without these limits the speed would not be finite.
    const float low = oCNpc::GetThrowSpeed(1000, 1);
    for (float angle : {0.0f, -20.0f})
        EXPECT_FLOAT_EQ(oCNpc::GetThrowSpeed(1000, angle), low) << angle;
    const float high = oCNpc::GetThrowSpeed(1000, 89);
    for (float angle : {90.0f, 135.0f})
        EXPECT_FLOAT_EQ(oCNpc::GetThrowSpeed(1000, angle), high) << angle;
    EXPECT_TRUE(std::isfinite(low) && std::isfinite(high));
    // A negative distance gives speed 0 instead of the root of a negative number.
    EXPECT_FLOAT_EQ(oCNpc::GetThrowSpeed(-5, 45), 0.0f);
}

TEST_F(NpcItems, SpellsTextsAndTheTransformedFormsValues) {
    oCNpc* npc = New("NPC_PLAIN");
    // Numbers outside the range of spells are ignored when learned, and asking for them gives 0.
    for (int n : {-1, 8, 12}) {
        npc->LearnSpell(n);
        EXPECT_EQ(npc->HasSpell(n), 0) << n;
    }
    npc->LearnSpell(3);
    EXPECT_EQ(npc->HasSpell(3), 1);
    EXPECT_NE(npc->GetSpellBook(), nullptr);
    npc->DestroySpell(3);
    EXPECT_EQ(npc->HasSpell(3), 0);

    zSTRING name("x"), desc, skills;
    npc->GetTalentInfo(1, name, desc, skills);
    EXPECT_EQ(name, "One-handed");
    EXPECT_FALSE(skills.IsEmpty());
    // the status screen shows a talent's skill by its name at that level: an untrained hero reads
    // the same word for every talent it lists, the magic circles too
    for (int t = 1; t < NPC_TAL_MAX; ++t) {
        npc->GetTalentInfo(t, name, desc, skills);
        // A talent whose text is nothing but the separator has no skill to show and is passed
        // over.
        if (skills == "|") continue;
        EXPECT_EQ(skills.PickWord(1, "|", "|").ToStdString(), "Untrained") << name.ToStdString();
    }
    npc->GetSpellInfo(1, name, desc);
    EXPECT_EQ(name, "Heal");
    // Attribute 0 has a description but no name, so an empty name alone does not mean that nothing
    // was found.
    npc->GetAttribInfo(0, name, desc);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(desc.IsEmpty());
    // An unknown spell has to clear both texts. The description still holds that of the attribute
    // from above, so it would show if the call left it untouched.
    npc->GetSpellInfo(99, name, desc);
    EXPECT_TRUE(name.IsEmpty() && desc.IsEmpty());

    oCNpc* other = New("NPC_PLAIN");
    other->attribute[NPC_ATR_HITPOINTS] = 7;
    other->attribute[NPC_ATR_HITPOINTSMAX] = 200;
    npc->level = 4, npc->xp = 900;
    // With a maximum of 0 there is no share to work out, and the division must not take place:
    // level and experience are copied, but the other form keeps its 7 hit points.
    npc->attribute[NPC_ATR_HITPOINTS] = 0, npc->attribute[NPC_ATR_HITPOINTSMAX] = 0;
    npc->CopyTransformSpellInvariantValuesTo(other);
    EXPECT_EQ(other->level, 4);
    EXPECT_EQ(other->xp, 900);
    EXPECT_EQ(other->attribute[NPC_ATR_HITPOINTS], 7) << "no share without a maximum";
    // Hit points carry over as a share of the maximum and not as a number: 25 of 100 is a quarter,
    // and a quarter of the other form's 200 is 50.
    npc->attribute[NPC_ATR_HITPOINTS] = 25, npc->attribute[NPC_ATR_HITPOINTSMAX] = 100;
    npc->CopyTransformSpellInvariantValuesTo(other);
    EXPECT_EQ(other->attribute[NPC_ATR_HITPOINTS], 50);
}

} // namespace
