#pragma once
// zCRayCache: the memory of one family of rays traced again and again (a character's probes,
// the camera's checks). For each leaf the last ray passed it keeps which polygons the ray's line
// passes through, with margins in Plücker space, so that a nearby next ray re-examines only the
// polygons whose decision may have flipped. The exact segment test stays with the polygon.
// Owned by its user; activated for one trace with zCBspTree::SetRayCache. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"

#include <cstdint>

class zCBspLeaf;

class zCRayCacheElement {
public:
    // Takes a reference on the leaf's edge lines.
    explicit zCRayCacheElement(const zCBspLeaf* leaf);
    // Also destroys every element after it; the leaf's edge lines are released late.
    ~zCRayCacheElement();
    zCRayCacheElement(const zCRayCacheElement&) = delete;
    zCRayCacheElement& operator=(const zCRayCacheElement&) = delete;

    // Swaps this element (at *place) with its successor.
    void JumpBack(zCRayCacheElement** place);

    zCPluecker storedRay;
    const zCBspLeaf* leaf = nullptr;
    float* margins = nullptr; // per polygon of the leaf, -1 at first
    float threshold = -100.0f;
    std::uint8_t* hitFlags = nullptr; // per polygon: 1 while in hitList
    zCArray<std::uint16_t> hitList;   // indices into the leaf's polygon run
    zCRayCacheElement* next = nullptr;
};

class zCRayCache {
public:
    // Joins the list of all caches.
    zCRayCache();
    // Leaves the list; the last cache to go releases the deferred leaf references.
    ~zCRayCache();
    zCRayCache(const zCRayCache&) = delete;
    zCRayCache& operator=(const zCRayCache&) = delete;

    // Bracket one cached trace (zCBspTree::TraceRay calls them); nesting ends the program.
    void StartTraceRay(const zVEC3& start, const zVEC3& stop);
    void StopTraceRay();
    // Moves the trace to the leaf and brings its candidate list up to date.
    void NextNode(const zCBspLeaf* leaf);
    zCArray<std::uint16_t>& HitList() { return s_current->hitList; }
    std::uint8_t* Hit() { return s_current->hitFlags; }

    // Share of recomputed polygons of the last cached trace, 0 .. 1.
    static float LastTraceRayEffort();
    // Forgets a leaf that is being destroyed.
    static void NodeDeleted(const zCBspLeaf* leaf);
    // Number of elements in the chain (leafs of the last ray).
    int GetNumElements() const;
    // The leaf of the i-th element, or null.
    const zCBspLeaf* GetElementLeaf(int i) const;
    static int GetNumSkipped() { return s_skipped; }
    static int GetNumRecomputed() { return s_recompHit + s_recompMiss; }

    zCRayCacheElement* head = nullptr;
    zCRayCache* next = nullptr;

    static zCRayCache* s_anchor;
    static zCRayCacheElement* s_current;
    static zVEC3 s_start, s_stop;

private:
    friend class zCRayCacheElement;
    static void DeferRelease(const zCBspLeaf* leaf);

    static bool s_casting;
    static int s_skipped, s_recompHit, s_recompMiss;
};
