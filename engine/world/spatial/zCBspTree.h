#pragma once
// zCCBspTree: the construction tree a level is compiled through before it becomes the runtime
// zCBspTree. Cells are halved at the middle of one axis (indoor: the longest of x, y, z; outdoor:
// x or z) and polygons are never cut: a polygon that straddles a plane is listed whole in every
// child cell it really reaches. The builder also makes the outdoor sectors from portal materials
// (zCBspTree_Sectors.cpp) and, when its portalize setting is switched on directly, the portals
// between its leafs (zCBspTree_Portals.cpp). Main thread only: the build and the queries keep
// their state in file-scope statics.

#include "engine/base/zContainer.h"
#include "engine/base/zMemPool.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/spatial/zBspTree.h"

#include <vector>

class zCMesh;
class zCCBspTree;

// One listing of a polygon in a node; the polygon belongs to the builder mesh.
struct zTPolyNode {
    zCPolygon* poly = nullptr;
    zTPolyNode* next = nullptr;
    int onSplitPlane = 0;        // 1 once the polygon lay on a splitting plane
    std::uint8_t insideCell = 1; // 0 once found straddling a splitting plane
};

class zCCBspNode {
public:
    explicit zCCBspNode(zCCBspNode* parentNode = nullptr) : parent(parentNode) {}
    // Frees the list elements and deletes both subtrees.
    ~zCCBspNode();
    zCCBspNode(const zCCBspNode&) = delete;
    zCCBspNode& operator=(const zCCBspNode&) = delete;

    int IsLeaf() const { return !front && !back; }

    // The recursion of zCCBspTree::BuildTree (reads the settings of the tree being built).
    void BuildTree(int depth);
    // The axis plane halving the cell (sets cellBBox3D from the parent's cell first).
    void SelectPlaneOctree(const zCCBspTree& tree, zTPlane& plane, int depth);
    // The scored polygon-plane choice; node null: no candidate (the node stays a leaf).
    void SelectPlane(zTPlane& plane, zTPolyNode*& node, int& flag);
    // Which halves of the cell a straddling polygon reaches: 0 front, 1 back, 3 both.
    int ClassifyPolyToNode2(const zCPolygon* poly) const;
    // The segment clipped to the node's cell against its plane: -1 outside the cell, 0 front,
    // 1 back, 3 both.
    int ClassifyRayToNode(zVEC3 a, zVEC3 b) const;
    // A new element (onSplitPlane 0, insideCell 1) at the head.
    void AddPoly(zCPolygon* poly);
    // Moves the element (of this node's list) to the head of the front child's list.
    void PushPolyFront(zTPolyNode* element);
    // Unlinks and frees the first element of the polygon; nothing when absent.
    void RemovePoly(zCPolygon* poly);
    // Every vertex lies in the node's cell (0.001 tolerance).
    int DoesNodeContainPoly(const zCPolygon* poly) const;
    void CalcBBox3D();
    void CalcSubtreeBBox3D();
    void CalcSubtreeBBox3DCell();
    // Merges sibling leafs with equal counts and boxes; returns the number of merges.
    int OutdoorKillRedundantLeafs();
    int CountNodes() const;
    int CountLeafs() const;
    int CountPolys() const;
    void CountDepth(int& max, int& min, int& avg) const;
    void DescribeTree(int indent) const;

    // Queries for the sector creation. The result points into a shared list valid until the
    // next collection; 1 when it is not empty.
    int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count);
    // 1 when the segment hits (poly null: it ended beside a missing child); hit starts as end.
    int TraceRay(const zVEC3& start, const zVEC3& end, zCPolygon*& poly, zVEC3* hit = nullptr);

    // ---- builder portals (zCBspTree_Portals.cpp); the pass runs on the root ----
    void Portalize();
    void EnumeratePortals();
    class zCPortal* SplitPortalByAllPortals(class zCPortal* portal);
    void SplitPortals();
    void ClassifyPortals();
    // Number of portal elements of the subtree; inconsistencies are logged as warnings.
    int CheckPortalConsistency();

    zTPlane plane;
    zCCBspNode* front = nullptr;
    zCCBspNode* back = nullptr;
    zCCBspNode* parent = nullptr;
    zTBBox3D bbox3D{};
    zTBBox3D cellBBox3D{};
    zCList2<zTPolyNode> polyList;

private:
    void CollectRec(const zTBBox3D& box);
    int RayIntersectionOctree(const zVEC3& start, const zVEC3& end, zVEC3& hit);
    void CountDepthRec(int depth, int& max, int& min, long long& sum) const;
    zCCBspNode* CreateFront();
    zCCBspNode* CreateBack();
};

// A portal between two builder leafs: a polygon with the nodes on its two sides.
class zCPortal : public zCPolygon {
public:
    zCPortal();
    // The square of half-width 10000 in the plane with the portal dummy material.
    zCPortal(const zTPlane& plane, zCMesh* mesh);
    // Delete a portal through its own type (the polygon's destructor is not virtual).
    ~zCPortal();
    zCPortal(const zCPortal&) = delete;
    zCPortal& operator=(const zCPortal&) = delete;
    // Whether p is a living portal (builder lists hold portals beside mesh polygons).
    static bool IsPortal(const zCPolygon* p);
    void Init();
    // Takes the portal out of the lists of both its nodes.
    void RemoveFromBsp();
    // The material all builder portals share ("Z_PORTALDUMMYMAT"), made on first use.
    static class zCMaterial* GetDummyMaterial();

    zCCBspNode* frontNode = nullptr;
    zCCBspNode* backNode = nullptr;
    int index = -1;
};

// A portal of an indoor level with its twin, the polygons around it and the sectors on its sides
// (between zCBspTree::PreprocessIndoorPortals and PostprocessIndoorPortals).
class zCBuildPortal {
public:
    zCPolygon* portalPoly = nullptr;
    zCPolygon* portalPolyBack = nullptr;
    zCArray<zCPolygon*> borderPolys;
    zCArray<zCPolygon*> polyBucket[2];
    zCArray<zCBuildPortal*> portalBucket[2];
    zCBspSector* sector[2] = {nullptr, nullptr};
};

class zCCBspTree {
public:
    // An empty root, a new empty builder mesh, indoor mode.
    zCCBspTree();
    // Releases the mesh; the sectors still listed are not destroyed (the runtime tree owns them
    // once it took them over).
    ~zCCBspTree();
    zCCBspTree(const zCCBspTree&) = delete;
    zCCBspTree& operator=(const zCCBspTree&) = delete;

    void SetBspTreeMode(const zTBspTreeMode& mode);
    zTBspTreeMode GetBspTreeMode() const { return bspTreeMode; }
    // Merges the mesh's polygons into the builder mesh through the matrix (identity without).
    void AddMesh(zCMesh* mesh);
    void AddMesh(zCMesh* mesh, const zMAT4& trafo);
    // Builds the node tree over every builder-mesh polygon; run on an empty tree.
    void BuildTree(float optimize);
    // Deletes the node tree with its portals; the mesh and the sectors stay.
    void DeleteTree();

    // ---- sectors (zCBspTree_Sectors.cpp) ----
    // The outdoor sectors from the portal materials, with their polygons flooded. Returns 0 (the
    // compile must fail) when a sector's portals all face away from it; the error is logged.
    int CreateBspSectors();
    void MarkGhostOccluder();
    // Candidate neighbours of the polygon (the shared collection list).
    void GetPolyNeighbours(zCPolygon* poly, zCPolygon**& out, int& count);
    zCBspSector* GetBspSectorByName(const zSTRING& name) const;

    zCMesh* GetMesh() const { return mesh; }

    // Statistics of the last BuildTree.
    static int s_numSplits;
    static int s_numNodesVisited;
    static int s_numPortalLeafs;
    // The tree whose BuildTree runs or ran last.
    static zCCBspTree* s_currentBuildTree;

    zCCBspNode rootNode;
    zCMesh* mesh = nullptr;
    zTBspTreeMode bspTreeMode = zBSP_MODE_INDOOR;
    zCArray<zCBspSector*> sectorList;
    int spanningPolyMode = 2;
    int splitStrategy = 1;
    float candidateFraction = 1.0f;
    float weightBalance = 0.6f;
    float weightSplit = 0.2f;
    float weightPlanar = 0.2f;
    int portalize = 0;
    // Corners made while portals are cut (owned, freed with the tree).
    std::vector<zCVertex*> portalVerts;
};
