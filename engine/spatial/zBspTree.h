#pragma once
// zCBspTree: the spatial tree of a level's static geometry. Every split plane is axis-aligned;
// inner nodes and leafs lie in two arrays in pre-order (a node, its front subtree, its back
// subtree), each subtree's leafs form one run of the leaf array and each element's polygons one
// run of the tree polygon list, so the tree can be filled from a file as well as built. Every
// vob and light of the world is entered in the leafs its box (a light: its range) reaches and
// lists those leafs itself. The queries keep their state in file-scope statics: main thread
// only, no query started from inside another.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zCFileBIN;
class zCMesh;
class zCPolygon;
class zCVertex;
class zCVob;
class zCVobLight;
class zCBspNode;
class zCBspLeaf;
class zCRayCache;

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
    zCArray<zCVobLight*> lightList; // every static light before every dynamic one
    int activationFrame = -1;
    std::uint16_t activationSector = 0;
    std::uint16_t polyPlueckerRefCtr = 0;
    // One normalised line per polygon edge relative to the leaf box: the last polygon first,
    // within a polygon from the last vertex down.
    zCPluecker* polyPluecker = nullptr;
    zVEC3 staticLightPos{-99, -99, -99}; // (-99, -99, -99): no static light reaches the leaf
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
};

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

    // Name of the indoor sector the vob stands in; none are made yet.
    const char* GetSectorNameVobIsIn(const zCVob*) const { return nullptr; }
    zCBspBase* GetRoot();
    zCBspLeaf* FindLeaf(const zVEC3& p) { return GetRoot() ? GetRoot()->FindLeaf(p) : nullptr; }
    // The cell of the leaf that contains p, from the split planes on its way.
    zTBBox3D CalcLeafRealBBox3D(const zVEC3& p);

    void CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box);
    int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count);
    // The box collection keeping only polygons whose normal lies minAngle .. maxAngle degrees
    // from dir (the shared list, valid until the next collection).
    int CollectPolysInBBox3DAngle(const zTBBox3D& box, const zVEC3& dir, float minAngle, float maxAngle,
                                  zCPolygon**& out, int& count);
    // 1 when the segment start .. end hits a level polygon (hitPoint, hitPoly). vobList, when
    // given, is emptied and receives the vobs of the leafs the segment crosses.
    int TraceRay(const zVEC3& start, const zVEC3& end, int flags, zVEC3& hitPoint, zCPolygon*& hitPoly,
                 zCArray<zCVob*>* vobList);
    // The cache the next TraceRay uses (that trace only).
    static void SetRayCache(zCRayCache* cache);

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
    static int GetShowPortals() { return s_showPortals; }
    static void SetShowPortals(int on) { s_showPortals = on; }
    static int s_showPortals;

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
    zCMesh* mesh = nullptr; // the level mesh; one reference, released by DisposeTree

private:
    void RebuildIfDirty();
    void FreeArrays();
    void DisposeArrays();

    zCArray<zCPolygon*> addedPolys;
    bool polysDirty = false;
};
