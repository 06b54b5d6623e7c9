#pragma once
// Compiled levels drawn through the tree render pass on the Direct3D renderer: a camera on its
// own vob that looks at world points, and the demo level compiled outdoors and lit with its lamps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/zoption.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/render/zLightMap.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "tests/engine/world/spatial/static_light_support.h"
#include "tests/engine/world/spatial/tree_render_d3d_fixture.h"

namespace rndtest {

class CourtyardRenderD3D : public TreeSceneD3DTest {
protected:
    void Open() {
        OpenWithCamera();
        camVob->SetPositionWorld(zVEC3(-100, 700, -800));
        camVob->SetHeadingWorld(zVEC3(150, 0, 150));
    }
    // The screen pixel of a world point.
    Rgb PixelOf(const zVEC3& p) {
        const zVEC3 c = camVob->GetTrafoObjToWorld().InverseLinTrafo() * p;
        float x = 0, y = 0;
        cam->Project(c, x, y);
        EXPECT_GT(x, 0);
        EXPECT_LT(x, rnd->screenWidth - 1);
        EXPECT_GT(y, 0);
        EXPECT_LT(y, rnd->screenHeight - 1);
        return Pixel(static_cast<int>(x), static_cast<int>(y));
    }
    static int Sum(const Rgb& c) { return c.r + c.g + c.b; }
};

class DemoLevelRenderD3D : public CourtyardRenderD3D {
protected:
    std::unique_ptr<zCWorld> world;
    std::vector<zCVobLight*> lamps;

    void TearDown() override {
        for (zCVobLight* l : lamps) {
            world->RemoveVob(l);
            l->Release();
        }
        world.reset();
        zCVisual::CleanupVisualSystem();
        zCFile3DS::S_ReleaseKeptMaterials();
        CourtyardRenderD3D::TearDown();
    }
    // The demo level loaded, compiled outdoors and lit with its lamps: vertex light and lightmaps.
    void CompileAndLight() {
        const std::string root = testsupport::ScratchDir("render_d3d_demolevel");
        lighttest::CopyDemoLevel(root);
        zFILE::SetRootDirectory(zSTRING(root));
        zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions->SetDirString(DIR_MESHES, "\\MESHES\\");
        zCMesh::S_RegisterStandardImporters();
        zCVisual::InitVisualSystem();
        world = std::make_unique<zCWorld>();
        ASSERT_TRUE(world->LoadWorld("DEMO_LEVEL.YRV", zCWorld::zWLD_LOAD_TOOL_NO_TREE));
        ASSERT_EQ(world->CompileWorld(zBSP_MODE_OUTDOOR, 0.5f, 0, 0, nullptr), 1);
        lamps = lighttest::AddDemoLevelLamps(*world);
        world->GenerateStaticWorldLighting(zCWorld::zWLD_LIGHT_VERTLIGHT_LIGHTMAPS_MID_QUAL, nullptr);
        ASSERT_EQ(world->GetBspTree().lightmapped, 1);
        world->GetBspTree().vobFarClipZ = 5000;
    }
    void LookFrom(const zVEC3& eye, const zVEC3& target) {
        camVob->SetPositionWorld(eye);
        camVob->SetHeadingWorld(target);
    }
    // The nearest level polygon under the point.
    zCPolygon* FloorAt(const zVEC3& p) {
        if (!world->TraceRayNearestHit(p + zVEC3(0, 50, 0), zVEC3(0, -100, 0), nullptr,
                                       zRAYFLAG_NO_VOBS | zRAYFLAG_NEAREST_POLY))
            return nullptr;
        return world->traceRayReport.hitPoly;
    }
    // The lightmap's texel at the world point on its polygon.
    static Rgb LightmapTexel(const zCLightMap& lm, const zVEC3& p) {
        const zVEC3 r = p - lm.lightmapOrigin;
        const zCTextureInfo info = lm.Texture()->GetTextureInfo();
        const zVEC4 c =
            lm.Texture()->GetRGBAAtTexel((r * lm.lightmapUVRight) * static_cast<float>(info.sizeX),
                                         (r * lm.lightmapUVUp) * static_cast<float>(info.sizeY));
        return {static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])};
    }
    static void ExpectClose(const Rgb& seen, const Rgb& want, int tolerance, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(seen.r, want.r, tolerance);
        EXPECT_NEAR(seen.g, want.g, tolerance);
        EXPECT_NEAR(seen.b, want.b, tolerance);
    }
};

} // namespace rndtest
