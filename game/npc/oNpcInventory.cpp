// The character inventory: stacking insertion, removal by object, instance or name, amounts and
// the carrying limit, re-equipping, opening with the hands emptied, the hero's money as title,
// and the inventory's entries inside the character's save-game record.

#include "game/npc/oNpcInventory.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "game/npc/oNpc.h"

namespace {

// Filled on the first successful lookup and kept from then on, so nothing in this code sees a
// later change of the script value.
zSTRING s_selfPlayerPrefix;

// The currency prefix of the hero's title: NAME_Currency taken whole, "Gold: " without it.
const zSTRING& GetCategorySelfPlayerPrefix() {
    // As long as the text is empty the symbol is asked for again at each call, so a call made
    // before the symbol exists does not fix the fallback for good. The fallback itself is not
    // stored here.
    if (s_selfPlayerPrefix.IsEmpty())
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("NAME_Currency"))) sym->GetValue(s_selfPlayerPrefix);
    static const zSTRING kDefault("Gold: ");
    return s_selfPlayerPrefix.IsEmpty() ? kDefault : s_selfPlayerPrefix;
}

bool IsStackable(oCItem* item) {
    return item->MultiSlot();
}

} // namespace

// The list is a member of this object, so the container base must not delete it: ownsContents goes
// to 0 once contents points at it. The compare function is set first because Insert places items
// with InsertSort.
oCNpcInventory::oCNpcInventory() {
    // the character's own list replaces the container's
    delete contents;
    inventoryList.SetCompare(&CompareItems);
    contents = &inventoryList;
    ownsContents = 0;
}

// The pointer to the list is cleared last, since members are destroyed before the base destructor
// runs and the base would otherwise still hold the address of a dead list.
oCNpcInventory::~oCNpcInventory() {
    oCItemContainer::Close();
    inventoryList.DeleteListDatas();
    packString.Clear();
    contents = nullptr;
}

// ---- insertion and removal ----

oCItem* oCNpcInventory::Insert(oCItem* item) {
    // Callers must go on with the returned pointer and not with the one they passed in: a
    // stackable item may be merged into another object. Null comes back for a null item or a
    // negative instance.
    if (!item) return nullptr;
    if (item->GetHomeWorld()) item->RemoveVobFromWorld();
    if (item->GetInstance() < 0) {
        zERR_WARNING("M: Invalid item (no name, no instance) put into inventory. Deleting it.");
        return nullptr;
    }
    if (IsStackable(item)) {
        for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next) {
            // The same object is skipped, otherwise inserting an item that is already listed would
            // add its amount to itself.
            if (c->data != item && c->data->GetInstance() == item->GetInstance()) {
                c->data->amount = oItemAmount_Add(c->data->amount, item->amount);
                // Only the amount lives on in the stack. The list takes no reference to the merged
                // object, so its life depends on the references held elsewhere.
                TakeFromGameWorld(item);
                return c->data;
            }
        }
    }
    // An item already listed leaves here, before AddRef, so that the list holds exactly one
    // reference to it.
    if (inventoryList.IsInList(item)) return item;
    inventoryList.InsertSort(item);
    CheckSelectedItem();
    // The list takes its reference before the item leaves the game world, so the item cannot die
    // in between.
    item->AddRef();
    TakeFromGameWorld(item);
    return item;
}

// The list's reference is given up at the end and may be the last one. A caller who still needs
// the item must hold a reference of its own.
void oCNpcInventory::Remove(oCItem* item) {
    if (!item || !inventoryList.IsInList(item)) return;
    inventoryList.Remove(item);
    CheckSelectedItem();
    item->Release();
}

// The amount counts only for stackable items, which go on to Remove. Remove sends listed,
// unstackable items back here, and as the two conditions exclude each other the calls cannot
// circle.
oCItem* oCNpcInventory::RemoveByPtr(oCItem* item, int n) {
    if (!item) return nullptr;
    if (IsStackable(item)) return Remove(item, n);
    if (!inventoryList.IsInList(item)) return nullptr;
    inventoryList.Remove(item);
    CheckSelectedItem();
    // The handover comes before the Release, because the list's reference may be the only thing
    // keeping the item alive until then.
    HandToGameWorld(item);
    item->Release();
    return item;
}

// Works by instance and not by object for stackable or unlisted items, so the object returned need
// not be the one passed in. With a stack of 10 and n = 3, a new piece of 3 is returned and 7 stay
// listed.
oCItem* oCNpcInventory::Remove(oCItem* item, int n) {
    if (!item) return nullptr;
    if (!IsStackable(item) && inventoryList.IsInList(item)) return RemoveByPtr(item, n);
    const int instance = item->GetInstance();
    oCItem* stack = nullptr;
    // The first pass takes only unequipped objects and the second takes an equipped one too, so
    // what the character wears goes last.
    for (int pass = 0; pass < 2 && !stack; ++pass)
        for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c && !stack; c = c->next)
            if (c->data->GetInstance() == instance && (pass == 1 || !c->data->HasFlag(ITM_FLAG_ACTIVE)))
                stack = c->data;
    if (!stack) return nullptr;
    if (n < stack->amount) {
        // without a game world to make it, the piece is a copy of the stack
        oCItem* piece = CreateGameItem(instance);
        if (!piece) piece = stack->CopyItem();
        stack->amount -= n;
        piece->amount = n;
        HandToGameWorld(piece);
        piece->Release();
        return piece;
    }
    // Reached when n is at least the stack's amount: the whole object leaves with its amount
    // unchanged. Asking for 5 of a stack of 3 returns 3, so callers should read the amount of the
    // result.
    inventoryList.Remove(stack);
    CheckSelectedItem();
    HandToGameWorld(stack);
    stack->Release();
    return stack;
}

oCItem* oCNpcInventory::Remove(int instance, int n) {
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (c->data->GetInstance() == instance) return Remove(c->data, n);
    // The pack string is consulted only when no listed object has the instance. Unpacking lists
    // the whole entry first, so taking 2 from an entry of 5 leaves a listed stack of 3.
    if (oCItem* stack = UnpackInstance(instance)) return Remove(stack, n);
    return nullptr;
}

oCItem* oCNpcInventory::Remove(const zSTRING& name, int n) {
    return Remove(parser.GetIndex(name), n);
}

oCItem* oCNpcInventory::IsIn(oCItem* item, int n) {
    return item && inventoryList.IsInList(item) && item->amount >= n ? item : nullptr;
}

// The amount must be reached by a single object: two unstackable items of amount 1 do not satisfy
// n = 2, while GetAmount would add them up.
oCItem* oCNpcInventory::IsIn(int instance, int n) {
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (c->data->GetInstance() == instance && c->data->amount >= n) return c->data;
    // A question can change the list here, as the packed entry becomes a real item. Insert may
    // merge it into a listed stack that was too small before, which is why the amount is tested
    // again on the result.
    if (oCItem* stack = UnpackInstance(instance)) return stack->amount >= n ? stack : nullptr;
    return nullptr;
}

oCItem* oCNpcInventory::IsIn(const zSTRING& name, int n) {
    return IsIn(parser.GetIndex(name), n);
}

// Turns at most one entry per call into an item and removes it from the pack string. A negative
// instance, an unknown symbol or packing switched off gives null.
oCItem* oCNpcInventory::UnpackInstance(int instance) {
    if (!packingEnabled || instance < 0) return nullptr;
    zCPar_Symbol* sym = parser.GetSymbol(instance);
    if (!sym || sym->name.IsEmpty()) return nullptr;
    return CreateFromPackString(sym->name);
}

int oCNpcInventory::GetAmount(int instance) {
    if (instance < 0) return 0;
    // The entry is unpacked before the loop, so that it is counted as a listed object.
    UnpackInstance(instance);
    int sum = 0;
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (c->data->GetInstance() == instance) sum += c->data->amount;
    return sum;
}

int oCNpcInventory::IsEmpty(int ignoreArmor) {
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (!ignoreArmor || c->data->mainflag != ITM_CAT_ARMOR) return 0;
    return 1;
}

int oCNpcInventory::GetNumItemsInCategory() {
    return GetNumListed() + (packingEnabled ? GetNumItemsInPackString() : 0);
}

// Listed objects come first, packed entries after them. Asking for a packed one creates the item
// and sorts it into the list, so indices taken earlier may then point at other items.
oCItem* oCNpcInventory::GetItem(int index) {
    if (index < 0) return nullptr;
    const int listed = GetNumListed();
    if (index < listed) return inventoryList.Get(index);
    if (!packingEnabled) return nullptr;
    zSTRING name;
    if (!GetPackedItemBySlot(index - listed, name)) return nullptr;
    return CreateFromPackString(name);
}

int oCNpcInventory::CanCarry(oCItem*) {
    // Counts objects and entries, not amounts: a stack of 500 counts as one. At 1023 the answer is
    // 1, at 1024 it is 0, whichever item is asked about.
    return GetNumListed() + GetNumItemsInPackString() < kMaxItems ? 1 : 0;
}

void oCNpcInventory::UnpackCategory() {
    if (packingEnabled) UnpackItemsInCategory();
}

void oCNpcInventory::SetPackAbility(int on) {
    // Unpacking has to come before the flag changes, because UnpackItemsInCategory returns at once
    // when packing is off.
    if (!on) UnpackItemsInCategory();
    packingEnabled = on ? 1 : 0;
}

void oCNpcInventory::ClearInventory() {
    inventoryList.DeleteListDatas();
    packString.Clear();
    selectedIndex = -1, firstShown = 0;
}

void oCNpcInventory::CheckForEquippedItems(int ignoreArmor) {
    if (!owner) return;
    // The marked items are collected first, because the equip calls go through the owner and may
    // change the list while it would still be walked.
    zCArray<oCItem*> marked;
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (c->data->HasFlag(ITM_FLAG_ACTIVE) && !(ignoreArmor && GetCategory(c->data) == INV_ARMOR))
            marked.InsertEnd(c->data);
    for (oCItem* item : marked) {
        // The mark is cleared before equipping, so the owner gets each item as one not yet worn.
        // An item that fits none of the branches below just loses its mark.
        item->ClearFlag(ITM_FLAG_ACTIVE);
        if (item->HasFlag(ITM_CAT_NF))
            owner->EquipWeapon(item);
        else if (item->HasFlag(ITM_CAT_FF))
            owner->EquipFarWeapon(item);
        else if (GetCategory(item) == INV_ARMOR)
            owner->EquipArmor(item);
        else if (GetCategory(item) == INV_RUNE)
            owner->Equip(item);
    }
}

// ---- the screen ----

void oCNpcInventory::Open(int x, int y, int m) {
    // Everything packed becomes an object first, so the screen has real items to show and select.
    UnpackItemsInCategory();
    if (owner) {
        const zSTRING right(NPC_NODE_RIGHTHAND), left(NPC_NODE_LEFTHAND);
        if (auto* item = dynamic_cast<oCItem*>(owner->GetRightHand()); item && item->HasFlag(0x20000000)) {
            // This reference keeps the item alive between leaving the hand and entering the
            // inventory.
            item->AddRef();
            if (item->GetInstanceName() == "ITLSTORCHBURNING") {
                owner->SetTorchAni(0, 1);
                // A burning torch does not go into the inventory itself: an unlit one is created
                // and stored in its place.
                oCItem* unlit = CreateGameItem(parser.GetIndex(zSTRING("ITLSTORCH")));
                owner->RemoveFromSlot(right, 0);
                if (unlit) {
                    owner->PutInInv(unlit);
                    unlit->Release();
                }
            } else {
                owner->RemoveFromSlot(right, 0);
                owner->PutInInv(item);
            }
            item->Release();
        }
        // A burning torch in the left hand stays there, unlike one in the right hand.
        if (auto* item = dynamic_cast<oCItem*>(owner->GetLeftHand());
            item && item->HasFlag(0x20000000) && item->GetInstanceName() != "ITLSTORCHBURNING") {
            item->AddRef();
            owner->RemoveFromSlot(left, 0);
            owner->PutInInv(item);
            item->Release();
        }
    }
    zERR_MESSAGE(4, 0, "B: Open Container");
    OpenPassive(x, y, m);
    Activate();
    passive = 0;
    if (!s_openContainers.IsInList(this)) s_openContainers.Insert(this);
    if (owner) owner->SetBodyState(13);
    if (zinput) {
        // Keys pressed before the opening are dropped, so they do not act on the inventory.
        zinput->ClearKeyBuffer();
        zinput->ResetRepeatKey(1);
    }
}

void oCNpcInventory::Close() {
    oCItemContainer::Close();
    if (zinput) zinput->ResetRepeatKey(1);
}

void oCNpcInventory::Draw() {
    oCItemContainer::Draw();
}

void oCNpcInventory::DrawCategory() {
    // Only the hero's title is rewritten. GetAmount may unpack the currency entry, so even drawing
    // can change the list.
    if (owner && owner->IsSelfPlayer())
        title = GetCategorySelfPlayerPrefix() + zSTRING(GetAmount(GetCurrencyInstance()));
    oCItemContainer::DrawCategory();
}

// ---- save games ----

void oCNpcInventory::Archive(zCArchiver& arc) {
    // the live game keeps its objects: the entry holds what packing would make of them
    arc.WriteString("packed", PackedCopy());
    // The pack string covers the unequipped items and these objects the equipped ones, so with
    // packing on each listed item is stored once.
    zCArray<oCItem*> equipped;
    for (oTItemList::Cell* c = inventoryList.GetFirstNode(); c; c = c->next)
        if (c->data->HasFlag(ITM_FLAG_ACTIVE)) equipped.InsertEnd(c->data);
    arc.WriteGroupBegin("contents");
    arc.WriteInt("itemCount", equipped.GetNum());
    for (int i = 0; i < equipped.GetNum(); ++i) {
        oCItem* item = equipped[i];
        arc.WriteObject(zSTRING("item") + zSTRING(i), item);
        // The key follows its item under the same index, and Unarchive repeats this very test to
        // know whether one is there. The two must change together.
        if (item->mainflag == ITM_CAT_RUNE) {
            oCMag_Book* book = owner ? owner->GetSpellBook() : nullptr;
            arc.WriteInt(zSTRING("shortKey") + zSTRING(i), book ? book->GetKeyByItem(item) : 0);
        }
    }
    arc.WriteGroupEnd("contents");
}

void oCNpcInventory::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    packString = arc.ReadString("packed");
    const int count = arc.ReadInt("itemCount");
    // the count sizes nothing: reading stops at the first entry that is missing
    for (int i = 0; i < count; ++i) {
        auto* item = arc.ReadObjectAs<oCItem>(zSTRING("item") + zSTRING(i));
        if (!item) {
            zERR_WARNING("C: could not read inventory item");
            break;
        }
        if (item->mainflag == ITM_CAT_RUNE) {
            const int key = arc.ReadInt(zSTRING("shortKey") + zSTRING(i));
            // The key is announced to the book before the item is equipped further down, so that
            // the rune returns to its old key.
            if (oCMag_Book* book = owner ? owner->GetSpellBook() : nullptr) book->NextRegisterAt(key);
        }
        if (item->HasFlag(ITM_FLAG_ACTIVE)) {
            // The mark is taken off before Insert and set again only by the branch that fits, so
            // Equip does not meet an item already marked as worn.
            item->ClearFlag(ITM_FLAG_ACTIVE);
            oCItem* kept = Insert(item);
            const int category = GetCategory(item);
            if (category == INV_COMBAT) {
                // the weapon slots mark it again as they are read
            } else if (category == INV_ARMOR || category == INV_MAGIC) {
                // armour stays worn: the body is stored with it
                if (kept) kept->SetFlag(ITM_FLAG_ACTIVE);
            } else if (owner && kept) {
                owner->Equip(kept);
            }
        } else {
            Insert(item);
        }
        // Insert has taken its own reference, so the one from reading is given back.
        item->Release();
    }
}
