#pragma once
// zCMesh: the plain polygon mesh. Shared vertices, polygons with one feature (normal, light
// colours, texture coordinates) per corner, a material and an optional lightmap per polygon,
// and the mesh's boxes. As a visual it is what a vob shows for ".BSP" and for every mesh that
// Load returns; as the level mesh it holds the static world geometry.
//
// Two storage forms: listed (every element its own pool element, owned through vertList,
// polyList and, while features are shared and listed, featList) and packed (the blocks
// vertArray, polyArray, featArray made at once by a packed read; lists over them only on
// demand). Editing operations bring the mesh to listed form first.
//
// Meshes are shared by name through Load (reference counted). Everything here runs on the
// main thread: the table of meshes, the vertex merge cache and the importer table are
// unprotected globals.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCMesh::zTMeshWorldLink, zTProgMeshWorldLink (zProgMesh.h): meshes to the world's daylight,
//   wind and vobs.
// - zCMorphMeshProto::S_SetAscImport (zMorphMesh.h): the morph-mesh prototypes to the models'
//   ASCII import.
// - zCFileQuakeBSP::S_SetAddLightFunc (zFileQBSP.h): the level importer's lights to the world.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zBVolume.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zMesh_MergeCache.h"
#include "engine/mesh/zVisual.h"

#include <cstdint>
#include <functional>
#include <vector>

class zCFileBIN;
class zCMaterial;
class zCMesh;
class zCCamera; // engine/render

// A source importer: fills the (empty) mesh from the file and names it; 1 on success.
using zTMeshImportFunc = int (*)(const zSTRING& fileName, zCMesh* mesh);

// The spatial tree as the vertex normals use it to find the neighbours of a polygon; the tree
// implements it.
class zCMeshPolyQuery {
public:
    virtual ~zCMeshPolyQuery() = default;
    // The polygons of all leaves the box touches (possibly of other meshes). The array stays
    // the query's and is valid until its next call.
    virtual void CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& polys, int& numPolys) = 0;
    // True when CollectPolysInBBox3DShared may be called, from several threads at once.
    virtual bool CanCollectShared() const { return false; }
    // The polygons CollectPolysInBBox3D gives, in its order, appended to out.
    virtual void CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const {
        (void)box;
        (void)out;
    }
    // A polygon found holding corners of the asking polygon: bit c for its corner c.
    struct zTSharer {
        const zCPolygon* poly;
        std::uint64_t corners;
    };
    // True when CollectSharersInBBox3DShared may be called, from several threads at once (and
    // then CollectPolysInBBox3DShared too).
    virtual bool CanCollectSharers() const { return false; }
    // Of the polygons CollectPolysInBBox3DShared gives, in its order, those other than poly that
    // hold any of its corners (at most 64); one given twice is there twice.
    virtual void CollectSharersInBBox3DShared(const zTBBox3D& box, const zCPolygon* poly,
                                              std::vector<zTSharer>& out) const {
        (void)box;
        (void)poly;
        (void)out;
    }
    // Calls fn over slices covering 0 .. count, on worker threads where the query has them.
    virtual void ForSlices(int count, const std::function<void(int begin, int end)>& fn) const {
        fn(0, count);
    }
};

class zCMesh : public zCVisual {
    zCLASS_DECLARATION(zCMesh)
public:
    enum zTCalcVertNormalMode {
        zVERTNORMAL_MATERIAL = 0, // smooth across neighbours within the material's smoothing angle
        zVERTNORMAL_SMOOTH = 1,   // smooth across all neighbours at the vertex
        zVERTNORMAL_FLAT = 2      // every corner takes its polygon's normal
    };

    // Empty, named "#" + the number of living meshes, entered in the table of meshes.
    zCMesh();
    // Empties the mesh and leaves the table (only through Release).
    ~zCMesh() override;

    // ---- visual ----------------------------------------------------------------------------
    // Render (ctx, colour) with grey 200, or in a world the sky's daylight colour (intensity
    // 120 for a vob standing on an indoor-sector polygon, else 200).
    int Render(zTRenderContext& ctx) override;
    zTBBox3D GetBBox3D() override { return bbox3D; }
    zCOBBox3D* GetOBBox3D() override { return &obbox3D; }
    zSTRING GetVisualName() override { return meshName; }
    void DynLightVisual(const zCArray<zCVobLight*>&, zMAT4*) override {}
    int CanTraceRay() override { return 1; }
    // In mesh space, segment start .. start + ray. zRAYFLAG_FIRST_HIT: the first polygon in list
    // order hit within the segment (portals too); else the nearest non-portal polygon along the
    // ray, without upper bound. zRAYFLAG_IGNORE_TRANSP: only a polygon whose material does not
    // blend and whose texture has no alpha counts. zRAYFLAG_POLY_NORMAL: the plane normal is
    // reported. 1 with hit, hitPoly and hitPoint set; 0 with hit 0.
    int TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) override;
    // Index 0: ".BSP".
    const zSTRING* GetFileExtension(int index) override;
    int GetAlphaTestingEnabled() const override { return alphaTesting; }
    void SetAlphaTestingEnabled(int on) override { alphaTesting = on; }
    // Load (name, 0).
    zCVisual* LoadVisualVirtual(const zSTRING& name) const override;

    // ---- by name ---------------------------------------------------------------------------
    // The mesh for a file name with one reference for the caller, or null (warning logged):
    // a living mesh of the same key (file name and extension, any directory, any case), else
    // its compiled twin (file name without extension + ".MSH" in DIR_COMPILED_MESHES, used when
    // current), else the imported source (below DIR_MESHES or anywhere below the root), whose
    // compiled twin is then written. keepTriangles: no merging of triangles before writing.
    // Where a mesh that Load hands out came from.
    enum zTLoadSource {
        zMESH_FROM_LIVING,        // a living mesh of the same key
        zMESH_FROM_TWIN,          // its compiled twin
        zMESH_FROM_SOURCE,        // imported, its twin written
        zMESH_FROM_SOURCE_UNSAVED // imported, its twin could not be written
    };
    // source, when given, tells where a mesh handed out came from (untouched on null).
    static zCMesh* Load(const zSTRING& fileName, int keepTriangles = 0, zTLoadSource* source = nullptr);
    // The living mesh with exactly that name (case-sensitive), no reference added; or null.
    static zCMesh* SearchName(const zSTRING& name);
    // Importers by extension: Load imports a source whose extension contains part with the
    // first registered importer that matches ("3DS", then "BSP"). Registering a part again
    // replaces its importer; null removes it.
    static void S_RegisterImporter(const zSTRING& part, zTMeshImportFunc importer);
    // Registers the 3D Studio ("3DS") and Quake level ("BSP") importers. Start-up and tests.
    static void S_RegisterStandardImporters();

    // Quad of 100 x 100 in the xy plane (two-sided: a second polygon facing the other way).
    static zCMesh* CreateQuadMesh(int twoSided);
    static zCMesh* CreateTriMesh();

    // ---- storage forms ---------------------------------------------------------------------
    // Lists (views) over the packed blocks that have none.
    void CreateListsFromArrays();
    // Frees the lists that are only views over packed blocks.
    void ClearLists();
    // The packed blocks become pool elements owned through the lists.
    void ArraysToLists();
    // Frees everything; name, boxes and the table entry stay.
    void DeleteAll();
    int IsPacked() const { return polyArray || vertArray ? 1 : 0; }
    // The polygon at the index in either form.
    zCPolygon* SharePoly(int index) const { return polyArray ? polyArray + index : polyList[index]; }
    zCVertex* ShareVert(int index) const { return vertArray ? vertArray + index : vertList[index]; }

    // ---- vertices ----------------------------------------------------------------------------
    // Room for n more vertices (at least 1).
    void AllocVerts(int n);
    // A new vertex (no merging); entered into the merge cache while it is active.
    zCVertex* AddVertex(const zVEC3& position);
    // Takes over the vertex object.
    zCVertex* AddVertex(zCVertex* vertex);
    // An existing vertex within 0.01 on every axis, else a new one.
    zCVertex* AddVertexSmart(const zVEC3& position);

    // ---- polygons ----------------------------------------------------------------------------
    // Room for n more polygons (at least 1).
    void AllocPolys(int n);
    zCPolygon* AddPoly();
    // Takes over the polygon object.
    zCPolygon* AddPoly(zCPolygon* poly);
    // Corners as given; the plane is computed.
    zCPolygon* AddPoly(zCVertex* a, zCVertex* b, zCVertex* c);
    zCPolygon* AddPoly(zCVertex* a, zCVertex* b, zCVertex* c, zCVertex* d);
    // Corners through AddVertexSmart, with texture coordinates.
    zCPolygon* AddPoly(const zVEC3& p0, const zVEC3& p1, const zVEC3& p2, const zVEC2& uv0, const zVEC2& uv1,
                       const zVEC2& uv2);
    // Deletes the polygon (its vertices stay); one of another mesh changes nothing.
    void DeletePoly(zCPolygon* poly);

    // ---- whole-mesh edits --------------------------------------------------------------------
    // Every polygon gets the material (a reference each).
    void SetMaterial(zCMaterial* material);
    void CalcNormals();
    // From the vertex positions (fromVertices) or through a new oriented box tree; a mesh
    // without vertices or polygons gets -0.1 .. 0.1.
    void CalcBBox3D(int fromVertices);
    // True when both boxes (the axis-aligned one and the whole oriented tree) hold finite
    // numbers only, as the compiled file's loader requires.
    bool HasFiniteBounds() const;
    // Moves the centroid of the vertices to the origin.
    void Center();
    void TransformAllVerts(const zMAT4& trafo, int recalc);
    // Positions and box scaled per axis (planes not recomputed).
    void Scale(float x, float y, float z);
    void ScaleXZ(float x, float z);
    void SetDefaultPlanarMapping(float uScale, float vScale);
    // Fatal error for a polygon that is no portal and has no material.
    void CheckForMaterials();

    // ---- light colours of all polygons -------------------------------------------------------
    void ResetStaticLight();
    void SetStaticLight(const zCOLOR& c);
    void SetLightDyn(const zCOLOR& c);
    void SetLightStatAlpha(std::uint8_t alpha);
    void ResetLightDynToLightStat();
    void AddToLightDyn(const zCOLOR& c);
    void DynLightScalePrelit(const zCOLOR&) {}

    // ---- vertex merge cache ------------------------------------------------------------------
    // Fills the cache from the mesh's vertices and switches it on.
    static void S_InitVertexMergeCache(zCMesh* mesh);
    // The same for a mesh whose vertices are finite and pairwise farther apart than the merge
    // tolerance (as merging into an empty mesh leaves them): the merge compare is a strict order
    // on them then, so one sort gives what inserting them one by one gives.
    static void S_InitVertexMergeCacheOfDistinct(zCMesh* mesh);
    static void S_DeleteVertexMergeCache();

    // ---- feature sharing and vertex normals --------------------------------------------------
    // Normals within dot 0.7 and texture coordinates within 0.03 (light colours not compared).
    static int S_FeaturesAreEqual(const zCVertFeature& a, const zCVertFeature& b);
    // Corners of one vertex with equal features share one feature of featArray.
    void ShareFeatures();
    // Every polygon owns copies of its features again.
    void UnshareFeatures();
    // Every corner's normal; the planes must be up to date. The tree finds the neighbours of
    // big meshes (null: all polygons of the mesh).
    void CalcVertexNormals(zTCalcVertNormalMode mode, zCMeshPolyQuery* tree = nullptr);
    // Clears the smooth flag of every polygon's material (shared: every user is affected).
    void UnSmoothMesh();

    // ---- compiled mesh file (".MSH") ---------------------------------------------------------
    // The engine build number << 8, plus 9.
    static std::uint16_t GetFileVersion();
    // Writes the chunks 0xB000..0xB060 of the polygons (a mesh and its own list). 1 when
    // everything was written.
    static int SaveMSH(zCFileBIN& file, zCPolygon** polys, int numPolys, zCMesh* mesh);
    int SaveMSH(zCFileBIN& file);
    // The file in DIR_COMPILED_MESHES, replaced only by a complete new one. 1 on success.
    int SaveMSH(const zSTRING& fileName);
    // Reads a mesh from the file's position up to the end chunk (or the end of the file):
    // packed with shared features, or listed. 0 (logged) on a wrong version, a stale source
    // with "ZAUTOCONVERTDATA", a material that cannot be read, and on damaged data (cut chunks,
    // indices outside their lists, missing vertex, feature or polygon chunks); the mesh is then
    // empty but for its name.
    int LoadMSH(zCFileBIN& file, int packed);
    // The file in DIR_COMPILED_MESHES.
    int LoadMSH(const zSTRING& fileName, int packed);

    // ---- clean-up and conversion -------------------------------------------------------------
    // Merges adjacent coplanar triangles of one material with a continuous mapping into convex
    // polygons of at most 21 corners; merged-away polygons are deleted from mesh when given.
    static void ConvertTrisToNPolys(zCPolygon** polys, int numPolys, zCMesh* mesh, int sectorPolysOnly);
    // Deletes every polygon without a plane, with its unused vertices.
    void RemoveDegeneratePolys();
    // Deletes one polygon and its vertices that no other polygon uses.
    void DeletePolyAndVerts(unsigned long index);
    void DeletePolyAndVerts(zCPolygon* poly);
    // Adds copies of other's vertices (through trafo; merged within 0.01 unless
    // zCPolygon::s_bAddVobsToMesh) and polygons. other must have its lists.
    void MergeMesh(zCMesh* other, const zMAT4& trafo);
    // polyList by material address (quicksort).
    void SortPolysByMaterial();
    // Polygons, vertices and features by the first position of the polygons in list.
    void SortPolysByList(zCPolygon** list, int n);
    void FlipPolys();

    // ---- drawing (main thread; the active camera, zCCamera::activeCamPos in mesh space) -------
    // What the drawing needs of the world, installed by it; without it a mesh in a world is lit
    // as one outside (grey 200) and no vob is skipped by the decals.
    struct zTMeshWorldLink {
        // zCWorld::GetActiveSkyControler()->GetDaylightColorFromIntensity(intensity).
        zCOLOR (*daylightColor)(zCWorld* world, int intensity) = nullptr;
        // The vob's ground polygon exists and belongs to an indoor sector.
        int (*vobOnIndoorGround)(zCVob* vob) = nullptr;
        // The vob flag with which zCVob::CalcRenderAlpha gives full alpha at once.
        int (*vobFullAlpha)(zCVob* vob) = nullptr;
    };
    static void S_SetWorldLink(const zTMeshWorldLink& link);
    static const zTMeshWorldLink& S_GetWorldLink();
    // Draws the front faces visible to the active camera through zrenderer's DrawPoly, every
    // corner's dynamic light set to the colour (when given) plus the camera light; vertices are
    // transformed once per call. clipFlags -1: the box is tested first (0 and nothing drawn when
    // it lies outside); 0 or less: no clipping. Textures are requested by distance.
    int Render(zTRenderContext& ctx, zCOLOR* color);
    // The same without box test and lighting, every corner at camera depth depth, through the
    // renderer's sorted alpha list, which is flushed at the end. Always 1.
    int RenderHorizon(zTRenderContext& ctx, float depth);
    // A flat screen-space sprite centred at the pixel: the active camera is set to look at the
    // mesh's origin from depth (and left so; callers restore it); every corner gets the depth of
    // the origin, or 1 / (near + 1) with nearDepth.
    void RenderDecal(float screenX, float screenY, float depth, int nearDepth);
    void RenderDecal(zTRenderContext& ctx, int nearDepth);
    // The sprite through the sorted alpha list at the fixed camera depth horizonDepth.
    void RenderDecalHorizon(float screenX, float screenY, float depth, float horizonDepth);

    // ---- prelighting and ray tests -----------------------------------------------------------
    // Static light of every corner from four fixed point lights around the origin (given in the
    // trafo's space when one is passed); afterwards static and dynamic light are equal.
    void PrelightMesh(zMAT4* trafo);
    // The first polygon in list order that the segment start .. start + ray enters from its front
    // (portals too), its hit point in hit; null when none.
    zCPolygon* CheckRayPolyIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit);
    // The same for the ray through the pixel: 60000 units of camera depth from the camera.
    zCPolygon* CheckRayPolyIntersection(zCCamera& cam, int x, int y, zVEC3& hit);
    // The nearest front-facing non-portal polygon along the ray (no upper bound on the ray
    // parameter; the first of equal distances wins); null when none.
    zCPolygon* PickPolygon(const zVEC3& start, const zVEC3& ray, zVEC3& hit);
    zCPolygon* PickPolygon(zCCamera& cam, int x, int y, zVEC3& hit);
    // The ray of the pixel (x, y) of the camera: start at the camera, 60000 units of depth.
    static void S_GetPixelRay(const zCCamera& cam, int x, int y, zVEC3& start, zVEC3& ray);

    // ---- static light (zMesh_StaticLight.cpp) -------------------------------------------------
    // What LightMesh needs of the world and its lights, installed by the world's static light.
    struct zTMeshStaticLightLink {
        zVEC3 (*lightPosition)(const zCVobLight* light) = nullptr; // world position
        // Fills the vertices' shadow caches for the light (lightPosition in mesh space).
        void (*prepareShadows)(zCVobLight* light, const zVEC3& lightPosition, const zMAT4& objectToWorld,
                               zCPolygon* const* polys, int count, zCWorld* world) = nullptr;
        // Adds the light's share to the polygon's static light (world null: no shadows).
        void (*lightPoly)(zCPolygon* poly, zCVobLight* light, const zVEC3& lightPosition,
                          const zMAT4& objectToWorld, zCWorld* world) = nullptr;
    };
    static void S_SetStaticLightLink(const zTMeshStaticLightLink& link);
    // Adds the light's share to every polygon's static light, in mesh order, with shadows
    // through the world (null: none). Nothing without an installed link.
    void LightMesh(zCVobLight* light, const zMAT4& objectToWorld, zCWorld* world);

    // ---- lightmaps ---------------------------------------------------------------------------
    // Packs the polygons' lightmaps, while each still has a texture of its own, into page textures
    // of at most 256 x 256 texels (RGB 565, a repeated border texel around each where the page has
    // room), placing lightmaps near each other in the world on the same page, and rewrites each
    // lightmap's texture and mapping. Needs the renderer's textures and converters. forSlices,
    // where given, calls fn over slices covering 0 .. count on worker threads: the polygons are
    // looked through for their lightmaps there, the packing stays on this thread.
    using zTForSlices = std::function<void(int count, const std::function<void(int begin, int end)>& fn)>;
    void CombineLightmaps(const zTForSlices& forSlices = nullptr);

    // ---- data ----------------------------------------------------------------------------------
    int numPoly = 0;
    int numVert = 0;
    int numFeat = 0; // shared features; meaningful only while featList or featArray exists
    zCVertex** vertList = nullptr;
    zCPolygon** polyList = nullptr;
    zCVertFeature** featList = nullptr;
    zCVertex* vertArray = nullptr;
    zCPolygon* polyArray = nullptr;
    zCVertFeature* featArray = nullptr;
    zTBBox3D bbox3D{};
    zCOBBox3D obbox3D;
    zCMesh* next = nullptr;
    zCMesh* prev = nullptr;
    zSTRING meshName;
    std::uint8_t hasLightmaps = 0;
    int alphaTesting = 0;
    int numVertAlloc = 0;
    int numPolyAlloc = 0;

    static zCMesh* s_meshRoot;
    static int s_numMeshes;
    static zCSortedBlockArray<zCVertex*> s_vertexCache;
    static int s_usesVertexCache;
    // Compiled files are checked against their sources ("ZAUTOCONVERTDATA").
    static int s_autoConvertMeshes;

private:
    void FreeSharedFeatures();
    void GrowVertList(int n);
    void GrowPolyList(int n);
    zCPolygon* AppendPoly(zCPolygon* poly);
    zCVertex* VertexInMesh(const zVEC3& position);
    // 1 when the texture coordinates are an affine function of the positions within 0.05.
    static int CheckTexUVOnPlane(const zCArray<zCVertex*>& verts, const zCArray<zCVertFeature>& feats);
    int LoadMSHChunks(zCFileBIN& file, int packed);
};
