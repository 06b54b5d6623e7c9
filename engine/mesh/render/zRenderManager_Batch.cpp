// Per-frame batching of world polygons into dynamic vertex buffers, and the alpha world polygons.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zLightMap.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"

zCRndFramePool<zCRndAlphaSortObject_WorldPoly> zCRndAlphaSortObject_WorldPoly::s_alphaWorldPolyList(
    zCRndAlphaSortObject_WorldPoly::zMAX_ALPHA_WORLD_POLYS);
int zCRndAlphaSortObject_WorldPoly::s_currentAlphaWorldPoly = 0;
zCArray<zCPolygon*> zCRndAlphaSortObject_WorldPoly::s_polyList;
zCShader* zCRndAlphaSortObject_WorldPoly::s_lastShader = nullptr;
int zCRndAlphaSortObject_WorldPoly::s_lastPolyIndex = 0;
int zCRndAlphaSortObject_WorldPoly::s_polysRendered = 0;

namespace {
bool s_alphaPolyOverflowReported = false;

// The active camera object's at-vector and position (the camera's own pose without one).
void ActiveCamAxis(zVEC3& at, zVEC3& pos) {
    const zCCamera* cam = zCCamera::activeCam;
    if (!cam) {
        at = zVEC3(0, 0, 1);
        pos = zVEC3(0, 0, 0);
        return;
    }
    const zMAT4 m = cam->connectedVob ? zCCameraLink::S_Get().GetVobTrafoObjToWorld(cam->connectedVob)
                                      : cam->trafoViewInv;
    at = m.GetAtVector();
    pos = m.GetTranslation();
}

// The fade distance of water, kept with its reciprocal until the far distance changes.
float s_waterFarZ = -1, s_waterFade = 1000, s_waterFadeInv = 0.001f;

uint8_t WaterAlpha(const zVEC3& x, const zVEC3& n, const zVEC3& at, float atDotPos) {
    zVEC3 d = zCCamera::activeCamPos - x;
    d *= Alg_SqrtInvApprox(d.Length2());
    const float k = d * n;
    const float a = k > 1 ? 0.0f : (k < -1 ? 3.14159265f : std::acos(k));
    int a1 = int(std::lrint(a * 57.295776f * (1.0f / 85.0f) * 255.0f));
    if (a1 < 90) a1 = 90;
    if (a1 > 255) a1 = 255;
    const float farZ = zCCamera::activeCam ? zCCamera::activeCam->farClipZ : 4000.0f;
    if (farZ != s_waterFarZ) {
        s_waterFarZ = farZ;
        s_waterFade = std::max(farZ - 1000.0f, 1000.0f);
        s_waterFadeInv = 1.0f / s_waterFade;
    }
    const float dist = x * at - atDotPos;
    float f;
    if (2 * dist - s_waterFade <= 0)
        f = 1;
    else if (dist < s_waterFade)
        f = 1 - (2 * dist - s_waterFade) * s_waterFadeInv;
    else
        f = 0;
    return uint8_t(std::lrint(float(a1) * f));
}

// The queued polygons were last read when they were queued and lie anywhere in memory: the
// polygon some places ahead of the one drawn is fetched, nearer ones their clipped corner arrays,
// then their corners and features, then the corners' transform records, so that each is in the
// cache when drawn (only loads, nothing changes).
constexpr int kPolyAhead = 8, kArraysAhead = 4, kCornersAhead = 2, kRecordsAhead = 1;

void PrefetchClippedAhead(const zCArray<zCPolygon*>& list, int i, int num) {
    if (i + kPolyAhead < num) {
        __builtin_prefetch(list[i + kPolyAhead]);
        __builtin_prefetch(reinterpret_cast<const char*>(list[i + kPolyAhead]) + 64);
    }
    if (i + kArraysAhead < num) {
        const zCPolygon* p = list[i + kArraysAhead];
        __builtin_prefetch(p->clipVert);
        __builtin_prefetch(p->clipFeat);
    }
    if (i + kCornersAhead < num) {
        const zCPolygon* p = list[i + kCornersAhead];
        if (p->clipVert && p->clipFeat)
            for (int c = 0; c < p->numClipVert && c < 4; c++) {
                __builtin_prefetch(p->clipVert[c]);
                __builtin_prefetch(p->clipFeat[c]);
            }
    }
    if (i + kRecordsAhead < num) {
        const zCPolygon* p = list[i + kRecordsAhead];
        if (p->clipVert)
            for (int c = 0; c < p->numClipVert && c < 4; c++)
                if (const zCVertex* v = p->clipVert[c])
                    if (v->transformIndex) __builtin_prefetch(zCVertexTransform::Of(*v));
    }
}

// Copies queued corners, whose source was written long before (the tree keeps them from frame to
// frame): the source some lines ahead is fetched as the copy goes, also across pages.
void CopyAhead(uint8_t* to, const zTQueuedCorner* from, size_t bytes) {
    constexpr size_t kChunk = 256, kAhead = 1024;
    const auto* src = reinterpret_cast<const uint8_t*>(from);
    size_t off = 0;
    for (; off + kChunk <= bytes; off += kChunk) {
        __builtin_prefetch(src + off + kAhead);
        std::memcpy(to + off, src + off, kChunk);
    }
    std::memcpy(to + off, src + off, bytes - off);
}

// The corners a material queued, run by run (without runs its own corners are one run).
struct QueuedCursor {
    const zTQueuedCornerRun* run = nullptr;
    const zTQueuedCornerRun* end = nullptr;
    const zTQueuedCorner* own = nullptr; // the next run of the material's own corners
    const zTQueuedCorner* at = nullptr;
    uint32_t left = 0; // corners still in the current run
    zTQueuedCornerRun whole{};

    void Start(const zCMaterial& m) {
        if (m.polyCornerRuns.empty()) {
            whole = {nullptr, uint32_t(m.polyCorners.size())};
            run = &whole;
            end = &whole + 1;
        } else {
            run = m.polyCornerRuns.data();
            end = run + m.polyCornerRuns.size();
        }
        own = m.polyCorners.data();
    }
    // The next k corners of one polygon (they lie in one run).
    const zTQueuedCorner* Take(uint32_t k) {
        if (k == 0) return at;
        while (left == 0 && run != end) {
            at = run->at ? run->at : own;
            if (!run->at) own += run->count;
            left = run->count;
            ++run;
        }
        const zTQueuedCorner* p = at;
        const uint32_t taken = std::min(k, left);
        at += taken;
        left -= taken;
        return p;
    }
};

// A material's queued corners as last drawn, in vertex buffers of its own. While the material
// queues the same places of the tree's corner cache in the same order and none of them was made
// again, its frame draws these as they are: nothing is packed or uploaded again.
struct KeptCorners {
    std::vector<zTQueuedCornerRun> runs;  // empty: nothing kept
    std::vector<zCVertexBuffer*> buffers; // one reference each
    std::vector<uint32_t> counts;         // the vertices each buffer holds
    int lastFlush = 0;                    // the render manager's frame that last drew them
};

// A buffer's vertices at most: whole triangles within what the device takes.
constexpr uint32_t kKeptBufferMax = 65535;
// Entries not drawn for this many frames are let go (their material may be gone).
constexpr int kKeptUnusedFrames = 64;

// Never destroyed: the render manager lets go of the entries at its clean-up, which may run
// as the program exits, after this file's statics are gone.
std::unordered_map<const zCMaterial*, std::unique_ptr<KeptCorners>>& s_keptCorners =
    *new std::unordered_map<const zCMaterial*, std::unique_ptr<KeptCorners>>;

int ForgetKeptCorners(zCVertexBuffer* /*vb*/, void* entry) {
    static_cast<KeptCorners*>(entry)->runs.clear(); // a re-created buffer lost its vertices
    return 1;
}

void ReleaseKept(KeptCorners& k) {
    for (zCVertexBuffer* vb : k.buffers) {
        vb->RemoveRecreateLostVBCallback(ForgetKeptCorners, &k);
        vb->Release();
    }
    k.buffers.clear();
    k.counts.clear();
    k.runs.clear();
}

void DropKeptCorners(const zCMaterial* m) {
    if (s_keptCorners.empty()) return;
    const auto at = s_keptCorners.find(m);
    if (at != s_keptCorners.end()) at->second->runs.clear();
}

bool SameRuns(const std::vector<zTQueuedCornerRun>& a, const std::vector<zTQueuedCornerRun>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].at != b[i].at || a[i].count != b[i].count) return false;
    return true;
}

// Copies the material's queued corners (all in the tree's cache), run by run, into the entry's
// buffers (made or grown as needed); false when a buffer cannot be made or locked, or does not
// have the queued layout.
bool FillKept(KeptCorners& k, const zCMaterial& m, uint32_t total) {
    const uint32_t format = zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_COLOR | zVBUFFER_VERTFORMAT_TEXUV1;
    k.runs.clear();
    k.counts.clear();
    const zTQueuedCornerRun* run = m.polyCornerRuns.data();
    const zTQueuedCornerRun* const end = run + m.polyCornerRuns.size();
    const zTQueuedCorner* from = nullptr;
    uint32_t left = 0; // of the current run
    for (size_t b = 0; total > 0; b++) {
        const uint32_t want = std::min(total, kKeptBufferMax);
        if (b == k.buffers.size() || k.buffers[b]->numVertex < want) {
            // room for some growth, in whole triangles
            const uint32_t room = std::min(kKeptBufferMax, (want + want / 4 + 2) / 3 * 3);
            zCVertexBuffer* vb = zrenderer->CreateVertexBuffer();
            if (!vb) return false;
            if (!vb->Create(format, room, zVBUFFER_CREATE_WRITEONLY)) {
                vb->Release();
                return false;
            }
            vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
            vb->AddRecreateLostVBCallback(ForgetKeptCorners, &k);
            if (b == k.buffers.size()) {
                k.buffers.push_back(vb);
            } else {
                k.buffers[b]->RemoveRecreateLostVBCallback(ForgetKeptCorners, &k);
                k.buffers[b]->Release();
                k.buffers[b] = vb;
            }
        }
        zCVertexBuffer* vb = k.buffers[b];
        if (!vb->Lock(zVBUFFER_LOCK_DISCARDCONTENTS | zVBUFFER_LOCK_WRITEONLY | zVBUFFER_LOCK_NOSYSLOCK))
            return false;
        if (vb->arrayStride != sizeof(zTQueuedCorner) || !vb->XYZPtr || vb->colorPtr != vb->XYZPtr + 12 ||
            vb->texUV0Ptr != vb->XYZPtr + 16) {
            vb->Unlock();
            return false;
        }
        uint8_t* out = vb->XYZPtr;
        uint32_t written = 0;
        while (written < want) {
            while (left == 0 && run != end) {
                from = run->at;
                left = run->count;
                ++run;
            }
            if (left == 0) break;
            const uint32_t n = std::min(left, want - written);
            CopyAhead(out, from, size_t(n) * sizeof(zTQueuedCorner));
            out += size_t(n) * sizeof(zTQueuedCorner);
            from += n;
            left -= n;
            written += n;
        }
        vb->Unlock();
        k.counts.push_back(written);
        total -= written;
    }
    k.runs = m.polyCornerRuns;
    return true;
}

template <class T> void Put(uint8_t* base, uint32_t stride, uint32_t index, const T& value) {
    std::memcpy(base + size_t(index) * stride, &value, sizeof(T));
}
} // namespace

// ---- Flush ----

void zCRenderManager::SortMaterialPolys(zCMaterial* material) {
    if (!material->lightmapSortMark) return;
    std::sort(material->polyList.begin(), material->polyList.end(),
              [](const zCPolygon* a, const zCPolygon* b) { return a->lightmap < b->lightmap; });
}

void zCRenderManager::Flush() {
    frameCtr++;
    s_currentShader = 0;
    s_currentShaderStage = 0;
    zCRndAlphaSortObject_WorldPoly::ResetFreeList();
    FlushSimpleAlphaPolys();
    if (!zrenderer) return;

    auto resetMaterial = [](zCMaterial* m) {
        m->polyList.EmptyList();
        m->polyListTimeStamp = -1;
        m->lightmapSortMark = 0;
        m->polyCornersComplete = 0;
    };
    if (zrenderer->HasCapability(zRND_CAP_VERTEX_BUFFERS) && s_useRendererTNL) {
        zVEC3 at, pos;
        ActiveCamAxis(at, pos);
        const float c = pos * at;
        const bool morphed = zCPolygon::morphedVerticesList_Height.GetNum() > 0 ||
                             zCPolygon::morphedVerticesList_Wall.GetNum() > 0 ||
                             zCPolygon::morphedFeatureList.GetNum() > 0;
        for (zCMaterial* m : materialList) {
            if (m->alphaFunc == zRND_ALPHA_FUNC_NONE) {
                // the corners packed at queueing hold while nothing has moved or been re-sorted
                const bool corners = m->polyCornersComplete && !m->lightmapSortMark && !morphed;
                if (!corners) DropKeptCorners(m);
                SortMaterialPolys(m);
                PackVB(m->polyList, nullptr, corners ? m : nullptr);
            } else if (m->polyList.GetNum() > 0) {
                DropKeptCorners(m);
                zCShader* shader = nullptr;
                BuildShader(m, nullptr, 0, 0, m->polyList[0]->flags.sectorPoly, shader);
                for (zCPolygon* q : m->polyList) {
                    zCRndAlphaSortObject_WorldPoly* o =
                        zCRndAlphaSortObject_WorldPoly::GetFreeAlphaWorldPoly();
                    o->poly = q;
                    o->shader = shader;
                    float sum = 0;
                    for (int i = 0; i < q->polyNumVert; i++)
                        sum += q->vertex[i]->position * at - c;
                    o->zvalue = (q->polyNumVert > 0 ? sum / float(q->polyNumVert) : 0) + 4000;
                    zrenderer->AddAlphaSortObject(o);
                }
            }
            resetMaterial(m);
        }
    } else {
        for (zCMaterial* m : materialList) {
            const int num = m->polyList.GetNum();
            for (int i = 0; i < num; i++) {
                PrefetchClippedAhead(m->polyList, i, num);
                zrenderer->DrawPoly(m->polyList[i]);
            }
            resetMaterial(m);
        }
    }
    materialList.EmptyList();
    for (auto at = s_keptCorners.begin(); at != s_keptCorners.end();) {
        if (frameCtr - at->second->lastFlush > kKeptUnusedFrames) {
            ReleaseKept(*at->second);
            at = s_keptCorners.erase(at);
        } else {
            ++at;
        }
    }
}

void zCRenderManager::ReleaseKeptCorners() {
    for (auto& [m, k] : s_keptCorners)
        ReleaseKept(*k);
    s_keptCorners.clear();
}

bool zCRenderManager::DrawKeptCorners(const zCMaterial& m, zCShader* shader) {
    if (!shader->textureReady || shader->hasEnvMap || shader->hasLightmap) return false;
    // only corners the tree's cache holds can stay as they were (the material's own are made
    // again every frame)
    uint32_t total = 0;
    for (const zTQueuedCornerRun& r : m.polyCornerRuns) {
        if (!r.at) return false;
        total += r.count;
    }
    if (total == 0) return false;
    std::unique_ptr<KeptCorners>& entry = s_keptCorners[&m];
    if (!entry) entry = std::make_unique<KeptCorners>();
    KeptCorners& k = *entry;
    k.lastFlush = frameCtr;
    if (m.polyCornersRemade || !SameRuns(k.runs, m.polyCornerRuns)) {
        if (!FillKept(k, m, total)) {
            k.runs.clear();
            return false;
        }
    }
    for (size_t b = 0; b < k.counts.size(); b++)
        DrawVertexBuffer(k.buffers[b], 0, int(k.counts[b]), nullptr, 0, shader);
    return true;
}

void zCRenderManager::FlushSimpleAlphaPolys() {
    if (!zrenderer) {
        simpleAlphaPolyList.EmptyList();
        return;
    }
    const zTRnd_AlphaBlendSource source = zrenderer->GetAlphaBlendSource();
    const zTRnd_AlphaBlendFunc func = zrenderer->GetAlphaBlendFunc();
    const int caching = zrenderer->GetCacheAlphaPolys();
    zrenderer->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    zrenderer->SetAlphaBlendSource(zRND_ALPHA_SOURCE_CONSTANT);
    zrenderer->SetCacheAlphaPolys(0);
    for (zCPolygon* p : simpleAlphaPolyList)
        zrenderer->DrawPoly(p);
    zrenderer->SetAlphaBlendSource(source);
    zrenderer->SetAlphaBlendFunc(func);
    zrenderer->SetCacheAlphaPolys(caching);
    simpleAlphaPolyList.EmptyList();
}

// ---- packing ----

void zCRenderManager::PackVB(const zCArray<zCPolygon*>& polys, zCShader* givenShader,
                             const zCMaterial* queued) {
    if (!zrenderer) return;
    zrenderer->SetRenderState(zRND_RENDERSTATE_VB_MODE, s_useRendererTNL ? 1 : 0);
    if (polys.GetNum() == 0) return;

    zCMaterial* mat = polys[0]->material;
    if (!mat) return;
    const int matR = mat->color.red, matG = mat->color.green, matB = mat->color.blue;
    const bool water = mat->matGroup == zMAT_GROUP_WATER;
    const bool fadeWater = water && zCRenderWorldLink::S_Get().GetFadeOutFarVerts();
    zVEC3 camAt, camPos;
    if (fadeWater) ActiveCamAxis(camAt, camPos);
    const float atDotPos = fadeWater ? camPos * camAt : 0;

    // A marker that equals neither a texture nor none: the first polygon always switches.
    static char s_marker;
    zCTexture* const kNoLightmapYet = reinterpret_cast<zCTexture*>(&s_marker);
    zCTexture* curLightmapTex = kNoLightmapYet;
    zCShader* shader = givenShader;
    zCVertexBufferDyn2* dyn = nullptr;
    zCVertexBuffer* vb = nullptr;
    uint32_t start = 4096; // forces a lock before the first polygon
    uint32_t numVerts = 0;
    bool wholeRecords = false;

    auto drawOpen = [&]() {
        dyn->Unlock(numVerts);
        // An empty batch draws nothing.
        if (numVerts > 0) DrawVertexBuffer(vb, int(start), int(numVerts), nullptr, 0, shader);
    };
    // Opens (or re-opens) a buffer with room for at least need vertices after the lock.
    auto open = [&](uint32_t need) -> bool {
        if (!dyn) {
            dyn = GetFreeDynVertexBuffer(shader);
            vb = dyn->GetVertexBuffer();
        }
        dyn->ReserveVerts(std::max<uint32_t>(64, need));
        if (vb) vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
        void* data = vb ? dyn->Lock(start) : nullptr;
        if (!vb || !dyn->locked) {
            zerr.Warning("C: zCRenderManager::PackVB()- vertex buffer lock failed.");
            dyn = nullptr;
            return false;
        }
        numVerts = 0;
        if (!data || !vb->XYZPtr) {
            dyn->Unlock(0);
            dyn = nullptr;
            return false;
        }
        // the common record (position, light, texture corner, interleaved in that order) is
        // written whole; anything else goes by the channels
        wholeRecords = shader->textureReady && !(shader->hasEnvMap && vb->normalPtr) && !fadeWater &&
                       vb->colorPtr && vb->texUV0Ptr && vb->colorPtr == vb->XYZPtr + 12 &&
                       vb->texUV0Ptr == vb->XYZPtr + 16;
        return true;
    };

    if (queued) {
        // none of the polygons has a lightmap: one shader for all
        const zCPolygon* q = polys[0];
        BuildShader(mat, nullptr, 0, 1, q->flags.sectorPoly && !q->flags.portalType, shader);
        if (!fadeWater && DrawKeptCorners(*queued, shader)) return;
        DropKeptCorners(queued);
        curLightmapTex = nullptr;
    }
    // With the corners packed at queueing none of the polygons has a lightmap and each one's
    // corner count is at hand: a polygon is read only where its corners go by the channels.
    QueuedCursor corners;
    if (queued) corners.Start(*queued);
    const std::uint8_t* cornerCounts = queued ? queued->polyCornerCounts.data() : nullptr;
    for (int i = 0; i < polys.GetNum(); i++) {
        zCPolygon* q = polys[i];
        zCLightMap* lm = givenShader || queued ? nullptr : q->lightmap;
        zCTexture* lmTex = lm ? lm->Texture() : nullptr;
        if (lmTex != curLightmapTex) {
            if (dyn) {
                drawOpen();
                dyn = nullptr;
            }
            start = 4096;
            numVerts = 0;
            if (givenShader) {
                curLightmapTex = nullptr;
                shader = givenShader;
            } else {
                curLightmapTex = lmTex;
                BuildShader(mat, lmTex, 0, 1, q->flags.sectorPoly && !q->flags.portalType, shader);
            }
        }
        const int n = cornerCounts ? cornerCounts[i] : q->polyNumVert;
        if (n < 3) continue;
        const uint32_t k = uint32_t(n - 2) * 3;
        const zTQueuedCorner* packed = queued ? corners.Take(k) : nullptr;
        if (int(zDYN_VB_BATCH_MAX) - int(start) - int(numVerts) < int(k)) {
            if (dyn) drawOpen();
            if (!open(k)) return;
        }

        const uint32_t stride = vb->arrayStride;
        const uint32_t at0 = start + numVerts;
        uint32_t w = at0;
        if (wholeRecords && !lm && packed && stride == sizeof(zTQueuedCorner)) {
            // the queued corners of a run lie one polygon after the other: those of the following
            // polygons of the run that still fit in this batch go in the same copy
            int run = int(k);
            const int room = int(zDYN_VB_BATCH_MAX) - int(start) - int(numVerts);
            while (i + 1 < polys.GetNum()) {
                const int m = cornerCounts[i + 1];
                const int km = m >= 3 ? (m - 2) * 3 : 0;
                if (run + km > room || uint32_t(km) > corners.left) break;
                run += km;
                corners.Take(uint32_t(km));
                i++;
            }
            CopyAhead(vb->XYZPtr + size_t(w) * stride, packed, size_t(run) * sizeof(zTQueuedCorner));
            numVerts += uint32_t(run);
            continue;
        }
        if (wholeRecords && !lm) {
            uint8_t* out = vb->XYZPtr + size_t(w) * stride;
            auto put = [&](int c) {
                const zCVertFeature* f = q->feature[c];
                std::memcpy(out, &q->vertex[c]->position, 12);
                std::memcpy(out + 12, &f->lightDyn, 4);
                std::memcpy(out + 16, &f->texu, 4);
                std::memcpy(out + 20, &f->texv, 4);
                out += stride;
            };
            for (int t = 1; t <= n - 2; t++) {
                put(0);
                put(t);
                put(t + 1);
            }
            numVerts += k;
            continue;
        }
        for (int t = 1; t <= n - 2; t++) {
            const int corners[3] = {0, t, t + 1};
            for (int c : corners) {
                const zCVertex* v = q->vertex[c];
                const zCVertFeature* f = q->feature[c];
                Put(vb->XYZPtr, stride, w, v->position);
                if (vb->colorPtr) {
                    zCOLOR col = f->lightDyn;
                    if (!shader->textureReady)
                        col = zCOLOR(uint8_t((f->lightDyn.red * matR) >> 8),
                                     uint8_t((f->lightDyn.green * matG) >> 8),
                                     uint8_t((f->lightDyn.blue * matB) >> 8), 0);
                    Put(vb->colorPtr, stride, w, col);
                }
                if (vb->texUV0Ptr) Put(vb->texUV0Ptr, stride, w, zVEC2(f->texu, f->texv));
                if (lm && vb->texUV1Ptr) {
                    const zVEC3 r = v->position - lm->lightmapOrigin;
                    Put(vb->texUV1Ptr, stride, w, zVEC2(r * lm->lightmapUVRight, r * lm->lightmapUVUp));
                }
                if (shader->hasEnvMap && vb->normalPtr) {
                    const zVEC3 nrm =
                        water ? zVEC3(0, q->polyPlane.normal.y > 0 ? 1.0f : -1.0f, 0) : f->normal;
                    Put(vb->normalPtr, stride, w, nrm);
                }
                if (fadeWater && vb->colorPtr) {
                    const uint8_t a = WaterAlpha(v->position, f->normal, camAt, atDotPos);
                    vb->colorPtr[size_t(w) * stride + 3] = a; // the alpha byte of a zCOLOR
                }
                w++;
            }
        }
        numVerts += k;
    }
    if (dyn) drawOpen();
}

// ---- alpha world polygons ----

zCRndAlphaSortObject_WorldPoly* zCRndAlphaSortObject_WorldPoly::GetFreeAlphaWorldPoly() {
    if (s_currentAlphaWorldPoly >= zMAX_ALPHA_WORLD_POLYS && !s_alphaPolyOverflowReported) {
        s_alphaPolyOverflowReported = true;
        zERR_FAULT("D: RNDMAN: too many alphaWorldPolys!");
    }
    return s_alphaWorldPolyList.At(s_currentAlphaWorldPoly++);
}

void zCRndAlphaSortObject_WorldPoly::ResetFreeList() {
    s_currentAlphaWorldPoly = 0;
    s_lastPolyIndex = 0;
    s_polysRendered = 0;
    s_lastShader = nullptr;
    s_polyList.EmptyList();
}

void zCRndAlphaSortObject_WorldPoly::SetZValueByPoly(const zCPolygon* p, const zTPlane& plane) {
    float sum = 0;
    for (int i = 0; i < p->polyNumVert; i++)
        sum += plane.normal * p->vertex[i]->position - plane.distance;
    zvalue = (p->polyNumVert > 0 ? sum / float(p->polyNumVert) : 0) + 4000;
}

namespace {
void DrawAlphaBatch(zCShader* shader) {
    if (zCCamera::activeCam) zCCamera::activeCam->Activate();
    if (zrenderer) zrenderer->SetZBias(0);
    zrenderMan.DrawVertexBufferSingleMaterial(zCRndAlphaSortObject_WorldPoly::s_polyList, shader);
    zCRndAlphaSortObject_WorldPoly::s_polyList.EmptyList();
}
} // namespace

void zCRndAlphaSortObject_WorldPoly::Draw(int index) {
    if ((shader != s_lastShader || index != s_lastPolyIndex + 1) && s_polysRendered > 0)
        DrawAlphaBatch(s_lastShader);
    s_polyList.InsertEnd(poly);
    s_lastPolyIndex = index;
    s_lastShader = shader;
    s_polysRendered++;
    if (s_polysRendered >= s_currentAlphaWorldPoly) DrawAlphaBatch(shader);
}
