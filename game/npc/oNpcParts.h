#pragma once
// The narrow forms of what a character holds or owns from subsystems that are not built yet:
// the interactive objects above the mob base, the news
// memory, the magic-barrier check, the spell book, spells and visual effects. Each carries only
// what the character code reads or calls; its own subsystem replaces it. Main thread only.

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

// The item containers, the character inventory and the steal and plunder lists.
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpcInventory.h"
#include "game/npc/oStealContainer.h"

// Interactive objects: the mob base and its message.
#include "game/npc/oMob.h"

class oCMobInter : public oCMOB {
public:
    // The scheme name ("BENCH", "BARREL" ...) and the current state.
    virtual zSTRING GetScemeName() { return sceme; }
    // The script instance of the item the object is used with, -1 for none.
    virtual int GetUseWithItem() { return useWithItem; }
    int useWithItem = -1;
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
    // The spell circle is turning.
    virtual int IsInMovement() { return 0; }
    // The position plus one of the spell bound to the key number (1 to 7), 0 when none.
    virtual int GetNoOfSpellByKey(int key) {
        (void)key;
        return 0;
    }
    // The invest and cast effects (both only log).
    virtual void StartInvestEffect(zCVob* target, int level, int mana, int param) {
        (void)target, (void)level, (void)mana, (void)param;
    }
    virtual void StartCastEffect(zCVob* target, const zVEC3& pos) { (void)target, (void)pos; }
    virtual void SetShowHandSymbol(int on) { (void)on; }
    // The spell of the front position, or null.
    virtual class oCSpell* GetSelectedSpell() { return nullptr; }
    // The position of the front spell, -1 when none.
    virtual int GetSelectedSpellNr() { return -1; }
    // Breaks off the selected spell's investing.
    virtual void StopSelectedSpell() {}
    // The magic items the book holds (no references in this form).
    virtual void Register(oCItem* item, int) {
        if (item && items.Search(item) < 0) items.InsertEnd(item);
    }
    virtual void DeRegister(oCItem* item) { items.Remove(item); }
    virtual int GetNoOfSpells() { return items.GetNum(); }
    // The spell registered for the item and its key; null (key untouched) when none.
    virtual class oCSpell* GetSpell(oCItem* item, int& key) {
        (void)item, (void)key;
        return nullptr;
    }
    // The rune or scroll of a spell, or null.
    virtual oCItem* GetSpellItem(class oCSpell* spell) {
        (void)spell;
        return nullptr;
    }
    // ---- the number keys of the inventory: this form holds no spell, so no key is taken ----
    // The key (1 to 7) the book holds the item under, 0 when none.
    virtual int GetKeyByItem(oCItem* item) {
        (void)item;
        return 0;
    }
    // The next item registered goes under the key.
    virtual void NextRegisterAt(int key) { (void)key; }
    virtual class oCSpell* GetSpellByKey(int key) {
        (void)key;
        return nullptr;
    }
    virtual oCItem* GetSpellItemByKey(int key) {
        (void)key;
        return nullptr;
    }
    // The selected spell's set-up on a target, one step of investing, the cast.
    virtual void Spell_Setup(zCVob* caster, zCVob* target, int flag) {
        (void)caster, (void)target, (void)flag;
    }
    virtual void Spell_Invest() {}
    virtual void Spell_Cast() {}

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
    // The spell's display name (empty in this form).
    virtual zSTRING GetName() { return zSTRING(); }
    // One frame of the spell's effect over time.
    virtual void DoTimedEffect() {}
    // Ends the effect over time now (a transformation gives the caster back his shape).
    virtual void EndTimedEffect() {}
    virtual int CanBeDeleted() { return 0; }
    // Whether the spell's end takes its caster away (a summoned form).
    virtual int DeleteCaster() { return 0; }
    // Whether the spell may be aimed at the vob.
    virtual int IsValidTarget(zCVob*) { return 1; }
    // Whether the vob is of a kind the target-type mask accepts: 1 alone anything (null too);
    // else 2 items, 4 living characters, 8, 16, 32 living characters by their true guild
    // (above 54; below 16; 20, 21, 31, 32, 34 or 37), 64 nothing (magic's own, game/magic/).
    static int IsTargetTypeValid(zCVob* vob, int mask);
    // The spell's visual effect, in its state 3 while investing (null without one).
    virtual oCVisualFX* GetVisualFX() { return nullptr; }
    // ---- the invest and cast cycle (the caster's magic control drives it) ----
    enum : int {
        SPL_STATUS_DONTINVEST = 0,
        SPL_STATUS_CANINVEST = 1,
        SPL_STATUS_CAST = 2,
        SPL_STATUS_STOP = 3
    };
    int GetSpellStatus() const { return spellStatus; }
    void SetInvestedMana(int mana) { manaInvested = mana; }
    virtual int IsInvestSpell() { return 0; }
    virtual void Setup(zCVob* caster, zCVob* target, int flag) { (void)caster, (void)target, (void)flag; }
    // Shows the spell's open effect.
    virtual void Open() {}
    // The caster let go of the cast key.
    virtual void SetReleaseStatus() {}
    int spellStatus = SPL_STATUS_DONTINVEST; // the human AI also writes it
    int manaInvested = 0;
    int canTurnDuringInvest = 0;         // the script block's fifth value
    int canChangeTargetDuringInvest = 0; // its sixth
    int spellID = -1;
    int category = 0;
    int level = 0;
    int spellInfo = 0;
};

// The visual effects the scripts attach to characters are magic's own.
#include "game/magic/oVisFX.h"
