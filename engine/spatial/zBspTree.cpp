#include "engine/spatial/zBspTree.h"

#include "engine/math/zPolygon.h"
#include "engine/world/zVob.h"

#include <cmath>

namespace {
// Past this many cells a box query walks the existing leafs instead of the cell range.
constexpr long long kMaxRangeCells = 4096;
constexpr double kCellLimit = 1.0e6;
} // namespace

zCBspTree::zCBspTree(float size) : cellSize(size > 0 ? size : 1000.0f) {}

zCBspTree::~zCBspTree() {
    for (auto& [key, leaf] : leafs) delete leaf;
}

std::uint64_t zCBspTree::Key(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

void zCBspTree::CellRange(const zTBBox3D& box, int& x0, int& z0, int& x1, int& z1) const {
    auto cell = [this](float v) {
        double c = std::floor(static_cast<double>(v) / cellSize);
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
    auto it = leafs.find(Key(x, z));
    if (it != leafs.end()) return it->second;
    if (!create) return nullptr;
    zCBspLeaf* leaf = new zCBspLeaf;
    leafs.emplace(Key(x, z), leaf);
    return leaf;
}

void zCBspTree::RemoveVob(zCVob* vob) {
    if (!vob) return;
    for (zCBspLeaf* leaf : vob->leafList) leaf->leafVobList.Remove(vob);
    vob->leafList.EmptyList();
}

void zCBspTree::AdjustVob(zCVob* vob) {
    if (!vob) return;
    RemoveVob(vob);
    const zTBBox3D& box = vob->GetBBox3DWorld();
    if (box.mins.x > box.maxs.x || box.mins.z > box.maxs.z) return;
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells) {
        // A huge vob goes into one shared leaf that every query visits.
        x0 = x1 = z0 = z1 = static_cast<int>(kCellLimit) + 1;
    }
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            zCBspLeaf* leaf = GetLeaf(x, z, true);
            leaf->leafVobList.InsertEnd(vob);
            vob->leafList.InsertEnd(leaf);
        }
}

void zCBspTree::AddPoly(zCPolygon* poly) {
    if (!poly) return;
    allPolys.InsertEnd(poly);
    const zTBBox3D box = poly->GetBBox3D();
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells)
        x0 = x1 = z0 = z1 = static_cast<int>(kCellLimit) + 1;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) GetLeaf(x, z, true)->polyList.InsertEnd(poly);
}

void zCBspTree::CollectVobsInBBox3D(zCArray<zCVob*>& out, const zTBBox3D& box) {
    ++collectStamp;
    auto visit = [&](zCBspLeaf* leaf) {
        for (zCVob* v : leaf->leafVobList) {
            if (v->lastCollectStamp == collectStamp) continue;
            v->lastCollectStamp = collectStamp;
            if (v->GetBBox3DWorld().IsIntersecting(box)) out.InsertEnd(v);
        }
    };
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells) {
        for (auto& [key, leaf] : leafs) visit(leaf);
        return;
    }
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            if (zCBspLeaf* leaf = GetLeaf(x, z, false)) visit(leaf);
    const int huge = static_cast<int>(kCellLimit) + 1;
    if (zCBspLeaf* leaf = GetLeaf(huge, huge, false)) visit(leaf);
}

int zCBspTree::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& count) {
    polyScratch.EmptyList();
    ++collectStamp;
    auto visit = [&](zCBspLeaf* leaf) {
        for (zCPolygon* p : leaf->polyList) {
            std::uint32_t& s = polyStamp[p];
            if (s == collectStamp) continue;
            s = collectStamp;
            polyScratch.InsertEnd(p);
        }
    };
    int x0, z0, x1, z1;
    CellRange(box, x0, z0, x1, z1);
    if ((static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(z1) - z0 + 1) > kMaxRangeCells) {
        for (auto& [key, leaf] : leafs) visit(leaf);
    } else {
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                if (zCBspLeaf* leaf = GetLeaf(x, z, false)) visit(leaf);
        const int huge = static_cast<int>(kCellLimit) + 1;
        if (zCBspLeaf* leaf = GetLeaf(huge, huge, false)) visit(leaf);
    }
    out = polyScratch.GetArray();
    count = polyScratch.GetNum();
    return count > 0;
}
