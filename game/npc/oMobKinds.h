#pragma once
// The small kinds of usable objects: a bed with its sides, a lever, a wheel of 16 steps, a ladder
// climbed rung by rung, a fire place that shows a burning vob tree while lit, and an object with a
// slot for one placed item. Main thread only.

#include "game/items/oItem.h"
#include "game/npc/oMobInter.h"

class oCMobBed : public oCMobInter {
    zCLASS_DECLARATION(oCMobBed)
public:
    oCMobBed();
    zSTRING GetScemeName() override { return sceme + "_" + addName; }
    void StartInteraction(oCNpc* npc) override { oCMobInter::StartInteraction(npc); }
    void OnBeginStateChange(oCNpc*, int, int) override {}
    void OnEndStateChange(oCNpc* npc, int from, int to) override { oCMobInter::OnEndStateChange(npc, from, to); }
    TMobOptPos* SearchFreePosition(oCNpc* npc, float maxDist) override;

    zSTRING addName = "FRONT";
};

class oCMobSwitch : public oCMobInter {
    zCLASS_DECLARATION(oCMobSwitch)
public:
    oCMobSwitch();
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
};

class oCMobWheel : public oCMobInter {
    zCLASS_DECLARATION(oCMobWheel)
public:
    oCMobWheel();
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void Interact(oCNpc* npc, int action, int up, int down, int left, int right) override {
        oCMobInter::Interact(npc, action, up, down, left, right);
    }
};

class oCMobLadder : public oCMobInter {
    zCLASS_DECLARATION(oCMobLadder)
public:
    oCMobLadder();
    int DoFocusCheckBBox() override { return 1; }
    void Interact(oCNpc* npc, int action, int up, int down, int left, int right) override;
    void EndInteraction(oCNpc* npc, int playAni) override;
    int CanInteractWith(oCNpc* npc) override { return oCMobInter::CanInteractWith(npc); }
    void StartInteraction(oCNpc* npc) override;
    int CanChangeState(oCNpc* npc, int from, int to) override;
    TMobOptPos* SearchFreePosition(oCNpc* npc, float maxDist) override;
    // The rungs from the visual's name ("LADDER_7": 6), else from the height.
    int CountRungs();

    int ladderActive = 0;
    int lastAction = 0;
};

class oCMobFire : public oCMobInter {
    zCLASS_DECLARATION(oCMobFire)
public:
    oCMobFire();
    ~oCMobFire() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // Lights the fire (state 1 and the fire's vob tree at the slot node).
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnDamage(zCVob* other, zCVob* inflictor, float damage, int damageType, const zVEC3& hit) override;
    void OnEndStateChange(oCNpc* npc, int from, int to) override;
    // The burning tree is kept out of a save game and put back after it.
    virtual void PreSave();
    virtual void PostSave();
    void DeleteEffects();
    // Every fire place of the world below the node.
    static void ForEachFire(zCWorld* world, void (*f)(oCMobFire*));

    zSTRING fireSlot = "BIP01 FIRE";
    zSTRING fireVobtreeName = "FIRETREE_LARGE.YRV";
    zCVob* fireVobtree = nullptr; // one reference
};

class oCMobItemSlot : public oCMobInter {
    zCLASS_DECLARATION(oCMobItemSlot)
public:
    oCMobItemSlot();
    ~oCMobItemSlot() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int GetUseWithItem() override;
    int CanInteractWith(oCNpc* npc) override { return oCMobInter::CanInteractWith(npc) ? 1 : 0; }
    int IsIn(int instance) override;

    virtual oCItem* GetInsertedItem() { return insertedItem; }
    // Puts the item of the object's instance at the "ZS_SLOT" node; 1 when it was placed.
    virtual int PlaceItem(oCItem* item);
    // The item with the slot's reference for the caller, or null.
    virtual oCItem* RemoveItem();

    oCItem* insertedItem = nullptr; // one reference
    int itemRemoveable = 0;
};
