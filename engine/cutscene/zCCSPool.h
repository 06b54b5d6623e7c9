#pragma once
// zCCSPoolItem: the history entry of one cutscene in the cutscene manager's pool: how often it
// may run (copied from its properties), how often it ran in the current period, whether it is
// deactivated for good, and the flags the game reads. The item is its own name (its zSTRING
// base), the cutscene's name in upper case. Saved with the global state. Reference counted;
// main thread only.

#include "engine/base/zObject.h"
#include "engine/base/zstring.h"
#include "engine/cutscene/zCCSProps.h"

class zCCSCutsceneContext;

class zCCSPoolItem : public zSTRING, public zCObject {
    zCLASS_DECLARATION(zCCSPoolItem)
public:
    // Flags of the word the game reads.
    enum : int { zCS_POOL_RUNNING = 1, zCS_POOL_STARTED = 2 };

    // Run behaviour and value are left for Unarchive or SetRunBehaviour.
    zCCSPoolItem() = default;
    // The entry of the context's cutscene (its name upper case; an empty name for none); the
    // run behaviour is the manager's to set.
    explicit zCCSPoolItem(zCCSCutsceneContext* context);

    // Every entry in save games and elsewhere alike; the name is read upper case.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // The counters and the flags to 0.
    void Init();
    zCCSProps::zTCSRunBehaviour GetRunBehaviour(int& value) const {
        value = runBehaviourValue;
        return GetRunBehaviour();
    }
    zCCSProps::zTCSRunBehaviour GetRunBehaviour() const {
        return static_cast<zCCSProps::zTCSRunBehaviour>(runBehaviour);
    }
    void SetRunBehaviour(zCCSProps::zTCSRunBehaviour behaviour, const int& value) {
        runBehaviour = behaviour;
        runBehaviourValue = value;
    }
    // 1 while the behaviour leaves room for another run in the current period.
    int IsAllowedToPlay() const;
    // Called when a run stops (after its start was counted): a cutscene of a number of runs in
    // all is deactivated once it has had them.
    void TestedDeactivation();
    void SetFlags(int mask) { flags |= mask; }
    void ClrFlags(int mask) { flags &= ~mask; }
    // 1 when every bit of the mask is set.
    int HasFlags(int mask) const { return (flags & mask) == mask ? 1 : 0; }
    // The name, the deactivation and the runs as Info lines.
    virtual void PrintDebugInfo();

    int deactivated = 0;
    int runBehaviourValue = 0;
    int runBehaviour = zCCSProps::RUN_ALWAYS;
    int numPlayed = 0;   // starts in the current period
    int totalPlayed = 0; // every start since made or loaded; not archived
    int flags = 0;
};
