// The radiosity pass of the lightmap generator: form factors between the patches of the kept
// patch maps, seven passes of passing light on, then the lightmaps.

#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zWorld.h"

#include <cmath>
#include <vector>

namespace {
int s_lastPercent = 0; // the last progress reported, across runs
} // namespace

// Targets get the shot in both radiosity and unshot, so a patch that comes later in the same pass
// already hands on what it has just received. A stored factor of 32768 gives f = 0.5, so that
// target gets 0.225 of the reflected light.
void zCPatch::DoTransfers() {
    unshot = zVEC3(unshot.x * reflectance.x, unshot.y * reflectance.y, unshot.z * reflectance.z);
    for (const zCTransfer& t : transfers) {
        const float f = static_cast<float>(t.formFactor) / 65536.0f;
        const zVEC3 shot = unshot * (f * 0.45f);
        t.patch->radiosity += shot;
        t.patch->unshot += shot;
    }
    // Cleared even when there are no transfers, so light that finds no target is dropped instead
    // of being shot again in the next pass.
    unshot = zVEC3(0, 0, 0);
}

// Collects, for each patch P, the patches Q it can see and stores their shares in P->transfers.
// The jobs write only to their own sender's transfers and read the other patches' position, normal
// and area, so none of those may change while ParallelFor runs.
void zCWorld::MakeTransfers() {
    zerr.Message("D: WORLD: LM: Making transfers...");
    zCArray<zCPatchMap*>& maps = zLightmapGen::RadiosityList();
    struct zTSender {
        int mapIndex;
        zCPatch* patch;
    };
    // One flat list over all maps, so that ParallelFor can slice the work by patch whatever the
    // size of each map.
    std::vector<zTSender> senders;
    for (int m = 0; m < maps.GetNum(); ++m)
        for (zCPatch* p : maps[m]->patchList)
            senders.push_back({m, p});
    bspTree.GetRoot();
    const zCBspTree& tree = bspTree;
    constexpr float kMaxDist = 800.0f, kMaxDist2 = kMaxDist * kMaxDist;
    // Each sender keeps its own last occluder, so its factors do not depend on which patches
    // the same thread handled before.
    zStaticLightJobs::ParallelFor(static_cast<int>(senders.size()), [&](int begin, int end) {
        // Reused by the senders of one slice, so the buffer is allocated once for the slice and
        // not once for each patch.
        std::vector<zCTransferConstr> collected;
        collected.reserve(1024);
        for (int i = begin; i < end; ++i) {
            zCPatch* P = senders[i].patch;
            collected.clear();
            float sum = 0;
            zCPolygon* lastOccluder = nullptr;
            for (int m = 0; m < maps.GetNum(); ++m) {
                const zCPatchMap* K = maps[m];
                if (K->surface.GetNum() == 0) continue;
                // a distance, compared with the distance limit
                const float front = K->surface[0]->GetPlane().GetDistanceToPlane(P->position);
                // The first polygon's plane stands for the whole map: if the sender lies on or
                // behind it, or more than 800 units in front, none of the map's patches is tried.
                if (!(front > 0) || front > kMaxDist) continue;
                for (zCPatch* Q : K->patchList) {
                    if (Q == P) continue;
                    zVEC3 d = Q->position - P->position;
                    const float r2 = d.Length2();
                    // Coinciding patches are dropped here because the direction below is divided
                    // by their distance.
                    if (r2 > kMaxDist2 || r2 == 0) continue;
                    const float r = std::sqrt(r2);
                    d = d / r;
                    // The product of the cosines at both ends. Two patches facing each other
                    // head-on have dot products of -1 and 1, which gives 1; patches lying in one
                    // plane give 0 and are skipped.
                    const float c = -(d * Q->normal) * (d * P->normal);
                    if (c <= 0) continue;
                    const zVEC3 ray = Q->position - P->position;
                    zVEC3 hit;
                    bool blocked = false, tested = false;
                    // Neighbouring targets are often hidden by the same polygon, so the last one
                    // found is tried first; a hit on it saves the walk through the tree, a miss
                    // forgets it.
                    if (lastOccluder) {
                        float t = 0;
                        if (lastOccluder->CheckRayPolyIntersection(P->position, ray, hit, t)) {
                            tested = true;
                            // A hit within about 7 units of Q (squared distance 50) counts as
                            // reaching Q's own surface, not as an obstacle.
                            blocked = (hit - Q->position).Length2() > 50.0f;
                        } else {
                            lastOccluder = nullptr;
                        }
                    }
                    if (!tested) {
                        zCPolygon* poly = nullptr;
                        // No hit at all leaves blocked false, so the target counts as visible.
                        if (tree.TraceRayLevelShared(P->position, Q->position,
                                                     zRAYFLAG_IGNORE_TRANSP | zRAYFLAG_NEAREST_POLY, hit,
                                                     poly)) {
                            lastOccluder = poly;
                            blocked = (hit - Q->position).Length2() > 50.0f;
                        }
                    }
                    if (blocked) continue;
                    // With c = 1 and an area of 625 (patch size 25), a distance of 100 gives about
                    // 0.0199 and is kept, while 800 gives about 0.0003 and falls under the cutoff
                    // below.
                    const float F = c * Q->area / (r2 * 3.141592653589793f);
                    if (F > 0.001f) {
                        collected.push_back({Q, F});
                        sum += F;
                    }
                }
            }
            P->transfers.EmptyList();
            P->transfers.AllocAbs(static_cast<int>(collected.size()));
            // Dividing by the sum makes the shares add up to about one whole, however little of
            // its surroundings the patch sees: factors 0.125 and 0.375 are stored as 16384 and
            // 49152. With nothing collected the loop does not run, so a zero sum is never divided
            // by.
            for (const zCTransferConstr& t : collected) {
                zCTransfer out;
                out.patch = t.patch;
                // a whole share does not fit the 16 bits: it is stored as the largest value
                const double ff = static_cast<double>(t.formFactor) * 65536.0 / static_cast<double>(sum);
                out.formFactor = static_cast<std::uint16_t>(ff >= 65535.0 ? 65535 : static_cast<int>(ff));
                P->transfers.InsertEnd(out);
            }
        }
    });
    long long numTransfers = 0;
    for (const zTSender& s : senders)
        numTransfers += s.patch->transfers.GetNum();
    for (int m = 0; m < maps.GetNum(); ++m) {
        const int percent =
            static_cast<int>(static_cast<double>(m) / static_cast<double>(maps.GetNum()) * 100.0);
        if (percent % 10 == 0 && percent != s_lastPercent) {
            s_lastPercent = percent;
            zerr.Message(zSTRING("D: WORLD: LM: .. ") + zSTRING(percent) + " % ..");
        }
    }
    zerr.Message(zSTRING("D: WORLD: LM: NumTransfers: ") + zSTRING(static_cast<int>(numTransfers)) +
                 ", mem: " + zSTRING(static_cast<double>(numTransfers) * 10.0 / 1048576.0, 2) + " megs");
}

// Runs the whole pass in a fixed order: lights, surfaces, transfers, iterations, then lightmaps.
// It does nothing for a world that is not compiled or has no mesh; both checks come before the
// control word is saved, so each save meets its restore.
void zCWorld::GenerateLightmapsRadiosity(zTBBox3D* region) {
    if (!compiled) return;
    zCMesh* mesh = bspTree.GetMesh();
    if (!mesh) return;
    mesh->CreateListsFromArrays();
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();
    // The pass sets up its own lights and counters, so that it starts from the direct light.
    zCArray<zCVobLight*>& lights = zLightmapGen::StaticLights();
    lights.EmptyList();
    zLightmapGen::CollectStaticLights(&globalVobTree, lights);
    zLightmapGen::ResetCounters();
    zLightmapGen::LastOccluder() = nullptr;

    GenerateSurfaces(0, region);
    // Reads the radiosity list, so the patch maps must already be in it, and the transfers must
    // exist before the first DoTransfers.
    MakeTransfers();
    zerr.Message("D: WORLD: LM: Iterating...");
    zCArray<zCPatchMap*>& maps = zLightmapGen::RadiosityList();
    // Along a chain of white patches each step keeps at most 45 % of the light, so seven steps
    // leave about 0.4 %.
    for (int pass = 0; pass < 7; ++pass)
        for (zCPatchMap* map : maps)
            for (zCPatch* p : map->patchList)
                p->DoTransfers();
    zerr.Message("D: WORLD: LM: Finished.");
    // Transfers point at patches of other maps, so once the first map is deleted DoTransfers must
    // not run again.
    while (maps.GetNum() > 0) {
        zCPatchMap* map = maps[0];
        GenerateLightmapFromPatchMap(map);
        delete map;
        maps.RemoveIndex(0);
    }
    maps.DeleteList();
    mesh->CombineLightmaps(zStaticLightJobs::ForEachChunk);
    // The flags are only ever set here; a run that makes no lightmap leaves them as they were.
    if (zLightmapGen::GetNumLightmaps() > 0) {
        mesh->hasLightmaps = 1;
        levelLightmapped = 1;
        bspTree.lightmapped = 1;
    }
    lights.EmptyList();
    zfpuControler.RestoreSavedControlWord();
}
