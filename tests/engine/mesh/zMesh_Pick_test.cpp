#include "tests/engine/mesh/mesh_support.h"

#include "engine/mesh/render/zCamera.h"

namespace {

struct MeshPickTest : MeshTest {
    tFakeRenderer renderer;
    tRef<zCMaterial> opaque{new zCMaterial("PICK_OPAQUE")};
    // a portal at y = 30, then floors facing up at y = 0, 20 and 10 (in that list order)
    tRef<zCMesh> mesh{new zCMesh};
    zCPolygon* portal = nullptr;
    zCPolygon* floorAt[3] = {};

    zCPolygon* Floor(float y) {
        zCPolygon* p = mesh->AddPoly(mesh->AddVertex(zVEC3(0, y, 0)), mesh->AddVertex(zVEC3(10, y, 0)),
                                     mesh->AddVertex(zVEC3(10, y, 10)), mesh->AddVertex(zVEC3(0, y, 10)));
        p->SetMaterial(opaque.get());
        return p;
    }
    void SetUp() override {
        MeshTest::SetUp();
        portal = Floor(30);
        portal->flags.portalType = 1;
        floorAt[0] = Floor(0);
        floorAt[2] = Floor(20);
        floorAt[1] = Floor(10);
        mesh->CalcBBox3D(1);
    }
    void TearDown() override {
        mesh.reset();
        opaque.reset();
        MeshTest::TearDown();
    }
};

TEST_F(MeshPickTest, FirstHitInListOrderAgainstNearestHitWithoutPortals) {
    ASSERT_GT(floorAt[0]->polyPlane.normal.y, 0.99f) << "the floors face up";
    const zVEC3 start(5, 100, 5);
    zVEC3 hit;
    EXPECT_EQ(mesh->CheckRayPolyIntersection(start, zVEC3(0, -200, 0), hit), portal)
        << "portals count, list order";
    EXPECT_TRUE(hit.IsEqualEps(zVEC3(5, 30, 5)));
    EXPECT_EQ(mesh->CheckRayPolyIntersection(start, zVEC3(0, -10, 0), hit), nullptr)
        << "within the segment only";

    EXPECT_EQ(mesh->PickPolygon(start, zVEC3(0, -200, 0), hit), floorAt[2]);
    EXPECT_TRUE(hit.IsEqualEps(zVEC3(5, 20, 5)));
    EXPECT_EQ(mesh->PickPolygon(start, zVEC3(0, -10, 0), hit), floorAt[2])
        << "no upper bound on the parameter";
    EXPECT_EQ(mesh->PickPolygon(zVEC3(5, -5, 5), zVEC3(0, 200, 0), hit), nullptr) << "back faces are not hit";
}

TEST_F(MeshPickTest, TraceRayFlags) {
    const zVEC3 start(5, 100, 5), down(0, -200, 0);
    zTTraceRayReport r;
    EXPECT_EQ(mesh->TraceRay(start, down, zRAYFLAG_FIRST_HIT, r), 1);
    EXPECT_EQ(r.hitPoly, portal);
    EXPECT_EQ(r.hit, 1);

    r = zTTraceRayReport();
    EXPECT_EQ(mesh->TraceRay(start, down, zRAYFLAG_POLY_NORMAL, r), 1);
    EXPECT_EQ(r.hitPoly, floorAt[2]);
    EXPECT_TRUE(r.hitPoint.IsEqualEps(zVEC3(5, 20, 5)));
    EXPECT_TRUE(r.hitNormal.IsEqualEps(zVEC3(0, 1, 0)));

    r = zTTraceRayReport();
    EXPECT_EQ(mesh->TraceRay(start, down, 0, r), 1);
    EXPECT_TRUE(r.hitNormal.IsEqualEps(zVEC3(0, 0, 0))) << "no normal without the flag";

    // only opaque polygons with the ignore-transparent flag
    EXPECT_EQ(mesh->TraceRay(start, down, zRAYFLAG_IGNORE_TRANSP, r), 1);
    opaque->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    r.hit = 1;
    EXPECT_EQ(mesh->TraceRay(start, down, zRAYFLAG_IGNORE_TRANSP, r), 0);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(mesh->TraceRay(start, down, 0, r), 1) << "without the flag blending does not matter";
    opaque->alphaFunc = zRND_ALPHA_FUNC_NONE;
    tTestTex* tex = tFakeRenderer::Make("PICK_ALPHA.TGA");
    tex->hasAlpha = true;
    opaque->SetTexture(tex);
    EXPECT_EQ(mesh->TraceRay(start, down, zRAYFLAG_IGNORE_TRANSP, r), 0) << "a texture with alpha";
    opaque->SetTexture(static_cast<zCTexture*>(nullptr));
    tex->Release();

    r = zTTraceRayReport();
    EXPECT_EQ(mesh->TraceRay(zVEC3(50, 100, 50), down, 0, r), 0);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(mesh->CanTraceRay(), 1);
}

TEST_F(MeshPickTest, PixelRaysRunSixtyThousandUnitsOfDepthFromTheCamera) {
    zCCamera cam;
    cam.vpXCenter = 49.6f; // rounds to 50
    cam.vpYCenter = 40;
    cam.viewDistXInv = 1.0f / 50;
    cam.viewDistYInv = 1.0f / 40;
    // the camera at (5, 100, 5) looking down: camera z is world -y, camera y is world z
    zMAT4 inv = zMAT4::s_identity;
    inv.v[0] = zVEC4(1, 0, 0, 5);
    inv.v[1] = zVEC4(0, 0, -1, 100);
    inv.v[2] = zVEC4(0, 1, 0, 5);
    cam.trafoWorldViewInv = inv;
    zVEC3 start, ray;
    zCMesh::S_GetPixelRay(cam, 60, 40, start, ray);
    EXPECT_TRUE(start.IsEqualEps(zVEC3(5, 100, 5)));
    EXPECT_NEAR(ray.x, 10.0f / 50 * 60000, 0.5f);
    EXPECT_NEAR(ray.y, -60000.0f, 0.5f);
    EXPECT_NEAR(ray.z, 0.0f, 0.5f);

    zVEC3 hit;
    EXPECT_EQ(mesh->PickPolygon(cam, 50, 40, hit), floorAt[2]);
    EXPECT_TRUE(hit.IsEqualEps(zVEC3(5, 20, 5)));
    EXPECT_EQ(mesh->CheckRayPolyIntersection(cam, 50, 40, hit), portal);
    EXPECT_EQ(mesh->PickPolygon(cam, 50, 0, hit), nullptr) << "a pixel beside the floors";
}

TEST_F(MeshPickTest, PrelightingComesFromFourFixedLights) {
    mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr); // smoothing materials light by them
    mesh->PrelightMesh(nullptr);
    std::vector<std::uint32_t> plain;
    for (int i = 0; i < mesh->numPoly; ++i)
        for (int c = 0; c < 4; ++c) {
            const zCVertFeature* f = mesh->SharePoly(i)->feature[c];
            EXPECT_EQ(f->lightStat, f->lightDyn);
            plain.push_back(f->lightStat.GetDWord());
        }
    EXPECT_NE(plain[4] & 0xFFFFFF, 0u) << "the floor is lit";
    zMAT4 identity = zMAT4::s_identity;
    mesh->PrelightMesh(&identity);
    std::vector<std::uint32_t> withIdentity;
    for (int i = 0; i < mesh->numPoly; ++i)
        for (int c = 0; c < 4; ++c)
            withIdentity.push_back(mesh->SharePoly(i)->feature[c]->lightStat.GetDWord());
    EXPECT_EQ(plain, withIdentity);
    // a placed mesh sees the lights through its transform
    zMAT4 moved = Alg_Translation3D(zVEC3(0, 2000, 0));
    mesh->PrelightMesh(&moved);
    EXPECT_NE(mesh->SharePoly(1)->feature[0]->lightStat.GetDWord(), plain[4]);
}

} // namespace
