// Statically lit levels drawn through the tree render pass on the Direct3D renderer and read
// back: the demo courtyard with lightmaps (the yard under a light is bright, the well's shadow
// dark, and the picture is the lightmaps'), and the compiled demo level, its field in the sun's
// vertex light and its rooms in the lamps' lightmaps.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/render/zLightMap.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "tests/engine/world/spatial/demo_level_render_d3d_fixture.h"
#include "tests/engine/world/spatial/static_light_support.h"

// Shares its binary with the tree render test, which turns leak checking off for Mesa.

namespace rndtest {
namespace {

TEST_F(CourtyardRenderD3D, LightmapsShowTheLightsAndTheWellsShadow) {
    Open();
    lighttest::tLevel level;
    lighttest::BuildCourtyard(level);
    zCWorld& world = *level.world;
    const zCWorld::zTStaticWorldLightMode mode = zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_HI_QUAL;
    world.GenerateStaticWorldLighting(mode, nullptr);
    ASSERT_GT(zLightmapGen::GetNumLightmaps(), 0);
    zCBspTree& tree = world.GetBspTree();
    ASSERT_EQ(tree.lightmapped, 1);
    tree.vobFarClipZ = 5000;

    // a floor point in every light's shadow (or out of reach), seen from the camera
    const zVEC3 eye = camVob->GetPositionWorld();
    zVEC3 dark;
    bool found = false;
    for (float x = 460; x < 600 && !found; x += 20)
        for (float z = 0; z < 200 && !found; z += 20) {
            const zVEC3 p(x, 0, z);
            bool lit = false;
            for (zCVob* v : level.vobs) {
                auto* l = static_cast<zCVobLight*>(v);
                const zVEC3 from = l->GetPositionWorld();
                if ((p - from).Length() > l->GetRange()) continue;
                if (!world.TraceRayFirstHit(from, (p - from) * 0.98f, nullptr, zRAYFLAG_NO_VOBS)) lit = true;
            }
            if (lit) continue;
            if (world.TraceRayFirstHit(eye, (p - eye) * 0.98f, nullptr, zRAYFLAG_NO_VOBS)) continue;
            dark = p;
            found = true;
        }
    ASSERT_TRUE(found);
    const zVEC3 bright(200, 0, 300); // under the warm light

    Frame(tree);
    const Rgb underLight = PixelOf(bright);
    const Rgb inShadow = PixelOf(dark);
    EXPECT_GT(Sum(underLight), 150);
    EXPECT_GT(Sum(underLight), Sum(inShadow) + 100);

    // without the lightmaps the same view draws differently
    for (int i = 0; i < level.mesh->numPoly; ++i)
        level.mesh->SharePoly(i)->SetLightmap(nullptr);
    Frame(tree);
    const Rgb plain = PixelOf(bright);
    EXPECT_GT(std::abs(Sum(plain) - Sum(underLight)), 30);
}

TEST_F(DemoLevelRenderD3D, TheFieldShowsTheSunsVertexLightAndTheRoomsTheLampsLightmaps) {
    Open();
    CompileAndLight();
    if (HasFatalFailure()) return;
    zCBspTree& tree = world->GetBspTree();

    // outside: the field is drawn in its material colour scaled by the sun's vertex light
    LookFrom(zVEC3(0, 300, -600), zVEC3(0, 0, 400));
    Frame(tree);
    const zVEC3 grass(300, 0, 0); // beside the path
    zCPolygon* field = FloorAt(grass);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetLightmap(), nullptr);
    const zCOLOR sun = field->feature[0]->lightStat, mat = field->GetMaterial()->color;
    const Rgb inSun = PixelOf(grass);
    ExpectClose(inSun, {mat.red * sun.red / 255, mat.green * sun.green / 255, mat.blue * sun.blue / 255}, 3,
                "sunlit grass");
    EXPECT_GT(Sum(inSun), 100);

    // inside the hut: the floor shows its lightmap, bright under the lamp and dim in a corner
    LookFrom(zVEC3(-1250, 250, -250), zVEC3(-1000, 1, 0));
    const zVEC3 underLamp(-1000, 1, 0), corner(-800, 1, 250);
    zCPolygon* floor = FloorAt(underLamp);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(floor->GetLightmap(), nullptr);
    ASSERT_EQ(FloorAt(corner), floor);
    Frame(tree);
    const Rgb bright = PixelOf(underLamp), dim = PixelOf(corner);
    ExpectClose(bright, LightmapTexel(*floor->GetLightmap(), underLamp), 12, "under the lamp");
    ExpectClose(dim, LightmapTexel(*floor->GetLightmap(), corner), 12, "in the corner");
    EXPECT_GT(Sum(bright), 400);
    EXPECT_GT(Sum(bright), Sum(dim) + 150);

    // without the lightmaps the room falls back to its vertex light
    zCMesh* mesh = tree.GetMesh();
    for (int i = 0; i < mesh->numPoly; ++i)
        mesh->SharePoly(i)->SetLightmap(nullptr);
    Frame(tree);
    EXPECT_GT(std::abs(Sum(PixelOf(underLamp)) - Sum(bright)), 30);
}

} // namespace
} // namespace rndtest
