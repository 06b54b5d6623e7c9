// The static lighting driver: the whole static light of a compiled level, the vob light
// colours made dirty, and the static vertex light of compiled and uncompiled levels with its
// shadow rays.

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspPolyQuery.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Whether a point light reaches p, and its falloff there (1 - distance / range).
bool InReach(const zVEC3& p, const zVEC3& lightPosition, float range, float rangeInv, float& falloff) {
    const float dist = (p - lightPosition).Length();
    if (dist > range) return false;
    falloff = 1.0f - dist * rangeInv;
    return !(falloff <= 0);
}

// Whether every vertex of the polygon that the light reaches has its shadow in the cache.
bool ShadowsKnown(const zCPolygon* poly, const zCVobLight* light, const zVEC3& lightPosition,
                  bool directional) {
    if (!poly || !poly->feature) return true;
    const float range = light->GetRange(), rangeInv = light->lightData.rangeInv;
    for (int v = 0; v < poly->GetNumPolyVert(); ++v) {
        const zCVertex* vert = poly->vertex[v];
        if (vert->shadowCache & 2) continue;
        float falloff = 0;
        if (directional || InReach(vert->position, lightPosition, range, rangeInv, falloff)) return false;
    }
    return true;
}

void MarkVobsDirty(zCTree<zCVob>* node) {
    if (!node) return;
    if (zCVob* v = node->GetData()) {
        v->statLightDirty = 1;
        v->dynLightDirty = 1;
    }
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->next)
        MarkVobsDirty(c);
}

zSTRING LightLine(zCVobLight* light) {
    char range[32];
    std::snprintf(range, sizeof(range), "%.9g", static_cast<double>(light->GetRange()));
    return zSTRING("D: WORLD: Light, id:") + "1" + ", name: " + light->GetVobName() + ", Range: " + range +
           ", Col: " + light->GetColor().GetDescription();
}

// The static light list of the running vertex light pass.
zCArray<zCVobLight*>& VertexLights() {
    static zCArray<zCVobLight*> list;
    return list;
}

// The per-polygon lighter that zCMesh::LightMesh calls.
void LightPolyForMesh(zCPolygon* poly, zCVobLight* light, const zVEC3& lightPosition,
                      const zMAT4& objectToWorld, zCWorld* world) {
    zCWorld::LightPolyStatic(poly, light, lightPosition, objectToWorld, world);
}
void PrepareMeshForWorld(zCVobLight* light, const zVEC3& lightPosition, const zMAT4& objectToWorld,
                         zCPolygon* const* polys, int count, zCWorld* world) {
    world->PrecomputeVertexShadows(light, lightPosition, objectToWorld, polys, count);
}
zVEC3 LightWorldPosition(const zCVobLight* light) {
    return light->GetPositionWorld();
}

// Every polygon's static light back to black, on every thread: only once the features are
// unshared (CalcVertexNormals unshares them), so that each polygon writes its own corners. On a
// large level the one pass over every feature is a good part of what the lighting does outside
// its parallel loops.
void ResetStaticLightUnshared(zCMesh* mesh) {
    zStaticLightJobs::ParallelFor(mesh->numPoly, [mesh](int begin, int end) {
        for (int i = begin; i < end; ++i)
            mesh->SharePoly(i)->ResetStaticLight();
    });
}

// The corner index of the level's polygons that a whole lighting's two normal passes share, held
// while the lighting runs: it stays right while no tree's polygons change.
struct zTHeldPolyQuery {
    const zCBspTree* tree = nullptr;
    std::uint32_t levelChanges = 0;
    std::unique_ptr<zCBspPolyQuery> query;
};
zTHeldPolyQuery& HeldPolyQuery() {
    static zTHeldPolyQuery held;
    return held;
}
// The held index of the tree where it still fits, else null.
zCBspPolyQuery* HeldPolyQueryOf(const zCBspTree& tree) {
    const zTHeldPolyQuery& held = HeldPolyQuery();
    return held.query && held.tree == &tree && held.levelChanges == zCBspTree::s_levelChanges
               ? held.query.get()
               : nullptr;
}
// Holds the index of a tree for one lighting (after GetRoot).
class zCHoldPolyQuery {
public:
    explicit zCHoldPolyQuery(zCBspTree& tree) {
        zTHeldPolyQuery& held = HeldPolyQuery();
        held.query = std::make_unique<zCBspPolyQuery>(tree);
        held.tree = &tree;
        held.levelChanges = zCBspTree::s_levelChanges;
    }
    ~zCHoldPolyQuery() { HeldPolyQuery() = zTHeldPolyQuery(); }
    zCHoldPolyQuery(const zCHoldPolyQuery&) = delete;
    zCHoldPolyQuery& operator=(const zCHoldPolyQuery&) = delete;
    zCBspPolyQuery& Query() { return *HeldPolyQuery().query; }
};

void InstallMeshStaticLightLink() {
    zCMesh::zTMeshStaticLightLink link;
    link.lightPosition = &LightWorldPosition;
    link.lightPoly = &LightPolyForMesh;
    link.prepareShadows = &PrepareMeshForWorld;
    zCMesh::S_SetStaticLightLink(link);
}

} // namespace

// ---- driver ----------------------------------------------------------------------------

void zCWorld::MakeVobLightingDirty() {
    if (zerr.GetFilterLevel() >= 7) zERR_MESSAGE(7, 0, "D: WLD: Make Vob-Lighting dirty");
    MarkVobsDirty(&globalVobTree);
    if (zerr.GetFilterLevel() >= 7) zERR_MESSAGE(7, 0, "D: WLD: ... finished");
}

void zCWorld::GenerateStaticWorldLighting(const zTStaticWorldLightMode& mode, zTBBox3D* region) {
    std::unique_ptr<zCHoldPolyQuery> hold;
    if (zCMesh* mesh = bspTree.GetMesh()) {
        if (zerr.GetFilterLevel() >= 5)
            zERR_MESSAGE(5, 0, "C: WORLD: smoothing vertex normals for lightmap generation");
        bspTree.GetRoot();
        // the vertex light's pass asks it again
        hold = std::make_unique<zCHoldPolyQuery>(bspTree);
        mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH, &hold->Query());
        // the normals touch no light: resetting it after them is resetting it before; a
        // compiled level's vertex light resets it once more before anything reads it (the
        // lightmaps leave it alone), so there the pass over every feature is made only once
        if (!compiled) ResetStaticLightUnshared(mesh);
    }
    g_bIsInCompileLightMode = 1;
    if (mode != zWLD_LIGHT_VERTLIGHT_ONLY) GenerateLightmaps(mode, region);
    GenerateStaticVertexLighting();
    bspTree.CalcStaticLeafLightData();
    MakeVobLightingDirty();
    g_bIsInCompileLightMode = 0;
}

// ---- vertex light ----------------------------------------------------------------------

void zCWorld::GenerateStaticVertexLighting() {
    zerr.Message("D: WORLD: Calculating static Vertex Light for world ...");
    if (zCMesh* mesh = bspTree.GetMesh()) mesh->CreateListsFromArrays();
    zCArray<zCVobLight*>& lights = VertexLights();
    lights.EmptyList();
    zLightmapGen::CollectStaticLights(&globalVobTree, lights);
    zerr.Message(zSTRING("D: WORLD: NumLights: ") + zSTRING(lights.GetNum()));
    if (compiled)
        LightWorldStaticCompiled();
    else
        LightWorldStaticUncompiled(&globalVobTree);
    lights.EmptyList();
    zerr.Message("D: WORLD: ... Finished.");
}

void zCWorld::LightWorldStaticCompiled() {
    zCArray<zCVobLight*>& lights = VertexLights();
    auto* sun = new zCVobLight;
    if (bspTree.bspTreeMode == zBSP_MODE_OUTDOOR) {
        sun->lightData.lightType = 2;
        sun->SetRange(100, 1);
        AddVob(sun);
        sun->SetColor(zCOLOR(255, 255, 255, 255));
        zVEC3 at(0.4495f, -0.866f, -0.2181f);
        at.Normalize();
        sun->SetHeadingAtWorld(at);
        lights.EmptyList();
        lights.InsertEnd(sun);
    }
    zCMesh* mesh = bspTree.GetMesh();
    if (mesh) {
        mesh->CreateListsFromArrays();
        bspTree.GetRoot();
        std::unique_ptr<zCBspPolyQuery> own;
        zCBspPolyQuery* query = HeldPolyQueryOf(bspTree);
        if (!query) {
            own = std::make_unique<zCBspPolyQuery>(bspTree);
            query = own.get();
        }
        mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, query);
        ResetStaticLightUnshared(mesh);
        for (zCVobLight* light : lights) {
            if (zerr.GetFilterLevel() >= 9) zERR_MESSAGE(9, 0, LightLine(light));
            zStaticLightJobs::ParallelFor(mesh->numVert, [mesh](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    mesh->ShareVert(i)->shadowCache = 0;
            });
            const zVEC3 pos = light->GetPositionWorld();
            PrecomputeVertexShadows(light, pos, zMAT4::s_identity, mesh->polyList, mesh->numPoly);
            // Each polygon lights only its own corners (the features are unshared above): the
            // polygons go to every thread, but one with a vertex in reach whose shadow is not
            // known yet traces through the world, on this thread.
            const bool directional = light->lightData.lightType == 2;
            std::vector<char> later(static_cast<std::size_t>(mesh->numPoly), 0);
            std::atomic<bool> anyLater{false}; // mostly none: every shadow was found above
            zStaticLightJobs::ParallelFor(mesh->numPoly, [&](int begin, int end) {
                bool some = false;
                for (int i = begin; i < end; ++i) {
                    zCPolygon* poly = mesh->SharePoly(i);
                    if (ShadowsKnown(poly, light, pos, directional)) {
                        LightPolyStatic(poly, light, pos, zMAT4::s_identity, this);
                    } else {
                        later[i] = 1;
                        some = true;
                    }
                }
                if (some) anyLater.store(true, std::memory_order_relaxed);
            });
            if (anyLater.load(std::memory_order_relaxed))
                for (int i = 0; i < mesh->numPoly; ++i)
                    if (later[i]) LightPolyStatic(mesh->SharePoly(i), light, pos, zMAT4::s_identity, this);
        }
        if (zerr.GetFilterLevel() >= 5) zERR_MESSAGE(5, 0, "C: now smoothing sector border colors...");
        // sector polygons take colours only from the others
        zStaticLightJobs::ParallelFor(mesh->numPoly, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                SmoothSectorBorder(mesh->SharePoly(i), this);
        });
        if (zerr.GetFilterLevel() >= 5) zERR_MESSAGE(5, 0, "C: ...done");
    }
    RemoveVob(sun);
    sun->Release();
}

void zCWorld::LightWorldStaticUncompiled(zCTree<zCVob>* node) {
    if (!node) return;
    zCVob* vob = node->GetData();
    if (vob && vob->GetShowVisual() && vob->GetVobType() == zVOB_TYPE_LEVEL_COMPONENT)
        if (auto* mesh = dynamic_cast<zCMesh*>(vob->GetVisual())) {
            InstallMeshStaticLightLink();
            mesh->ResetStaticLight();
            zerr.Message("D: MESH: Calculating Vertex-Normals for Mesh (smoothing)...");
            mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, nullptr);
            for (zCVobLight* light : VertexLights()) {
                zerr.Message(LightLine(light));
                mesh->LightMesh(light, vob->GetTrafoObjToWorld(), this);
            }
        }
    for (zCTree<zCVob>* c = node->GetFirstChild(); c; c = c->next)
        LightWorldStaticUncompiled(c);
}

void zCWorld::PrecomputeVertexShadows(zCVobLight* light, const zVEC3& lightPosition,
                                      const zMAT4& objectToWorld, zCPolygon* const* polys, int count) {
    constexpr int kQueued = 4;
    const bool directional = light->lightData.lightType == 2;
    const zVEC3 dir = light->GetAtVectorWorld();
    const zVEC3 lightWorld = light->GetPositionWorld();
    const float range = light->GetRange(), rangeInv = light->lightData.rangeInv;
    // The shadow ray of a vertex, from start along ray.
    auto rayOf = [&](const zCVertex* vert, zVEC3& start, zVEC3& ray) {
        const zVEC3 P = objectToWorld * vert->position;
        if (directional) {
            start = P - dir * 10000.0f;
            ray = dir * 9900.0f;
        } else {
            start = lightWorld;
            ray = (P - lightWorld) * 0.96f;
        }
    };
    bspTree.GetRoot();
    const zCBspTree& tree = bspTree;
    // What the level leaves open, the vobs may still block (their traces are not shared).
    const bool vobs = zLightmapGen::AnyTraceableVob(&globalVobTree, 0) != 0;
    if (!vobs) {
        // Without such a vob a shadow is the level's alone, the same whichever thread traces
        // it: the polygons go to every thread, and the first to reach a vertex in reach with no
        // shadow known claims it and stores its shadow.
        zStaticLightJobs::ParallelFor(count, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const zCPolygon* poly = polys[i];
                if (!poly || !poly->feature) continue;
                for (int v = 0; v < poly->GetNumPolyVert(); ++v) {
                    zCVertex* vert = poly->vertex[v];
                    std::atomic_ref<int> cache(vert->shadowCache);
                    int seen = cache.load(std::memory_order_relaxed);
                    if (seen & (2 | kQueued)) continue;
                    float falloff = 0;
                    if (!directional && !InReach(vert->position, lightPosition, range, rangeInv, falloff))
                        continue;
                    if (!cache.compare_exchange_strong(seen, kQueued, std::memory_order_relaxed)) continue;
                    zVEC3 start, ray, hit;
                    rayOf(vert, start, ray);
                    zCPolygon* hitPoly = nullptr;
                    const int blocked =
                        tree.TraceRayLevelShared(start, start + ray, zRAYFLAG_FIRST_HIT, hit, hitPoly) ? 1
                                                                                                       : 0;
                    cache.store(2 | blocked, std::memory_order_relaxed);
                }
            }
        });
        return;
    }
    // The vobs' traces follow on this thread, in polygon order of the vertices in reach with no
    // shadow known (a vertex shared by polygons is queued once).
    std::vector<zCVertex*> verts;
    auto queue = [&](zCVertex* vert) {
        if (vert->shadowCache & kQueued) return;
        vert->shadowCache = kQueued;
        verts.push_back(vert);
    };
    if (directional) {
        // Every vertex is in reach, and the pass does little else: on this thread, as lists
        // found on the worker threads would only travel between their caches.
        for (int i = 0; i < count; ++i) {
            const zCPolygon* poly = polys[i];
            if (!poly || !poly->feature) continue;
            for (int v = 0; v < poly->GetNumPolyVert(); ++v)
                if (!(poly->vertex[v]->shadowCache & (2 | kQueued))) queue(poly->vertex[v]);
        }
    } else {
        // found in chunks of polygons on every thread, taken in order on this one
        constexpr int kChunk = 512;
        const int numChunks = count > 0 ? (count + kChunk - 1) / kChunk : 0;
        std::vector<std::vector<zCVertex*>> found(static_cast<std::size_t>(numChunks));
        zStaticLightJobs::ParallelFor(numChunks, [&](int begin, int end) {
            for (int c = begin; c < end; ++c)
                for (int i = c * kChunk; i < std::min(count, (c + 1) * kChunk); ++i) {
                    const zCPolygon* poly = polys[i];
                    if (!poly || !poly->feature) continue;
                    for (int v = 0; v < poly->GetNumPolyVert(); ++v) {
                        zCVertex* vert = poly->vertex[v];
                        if (vert->shadowCache & (2 | kQueued)) continue;
                        float falloff = 0;
                        if (!InReach(vert->position, lightPosition, range, rangeInv, falloff)) continue;
                        found[c].push_back(vert);
                    }
                }
        });
        for (std::vector<zCVertex*>& chunk : found) {
            for (zCVertex* vert : chunk)
                queue(vert);
            std::vector<zCVertex*>().swap(chunk);
        }
    }
    const int n = static_cast<int>(verts.size());
    std::vector<zVEC3> starts(n), rays(n);
    std::vector<char> blocked(n, 0);
    zStaticLightJobs::ParallelFor(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            rayOf(verts[i], starts[i], rays[i]);
            zVEC3 hit;
            zCPolygon* poly = nullptr;
            blocked[i] =
                tree.TraceRayLevelShared(starts[i], starts[i] + rays[i], zRAYFLAG_FIRST_HIT, hit, poly) ? 1
                                                                                                        : 0;
        }
    });
    for (int i = 0; i < n; ++i) {
        if (!blocked[i]) blocked[i] = TraceRayFirstHit(starts[i], rays[i], nullptr, zRAYFLAG_NO_LEVEL) ? 1 : 0;
        verts[i]->shadowCache = 2 | blocked[i];
    }
}

void zCWorld::LightPolyStatic(zCPolygon* poly, zCVobLight* light, const zVEC3& lightPosition,
                              const zMAT4& objectToWorld, zCWorld* world) {
    if (!poly || !poly->feature || !light) return;
    const zCMaterial* mat = poly->GetMaterial();
    const float diffuse = mat ? mat->diffuseFactor : 0.8f;
    const float offset = mat ? mat->lightOffset : 0.0f;
    const bool smooth = mat && mat->smooth;
    const bool water = mat && mat->GetMatGroup() == zMAT_GROUP_WATER;
    const bool directional = light->lightData.lightType == 2;
    const bool spot = light->lightData.lightType == zVOBLIGHT_TYPE_SPOT;
    const zVEC3 D = light->GetAtVectorWorld();
    const float range = light->GetRange(), rangeInv = light->lightData.rangeInv;
    const float cosCone = std::cos(light->lightData.spotConeAngle * 3.14159265f / 180.0f);
    const zCOLOR col = light->GetColor();
    const zVEC3 lightWorld = light->GetPositionWorld();
    for (int v = 0; v < poly->GetNumPolyVert(); ++v) {
        zCVertex* vert = poly->vertex[v];
        zCVertFeature* f = poly->feature[v];
        const zVEC3& p = vert->position;
        float s = 0;
        float a = 1;
        bool inRange = true;
        if (!directional) inRange = InReach(p, lightPosition, range, rangeInv, a);
        // A light that does not reach a sector vertex gives it nothing (not the sector floor).
        if (!inRange && poly->flags.sectorPoly) continue;
        if (inRange) {
            int shadowed = 0;
            if (vert->shadowCache & 2) {
                shadowed = vert->shadowCache & 1;
            } else if (world) {
                const zVEC3 P = objectToWorld * p;
                zVEC3 S, ray;
                if (directional) {
                    S = P - D * 10000.0f;
                    ray = D * 9900.0f;
                } else {
                    S = lightWorld;
                    ray = (P - S) * 0.96f;
                }
                world->TraceRayFirstHit(S, ray, nullptr, 0);
                shadowed = world->traceRayReport.hit ? 1 : 0;
                vert->shadowCache = shadowed + 2;
            }
            const zVEC3 N = smooth ? f->normal : poly->GetPlane().normal;
            if (directional) {
                s = -(D * N);
                if (shadowed) s *= 0.25f;
            } else if (!shadowed) {
                zVEC3 L = p - lightPosition;
                L.Normalize();
                const float c = -(L * N);
                if (spot && !(light->GetAtVectorWorld() * L > cosCone)) continue;
                s = c * diffuse * a;
            }
        }
        s += offset;
        if (directional) {
            if (s < 0)
                s = (1 + s) * 0.25f;
            else if (!water)
                s *= 0.8f;
            s = s * 0.85f + 0.15f;
        }
        if (poly->flags.sectorPoly) {
            const zCBspSector* sector = mat ? mat->bspSectorFront : nullptr;
            if (sector && sector->HasManyBigPortals()) {
                bool outdoorPartner = false;
                if (world && world->GetBspTree().GetRoot()) {
                    const zTBBox3D box = zTBBox3D::Around(p, zVEC3(1, 1, 1));
                    std::vector<zCPolygon*> found;
                    world->GetBspTree().CollectPolysInBBox3DShared(box, found);
                    for (std::size_t k = 0; k < found.size() && !outdoorPartner; ++k)
                        if (!found[k]->flags.sectorPoly && found[k]->VertPartOfPoly(vert))
                            outdoorPartner = true;
                }
                if (!outdoorPartner) s *= 0.6f;
            } else {
                s *= 0.4f;
            }
            if (s < 0.1f) s = 0.1f;
        }
        if (s <= 0) continue;
        if (s > 1) s = 1;
        const int k = static_cast<int>(s * 255.0f);
        zCOLOR& c = f->lightStat;
        c.red = static_cast<std::uint8_t>(std::min(255, c.red + ((k * col.red) >> 8)));
        c.green = static_cast<std::uint8_t>(std::min(255, c.green + ((k * col.green) >> 8)));
        c.blue = static_cast<std::uint8_t>(std::min(255, c.blue + ((k * col.blue) >> 8)));
    }
}

void zCWorld::SmoothSectorBorder(zCPolygon* poly, zCWorld* world) {
    if (!poly || !world || !poly->flags.sectorPoly || !poly->feature) return;
    const zCMaterial* mat = poly->GetMaterial();
    if (!mat || !mat->bspSectorFront) return;
    zCBspTree& tree = world->GetBspTree();
    if (!tree.GetRoot()) return;
    std::vector<zCPolygon*> found;
    for (int v = 0; v < poly->GetNumPolyVert(); ++v) {
        const zVEC3 p = poly->vertex[v]->position;
        const zTBBox3D box = zTBBox3D::Around(p, zVEC3(10, 10, 10));
        found.clear();
        tree.CollectPolysInBBox3DShared(box, found);
        for (std::size_t k = 0; k < found.size(); ++k) {
            const zCPolygon* o = found[k];
            if (o->flags.occluder || o->flags.sectorPoly || o->GetNumPolyVert() == 0 || !o->feature) continue;
            int q = 0;
            while (q < o->GetNumPolyVert() && !((p - o->vertex[q]->position).Length() < 0.01f))
                ++q;
            if (q == o->GetNumPolyVert()) continue;
            poly->feature[v]->lightStat = o->feature[q]->lightStat;
            poly->feature[v]->lightStat.alpha = 99;
            break;
        }
    }
}

int zCWorld::LightingTestRay(const zVEC3& start, const zVEC3& end, zVEC3& hit, zCPolygon*& hitPoly) {
    zCPolygon*& last = zLightmapGen::LastOccluder();
    if (last) {
        float t = 0;
        if (last->CheckRayPolyIntersection(start, end - start, hit, t)) {
            hitPoly = last;
            return 1;
        }
        last = nullptr;
    }
    if (bspTree.TraceRay(start, end, zRAYFLAG_NEAREST_POLY | zRAYFLAG_IGNORE_TRANSP, hit, hitPoly, nullptr)) {
        last = hitPoly;
        return 1;
    }
    return 0;
}
