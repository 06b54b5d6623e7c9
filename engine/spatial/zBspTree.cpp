/*
 * Sorts vobs and polygons into a flat grid of square cells over x and z; height plays no part in
 * choosing a cell. CellRange turns a box into a range of cells and GetLeaf finds or makes the leaf
 * of one cell: an array serves cells near the origin, a map those further out, and one shared leaf
 * takes boxes that cover too many cells. A vob and its leafs refer to each other, so both sides
 * change together in AdjustVob and RemoveVob. Queries test the box entered with the vob, so a
 * moved vob needs AdjustVob before they find it at its new place.
 */
#include "engine/spatial/zBspTree.h"

#include "engine/math/zPolygon.h"
#include "engine/world/zVob.h"

#include <cmath>

namespace {
// Past this many cells a box query walks the existing leafs instead of the cell range.
constexpr long long kMaxRangeCells = 4096;
// Clamping to this keeps the cast to int in range and leaves the next number, 1000001, free to
// mark the shared leaf.
constexpr double kCellLimit = 1.0e6;
} // namespace

zCBspTree::zCBspTree(float size) : cellSize(size > 0 ? size : 250.0f), invCellSize(1.0f / cellSize) {}

// Each leaf sits in just one of the three stores, so none is deleted twice.
zCBspTree::~zCBspTree() {
    for (zCBspLeaf* leaf : dense)
        delete leaf;
    for (auto& [key, leaf] : leafs)
        delete leaf;
    delete hugeLeaf;
}

// Going through 32 bits first stops a negative z from spilling its sign into the half of x: (-1,
// 2) gives 0xFFFFFFFF00000002.
std::uint64_t zCBspTree::Key(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

void zCBspTree::CellRange(const zTBBox3D& box, int& x0, int& z0, int& x1, int& z1) const {
    auto cell = [this](float v) {
        // Rounds down, not toward zero: with cells of 250, -10 falls in cell -1 and 10 in cell 0.
        double c = std::floor(static_cast<double>(v) * invCellSize);
        if (!(c > -kCellLimit)) c = -kCellLimit; // also NaN
        if (c > kCellLimit) c = kCellLimit;
        return static_cast<int>(c);
    };
    x0 = cell(box.mins.x);
    z0 = cell(box.mins.z);
    x1 = cell(box.maxs.x);
    z1 = cell(box.maxs.z);
}

zCBspLeaf* zCBspTree::GetLeaf(int x, int z, bool create) {
    if (x == static_cast<int>(kCellLimit) + 1) {
        if (!hugeLeaf && create) hugeLeaf = new zCBspLeaf;
        return hugeLeaf;
    }
    // Shifts the cell so that negative coordinates near the origin also give valid array
    // positions.
    const int dx = x + kDenseHalf, dz = z + kDenseHalf;
    if (dx >= 0 && dx < kDenseSide && dz >= 0 && dz < kDenseSide) {
        if (dense.empty()) {
            if (!create) return nullptr;
            dense.assign(static_cast<std::size_t>(kDenseSide) * kDenseSide, nullptr);
        }
        zCBspLeaf*& slot = dense[static_cast<std::size_t>(dx) * kDenseSide + dz];
        if (!slot && create) slot = new zCBspLeaf;
        return slot;
    }
    auto it = leafs.find(Key(x, z));
    if (it != leafs.end()) return it->second;
    if (!create) return nullptr;
    zCBspLeaf* leaf = new zCBspLeaf;
    leafs.emplace(Key(x, z), leaf);
    return leaf;
}

// Walks the vob's own leaf list, so no grid search is needed and a stale box does no harm. Leafs
// left empty stay allocated.
void zCBspTree::RemoveVob(zCVob* vob) {
    if (!vob) return;
    for (zCBspLeaf* leaf : vob->leafList) {
        const int at = leaf->leafVobList.Search(vob);
        if (at < 0) continue;
        // The two lists run in parallel; both must lose the same index.
        leaf->leafVobList.RemoveIndex(at);
        leaf->leafVobEntries.RemoveIndex(at);
    }
    vob->leafList.EmptyList();
}

void zCBspTree::AdjustVob(zCVob* vob) {
    if (!vob) return;
    RemoveVob(vob);
    const zTBBox3D& box = vob->GetBBox3DWorld();
    // A box inverted in x or z leaves the vob out of the tree.
    if (box.mins.x > box.maxs.x || box.mins.z > box.maxs.z) return;
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    // 64 x 64 cells still fit the limit, 65 x 64 do not. The 64-bit product matters because
    // clamped ranges can exceed an int.
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells) {
        // A huge vob goes into one shared leaf that every query visits.
        x0 = x1 = z0 = z1 = static_cast<int>(kCellLimit) + 1;
    }
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            zCBspLeaf* leaf = GetLeaf(x, z, true);
            leaf->leafVobList.InsertEnd(vob);
            leaf->leafVobEntries.InsertEnd(zCBspLeaf::zTVobEntry{box, x0, z0});
            vob->leafList.InsertEnd(leaf);
        }
}

void zCBspTree::AddPoly(zCPolygon* poly) {
    if (!poly) return;
    // The position in allPolys also indexes polyStamp, so the two must grow together.
    const int index = allPolys.GetNum();
    allPolys.InsertEnd(poly);
    polyStamp.push_back(0);
    const zTBBox3D box = poly->GetBBox3D();
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells)
        x0 = x1 = z0 = z1 = static_cast<int>(kCellLimit) + 1;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            zCBspLeaf* leaf = GetLeaf(x, z, true);
            leaf->polyList.InsertEnd(poly);
            leaf->polyIndex.InsertEnd(index);
        }
}

template <class F> void zCBspTree::ForLeafsInBox(const zTBBox3D& box, F visit) {
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    // On this path leafs outside the box are visited too.
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells) {
        for (zCBspLeaf* leaf : dense)
            if (leaf) visit(leaf);
        for (auto& [key, leaf] : leafs)
            visit(leaf);
    } else {
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                if (zCBspLeaf* leaf = GetLeaf(x, z, false)) visit(leaf);
    }
    if (hugeLeaf) visit(hugeLeaf);
}

// Appends to out without emptying it; boxes that merely touch count as overlapping.
void zCBspTree::CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) {
    ++collectStamp;
    auto overlaps = [&box](const zTBBox3D& b) {
        return b.maxs.x >= box.mins.x && b.mins.x <= box.maxs.x && b.maxs.y >= box.mins.y &&
               b.mins.y <= box.maxs.y && b.maxs.z >= box.mins.z && b.mins.z <= box.maxs.z;
    };
    auto take = [&](zCVob* v) {
        v->lastCollectStamp = collectStamp;
        out.InsertEnd(v);
    };
    int qx0, qz0, qx1, qz1;
    CellRange(box, qx0, qz0, qx1, qz1);
    if ((static_cast<long long>(qx1) - qx0 + 1) * (static_cast<long long>(qz1) - qz0 + 1) > kMaxRangeCells) {
        // A huge query walks every leaf; the stamp keeps each vob once.
        auto visit = [&](zCBspLeaf* leaf) {
            for (int i = 0; i < leaf->leafVobList.GetNum(); ++i) {
                zCVob* v = leaf->leafVobList[i];
                if (overlaps(leaf->leafVobEntries[i].box) && v->lastCollectStamp != collectStamp) take(v);
            }
        };
        for (zCBspLeaf* leaf : dense)
            if (leaf) visit(leaf);
        for (auto& [key, leaf] : leafs)
            visit(leaf);
        if (hugeLeaf) visit(hugeLeaf);
        return;
    }
    for (int x = qx0; x <= qx1; ++x)
        for (int z = qz0; z <= qz1; ++z) {
            zCBspLeaf* leaf = GetLeaf(x, z, false);
            if (!leaf) continue;
            for (int i = 0; i < leaf->leafVobList.GetNum(); ++i) {
                // With a vob from cell 2 and a query from cell 3, the larger start is 3, so only
                // the leaf at 3 reports it.
                const zCBspLeaf::zTVobEntry& e = leaf->leafVobEntries[i];
                if (!overlaps(e.box)) continue;
                // A vob in several leafs counts in the first of its leafs inside the query.
                if (x != (e.cellX > qx0 ? e.cellX : qx0) || z != (e.cellZ > qz0 ? e.cellZ : qz0)) continue;
                take(leaf->leafVobList[i]);
            }
        }
    // Vobs here have a single entry, so no duplicate check is needed.
    if (hugeLeaf)
        for (int i = 0; i < hugeLeaf->leafVobList.GetNum(); ++i)
            if (overlaps(hugeLeaf->leafVobEntries[i].box)) take(hugeLeaf->leafVobList[i]);
}

// Returns candidates by cell, without testing each polygon against the box. out points into
// polyScratch, which the next call empties.
int zCBspTree::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) {
    polyScratch.EmptyList();
    ++collectStamp;
    ForLeafsInBox(box, [&](zCBspLeaf* leaf) {
        for (int i = 0; i < leaf->polyList.GetNum(); ++i) {
            std::uint32_t& s = polyStamp[static_cast<std::size_t>(leaf->polyIndex[i])];
            if (s == collectStamp) continue;
            s = collectStamp;
            polyScratch.InsertEnd(leaf->polyList[i]);
        }
    });
    out = polyScratch.GetArray();
    count = polyScratch.GetNum();
    return count > 0;
}
