#pragma once
// Quad marks: square texture marks laid onto the static level (scorch marks, blood, particle
// impacts). Each mark lies in the plane of the polygon it is centred on, is clipped to it and
// carried on across neighbours of the same surface, then lifted a little off it. All marks of
// one visual share one mesh, drawn as the visual of a host vob; marks may grow and fade. The
// class is transient: archives store a null reference in its place. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zVisual.h"

class zCMaterial;
class zCMesh;
class zCPolygon;
class zCVob;

class zCQuadMark : public zCVisual {
    zCLASS_DECLARATION(zCQuadMark)
public:
    // One corner of a mark polygon: world position and texture coordinates.
    struct zTQuadMarkVert {
        zVEC3 position;
        zVEC2 texCoord;
    };
    // A convex polygon, corners in order.
    struct zTQuadMarkPoly {
        zCArray<zTQuadMarkVert> vert;
    };
    // The growth and fading of one mark.
    struct zTQuadMarkAniState {
        int firstPoly = 0;
        int lastPoly = -1;
        float startScale = 1;
        float curScale = 1;
        float aniSpeed = 0;
        float aniRate = 0;
        zVEC2 texCentre{0, 0};
        float scaleU = 0, scaleV = 0;
        int aniType = 0; // 0 fading only, 1 growth about the centre, 2 growth along v
        float alpha = 255;
    };
    // The caller's growth wish (texAniType 3 is resolved per mark and written back).
    struct zTEffectParams {
        int texAniType = 0;
        float texAniScale = 1;
        float texAniSpeed = 0;
    };

    // An empty mesh, a blank default material that is also the current one.
    zCQuadMark();
    ~zCQuadMark() override;

    // Draws the marks (not while the texture is loading) and advances growth and fading.
    int Render(zTRenderContext& ctx) override;
    int IsBBox3DLocal() override { return 1; }
    // The mesh's box, in the host vob's object space.
    zTBBox3D GetBBox3D() override;
    zSTRING GetVisualName() override { return zSTRING(); }
    // The vob becomes the host: ignored by ray tests, no collision detection.
    void SetVisualUsedBy(zCVob* vob) override;

    // Ray forms: the ray from position along direction (its length is the reach) is traced in
    // the host's world against the static level; on a hit the mark is made on the hit polygon.
    // The texture-name form reuses the current material while its texture has that name.
    void CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                        const zSTRING& textureName, zTEffectParams* params);
    // The material (one reference taken) becomes current when the current one has no texture.
    void CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                        zCMaterial* material, zTEffectParams* params);
    void CreateQuadMark(const zVEC3& position, const zVEC3& direction, const zVEC2& size,
                        zTEffectParams* params);
    // One mark on the polygon centred on point (a point of it); size holds the half extents
    // along the two axes. Afterwards the default material is current again.
    void CreateQuadMark(zCPolygon* poly, const zVEC3& point, const zVEC2& size, zTEffectParams* params);

    // Without fading the polygons of the mesh, with fading the marks still visible.
    int GetNumActive() const;

    // One frame of growth and fading (frame time of the timer); Render runs it after drawing.
    void ProcessAniTracker();

    zCMesh* GetQuadMesh() const { return quadMesh; }
    zCMaterial* GetDefaultMaterial() const { return defaultMaterial; }
    zCMaterial* GetCurrentMaterial() const { return currentMaterial; }
    const zCArray<zTQuadMarkAniState>& GetAniStates() const { return aniStates; }

    // The two axes of the square on a plane of that normal (first then second axis), unscaled.
    static void CalcQuadAxis(const zVEC3& normal, zVEC3& axis1, zVEC3& axis2);
    // Keeps the part with normal . position >= distance; true when an edge crossed the plane.
    static bool ClipQuadPolyToPlane(zTQuadMarkPoly& poly, const zVEC3& normal, float distance);

    // ---- settings, set by the users right after construction ----
    float alphaFadeSpeed = 0; // alpha per ms; 0 never fades
    int dontMoveHostVob = 0;

private:
    void RayStep(const zVEC3& position, const zVEC3& direction, const zVEC2& size, zTEffectParams* params);
    void SetCurrentMaterial(zCMaterial* m);
    void InitFirstQuadPoly(const zVEC3& point, const zVEC3& axis1, const zVEC3& axis2,
                           zTEffectParams* params);
    void ProcessWorldPoly(zCPolygon* worldPoly);
    // Clips the mark polygon to the world polygon; cutEdges receives the edges that cut it.
    void ClipQuadPolyToWorldPoly(zTQuadMarkPoly& poly, zCPolygon* worldPoly, zCArray<int>& cutEdges) const;
    zCPolygon* GetNextWorldPoly(zCVertex* a, zCVertex* b);
    void AddQuadPolyToQuadMesh(const zTQuadMarkPoly& poly, zCPolygon* worldPoly);

    zCMesh* quadMesh = nullptr;
    zCVob* hostVob = nullptr;
    zCMaterial* defaultMaterial = nullptr;
    zCMaterial* currentMaterial = nullptr;
    zCArray<zTQuadMarkAniState> aniStates;
    zCArray<zCPolygon*> candidatePolys;
    zCArray<zCPolygon*> processedPolys;
    zTQuadMarkPoly firstQuadPoly;
    zCPolygon* startPoly = nullptr;
    zVEC3 accumNormal{0, 0, 0};
    // The host's world-to-object transform while a mark is made.
    zMAT4 worldToHost;
};
