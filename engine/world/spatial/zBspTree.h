#pragma once
// zCBspTree: the spatial tree of a level's static geometry. Every split plane is axis-aligned;
// inner nodes and leafs lie in two arrays in pre-order (a node, its front subtree, its back
// subtree), each subtree's leafs form one run of the leaf array and each element's polygons one
// run of the tree polygon list, so the tree can be filled from a file as well as built. Every
// vob and light of the world is entered in the leafs its box (a light: its range) reaches and
// lists those leafs itself. The queries keep their state in file-scope statics: main thread
// only, no query started from inside another.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zCCollObjectCharacter::zTModelLink (zCollisionObjectChar.h): the character's collision to
//   its model's box.
// - zTAIPlayerEffectLink (zAIPlayer.h): the player AI to the particle effects and marks.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/mesh/zMaterial.h"

#include "engine/render/zRenderer.h"
#include "engine/world/spatial/zVobBoxList.h"

#include <cstdint>
#include <vector>

class zCFileBIN;
class zCMaterial;
class zCMesh;
class zCPolygon;
class zCVertex;
class zCVob;
struct zTKeptNearVobs;
struct zTKeptLevelPolys;
class zCVobLight;
class zCBspNode;
class zCBspLeaf;
class zCRayCache;
class zCBspSector;
class zCBspTree;
class zCCBspTree;
class zCCBspNode;
class zCBuildPortal;

enum zTBspTreeMode : int { zBSP_MODE_INDOOR = 0, zBSP_MODE_OUTDOOR = 1 };
enum zTBspNodeType : int { zBSP_NODE = 0, zBSP_LEAF = 1 };

// The stamp of the running vob collection; a vob stamped with it counts as collected.
extern std::uint32_t bspCollectCtr;
// The render frame number the render pass copies from the tree.
extern int bspFrameCtr;
// 1 while static lighting runs: ray tests then also hit polygons without collision.
extern int g_bIsInCompileLightMode;
// Statistics the queries only add to.
extern int tr_numLeafs, tr_numLeafPolys, tr_numLeafVobs;

// The common part of nodes and leafs.
class zCBspBase {
public:
    int IsLeaf() const { return nodeType == zBSP_LEAF; }

    // The leaf that contains p (points up to 0.001 behind a plane count as in front); null when
    // a child on the way is missing.
    zCBspLeaf* FindLeaf(const zVEC3& p);
    // Every vob (every light) of the subtree's leafs, each once; the _I forms keep the stamp.
    void CollectVobsSubtree(zCArray<zCVob*>& out);
    void CollectVobsSubtree_I(zCArray<zCVob*>& out);
    void CollectLightVobsSubtree(zCArray<zCVob*>& out);
    void CollectLightVobsSubtree_I(zCArray<zCVob*>& out);
    // Every vob of the leafs the box reaches whose own box overlaps it (touching counts), each
    // once, appended.
    void CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box);
    void CollectVobsInBBox3D_I(zCArray<zCVob*>& out, const zTBBox3D& box);
    // The non-portal polygons of the leafs the box reaches (leaf boxes tested, not polygons; a
    // polygon of two leafs comes twice). out points into the shared list, valid until the next
    // collection. Returns 1 when any was found.
    int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count);
    // Appends to the shared list without emptying it.
    void CollectPolysInBBox3DRec(const zTBBox3D& box);

    void AddVobToLeafs(zCVob* vob);
    void AddVobLightToLeafs(zCVobLight* light);
    // Takes the vob out of every leaf it lists and empties its leaf list.
    static void RemoveVobFromLeafs(zCVob* vob);
    // The leafs the vob stands in copy its world box again (after the box changed in place).
    static void UpdateVobBoxInLeafs(zCVob* vob);
    // Number of inner nodes of the subtree.
    int CountNodes() const;
    void DescribeTree(int depth = 0) const;

    // Segment descent in the order the segment passes the leafs; the first leaf with a hit ends
    // it. hit starts as end. Uses the running trace's state (zCBspTree::TraceRay).
    int RayIntersection(const zVEC3& start, const zVEC3& end, zVEC3& hit);
    // Writes the element's record and those of its subtree in pre-order (the compiled block).
    void SaveBINRec(zCFileBIN& file, const class zCBspTree& tree) const;

    zCBspNode* parent = nullptr;
    zTBBox3D bbox3D{};
    zCPolygon** polyList = nullptr; // first entry of this element's run in the tree polygon list
    int numPolys = 0;
    int nodeType = zBSP_NODE;
};

class zCBspNode : public zCBspBase {
public:
    zCBspNode() { nodeType = zBSP_NODE; }
    // planeSignbits = the plane's axis: 0 x, 1 y, 2 z.
    void CalcPlaneSignbits(const class zCBspTree* tree = nullptr);

    zTPlane plane;
    zCBspBase* front = nullptr; // where the plane distance of a point is positive
    zCBspBase* back = nullptr;
    zCBspLeaf* leafList = nullptr; // first leaf of the subtree's run
    int numLeafs = 0;
    std::uint8_t planeSignbits = 0;
};

class zCBspLeaf : public zCBspBase {
public:
    zCBspLeaf() { nodeType = zBSP_LEAF; }
    // Detaches the leaf from the ray caches, vobs and lights that still refer to it.
    ~zCBspLeaf();
    zCBspLeaf(const zCBspLeaf&) = delete;
    zCBspLeaf& operator=(const zCBspLeaf&) = delete;

    // Builds the edge lines on the first reference.
    void PolyPlueckerAddRef();
    // Frees them with the last reference.
    void PolyPlueckerRelease();
    // Hands the leaf's vobs to the running trace's vob list (stamped, each once).
    void TraceRayCollectVobs(zCArray<zCVob*>& out, const zTBBox3D& rayBox, int flags);

    int lastTimeLighted = -1;
    zCArray<zCVob*> vobList;
    // vobBoxes[i] is vobList[i]'s world box: the box walk scans them without touching the vobs.
    zCVobBoxList vobBoxes;
    zCArray<zCVobLight*> lightList; // every static light before every dynamic one
    int activationFrame = -1;
    std::uint16_t activationSector = 0;
    std::uint16_t polyPlueckerRefCtr = 0;
    // One normalised line per polygon edge relative to the leaf box: the last polygon first,
    // within a polygon from the last vertex down.
    zCPluecker* polyPluecker = nullptr;
    zVEC3 staticLightPos{-99, -99, -99}; // (-99, -99, -99): no static light reaches the leaf
    // What the split planes above the leaf ask of a box or segment that reaches it alone, worked
    // out on first use (the tree's nodes do not change once built): on each axis at least
    // cellLo, from front sides, and at most cellHi, from back sides. cellTop: the top the
    // planes were taken up to, null when not worked out or when the chain is broken.
    mutable zVEC3 cellLo, cellHi;
    mutable const zCBspBase* cellTop = nullptr;
    mutable bool cellDone = false;
    // True when the cell bounds are worked out and the chain of planes ends at top.
    bool CellUnder(const zCBspBase* top) const {
        if (!cellDone) WorkOutCell();
        return cellTop == top;
    }

private:
    void WorkOutCell() const;
};

// A room of an outdoor level with its portals (filled by the builder and the loader).
class zCBspSector {
public:
    struct zTPortalInfo {
        std::uint8_t visible = 0;
        std::uint8_t alpha = 0;
    };
    zSTRING sectorName;
    zCArray<zCBspBase*> sectorNodes;
    int sectorIndex = 0;
    zCArray<zCPolygon*> sectorPortals;
    zCArray<zTPortalInfo> portalInfoList;
    int activationFrame = -1;
    int renderFrame = -1;
    zTBBox2D activeBox{};
    zVEC3 sectorCenter;
    int hasBigNoFade = 0;
    // Set by the builder when one of the sector's portal materials is a "PN:" one.
    std::uint8_t hasPNPortal = 0;

    // ---- render time (zBspTree_Sectors.cpp); main thread, inside zCBspTree::Render ----
    // Activates this sector seen through box and, through its visible portals, the sectors
    // behind (indoor: at most 15 deep, outdoor: 40; deeper branches are logged once and cut).
    void ActivateSectorRecIndoor(const zTBBox2D& box, zCBspSector* previous, int depth);
    void ActivateSectorRec(const zTBBox2D& box, zCBspSector* previous, int depth);
    // Draws the sector's polygons and faded portals once per frame.
    void RenderSector();
    // Draws every activated sector in activation order and empties the list.
    static void RenderActiveSectorList();
    // The horizon from the screen boxes of the portals that look outdoors.
    static void InitHorizonByOutdoorPortals();
    static int CompareOutdoorPortalBBox2D(const void* a, const void* b);
    // sectorCenter = mean centre of the portals (unchanged without portals).
    void CalcCenterByPortals();
    // At least 7 portals of type 2 or 3.
    int HasManyBigPortals() const;

    static zCArray<zCBspSector*> s_activeSectorList;
    static zCArray<zTBBox2D> s_activeOutdoorPortals;
    static int s_startPointOutdoor;
    static int s_sectorsRendered;
};

// A fading vob waiting for the renderer's far-to-near alpha pass.
class zCRndAlphaSortObject_Vob : public zCRndAlphaSortObject {
public:
    // Releases the vob.
    ~zCRndAlphaSortObject_Vob() override;
    // Draws the vob with its alpha through the render manager's override, then releases it.
    void Draw(int index) override;

    zCVob* vob = nullptr; // one reference while queued
    float alpha = 1.0f;

    static constexpr int zMAX_ALPHA_VOBS = 256;
    // The next entry of this frame. Past 256 the fault is logged once per run and the pool grows,
    // so that no entry still queued is handed out again.
    static zCRndAlphaSortObject_Vob* GetFreeAlphaVob();
    static void ResetFreeList() { s_currentAlphaVob = 0; }
    // Releases every entry's vob, last to first; the next entry is the first.
    static void ClearList();
    static int s_currentAlphaVob;
};

// The state of the running render pass (zBspTree_Render.cpp); valid during one
// zCBspTree::Render, main thread only.
struct zTBspRenderState {
    zCBspTree* activeTree = nullptr;
    int horizonActive = 0;
    // One column per 4 pixels of the viewport, sized per frame for any viewport width.
    int numHorizonColumns = 0;
    std::vector<float> horizonY, horizonZ;
    float horizonMinY = 0;
    zCArray<zCVobLight*> nodeLightsStationary, nodeLightsMoving;
    int leafsRendered = 0, vobsRendered = 0;
    // Whether the renderer transforms world polygons itself, and the camera light (on, and where
    // the camera's vob stands), found once per frame.
    int rendererTNL = 0;
    int cameraLight = 0;
    zVEC3 cameraLightPos;
    // Sizes the horizon for a viewport of that width (all columns 0).
    void SizeHorizon(int viewportWidth);
};
extern zTBspRenderState bspRender;

// The polygon pipeline of the render pass (zBspTree_PolyRender.cpp). Main thread, inside
// zCBspTree::Render (reads bspFrameCtr, the active camera and the current leaf's lights).
class zCPolyRender {
public:
    // 1 when the polygon was queued with its material (a portal: transformed), 0 when skipped.
    // place: the polygon's place in the active tree's polygon list (its corners may come from
    // the tree's cache), or -1.
    static int RenderPoly(zCPolygon* poly, int clipFlags, int place = -1);
    // The wave animation of the polygon's vertices (undone by zCPolygon::S_ResetMorphedVerts).
    static void ApplyMorphing(zCPolygon* poly);
    // The spray a deep water wave's crest throws (or under water, the light a trough sends up)
    // at a corner the wave w (-1..1) moved: now and then a short particle effect in the world of
    // the camera's vob.
    static void SpawnWaterWaveEffect(float w, const zVEC3& pos, const zCMaterial& material);
    // lightDyn of the polygon's own vertices from static light, the sky, the leaf's dynamic
    // lights and the camera light. vertexLightMode: 1 for a vertex-lit level.
    // 0 when the polygon kept the light of the frame before (nothing written), else 1.
    static int LightClippedPoly(zCPolygon* poly, int vertexLightMode);
    // Transform records (clamped to the viewport) for the clipped corners; 0 when all lie at
    // or beyond the far clip distance. The Light form adds the camera light.
    static int TransformProject(zCPolygon* poly);
    static int TransformProjectLight(zCPolygon* poly);
    // Feeds a transformed occluder into the horizon.
    static void UpdateHorizonByPoly(zCPolygon* poly);
    // 0 when the box lies wholly below the horizon.
    static int BBox3DVisibleAboveHorizon(const zTBBox3D& box, int precise);
};
// The camera light's range is playerLightInt (engine/mesh/render/zRenderLightContainer.h).

class zCBspTree {
public:
    // The empty tree: one leaf with the maximum box as root.
    zCBspTree();
    ~zCBspTree();
    zCBspTree(const zCBspTree&) = delete;
    zCBspTree& operator=(const zCBspTree&) = delete;

    // The empty state (no arrays of a built tree may be held).
    void InitTree();
    // Frees the nodes, leafs, polygon list and sectors and forgets the polygons given to
    // AddPoly, returning to the empty state; vobs still entered are detached from the leafs
    // (they must be entered again).
    void DisposeTree();
    // Sizes the node, leaf and polygon arrays of an empty tree for a loader or a builder and
    // sets the cursors to their starts; the caller fills them in pre-order and sets root.
    // 0 when the tree is not empty or a count is negative.
    int AllocTree(int nodeCount, int leafCount, int polyCount);
    // Builds the tree over the polygons (not owned; they must outlive the tree or the next
    // build) by halving cells along their longest axis until a cell holds at most maxLeafPolys
    // polygons; vobs and lights entered before are entered in the new leafs.
    void BuildFromPolys(zCPolygon* const* polys, int count, zTBspTreeMode mode = zBSP_MODE_INDOOR,
                        int maxLeafPolys = 8);
    // Builds the tree from the construction tree (which must stay alive until this returns): the
    // mesh reference, the node layout, in outdoor mode the builder's sectors (taken over) and the
    // occluder marks; vobs and lights entered before are entered in the new leafs. The tree must
    // be empty.
    void Build(zCCBspTree& builder);
    // Outdoor: takes the builder's sectors over and gives each its leafs and portals.
    void CreateBspSectors2(zCCBspTree& builder);
    // ---- indoor portals (zCBspTree_Indoor.cpp) ----
    // Gives every portal polygon of the mesh a reversed twin (added to the mesh) and a build
    // portal record (appended; the caller owns and frees them after the second pass).
    void PreprocessIndoorPortals(zCMesh* levelMesh, zCArray<zCBuildPortal*>& portals);
    // After Build: the rooms between the portals become sectors with their leafs. 0 (logged)
    // when the portal records are inconsistent; the tree then keeps no sectors.
    int PostprocessIndoorPortals(zCArray<zCBuildPortal*>& portals);
    // Adds a level polygon (not owned); the tree is rebuilt over every added polygon before its
    // next use.
    void AddPoly(zCPolygon* poly);
    // All polygons given to AddPoly, in that order.
    const zCArray<zCPolygon*>& GetPolyList() const { return addedPolys; }

    // Enter (or re-enter after a move) and remove a vob or light. A light already entered is
    // re-entered only on odd render frames or when it moves with another object.
    void AddVob(zCVob* vob);
    void AdjustVob(zCVob* vob);
    void RemoveVob(zCVob* vob);

    // Name of the sector of the material under the vob (its ground polygon's), or null.
    const char* GetSectorNameVobIsIn(const zCVob* vob) const;
    zCBspBase* GetRoot();
    zCBspLeaf* FindLeaf(const zVEC3& p) { return GetRoot() ? GetRoot()->FindLeaf(p) : nullptr; }
    // The cell of the leaf that contains p, from the split planes on its way.
    zTBBox3D CalcLeafRealBBox3D(const zVEC3& p);

    void CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box);
    int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count);
    // The same for a box around the vob near: when the vob stands in one leaf and the walk from
    // the root would reach that leaf only, the walk starts there.
    void CollectVobsInBBox3DNear(zCArray<zCVob*>& out, const zTBBox3D& box, const zCVob* near);
    // The same vobs in the same order, kept in kept and found again from there while the box is
    // the same and the leafs it reached and the tree are unchanged. Valid until the next change
    // of the tree's vobs or the next call with the same kept.
    const zCArray<zCVob*>& CollectVobsInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                   zTKeptNearVobs& kept);
    int CollectPolysInBBox3DNear(const zTBBox3D& box, zCPolygon**& out, int& count, const zCVob* near);
    // The same polygons in the same order, kept in kept and given again from there while the box
    // and the level are the same. Valid until the next change of the level or call with kept.
    const zCArray<zCPolygon*>& CollectPolysInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                        zTKeptLevelPolys& kept);
    // Both of the above for one box, in one walk where both need one: what each gives on its
    // own, into its own kept list.
    const zCArray<zCVob*>& CollectVobsAndPolysInBBox3DKept(const zTBBox3D& box, const zCVob* near,
                                                           zTKeptNearVobs& keptVobs,
                                                           zTKeptLevelPolys& keptPolys);
    // The same polygons in the same order, appended to out, with nothing shared: several threads
    // may collect at once while nothing changes the tree (GetRoot called once before).
    void CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const;
    // The box collection keeping only polygons whose normal lies minAngle .. maxAngle degrees
    // from dir (the shared list, valid until the next collection).
    int CollectPolysInBBox3DAngle(const zTBBox3D& box, const zVEC3& dir, float minAngle, float maxAngle,
                                  zCPolygon**& out, int& count);
    // 1 when the segment start .. end hits a level polygon (hitPoint, hitPoly). vobList, when
    // given, is emptied and receives the vobs of the leafs the segment crosses.
    int TraceRay(const zVEC3& start, const zVEC3& end, int flags, zVEC3& hitPoint, zCPolygon*& hitPoly,
                 zCArray<zCVob*>* vobList);
    // The level part of TraceRay (same flags, same hit) with its state on the stack: no vobs, no
    // ray cache, no statistics, so several threads may trace at once while nothing changes the
    // tree (GetRoot called once before, on the main thread).
    int TraceRayLevelShared(const zVEC3& start, const zVEC3& end, int flags, zVEC3& hitPoint,
                            zCPolygon*& hitPoly) const;
    // The cache the next TraceRay uses (that trace only).
    static void SetRayCache(zCRayCache* cache);
    // The next TraceRay starts at the one leaf the vob stands in when the segment stays there
    // (the same result); cleared by that trace.
    static void SetTraceStartVob(const zCVob* near);

    // ---- the compiled block (zBspTree_File.cpp, docs/formats/compiled-bsp.md) ----
    // Writes the version word, the length, the level mesh and the tree chunks at the file's
    // position; the mesh is reordered to the tree's polygon order first. 1 when all was written.
    int SaveBIN(zCFileBIN& file);
    // Disposes the tree, then reads a block (skip: passes over it). 1 when the tree was loaded;
    // 0 when skipped or refused (logged), the tree then empty without a mesh. Always leaves the
    // file at the end of the block (or of the file, for a cut block).
    int LoadBIN(zCFileBIN& file, int skip);
    static int GetFileVersion();
    // The block's version word, from the mesh file version.
    static std::uint32_t GetBlockVersion();
    // Links the sector and portal materials ("S:A", "P:A_B") to the sectors of that name.
    void ConnectMaterialsToSectors();
    // First sector of exactly that name; null for "" or none.
    zCBspSector* GetBspSectorByName(const zSTRING& name) const;
    // The level mesh whose polygons the tree lists; the tree holds one reference.
    zCMesh* GetMesh() const { return mesh; }
    // Takes a reference to m (null: none), releasing the old mesh.
    void SetMesh(zCMesh* m);

    // Polygon runs: plain, then portals, then sector polygons (outdoor: every element, indoor:
    // leafs).
    void SortNodePolys();
    void DescribeTree() const;
    // Recomputes the planes of the polygons near a moved vertex.
    void UpdateVertexDependencies(zCVertex* vertex);
    // ---- rendering (zBspTree_Render.cpp) ----
    // One frame for the active camera: static geometry, then the gathered lights and vobs.
    // Needs an active camera with a camera vob and the renderer.
    void Render();
    // The screen box of an element (the whole screen when its centre lies within 2 of the eye).
    static zTBBox2D GetScreenBBox2D(const zCBspBase* node);
    // The screen rectangle of a polygon's transformed clipped corners.
    static zTBBox2D GetPolyScreenBBox2D(const zCPolygon* poly);
    // The fade of a portal seen from its front: its alpha (0 .. 255); 1 when the sector behind
    // is to be activated.
    static int PortalFade(const zCPolygon* portal, std::uint8_t& alpha);
    // The stationary and moving dynamic lights of a leaf into the render state's node lists.
    static void CollectNodeLights(zCBspBase* node);
    // Gathers the vobs standing on the sector's polygons that touch the screen box.
    static void AddVobsToRenderListOutdoor(zCBspLeaf* leaf, zCBspSector* sector, const zTBBox2D& box);

    // ---- light data, leaks, occluders (zBspTree_Light.cpp) ----
    // staticLightPos of every leaf from its dominant static light.
    void CalcStaticLeafLightData();
    // The unlit bit of every leaf polygon: set when no stationary dynamic light reaches it.
    void OptimizeLight();
    // Polygons whose back side lies inside the tree, painted green; 1 when any.
    int FindLeaks(zCArray<zCPolygon*>& leaks);
    // The occluder bit of every mesh polygon (outdoor levels).
    void MarkOccluderPolys();
    // Area of p's connected occluder group; its members are appended to group.
    float GetOccluderAreaRec(zCPolygon* p, zCArray<zCPolygon*>& group);

    static int GetShowPortals() { return s_showPortals; }
    static void SetShowPortals(int on) { s_showPortals = on; }
    static int s_showPortals;
    // The level editor's view of every portal; the game keeps it for the console only.
    static int s_renderAllPortals;
    // Counts every change of any tree's polygons (a polygon added, the arrays built, loaded or
    // freed, another mesh): what a vob found against the level stays valid while it stands.
    static std::uint32_t s_levelChanges;

    // Whether the tree is in its empty state (after a pending rebuild).
    int IsEmpty() {
        RebuildIfDirty();
        return numNodes == 0 && numPolys == 0;
    }

    zCBspNode* nextNodeSlot = nullptr;
    zCBspLeaf* nextLeafSlot = nullptr;
    zCBspBase* root = nullptr;
    zCPolygon** treePolys = nullptr;
    zCBspNode* nodes = nullptr;
    zCBspLeaf* leafs = nullptr;
    int numNodes = 0;
    int numLeafs = 0;
    int numPolys = 0;
    zCArray<zCVob*> renderVobs;
    zCArray<zCVobLight*> renderLights;
    zCArray<zCBspSector*> sectorList;
    zCArray<zCPolygon*> portalPolys;
    zTBspTreeMode bspTreeMode = zBSP_MODE_INDOOR;
    int lightmapped = 1;
    float vobFarClipZ = 0;
    zTPlane vobFarPlane;
    int vobFarPlaneSignbits = 0;
    int showVobBoxes = 0;
    int numLeafsRendered = 0;
    int numVobsRendered = 0;
    int renderFrameNumber = 0;
    zCPolygon** nextPolySlot = nullptr;
    int builtByBuild = 0;

    // The triangle corners (position, light, texture corner) each place of the tree's polygon
    // list was last queued with, in the list's order: a polygon neither relit nor moved since the
    // frame before is queued from here, one stream per leaf, instead of from its corners spread
    // over memory. Kept for the tree's polygons as they are (made again after a change).
    struct zTQueuedCornerCache {
        struct zTPlace {
            std::uint32_t first; // the place's first corner (the next place's: where its end)
            int stamp;           // the frame the place's corners were last taken or made
        };
        std::vector<zTPlace> places; // one more than the list's places, its first the end
        std::vector<zTQueuedCorner> corners;
        int NumPlaces() const { return places.empty() ? 0 : int(places.size()) - 1; }
        zCPolygon** polys = nullptr;
        int numPolys = -1;
        std::uint32_t levelChanges = 0;
        int lastFrame = -2;
        bool lastMoved = false; // the last frame moved vertices (waves)
    };
    zTQueuedCornerCache queuedCorners;
    // Sizes the cache for the polygon list and forgets every place not taken in the frame before.
    void PrepareQueuedCorners();
    zCMesh* mesh = nullptr; // the level mesh; one reference, released by DisposeTree

private:
    // The re-entry of a vob that stays in the same leafs, done where it stands; false (nothing
    // changed) when the leafs differ.
    bool ReenterVobInPlace(zCVob* vob);
    // CollectVobsInBBox3DKept, with CollectPolysInBBox3DKept in the same walk when polys is given.
    const zCArray<zCVob*>& CollectVobsKept(const zTBBox3D& box, const zCVob* near, zTKeptNearVobs& kept,
                                           zTKeptLevelPolys* polys);
    // The box walk from the root (zWalkBoxLeafs) reaches this leaf and no other: on a front side
    // the box lies on the plane or before it and reaches past it, on a back side it ends on the
    // plane or behind it.
    bool BoxReachesOnly(const zCBspLeaf* leaf, const zTBBox3D& box) const {
        if (!leaf || !leaf->CellUnder(root)) return false;
        const zVEC3& lo = leaf->cellLo;
        const zVEC3& hi = leaf->cellHi;
        // every comparison made: the answer is all of them, and a branch each mispredicts
        return (box.mins.x >= lo.x) & (box.mins.y >= lo.y) & (box.mins.z >= lo.z) & (box.maxs.x > lo.x) &
               (box.maxs.y > lo.y) & (box.maxs.z > lo.z) & (box.maxs.x <= hi.x) & (box.maxs.y <= hi.y) &
               (box.maxs.z <= hi.z);
    }
    // Where a box walk around the vob near starts: its one leaf when the walk from the root
    // would reach that leaf only, else the root.
    zCBspBase* BoxWalkTop(const zTBBox3D& box, const zCVob* near);
    zCBspBase* BuildRecursive(zCCBspNode* node, zCBspNode* parent);
    // Candidate neighbours of the polygon in this tree (the shared box-collection list).
    void GetPolyNeighbours(zCPolygon* poly, zCPolygon**& out, int& count);
    void RenderLightList();
    void RenderVobList();
    void RebuildIfDirty();
    void FreeArrays();
    void DisposeArrays();

    zCArray<zCPolygon*> addedPolys;
    bool polysDirty = false;
};
