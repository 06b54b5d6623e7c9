#pragma once
// The narrow forms of what a character holds or owns from subsystems that are not built yet:
// the interactive objects above the mob base. Each carries only what the
// character code reads or calls; its own subsystem replaces it. The border guard, the spell book,
// spells and visual effects come from magic (game/magic/). Main thread only.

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

// The game's waypoints and ways (ladders and doors on the way), and the news a character knows.
#include "game/npc/oNews.h"
#include "game/npc/oWay.h"

// The border guard, the spell book and the spells are magic's own.
#include "game/magic/oMagFrontier.h"
#include "game/magic/oMagic.h"
#include "game/magic/oSpell.h"

// The visual effects the scripts attach to characters are magic's own.
#include "game/magic/oVisFX.h"
