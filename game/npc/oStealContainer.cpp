// The steal and plunder lists: built once from the owner's inventory (unpacking its packed
// entries), and their keys: the roll of a theft, taking from a body, leaving.

#include "game/npc/oStealContainer.h"

#include "engine/ui/zinput.h"
#include "game/npc/oNpc.h"

#include <cstdlib>

using namespace oContainerKeys;

namespace {

// The navigation keys shared by both lists; 0 for any other key.
int Browse(oCItemContainer* c, zCInput* in, int key) {
    // Left and right move the selection by one item, up, down and the wheel by a whole line. The 1
    // returned for them tells the caller that the key was used.
    if (in->IsBinded(kLeft, key) || in->IsBinded(kStrafeLeft, key))
        c->PrevItem();
    else if (in->IsBinded(kUp, key) || key == kWheelUp)
        c->PrevItemLine();
    else if (in->IsBinded(kDown, key) || key == kWheelDown)
        c->NextItemLine();
    else if (in->IsBinded(kRight, key) || in->IsBinded(kStrafeRight, key))
        c->NextItem();
    else
        return 0;
    return 1;
}

// The list shows the owner's items but holds a reference to each, which goes with its node.
void FreeNodes(oCItemContainer* c) {
    // Only the nodes go; the list object itself stays, so CreateList can fill it again.
    if (c->contents) c->contents->DeleteListDatas();
}

} // namespace

// ---- the steal list ----

oCStealContainer::~oCStealContainer() {
    ownsContents = 0;
    // The nodes go before the list object they hang on. Contents is then set to null because the
    // base destructor still runs after this one and must not meet a dangling pointer.
    FreeNodes(this);
    delete contents;
    contents = nullptr;
    owner = nullptr;
}

void oCStealContainer::SetOwner(oCNpc* npc) {
    owner = npc;
    CreateList();
}

oCNpc* oCStealContainer::GetOwner() {
    return owner;
}

// Rebuilds the list from nothing. The old nodes go before the owner is checked, so setting a null
// owner leaves an empty list.
void oCStealContainer::CreateList() {
    FreeNodes(this);
    ownsContents = 0;
    if (!owner || !contents) return;
    oCNpcInventory& inv = owner->inventory;
    const int n = inv.GetNumItemsInCategory();
    // Currency is hidden only while the owner's trade partner is the hero himself; a trade with
    // another character hides nothing.
    const bool trading = owner->GetTradeNpc() && owner->GetTradeNpc()->IsSelfPlayer();
    const zSTRING currency = GetCurrencyInstanceName();
    for (int i = 0; i < n; ++i) {
        oCItem* item = inv.GetItem(i);
        if (!item || item->HasFlag(ITM_FLAG_ACTIVE) || item->HasFlag(ITM_CAT_ARMOR)) continue;
        if (trading && item->GetInstanceName() == currency) continue;
        oCItemContainer::Insert(item);
    }
}

// Handles one key in a fixed order: amount, leaving, taking, browsing. A key bound both to an
// action and to a direction therefore acts and does not browse. Returns 1 when the key was used,
// even if nothing could be taken.
int oCStealContainer::HandleEvent(int key) {
    if (!active || !zinput) return 0;
    zCInput* in = zinput;
    oCNpc* thief = oCNpc::player;
    // A fresh press starts the count again, while a held action key keeps the count raised by
    // earlier takes. This has to come before the amount is worked out from it.
    if (in->IsBindedToggled(kAction, key) || in->IsBinded(kSMove, key) ||
        (key == kMouseLeft && in->KeyToggled(kMouseLeft)))
        transferCount = 0;
    int n = TransferCountToAmount(transferCount);
    if (in->IsBindedToggled(kEnd, key) || in->IsBindedToggled(kInventory, key) ||
        (key == kMouseRight && in->KeyToggled(kMouseRight))) {
        if (owner) owner->StopTheft(thief, 0);
        return 1;
    }
    if (in->IsBinded(kAction, key) || in->IsBinded(kSMove, key) || key == kMouseLeft) {
        oCItem* item = GetSelectedItem();
        // An item the thief cannot carry ends the attempt before the roll, so trying it carries no
        // risk.
        if (!item || !owner || !thief || !thief->CanCarry(item)) return 1;
        // An item in use is never taken here: with a conscious owner the theft ends as a failed
        // one, without a roll; with an unconscious or dead one nothing happens.
        if (item->HasFlag(ITM_FLAG_ACTIVE)) {
            if (owner->IsUnconscious() || owner->IsDead()) return 1;
            in->ClearKeyBuffer();
            owner->StopTheft(thief, 1);
            return 1;
        }
        // The roll gives 0 to 99 and must be below the talent value: with 30, the results 0 to 29
        // succeed. A value of 0 always fails, 100 always succeeds.
        if (std::rand() % 100 < thief->GetTalentValue(6)) {
            oCNpc* victim = owner;
            // This reference keeps the item alive while the inventory and the list let go of it;
            // the Release below balances it.
            item->AddRef();
            if (n < item->amount) {
                IncTransferCount(static_cast<short>(n));
            } else {
                transferCount = 0;
                // The amount is cut to what is there: asking for 10 of a stack of 4 takes 4. The
                // whole stack then leaves the owner's inventory as well as this list.
                n = item->amount;
                victim->inventory.RemoveByPtr(item, item->amount);
            }
            if (oCItem* out = RemoveByPtr(item, n)) thief->PutInInv(out);
            item->Release();
            if (IsEmpty()) {
                in->ClearKeyBuffer();
                victim->StopTheft(thief, 0);
            }
        } else {
            in->ClearKeyBuffer();
            owner->StopTheft(thief, 1);
        }
        return 1;
    }
    return Browse(this, in, key);
}

// ---- the plunder list ----

oCNpcContainer::~oCNpcContainer() {
    ownsContents = 0;
}

// Unlike the steal list, nothing is cleared first and the currency is not filtered out.
void oCNpcContainer::CreateList() {
    ownsContents = 0;
    if (!owner || !contents) return;
    oCNpcInventory& inv = owner->inventory;
    const int n = inv.GetNumItemsInCategory();
    for (int j = 0; j < n; ++j) {
        oCItem* item = inv.GetItem(j);
        if (!item || item->HasFlag(ITM_CAT_ARMOR) || item->HasFlag(ITM_FLAG_ACTIVE)) continue;
        oCItemContainer::Insert(item);
    }
}

oCItem* oCNpcContainer::Insert(oCItem* item) {
    if (!item) return nullptr;
    oCItem* kept = oCItemContainer::Insert(item);
    // CreateList sets ownsContents to 0, so after a build an insertion changes this list only.
    // When it is set, the item also goes to the owner and the owner's result is returned.
    if (owner && ownsContents) return owner->PutInInv(kept);
    return kept;
}

void oCNpcContainer::Remove(oCItem* item) {
    if (!item || !contents || !contents->IsInList(item)) return;
    // The amount is read before the base removal, so the owner's inventory is asked for the full
    // count the item had on entry. The extra reference keeps the item valid for that second call.
    const int amount = item->amount;
    item->AddRef();
    oCItemContainer::Remove(item);
    if (owner && ownsContents) owner->RemoveFromInv(item, amount);
    item->Release();
}

int oCNpcContainer::HandleEvent(int key) {
    if (!active || !zinput) return 0;
    zCInput* in = zinput;
    oCNpc* hero = oCNpc::player;
    if (in->IsBindedToggled(kAction, key) || (key == kMouseLeft && in->KeyToggled(kMouseLeft)))
        transferCount = 0;
    int n = TransferCountToAmount(transferCount);
    if (in->IsBinded(kSMove, key)) {
        transferCount = 0;
        // This key takes the whole stack: for 25 pieces and an amount of 1, n becomes 25, so the
        // branch for a partial take below is skipped.
        if (oCItem* s = GetSelectedItem(); s && s->amount > n) n = s->amount;
    }
    if (in->IsBindedToggled(kEnd, key) || in->IsBindedToggled(kInventory, key) ||
        (key == kMouseRight && in->KeyToggled(kMouseRight))) {
        Close();
        if (hero) hero->CloseDeadNpc();
        return 1;
    }
    if (in->IsBinded(kAction, key) || in->IsBinded(kSMove, key) || key == kMouseLeft) {
        oCItem* item = GetSelectedItem();
        if (!item) return 1;
        if (item->HasFlag(ITM_FLAG_ACTIVE) && owner) owner->UnequipItem(item);
        // No roll is made here; the hero's ability to carry the item is the only condition.
        if (hero && hero->CanCarry(item)) {
            item->AddRef();
            if (n < item->amount) {
                IncTransferCount(static_cast<short>(n));
            } else {
                transferCount = 0;
                n = item->amount;
                if (owner) owner->inventory.RemoveByPtr(item, item->amount);
            }
            if (oCItem* out = RemoveByPtr(item, n)) hero->PutInInv(out);
            item->Release();
            // Taking the last item closes the body by itself; the key buffer is emptied first so
            // that waiting key presses are dropped.
            if (IsEmpty()) {
                in->ClearKeyBuffer();
                hero->CloseDeadNpc();
            }
        }
        return 1;
    }
    return Browse(this, in, key);
}
