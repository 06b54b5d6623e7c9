#pragma once
// oCNpcInventory: every character's own item store and the screen in which the hero browses it:
// a container over the character's list with stacking, removal by instance or name, amounts,
// the carrying limit and the re-equipping after loading. At every write to a save game the
// unequipped items become the pack string (oNpcInventory_Pack.cpp); single entries turn back
// into items when something asks for them. The keys of the open inventory are in
// oNpcInventory_Keys.cpp. Main thread only.

#include "game/npc/oItemContainer.h"

class oCNpcInventory : public oCItemContainer {
public:
    oCNpcInventory();
    ~oCNpcInventory() override;

    int HandleEvent(int key) override;
    void Open(int x, int y, int mode) override;
    void Close() override;
    oCItem* Insert(oCItem* item) override;
    oCItem* Remove(oCItem* item, int amount) override;
    // Unlinks the item and gives up the inventory's reference (not handed to the world).
    void Remove(oCItem* item) override;
    oCItem* RemoveByPtr(oCItem* item, int amount) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void Draw() override;
    void DrawCategory() override;
    using oCItemContainer::IsEmpty;
    virtual oCItem* Remove(const zSTRING& name, int amount);
    virtual oCItem* Remove(int instance, int amount);
    virtual oCItem* IsIn(const zSTRING& name, int amount);
    virtual oCItem* IsIn(int instance, int amount);
    virtual oCItem* IsIn(oCItem* item, int amount);
    // 1 when nothing is listed (armour not counted with the flag); packed entries are not looked at.
    virtual int IsEmpty(int ignoreArmor);

    void SetOwner(oCNpc* npc) { owner = npc; }
    oCNpc* GetOwner() const { return owner; }
    static int GetCategory(oCItem* item) { return Inventory_GetCategory(item); }
    int GetAmount(int instance);
    int GetNumItemsInCategory();
    oCItem* GetItem(int index);
    int CanCarry(oCItem* item);
    void UnpackCategory();
    void ClearInventory();
    void CheckForEquippedItems(int ignoreArmor);
    // Packing off unpacks everything first; the game never turns it off.
    void SetPackAbility(int on);
    int GetPackAbility() const { return packingEnabled; }

    // ---- the pack string ----
    int GetNumItemsInPackString() const;
    int GetPackedItemInfo(const zSTRING& name, int remove, int& count, int& equipped);
    int GetPackedItemBySlot(int position, zSTRING& name) const;
    oCItem* CreateFromPackString(const zSTRING& name);
    void PackItemsInCategory(int packEquipped);
    void UnpackItemsInCategory();
    int PackSingleItem(oCItem* item);
    void PackAllItems(int packEquipped) { PackItemsInCategory(packEquipped); }
    void UnpackAllItems() { UnpackItemsInCategory(); }
    const zSTRING& GetPackString() const { return packString; }
    void SetPackString(const zSTRING& s) { packString = s; }
    // The pack string that packing the unequipped items would give, the items left as they are
    // (a save game is written without changing the live game).
    zSTRING PackedCopy() const;

    // The number of listed objects.
    int GetNumListed() const { return inventoryList.GetNumInList(); }
    oTItemList& GetList() { return inventoryList; }

    // The lower bound of a carrying limit of listed objects plus packed entries.
    static constexpr int kMaxItems = 1024;

private:
    oCItem* UnpackInstance(int instance);
    // The closing sequence of the keys.
    int CloseByKeys();

    oCNpc* owner = nullptr;
    int packingEnabled = 1;
    oTItemList inventoryList;
    zSTRING packString;
};

// The leading decimal number of a count text (blanks and a sign allowed), 0 without digits.
int oPackString_ReadCount(const zSTRING& text);
