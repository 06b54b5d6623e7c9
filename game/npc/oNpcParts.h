#pragma once
// The narrow forms of what a character holds or owns from subsystems that are not built yet:
// item containers, the inventory, interactive objects, the news
// memory, the magic-barrier check, the spell book, spells and visual effects. Each carries only
// what the character code reads or calls; its own subsystem replaces it. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/world/zAI.h"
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
    virtual void Close() { open = 0; }
    virtual int IsOpen() { return open; }
    virtual void SetName(const zSTRING& n) { containerName = n; }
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

    zCArray<oCItem*> containerItems;
    zSTRING containerName;
    int open = 0, openX = 0, openY = 0, openMode = 0;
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

// Interactive objects.
class oCMOB : public oCVob {
public:
    oCMOB() { type = zVOB_TYPE_MOB; }
    // The damage a thrown mob does ("damage", 12 bits).
    std::uint32_t damage : 12 = 0;
    // Broken: never focused. Focusable with ranged weapons and spells whatever the focus mode.
    std::uint32_t isDestroyed : 1 = 0;
    std::uint32_t focusOverride : 1 = 0;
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

    int tempState = 0;
    int hasTempState = 0;
};

// The news a character knows.
class oCNewsMemory {
public:
    void ClearNews() {}
};

// The check of the magic barrier around the world.
class oCMagFrontier {
public:
    void SetNPC(oCNpc* npc) { owner = npc; }
    void DisposeWarningFX() {}
    void DisposeShootFX() {}

private:
    oCNpc* owner = nullptr;
};

// The spell book (owned by its character).
class oCMag_Book {
public:
    virtual ~oCMag_Book() = default;
    void SetOwner(zCVob* vob) { owner = vob; }
    zCVob* GetOwner() const { return owner; }
    // Shows and hides the spell circle; turns it; selects a spell by key.
    virtual void Open(int removeSymbol) { (void)removeSymbol, open = 1; }
    virtual void Close(int removeSymbol) { (void)removeSymbol, open = 0; }
    virtual void Left() {}
    virtual void Right() {}
    virtual void SetFrontSpell(int key) { (void)key; }
    // The invest and cast effects (both only log).
    virtual void StartInvestEffect(zCVob* target, int level, int mana, int param) {
        (void)target, (void)level, (void)mana, (void)param;
    }
    virtual void StartCastEffect(zCVob* target, const zVEC3& pos) { (void)target, (void)pos; }
    virtual void SetShowHandSymbol(int on) { (void)on; }
    // The spell of the front position, or null.
    virtual class oCSpell* GetSelectedSpell() { return nullptr; }
    // Breaks off the selected spell's investing.
    virtual void StopSelectedSpell() {}
    // The magic items the book holds (no references in this form).
    virtual void Register(oCItem* item, int) {
        if (item && items.Search(item) < 0) items.InsertEnd(item);
    }
    virtual void DeRegister(oCItem* item) { items.Remove(item); }
    virtual int GetNoOfSpells() { return items.GetNum(); }

    int open = 0;
    zCArray<oCItem*> items;

private:
    zCVob* owner = nullptr;
};

// A spell running on a character (reference counted).
class oCSpell : public zCObject {
public:
    int GetSpellID() const { return spellID; }
    virtual int GetCategory() { return category; }
    virtual int GetLevel() { return level; }
    virtual void SetSpellInfo(int value) { spellInfo = value; }
    // One frame of the spell's effect over time.
    virtual void DoTimedEffect() {}
    // Ends the effect over time now (a transformation gives the caster back his shape).
    virtual void EndTimedEffect() {}
    virtual int CanBeDeleted() { return 0; }
    // Whether the spell's end takes its caster away (a summoned form).
    virtual int DeleteCaster() { return 0; }
    // Whether the spell may be aimed at the vob.
    virtual int IsValidTarget(zCVob*) { return 1; }
    // The spell's visual effect, in its state 3 while investing (null without one).
    virtual oCVisualFX* GetVisualFX() { return nullptr; }
    int spellID = -1;
    int category = 0;
    int level = 0;
    int spellInfo = 0;
};

// A visual effect the scripts attached to a character (reference counted).
class oCVisualFX : public zCObject {
public:
    virtual int GetState() { return 0; }
    virtual void Stop(int) {}
    virtual zSTRING GetName() { return zSTRING(); }
    virtual int IsFinished() { return 0; }
    // The vob the effect starts from (not reference counted).
    zCVob* GetOrigin() const { return origin; }
    // Creates and starts the named effect: one reference for the caller, or null (nothing
    // until the visual effects install their maker).
    static oCVisualFX* CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level,
                                     float damage, int damageType, int isProjectile) {
        return s_createAndPlay
                   ? s_createAndPlay(name, origin, target, level, damage, damageType, isProjectile)
                   : nullptr;
    }
    static inline oCVisualFX* (*s_createAndPlay)(const zSTRING&, zCVob*, zCVob*, int, float, int,
                                                 int) = nullptr;

    zCVob* origin = nullptr;
};
