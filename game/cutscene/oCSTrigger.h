#pragma once
// oCCSTrigger: a trigger whose firing starts no target vob: it hands its target name, the name
// of a cutscene, to the cutscene player of its world, which passes the trigger on to its
// running context of that name. It archives what a trigger archives. Main thread only.

#include "engine/world/zVobMisc.h"

class oCCSTrigger : public zCTrigger {
    zCLASS_DECLARATION(oCCSTrigger)
public:
    oCCSTrigger() = default;
    ~oCCSTrigger() override = default;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    // The world's player is told (nothing without world or player).
    void TriggerTarget(zCVob* instigator) override;
    void UntriggerTarget(zCVob* instigator) override;
};
