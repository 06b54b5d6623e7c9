// The neighbour search of the vertex normals through the spatial tree.
#include "engine/world/spatial/zBspPolyQuery.h"

#include "engine/world/spatial/zBspTree_BoxWalk.h"
#include "engine/world/spatial/zLightmapGen.h"

#include <algorithm>
#include <utility>

// Builds an index from vertices to the polygons of each leaf, and answers which polygons near a
// box share corners with a given one. The constructor lays all leaves out in two flat arrays,
// polygons and sorted vertex keys, in two parallel passes with a running sum between them.
// CollectSharersInBBox3DShared then finds each corner by binary search within a leaf's key range.
// The index is a snapshot: changing a leaf's polygon list or a polygon's vertices afterwards makes
// it stale.
zCBspPolyQuery::zCBspPolyQuery(zCBspTree& t) : tree(t) {
    const int numLeafs = tree.leafs && tree.root ? tree.numLeafs : 0;
    // every leaf counted, then placed, then filled and sorted
    firstKey.assign(static_cast<std::size_t>(numLeafs) + 1, 0);
    std::vector<std::uint32_t> firstPoly(static_cast<std::size_t>(numLeafs) + 1, 0);
    zStaticLightJobs::ParallelFor(numLeafs, [&](int begin, int end) {
        for (int l = begin; l < end; ++l) {
            const zCBspLeaf& leaf = tree.leafs[l];
            std::size_t numKeys = 0;
            std::uint32_t kept = 0;
            for (int i = 0; i < leaf.numPolys; ++i)
                if (const zCPolygon* p = leaf.polyList[i]; p && p->flags.portalType == 0) {
                    ++kept;
                    numKeys += static_cast<std::size_t>(std::max(p->GetNumPolyVert(), 0));
                }
            // Counts go one slot up, so the running sum turns slot l into the start of leaf l and
            // slot l + 1 into its end. Each leaf writes only its own slot, so the parallel slices
            // need no lock.
            firstKey[static_cast<std::size_t>(l) + 1] = numKeys;
            firstPoly[static_cast<std::size_t>(l) + 1] = kept;
        }
    });
    // Key counts of 12, 0 and 7 become 0, 12, 12, 19: the empty leaf gets an empty range and the
    // last entry is the total.
    for (std::size_t l = 1; l < firstKey.size(); ++l) {
        firstKey[l] += firstKey[l - 1];
        firstPoly[l] += firstPoly[l - 1];
    }
    polys.reset(new const zCPolygon*[firstPoly.back()]);
    keys.reset(new zTKey[firstKey.back()]);
    zStaticLightJobs::ParallelFor(numLeafs, [&](int begin, int end) {
        for (int l = begin; l < end; ++l) {
            const zCBspLeaf& leaf = tree.leafs[l];
            std::uint32_t at = firstPoly[static_cast<std::size_t>(l)];
            zTKey* key = keys.get() + firstKey[static_cast<std::size_t>(l)];
            zTKey* const first = key;
            for (int i = 0; i < leaf.numPolys; ++i)
                if (const zCPolygon* p = leaf.polyList[i]; p && p->flags.portalType == 0) {
                    polys[at] = p;
                    for (int k = 0; k < p->GetNumPolyVert(); ++k)
                        *key++ = {p->vertex[k], at};
                    ++at;
                }
            // The binary search in CollectSharersInBBox3DShared depends on this order, with equal
            // vertices side by side.
            std::sort(first, key);
        }
    });
    laidOut = numLeafs > 0 && AllLeafsLaidOut(tree.root);
}

void zCBspPolyQuery::CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& polys, int& numPolys) {
    polys = nullptr;
    numPolys = 0;
    // A failed query may have left a count behind, so it is reset to 0.
    if (!tree.CollectPolysInBBox3D(box, polys, numPolys)) numPolys = 0;
}

void zCBspPolyQuery::CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const {
    tree.CollectPolysInBBox3DShared(box, out);
}

// The leaves the tree's own box query reads, of those whose box the box meets; in each, the
// polygons at the corners in the leaf's order.
void zCBspPolyQuery::CollectSharersInBBox3DShared(const zTBBox3D& box, const zCPolygon* poly,
                                                  std::vector<zTSharer>& out) const {
    const int n = poly->GetNumPolyVert();
    // Keeps its capacity between calls and is separate for each thread, so concurrent queries do
    // not share it. It is cleared for each leaf.
    thread_local std::vector<std::pair<std::uint32_t, std::uint64_t>> hits;
    zWalkBoxLeafs(tree.root, box, [&](const zCBspBase* leaf) {
        if (leaf->numPolys <= 0 || !leaf->bbox3D.IsIntersecting(box)) return true;
        // The leaf's number comes from its position in tree.leafs, so a leaf stored elsewhere
        // would index outside firstKey; AllLeafsLaidOut tests for that.
        const std::size_t l = static_cast<std::size_t>(static_cast<const zCBspLeaf*>(leaf) - tree.leafs);
        const zTKey* first = keys.get() + firstKey[l];
        const zTKey* last = keys.get() + firstKey[l + 1];
        hits.clear();
        for (int c = 0; c < n; ++c) {
            const zCVertex* v = poly->vertex[c];
            // Polygon index 0 is the lowest possible, so the search lands on the first key of this
            // vertex.
            const zTKey* k = std::lower_bound(first, last, zTKey{v, 0});
            // Each corner has its own bit in a 64-bit mask, so poly may have at most 64 corners.
            for (; k != last && k->vertex == v; ++k)
                hits.emplace_back(k->poly, std::uint64_t(1) << c);
        }
        // Brings the hits of one polygon together and restores the leaf's order, since indices
        // were given out in list order.
        std::sort(hits.begin(), hits.end());
        // Merges the hits per polygon: (5, 1), (5, 4) and (9, 2) give polygon 5 the mask 5,
        // corners 0 and 2, and polygon 9 the mask 2. A polygon listed in several leaves is added
        // once for each, and out is not cleared.
        for (std::size_t i = 0; i < hits.size();) {
            const std::uint32_t at = hits[i].first;
            std::uint64_t corners = 0;
            for (; i < hits.size() && hits[i].first == at; ++i)
                corners |= hits[i].second;
            if (polys[at] != poly) out.push_back({polys[at], corners});
        }
        return true;
    });
}

void zCBspPolyQuery::ForSlices(int count, const std::function<void(int begin, int end)>& fn) const {
    zStaticLightJobs::ParallelFor(count, fn);
}

// Whether every leaf under n is one of the tree's laid out leaves.
bool zCBspPolyQuery::AllLeafsLaidOut(const zCBspBase* n) const {
    if (!n) return true;
    if (n->IsLeaf()) {
        const auto* leaf = static_cast<const zCBspLeaf*>(n);
        // firstKey has one entry more than there are leaves, hence the minus one.
        return leaf >= tree.leafs && leaf < tree.leafs + (static_cast<std::ptrdiff_t>(firstKey.size()) - 1);
    }
    const auto* node = static_cast<const zCBspNode*>(n);
    return AllLeafsLaidOut(node->front) && AllLeafsLaidOut(node->back);
}
