#pragma once
// The lightmap generator's data: patches (one lightmap texel's light sample) with their
// radiosity transfers, and the patch map of one surface; its file-level state (patch size,
// static light list, counters, radiosity list); and the worker threads that the static lighting
// spreads its shadow rays over. The generator itself is a part of zCWorld
// (engine/world/spatial/zLightmapGen.cpp, engine/world/spatial/zLightmapGen_Radiosity.cpp). Main thread,
// but for the jobs handed to zStaticLightJobs::ParallelFor.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class zCPatch;
class zCPolygon;
class zCVob;
class zCVobLight;

// One form factor: the share of the sender's shot light that goes to patch.
struct zCTransfer {
    zCPatch* patch = nullptr;
    std::uint16_t formFactor = 0; // value / 65536 (a whole share is stored as 65535)
};

// A form factor while one sender's factors are collected (not yet normalised).
struct zCTransferConstr {
    zCPatch* patch = nullptr;
    float formFactor = 0;
};

class zCPatch {
public:
    zCPatch() = default;
    zCPatch(const zCPatch&) = delete;
    zCPatch& operator=(const zCPatch&) = delete;

    // Passes 45 % of the reflected unshot light on to the transfer targets; unshot becomes 0.
    void DoTransfers();

    zVEC3 position;    // where the patch's ray met the surface
    zVEC3 samplePoint; // the same point: distances and vob shadows are measured from it
    zVEC3 normal;      // the interpolated corner normal there
    float area = 0;    // patch size squared
    zVEC3 radiosity;   // received light, red, green, blue on the 0..255 scale (may exceed it)
    zVEC3 unshot;      // received and not yet passed on
    std::int16_t x = 0, y = 0;
    zCArray<zCTransfer> transfers;
    zVEC3 reflectance{1, 1, 1}; // (1, 1, 1) with a texture, else the material colour / 255
};

class zCPatchMap {
public:
    zCPatchMap() = default;
    // Deletes the patches.
    ~zCPatchMap();
    zCPatchMap(const zCPatchMap&) = delete;
    zCPatchMap& operator=(const zCPatchMap&) = delete;

    // A new patch, kept by the map (not yet in patchList).
    zCPatch* NewPatch();
    // Deletes the patches; the map keeps its place, size and surface.
    void DeletePatches();

    // The first of lastHitPoly and the surface polygons in order that the segment enters from
    // its front; 1 with hit and poly (also kept in lastHitPoly), else 0 and poly null.
    int CheckRaySurfaceIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit, zCPolygon*& poly);

    std::uint8_t lit = 0;
    std::int16_t xdim = 0, ydim = 0; // texture size, powers of two up to 256
    zCArray<zCPatch*> patchList;     // made by NewPatch
    zCArray<zCPolygon*> surface;     // not owned
    zTPlane backPlane;
    zTPlane frontPlane;
    zTBBox3D surfaceBBox{};
    zVEC3 lightmapOrigin; // world point of texel corner (0, 0)
    zVEC3 lightmapUp;     // up axis x patch size x ydim
    zVEC3 lightmapRight;  // right axis x patch size x xdim
    zCPolygon* lastHitPoly = nullptr;

private:
    // The patches in blocks that grow as the map does: a map has thousands, each of its own
    // would cost an allocation to make and one to free.
    std::vector<std::unique_ptr<zCPatch[]>> patchBlocks;
    int blockSize = 0, blockUsed = 0;
};

// The generator's file-level state, shared by the lightmap and radiosity passes.
namespace zLightmapGen {
// World units per patch edge (25 at start-up).
float GetPatchSize();
// Also sets the half size.
void SetPatchSize(float size);
// Counters of the last run: lightmaps made, rejected (always 0), texture bytes.
int GetNumLightmaps();
int GetNumLightmapsRejected();
int GetNumTexelBytes();
void ResetCounters();
// The static lights the patches are lit by (no references).
zCArray<zCVobLight*>& StaticLights();
// Patch maps kept for the radiosity pass (owned while listed).
zCArray<zCPatchMap*>& RadiosityList();
// The polygon that blocked a shadow ray last (vertex light) or null.
zCPolygon*& LastOccluder();
// Luminance of a colour on any scale (0.299, 0.587, 0.114).
float Luminance(const zVEC3& color);
// Appends the light vobs with lightStatic set below root (depth first, a node's own vob
// first), in the order of a list that took each at its front: the last found comes first.
void CollectStaticLights(zCTree<zCVob>* root, zCArray<zCVobLight*>& out);
// 1 when some vob below node shows a visual that traces can hit (staticOnly: a static vob).
int AnyTraceableVob(zCTree<zCVob>* node, int staticOnly);
} // namespace zLightmapGen

// The worker threads of the static lighting: independent ray jobs run on every core; every
// result is written to its own slot, so it equals the single-thread run.
namespace zStaticLightJobs {
// 0 (the default): every core the machine reports; 1: the calling thread only.
void SetNumThreads(int n);
// The number ParallelFor uses (at least 1).
int GetNumThreads();
// fn(begin, end) over slices of 0 .. count - 1, on the calling thread and helper threads;
// returns when all are done. fn must touch only its slice's results and shared read-only data.
// maxSlice: above 1, the slices are shares of what is left, the last ones at most maxSlice items;
// 1: one item a slice, in order (for a few hundred items of very different cost, largest first).
void ParallelFor(int count, const std::function<void(int begin, int end)>& fn, int maxSlice = 128);
// ParallelFor one item a slice: for the lightmap packing's chunks of thousands of polygons.
void ForEachChunk(int count, const std::function<void(int begin, int end)>& fn);
} // namespace zStaticLightJobs
