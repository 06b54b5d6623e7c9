#pragma once
// The game's waypoints and ways, which the object factory makes in place of the engine's:
// oCWaypoint lets a character use a waypoint in water only when it can swim (or dive, under
// water); oCWay knows the ladder or door it passes and whether a character can climb, jump or
// drop along it. Route search asks both through CanBeUsed. Main thread only.

#include "engine/world/zWaynet.h"

class oCMobLadder;
class oCMobDoor;

class oCWaypoint : public zCWaypoint {
public:
    // Archived under the engine waypoint's class (no registration of its own).
    int CanBeUsed(const zCVob* vob) override;
};

class oCWay : public zCWay {
public:
    oCWay() = default;
    ~oCWay() override;
    // The base's set-up, then the ladder and the door found along the way in the world.
    void Init(zCWaypoint* a, zCWaypoint* b) override;
    int CanBeUsed(const zCVob* vob) override;
    // The way's ladder or its door.
    int IsObjectOnWay(const zCVob* vob) override;
    oCMobLadder* GetLadder() const { return ladder; }
    oCMobDoor* GetDoor() const { return door; }

    oCMobLadder* ladder = nullptr; // one reference
    oCMobDoor* door = nullptr;     // one reference
};
