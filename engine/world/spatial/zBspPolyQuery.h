#pragma once
// The spatial tree as the vertex normals find a polygon's neighbours through it.
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Made after GetRoot, used while the tree stays as it is. Every leaf's level polygons are
// indexed once by their corners, so that the search looks up the polygons at a corner instead of
// reading every polygon of every leaf it reaches.
class zCBspPolyQuery : public zCMeshPolyQuery {
public:
    explicit zCBspPolyQuery(zCBspTree& t);
    void CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& polys, int& numPolys) override;
    bool CanCollectShared() const override { return true; }
    void CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const override;
    bool CanCollectSharers() const override { return laidOut; }
    void CollectSharersInBBox3DShared(const zTBBox3D& box, const zCPolygon* poly,
                                      std::vector<zTSharer>& out) const override;
    // On the static lighting's worker threads.
    void ForSlices(int count, const std::function<void(int begin, int end)>& fn) const override;

private:
    struct zTKey {
        const zCVertex* vertex;
        std::uint32_t poly; // place in polys
        bool operator<(const zTKey& o) const {
            return vertex != o.vertex ? std::less<const zCVertex*>()(vertex, o.vertex) : poly < o.poly;
        }
    };
    bool AllLeafsLaidOut(const zCBspBase* n) const;

    zCBspTree& tree;
    bool laidOut = false;
    std::vector<std::size_t> firstKey; // by leaf: its first key; one more at the end
    // Left unset when made: they are written (and their pages first touched) on the worker threads.
    std::unique_ptr<const zCPolygon*[]> polys; // the leaves' level polygons, leaf after leaf
    std::unique_ptr<zTKey[]> keys;             // by leaf: its polygons' corners, sorted
};
