#pragma once
// Test support for the spatial tree: polygons with their own corners, trees laid out by hand
// (one split plane, or a 2 x 2 grid of leafs), and vobs and lights with a given world box.

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

#include <memory>
#include <vector>

namespace spatialtest {

// Owns polygons and their corners.
struct PolyStore {
    // The corners in order (front side by their winding, as the mesh code has it).
    zCPolygon* Add(std::initializer_list<zVEC3> corners, zCMaterial* material = nullptr);
    // A square of half size h at height y around (x, z), facing up.
    zCPolygon* Floor(float x, float z, float y, float h, zCMaterial* material = nullptr);
    // A square in the plane x = const facing -x (towards a viewer at smaller x).
    zCPolygon* WallX(float x, float y, float z, float h);
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

// One node splitting along axis at d: front leaf (index 0) gets the front polygons, back leaf
// (index 1) the back ones; leaf boxes are the halves of the given box.
void MakeSplitTree(zCBspTree& tree, int axis, float d, const zTBBox3D& box,
                   const std::vector<zCPolygon*>& front, const std::vector<zCPolygon*>& back);
// Root splits x at 0, both children split z at 0: leafs in pre-order (+x+z, +x-z, -x+z, -x-z).
void MakeGridTree(zCBspTree& tree, const zTBBox3D& box);

zTBBox3D Box(const zVEC3& mins, const zVEC3& maxs);

// A vob (one reference, not in a world) with the given world box.
zCVob* BoxVob(const zTBBox3D& box);
// A light at p with range r; plain unless lensFlare is set.
zCVobLight* Light(const zVEC3& p, float r, bool isStatic, zCObject* lensFlare = nullptr);

} // namespace spatialtest
