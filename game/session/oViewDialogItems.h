#pragma once
// The dialogs over item containers that composite screens (the trade screen) drive like any
// other dialog: a character's inventory, a steal container (another character's goods, every
// change going to that character's inventory), a plain item container, and one held item. A
// dialog never creates or deletes its container. Main thread only.

#include "engine/ui/zViewDialog.h"

class oCItem;
class oCItemContainer;
class oCNpcInventory;
class oCStealContainer;

class oCViewDialogInventory : public zCViewDialog {
    zCLASS_DECLARATION(oCViewDialogInventory)
public:
    enum oEInventoryAlignment : int { oEInventoryAlignment_Left = 0, oEInventoryAlignment_Right = 1 };
    oCViewDialogInventory() = default;

    void SetInventory(oCNpcInventory* inv);
    void SetAlignment(int a) { alignment = a; }
    oCItem* GetSelectedItem();
    int GetSelectedItemCount();
    // One piece of the selected item, or null (no inventory, no owner, nothing taken).
    oCItem* RemoveSelectedItem();
    void InsertItem(oCItem* item);
    int CanHandleLeft() { return 0; }
    int CanHandleRight() { return 0; }

    void Activate(int on) override;
    void StartSelection() override;
    void StopSelection() override;
    int HandleEvent(int key) override;

    oCNpcInventory* inventory = nullptr; // not owned
    int alignment = oEInventoryAlignment_Right;
};

// What the steal and the plain container dialogs share: the selection, the opening side and the
// keys; the two differ in where a piece taken or given goes.
class oCViewDialogContainer : public zCViewDialog {
public:
    void SetAlignment(int a) { alignment = a; }
    oCItem* GetSelectedItem();
    int GetSelectedItemCount();
    int CanHandleLeft() { return 0; }
    int CanHandleRight() { return 0; }

    void Activate(int on) override;
    void StartSelection() override;
    void StopSelection() override;
    int HandleEvent(int key) override;

    int alignment = 1; // the right half
    // The factor on the value of a piece the hero sells to the container's owner.
    float valueMultiplier = 1.0f;

protected:
    virtual oCItemContainer* Container() const = 0;
};

class oCViewDialogStealContainer : public oCViewDialogContainer {
    zCLASS_DECLARATION(oCViewDialogStealContainer)
public:
    enum oEStealContainerAlignment : int {
        oEStealContainerAlignment_Left = 0,
        oEStealContainerAlignment_Right = 1
    };
    oCViewDialogStealContainer() = default;

    void SetStealContainer(oCStealContainer* c);
    oCItem* RemoveSelectedItem();
    void InsertItem(oCItem* item);
    void TransferAllItemsTo(oCNpcInventory* target);

    oCStealContainer* stealContainer = nullptr; // not owned

protected:
    oCItemContainer* Container() const override;
    void RemoveItem(oCItem* item);
    // The title shows the owner's name.
    void UpdateValue();
};

class oCViewDialogItemContainer : public oCViewDialogContainer {
    zCLASS_DECLARATION(oCViewDialogItemContainer)
public:
    enum oEItemContainerAlignment : int {
        oEItemContainerAlignment_Left = 0,
        oEItemContainerAlignment_Right = 1
    };
    oCViewDialogItemContainer() = default;

    void SetItemContainer(oCItemContainer* c);
    oCItem* RemoveSelectedItem();
    void InsertItem(oCItem* item);
    void TransferAllItemsTo(oCNpcInventory* target);

    oCItemContainer* itemContainer = nullptr; // not owned

protected:
    oCItemContainer* Container() const override { return itemContainer; }
    void RemoveItem(oCItem* item);
    void UpdateValue() {}
};

class oCViewDialogItem : public zCViewDialog {
    zCLASS_DECLARATION(oCViewDialogItem)
public:
    oCViewDialogItem() = default;
    ~oCViewDialogItem() override;
    // Holds a reference on the item (the old one released).
    void SetItem(oCItem* item);
    oCItem* item = nullptr;
};
