// Mesh drawing against a renderer that records what reaches it.
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/render/zCamera_fixture.h"

#include <array>

namespace {

using namespace camtest;

class AlphaRecorder : public RecordingRenderer {
public:
    std::vector<std::array<float, 3>> alphaPolys; // per polygon: screen x, y and camera z of corner 0
    int alphaFlushes = 0;
    void AddAlphaPoly(const zCPolygon* p) override {
        const zCVertexTransform* t = zCVertexTransform::Of(*p->clipVert[0]);
        alphaPolys.push_back({t ? t->vertScrX : -1, t ? t->vertScrY : -1, t ? t->vertCamSpace.z : -1});
    }
    void FlushAlphaPolys() override { ++alphaFlushes; }
};

struct MeshRenderTest : ::testing::Test {
    AlphaRecorder renderer;
    TestLink link;
    TestVob camVob;
    TestView view{0, 0, 320, 240};
    zCCamera* cam = nullptr;
    CameraEnvironment environment;
    int savedPlayerLight = 0;
    zCMaterial* mat = nullptr;

    void SetUp() override {
        environment.Install(renderer, link);
        savedPlayerLight = playerLightInt;
        playerLightInt = 0; // no camera light: the corners keep the colour given
        cam = new zCCamera;
        cam->connectedVob = AsVob(camVob);
        cam->SetRenderTarget(AsView(view));
        cam->Activate(); // at the origin, looking along +z
        mat = new zCMaterial;
    }
    void TearDown() override {
        mat->Release();
        delete cam;
        playerLightInt = savedPlayerLight;
        environment.Restore();
        zCMesh::S_SetWorldLink(zCMesh::zTMeshWorldLink());
    }
    // A square of side 2a at depth z, facing the camera (or away from it).
    zCPolygon* Square(zCMesh* m, float z, float a = 10, bool facing = true) {
        zCVertex* v[4] = {m->AddVertex(zVEC3(-a, -a, z)), m->AddVertex(zVEC3(a, -a, z)),
                          m->AddVertex(zVEC3(a, a, z)), m->AddVertex(zVEC3(-a, a, z))};
        zCPolygon* p = facing ? m->AddPoly(v[0], v[1], v[2], v[3]) : m->AddPoly(v[3], v[2], v[1], v[0]);
        p->SetMaterial(mat);
        return p;
    }
};

TEST_F(MeshRenderTest, BoxTestBackFacesAndUnclippedDrawing) {
    tRef<zCMesh> mesh(new zCMesh);
    zCPolygon* front = Square(mesh.get(), 100);
    ASSERT_LT(front->polyPlane.normal.z, -0.99f) << "facing the camera";
    Square(mesh.get(), 120, 10, false);
    // edge-on through the camera's position: dot (camera, normal) equals the distance
    zCPolygon* edge = mesh->AddPoly(mesh->AddVertex(zVEC3(0, -5, 50)), mesh->AddVertex(zVEC3(0, 5, 50)),
                                    mesh->AddVertex(zVEC3(0, 5, 60)));
    edge->polyPlane = zTPlane(0, zVEC3(1, 0, 0));
    mesh->CalcBBox3D(1);

    zTRenderContext ctx;
    ctx.clipFlags = 0;
    const int mark = zCVertexTransform::s_MemMan.Mark();
    zCOLOR grey(90, 80, 70, 255);
    EXPECT_EQ(mesh->Render(ctx, &grey), 1);
    ASSERT_EQ(renderer.polysDrawn.size(), 1u) << "only the front face";
    EXPECT_EQ(renderer.polysDrawn[0], front);
    EXPECT_EQ(renderer.polyDrawStates[0].numVert, 4);
    // corner 0, (-10, -10, 100), lands left of and below the centre by a tenth of the view distance
    const float cx = cam->vpXCenter, cy = cam->vpYCenter;
    EXPECT_NEAR(renderer.polyDrawStates[0].scr[0][0], cx - cam->viewDistX * 0.1f, 1e-3);
    EXPECT_NEAR(renderer.polyDrawStates[0].scr[0][1], cy + cam->viewDistY * 0.1f, 1e-3);
    EXPECT_FLOAT_EQ(renderer.polyDrawStates[0].scr[0][2], 0.01f);
    EXPECT_EQ(front->clipFeat[2]->lightDyn, grey) << "the colour given";
    EXPECT_EQ(zCVertexTransform::s_MemMan.Mark(), mark) << "the transforms are given back";

    // behind the camera: the box test rejects the whole mesh
    tRef<zCMesh> behind(new zCMesh);
    Square(behind.get(), -100);
    behind->CalcBBox3D(1);
    renderer.polysDrawn.clear();
    zTRenderContext test;
    test.clipFlags = -1;
    EXPECT_EQ(behind->Render(test, nullptr), 0);
    EXPECT_TRUE(renderer.polysDrawn.empty());

    // partly outside: clipped against the planes the box spans
    tRef<zCMesh> wide(new zCMesh);
    Square(wide.get(), 100, 400);
    wide->CalcBBox3D(1);
    zTRenderContext clip;
    clip.clipFlags = -1;
    EXPECT_EQ(wide->Render(clip, nullptr), 1);
    ASSERT_EQ(renderer.polysDrawn.size(), 1u);
    EXPECT_GT(clip.clipFlags, 0);
    for (int c = 0; c < renderer.polyDrawStates.back().numVert && c < 4; ++c) {
        EXPECT_GE(renderer.polyDrawStates.back().scr[c][0], cam->vpXMin - 0.5f);
        EXPECT_LE(renderer.polyDrawStates.back().scr[c][0], cam->vpXMax + 0.5f);
    }
}

zCOLOR Daylight(zCWorld*, int intensity) {
    return zCOLOR(static_cast<std::uint8_t>(intensity), 1, 2, 255);
}
int Indoors(zCVob*) {
    return 1;
}

TEST_F(MeshRenderTest, TheVisualsColourIsGreyOutsideWorldsAndTheSkysInside) {
    tRef<zCMesh> mesh(new zCMesh);
    zCPolygon* p = Square(mesh.get(), 100);
    mesh->CalcBBox3D(1);
    zTRenderContext ctx;
    ctx.clipFlags = 0;
    EXPECT_EQ(mesh->Render(ctx), 1);
    EXPECT_EQ(p->clipFeat[0]->lightDyn, zCOLOR(200, 200, 200, 255));

    zCMesh::zTMeshWorldLink link;
    link.daylightColor = &Daylight;
    link.vobOnIndoorGround = &Indoors;
    zCMesh::S_SetWorldLink(link);
    int anyObject = 0;
    ctx.world = reinterpret_cast<zCWorld*>(&anyObject);
    EXPECT_EQ(mesh->Render(ctx), 1);
    EXPECT_EQ(p->clipFeat[0]->lightDyn, zCOLOR(200, 1, 2, 255)) << "no vob: intensity 200";
    ctx.vob = reinterpret_cast<zCVob*>(&anyObject);
    EXPECT_EQ(mesh->Render(ctx), 1);
    EXPECT_EQ(p->clipFeat[0]->lightDyn, zCOLOR(120, 1, 2, 255)) << "a vob on an indoor polygon: 120";
}

TEST_F(MeshRenderTest, DecalsAreFlatSpritesAtTheirOriginsDepth) {
    tRef<zCMesh> mesh(new zCMesh);
    Square(mesh.get(), 0, 5);
    zCPolygon* deeper = Square(mesh.get(), 3, 2);
    mesh->CalcBBox3D(1);
    const float x = cam->vpXCenter + 40, y = cam->vpYCenter - 20;
    mesh->RenderDecal(x, y, 200, 0);
    ASSERT_EQ(renderer.polysDrawn.size(), 2u);
    EXPECT_EQ(renderer.polysDrawn[0], deeper) << "last polygon first";
    EXPECT_FLOAT_EQ(renderer.polyDrawStates[0].scr[0][2], 1.0f / 200) << "every corner at the origin's depth";
    EXPECT_FLOAT_EQ(renderer.polyDrawStates[1].scr[0][2], 1.0f / 200);
    // the origin projects onto the pixel asked for
    const float midX = (renderer.polyDrawStates[1].scr[0][0] + renderer.polyDrawStates[1].scr[2][0]) / 2;
    const float midY = (renderer.polyDrawStates[1].scr[0][1] + renderer.polyDrawStates[1].scr[2][1]) / 2;
    EXPECT_NEAR(midX, x, 1e-2);
    EXPECT_NEAR(midY, y, 1e-2);
    EXPECT_TRUE(zCCamera::activeCamPos.IsEqualEps(
        zVEC3(-(40 * cam->viewDistXInv * 200), -(20 * cam->viewDistYInv * 200), -200)))
        << "the camera is left at the sprite's transform";

    renderer.polysDrawn.clear();
    renderer.polyDrawStates.clear();
    mesh->RenderDecal(x, y, 200, 1);
    ASSERT_EQ(renderer.polyDrawStates.size(), 2u);
    EXPECT_FLOAT_EQ(renderer.polyDrawStates[0].scr[1][2], 1.0f / (cam->nearClipZ + 1));

    // beyond the far plane nothing is drawn
    renderer.polysDrawn.clear();
    mesh->RenderDecal(x, y, cam->farClipZ + 500, 0);
    EXPECT_TRUE(renderer.polysDrawn.empty());
}

TEST_F(MeshRenderTest, HorizonsGoThroughTheAlphaListAtAFixedDepth) {
    tRef<zCMesh> mesh(new zCMesh);
    Square(mesh.get(), 100);
    Square(mesh.get(), 150);
    mesh->CalcBBox3D(1);
    zTRenderContext ctx;
    ctx.clipFlags = -1; // used unchanged: no box test, no clipping
    EXPECT_EQ(mesh->RenderHorizon(ctx, 3000), 1);
    EXPECT_TRUE(renderer.polysDrawn.empty());
    ASSERT_EQ(renderer.alphaPolys.size(), 2u);
    EXPECT_EQ(renderer.alphaFlushes, 1);
    EXPECT_FLOAT_EQ(renderer.alphaPolys[0][2], 3000);
    EXPECT_NEAR(renderer.alphaPolys[0][0], cam->vpXCenter - cam->viewDistX * 0.1f, 1e-3)
        << "projected at its real depth";

    renderer.alphaPolys.clear();
    mesh->RenderDecalHorizon(cam->vpXCenter, cam->vpYCenter, 100, 2500);
    EXPECT_EQ(renderer.alphaPolys.size(), 2u);
    EXPECT_FLOAT_EQ(renderer.alphaPolys[0][2], 2500);
    EXPECT_EQ(renderer.alphaFlushes, 3) << "flushed after each polygon";
}

} // namespace
