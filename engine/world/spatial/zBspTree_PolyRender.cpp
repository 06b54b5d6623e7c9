// The polygon pipeline of the render pass: back faces, waves, per-frame vertex light, clipping,
// transform and queueing with the material for the render manager's flush.
#include <algorithm>
#include <cmath>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zBspTree_PolyQueue.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

namespace {

std::uint8_t ClampByte(int v, int lo = 0, int hi = 255) {
    return std::uint8_t(std::clamp(v, lo, hi));
}

// Camera-space position, 1/z and (unclamped) screen position of every clipped corner without a
// record yet; false when all lie at or beyond the far clip distance.
bool TransformClipped(zCPolygon* poly, const zCCamera& cam, bool clamp) {
    int far = 0;
    for (int c = poly->numClipVert - 1; c >= 0; --c) {
        zCVertex* v = poly->clipVert[c];
        zCVertexTransform* t = zCVertexTransform::Of(*v);
        if (!t) {
            t = zCVertexTransform::Create(*v);
            t->vertCamSpace = cam.trafoView * v->position;
            t->vertCamSpaceZInv = 1.0f / t->vertCamSpace.z;
            if (clamp)
                cam.ProjectClamp(t, t->vertCamSpaceZInv);
            else
                cam.Project(t->vertCamSpace, t->vertCamSpaceZInv, t->vertScrX, t->vertScrY);
        }
        if (t->vertCamSpace.z >= cam.farClipZ) far++;
    }
    return far < poly->numClipVert;
}

// Whether every corner's feature is in the polygon's own block, in any order (no other polygon
// writes their light).
bool OwnsFeatures(const zCPolygon* poly) {
    const zCVertFeature* own = poly->GetOwnFeatureBlock();
    if (!own) return false;
    for (int i = 0; i < poly->polyNumVert; i++)
        if (poly->feature[i] < own || poly->feature[i] >= own + poly->polyNumVert) return false;
    return true;
}

} // namespace

void zPolyQueue::StartMaterial(zCMaterial* m) {
    m->polyListTimeStamp = zrenderMan.frameCtr;
    zrenderMan.materialList.InsertEnd(m);
    m->polyCorners.clear();
    m->polyCornerRuns.clear();
    m->polyCornerCounts.clear();
    m->polyCornersComplete = 1;
    m->polyCornersRemade = 0;
}

// The flush then copies the corners made here while they are in the cache instead of walking the
// polygons again. Only a polygon owning its features qualifies, so that its corners stay as they
// are until the flush (the flush also drops them in a frame of moved vertices). With its place in
// the active tree's list the corners are made in the tree's cache, or, its light as in the frame
// before (kept), found there when that place was queued in the frame before; the material only
// notes where.
void zPolyQueue::PackCornersMade(zCPolygon* poly, zCMaterial* m, int place, bool kept) {
    const int n = poly->polyNumVert;
    const std::uint32_t k = std::uint32_t(n - 2) * 3;
    zCBspTree::zTQueuedCornerCache* cache = nullptr;
    if (place >= 0 && bspRender.activeTree) {
        cache = &bspRender.activeTree->queuedCorners;
        // a place whose polygon has another corner count than the cache was made for goes without
        if (cache->places[std::size_t(place) + 1].first - cache->places[std::size_t(place)].first != k)
            cache = nullptr;
    }
    zTQueuedCorner* out = nullptr;
    if (cache) {
        zCBspTree::zTQueuedCornerCache::zTPlace& at = cache->places[std::size_t(place)];
        out = cache->corners.data() + at.first;
        const bool found = kept && at.stamp == bspFrameCtr - 1;
        if (!found && !OwnsFeatures(poly)) {
            m->polyCornersComplete = 0;
            return;
        }
        at.stamp = bspFrameCtr;
        // places queued one after the other lie one after the other: one run
        std::vector<zTQueuedCornerRun>& runs = m->polyCornerRuns;
        if (!runs.empty() && runs.back().at && runs.back().at + runs.back().count == out)
            runs.back().count += k;
        else
            runs.push_back({out, k});
        if (found) return;
    } else {
        if (!OwnsFeatures(poly)) {
            m->polyCornersComplete = 0;
            return;
        }
        std::vector<zTQueuedCornerRun>& runs = m->polyCornerRuns;
        if (!runs.empty() && !runs.back().at)
            runs.back().count += k;
        else
            runs.push_back({nullptr, k});
        const std::size_t at = m->polyCorners.size();
        m->polyCorners.resize(at + k);
        out = m->polyCorners.data() + at;
    }
    m->polyCornersRemade = 1;
    auto put = [&](int c) {
        const zCVertFeature* f = poly->feature[c];
        out->position = poly->vertex[c]->position;
        out->light = f->lightDyn;
        out->u = f->texu;
        out->v = f->texv;
        out++;
    };
    for (int t = 1; t <= n - 2; t++) {
        put(0);
        put(t);
        put(t + 1);
    }
}

namespace {

// The leaf's lights on the polygon's corners that they reach and face.
void AddNodeLights(zCPolygon* poly, const zCArray<zCVobLight*>& lights) {
    const int n = poly->polyNumVert;
    for (zCVobLight* l : lights) {
        const zVEC3 lp = l->GetPositionWorld();
        const float range = l->lightData.range;
        const zCOLOR lc = l->lightData.color;
        for (int i = n - 1; i >= 0; --i) {
            const zVEC3 d = poly->vertex[i]->position - lp;
            const float dist = d.LengthApprox();
            if (dist > range || dist <= 0) continue;
            zCVertFeature* f = poly->feature[i];
            const float c = -(d * f->normal) / dist;
            if (c < 0) continue;
            const int k = int(std::lround((1 - dist * l->lightData.rangeInv) * c * 255));
            f->lightDyn.red = ClampByte(f->lightDyn.red + ((k * lc.red) >> 8));
            f->lightDyn.green = ClampByte(f->lightDyn.green + ((k * lc.green) >> 8));
            f->lightDyn.blue = ClampByte(f->lightDyn.blue + ((k * lc.blue) >> 8));
        }
    }
}

bool RendererTNL() {
    return zrenderer && zrenderer->HasCapability(zRND_CAP_VERTEX_BUFFERS) &&
           zCRenderManager::s_useRendererTNL;
}

} // namespace

int zCPolyRender::RenderPoly(zCPolygon* poly, int clipFlags, int place) {
    if (poly->lastTimeDrawn == bspFrameCtr) return 0;
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return 0;
    const bool lightmapped = bspRender.activeTree ? bspRender.activeTree->lightmapped : true;
    bool relit = false;
    const bool backFaces = poly->flags.portalType == 0;
    if (!zPolyQueue::FaceAndLight(poly, backFaces, lightmapped, zPolyQueue::LightKeepable(), relit)) return 0;

    // within the tree's frame the renderer's path was found once
    const bool tnl = bspRender.activeTree ? bspRender.rendererTNL != 0 : RendererTNL();
    if (tnl && !poly->flags.occluder) {
        zPolyQueue::QueuePoly(poly, true, bspRender.activeTree ? place : -1, !relit);
        return 1;
    }
    if (clipFlags > 0) {
        const int kept = tnl ? poly->ClipToFrustum_Occluder(clipFlags) : poly->ClipToFrustum(clipFlags);
        if (!kept) return 0;
    } else {
        poly->Unclip();
    }
    if (!tnl && poly->material) poly->material->ApplyTexAniMapping(poly);
    if (!TransformClipped(poly, *cam, false)) return 0;
    if (poly->flags.portalType != 0) return 1;
    // an occluder is drawn as every other polygon is on its path: whole where the device clips,
    // its corners then kept in its place of the tree's cache as theirs are
    zPolyQueue::QueuePoly(poly, tnl, tnl && bspRender.activeTree ? place : -1, !relit);
    if (bspRender.horizonActive) UpdateHorizonByPoly(poly);
    return 1;
}

int zCPolyRender::TransformProject(zCPolygon* poly) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return 0;
    return TransformClipped(poly, *cam, true) ? 1 : 0;
}

int zCPolyRender::TransformProjectLight(zCPolygon* poly) {
    if (!TransformProject(poly)) return 0;
    // the light changes after the polygon may have been queued: its corners are taken at the flush
    // (and those the tree keeps may no longer be its own)
    if (zCMaterial* m = poly->material; m && m->polyListTimeStamp == zrenderMan.frameCtr)
        m->polyCornersComplete = 0;
    if (bspRender.activeTree) bspRender.activeTree->queuedCorners.lastMoved = true;
    poly->LightDynCamSpace(zCCamera::activeCamPos, playerLightInt);
    return 1;
}

void zCPolyRender::SpawnWaterWaveEffect(float w, const zVEC3& pos, const zCMaterial& m) {
    const zTEffectHooks& h = zCEffect::S_GetHooks();
    zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    if (!h.pfxCreate || !h.pfxSetAndStartEmitter || !world) return;
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    const bool under = sky && sky->GetUnderwaterFX();
    // the draw only where the wave could throw something, as the game's one sequence goes on
    auto chance = [] { return float(zRand()) / float(zRAND_MAX); };
    if (under) {
        if (w > -0.5f || chance() > 0.1f || (pos - camVob->GetPositionWorld()).LengthApprox() > 800) return;
    } else if (w < 0.995f || m.waveMaxAmplitude < 15 || chance() > 0.2f) {
        return;
    }
    zCVisual* fx = h.pfxCreate();
    if (!fx) return;
    auto* vob = new zCVob;
    vob->dontWriteIntoArchive = 1;
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(pos);
    world->AddVob(vob);
    vob->zbias = 1;
    vob->SetVisual(fx);
    if (under && h.pfxSetUnderwaterOnly) h.pfxSetUnderwaterOnly(fx, 1);
    if (!h.pfxSetAndStartEmitter(fx, under ? "PFX_WATERLIGHT" : "PFX_WATERSPLASH_SEA", 1))
        world->RemoveVob(vob);
    vob->Release();
    fx->Release();
}

void zCPolyRender::ApplyMorphing(zCPolygon* poly) {
    const zCMaterial* m = poly->material;
    if (!zCWorld::s_bWaveAnisEnabled || !m || m->waveMode == 0) return;
    const auto speed = zTFFT(m->waveSpeed);
    for (int i = poly->polyNumVert - 1; i >= 0; --i) {
        zCVertex* v = poly->vertex[i];
        zCPolygon::zSVertexSavedValues key;
        key.vert = v;
        if (m->waveMode <= 2) {
            if (zCPolygon::morphedVerticesList_Height.Search(key) >= 0) continue;
            key.value = v->position.y;
            zCPolygon::morphedVerticesList_Height.InsertSort(key);
            const float w = std::clamp(
                zCFFT::S_CalcWave2D(v->position.x, v->position.z, m->waveGridSize, speed), -1.0f, 1.0f);
            v->position.y += m->waveMaxAmplitude * w;
            if (m->matGroup == zMAT_GROUP_WATER) {
                zCPolygon::zSFeatureSavedValues fkey;
                fkey.feat = poly->feature[i];
                if (zCPolygon::morphedFeatureList.Search(fkey) >= 0) continue;
                SpawnWaterWaveEffect(w, v->position, *m);
                fkey.savedFeat = *fkey.feat;
                zCPolygon::morphedFeatureList.InsertSort(fkey);
                zCOLOR& c = fkey.feat->lightStat;
                const zCOLOR s = fkey.savedFeat.lightStat;
                c.red = ClampByte(int(float(s.red) + w * 40), 20);
                c.green = ClampByte(int(float(s.green) + w * 40), 20);
                c.blue = ClampByte(int(float(s.blue) + w * 80), 50);
            }
        } else {
            if (zCPolygon::morphedVerticesList_Wall.Search(key) >= 0) continue;
            const float w = std::clamp(
                zCFFT::S_CalcWave2D(v->position.y, v->position.z, m->waveGridSize, speed), -1.0f, 1.0f);
            key.value = m->waveMaxAmplitude * w;
            zCPolygon::morphedVerticesList_Wall.InsertSort(key);
            v->position.x += key.value;
            v->position.z += key.value;
        }
    }
}

int zCPolyRender::LightClippedPoly(zCPolygon* poly, int vertexLightMode) {
    zCSkyControler* sky = zCSkyControler::s_activeSkyControler;
    if (poly->flags.mustRelight) {
        poly->flags.mustRelight = 0;
    } else if (zPolyQueue::LightKept(poly, zPolyQueue::LightKeepable())) {
        return 0;
    }
    const int n = poly->polyNumVert;
    const zCMaterial* m = poly->material;
    const zCOLOR* table = sky ? sky->polyLightCLUTPtr : nullptr;
    const bool useLightmap = poly->lightmap && vertexLightMode == 0;
    if (table) {
        const float s = sky->cloudShadowScale;
        if (m && m->ignoreSunLight) {
            for (int i = 0; i < n; i++)
                poly->feature[i]->lightDyn = zCOLOR(200, 200, 200, 255);
        } else if (s > 0 && !poly->flags.sectorPoly) {
            const float t = ztimer.totalTimeFloat * 0.0005f;
            for (int i = 0; i < n; i++) {
                const zVEC3& p = poly->vertex[i]->position;
                const int k = int(
                    std::lround((1 - (zSinApprox(t - 0.001f * p.x - 0.0021f * p.z) + 1) * 0.4f * s) * 255));
                zCVertFeature* f = poly->feature[i];
                // Scales above 1.25 would reach below the table.
                f->lightDyn = table[std::clamp((int(f->lightStat.red) * k) >> 8, 0, 255)];
            }
        } else if (useLightmap) {
            for (int i = 0; i < n; i++) {
                zCVertFeature* f = poly->feature[i];
                if (f->lightStat.alpha == 99) {
                    f->lightDyn = table[f->lightStat.blue];
                    f->lightDyn.alpha = 0;
                } else {
                    f->lightDyn = f->lightStat;
                }
            }
        } else {
            for (int i = 0; i < n; i++)
                poly->feature[i]->lightDyn = table[poly->feature[i]->lightStat.blue];
        }
    } else if (useLightmap) {
        for (int i = 0; i < n; i++)
            poly->feature[i]->lightDyn = zCOLOR(0, 0, 0, 255);
    } else {
        for (int i = 0; i < n; i++) {
            zCVertFeature* f = poly->feature[i];
            f->lightDyn = f->lightStat;
        }
    }
    if (poly->flags.portalType != 0) return 1;

    if (bspRender.nodeLightsStationary.GetNum() > 0) AddNodeLights(poly, bspRender.nodeLightsStationary);
    if (bspRender.nodeLightsMoving.GetNum() > 0) AddNodeLights(poly, bspRender.nodeLightsMoving);

    // the camera light: within the tree's frame its position was taken once
    zVEC3 p;
    if (bspRender.activeTree) {
        if (!bspRender.cameraLight) return 1;
        p = bspRender.cameraLightPos;
    } else {
        if (playerLightInt <= 50 || !zCCamera::activeCam || !zCCamera::activeCam->connectedVob) return 1;
        p = zCCamera::activeCam->connectedVob->GetPositionWorld();
    }
    const float r2 = float(playerLightInt) * float(playerLightInt);
    for (int i = 0; i < n; i++) {
        const zVEC3 d = poly->vertex[i]->position - p;
        const float d2 = d.Length2();
        if (d2 > r2) continue;
        const float dist = d.LengthApprox();
        if (dist <= 0) continue;
        zCVertFeature* f = poly->feature[i];
        const float c = -(d * f->normal) / dist;
        if (c < 0) continue;
        const int k = int(std::lround((1 - d2 / r2) * c * 255));
        f->lightDyn.red = ClampByte(f->lightDyn.red + k);
        f->lightDyn.green = ClampByte(f->lightDyn.green + k);
        f->lightDyn.blue = ClampByte(f->lightDyn.blue + k);
    }
    return 1;
}
