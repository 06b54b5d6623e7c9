// Per-frame vertex transforms, the debug line cache and the engine counters.
#include "engine/render/z3d.h"

#include <cstring>

// ---- Per-frame vertex transforms ----

zCVolatileMemory<zCVertexTransform> zCVertexTransform::s_MemMan(20000, zVOLATILE_OVERFLOW_RESIZE);

void zCVertexTransform::Destroyed() {
    if (vertex) vertex->transformIndex = 0;
    vertex = nullptr;
}

void zCVertex::ResetVertexTransforms() {
    zCVertexTransform::s_MemMan.Restore(0);
    // Index 0 is never handed out, so that 0 can mean "no record".
    zCVertexTransform::s_MemMan.Alloc()->vertex = nullptr;
}

zCVertexTransform* zCVertex::CreateVertexTransform() {
    zCVolatileMemory<zCVertexTransform>& pool = zCVertexTransform::s_MemMan;
    zCVertexTransform* record = pool.Alloc();
    transformIndex = uint32_t(pool.GetNumElements() - 1);
    if (transformIndex == 0) {
        // A pool never reset: the first record becomes the ownerless dummy.
        record = pool.Alloc();
        transformIndex = uint32_t(pool.GetNumElements() - 1);
    }
    record->vertex = this;
    return record;
}

void zCVertex::ResetVertexTransform() {
    if (transformIndex) zCVertexTransform::s_MemMan[int(transformIndex)].vertex = nullptr;
    transformIndex = 0;
}

// ---- Engine counters ----

zTEngineStats zengineStats{};
void (*zTEngineStats::s_print)(int x, int y, const zSTRING& text) = nullptr;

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
    if (s_print) {
        int k = 0;
        for (const auto& r : rows)
            s_print(x, y + 200 * k++, zSTRING(r.label) + zSTRING(int(r.value)));
    }
    *this = zTEngineStats{};
}

// ---- Debug lines ----

zCLineCache zlineCache;
zCLineCacheView* zCLineCache::s_screenView = nullptr;

namespace {
// The global cache is the debug line sink from the start.
struct zTLineCacheActivator {
    zTLineCacheActivator() { zCDebugLineSink::S_SetActive(&zlineCache); }
} s_lineCacheActivator;
} // namespace

zCLineCache::~zCLineCache() {
    if (zCDebugLineSink::S_GetActive() == this) zCDebugLineSink::S_SetActive(nullptr);
    delete[] lines;
}

void zCLineCache::Line(int x1, int y1, int x2, int y2, const zCOLOR& color) {
    if (numLines >= lineCapacity) {
        if (lineCapacity != 0) return; // full: the lines already queued are still drawn
        lines = new zTLine[zLINECACHE_CAPACITY];
        lineCapacity = zLINECACHE_CAPACITY;
    }
    lines[numLines++] = {x1, y1, x2, y2, color};
}

void zCLineCache::Flush(zCLineCacheView* view) {
    if (view)
        for (int i = 0; i < numLines; i++) {
            const zTLine& l = lines[i];
            view->Line(view->anx(l.x1), view->any(l.y1), view->anx(l.x2), view->any(l.y2), l.color);
        }
    numLines = 0;
}

void zCLineCache::Line3D(const zVEC3&, const zVEC3&, const zCOLOR&, int) {}
void zCLineCache::LineCS3D(const zVEC3&, const zVEC3&, const zCOLOR&) {}
