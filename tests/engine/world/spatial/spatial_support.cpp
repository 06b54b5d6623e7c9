/*
 * Lays out small spatial trees by hand, with known planes, boxes and leaf order, and makes
 * polygons, vobs and lights for tests. The tree makers take storage from AllocTree and link nodes
 * and leafs themselves instead of running a build. Leafs draw their polygon slots from the tree's
 * shared nextPolySlot cursor, so the order of filling them fixes the layout.
 */
#include "tests/engine/world/spatial/spatial_support.h"

namespace spatialtest {

zCPolygon* PolyStore::Add(std::initializer_list<zVEC3> corners, zCMaterial* material) {
    polys.push_back(std::make_unique<zCPolygon>());
    zCPolygon* p = polys.back().get();
    p->AllocVerts(static_cast<int>(corners.size()));
    int i = 0;
    for (const zVEC3& c : corners) {
        verts.push_back(std::make_unique<zCVertex>(c));
        p->SetVertex(i++, verts.back().get());
    }
    p->CalcNormal();
    if (material) p->SetMaterial(material);
    return p;
}

zCPolygon* PolyStore::Floor(float x, float z, float y, float h, zCMaterial* material) {
    return Add(
        {zVEC3(x - h, y, z + h), zVEC3(x - h, y, z - h), zVEC3(x + h, y, z - h), zVEC3(x + h, y, z + h)},
        material);
}

zCPolygon* PolyStore::WallX(float x, float y, float z, float h) {
    zCPolygon* p =
        Add({zVEC3(x, y - h, z - h), zVEC3(x, y + h, z - h), zVEC3(x, y + h, z + h), zVEC3(x, y - h, z + h)});
    // A rebuild drops only the polygon; the first four corners stay in verts, so do not count on
    // four corners per polygon.
    if (p->GetPlane().normal.x > 0) {
        // Wound the other way: rebuild facing -x.
        polys.pop_back();
        p = Add(
            {zVEC3(x, y - h, z + h), zVEC3(x, y + h, z + h), zVEC3(x, y + h, z - h), zVEC3(x, y - h, z - h)});
    }
    return p;
}

zTBBox3D Box(const zVEC3& mins, const zVEC3& maxs) {
    zTBBox3D b;
    b.mins = mins;
    b.maxs = maxs;
    return b;
}

namespace {
// Moves the shared cursor past the slots it fills, so AllocTree must have reserved enough. Without
// polygons the leaf's list and count stay untouched.
void FillLeaf(zCBspTree& tree, zCBspLeaf& leaf, zCBspNode* parent, const zTBBox3D& box,
              const std::vector<zCPolygon*>& polys) {
    leaf.parent = parent;
    leaf.bbox3D = box;
    if (!polys.empty()) {
        leaf.polyList = tree.nextPolySlot;
        leaf.numPolys = static_cast<int>(polys.size());
        for (zCPolygon* p : polys)
            *tree.nextPolySlot++ = p;
    }
}
// The normal points up the axis, so the front side has the larger coordinates. The sign bits come
// last because they depend on the normal.
void SetPlane(zCBspNode& n, int axis, float d) {
    n.plane.distance = d;
    n.plane.normal = zVEC3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    n.CalcPlaneSignbits();
}
} // namespace

void MakeSplitTree(zCBspTree& tree, int axis, float d, const zTBBox3D& box,
                   const std::vector<zCPolygon*>& front, const std::vector<zCPolygon*>& back) {
    tree.AllocTree(1, 2, static_cast<int>(front.size() + back.size()));
    zCBspNode& n = tree.nodes[0];
    SetPlane(n, axis, d);
    n.bbox3D = box;
    zTBBox3D fb = box, bb = box;
    // d has to lie within the box: splitting x 0..300 at 100 gives a front leaf of 100..300 and a
    // back leaf of 0..100.
    fb.mins[axis] = d;
    bb.maxs[axis] = d;
    FillLeaf(tree, tree.leafs[0], &n, fb, front);
    FillLeaf(tree, tree.leafs[1], &n, bb, back);
    n.front = &tree.leafs[0];
    n.back = &tree.leafs[1];
    n.leafList = tree.leafs;
    n.numLeafs = 2;
    n.numPolys = tree.numPolys;
    n.polyList = tree.numPolys ? tree.treePolys : nullptr;
    tree.root = &n;
}

// The box must reach across 0 in x and z, or a half ends up with mins above maxs.
void MakeGridTree(zCBspTree& tree, const zTBBox3D& box) {
    tree.AllocTree(3, 4, 0);
    zCBspNode& r = tree.nodes[0];
    SetPlane(r, 0, 0);
    r.bbox3D = box;
    r.leafList = tree.leafs;
    r.numLeafs = 4;
    for (int side = 0; side < 2; ++side) {
        zCBspNode& n = tree.nodes[1 + side];
        SetPlane(n, 2, 0);
        n.parent = &r;
        n.bbox3D = box;
        if (side == 0)
            n.bbox3D.mins.x = 0;
        else
            n.bbox3D.maxs.x = 0;
        for (int half = 0; half < 2; ++half) {
            // Side 0 is +x and half 0 is +z, so side 1 with half 0 is leaf 2, the -x+z quarter.
            // Each child's two leafs must stay adjacent because leafList is a plain range.
            zCBspLeaf& l = tree.leafs[side * 2 + half];
            l.parent = &n;
            l.bbox3D = n.bbox3D;
            if (half == 0)
                l.bbox3D.mins.z = 0;
            else
                l.bbox3D.maxs.z = 0;
        }
        n.front = &tree.leafs[side * 2];
        n.back = &tree.leafs[side * 2 + 1];
        n.leafList = &tree.leafs[side * 2];
        n.numLeafs = 2;
    }
    r.front = &tree.nodes[1];
    r.back = &tree.nodes[2];
    tree.root = &r;
}

zCVob* BoxVob(const zTBBox3D& box) {
    auto* v = new zCVob;
    v->bbox3D = box;
    return v;
}

// The light joins no world or tree here; the caller does that and releases the reference from new.
zCVobLight* Light(const zVEC3& p, float r, bool isStatic, zCObject* lensFlare) {
    auto* l = new zCVobLight;
    l->SetPositionWorld(p);
    l->SetIsStatic(isStatic ? 1 : 0);
    l->SetRange(r, 0);
    l->lightData.lensflareFX = lensFlare;
    return l;
}

} // namespace spatialtest
