// Per-frame vertex transforms, the debug line cache and the engine counters.
#include "engine/mesh/render/z3d.h"

#include <cmath>

#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"

// ---- Per-frame vertex transforms ----

zCVolatileMemory<zCVertexTransform> zCVertexTransform::s_MemMan(20000, zVOLATILE_OVERFLOW_RESIZE);

// Clearing the index keeps zCVertexTransform::Of from handing the vertex a slot that has gone back
// to the pool. A record already cut off by Reset, like the dummy, has a null vertex and is passed
// over.
void zCVertexTransform::Destroyed() {
    if (vertex) vertex->transformIndex = 0;
    vertex = nullptr;
}

void zCVertexTransform::ResetAll() {
    zCVertexTransform::s_MemMan.Restore(0);
    // Index 0 is never handed out, so that 0 can mean "no record".
    zCVertexTransform::s_MemMan.Alloc()->vertex = nullptr;
}

zCVertexTransform* zCVertexTransform::Create(zCVertex& vertex) {
    zCVolatileMemory<zCVertexTransform>& pool = s_MemMan;
    zCVertexTransform* record = pool.Alloc();
    // The new record is the last one in the pool, so its index is the element count less one: with
    // the dummy and four records in place, the count becomes 6 and the index 5.
    vertex.transformIndex = uint32_t(pool.GetNumElements() - 1);
    if (vertex.transformIndex == 0) {
        // A pool never reset: the first record becomes the ownerless dummy.
        record = pool.Alloc();
        vertex.transformIndex = uint32_t(pool.GetNumElements() - 1);
    }
    record->vertex = &vertex;
    return record;
}

void zCVertexTransform::Reset(zCVertex& vertex) {
    // Only the link is cut. The record keeps its slot, so a Get later in the same frame allocates
    // another one.
    if (vertex.transformIndex) s_MemMan[int(vertex.transformIndex)].vertex = nullptr;
    vertex.transformIndex = 0;
}

// ---- Engine counters ----

zTEngineStats zengineStats{};

void zTEngineStats::PrintScreen(int x, int y) {
    if (x == -1) x = 6600;
    if (y == -1) y = 1000;
    const struct {
        const char* label;
        std::int32_t value;
    } rows[] = {
        {"ai       : ", numAI},
        {"ai_only  : ", numAIOnly},
        {"ai_full  : ", numAIFull},
        {"aiEndMove: ", numAIEndMove},
        {"mdBoxTree: ", numModelBoxTrees},
        {"cdIntrp  : ", numCDInterpolations},
        {"clPolys  : ", numCollisionPolys},
        {"cdPlanes : ", numCollisionPlanes},
        {"traceRay : ", numTraceRays},
    };
    // Row k is printed at y + 200 * k, so with the default y of 1000 the ninth row stands at 2600.
    int k = 0;
    for (const auto& r : rows)
        zCLineCacheLink::S_Get().PrintScreen(x, y + 200 * k++, zSTRING(r.label) + zSTRING(int(r.value)));
    *this = zTEngineStats{};
}

// ---- Debug lines ----

zCLineCache zlineCache;

namespace {
zCLineCacheLink g_baseLink;
zCLineCacheLink* g_link = nullptr;

// The global cache is the debug line sink from the start.
struct zTLineCacheActivator {
    // This runs during static initialisation, after zlineCache has been constructed, because that
    // object is defined earlier in the same file.
    zTLineCacheActivator() { zCDebugLineSink::S_SetActive(&zlineCache); }
} s_lineCacheActivator;
} // namespace

zCLineCache::~zCLineCache() {
    // The pointer is cleared only while it still names this cache, so a sink installed later stays
    // active.
    if (zCDebugLineSink::S_GetActive() == this) zCDebugLineSink::S_SetActive(nullptr);
    delete[] lines;
}

void zCLineCache::Line(int x1, int y1, int x2, int y2, const zCOLOR& color) {
    // The array is allocated by the first line. The capacity goes from 0 straight to its full
    // size, so a nonzero capacity at this point means that the queue is full.
    if (numLines >= lineCapacity) {
        if (lineCapacity != 0) return; // full: the lines already queued are still drawn
        lines = new zTLine[zLINECACHE_CAPACITY];
        lineCapacity = zLINECACHE_CAPACITY;
    }
    lines[numLines++] = {x1, y1, x2, y2, color};
}

void zCLineCache::Flush(zCViewBase* view) {
    zCLineCacheLink& link = zCLineCacheLink::S_Get();
    if (view)
        for (int i = 0; i < numLines; i++) {
            const zTLine& l = lines[i];
            link.Line(view, link.anx(view, l.x1), link.any(view, l.y1), link.anx(view, l.x2),
                      link.any(view, l.y2), l.color);
        }
    // This is reached without a view too, and the queued lines are then dropped undrawn. The array
    // is kept for the next lines.
    numLines = 0;
}

// Both points need z above 0, because the projection divides by it; the callers clip first. Pixel
// y grows downwards, hence the minus for y.
void zCLineCache::ProjectAndDraw(zVEC3 a, zVEC3 b, const zCOLOR& color, int useDepth) {
    const zCCamera* cam = zCCamera::activeCam;
    auto project = [cam](const zVEC3& p, int& x, int& y) {
        const float invZ = 1.0f / p.z;
        x = int(std::lrint(cam->vpXCenter)) + int(std::lrint(cam->viewDistX * p.x * invZ));
        y = int(std::lrint(cam->vpYCenter)) - int(std::lrint(cam->viewDistY * p.y * invZ));
    };
    int x1, y1, x2, y2;
    project(a, x1, y1);
    project(b, x2, y2);
    if (!useDepth) {
        Line(x1, y1, x2, y2, color);
        return;
    }
    // Depth lines bypass the queue, so a later Flush neither draws nor drops them. The renderer
    // takes 1/z as their depth.
    if (!zCLineCacheLink::S_Get().ClipLineToScreen(x1, y1, x2, y2) || !zrenderer) return;
    zrenderer->DrawLineZ(float(x1), float(y1), 1.0f / a.z, float(x2), float(y2), 1.0f / b.z, color);
}

void zCLineCache::Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int useDepth) {
    const zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob) return;
    // The matrix comes from the vob itself, not from the camera's stored view matrix, so it is
    // current even when the vob has moved since the last Activate.
    const zMAT4 toCam = zCCameraLink::S_Get().GetVobTrafoObjToWorld(cam->connectedVob).InverseLinTrafo();
    zVEC3 a = toCam * from, b = toCam * to;
    if (a.z <= 0 && b.z <= 0) return;
    Alg_ClipAtZ0(a, b);
    // An end exactly at the camera plane.
    if (a.z <= 0) a.z = 0.00001f;
    if (b.z <= 0) b.z = 0.00001f;
    ProjectAndDraw(a, b, color, useDepth);
}

void zCLineCache::LineCS3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return;
    // Activate refreshes the matrices, planes and viewport. For a camera without a vob it changes
    // nothing, and the line is projected with the values already there.
    cam->Activate();
    zVEC3 a = from, b = to;
    if (a.z <= 0 && b.z <= 0) return;
    Alg_ClipAtZ0(a, b);
    // Unlike in Line3D, an end left on the camera plane drops the line instead of being nudged in
    // front of it.
    if (a.z <= 0 || b.z <= 0) return;
    ProjectAndDraw(a, b, color, 1);
}

// ---- The views as the line cache sees them ----

int zCLineCacheLink::anx(zCViewBase*, int) {
    return 0;
}
int zCLineCacheLink::any(zCViewBase*, int) {
    return 0;
}
void zCLineCacheLink::Line(zCViewBase*, int, int, int, int, const zCOLOR&) {}
int zCLineCacheLink::ClipLineToScreen(int&, int&, int&, int&) {
    return 1;
}
void zCLineCacheLink::PrintScreen(int, int, const zSTRING&) {}

zCLineCacheLink& zCLineCacheLink::S_Get() {
    return g_link ? *g_link : g_baseLink;
}
void zCLineCacheLink::S_SetActive(zCLineCacheLink* link) {
    g_link = link;
}
zCLineCacheLink* zCLineCacheLink::S_GetInstalled() {
    return g_link;
}
