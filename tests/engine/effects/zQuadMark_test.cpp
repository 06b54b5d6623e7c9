// Quad marks on small fixture levels: the square on one polygon, its pieces across coplanar
// neighbours sharing vertices, the stop where the surface turns away, water, the ray forms and
// their materials, growth and fading.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/zQuadMark.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/sky_support.h"

namespace {

// Builds a small level by hand for each test, projects marks onto it and reads the resulting mesh
// back in world space. Vertices and polygons go into the fixture's vectors and the world's tree
// gets raw pointers to them, so a test first lays out its polygons, then calls CreateQuadMark,
// then inspects the mesh. The mark hangs on a host object placed in the world, and that host's
// matrix turns mesh corners into world positions. Expected sizes are compared as areas, because a
// mark cut at a polygon edge no longer has the corners of the full square. Growth and fading are
// driven by setting the global frame time and calling Render repeatedly.
struct QuadMarkTest : skytest::SkyTest {
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
    zCMaterial* water = nullptr;
    zCVob* host = nullptr;
    zCQuadMark* mark = nullptr;

    void SetUp() override {
        SkyTest::SetUp();
        world = std::make_unique<zCWorld>();
        water = new zCMaterial();
        water->SetMatGroup(zMAT_GROUP_WATER);
        host = new zCVob;
        mark = new zCQuadMark;
        host->SetVisual(mark);
        world->AddVob(host);
    }
    // The order matters: the host leaves the world while both exist, the world goes before the
    // polygons its tree points to, and the polygons go before the vertices they point to.
    void TearDown() override {
        world->RemoveVob(host);
        mark->Release();
        host->Release();
        world.reset();
        polys.clear();
        verts.clear();
        water->Release();
        SkyTest::TearDown();
    }
    // The vector holds owning pointers rather than vertices, so the returned address stays valid
    // when the vector grows. Passing the same pointer to two Poly calls is what makes those
    // polygons share a vertex.
    zCVertex* V(const zVEC3& p) {
        verts.push_back(std::make_unique<zCVertex>(p));
        return verts.back().get();
    }
    // A level polygon over the vertex objects in the given order (its plane from the corners).
    zCPolygon* Poly(std::initializer_list<zCVertex*> corners, zCMaterial* mat = nullptr) {
        // The fixture keeps ownership. Corner order decides which way the polygon faces, and
        // without a material argument the polygon keeps the one it was created with.
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(static_cast<int>(corners.size()));
        int i = 0;
        for (zCVertex* v : corners)
            p->SetVertex(i++, v);
        // The plane comes from the corners, so this has to follow the loop that sets them, and it
        // is done before the tree sees the polygon.
        p->CalcNormal();
        if (mat) p->SetMaterial(mat);
        world->GetBspTree().AddPoly(p);
        return p;
    }
    // A floor square from (x0, z0) to (x1, z1) at height y, facing up.
    zCPolygon* Floor(float x0, float z0, float x1, float z1, float y = 0) {
        // Four new vertex objects are made on each call, so two floors that touch share positions
        // but no vertices. Tests that need real neighbours call Poly with common pointers instead.
        return Poly({V(zVEC3(x0, y, z0)), V(zVEC3(x1, y, z0)), V(zVEC3(x1, y, z1)), V(zVEC3(x0, y, z1))});
    }
    zCMesh* Mesh() const { return mark->GetQuadMesh(); }
    // The world positions of a mark polygon's corners.
    std::vector<zVEC3> Corners(int i) const {
        // Mesh positions are relative to the host, so they are moved through its matrix before
        // being compared with level coordinates.
        std::vector<zVEC3> out;
        zCPolygon* p = Mesh()->SharePoly(i);
        for (int k = 0; k < p->polyNumVert; ++k)
            out.push_back(host->GetTrafoObjToWorld() * p->vertex[k]->position);
        return out;
    }
    // The area of mark polygon i (a planar convex polygon).
    float Area(int i) const {
        const std::vector<zVEC3> c = Corners(i);
        // A fan of triangles from corner 0: the cross products add up to twice the area. A 60 by
        // 100 rectangle gives two products of length 6000, together 12000, and half of that is
        // 6000.
        zVEC3 sum(0, 0, 0);
        for (size_t k = 1; k + 1 < c.size(); ++k)
            sum += (c[k] - c[0]) ^ (c[k + 1] - c[0]);
        return 0.5f * sum.Length();
    }
    float TotalArea() const {
        float a = 0;
        for (int i = 0; i < Mesh()->numPoly; ++i)
            a += Area(i);
        return a;
    }
};

TEST_F(QuadMarkTest, MarkInsideOneFloorPolygonIsTheLiftedSquare) {
    zCPolygon* floor = Floor(-500, -500, 500, 500);
    ASSERT_NEAR(floor->GetPlane().normal.y, 1.0f, 1e-6);
    // The size values are half extents: 50 along z gives 20 - 50 = -30 to 20 + 50 = 70, and 30
    // along x gives 10 - 30 = -20 to 10 + 30 = 40. The height of 3 is the lift off the surface.
    mark->CreateQuadMark(floor, zVEC3(10, 0, 20), zVEC2(50, 30), nullptr);
    ASSERT_EQ(Mesh()->numPoly, 1);
    EXPECT_EQ(host->GetPositionWorld(), zVEC3(10, 0, 20)) << "the first mark moves the host";
    zCPolygon* p = Mesh()->SharePoly(0);
    ASSERT_EQ(p->polyNumVert, 4);
    // floor axes: the first along z (size x), the second along x (size y)
    const zVEC3 want[4] = {{40, 3, 70}, {40, 3, -30}, {-20, 3, -30}, {-20, 3, 70}};
    // u follows the first axis and v runs against the second: z = 70 has u = 1 and z = -30 has u =
    // 0, while x = 40 has v = 0 and x = -20 has v = 1.
    const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    const std::vector<zVEC3> c = Corners(0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(c[k].x, want[k].x, 1e-3);
        EXPECT_NEAR(c[k].y, want[k].y, 1e-2);
        EXPECT_NEAR(c[k].z, want[k].z, 1e-3);
        EXPECT_FLOAT_EQ(p->feature[k]->texu, uv[k][0]);
        EXPECT_FLOAT_EQ(p->feature[k]->texv, uv[k][1]);
    }
    EXPECT_EQ(mark->GetNumActive(), 1);
    EXPECT_EQ(mark->GetCurrentMaterial(), mark->GetDefaultMaterial());
}

TEST_F(QuadMarkTest, MarkCrossesCoplanarNeighboursThatShareVertices) {
    struct Case {
        const char* name;
        bool shared;
        int pieces;
        // The mark spans x from -50 to 50 across the edge at x = 0. Both halves together cover 100
        // * 100, the left one alone 50 * 100.
        float area;
    } cases[] = {{"shared edge", true, 2, 100 * 100}, {"separate vertex objects", false, 1, 50 * 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Polygons cannot be taken back out of the tree here, so each case gets a fresh world.
        // Tearing down first keeps the calls paired with the SetUp before the test body and the
        // TearDown after it.
        TearDown();
        SetUp();
        zCVertex *a = V(zVEC3(-500, 0, -500)), *b = V(zVEC3(-500, 0, 500)), *e = V(zVEC3(0, 0, 500)),
                 *f = V(zVEC3(0, 0, -500));
        zCPolygon* left = Poly({a, f, e, b});
        // The unshared case puts new objects at identical positions, so the two cases differ in
        // vertex identity and not in shape. A neighbour is reached through common vertex objects.
        zCVertex* e2 = c.shared ? e : V(zVEC3(0, 0, 500));
        zCVertex* f2 = c.shared ? f : V(zVEC3(0, 0, -500));
        Poly({f2, V(zVEC3(500, 0, -500)), V(zVEC3(500, 0, 500)), e2});
        mark->CreateQuadMark(left, zVEC3(0, 0, 0), zVEC2(50, 50), nullptr);
        ASSERT_EQ(Mesh()->numPoly, c.pieces);
        EXPECT_NEAR(TotalArea(), c.area, 1.0f);
        // every piece stays on its own side of the shared edge x = 0
        for (int i = 0; i < Mesh()->numPoly; ++i) {
            // Start values beyond any corner, so the first corner replaces both. A piece passes if
            // it lies wholly on one side of x = 0, within a small rounding margin.
            float lo = 1e9f, hi = -1e9f;
            for (const zVEC3& p : Corners(i))
                lo = std::fmin(lo, p.x), hi = std::fmax(hi, p.x);
            EXPECT_TRUE(hi <= 1e-3f || lo >= -1e-3f) << lo << " .. " << hi;
        }
    }
}

TEST_F(QuadMarkTest, MarkStopsWhereTheSurfaceTurnsAway) {
    // a floor x < 0 and a neighbour beyond the edge x = 0 tilted up by the angle
    struct Case {
        float degrees;
        // The limit is a right angle: the neighbour's normal has an upward part of cos(angle),
        // about 0.017 at 89 degrees, nothing at 90 and negative at 135, where the neighbour folds
        // back over the floor.
        bool followed;
    } cases[] = {{0, true}, {45, true}, {89, true}, {90, false}, {135, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        TearDown();
        SetUp();
        zCVertex *a = V(zVEC3(-500, 0, -500)), *b = V(zVEC3(-500, 0, 500)), *e = V(zVEC3(0, 0, 500)),
                 *f = V(zVEC3(0, 0, -500));
        zCPolygon* floor = Poly({a, f, e, b});
        const float r = c.degrees * 3.14159265f / 180;
        const float dx = 500 * std::cos(r), dy = 500 * std::sin(r);
        // The neighbour starts at the shared vertices f and e and ends 500 units away in the
        // tilted direction. At 0 degrees it simply continues the floor.
        Poly({f, V(zVEC3(dx, dy, -500)), V(zVEC3(dx, dy, 500)), e});
        mark->CreateQuadMark(floor, zVEC3(-20, 0, 0), zVEC2(50, 50), nullptr);
        EXPECT_EQ(Mesh()->numPoly, c.followed ? 2 : 1);
        if (!c.followed) {
            // The square reaches from x = -70 to x = 30. Cut at the edge x = 0, a strip 70 wide
            // and 100 long is left.
            EXPECT_NEAR(TotalArea(), 70 * 100, 1.0f);
        }
    }
}

TEST_F(QuadMarkTest, WallMarkNextToTheFloorStaysOnTheWall) {
    // a wall facing -z on the plane z = 0, its bottom edge shared with the floor z < 0
    zCVertex *b0 = V(zVEC3(-500, 0, 0)), *b1 = V(zVEC3(500, 0, 0));
    zCPolygon* wall = Poly({b0, b1, V(zVEC3(500, 500, 0)), V(zVEC3(-500, 500, 0))});
    ASSERT_NEAR(wall->GetPlane().normal.z, -1.0f, 1e-6);
    // Reusing b1 and b0 makes the floor a true neighbour, so the mark stays off it because of the
    // angle and not for want of a connection.
    Poly({V(zVEC3(-500, 0, -500)), V(zVEC3(500, 0, -500)), b1, b0});
    zCQuadMark::zTEffectParams params;
    params.texAniType = 3;
    params.texAniScale = 0.5f;
    // Centred at height 20 with a half extent of 50, the square would reach down to y = -30, so it
    // has to be cut at the wall's bottom edge.
    mark->CreateQuadMark(wall, zVEC3(0, 20, 0), zVEC2(50, 50), &params);
    ASSERT_EQ(Mesh()->numPoly, 1);
    for (const zVEC3& p : Corners(0)) {
        EXPECT_GE(p.y, -1e-3f);
        EXPECT_NEAR(p.z, -3.0f, 1e-2) << "lifted off the wall";
    }
    // CreateQuadMark writes the chosen type back into the caller's struct: 3 goes in, and 2 comes
    // out on a wall or 1 on a floor. A struct used again carries the chosen type, not 3.
    EXPECT_EQ(params.texAniType, 2) << "steep polygon: growth along v";
    // on walls the second axis is the world's up direction
    const std::vector<zVEC3> c = Corners(0);
    EXPECT_GT(c[0].y, c[2].y);
}

TEST_F(QuadMarkTest, GrowthTypeFollowsTheSlopeAndSpreadsTheTexture) {
    zCPolygon* floor = Floor(-500, -500, 500, 500);
    zCQuadMark::zTEffectParams params;
    params.texAniType = 3;
    params.texAniScale = 0.5f;
    params.texAniSpeed = 0.8f;
    mark->CreateQuadMark(floor, zVEC3(0, 0, 0), zVEC2(50, 50), &params);
    EXPECT_EQ(params.texAniType, 1);
    ASSERT_EQ(mark->GetAniStates().GetNum(), 1);
    zCPolygon* p = Mesh()->SharePoly(0);
    // At scale 0.5, u spans -0.5 to 1.5 instead of 0 to 1. The span is twice as wide around the
    // same middle, so the 0 to 1 part of the texture covers the middle half of the square.
    EXPECT_FLOAT_EQ(p->feature[0]->texu, 1.5f);
    EXPECT_FLOAT_EQ(p->feature[1]->texu, -0.5f);
    zTRenderContext ctx;
    ztimer.frameTimeFloat = 100;
    int frames = 0;
    // Render advances the growth by the frame time, and a finished mark leaves the state list. The
    // frame limit turns growth that never ends into a failed check instead of a hang.
    while (mark->GetAniStates().GetNum() > 0 && frames < 1000) {
        mark->Render(ctx);
        ++frames;
    }
    EXPECT_LT(frames, 1000) << "growth ends";
    EXPECT_GT(frames, 1);
    // grown to (almost) the whole square; a non-fading mark keeps its polygon
    EXPECT_NEAR(p->feature[0]->texu, 1.0f, 0.06f);
    EXPECT_NEAR(p->feature[1]->texu, 0.0f, 0.06f);
    EXPECT_EQ(Mesh()->numPoly, 1);
}

TEST_F(QuadMarkTest, WaterTakesNoMark) {
    zCPolygon* pool = Poly(
        {V(zVEC3(-500, 0, -500)), V(zVEC3(0, 0, -500)), V(zVEC3(0, 0, 500)), V(zVEC3(-500, 0, 500))}, water);
    zCPolygon* floor = Floor(0, -500, 500, 500);
    // This call must leave the mesh empty, since the count of 1 after the next call is meant to be
    // the floor piece alone.
    mark->CreateQuadMark(pool, zVEC3(-10, 0, 0), zVEC2(50, 50), nullptr);
    EXPECT_EQ(Mesh()->numPoly, 0) << "a water polygon hit directly";
    mark->CreateQuadMark(floor, zVEC3(10, 0, 0), zVEC2(50, 50), nullptr);
    ASSERT_EQ(Mesh()->numPoly, 1) << "water in the search box gets no piece";
    // The square covers x from -40 to 60, and the floor begins at x = 0, which leaves 60 by 100.
    EXPECT_NEAR(TotalArea(), 60 * 100, 1.0f);
}

TEST_F(QuadMarkTest, RayFormsTraceTheLevelAndKeepTheirMaterial) {
    Floor(-500, -500, 500, 500);
    Write("TEXTURES/SCORCH.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{20, 20, 20}; }));
    // The second vector carries the length of the ray as well as its direction: from height 100 it
    // ends at 50, above the floor. With -200, as used further down, it passes through y = 0.
    mark->CreateQuadMark(zVEC3(0, 100, 0), zVEC3(0, -50, 0), zVEC2(20, 20), zSTRING("SCORCH.TGA"), nullptr);
    EXPECT_EQ(Mesh()->numPoly, 0) << "out of reach";
    zCMaterial* made = mark->GetCurrentMaterial();
    ASSERT_NE(made, mark->GetDefaultMaterial()) << "a missed ray leaves the made material current";
    ASSERT_NE(made->GetTexture(), nullptr);

    zCMaterial* other = new zCMaterial();
    mark->CreateQuadMark(zVEC3(0, 100, 0), zVEC3(0, -50, 0), zVEC2(20, 20), other, nullptr);
    EXPECT_EQ(mark->GetCurrentMaterial(), made) << "a textured current material is not replaced";

    // No material is passed, so the mark uses the one left current by the missed ray. A mark that
    // is made uses it up, and the default becomes current again, which is why the next call can
    // bring in its own material.
    mark->CreateQuadMark(zVEC3(30, 100, 0), zVEC3(0, -200, 0), zVEC2(20, 20), nullptr);
    ASSERT_EQ(Mesh()->numPoly, 1);
    zVEC3 centre(0, 0, 0);
    // The mean of the four corners is the centre of the square: the hit point (30, 0, 0) raised by
    // the lift of 3.
    for (const zVEC3& c : Corners(0))
        centre += c * 0.25f;
    EXPECT_NEAR((centre - zVEC3(30, 3, 0)).Length(), 0, 1e-2) << "centred on the hit point";
    EXPECT_EQ(Mesh()->SharePoly(0)->GetMaterial(), made);
    EXPECT_EQ(mark->GetCurrentMaterial(), mark->GetDefaultMaterial());
    mark->CreateQuadMark(zVEC3(-30, 100, 0), zVEC3(0, -200, 0), zVEC2(20, 20), other, nullptr);
    ASSERT_EQ(Mesh()->numPoly, 2);
    EXPECT_EQ(Mesh()->SharePoly(1)->GetMaterial(), other);
    other->Release();
}

TEST_F(QuadMarkTest, MarksOutsideAWorldOrWithoutHostAreNotMade) {
    zCPolygon* floor = Floor(-500, -500, 500, 500);
    // This mark is the visual of no object, while the fixture's mark below has a host that has
    // left its world. Both calls must return without adding a polygon.
    auto* loose = new zCQuadMark;
    loose->CreateQuadMark(floor, zVEC3(0, 0, 0), zVEC2(10, 10), nullptr);
    EXPECT_EQ(loose->GetQuadMesh()->numPoly, 0);
    loose->Release();
    world->RemoveVob(host);
    mark->CreateQuadMark(floor, zVEC3(0, 0, 0), zVEC2(10, 10), nullptr);
    EXPECT_EQ(Mesh()->numPoly, 0);
    // TearDown removes the host from the world, so it has to be back in by then.
    world->AddVob(host);
}

TEST_F(QuadMarkTest, FadingMarksRunOutAndEmptyTheMesh) {
    zCPolygon* floor = Floor(-500, -500, 500, 500);
    // Alpha lost per millisecond: 255 / 0.015 = 17,000 ms of life. It is set before the marks are
    // made, so both of them fade.
    mark->alphaFadeSpeed = 0.015f;
    mark->CreateQuadMark(floor, zVEC3(0, 0, 0), zVEC2(10, 10), nullptr);
    mark->CreateQuadMark(floor, zVEC3(100, 0, 0), zVEC2(10, 10), nullptr);
    ASSERT_EQ(Mesh()->numPoly, 2);
    EXPECT_EQ(mark->GetNumActive(), 2) << "a fading visual counts its marks";
    zTRenderContext ctx;
    ztimer.frameTimeFloat = 1000;
    // 16 frames of 1000 ms take 16,000 * 0.015 = 240 from 255 and leave 15. The next frame takes
    // the last 15, and both marks go at once.
    for (int i = 0; i < 16; ++i)
        mark->Render(ctx);
    EXPECT_EQ(mark->GetNumActive(), 2);
    EXPECT_EQ(Mesh()->SharePoly(0)->feature[0]->lightDyn.alpha, 15);
    mark->Render(ctx); // 17,000 ms
    EXPECT_EQ(mark->GetNumActive(), 0);
    EXPECT_EQ(Mesh()->numPoly, 0);
}

TEST_F(QuadMarkTest, ArchivesStoreNoMarks) {
    EXPECT_TRUE(zCQuadMark::GetStaticClassDef()->GetClassFlags() & zCLASS_FLAG_TRANSIENT);
    EXPECT_EQ(mark->GetVisualName(), zSTRING());
    // No mark has been made at this point, so the flag must already hold once the fixture has
    // attached the visual and placed the host.
    EXPECT_TRUE(host->traceRayIgnored);
}

} // namespace
