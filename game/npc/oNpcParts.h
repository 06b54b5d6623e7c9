#pragma once
// The narrow forms of what a character holds or owns from subsystems that are not built yet:
// item containers, the inventory, interactive objects and the news memory. Each carries only what
// the character code reads or calls; its own subsystem replaces it. The border guard, the spell
// book, spells and visual effects come from magic (game/magic/). Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/world/zAI.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oNpc_States.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/items/oVob.h"

class oCNpc;
class oCVisualFX;
class zCWorld;

// A list of items with its own view; the character owns its trade container.
class oCItemContainer {
public:
    virtual ~oCItemContainer() {
        for (oCItem* item : containerItems)
            item->Release();
    }
    // Shown beside another container at the screen position in that mode; hidden again.
    virtual void OpenPassive(int x, int y, int mode) { open = 1, openX = x, openY = y, openMode = mode; }
    virtual void Close() { open = 0, active = 0; }
    virtual int IsOpen() { return open; }
    virtual void SetName(const zSTRING& n) { containerName = n; }
    const zSTRING& GetName() const { return containerName; }
    // The container holds one reference of each item.
    virtual void InsertItem(oCItem* item) {
        if (!item || containerItems.IsInList(item)) return;
        item->AddRef();
        containerItems.InsertEnd(item);
    }
    virtual void RemoveItem(oCItem* item) {
        const int i = containerItems.Search(item);
        if (i < 0) return;
        containerItems.RemoveOrderIndex(i);
        item->Release();
    }
    oCItem* GetFirstItem() const { return containerItems.GetNum() ? containerItems[0] : nullptr; }

    // ---- the screen (interact): positions in virtual screen coordinates; the view comes with
    // the containers' own work, this form keeps the state ----
    virtual void Open(int x, int y, int mode) { open = 1, openX = x, openY = y, SetMode(mode); }
    virtual void SetMode(int m) { openMode = m; }
    int GetMode() const { return openMode; }
    // The active screen takes the keys; an open, inactive one is passive.
    virtual void Activate() { active = 1; }
    virtual void Deactivate() { active = 0; }
    virtual int IsActive() { return active; }
    virtual int IsPassive() { return open && !active; }
    virtual int IsEmpty() { return containerItems.GetNum() == 0; }
    virtual void DisableManipulateItems(int on) { manipulateDisabled = on; }
    virtual void DisableTransferMoreThanOneItem(int on) { transferOneDisabled = on; }

    zCArray<oCItem*> containerItems;
    zSTRING containerName;
    int open = 0, openX = 0, openY = 0, openMode = 0;
    int active = 0;
    int manipulateDisabled = 0;
    int transferOneDisabled = 0;
};

// The character's inventory: the items it carries, one reference each. Items of one instance
// that stack are kept as one entry whose amount grows.
class oCNpcInventory : public oCItemContainer {
public:
    ~oCNpcInventory() override { ClearInventory(); }
    void SetOwner(oCNpc* npc) { owner = npc; }
    oCNpc* GetOwner() const { return owner; }
    // Equips the items the script marked as equipped (with the items' equipment rules).
    void CheckForEquippedItems(int) {}
    // The item kept: a stack of the instance that the item merged into (the item itself is then
    // not kept), else the item with a reference of its own; null for null.
    oCItem* Insert(oCItem* item);
    // Gives the item (or, from a larger stack, a new piece of that amount) out of the inventory
    // with one reference for the caller; null when it is not in it.
    oCItem* Remove(oCItem* item, int amount);
    oCItem* Remove(int instance, int amount);
    // The held item (of the instance) with at least that amount, or null.
    oCItem* IsIn(oCItem* item, int amount) const;
    oCItem* IsIn(int instance, int amount) const;
    // Room for one more entry (stacks of a carried instance always fit).
    int CanCarry(oCItem* item) const;
    // 1 weapons, 2 armour, 3 magic, 4 jewels, 5 food, 6 potions, 7 documents, 8 the rest.
    static int GetCategory(oCItem* item);
    // Every item is in the one category this form knows.
    void UnpackCategory() {}
    int GetNumItemsInCategory() const { return contents.GetNum(); }
    oCItem* GetItem(int index) const {
        return index >= 0 && index < contents.GetNum() ? contents[index] : nullptr;
    }
    void ClearInventory() {
        for (oCItem* item : contents)
            item->Release();
        contents.EmptyList();
    }
    const zCArray<oCItem*>& GetContents() const { return contents; }

    // Entries the inventory has room for; negative: no limit.
    int maxEntries = -1;

private:
    oCNpc* owner = nullptr;
    zCArray<oCItem*> contents;
};

// The pockets of a character that a thief looks into (interact): the owner's items that are not
// equipped. The containers' own work replaces the list and its view.
class oCStealContainer : public oCItemContainer {
public:
    // Stores the owner and builds the list (CreateList).
    virtual void SetOwner(oCNpc* npc) {
        owner = npc;
        CreateList();
    }
    oCNpc* GetOwner() const { return owner; }
    virtual void CreateList();
    int IsEmpty() override { return list.GetNum() == 0; }
    const zCArray<oCItem*>& GetList() const { return list; }

protected:
    oCNpc* owner = nullptr;
    zCArray<oCItem*> list; // the owner's inventory holds the references
};
// The inventory of a dead or unconscious character, for plundering.
class oCNpcContainer : public oCStealContainer {
public:
    void CreateList() override;
};

// Interactive objects.
class oCMOB : public oCVob {
public:
    oCMOB() { type = zVOB_TYPE_MOB; }
    // The damage a thrown mob does ("damage", 12 bits).
    std::uint32_t damage : 12 = 0;
    // Broken: never focused. Focusable with ranged weapons and spells whatever the focus mode.
    std::uint32_t isDestroyed : 1 = 0;
    std::uint32_t focusOverride : 1 = 0;
    // A character may pick the object up ("takeable").
    std::uint32_t takeable : 1 = 0;
};
class oCMobInter : public oCMOB {
public:
    // The scheme name ("BENCH", "BARREL" ...) and the current state.
    virtual zSTRING GetScemeName() { return sceme; }
    int GetState() const { return state; }
    // Whether the character may start using the object.
    virtual int CanInteractWith(oCNpc*) { return 1; }
    // The character leaves the object at once.
    virtual void InterruptInteraction(oCNpc*) {}
    zSTRING sceme;
    int state = 0;
    // The body state the interaction calls for.
    virtual void SetMobBodyState(oCNpc*) {}
    // Kept until TriggerAllMobsToTmpState moves the object into it.
    virtual void SetTempState(int state) { tempState = state, hasTempState = 1; }
    // Every interactive object of the scheme in the world goes to the state: the number changed.
    static int SetAllMobsToState(zCWorld* world, const zSTRING& scheme, int state) {
        return s_setAllMobsToState ? s_setAllMobsToState(world, scheme, state) : 0;
    }
    // Every object of the world that has a temporary state moves into it.
    static void TriggerAllMobsToTmpState(zCWorld* world) {
        if (s_triggerAllMobsToTmpState) s_triggerAllMobsToTmpState(world);
    }
    // The state machines of the interactive objects install these (null: no objects change).
    static inline int (*s_setAllMobsToState)(zCWorld*, const zSTRING&, int) = nullptr;
    static inline void (*s_triggerAllMobsToTmpState)(zCWorld*) = nullptr;

    // ---- what characters ask while using the object (interact); the objects' own work
    // replaces the answers of this form: nobody uses it and no state is reached ----
    virtual int IsInteractingWith(oCNpc*) { return 0; }
    virtual int IsInState(oCNpc*, int) { return 0; }
    virtual void StopInteraction(oCNpc*) {}
    // The player's key states while the character uses the object.
    virtual void Interact(oCNpc*, int action, int up, int down, int left, int right) {
        (void)action, (void)up, (void)down, (void)left, (void)right;
    }
    // A free spot to use the object from; false when there is none.
    virtual int GetFreePosition(oCNpc*, zVEC3& pos) {
        pos = GetPositionWorld();
        return 1;
    }
    // Reserved for the character for ms of the global timer.
    virtual void MarkAsUsed(float ms, zCVob* user) { (void)ms, reservedBy = user; }
    // One frame of walking the object toward the state; 1 when it is reached.
    virtual int AI_UseMobToState(oCNpc*, int state) {
        (void)state;
        return 1;
    }
    zCVob* reservedBy = nullptr; // no reference

    int tempState = 0;
    int hasTempState = 0;
};

// An object that holds one item (interact).
class oCMobItemSlot : public oCMobInter {
public:
    virtual oCItem* GetInsertedItem() { return inserted; }
    // Takes the item (one reference); 1 when it was taken.
    virtual int PlaceItem(oCItem* item) {
        if (inserted || !item) return 0;
        item->AddRef();
        inserted = item;
        return 1;
    }
    // The item with the slot's reference for the caller, or null.
    virtual oCItem* RemoveItem() {
        oCItem* item = inserted;
        inserted = nullptr;
        return item;
    }
    ~oCMobItemSlot() override {
        if (inserted) inserted->Release();
    }
    oCItem* inserted = nullptr;
};
// A ladder (states -1 leave, 1 bottom, 100 top) and a door.
class oCMobLadder : public oCMobInter {};
class oCMobDoor : public oCMobInter {};

// The message of interactive objects: sub-type 0 starts the character's interaction.
class oCMobMsg : public zCEventMessage {
public:
    enum TMobMsgSubType : std::uint16_t { EV_STARTINTERACTION = 0 };
    oCMobMsg(TMobMsgSubType sub, oCNpc* npc) : zCEventMessage(sub), npc(npc) {}
    oCNpc* npc = nullptr;
};

// A way of the game's waynet that may carry a ladder (not owned).
class oCWay : public zCWay {
public:
    oCMobLadder* GetLadder() const { return ladder; }
    oCMobLadder* ladder = nullptr;
};

// The news a character knows.
class oCNewsMemory {
public:
    void ClearNews() {}
};

// The border guard, the spell book and the spells are magic's own.
#include "game/magic/oMagFrontier.h"
#include "game/magic/oMagic.h"
#include "game/magic/oSpell.h"

// The visual effects the scripts attach to characters are magic's own.
#include "game/magic/oVisFX.h"
