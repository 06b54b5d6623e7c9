#pragma once
// zCAIBase: the AI object a vob can carry: run once per frame by its host, asked about and told
// of collisions, told when its host enters or leaves a world. zCAIBaseSound adds the slide and
// collision sounds of physics-driven vobs. Reference counted (the host holds one); main thread
// only.

#include "engine/base/zObject.h"
#include "engine/math/zAlgebra.h"

class zCCollisionReport;
class zCVob;
class zCWorld;

class zCAIBase : public zCObject {
    zCLASS_DECLARATION(zCAIBase)
public:
    zCAIBase() = default;

    // Once per frame from the host's step; a non-zero vobDeleted makes the host leave its
    // world after the step.
    virtual void DoAI(zCVob* host, int& vobDeleted) = 0;
    // 0: the collision step skips the pair.
    virtual int CanThisCollideWith(zCVob*) { return 1; }
    virtual void ReportCollisionToAI(const zCCollisionReport&) {}
    virtual int HasAIDetectedCollision() { return 0; }
    virtual void AICollisionResponseSelfDetected(const zVEC3&, int&) {}
    virtual void HostVobRemovedFromWorld(zCVob*, zCWorld*) {}
    virtual void HostVobAddedToWorld(zCVob*, zCWorld*) {}
};

class zCAIBaseSound : public zCAIBase {
    zCLASS_DECLARATION(zCAIBaseSound)
public:
    zCAIBaseSound() = default;

    // Stops a playing slide sound.
    void RemoveSlideSound();
    // Once per frame: starts, moves or stops the slide sound as the host slides or not.
    void CheckSlideSound(zCVob* host);
    // The hit sound of one collision; of two colliding vobs with AIs only one plays it.
    void StartDefaultCollisionSound(zCVob* host, const zCCollisionReport& report);

    int slideSoundHandle = 0;
    std::uint8_t slideSoundOn = 0;
};
