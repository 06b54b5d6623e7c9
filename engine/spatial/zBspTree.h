#pragma once
// zCBspTree: the spatial index of a world's vobs and level polygons, as the vob uses it
// (re-sorting a moved vob, taking it out, collecting vobs and polygons in a box). This stand-in
// sorts into the cells of a uniform grid on the x/z plane, each cell a leaf; the compiled tree
// of the level replaces the grid without changing these calls. Main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class zCPolygon;
class zCVob;

// One leaf: the vobs and polygons sorted into it.
class zCBspLeaf {
public:
    // Beside each listed vob: its box and first cell when it was sorted in, so that box queries
    // need not touch the vob itself.
    struct zTVobEntry {
        zTBBox3D box;
        int cellX, cellZ;
    };
    zCArray<zCVob*> leafVobList;
    zCArray<zTVobEntry> leafVobEntries;
    zCArray<zCPolygon*> polyList;
    zCArray<int> polyIndex; // each polygon's place in the tree's list, beside polyList
};

// The part of the tree that answers box queries (the root node).
class zCBspBase {
public:
    virtual ~zCBspBase() = default;
    // Appends every vob in the leafs the box touches, each once (vob collection stamp).
    virtual void CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) = 0;
    // The level polygons in the leafs the box touches, each once; out points into storage the
    // tree keeps until the next call. Returns count > 0.
    virtual int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) = 0;
};

class zCBspTree : public zCBspBase {
public:
    explicit zCBspTree(float cellSize = 250.0f);
    ~zCBspTree() override;
    zCBspTree(const zCBspTree&) = delete;
    zCBspTree& operator=(const zCBspTree&) = delete;

    // Re-sorts the vob into the leafs that its box touches (its leafList is rewritten).
    void AdjustVob(zCVob* vob);
    // Takes the vob out of all leafs.
    void RemoveVob(zCVob* vob);
    // Adds a level polygon (not owned) to the leafs its box touches.
    void AddPoly(zCPolygon* poly);
    // Name of the indoor sector the vob stands in; the grid has none.
    const char* GetSectorNameVobIsIn(const zCVob*) const { return nullptr; }
    zCBspBase* GetRoot() { return this; }

    // Mode of the level: 0 indoor, 1 outdoor (lighting lifts the ground colour outdoors).
    int bspTreeMode = 0;

    void CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) override;
    int CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) override;
    // All level polygons, in insertion order.
    const zCArray<zCPolygon*>& GetPolyList() const { return allPolys; }

private:
    static std::uint64_t Key(int x, int z);
    void CellRange(const zTBBox3D& box, int& x0, int& z0, int& x1, int& z1) const;
    zCBspLeaf* GetLeaf(int x, int z, bool create);
    template <class F> void ForLeafsInBox(const zTBBox3D& box, F visit);

    // Cells near the origin sit in a flat table, the rest in the map.
    static constexpr int kDenseHalf = 128;
    static constexpr int kDenseSide = 2 * kDenseHalf;

    float cellSize;
    float invCellSize;
    std::vector<zCBspLeaf*> dense; // kDenseSide^2, made on first use
    zCBspLeaf* hugeLeaf = nullptr; // vobs too large for the cell range
    std::unordered_map<std::uint64_t, zCBspLeaf*> leafs;
    zCArray<zCPolygon*> allPolys;
    zCArray<zCPolygon*> polyScratch;
    std::uint32_t collectStamp = 0;
    std::vector<std::uint32_t> polyStamp; // per polygon of allPolys
};
