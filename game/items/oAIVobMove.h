#pragma once
// The movement AIs of game objects: a vob a character threw or dropped until it comes to rest,
// a burning torch lying in the world and a flying arrow. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zAI.h"

class zCVob;

// The AI of a vob a character threw or dropped, until it comes to rest.
class oCAIVobMove : public zCAIBase {
    zCLASS_DECLARATION(oCAIVobMove)
public:
    oCAIVobMove() = default;
    // Gives up the ignored vobs.
    ~oCAIVobMove() override;
    void DoAI(zCVob*, int& vobDeleted) override { vobDeleted = 0; }
    // The vob's collisions pass the vob from now on (one reference; null is ignored).
    virtual void AddIgnoreCDVob(zCVob* vob);
    // Starts the vob's flight or fall from the point: angle (degrees about the x axis) and speed
    // (cm/s) along the transform's direction; without a transform the vob is only placed. A vob
    // in no world enters the thrower's.
    virtual void Init(zCVob* vob, zCVob* who, const zVEC3& start, float angle, float speed,
                      const zMAT4* trafo);

    zCVob* owner = nullptr; // who threw it (no reference)
    zVEC3 startPos;
    float launchAngle = 0;
    float launchSpeed = 0;
    int launched = 0;
    zCArray<zCVob*> ignoreVobList;
};

// A torch's movement AI: a vob move that the torch items ask for.
class oCAIVobMoveTorch : public oCAIVobMove {
    zCLASS_DECLARATION(oCAIVobMoveTorch)
public:
    oCAIVobMoveTorch() = default;
};

// An arrow's flight.
class oCAIArrow : public oCAIVobMove {
    zCLASS_DECLARATION(oCAIArrow)
public:
    oCAIArrow() = default;
};
