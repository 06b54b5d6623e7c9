#pragma once
// Lockable objects: oCMobLockable opens for the key or for a picked combination of left and right
// moves; oCMobContainer is the chest whose items show in a container screen beside the player's
// inventory; oCMobDoor is the door with a front and a back side. Main thread only.

#include <cstdint>

#include "engine/base/zContainer.h"
#include "game/items/oItem.h"
#include "game/npc/oMobInter.h"

class oCItemContainer;

class oCMobLockable : public oCMobInter {
    zCLASS_DECLARATION(oCMobLockable)
public:
    enum : std::uint32_t { LOCK_LOCKED = 1, LOCK_PICKED = 2, LOCK_PROGRESS_SHIFT = 2 };

    // ---- operations added, in slot order ----
    virtual void SetLocked(int on) { lockWord = (lockWord & ~LOCK_LOCKED) | (on & 1); }
    virtual void SetKeyInstance(const zSTRING& key) { keyInstance = key; }
    virtual void SetPickLockStr(const zSTRING& str) { pickLockStr = str; }
    virtual void Open(oCNpc* npc) = 0;
    virtual void Close(oCNpc* npc) = 0;
    virtual void Lock(oCNpc* npc);
    virtual void Unlock(oCNpc* npc, int left);
    // One step of the combination; 1 when it was right.
    virtual int PickLock(oCNpc* npc, char c);

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnMessage(zCEventMessage* msg, zCVob* sender) override;
    void Interact(oCNpc* npc, int action, int up, int down, int left, int right) override;
    int CanInteractWith(oCNpc* npc) override;
    int CanChangeState(oCNpc* npc, int from, int to) override;
    void OnEndStateChange(oCNpc* npc, int from, int to) override;

    // Whether the character may open the lock now; tells it why not.
    int CanOpen(oCNpc* npc);
    int IsLocked() const { return lockWord & LOCK_LOCKED; }
    int GetPickProgress() const { return static_cast<int>(lockWord >> LOCK_PROGRESS_SHIFT); }
    void SetPickProgress(int n) {
        lockWord = (lockWord & (LOCK_LOCKED | LOCK_PICKED)) | (static_cast<std::uint32_t>(n) << LOCK_PROGRESS_SHIFT);
    }
    // A new random order of the combination's letters when a saved level is read ([GAME]
    // pickLockScramble is the longest combination shuffled).
    static zSTRING Scramble(const zSTRING& str, int limit);
    static int s_pickLockScramble; // -1: not read yet

    std::uint32_t lockWord = 0;
    zSTRING keyInstance;
    zSTRING pickLockStr;

protected:
    void ArchiveLockable(zCArchiver& arc);
    void UnarchiveLockable(zCArchiver& arc);
    // The lock opens and the state change to open goes out.
    void OpenLock(oCNpc* npc);
    // A wrong pick: the roll against the character's dexterity may break the pick.
    void WrongPick(oCNpc* npc, bool stopAlways);
};

class oCMobContainer : public oCMobLockable {
    zCLASS_DECLARATION(oCMobContainer)
public:
    oCMobContainer();
    ~oCMobContainer() override;

    // ---- operations added, in slot order ----
    virtual void Insert(oCItem* item);
    // n pieces out: the item itself, or a new item of n pieces in the game world.
    virtual oCItem* Remove(oCItem* item, int count);
    virtual void Remove(oCItem* item);
    // "APPLE:3,GOLD": the items of the comma-separated instance names with their counts.
    virtual void CreateContents(const zSTRING& text);

    void Open(oCNpc* npc) override;
    void Close(oCNpc* npc) override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnMessage(zCEventMessage* msg, zCVob* sender) override;
    void Destroy() override;
    void Reset() override;
    int IsIn(int instance) override;

    zSTRING contains;
    oCItemContainer* items = nullptr; // the open screen, owned
    zCListSort<oCItem> containList;   // one reference per item

private:
    void ReleaseContents();
};

class oCMobDoor : public oCMobLockable {
    zCLASS_DECLARATION(oCMobDoor)
public:
    oCMobDoor();
    void Open(oCNpc*) override {}
    void Close(oCNpc*) override {}
    zSTRING GetScemeName() override { return sceme + "_" + addName; }
    TMobOptPos* SearchFreePosition(oCNpc* npc, float maxDist) override;

    zSTRING addName = "FRONT"; // the side the user stands on
};

// The side of a place: "FRONT" when its node's name holds it after the first letter.
zSTRING oMob_SideOfPlace(const TMobOptPos* pos);
