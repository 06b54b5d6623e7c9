#pragma once
// The steal list (a living character's pockets) and the plunder list (a dead or unconscious
// character's belongings): containers over the very item objects of the owner's inventory, in
// a list of their own that never releases them. Main thread only.

#include "game/npc/oItemContainer.h"

class oCStealContainer : public oCItemContainer {
public:
    oCStealContainer() = default;
    ~oCStealContainer() override;
    int HandleEvent(int key) override;
    // Stores the owner and builds the list.
    virtual void SetOwner(oCNpc* npc);
    virtual oCNpc* GetOwner();
    // The owner's items that are neither equipped nor armour (nor, while the owner trades with
    // the hero, the currency).
    virtual void CreateList();

protected:
    oCNpc* owner = nullptr;
};

class oCNpcContainer : public oCStealContainer {
public:
    ~oCNpcContainer() override;
    int HandleEvent(int key) override;
    oCItem* Insert(oCItem* item) override;
    void Remove(oCItem* item) override;
    using oCItemContainer::Remove;
    // The owner's items that are neither equipped nor armour; the current list is kept.
    void CreateList() override;
};
