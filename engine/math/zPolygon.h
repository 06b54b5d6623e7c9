#pragma once
// The polygon shared by meshes, the spatial tree and the renderer, with its corner vertices
// and per-corner features, all from class pools. Main thread only (the clip scratch, the morph
// lists and the links are module statics).
//
// Classes of later subsystems are reached through small interfaces declared here:
// - zCPolyMaterialLink (engine/mesh): counted material references, the material's light
//   values, and adding split vertices to a mesh;
// - zCPolyLightMapLink (engine/render): counted lightmap references;
// - zCFrustumSource (engine/render, the camera): the active camera's frustum planes and the
//   camera-space depth of a vertex this frame.

#include "engine/base/zContainer.h"
#include "engine/base/zMemPool.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zCMaterial;        // engine/mesh
class zCMesh;            // engine/mesh
class zCLightMap;        // engine/render
class zCVertex;

// ---- Links to later subsystems ---------------------------------------------------------

// The light values of a material as the polygon lighting reads them.
struct zTMaterialLightInfo {
    int smooth = 0;        // light with the corner normals instead of the plane normal
    float diffuse = 0.8f;  // diffuse factor
    float lightOffset = 0; // added to every shading value
};

// Implemented by the material module and installed with zCPolygon::S_SetMaterialLink.
class zCPolyMaterialLink {
public:
    virtual ~zCPolyMaterialLink() = default;
    virtual void AddRef(zCMaterial* material) = 0;
    virtual void Release(zCMaterial* material) = 0;
    virtual zTMaterialLightInfo GetLightInfo(const zCMaterial* material) = 0;
    // A new vertex at the position, entered into the mesh (zCMesh::AddVertex). Null lets the
    // polygon take one from the vertex pool itself.
    virtual zCVertex* AddVertex(zCMesh* mesh, const zVEC3& position) = 0;
};

// Implemented by the lightmap module and installed with zCPolygon::S_SetLightMapLink.
class zCPolyLightMapLink {
public:
    virtual ~zCPolyLightMapLink() = default;
    virtual void AddRef(zCLightMap* lightmap) = 0;
    virtual void Release(zCLightMap* lightmap) = 0;
};

// The active camera as the polygon code sees it. The camera implements it and makes itself
// the source when it becomes active (S_SetActive).
class zCFrustumSource {
public:
    virtual ~zCFrustumSource() = default;
    // Plane i (0..3 the side planes, 4 far, 5 the camera plane); a point p is inside when
    // normal . p >= distance.
    virtual const zTPlane& GetFrustumPlane(int i) const = 0;
    // Sign-bit index of plane i (zTPlane::CalcSignbits).
    virtual int GetFrustumSignbits(int i) const = 0;
    // Camera-space z of a vertex whose transform record exists this frame.
    virtual float GetVertexCamSpaceZ(const zCVertex& vertex) const = 0;

    static zCFrustumSource* S_GetActive();
    // Not owned; null when no camera is active.
    static void S_SetActive(zCFrustumSource* source);
};

// ---- zCVertex --------------------------------------------------------------------------

class zCVertex {
public:
    zCVertex() = default;
    explicit zCVertex(const zVEC3& p) : position(p) {}

    // A cross of two world lines of length 10 (vertical and along x) through the debug line sink.
    void Draw(const zCOLOR& color, int useDepth) const;

    zVEC3 position;
    // Index of this frame's transform record (0: none); also a scratch index while meshes are
    // written or their features shared.
    std::uint32_t transformIndex = 0;
    // The static lighting's shadow cache: bit 1 tested for the current light, bit 0 shadowed.
    int shadowCache = 0;

    zMEMPOOL_DECLARATION(zCVertex)
};

// ---- zCVertFeature ---------------------------------------------------------------------

class zCVertFeature {
public:
    // Both colours opaque black.
    zCVertFeature() = default;

    zVEC3 normal;
    zCOLOR lightStat{0, 0, 0, 255};
    zCOLOR lightDyn{0, 0, 0, 255};
    float texu = 0, texv = 0;

    zMEMPOOL_DECLARATION(zCVertFeature)
};

// ---- zCPolygon -------------------------------------------------------------------------

// The 24-bit flag block: the flag byte (bits 0..7) then the sector number (bits 8..23).
struct zTPolyFlags {
    std::uint8_t portalType : 2 = 0; // 0 none, 1 small, 2 big, 3 portal of a "PN:" material
    std::uint8_t occluder : 1 = 0;
    std::uint8_t sectorPoly : 1 = 0;  // belongs to an indoor sector
    std::uint8_t mustRelight : 1 = 1; // set on construction: relight before the next draw
    std::uint8_t portalFacesAway : 1 = 0;
    std::uint8_t ghostOccluder : 1 = 0;
    std::uint8_t unlit : 1 = 0;         // no dynamic light reaches the polygon
    std::uint16_t sectorIndex = 0xFFFF; // 0xFFFF none
};

// A light for zCPolygon::LightPolyList: a point light with range and colour.
struct zTPolyLight {
    zVEC3 position;
    zCOLOR color;
    float range = 0;
};

class alignas(64) zCPolygon {
public:
    // No corners, no material, relight bit set, no sector.
    zCPolygon() = default;
    // Releases material and lightmap; frees the pointer arrays and the own feature block
    // (features shared from a mesh block are never freed here).
    ~zCPolygon();
    zCPolygon(const zCPolygon&) = delete;
    zCPolygon& operator=(const zCPolygon&) = delete;

    // ---- corners ----
    // Frees the previous own arrays, then makes vertex and feature pointer arrays for n corners
    // (vertices null) and an own block of n features. n must be 0..255.
    void AllocVerts(int n);
    void SetVertex(int i, zCVertex* v) { vertex[i] = v; }
    // Copies the values into the polygon's own feature i.
    void SetFeature(int i, const zCVertFeature& f) { *feature[i] = f; }
    // Three or four corners; with calcPlane set the plane is computed (CalcNormal).
    void SetVertices(zCVertex* a, zCVertex* b, zCVertex* c, int calcPlane = 1);
    void SetVertices(zCVertex* a, zCVertex* b, zCVertex* c, zCVertex* d, int calcPlane = 1);
    void SetMapping(int i, const zVEC2& uv);
    void SetMapping(const zVEC2& a, const zVEC2& b, const zVEC2& c);
    // Frees the corner arrays and the own features; the polygon has no corners.
    void RemoveVerticesAndFeatures();
    // The feature block the polygon owns (AllocVerts makes one; null while its features point
    // into a block shared by a mesh). Setting frees the previous own block, unless it is the same.
    zCVertFeature* GetOwnFeatureBlock() const { return m_ownFeatures; }
    void SetOwnFeatureBlock(zCVertFeature* block);
    // Plane and flag block, the same material (a new reference), the vertex pointers and a new
    // feature block of the target's own holding copies of the features.
    void CopyValuesInto(zCPolygon* target) const;
    // Reverses the corner order and recomputes the plane.
    void Flip();

    // ---- material and lightmap (counted references) ----
    void SetMaterial(zCMaterial* m);
    zCMaterial* GetMaterial() const { return material; }
    void SetLightmap(zCLightMap* lm);
    zCLightMap* GetLightmap() const { return lightmap; }

    // ---- measures ----
    // Plane from corners 0, 1, 2: normal = unit((c0 - c1) x (c2 - c1)), distance = normal . c0.
    // 0 (plane unchanged) when they form no plane.
    int CalcNormal();
    const zTPlane& GetPlane() const { return polyPlane; }
    zVEC3 GetCenter() const;
    zTBBox3D GetBBox3D() const;
    float GetArea() const;
    float GetLongestEdgeLen() const;
    int GetNumPolyVert() const { return polyNumVert; }

    // ---- topology ----
    // By object identity.
    int VertPartOfPoly(const zCVertex* v) const;
    // Corner k - 1 is a and corner k is b for some k (cyclic).
    int EdgePartOfPoly(const zCVertex* a, const zCVertex* b) const;
    // The two share an edge (the same two vertex objects, in either direction).
    int IsNeighbourOf(const zCPolygon* other) const;
    // An edge of either polygon, as a segment, hits the other from either side.
    int IsIntersecting(const zCPolygon* other) const;
    // The two overlap (with area) when projected along dir.
    int IsIntersectingProjection(const zCPolygon* other, const zVEC3& dir) const;

    // ---- hit tests ----
    // 1 when the segment start .. start + ray enters the polygon from its front side; hit =
    // start + t ray, 0 <= t <= 1. Boundaries count as hits.
    int CheckRayPolyIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit, float& t) const;
    // The same from either side.
    int CheckRayPolyIntersection2Sided(const zVEC3& start, const zVEC3& ray, zVEC3& hit, float& t) const;
    // Separating-axis test of the polygon against the box (touching counts).
    int CheckBBoxPolyIntersection(const zTBBox3D& box) const;
    // 1 when the sphere touches the polygon.
    int CheckBSpherePolyIntersection(const zTBSphere3D& sphere) const;

    // ---- planes ----
    // Each corner: front above 0.001, behind below -0.001, else on. zPLANE_ONPLANE when all are
    // on, else zPLANE_INFRONT when all are in front or on, else zPLANE_BEHIND when all are
    // behind or on, else zPLANE_SPANNING.
    zTPlaneClass ClassifyPlane(const zTPlane& plane) const;
    // The same with zTPlane::ClassifyPointBSPBuild (0.5).
    zTPlaneClass ClassifyPlaneBSPBuild(const zTPlane& plane) const;
    // Fills front and back (either may be null) with the pieces on each side: a corner within
    // 0.001 of the plane goes to both; each edge from front to back gets a new vertex, shared
    // by both pieces, with interpolated features (uv and colours linearly, the normal linearly
    // then normalised), entered into mesh when one is given (else taken from the vertex pool
    // and owned by the caller). Both pieces get this polygon's plane, material (a reference
    // each) and flag block. This polygon is not changed.
    void SplitPoly(const zTPlane& plane, zCPolygon* front, zCPolygon* back, zCMesh* mesh) const;

    // ---- frustum ----
    // Clips against the active camera's planes whose bits (0..5) are set in mask into the
    // clipped arrays (Sutherland-Hodgman; a corner on a plane is kept). New corners come from
    // per-frame scratch storage that PrepareRendering recycles. Returns 1 when at least three
    // corners remain. Without an active camera the polygon stays unclipped.
    int ClipToFrustum(int mask);
    // The same for an occluder: positions only, clipFeat is null afterwards.
    int ClipToFrustum_Occluder(int mask);
    // The clipped arrays become the polygon's own corners.
    void Unclip();
    // ClipToFrustum with a mask above 0, otherwise Unclip; 1 when at least three corners remain.
    int ClipToFrustumOrUnclip(int mask) {
        if (mask > 0) return ClipToFrustum(mask);
        Unclip();
        return numClipVert >= 3 ? 1 : 0;
    }

    // ---- lighting ----
    // Nothing when range < 50 or there is no material. Else for each clipped corner with
    // camera-space depth 0 < z <= range: s = max(0, -N . ((v - camPos) / z) * diffuse *
    // (1 - z / range) + lightOffset), k = round(255 s) is added to red, green and blue of the
    // clipped feature's lightDyn (each clamped to 255). N: the feature normal for a smoothing
    // material, else the plane normal.
    void LightDynCamSpace(const zVEC3& camPos, int range);
    // Point-light shading of each corner into lightDyn (light positions through trafo when
    // given): with dist = |p - L| <= range, a = 1 - dist / range, c = -unit(p - L) . N,
    // s = c * diffuse * a + lightOffset clamped to at most 1, k = int(255 s), each channel
    // += k * light channel / 256 (clamped to 255). No material: diffuse 0.8, offset 0.
    static void LightPolyList(const zCArray<zTPolyLight>& lights, zCPolygon* const* polys, int numPolys,
                              const zMAT4* trafo);
    // lightStat of every corner becomes opaque black.
    void ResetStaticLight();
    void SetStaticLight(const zCOLOR& c);
    void SetLightDyn(const zCOLOR& c);
    void SetLightStatAlpha(std::uint8_t alpha);
    void ResetLightDynToLightStat();
    // Adds red, green and blue to lightDyn, each clamped to 255.
    void AddToLightDyn(const zCOLOR& c);
    // Static light (red, green, blue as 0..255 floats) interpolated at a point of the polygon
    // (barycentric in the corner fan; a point outside takes the nearest fan triangle's value).
    zVEC3 GetLightStatAtPos(const zVEC3& pos) const;

    // ---- texture coordinates ----
    // Projects the corners onto the two world axes of the plane's weakest normal components:
    // u = coordinate * uScale, v = coordinate * vScale; with correct set, TexCorrectUV follows.
    void TexApplyPlanarMapping(float uScale, float vScale, int correct);
    // Shifts all u and all v by the same whole numbers so that the middle of each range lies
    // within 0.5 of 0.
    void TexCorrectUV();

    // ---- flag block ----
    std::uint32_t GetFlagBlock() const;
    void SetFlagBlock(std::uint32_t bits24);

    // ---- statics ----
    template <class T> static T** S_AllocPointers(int n) { return n > 0 ? new T*[n]() : nullptr; }
    template <class T> static void S_DeletePointers(T** p) { delete[] p; }
    static zCVertFeature* S_AllocVertFeatures(int n) { return n > 0 ? new zCVertFeature[n] : nullptr; }
    static void S_DeleteVertFeatures(zCVertFeature* p) { delete[] p; }

    // A vertex displaced by waving and the value needed to undo it (height list: the old y;
    // wall list: the offset added to x and z). Sorted by vertex address.
    struct zSVertexSavedValues {
        zCVertex* vert = nullptr;
        float value = 0;
        bool operator==(const zSVertexSavedValues& o) const { return vert == o.vert; }
    };
    struct zSFeatureSavedValues {
        zCVertFeature* feat = nullptr;
        zCVertFeature savedFeat;
        bool operator==(const zSFeatureSavedValues& o) const { return feat == o.feat; }
    };
    static zCArraySort<zSVertexSavedValues> morphedVerticesList_Height;
    static zCArraySort<zSVertexSavedValues> morphedVerticesList_Wall;
    static zCArraySort<zSFeatureSavedValues> morphedFeatureList;
    // Sets the compare functions of the morph lists (done at start-up as well).
    static void S_InitMorph();
    // Restores the saved positions and features and empties the three lists.
    static void S_ResetMorphedVerts();
    // Per world: forgets the lists without touching the vertices (they may be gone).
    static void S_DeleteMorphedVerts();
    // Per frame: recycles the clip scratch storage (clipped arrays of earlier frames become
    // invalid).
    static void PrepareRendering();

    static void S_SetMaterialLink(zCPolyMaterialLink* link);
    static void S_SetLightMapLink(zCPolyLightMapLink* link);
    static zCPolyMaterialLink* S_GetMaterialLink();
    static zCPolyLightMapLink* S_GetLightMapLink();

    // Set while the world merges vob meshes into the level.
    static int s_bAddVobsToMesh;

    // ---- data ----
    // The render pass reads every polygon of the leafs it walks: what it reads comes first and
    // the polygon starts a cache line, so that one line holds it (the rest is read when the
    // polygon is clipped, split or edited).
    zTPlane polyPlane;
    int lastTimeDrawn = -1;
    zTPolyFlags flags;
    std::uint8_t polyNumVert = 0;
    int numClipVert = 0;
    zCMaterial* material = nullptr;
    zCLightMap* lightmap = nullptr;
    zCVertex** vertex = nullptr;
    zCVertFeature** feature = nullptr;

private:
    zCVertFeature* m_ownFeatures = nullptr;

public:
    zCVertex** clipVert = nullptr;
    zCVertFeature** clipFeat = nullptr;

private:
    int ClipImpl(int mask, bool withFeatures);
    void FreeOwnArrays();

    zMEMPOOL_DECLARATION(zCPolygon)
};
