#pragma once
// zCWorld as the vob sees it: the vob tree (the world holds one reference per vob), the name
// hash, the list of awake vobs, the spatial index with the level polygons, ray traces, and the
// per-frame activity of the awake vobs. The world's files, rendering and compilation build on
// this class. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/mesh/zVisual.h"
#include "engine/spatial/zBspTree.h"

#include <cstdint>

class zCPolygon;
class zCVob;
class zCSession;

class zCWorld {
public:
    static constexpr int VOB_HASH_SIZE = 2048;

    zCWorld();
    // Removes every vob (releasing the world's references).
    virtual ~zCWorld();
    zCWorld(const zCWorld&) = delete;
    zCWorld& operator=(const zCWorld&) = delete;

    // Adds the vob under the tree root (one reference); returns its node.
    zCTree<zCVob>* AddVob(zCVob* vob);
    // Adds the vob under a parent already in this world; null on failure.
    zCTree<zCVob>* AddVobAsChild(zCVob* vob, zCVob* parent);
    // For a vob of this world: VobRemovedFromWorld, then the vob's RemoveWorldDependencies.
    void RemoveVob(zCVob* vob);
    // The vob with everything below it, children first.
    void RemoveVobSubtree(zCVob* vob);
    // Relinks the subtree under newParent (under the tree root for MoveVobSubtreeToWorldSpace)
    // keeping world transforms.
    void MoveVobSubtreeTo(zCVob* vob, zCVob* newParent);
    void MoveVobSubtreeToWorldSpace(zCVob* vob);
    // Whether the vob belongs in the spatial index.
    virtual int ShouldAddThisVobToBsp(zCVob* vob) const;
    // Told before a vob leaves (the world drops what it knows of the vob).
    virtual void VobRemovedFromWorld(zCVob* vob);
    virtual void VobAddedToWorld(zCVob* vob);

    void InsertVobHashTable(zCVob* vob);
    void RemoveVobHashTable(zCVob* vob);
    // First vob with exactly that (upper-case) name; no reference.
    zCVob* SearchVobHashTable(const zSTRING& name) const;
    zCVob* SearchVobByName(const zSTRING& name) const { return SearchVobHashTable(name); }
    // Appends every vob of that name, in bucket order; no references.
    void SearchVobListByName(const zSTRING& name, zCArray<zCVob*>& out) const;
    // The vob whose reference number is id (zCVob::GetVobRefID) below start (the whole tree
    // with null); null for 0 or an unknown id.
    zCVob* SearchVobByID(std::uint32_t id, zCTree<zCVob>* start = nullptr) const;

    // Nearest hit on the segment start .. start + ray; 1 when something was hit (the report in
    // traceRayReport). ignoreVob is skipped; flags are the zRAYFLAG_ bits.
    int TraceRayNearestHit(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, int flags);
    int TraceRayFirstHit(const zVEC3& start, const zVEC3& ray, const zCArray<zCVob*>* ignoreList, int flags);

    // Runs DoFrameActivity on a copy of the awake list, then the queued messages.
    void DoFrameActivity();

    zCBspTree& GetBspTree() { return bspTree; }
    zCTree<zCVob>& GetGlobalVobTree() { return globalVobTree; }
    zCArray<zCVob*>& GetActiveVobList() { return activeVobList; }
    int GetNumVobs() const { return globalVobTree.CountNodes() - 1; }

    // 0 hides ambient vobs.
    static int s_bAmbientVobsEnabled;

    zTTraceRayReport traceRayReport;
    float vobFarClipZ = 5000.0f;
    float vobFarClipZScalability = 1.0f;
    int compiled = 0;
    std::uint32_t masterFrameCtr = 0;

private:
    int TraceRay(const zVEC3& start, const zVEC3& ray, zCVob* ignoreVob, const zCArray<zCVob*>* ignoreList,
                 int flags, bool firstHit);
    static std::uint32_t HashIndex(const zSTRING& name);

    zCTree<zCVob> globalVobTree; // the root holds no vob
    zCBspTree bspTree;
    zCArray<zCVob*> activeVobList; // no references
    zCArray<zCVob*> vobHashTable[VOB_HASH_SIZE];
};
