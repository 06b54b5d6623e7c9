/*
 * Runs the mesh editing passes of zCMesh on small hand-built meshes and checks the polygons,
 * vertices, reference counts and log lines they leave behind. Pair() and Fan() describe or build
 * triangle sets, and Triangles() turns such a set into a mesh whose neighbours share vertex
 * objects, which gives the merge pass common edges to work on. The passes change a mesh in place,
 * so a table row that needs an untouched mesh builds its own. Materials are held by the tests and
 * only borrowed by the triangle descriptions. Some passes read or set static members of zCMesh and
 * zCPolygon, which the tests check or put back.
 */
#include "tests/engine/mesh/mesh_support.h"

#include <cmath>

namespace {

struct ConvertTest : MeshTest {};

// One triangle before it enters a mesh. Mapping is kept per corner and not per position, so two
// triangles can disagree about the texture coordinates at a corner they share. The material
// pointer is borrowed and must outlive the call to Triangles().
struct tTri {
    zVEC3 p[3];
    zVEC2 uv[3];
    zCMaterial* mat;
};

// A mesh of triangles; vertices at the same position are one vertex.
zCMesh* Triangles(const std::vector<tTri>& tris) {
    // The caller takes over the new mesh; the tests put it into a tRef at once.
    auto* m = new zCMesh;
    for (const tTri& t : tris) {
        // Two triangles that name the same position get the same vertex pointer here, so a shared
        // edge has identical end points on both sides.
        zCPolygon* p =
            m->AddPoly(m->AddVertexSmart(t.p[0]), m->AddVertexSmart(t.p[1]), m->AddVertexSmart(t.p[2]));
        for (int i = 0; i < 3; ++i)
            p->SetMapping(i, t.uv[i]);
        p->SetMaterial(t.mat);
    }
    return m;
}

// Maps 10 units to one texture repeat and ignores y: (10, 0, 10) gives (1, 1). The mapping is
// linear over the y = 0 plane, so triangles that take it unchanged also have a planar mapping as a
// union.
zVEC2 PlanarUV(const zVEC3& p) {
    return zVEC2(p.x / 10, p.z / 10);
}

// Two triangles over the diagonal p0-p2 of the quadrilateral p0 p1 p2 p3 (y = 0 plane, facing up).
std::vector<tTri> Pair(const zVEC3& p0, const zVEC3& p1, const zVEC3& p2, const zVEC3& p3, zCMaterial* a,
                       zCMaterial* b) {
    // The first triangle, called A in the comments below, gets material a and the corners p0 p1
    // p2. The second, B, gets material b and p0 p2 p3. In B, uv[0] therefore belongs to p0 and
    // uv[2] to p3.
    return {{{p0, p1, p2}, {PlanarUV(p0), PlanarUV(p1), PlanarUV(p2)}, a},
            {{p0, p2, p3}, {PlanarUV(p0), PlanarUV(p2), PlanarUV(p3)}, b}};
}

// The rows vary one property of a pair at a time and come in twos around a limit: 15 and 20
// degrees for ordinary polygons, 20 and 40 for portals, 0.009 and 0.02 for the mapping step. The
// portal rows repeat a shape or mapping that keeps ordinary triangles apart and expect it to
// merge, except at 40 degrees.
TEST_F(ConvertTest, TrianglePairsMergeByMaterialPlaneMappingAndShape) {
    tRef<zCMaterial> mat(new zCMaterial("FLOOR")), other(new zCMaterial("FLOOR2")),
        portal(new zCMaterial("P:DOOR"));
    const zVEC3 p0(0, 0, 0), p1(10, 0, 0), p2(10, 0, 10), p3(0, 0, 10);
    // B folded about the diagonal: its third corner, 10 / sqrt(2) from the diagonal, is lifted
    auto tilted = [&](float deg, zCMaterial* m) {
        std::vector<tTri> t = Pair(p0, p1, p2, p3, m, m);
        // The height is the distance from the diagonal times the tangent of the angle: 7.07 *
        // 0.268 = 1.89 for 15 degrees and 7.07 * 0.364 = 2.57 for 20. Only the position changes
        // afterwards, so the mapping stays that of the flat square.
        const float lift = 10 / std::sqrt(2.0f) * std::tan(deg * 3.14159265f / 180.0f);
        t[1].p[2] = zVEC3(p3.x, lift, p3.z);
        return t;
    };
    std::vector<tTri> jump = Pair(p0, p1, p2, p3, mat.get(), mat.get());
    // B now has u = 0.02 at p0 where A has 0, which is over the 0.01 that the table allows.
    jump[1].uv[0].x += 0.02f; // across the shared edge
    std::vector<tTri> bend = Pair(p0, p1, p2, p3, mat.get(), mat.get());
    // At p3, which A does not have, u goes from 0 to 0.1. The two triangles still agree along the
    // diagonal, so it is not the edge test that keeps them apart.
    bend[1].uv[2].x += 0.1f; // B itself is fine, but the union's mapping is no longer planar
    std::vector<tTri> fine = Pair(p0, p1, p2, p3, mat.get(), mat.get());
    fine[1].uv[0].x += 0.009f;

    // The edge from q3 to p0 is (10, 0, 0.05) and the next one to p1 is (10, 0, 0), so the cross
    // product has the size 0.05 * 10 = 0.5 and turns the wrong way for a convex corner.
    const zVEC3 q3(-10, 0, -0.05f); // the union is slightly concave at p0 (cross product 0.5)
    const struct {
        const char* what;
        std::vector<tTri> tris;
        int polys;
    } cases[] = {
        {"a square of one material", Pair(p0, p1, p2, p3, mat.get(), mat.get()), 1},
        {"two material objects", Pair(p0, p1, p2, p3, mat.get(), other.get()), 2},
        {"planes 15 degrees apart", tilted(15, mat.get()), 1},
        {"planes 20 degrees apart", tilted(20, mat.get()), 2},
        {"portal planes 20 degrees apart", tilted(20, portal.get()), 1},
        {"portal planes 40 degrees apart", tilted(40, portal.get()), 2},
        {"a slightly concave union", Pair(p0, p1, p2, q3, mat.get(), mat.get()), 2},
        {"a slightly concave portal", Pair(p0, p1, p2, q3, portal.get(), portal.get()), 1},
        {"texture coordinates jump across the edge", jump, 2},
        {"texture coordinates within 0.01 across the edge", fine, 1},
        {"the union's mapping bends", bend, 2},
        {"a bent portal mapping",
         [&] {
             // Works on a copy, because the row above uses bend with the ordinary material.
             auto t = bend;
             t[0].mat = t[1].mat = portal.get();
             return t;
         }(),
         1},
    };
    for (const auto& c : cases) {
        // The log is emptied for each row, otherwise a line from an earlier row could satisfy
        // Logged().
        log.clear();
        tRef<zCMesh> m(Triangles(c.tris));
        // With the mesh passed as third argument the absorbed triangle is deleted from it, so
        // numPoly drops from 2 to 1 on a merge.
        zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m.get(), 0);
        EXPECT_EQ(m->numPoly, c.polys) << c.what;
        EXPECT_TRUE(Logged("D: MSH: Converting tris to n-Polys...")) << c.what;
        if (c.polys == 1) {
            EXPECT_TRUE(Logged("D: MSH: ..polys removed: 1, maxVert: 4")) << c.what;
            const zCPolygon* q = m->polyList[0];
            ASSERT_EQ(q->GetNumPolyVert(), 4) << c.what;
            // A without its corner at p0, B's run p2 p3 p0 in place of p2
            EXPECT_EQ(q->vertex[0]->position, p1) << c.what;
            EXPECT_EQ(q->vertex[1]->position, p2) << c.what;
            EXPECT_EQ(q->vertex[3]->position, p0) << c.what;
            // Only the row with the 0.009 step can tell the sides apart here: A has u = 0 at p0
            // and B has 0.009. In the other merged rows both sides hold the same value.
            EXPECT_EQ(q->feature[3]->texu, c.tris[1].uv[0].x)
                << c.what << ": the shared corners take B's features";
            EXPECT_EQ(q->material, c.tris[0].mat);
        } else {
            // Without a merge the largest corner count is reported as 0, not as the 3 of the
            // triangles.
            EXPECT_TRUE(Logged("D: MSH: ..polys removed: 0, maxVert: 0")) << c.what;
        }
    }
}

// A convex n-gon in the y = 0 plane cut into a fan of triangles from its first corner.
zCMesh* Fan(int n, zCMaterial* mat) {
    std::vector<zVEC3> ring;
    for (int i = 0; i < n; ++i) {
        // Spaces the corners evenly on a circle of radius 100, which makes the outline strictly
        // convex.
        const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        ring.emplace_back(100 * std::cos(a), 0, 100 * std::sin(a));
    }
    std::vector<tTri> tris;
    // Gives n - 2 triangles that all start at ring[0]; for n = 5 these are (0, 1, 2), (0, 2, 3)
    // and (0, 3, 4). Neighbours in the list share an edge.
    for (int i = 1; i + 1 < n; ++i)
        tris.push_back({{ring[0], ring[i], ring[i + 1]},
                        {PlanarUV(ring[0]), PlanarUV(ring[i]), PlanarUV(ring[i + 1])},
                        mat});
    return Triangles(tris);
}

// Squares on three planes through the origin (one plane distance, three normals), their
// triangles interleaved: every group's search runs over the entries the earlier groups took.
TEST_F(ConvertTest, PlanesOfOneDistanceMergeApartInAnyOrder) {
    tRef<zCMaterial> mat(new zCMaterial);
    auto square = [&](int plane, float a, float b) {
        // corners in the plane's own (s, t) coordinates, mapped by them
        auto at = [&](float s, float t) {
            // The coordinate left out is a literal 0, so the plane check at the end of the test
            // can compare exactly.
            return plane == 0 ? zVEC3(s, 0, t) : plane == 1 ? zVEC3(0, s, t) : zVEC3(s, t, 0);
        };
        const zVEC3 c[4] = {at(a, b), at(a + 10, b), at(a + 10, b + 10), at(a, b + 10)};
        // The mapping is s / 10 and t / 10, the same rule on all three planes, so that mapping
        // never stands in the way of a merge.
        const zVEC2 uv[4] = {zVEC2(a / 10, b / 10), zVEC2(a / 10 + 1, b / 10), zVEC2(a / 10 + 1, b / 10 + 1),
                             zVEC2(a / 10, b / 10 + 1)};
        return std::vector<tTri>{{{c[0], c[1], c[2]}, {uv[0], uv[1], uv[2]}, mat.get()},
                                 {{c[0], c[2], c[3]}, {uv[0], uv[2], uv[3]}, mat.get()}};
    };
    constexpr int kPerPlane = 6;
    std::vector<std::vector<tTri>> squares;
    // A square is 10 wide and the next on its plane starts 30 further on, so they do not touch: a
    // runs 20 to 30, then 50 to 60. As s and t start at 20 or more, no square reaches an axis
    // where the planes meet, and no vertex is shared between planes.
    for (int i = 0; i < kPerPlane; ++i)
        for (int plane = 0; plane < 3; ++plane)
            squares.push_back(square(plane, 20.0f + 30 * i, 20.0f + 15 * plane));
    std::vector<tTri> tris;
    // All 18 first halves come before all second halves, so the partner of a triangle lies 18
    // places further on in the list.
    for (int half = 0; half < 2; ++half)
        for (const auto& sq : squares)
            tris.push_back(sq[static_cast<std::size_t>(half)]);
    tRef<zCMesh> m(Triangles(tris));
    ASSERT_EQ(m->numPoly, 6 * kPerPlane);
    zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m.get(), 0);
    ASSERT_EQ(m->numPoly, 3 * kPerPlane) << "every square merges, no two squares do";
    for (int i = 0; i < m->numPoly; ++i) {
        const zCPolygon* p = m->polyList[i];
        EXPECT_EQ(p->GetNumPolyVert(), 4) << i;
        // all corners in one of the three planes
        bool inX = true, inY = true, inZ = true;
        // The flags start as true and a corner off the plane clears its flag for good, so one that
        // is left proves that all corners lie in that plane.
        for (int k = 0; k < p->GetNumPolyVert(); ++k) {
            inX = inX && p->vertex[k]->position.x == 0;
            inY = inY && p->vertex[k]->position.y == 0;
            inZ = inZ && p->vertex[k]->position.z == 0;
        }
        EXPECT_TRUE(inX || inY || inZ) << i;
    }
}

TEST_F(ConvertTest, MergedPolygonsGrowToAtMostTwentyOneCorners) {
    tRef<zCMaterial> mat(new zCMaterial);
    // 21 is the largest outline that fits into one polygon and 22 the first that does not; 5 and
    // 30 lie well to either side.
    for (int n : {5, 21, 22, 30}) {
        tRef<zCMesh> m(Fan(n, mat.get()));
        // The merge tests expect triangles that face up, and the order of the ring's corners
        // decides that, so it is checked before the merge.
        ASSERT_GT(m->polyList[0]->GetPlane().normal.y, 0) << "facing up";
        zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m.get(), 0);
        int corners = 0, largest = 0;
        for (int i = 0; i < m->numPoly; ++i) {
            corners += m->polyList[i]->GetNumPolyVert();
            largest = std::max(largest, static_cast<int>(m->polyList[i]->GetNumPolyVert()));
        }
        EXPECT_LE(largest, 21) << n;
        // A cut from corner to corner gives both of its ends to the pieces on either side and so
        // adds two corners. A 22-gon in two pieces has 24, for example 21 + 3.
        EXPECT_EQ(corners, n + 2 * (m->numPoly - 1)) << n << ": the pieces still tile the polygon";
        if (n <= 21) {
            EXPECT_EQ(m->numPoly, 1) << n;
            EXPECT_EQ(largest, n);
        } else {
            EXPECT_GE(m->numPoly, 2) << n;
        }
    }
}

TEST_F(ConvertTest, SectorModeAndCallerOwnedPolygons) {
    tRef<zCMaterial> mat(new zCMaterial);
    const zVEC3 p0(0, 0, 0), p1(10, 0, 0), p2(10, 0, 10), p3(0, 0, 10);
    {
        tRef<zCMesh> m(Triangles(Pair(p0, p1, p2, p3, mat.get(), mat.get())));
        // The last argument limits the merge to polygons whose sectorPoly flag is set. Neither has
        // it yet, so the same pair that merges elsewhere stays as it is until both flags are set
        // below.
        zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m.get(), 1);
        EXPECT_EQ(m->numPoly, 2) << "only indoor-sector polygons take part";
        m->polyList[0]->flags.sectorPoly = 1;
        m->polyList[1]->flags.sectorPoly = 1;
        zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, m.get(), 1);
        EXPECT_EQ(m->numPoly, 1);
    }
    tRef<zCMesh> m(Triangles(Pair(p0, p1, p2, p3, mat.get(), mat.get())));
    zCPolygon* b = m->polyList[1];
    // Without a mesh the first polygon still grows to four corners, but the absorbed one stays in
    // the array as the same object, and the caller has to deal with it.
    zCMesh::ConvertTrisToNPolys(m->polyList, m->numPoly, nullptr, 0);
    EXPECT_EQ(m->numPoly, 2) << "without a mesh nothing is deleted";
    EXPECT_EQ(m->polyList[0]->GetNumPolyVert(), 4);
    EXPECT_EQ(m->polyList[1], b);
}

TEST_F(ConvertTest, DegeneratePolygonsAndUnusedVerticesGo) {
    tRef<zCMesh> m(new zCMesh);
    zCVertex* a = m->AddVertex(zVEC3(0, 0, 0));
    zCVertex* b = m->AddVertex(zVEC3(10, 0, 0));
    zCVertex* c = m->AddVertex(zVEC3(10, 0, 10));
    zCVertex* d = m->AddVertex(zVEC3(20, 0, 0)); // collinear with a and b
    zCVertex* e = m->AddVertex(zVEC3(30, 0, 0));
    // This triangle and the last one use the same three vertices in opposite order. Both have a
    // plane and both stay.
    m->AddPoly(a, c, b);
    // The two degenerate polygons are neighbours in the list, so removing the first must not make
    // the pass skip the second.
    m->AddPoly(a, b, d); // no plane
    m->AddPoly(e, e, d); // no plane, one vertex twice
    m->AddPoly(b, c, a);
    m->RemoveDegeneratePolys();
    EXPECT_EQ(m->numPoly, 2);
    EXPECT_EQ(m->numVert, 3) << "d and e were used by the degenerate polygons only";
    EXPECT_TRUE(Logged("D: MSH: removed degenerated polys: 2"));

    // two triangles sharing an edge: deleting one frees only its own corner
    tRef<zCMesh> q(zCMesh::CreateQuadMesh(0));
    // Takes over only the corner positions of the quad. The two triangles share v0 and v2, while
    // v1 belongs to the first alone and v3 to the second.
    tRef<zCMesh> t(new zCMesh);
    zCVertex* v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = t->AddVertex(q->vertList[i]->position);
    zCPolygon* first = t->AddPoly(v[0], v[1], v[2]);
    t->AddPoly(v[0], v[2], v[3]);
    t->DeletePolyAndVerts(static_cast<unsigned long>(5)); // beyond the list
    t->DeletePolyAndVerts(q->polyList[0]);                // not in the mesh
    EXPECT_EQ(t->numPoly, 2);
    t->DeletePolyAndVerts(first);
    EXPECT_EQ(t->numPoly, 1);
    EXPECT_EQ(t->numVert, 3);
    for (int i = 0; i < t->numVert; ++i)
        EXPECT_NE(t->vertList[i]->position, q->vertList[1]->position) << "v1 was the first triangle's own";
    // The cast selects the overload that takes an index; a plain 0 could equally be a null polygon
    // pointer. This is the last polygon, so its three vertices go with it.
    t->DeletePolyAndVerts(static_cast<unsigned long>(0));
    EXPECT_EQ(t->numPoly, 0);
    EXPECT_EQ(t->numVert, 0);
}

TEST_F(ConvertTest, MergeMeshCopiesTransformedAndWeldsWithinTolerance) {
    tRef<zCMaterial> mat(new zCMaterial);
    tRef<zCMesh> src(zCMesh::CreateQuadMesh(1));
    src->SetMaterial(mat.get());
    auto* lm = new zCLightMap;
    src->polyList[0]->SetLightmap(lm);
    // Drops the creator's reference, so the source polygon holds the only one and the counts below
    // start from 1.
    lm->Release();
    const zMAT4 move = Alg_Translation3D(zVEC3(0, 0, 5));
    {
        tRef<zCMesh> dst(new zCMesh);
        dst->MergeMesh(src.get(), move);
        EXPECT_EQ(dst->numVert, 4);
        EXPECT_EQ(dst->numPoly, 2);
        EXPECT_EQ(dst->polyList[0]->vertex[0]->position, zVEC3(-50, -50, 5));
        EXPECT_EQ(dst->polyList[1]->vertex[0], dst->polyList[0]->vertex[1])
            << "corners point at the new vertices";
        EXPECT_NE(dst->polyList[0]->vertex[0], src->polyList[0]->vertex[0]);
        EXPECT_EQ(dst->polyList[0]->feature[0]->texv, 0.99f) << "features copied";
        EXPECT_NE(dst->polyList[0]->feature[0], src->polyList[0]->feature[0]);
        // One reference from the tRef, two from the source polygons and two from their copies.
        EXPECT_EQ(mat->GetRefCtr(), 5);
        EXPECT_EQ(dst->polyList[0]->lightmap, lm);
        EXPECT_EQ(lm->GetRefCtr(), 2);
        // The source lies at z = 0, so planes copied without recomputing would have distance 0.
        // The signs differ because the two polygons face opposite ways.
        EXPECT_EQ(dst->polyList[0]->GetPlane().distance, -5) << "planes recomputed";
        EXPECT_EQ(dst->polyList[1]->GetPlane().distance, 5);

        // Vertices weld but polygons are not compared: the count doubles to 4 although the new
        // ones cover the old.
        dst->MergeMesh(src.get(), move); // the same place again: every vertex welds
        EXPECT_EQ(dst->numVert, 4);
        EXPECT_EQ(dst->numPoly, 4);
        EXPECT_EQ(zCMesh::s_usesVertexCache, 0) << "the merge's own cache is gone";
    }
    // The merged mesh went out of scope and its copy gave the lightmap reference back.
    EXPECT_EQ(lm->GetRefCtr(), 1);

    const struct {
        int addVobs;
        int verts;
    } cases[] = {{0, 3}, {1, 4}};
    // In the source, a and b lie 0.005 apart. With the flag at 0 they become one vertex, leaving
    // 3; with the flag at 1 they stay apart, leaving 4. Both polygons survive either way, even
    // when welding gives them the same corners.
    for (const auto& c : cases) {
        tRef<zCMesh> close(new zCMesh);
        zCVertex* a = close->AddVertex(zVEC3(0, 0, 0));
        zCVertex* b = close->AddVertex(zVEC3(0.005f, 0, 0)); // within 0.01 of a
        zCVertex* d = close->AddVertex(zVEC3(10, 0, 0));
        zCVertex* e = close->AddVertex(zVEC3(0, 0, 10));
        close->AddPoly(a, e, d);
        close->AddPoly(b, e, d);
        zCPolygon::s_bAddVobsToMesh = c.addVobs;
        tRef<zCMesh> dst(new zCMesh);
        dst->MergeMesh(close.get(), zMAT4::s_identity);
        EXPECT_EQ(dst->numVert, c.verts) << "s_bAddVobsToMesh " << c.addVobs;
        EXPECT_EQ(dst->numPoly, 2);
        // The flag is static, so it is put back to 0 before another merge in a later test can see
        // it.
        zCPolygon::s_bAddVobsToMesh = 0;
    }
}

TEST_F(ConvertTest, SortingByListAndByMaterial) {
    tRef<zCMesh> m(new zCMesh);
    zCVertex* v[5];
    // Points on a parabola: no three of them lie on a line, so any three different vertices make a
    // triangle with a plane.
    for (int i = 0; i < 5; ++i)
        v[i] = m->AddVertex(zVEC3(static_cast<float>(i), static_cast<float>(i * i), 1));
    zCPolygon* p0 = m->AddPoly(v[0], v[1], v[2]);
    zCPolygon* p1 = m->AddPoly(v[2], v[3], v[4]);
    zCPolygon* p2 = m->AddPoly(v[4], v[1], v[3]);
    m->ShareFeatures();
    m->ArraysToLists(); // features listed
    zCPolygon* order[] = {p2, p0, p2, p1};
    m->SortPolysByList(order, 4);
    EXPECT_EQ(m->polyList[0], p2);
    EXPECT_EQ(m->polyList[1], p0);
    EXPECT_EQ(m->polyList[2], p1) << "a polygon named twice counts by its first place";
    // vertices by the first polygon that uses them: p2 uses 4, 1, 3; p0 then 0, 2
    const zCVertex* want[] = {v[4], v[1], v[3], v[0], v[2]};
    std::vector<int> got, wanted;
    for (int i = 0; i < 5; ++i) {
        // Pointers are turned into indices into v, so that the two orders can be compared and
        // partly sorted independently of addresses.
        int idxGot = -1, idxWant = -1;
        for (int k = 0; k < 5; ++k) {
            if (m->vertList[i] == v[k]) idxGot = k;
            if (want[i] == v[k]) idxWant = k;
        }
        got.push_back(idxGot);
        wanted.push_back(idxWant);
    }
    // within one polygon the order of its vertices is the sort's (all have the same key)
    std::sort(got.begin(), got.begin() + 3);
    std::sort(wanted.begin(), wanted.begin() + 3);
    std::sort(got.begin() + 3, got.end());
    std::sort(wanted.begin() + 3, wanted.end());
    // The first group is {1, 3, 4} and the second {0, 2}. Vertex 2 is in p0 and p1 but counts with
    // p0, which comes first, and so p1 adds no vertex of its own.
    EXPECT_EQ(got, wanted);
    // features likewise: the first three belong to p2
    for (int i = 0; i < 3; ++i) {
        bool ofP2 = false;
        for (int c = 0; c < 3; ++c)
            ofP2 |= m->featList[i] == p2->feature[c];
        EXPECT_TRUE(ofP2) << i;
    }
    EXPECT_TRUE(
        Logged("M: Sorting 3 polygons by their appearence in a list of length 4 for better spacial mesh "
               "coherence."));
    EXPECT_TRUE(Logged("M: Done sorting mesh polygons."));

    // polygons the list does not name go after the named ones, in their order, and sorting a
    // sorted mesh again moves nothing (a compiled level is saved the same each time)
    zCPolygon* p3 = m->AddPoly(v[0], v[3], v[4]);
    m->ArraysToLists();
    // The first pass starts from p2, p0, p1, p3 and has to move p1 and p0 to the front; the second
    // starts from the finished order.
    zCPolygon* some[] = {p1, p0};
    for (int pass = 0; pass < 2; ++pass) {
        m->SortPolysByList(some, 2);
        const zCPolygon* sorted[] = {p1, p0, p2, p3};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m->polyList[i], sorted[i]) << pass << ": " << i;
    }

    tRef<zCMaterial> ma(new zCMaterial), mb(new zCMaterial);
    p0->SetMaterial(ma.get());
    p1->SetMaterial(mb.get());
    p2->SetMaterial(ma.get());
    // The key is the address of the material, so which of the two groups comes first depends on
    // the allocation. The loop therefore checks only that the addresses do not fall.
    m->SortPolysByMaterial();
    for (int i = 1; i < m->numPoly; ++i)
        EXPECT_LE(reinterpret_cast<std::uintptr_t>(m->polyList[i - 1]->material),
                  reinterpret_cast<std::uintptr_t>(m->polyList[i]->material));

    // Kept as a copy, since the flip changes the plane inside the polygon. Reversing a triangle's
    // corners moves vertex 0 to place 2 and turns the normal round.
    const zVEC3 before = p0->GetPlane().normal;
    zCVertex* first = p0->vertex[0];
    m->FlipPolys();
    EXPECT_EQ(p0->GetPlane().normal, -before);
    EXPECT_EQ(p0->vertex[2], first);
}

} // namespace
