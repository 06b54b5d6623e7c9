#pragma once
// The zones of one world: every zone in it (default zones at the front), the box sorter over
// the boxed zones with the camera's handle, and the zones near the camera this frame and the
// last. Zones register themselves when they enter a world and leave when they go, so the
// world class needs no zone code of its own; the state lives while the world holds a zone.
// The world frame calls ProcessZones once per frame. Main thread only.

#include "engine/world/zBBox3DSorter.h"
#include "engine/world/zZone.h"

class zCWorldZones {
public:
    // The zone state of the world, or null while it holds no zone.
    static zCWorldZones* Of(const zCWorld* world);

    // Called by the zones themselves: a default zone goes to the front of the list, any other
    // to the end and into the sorter. Twice is once.
    static void AddZone(zCWorld* world, zCZone* zone);
    // Out of every list and the sorter (also for a zone whose hook does not run: a zone dying
    // in its world).
    static void RemoveZone(zCWorld* world, zCZone* zone);
    // The zone's box changed.
    static void UpdateZone(zCWorld* world, zCZone* zone);
    // Every zone of exactly that class, in list order.
    static void SearchZoneListByClass(const zCWorld* world, zCClassDef* cls, zCArray<zCZone*>& out);
    // The first zone of exactly that class among the leading default zones, or null.
    static zCZone* SearchZoneDefaultByClass(const zCWorld* world, zCClassDef* cls);
    // Every zone of the world, default zones first (empty when none).
    static const zCArray<zCZone*>& GetZoneList(const zCWorld* world);
    // The frame's zone pass at the active camera's vob: resets the sky's override colour and
    // scale, finds the zones around the camera, and calls ProcessZoneList once per zone kind
    // near now or just left, and for the default zone of every other kind.
    static void ProcessZones(zCWorld* world);

    zCArray<zCZone*> zones;   // default zones first; no references
    zCZoneList zonesNear;     // at the camera this frame, by mother class
    zCZoneList zonesNearPrev; // the same last frame
    zCVobBBox3DSorter<zCZone> zoneSorter;
    zCVobBBox3DSorter<zCZone>::zTBoxSortHandle zoneSortHandle;

private:
    zCWorldZones();
    void Process(zCWorld* world);
    static int ActiveZoneListCompare(zCZone* const* a, zCZone* const* b);
};
