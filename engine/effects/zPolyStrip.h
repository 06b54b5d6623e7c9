#pragma once
// zCPolyStrip: a visual made of a ring of segments (a centre, two edge vertices and an alpha
// each), consecutive segments joined by one four-cornered polygon. Draws weapon, arrow and
// particle trails, bolts and flashes. It can align its edges to the camera, fade segments out
// over time, show a fraction of its length, skip polygons below a height, and generate
// lightning-shaped or circular point sets itself. Main thread only (the lightning cursor is a
// single static).

#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zVisual.h"

class zCMaterial;
class zCVob;

class zCPolyStrip : public zCVisual {
    zCLASS_DECLARATION(zCPolyStrip)
public:
    // An empty strip with its own material: ADD, alpha 255, texture animation 10 frames/s.
    zCPolyStrip();
    // Frees the slot arrays and releases the material.
    ~zCPolyStrip() override;
    zCPolyStrip(const zCPolyStrip&) = delete;
    zCPolyStrip& operator=(const zCPolyStrip&) = delete;

    // ---- visual interface ----
    // 0 when no segment is used, else 1 (also when only one segment leaves nothing to draw).
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return localBBox; }
    // The world box of the used centres; an empty strip answers a unit box at the host vob.
    zTBBox3D GetBBox3D() override;
    zSTRING GetVisualName() override { return zSTRING(); }
    // Remembers the vob (uncounted) and excludes it from ray tests.
    void SetVisualUsedBy(zCVob* vob) override;
    // Frees the slot arrays; the strip has no slots until the next AllocateResources.
    virtual void FreeResources();

    // ---- slots ----
    // Arrays for n slots (n >= 0), every alpha newAlpha. Call once, or after FreeResources.
    void AllocateResources(int n);
    // Forgets all segments; the arrays stay.
    void EmptyEffect();
    // Appends a segment with both edges (centre between them); ignored on a full strip.
    void AddSegment(const zVEC3& edge1, const zVEC3& edge2);
    // Appends a segment by its centre only (edges come from camera alignment).
    void AddSegment(const zVEC3& centre);
    // Like AddSegment, but a segment nearly in line with the last two replaces the last one.
    void AddSegmentSmart(const zVEC3& edge1, const zVEC3& edge2);
    // Overwrites slot (-1: the newest) with the edges, the centre and newAlpha.
    void UpdateSegment(int slot, const zVEC3& edge1, const zVEC3& edge2, const zVEC3& centre);
    // -1: the newest slot.
    void UpdateSegmentAlpha(int slot, float alpha);
    // Shows the part between two fractions (0..1) of the slots.
    void SetVisibleSegments(float start, float end);
    // Box from the used centres; a host vob is moved to the box centre.
    void CalcBBox3D();
    // Moves every used centre onto the sphere's surface.
    void ProjectToSphere(const zTBSphere3D& sphere);

    // ---- generated shapes ----
    // A random bolt from start to end filling the slots; the last used centre is end exactly.
    // With numSlots - 1 not a power of two the bolt uses the largest 2^k + 1 slots that fit.
    // spread scales the sideways displacement by the length. Uses the engine generator.
    void GenerateCPLightning0(const zVEC3& start, const zVEC3& end, float spread);
    // Appends the recursive midpoints between a and b (not a) at the lightning cursor.
    void Lightning0Subdivide(const zVEC3& a, const zVEC3& b, float offset, int depth);
    // A ring of numSlots segments from start around centre, turning about
    // unit(start - centre) x axis; each segment's edges lie halfWidth along that normal.
    void GenerateCircle(const zVEC3& centre, const zVEC3& start, const zVEC3& axis);

    // ---- settings ----
    zCMaterial* GetMaterial() const { return material; }
    int GetNumSegments() const { return numUsed; }

    enum : int { zALIGN_NONE = 0, zALIGN_STRIP = 1, zALIGN_SEGMENT = 2 };

    // ---- data ----
    zCMaterial* material = nullptr;
    zCVertex* vertexList = nullptr; // 2 per slot
    zCPolygon* polyList = nullptr;  // polygon i joins slot i and i + 1 (modulo)
    int numSlots = 0;
    int numVertices = 0;
    zVEC3* centerList = nullptr;
    float* alphaList = nullptr; // 0..255
    float halfWidth = 10.0f;
    zCVob* hostVob = nullptr; // not referenced
    zTBBox3D bbox;
    int alignMode = zALIGN_NONE;
    int clipBelowHeight = 0;
    int fixedBBox = 0;
    float minHeight = 3.4028235e38f;
    int firstSlot = 0, lastSlot = 0;
    int numUsed = 0;
    float lastFraction = 0;      // pull of the newest edges towards the previous slot, 0..1
    float firstFraction = 1;     // pull of the oldest edges towards the next slot; 1: none
    float alphaFadeSpeed = 0;    // alpha per ms of every drawn segment
    float newAlphaFadeSpeed = 0; // alpha per ms newAlpha loses per drawing
    float newAlpha = 255;
    int dirSlot = -1;
    zVEC3 dirNormal{0, 0, 0};
    int localBBox = 0;

private:
    void AlignToCamera();
    void SetSlot(int slot, const zVEC3& edge1, const zVEC3& edge2, const zVEC3& centre);
    int Wrap(int i) const { return numSlots > 0 ? ((i % numSlots) + numSlots) % numSlots : 0; }

    static zVEC3* s_lightningCursor;
    static zVEC3* s_lightningEnd;
};
