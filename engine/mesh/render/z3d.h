#pragma once
// Per-frame vertex transforms, the render context handed to visuals, the debug line cache and
// the engine counters. Main thread only.
#include <cstdint>

#include "engine/base/zMemory.h"
#include "engine/base/zstring.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"

class zCVob;
class zCWorld;
class zCCamera;

// ---- Per-frame vertex transforms ----

// The camera-space and screen values of one shared vertex for the current frame. Records live from
// Create to the next ResetAll.
class zCVertexTransform {
public:
    zCVertex* vertex = nullptr; // the owner this frame, null for the dummy at index 0
    zVEC3 vertCamSpace;
    float vertCamSpaceZInv = 0;
    float vertScrX = 0, vertScrY = 0;

    // Release hook of the pool: the owning vertex loses its index.
    void Destroyed();

    // Every record given back; the next Create starts the pool again.
    static void ResetAll();
    // A new record for the vertex, which takes its index.
    static zCVertexTransform* Create(zCVertex& vertex);
    // The vertex's record loses it (when it has one); its index becomes 0.
    static void Reset(zCVertex& vertex);

    // The record at the vertex's transformIndex, null when it has none this frame.
    static zCVertexTransform* Of(const zCVertex& vertex) {
        return vertex.transformIndex ? &s_MemMan[int(vertex.transformIndex)] : nullptr;
    }
    // The vertex's record, created when it has none this frame.
    static zCVertexTransform* Get(zCVertex& vertex) {
        return vertex.transformIndex ? &s_MemMan[int(vertex.transformIndex)] : Create(vertex);
    }

    // 20000 records at start, growing by 2.5 when full; record addresses stay valid while live.
    static zCVolatileMemory<zCVertexTransform> s_MemMan;
};

// ---- Render context ----

// What a visual is told when it is drawn; every field 0 unless the caller sets it.
struct zTRenderContext {
    int clipFlags = 0; // frustum planes still to clip against (-1: not tested yet, 63 all six)
    zCVob* vob = nullptr;
    zCWorld* world = nullptr;
    zCCamera* cam = nullptr;
    float distVobToCam = 0;
    int visualCamAlign = 0; // 0 none, 1 yaw, 2 full
    int visualAniMode = 0;  // wind animation: 1 wind, 2 second wind mode
    float visualAniModeStrength = 0;
    std::uint8_t renderFlags = 0; // bit 0: a helper visual is drawn
    zCOLOR hintLightColor;        // highlight colour, its alpha the strength
    int lightFlags = 0;           // bit 0: one fixed white light; bit 1: pulsing highlight; bit 2: coloured

    void Clear() { *this = zTRenderContext(); }
};

// ---- Debug lines ----

class zCViewBase; // engine/ui

// What the line cache and the counter print need of the views: the view a flush draws into and the
// global screen view. The views install an implementation with S_SetActive; the base class is the
// behaviour without views: nothing is drawn into a view or printed, and depth lines are not clipped.
class zCLineCacheLink {
public:
    virtual ~zCLineCacheLink() = default;
    // zCViewBase::anx / any: pixels to the view's virtual units (0..8191 across the view).
    virtual int anx(zCViewBase* view, int x);
    virtual int any(zCViewBase* view, int y);
    // zCViewBase::Line: a line in the view's virtual units.
    virtual void Line(zCViewBase* view, int x1, int y1, int x2, int y2, const zCOLOR& color);
    // zCViewBase::ClipLine of the global screen view (pixels); 0 when nothing is left.
    virtual int ClipLineToScreen(int& x1, int& y1, int& x2, int& y2);
    // zCView::Print on the global screen view (virtual units).
    virtual void PrintScreen(int x, int y, const zSTRING& text);

    // The installed link; never null (the base behaviour when none is installed).
    static zCLineCacheLink& S_Get();
    // Not owned; null returns to the base behaviour.
    static void S_SetActive(zCLineCacheLink* link);
    // The installed link, or null.
    static zCLineCacheLink* S_GetInstalled();
};

// Queues and draws debug lines. The global zlineCache makes itself the active debug line sink.
class zCLineCache : public zCDebugLineSink {
public:
    struct zTLine {
        int x1, y1, x2, y2; // pixels
        zCOLOR color;
    };

    zCLineCache() = default;
    ~zCLineCache() override;
    zCLineCache(const zCLineCache&) = delete;
    zCLineCache& operator=(const zCLineCache&) = delete;

    // Queues a screen line (pixels). A full queue keeps what it holds and drops the new line.
    void Line(int x1, int y1, int x2, int y2, const zCOLOR& color) override;
    // Draws every queued line into the view, in order, and empties the queue.
    void Flush(zCViewBase* view);
    // A world-space line for the active camera: queued without depth, drawn at once with depth.
    void Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int useDepth) override;
    // A camera-space line, drawn at once with depth.
    void LineCS3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color);

    static constexpr int zLINECACHE_CAPACITY = 4096;

    int lineCapacity = 0; // 0 until the first line
    int numLines = 0;
    zTLine* lines = nullptr; // owned

private:
    // Projects two camera-space points with the active camera and draws or queues the line.
    void ProjectAndDraw(zVEC3 a, zVEC3 b, const zCOLOR& color, int useDepth);
};

extern zCLineCache zlineCache;

// ---- Engine counters ----

struct zTEngineStats {
    std::int32_t numAI;
    std::int32_t numAIOnly;
    std::int32_t numAIFull;
    std::int32_t numAIEndMove;
    std::int32_t numCDInterpolations;
    std::int32_t numModelBoxTrees;
    std::int32_t numCollisionPolys;
    std::int32_t numCollisionPlanes;
    std::int32_t numTraceRays;

    // Prints the nine counters on the screen view at virtual coordinates (-1: 6600 across, 1000
    // down), one line each 200 units lower, then zeroes them.
    void PrintScreen(int x, int y);
};
static_assert(sizeof(zTEngineStats) == 36, "nine 32-bit counters");

extern zTEngineStats zengineStats;
