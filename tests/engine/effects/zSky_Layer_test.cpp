// Sky layers: the flat polygon, the demo's domes with their horizon fade, the shared colour
// layer, domes only for a controller with its switch on, the flat fall-back, layer colours.
#include <filesystem>

#include "engine/mesh/zMesh.h"
#include "tests/engine/effects/sky_support.h"

namespace skytest {
namespace {

// Copies the demo's dome meshes into the test's own directory, registers the mesh importers and
// then checks how sky layers build their flat polygons and domes and how they colour and move
// them. Dome creation works through statics: a counter picks the next dome file, and one colour
// layer mesh is shared by all domes, so TearDown has to release it. For drawing, a test sets the
// time, calls Interpolate to fill the layer states, renders a layer and reads the polygon's
// corners back.
struct SkyLayers : SkyTest {
    void SetUp() override {
        SkyTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(root + "/MESHES/_COMPILED");
        for (const char* m : {"SKYDOME_LAYER1.3DS", "SKYDOME_LAYER2.3DS", "SKYDOME_COLORLAYER.3DS"})
            fs::copy_file(testsupport::Source(std::string("demo/data/meshes/") + m), root + "/MESHES/" + m);
        // A directory listing cached before the copy would not contain the new files, so the cache
        // is emptied before anything looks for a mesh.
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_MESHES, "\\MESHES\\");
        zoptions->SetDirString(DIR_COMPILED_MESHES, "\\MESHES\\_COMPILED\\");
        zCMesh::S_RegisterStandardImporters();
    }
    void TearDown() override {
        // the colour layer lives to the end of the process; later tests start without it
        if (zCSkyLayer::s_colorLayerMesh) zCSkyLayer::s_colorLayerMesh->Release();
        zCSkyLayer::s_colorLayerMesh = nullptr;
        // Importers are registered for the whole process, so the entries are cleared again for the
        // tests that follow.
        zCMesh::S_RegisterImporter("3DS", nullptr);
        zCMesh::S_RegisterImporter("BSP", nullptr);
        SkyTest::TearDown();
    }
    static void AlphaRange(zCMesh* mesh, float y, int& lo, int& hi) {
        // Both start outside the range of an alpha value. If no corner lies within 0.01 of height
        // y, they stay at 256 and -1.
        lo = 256, hi = -1;
        for (int p = 0; p < mesh->numPoly; p++) {
            zCPolygon* poly = mesh->SharePoly(p);
            for (int i = 0; i < poly->polyNumVert; i++)
                if (std::fabs(poly->vertex[i]->position.y - y) < 0.01f) {
                    lo = std::min<int>(lo, poly->feature[i]->lightStat.alpha);
                    hi = std::max<int>(hi, poly->feature[i]->lightStat.alpha);
                }
        }
    }
};

TEST_F(SkyLayers, TheFlatLayerIsASquareHighAboveFacingDown) {
    zCMesh* m = zCSkyLayer::CreateSkyPoly();
    zCPolygon* p = m->SharePoly(0);
    EXPECT_FLOAT_EQ(m->bbox3D.mins.y, 1000);
    EXPECT_FLOAT_EQ(m->bbox3D.maxs.x, 50000);
    EXPECT_FLOAT_EQ(m->bbox3D.mins.z, -50000);
    // The normal points down because the layer is seen from below.
    EXPECT_LT(p->GetPlane().normal.y, -0.99f);
    EXPECT_NE(p->GetMaterial(), nullptr);
    m->Release();
}

TEST_F(SkyLayers, DomesFadeBelowTheHorizonAndShareOneColourLayer) {
    // The counter is static and goes up with each dome built, so it is set to 1 here to begin with
    // the first file. Two dome files exist, so the third request gets null.
    zCSkyLayer::s_domeMeshCounter = 1;
    zCMesh* dome = zCSkyLayer::CreateSkyDomeMesh();
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(zCSkyLayer::s_domeMeshCounter, 2);
    EXPECT_NEAR(dome->bbox3D.GetSphere3D().radius, 10, 0.05f);
    int lo, hi;
    AlphaRange(dome, 0, lo, hi);
    // Checking the lowest value proves that every corner at the horizon is full. At the bottom the
    // highest value is checked, for the same reason.
    EXPECT_EQ(lo, 255) << "full at the horizon";
    AlphaRange(dome, dome->bbox3D.mins.y, lo, hi);
    EXPECT_EQ(hi, 0) << "nothing at the lowest point";
    zCMesh* colorLayer = zCSkyLayer::s_colorLayerMesh;
    ASSERT_NE(colorLayer, nullptr);
    EXPECT_EQ(colorLayer->SharePoly(0)->GetMaterial()->alphaFunc, zRND_ALPHA_FUNC_ADD);
    AlphaRange(colorLayer, colorLayer->bbox3D.maxs.y, lo, hi);
    EXPECT_LE(hi, 1) << "the colour band fades out at its top";

    zCMesh* second = zCSkyLayer::CreateSkyDomeMesh();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(zCSkyLayer::s_colorLayerMesh, colorLayer) << "built once";
    EXPECT_EQ(zCSkyLayer::CreateSkyDomeMesh(), nullptr) << "no third dome file";
    // The two domes belong to the test. The colour layer does not, and stays in its static until
    // TearDown.
    dome->Release();
    second->Release();
}

TEST_F(SkyLayers, OnlyAControllerWithItsSwitchOnBuildsDomes) {
    zCSkyControler_Outdoor plain;
    EXPECT_EQ(plain.skyLayer[0].skyDomeMesh, nullptr);
    zCSkyControler_Outdoor barrier(1);
    EXPECT_NE(barrier.skyLayer[0].skyDomeMesh, nullptr);
    EXPECT_NE(barrier.skyLayer[1].skyDomeMesh, nullptr);
    EXPECT_EQ(barrier.skyLayerRainClouds.skyDomeMesh, nullptr) << "no third dome: the clouds stay flat";
    // Without a dome the layer still has something to draw: its polygon pointer refers to the
    // first polygon of its own flat mesh.
    EXPECT_EQ(barrier.skyLayerRainClouds.skyPoly, barrier.skyLayerRainClouds.skyPolyMesh->SharePoly(0));
}

TEST_F(SkyLayers, ADomeLayerWithoutDomeDrawsItsFlatPolygon) {
    zCSkyControler_Outdoor sky; // no domes
    zCSkyControler::s_activeSkyControler = &sky;
    sky.SetTime(0.1f);
    sky.Interpolate();
    ASSERT_EQ(sky.skyLayer[0].domeMeshEnabled, 1) << "the states ask for domes";
    zCPolygon* poly = sky.skyLayer[0].skyPolyMesh->SharePoly(0);
    // A marker that the layer's own setup would not produce. If it has changed after the call, the
    // flat polygon was set up although the dome function was called.
    poly->feature[0]->texu = -7;
    sky.skyLayer[0].RenderSkyDome(sky.texState0);
    EXPECT_NE(poly->feature[0]->texu, -7) << "the flat polygon was set up and drawn";
}

TEST_F(SkyLayers, LayerColoursFollowTheTimeOfDay) {
    zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0);
    zCSkyControler_Outdoor sky;
    zCSkyControler::s_activeSkyControler = &sky;
    const struct {
        float t;
        int layer;
        int r, g, b;
    } cases[] = {
        {0.5f, 0, 255, 255, 255}, // layer 0 at night: white
        {0.5f, 1, 155, 155, 205}, // deep night: half way to white from (55, 55, 155)
        {0.1f, 0, 255, 255, 255}, // day: the dome colour
        {0.3f, 1, 255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        sky.SetTime(c.t);
        // Interpolate has to run after each change of time and before rendering, because the two
        // states handed to the layers come from it.
        sky.Interpolate();
        zCSkyLayer& layer = sky.skyLayer[c.layer];
        layer.RenderSkyPoly(c.layer == 0 ? sky.texState0 : sky.texState1);
        const zCOLOR got = layer.skyPolyMesh->SharePoly(0)->feature[0]->lightDyn;
        EXPECT_EQ(got.red, c.r);
        EXPECT_EQ(got.green, c.g);
        EXPECT_EQ(got.blue, c.b);
    }
    // layer 0 at night does not drift; by day it does
    ztimer.totalTimeFloat = 12345;
    sky.SetTime(0.5f);
    sky.Interpolate();
    sky.skyLayer[0].RenderSkyPoly(sky.texState0);
    EXPECT_EQ(sky.skyLayer[0].skyPolyMesh->SharePoly(0)->feature[0]->texu, 0);
    sky.SetTime(0.1f);
    sky.Interpolate();
    sky.skyLayer[0].RenderSkyPoly(sky.texState0);
    // By day u moves with the total time: 12345 * 0.00001 = 0.12345. At the same total time the
    // night check above still finds 0.
    EXPECT_NEAR(sky.skyLayer[0].skyPolyMesh->SharePoly(0)->feature[0]->texu, 12345 * 1 * 0.00001f, 1e-5);
}

} // namespace
} // namespace skytest
