// The dialogs over an inventory, a steal container, a plain item container and one item.

#include "game/session/oViewDialogItems.h"

#include "engine/ui/zinput.h"
#include "game/items/oItem.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcInventory.h"
#include "game/npc/oStealContainer.h"
#include "platform/dinput7/dinput7_keys.h"

#include <vector>

// The steal and item container dialogs name zCViewDialog as their base here and pass over the
// shared oCViewDialogContainer, which is abstract and has no class definition of its own.
zCLASS_DEFINITION(oCViewDialogInventory, zCViewDialog, 0, 0);
zCLASS_DEFINITION(oCViewDialogStealContainer, zCViewDialog, 0, 0);
zCLASS_DEFINITION(oCViewDialogItemContainer, zCViewDialog, 0, 0);
zCLASS_DEFINITION(oCViewDialogItem, zCViewDialog, 0, 0);

namespace {

constexpr int kRawMouseRight = 525;

void Configure(oCItemContainer* c) {
    if (!c) return;
    c->DisableManipulateItems(1);
    c->DisableTransferMoreThanOneItem(0);
}

void ActivateContainer(oCItemContainer* c, int on) {
    if (!c) return;
    if (on)
        c->Activate();
    else
        c->Deactivate();
}

// Right half in the sell mode, left half in the buy mode.
void OpenContainer(oCItemContainer* c, bool right) {
    if (!c) return;
    if (right)
        c->Open(4096, 0, 5);
    else
        c->Open(0, 0, 4);
}

// The instance number outlives the item pointer, so it can still be compared after a removal. With
// -1 for no selection, whatever item is selected afterwards counts as a change.
int InstanceOf(oCItem* item) {
    return item ? item->GetInstance() : -1;
}

// Taking the last piece of a stack moves the selection to another kind of item: a held key
// must not go on taking those.
void ResetRepeatWhenSelectionChanged(oCItemContainer* c, int before) {
    // With 120 before and 120 now, the stack still has pieces and the held key goes on repeating;
    // with 87 now, the repeat is reset. An empty selection leaves the key alone.
    oCItem* now = c ? c->GetSelectedItem() : nullptr;
    if (now && now->GetInstance() != before && zinput) zinput->ResetRepeatKey(0);
}

// Shared by the inventory and container dialogs. Return or the right mouse button ends the dialog
// and is reported as handled (1); other keys, and keys reaching an inactive dialog, give 0 so that
// they can be handled elsewhere.
int DialogKey(zCViewDialog& d, int key) {
    if (!d.IsActive()) return 0;
    if (key == dinput7::DIK_RETURN || key == kRawMouseRight) {
        d.CloseSafe();
        // Set after the close, since StopSelection clears this flag and a stop on the way would
        // wipe it. The flag tells the driving screen that the player has finished.
        d.IsDone = 1;
        return 1;
    }
    return 0;
}

} // namespace

// ---- inventory ---------------------------------------------------------------------------------

void oCViewDialogInventory::SetInventory(oCNpcInventory* inv) {
    // Null detaches the dialog: the getters then give null or 0 and the other methods skip the
    // container.
    inventory = inv;
    Configure(inv);
}

oCItem* oCViewDialogInventory::GetSelectedItem() {
    return inventory ? inventory->GetSelectedItem() : nullptr;
}

int oCViewDialogInventory::GetSelectedItemCount() {
    return inventory ? inventory->GetSelectedItemCount() : 0;
}

oCItem* oCViewDialogInventory::RemoveSelectedItem() {
    if (!inventory || !inventory->GetOwner()) return nullptr;
    oCItem* selected = inventory->GetSelectedItem();
    // Must be read before the removal, which can take away the last piece and move the selection.
    const int before = InstanceOf(selected);
    oCItem* piece = inventory->RemoveByPtr(selected, 1);
    ResetRepeatWhenSelectionChanged(inventory, before);
    return piece;
}

void oCViewDialogInventory::InsertItem(oCItem* item) {
    if (inventory) inventory->Insert(item);
}

void oCViewDialogInventory::Activate(int on) {
    // The state is kept even without an inventory; only the container call is skipped.
    IsActivated = on;
    ActivateContainer(inventory, on);
}

void oCViewDialogInventory::StartSelection() {
    // Clears the result of an earlier run, or a screen polling IsDone would see the new selection
    // as already finished.
    IsDone = 0;
    SetEnableHandleEvent(1);
    OpenContainer(inventory, alignment == oEInventoryAlignment_Right);
    SetHandleEventTop();
}

void oCViewDialogInventory::StopSelection() {
    IsDone = 0;
    SetEnableHandleEvent(0);
    if (inventory) inventory->Close();
}

int oCViewDialogInventory::HandleEvent(int key) {
    return DialogKey(*this, key);
}

// ---- container dialogs -------------------------------------------------------------------------

oCItem* oCViewDialogContainer::GetSelectedItem() {
    oCItemContainer* c = Container();
    return c ? c->GetSelectedItem() : nullptr;
}

int oCViewDialogContainer::GetSelectedItemCount() {
    oCItemContainer* c = Container();
    return c ? c->GetSelectedItemCount() : 0;
}

void oCViewDialogContainer::Activate(int on) {
    IsActivated = on;
    ActivateContainer(Container(), on);
}

void oCViewDialogContainer::StartSelection() {
    IsDone = 0;
    SetHandleEventTop();
    SetEnableHandleEvent(1);
    // Anything but Left (0) opens on the right, whereas the inventory dialog opens right only for
    // exactly Right (1). The steal container's own Left is also 0, so this one constant serves
    // both kinds.
    OpenContainer(Container(), alignment != oCViewDialogItemContainer::oEItemContainerAlignment_Left);
}

void oCViewDialogContainer::StopSelection() {
    IsDone = 0;
    SetEnableHandleEvent(0);
    if (oCItemContainer* c = Container()) c->Close();
}

int oCViewDialogContainer::HandleEvent(int key) {
    return DialogKey(*this, key);
}

// ---- steal container ---------------------------------------------------------------------------

oCItemContainer* oCViewDialogStealContainer::Container() const {
    return stealContainer;
}

// The owner should be set on the container beforehand, because the title is taken from it here.
// Null only detaches.
void oCViewDialogStealContainer::SetStealContainer(oCStealContainer* c) {
    stealContainer = c;
    if (!c) return;
    Configure(c);
    UpdateValue();
}

// The container is a view of its owner's goods, so the piece leaves the owner's inventory and the
// view is then rebuilt from it. Without an owner nothing can be taken.
oCItem* oCViewDialogStealContainer::RemoveSelectedItem() {
    oCNpc* owner = stealContainer ? stealContainer->GetOwner() : nullptr;
    if (!owner) return nullptr;
    oCItem* selected = stealContainer->GetSelectedItem();
    const int before = InstanceOf(selected);
    oCItem* piece = selected ? owner->inventory.RemoveByPtr(selected, 1) : nullptr;
    // Setting the same owner again refreshes the contents. It has to come before the repeat check,
    // which would otherwise look at the selection in the old list.
    stealContainer->SetOwner(owner);
    ResetRepeatWhenSelectionChanged(stealContainer, before);
    if (piece) UpdateValue();
    return piece;
}

void oCViewDialogStealContainer::InsertItem(oCItem* item) {
    oCNpc* owner = stealContainer ? stealContainer->GetOwner() : nullptr;
    if (!item || !owner) return;
    // The item goes to the owner, not into the container's list, and shows up once SetOwner has
    // rebuilt that list.
    owner->inventory.Insert(item);
    stealContainer->SetOwner(owner);
    UpdateValue();
}

void oCViewDialogStealContainer::RemoveItem(oCItem* item) {
    oCNpc* owner = stealContainer ? stealContainer->GetOwner() : nullptr;
    if (!item || !owner) return;
    owner->inventory.Remove(item, 1);
    stealContainer->SetOwner(owner);
    UpdateValue();
}

// Works in two passes: every listed item is first inserted into the target, then taken from the
// owner one by one, with the view rebuilt each time.
void oCViewDialogStealContainer::TransferAllItemsTo(oCNpcInventory* target) {
    if (!stealContainer || !target) return;
    oTItemList* list = stealContainer->GetContents();
    if (!list) return;
    std::vector<oCItem*> items;
    // Collected from the last entry to the first, so three items are handed over in the order 2,
    // 1, 0.
    for (int i = list->GetNumInList() - 1; i >= 0; --i)
        if (oCItem* it = list->Get(i)) items.push_back(it);
    for (oCItem* it : items)
        target->Insert(it);
    oCNpc* owner = stealContainer->GetOwner();
    if (!owner) return;
    // the list is rebuilt after each piece: walk the items as they were
    for (oCItem* it : items) {
        owner->inventory.Remove(it, 1);
        stealContainer->SetOwner(owner);
        UpdateValue();
    }
}

void oCViewDialogStealContainer::UpdateValue() {
    oCNpc* owner = stealContainer ? stealContainer->GetOwner() : nullptr;
    // Without an owner the previous title stays.
    if (owner) stealContainer->SetName(owner->GetName(0));
}

// ---- item container ----------------------------------------------------------------------------

void oCViewDialogItemContainer::SetItemContainer(oCItemContainer* c) {
    itemContainer = c;
    Configure(c);
}

// Unlike the steal dialog, this one takes the piece from the container itself, so no owner is
// needed and there is no view to rebuild.
oCItem* oCViewDialogItemContainer::RemoveSelectedItem() {
    if (!itemContainer) return nullptr;
    oCItem* selected = itemContainer->GetSelectedItem();
    const int before = InstanceOf(selected);
    oCItem* piece = itemContainer->RemoveByPtr(selected, 1);
    ResetRepeatWhenSelectionChanged(itemContainer, before);
    return piece;
}

void oCViewDialogItemContainer::InsertItem(oCItem* item) {
    if (itemContainer && item) itemContainer->Insert(item);
}

void oCViewDialogItemContainer::RemoveItem(oCItem* item) {
    if (itemContainer && item) itemContainer->Remove(item);
}

void oCViewDialogItemContainer::TransferAllItemsTo(oCNpcInventory* target) {
    if (!itemContainer || !target) return;
    oTItemList* list = itemContainer->GetContents();
    if (!list) return;
    for (int i = list->GetNumInList() - 1; i >= 0; --i)
        if (oCItem* it = list->Get(i)) target->Insert(it);
    // Runs backwards because removing shortens the list being walked: taking out entry 2 of three
    // leaves entries 0 and 1 in place, while a forward walk would skip the entry that moves up.
    for (int i = list->GetNumInList() - 1; i >= 0; --i)
        if (oCItem* it = list->Get(i)) itemContainer->Remove(it);
}

// ---- one item ----------------------------------------------------------------------------------

oCViewDialogItem::~oCViewDialogItem() {
    // Gives back the reference taken in SetItem; the item lives on if others still hold it.
    if (item) item->Release();
}

void oCViewDialogItem::SetItem(oCItem* it) {
    if (item) item->Release();
    item = it;
    if (item) item->AddRef();
}
