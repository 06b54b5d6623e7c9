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
// zCVertex::CreateVertexTransform to the next zCVertex::ResetVertexTransforms.
class zCVertexTransform {
public:
    zCVertex* vertex = nullptr; // the owner this frame, null for the dummy at index 0
    zVEC3 vertCamSpace;
    float vertCamSpaceZInv = 0;
    float vertScrX = 0, vertScrY = 0;

    // Release hook of the pool: the owning vertex loses its index.
    void Destroyed();

    // The record at the vertex's transformIndex, null when it has none this frame.
    static zCVertexTransform* Of(const zCVertex& vertex) {
        return vertex.transformIndex ? &s_MemMan[int(vertex.transformIndex)] : nullptr;
    }
    // The vertex's record, created when it has none this frame.
    static zCVertexTransform* Get(zCVertex& vertex) {
        return vertex.transformIndex ? &s_MemMan[int(vertex.transformIndex)] : vertex.CreateVertexTransform();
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

// The screen-view operations the line cache draws through (the views implement them). Pixel
// coordinates unless a line says otherwise.
class zCLineCacheView {
public:
    virtual ~zCLineCacheView() = default;
    // Pixels to the view's virtual units (0..8191 across the view).
    virtual int anx(int x) = 0;
    virtual int any(int y) = 0;
    // Clips a pixel line to the view; 0 when nothing is left.
    virtual int ClipLine(int& x1, int& y1, int& x2, int& y2) = 0;
    // A line in virtual units.
    virtual void Line(int x1, int y1, int x2, int y2, const zCOLOR& color) = 0;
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
    void Flush(zCLineCacheView* view);
    // A world-space line for the active camera: queued without depth, drawn at once with depth.
    void Line3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color, int useDepth) override;
    // A camera-space line, drawn at once with depth.
    void LineCS3D(const zVEC3& from, const zVEC3& to, const zCOLOR& color);

    static constexpr int zLINECACHE_CAPACITY = 4096;

    int lineCapacity = 0; // 0 until the first line
    int numLines = 0;
    zTLine* lines = nullptr; // owned

    // The screen view that depth lines are clipped to (not owned; null: not clipped).
    static zCLineCacheView* s_screenView;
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

    // Prints the nine counters at virtual screen coordinates (-1: 6600 across, 1000 down), one
    // line each 200 units lower, then zeroes them.
    void PrintScreen(int x, int y);

    // Where PrintScreen prints (the screen view's Print, virtual units); null: nothing is printed.
    static void (*s_print)(int x, int y, const zSTRING& text);
};
static_assert(sizeof(zTEngineStats) == 36, "nine 32-bit counters");

extern zTEngineStats zengineStats;
