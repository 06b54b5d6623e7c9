/*
 * Checks zCOBBox3D, a box of centre, axes and half extents that can carry child boxes and so form
 * a tree. The cases go from a single box (fitting it to points, converting, moving, testing
 * overlap) to trees built over polygons, queried with a matrix and sent through the binary form.
 * Polygon pointers handed to the tree builder stay owned by Mesh. The loading cases start from
 * valid records, damage or chain them and expect a refusal.
 */
#include "engine/math/zBVolume.h"

#include "engine/math/zPolygon.h"
#include "mathtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using mathtest::Near;

namespace {

zCOBBox3D UnitBox(float half = 1) {
    zTBBox3D b;
    b.mins = zVEC3(-half, -half, -half);
    b.maxs = zVEC3(half, half, half);
    zCOBBox3D o;
    o.SetByBBox3D(b);
    return o;
}

// Owns the vertices and polygons of a small test mesh.
struct Mesh {
    zCPolygon* Quad(zVEC3 a, zVEC3 b, zVEC3 c, zVEC3 d) {
        zCVertex* v[4];
        const zVEC3 p[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            verts.push_back(std::make_unique<zCVertex>(p[i]));
            v[i] = verts.back().get();
        }
        polys.push_back(std::make_unique<zCPolygon>());
        polys.back()->SetVertices(v[0], v[1], v[2], v[3]);
        list.push_back(polys.back().get());
        return list.back();
    }
    // Left out of list, so a triangle can serve as a probe without becoming part of a tree.
    zCPolygon* Tri(zVEC3 a, zVEC3 b, zVEC3 c) {
        zCVertex* v[3];
        const zVEC3 p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            verts.push_back(std::make_unique<zCVertex>(p[i]));
            v[i] = verts.back().get();
        }
        polys.push_back(std::make_unique<zCPolygon>());
        polys.back()->SetVertices(v[0], v[1], v[2]);
        return polys.back().get();
    }
    // The objects sit behind unique_ptr, so the raw pointers given out stay valid when a vector
    // grows. verts is declared before polys and is therefore destroyed after it, once no polygon
    // refers to the vertices.
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    std::vector<zCPolygon*> list; // the quads, for the tree
};

// Two flat 10 x 10 quads at y = 0, one at x 0..10 and one at x 100..110.
void TwoIslands(Mesh& m) {
    m.Quad({0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0});
    m.Quad({100, 0, 0}, {100, 0, 10}, {110, 0, 10}, {110, 0, 0});
}

void ExpectSameTree(const zCOBBox3D& a, const zCOBBox3D& b) {
    EXPECT_EQ(a.center, b.center);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.axis[i], b.axis[i]);
    EXPECT_EQ(a.extent, b.extent);
    // A failed ASSERT returns from this call, so the loop below does not index children that b
    // lacks.
    ASSERT_EQ(a.GetNumChilds(), b.GetNumChilds());
    for (int i = 0; i < a.GetNumChilds(); ++i)
        ExpectSameTree(*a.childs[i], *b.childs[i]);
}

} // namespace

TEST(OBBox, FitFindsTheAxesOfARotatedBox) {
    const zMAT4 place = Alg_Translation3D({3, -2, 7}) * Alg_Rotation3D({1, 2, 0.5f}, 33);
    std::vector<zVEC3> pts;
    // The three bits of i choose the signs, so the loop yields the eight corners; i = 5 gives (5,
    // -2, 1). The half sizes differ, which leaves one possible order for the fitted axes, longest
    // first.
    for (int i = 0; i < 8; ++i)
        pts.push_back(place * zVEC3(i & 1 ? 5.f : -5.f, i & 2 ? 2.f : -2.f, i & 4 ? 1.f : -1.f));
    zCOBBox3D o;
    o.BuildOBB(pts.data(), static_cast<int>(pts.size()));
    EXPECT_TRUE(Near(o.center, zVEC3(3, -2, 7), 1e-4f));
    EXPECT_TRUE(Near(o.extent, zVEC3(5, 2, 1), 1e-4f));
    // An axis and its opposite describe the same box, so the absolute value of the dot product is
    // compared.
    EXPECT_NEAR(std::fabs(o.axis[0] * place.GetRightVector()), 1, 1e-5f);
    EXPECT_NEAR(std::fabs(o.axis[1] * place.GetUpVector()), 1, 1e-5f);
    EXPECT_TRUE(Near(o.axis[0] ^ o.axis[1], o.axis[2], 1e-5f));
    zCOBBox3D none;
    none.BuildOBB(nullptr, 0);
    EXPECT_EQ(none.extent, zVEC3());
}

TEST(OBBox, AxisAlignedFormsAndTransform) {
    zTBBox3D b;
    b.mins = {1, 2, 3};
    b.maxs = {3, 6, 11};
    zCOBBox3D o;
    o.SetByBBox3D(b);
    EXPECT_EQ(o.center, zVEC3(2, 4, 7));
    EXPECT_EQ(o.extent, zVEC3(1, 2, 4));
    EXPECT_EQ(o.GetBBox3D(), b);

    zCOBBox3D r = UnitBox();
    // The right factor acts first: the cube turns about its own centre, then moves. Turned by 45
    // degrees it reaches cos 45 + sin 45 = 1.414 in x and z, while y stays at 1.
    r.Transform(Alg_Translation3D({10, 0, 0}) * Alg_Rotation3DN({0, 1, 0}, 45));
    const zTBBox3D around = r.GetBBox3D();
    const float s2 = std::sqrt(2.0f);
    EXPECT_TRUE(Near(around.mins, zVEC3(10 - s2, -1, -s2), 1e-5f));
    EXPECT_TRUE(Near(around.maxs, zVEC3(10 + s2, 1, s2), 1e-5f));
    // A scaling moves into the extents; the axes stay unit length.
    zCOBBox3D s = UnitBox();
    s.Transform(Alg_Scaling3D({2, 3, 4}));
    EXPECT_TRUE(Near(s.extent, zVEC3(2, 3, 4)));
    EXPECT_TRUE(Near(s.axis[1], zVEC3(0, 1, 0)));
}

TEST(OBBox, SeparatingAxisTest) {
    const zCOBBox3D a = UnitBox(), b = UnitBox();
    const float s2 = std::sqrt(2.0f);
    struct Case {
        // Places b in the space of a. A cube turned by 45 degrees reaches 1.414 towards a, whose
        // face is at x = 1: from 2.3 it gets to 0.886 and overlaps, from 2.5 to 1.086 and does
        // not.
        zMAT4 trafo;
        int expect;
        const char* what;
    } cases[] = {
        {Alg_Translation3D({1.9f, 0, 0}), 1, "overlapping faces"},
        {Alg_Translation3D({2, 0, 0}), 1, "touching faces"},
        {Alg_Translation3D({2.1f, 0, 0}), 0, "apart on x"},
        {Alg_Translation3D({2.3f, 0, 0}) * Alg_Rotation3DN({0, 0, 1}, 45), 1, "turned corner reaches in"},
        {Alg_Translation3D({2.5f, 0, 0}) * Alg_Rotation3DN({0, 0, 1}, 45), 0, "turned corner stays out"},
        {Alg_Translation3D({1.5f, 1.5f, 1.5f}), 1, "corner overlap"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.TestIntersectionOBB(b, c.trafo), c.expect) << c.what;
    // Only the cross product of two edge directions separates these: a's top edge runs along z,
    // b's bottom edge along x, delta apart in y.
    zCOBBox3D ta = UnitBox();
    ta.Transform(Alg_Rotation3DN({0, 0, 1}, 45));
    for (float delta : {0.05f, -0.05f}) {
        // Both edges are 1.414 from their box centre, so delta is what remains between them. At
        // 0.05 the face normals of a still show overlap, with a centre distance of 2.035 against
        // radii of 1 + 1.707, so a test of face normals alone would report a hit.
        const zMAT4 t = Alg_Translation3D({0, 2 * s2 + delta, 0}) * Alg_Rotation3DN({1, 0, 0}, 45);
        EXPECT_EQ(ta.TestIntersectionOBB(b, t), delta > 0 ? 0 : 1) << delta;
    }
}

TEST(OBBox, TreeDescendsIntoTheChildren) {
    Mesh m;
    TwoIslands(m);
    zCOBBox3D tree;
    tree.BuildOBBTree(m.list.data(), static_cast<int>(m.list.size()), 3);
    ASSERT_EQ(tree.GetNumChilds(), 2);
    EXPECT_EQ(tree.childs[0]->GetNumChilds(), 0); // one polygon each: leaves
    const zTBBox3D root = tree.GetBBox3D();
    EXPECT_NEAR(root.mins.x, 0, 1e-3f);
    EXPECT_NEAR(root.maxs.x, 110, 1e-3f);

    Mesh probes;
    zCPolygon* nearFirst = probes.Tri({5, -1, 5}, {5, 1, 5}, {6, 1, 5});
    // Lies within the root's 0..110 but between the leaves at 0..10 and 100..110, so the answer
    // depends on whether the children are consulted.
    zCPolygon* inGap = probes.Tri({50, -1, 5}, {50, 1, 5}, {55, 1, 5});
    const zMAT4 id = zMAT4::s_identity;
    EXPECT_EQ(tree.CheckOBBPolyIntersection(nearFirst, id), 1);
    EXPECT_EQ(tree.CheckOBBPolyIntersection(inGap, id), 0); // inside the root only
    EXPECT_EQ(tree.CheckOBBPolyIntersection(inGap, Alg_Translation3D({55, 0, 0})),
              1); // moved onto the second
    zCOBBox3D flat;
    flat.BuildOBBTree(m.list.data(), static_cast<int>(m.list.size()), 0);
    EXPECT_EQ(flat.GetNumChilds(), 0);
    // With no children the root itself is the leaf. The result tells that a leaf box was met, not
    // that a polygon was hit.
    EXPECT_EQ(flat.CheckOBBPolyIntersection(inGap, id), 1);

    // Tree against tree: the other's first island placed into the gap meets only root boxes.
    EXPECT_EQ(tree.TestIntersectionTree(tree, Alg_Translation3D({45, 0, 0})), 0);
    // Moved by 95, the other's first island covers 95..105 and meets the second one here at
    // 100..110. Moved by 45 it covers 45..55, and its second island lies past 110.
    EXPECT_EQ(tree.TestIntersectionTree(tree, Alg_Translation3D({95, 0, 0})), 1);
    EXPECT_EQ(tree.TestIntersectionTree(tree, id), 1);
}

TEST(OBBox, BinaryFormIsDepthFirstWithU16ChildCounts) {
    Mesh m;
    TwoIslands(m);
    zCOBBox3D tree;
    tree.BuildOBBTree(m.list.data(), static_cast<int>(m.list.size()), 3);
    zCMemoryByteSink sink;
    tree.SaveBIN(sink);
    // 15 floats of 4 bytes plus a 2-byte count make 62 bytes a node, so the nodes start at 0, 62
    // and 124. The raw indexing below relies on this size.
    ASSERT_EQ(sink.bytes.size(), 3u * 62u);
    // Root: centre, axes, extents (15 floats), then the count 2.
    float cx;
    std::memcpy(&cx, sink.bytes.data(), 4);
    EXPECT_EQ(cx, tree.center.x);
    EXPECT_EQ(sink.bytes[60], 2);
    EXPECT_EQ(sink.bytes[61], 0);
    EXPECT_EQ(sink.bytes[62 + 60], 0); // first child: a leaf
    zCOBBox3D back;
    zCMemoryByteSource src(sink.bytes);
    ASSERT_TRUE(back.LoadBIN(src));
    ExpectSameTree(back, tree);
    EXPECT_EQ(src.GetRemaining(), 0u);
    zCOBBox3D copy = tree;
    ExpectSameTree(copy, tree);
}

TEST(OBBox, LoadRefusesMalformedTrees) {
    mathtest::LogCapture log;
    zCOBBox3D one = UnitBox(3);
    zCMemoryByteSink good;
    one.SaveBIN(good);
    auto withCount = [&](std::uint16_t n) {
        std::vector<std::uint8_t> b = good.bytes;
        b[60] = static_cast<std::uint8_t>(n);
        b[61] = static_cast<std::uint8_t>(n >> 8);
        return b;
    };
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {std::vector<std::uint8_t>(good.bytes.begin(), good.bytes.end() - 1), "truncated"},
        {withCount(1), "runs past the data"},      // one child announced, none there
        {withCount(0xFFFF), "runs past the data"}, // absurd count, refused before reading on
    };
    for (const Case& c : cases) {
        // Starts with extents of 7 while the record holds 3, so a load that writes before it has
        // checked everything would show.
        zCOBBox3D target = UnitBox(7);
        zCMemoryByteSource src(c.bytes);
        EXPECT_FALSE(target.LoadBIN(src)) << c.message;
        EXPECT_EQ(target.extent, zVEC3(7, 7, 7)); // unchanged
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    // A child claims more children than its data holds.
    {
        zCOBBox3D parent = UnitBox(2);
        parent.childs.InsertEnd(new zCOBBox3D(UnitBox(1)));
        zCMemoryByteSink s;
        parent.SaveBIN(s);
        // Byte 122 is the low byte of the child's count, behind the parent's 62 bytes. The failure
        // happens one level down and must still leave no children in the target.
        s.bytes[62 + 60] = 3;
        zCMemoryByteSource src(s.bytes);
        zCOBBox3D target;
        EXPECT_FALSE(target.LoadBIN(src));
        EXPECT_EQ(target.GetNumChilds(), 0);
    }
    // Nested deeper than 32 levels.
    {
        std::vector<std::uint8_t> deep;
        // 33 records announce one child and the last none, so the counts agree with the data and
        // the depth alone is the ground for refusal.
        for (int i = 0; i < 34; ++i) {
            std::vector<std::uint8_t> b = withCount(i < 33 ? 1 : 0);
            deep.insert(deep.end(), b.begin(), b.end());
        }
        zCMemoryByteSource src(deep);
        zCOBBox3D target;
        EXPECT_FALSE(target.LoadBIN(src));
        EXPECT_TRUE(log.Contains("nested too deeply"));
    }
    // A value that is not a number.
    {
        std::vector<std::uint8_t> b = good.bytes;
        b[0] = 0x00, b[1] = 0x00, b[2] = 0x80, b[3] = 0x7F; // +infinity
        zCMemoryByteSource src(b);
        zCOBBox3D target;
        EXPECT_FALSE(target.LoadBIN(src));
    }
}
