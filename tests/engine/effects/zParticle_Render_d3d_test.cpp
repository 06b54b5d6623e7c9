// Particle effects drawn headless on the Direct3D renderer with the demo's particle textures:
// camera-facing quads tinted by their colour, an additive one over a blended one, an effect
// behind the camera plane left out, and a quad mark on a wall beside them; read back at sample
// points.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zQuadMark.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/world/zVob.h"
#include "tests/engine/world/vob_camera_d3d_fixture.h"
#include "tests/support/testsupport.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

// Start and end values of colour, size scale and alpha are equal, and a particle lives 100000 ms,
// so what the tests sample does not depend on a particle's age. The two presets differ only in
// colour, size and blend function.
const char* const kPresets = R"(
instance RED_BLOB (C_PARTICLEFX) {
    ppsValue = 1; lspPartAvg = 100000; shpType_S = "POINT"; visName_S = "DEFAULT.TGA"; visIsQuadPoly = 1;
    visTexColorStart_S = "255 0 0"; visTexColorEnd_S = "255 0 0"; visSizeStart_S = "40 40"; visSizeEndScale = 1;
    visAlphaFunc_S = "BLEND"; visAlphaStart = 255; visAlphaEnd = 255;
};
instance GREEN_ADD (C_PARTICLEFX) {
    ppsValue = 1; lspPartAvg = 100000; shpType_S = "POINT"; visName_S = "DEFAULT.TGA"; visIsQuadPoly = 1;
    visTexColorStart_S = "0 255 0"; visTexColorEnd_S = "0 255 0"; visSizeStart_S = "20 20"; visSizeEndScale = 1;
    visAlphaFunc_S = "ADD"; visAlphaStart = 255; visAlphaEnd = 255;
};
)";

// Each test calls Open itself, then places effects with Effect. Tests that draw only effects go
// through Frame; one that needs something else in the frame repeats Frame's steps by hand.
class ParticleRender : public VobCameraSceneD3DTest {
protected:
    // Holds the one reference to each vob made by Effect; TearDown releases them.
    std::vector<zCVob*> vobs;
    // The parser flag is global, so its value is kept here and put back in TearDown for the tests
    // that follow.
    int parsingBefore = 0;

    void SetUp() override {
        VobCameraSceneD3DTest::SetUp();
        const std::string root = testsupport::ScratchDir("pfx_d3d");
        namespace fs = std::filesystem;
        fs::create_directories(root + "/data/textures/_compiled");
        fs::create_directories(root + "/data/scripts/system/pfx");
        fs::create_directories(root + "/data/scripts/_compiled");
        // a white texture: the particle colour shows as it is
        {
            // An 18-byte TGA header for a 4 x 4 picture at 32 bits, followed by 16 pixels of 4
            // bytes, gives a file of 82 bytes. The width, the height and the pixel loop must
            // agree.
            std::string tga(18, '\0');
            tga[2] = 2, tga[12] = 4, tga[14] = 4, tga[16] = 32, tga[17] = 0x28;
            for (int i = 0; i < 16; ++i)
                tga += std::string("\xff\xff\xff\xff", 4);
            testsupport::WriteFileBytes(root + "/data/textures/DEFAULT.TGA", tga);
        }
        // The real class declaration from the demo is used, so the presets above are parsed
        // against the same fields as the demo's own scripts.
        fs::copy_file(testsupport::Source("demo/data/scripts/system/pfx/pfxclass.d"),
                      root + "/data/scripts/system/pfx/PFXCLASS.D");
        testsupport::WriteFileBytes(root + "/data/scripts/system/pfx/PFX.D", kPresets);
        // The class file has to come first in this list, because the instances in PFX.D refer to
        // C_PARTICLEFX.
        testsupport::WriteFileBytes(root + "/data/scripts/system/PARTICLEFX.SRC",
                                    "PFX\\PFXCLASS.D\nPFX\\PFX.D\n");
        zFILE::SetRootDirectory(zSTRING(root));
        // Flushed once the files exist and the root has moved, so lookups do not go by a directory
        // listing taken earlier.
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_TEX, "\\data\\textures\\");
        zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\data\\textures\\_compiled\\");
        zoptions->SetDirString(DIR_SCRIPTS, "\\data\\scripts\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\data\\scripts\\_compiled\\");
        zCTexture::s_globalLoadTextures = true;
        parsingBefore = zCParser::enableParsing;
        // A fixed seed makes the particles the same on each run.
        zSRand(5);
        ztimer.frameTimeFloat = 20;
        ztimer.totalTimeFloat = 0;
    }
    // The vobs go first, and with them the effects they hold, while the particle system still
    // exists. The base fixture comes last, as it was set up first.
    void TearDown() override {
        for (zCVob* v : vobs)
            v->Release();
        zCParticleFX::CleanupParticleFX();
        zCParser::enableParsing = parsingBefore;
        VobCameraSceneD3DTest::TearDown();
    }
    void Open() {
        OpenWithCamera();
        zCParticleFX::InitParticleFX();
        // The count is that of the instances in kPresets; a preset added there changes it.
        ASSERT_EQ(zCParticleFX::s_emitterPresetList.GetNum(), 2);
    }
    // Returns a borrowed pointer. The vob holds the effect after the local reference is released,
    // and the vob lives until TearDown, so callers must not release what they get.
    zCParticleFX* Effect(const char* preset, const zVEC3& at) {
        auto* v = new zCVob;
        v->SetPositionWorld(at);
        auto* fx = new zCParticleFX();
        v->SetVisual(fx);
        fx->Release();
        // Started only once the effect hangs on a vob that is already in place, so the emitter has
        // its host position from the beginning.
        EXPECT_EQ(fx->SetAndStartEmitter(preset), 1);
        vobs.push_back(v);
        return fx;
    }
    // Draws the effects in the order given, then moves the clock on by one frame. The first frame
    // therefore runs at time 0.
    void Frame(const std::vector<zCParticleFX*>& effects) {
        BeginDepthFrame();
        cam->Activate();
        zTRenderContext ctx;
        ctx.cam = cam.get();
        for (zCParticleFX* fx : effects) {
            // Activated again for each effect, so that none relies on camera state left behind by
            // the one drawn before it.
            cam->Activate();
            fx->Render(ctx);
        }
        // The render manager is flushed before the renderer, so polygons it still holds back reach
        // the renderer before the frame ends.
        zrenderMan.Flush();
        rnd->FlushPolys();
        rnd->EndFrame();
        ztimer.totalTimeFloat += ztimer.frameTimeFloat;
    }
    // Sums the three channel differences, so the result runs from 0 to 765. For example {250, 10,
    // 5} against {255, 0, 0} gives 5 + 10 + 5 = 20.
    static int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
};

TEST_F(ParticleRender, QuadsShowTheirColoursAtTheirPlaces) {
    Open();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    // 90 degrees over the width: at depth 400 the half-width of the screen is 400 units
    zCParticleFX* red = Effect("RED_BLOB", zVEC3(-200, 0, 400));
    zCParticleFX* green = Effect("GREEN_ADD", zVEC3(200, 0, 400));
    zCParticleFX* both = Effect("RED_BLOB", zVEC3(0, 200, 400));
    // On the same line of sight as the red quad before it, since 150 / 300 equals 200 / 400, but
    // nearer to the camera. Both land on one screen point and the green is added on top.
    zCParticleFX* over = Effect("GREEN_ADD", zVEC3(0, 150, 300));
    zCParticleFX* behind = Effect("RED_BLOB", zVEC3(0, -200, -400));
    Frame({red, green, both, over, behind});
    const int cx = w / 2, cy = h / 2;
    const int dx = w / 4; // 200 units at depth 400
    EXPECT_LE(Diff(Pixel(cx - dx, cy), {255, 0, 0}), 40) << "red quad";
    EXPECT_LE(Diff(Pixel(cx + dx, cy), {0, 255, 0}), 40) << "green quad";
    // World y points up and pixel rows count down, so 200 units up at depth 400 is cy - dx.
    const Rgb mixed = Pixel(cx, cy - dx);
    // The limit is wider than for the single quads, because two layers add their errors here.
    EXPECT_LE(Diff(mixed, {255, 255, 0}), 60)
        << "green added over red: " << mixed.r << " " << mixed.g << " " << mixed.b;
    // This is where the quad would show if its depth of -400 were taken as 400.
    EXPECT_LE(Diff(Pixel(cx, cy + dx), {0, 0, 0}), 20) << "behind the camera: nothing";
    EXPECT_LE(Diff(Pixel(cx, cy), {0, 0, 0}), 20) << "between the quads: nothing";
}

TEST_F(ParticleRender, MarkLiesOnTheWallBesideTheEffects) {
    Open();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    // a wall facing the camera at depth 500, not drawn itself: only the mark shows on it
    zCWorld world;
    zCVertex corners[4] = {zCVertex(zVEC3(-1000, -1000, 500)), zCVertex(zVEC3(1000, -1000, 500)),
                           zCVertex(zVEC3(1000, 1000, 500)), zCVertex(zVEC3(-1000, 1000, 500))};
    zCPolygon wall;
    wall.AllocVerts(4);
    for (int i = 0; i < 4; ++i)
        wall.SetVertex(i, &corners[i]);
    wall.CalcNormal();
    // The mark finds its surface among the polygons of the world's tree. The world is never
    // rendered here, which keeps the wall itself black.
    world.GetBspTree().AddPoly(&wall);
    auto* markVob = new zCVob;
    // The vob joins the world before the mark is made, because CreateQuadMark is passed no world,
    // only the cast and the size.
    world.AddVob(markVob);
    auto* mark = new zCQuadMark;
    markVob->SetVisual(mark);
    mark->GetDefaultMaterial()->SetTexture(zSTRING("DEFAULT.TGA"));
    // The cast starts at depth 0 and reaches to 1000, so it meets the wall halfway, at (0, -200,
    // 500).
    mark->CreateQuadMark(zVEC3(0, -200, 0), zVEC3(0, 0, 1000), zVEC2(50, 50), nullptr);
    ASSERT_EQ(mark->GetNumActive(), 1);
    zCParticleFX* red = Effect("RED_BLOB", zVEC3(-200, 0, 400));

    // Frame takes effects only, so its steps are repeated here with the mark's vob added to the
    // same frame.
    BeginDepthFrame();
    zTRenderContext ctx;
    ctx.cam = cam.get();
    ctx.world = &world;
    cam->Activate();
    red->Render(ctx);
    cam->Activate();
    zTRenderContext markCtx;
    markCtx.cam = cam.get();
    markCtx.clipFlags = -1;
    EXPECT_EQ(markVob->Render(markCtx), 1);
    zrenderMan.Flush();
    rnd->FlushPolys();
    rnd->EndFrame();

    const int cx = w / 2, cy = h / 2;
    const int down = w / 5; // 200 units at depth 500
    const Rgb centre = Pixel(cx, cy + down);
    // White would give 765; 600 asks for an average of 200 per channel, enough to tell the mark
    // from the undrawn wall.
    EXPECT_GE(centre.r + centre.g + centre.b, 3 * 200) << "the mark: " << centre.r << " " << centre.g;
    EXPECT_LE(Diff(Pixel(cx + down, cy + down), {0, 0, 0}), 20) << "beside the mark: the bare wall";
    // The effect lies at depth 400, not 500, so its 200 units are w / 4 and not w / 5.
    EXPECT_LE(Diff(Pixel(cx - w / 4, cy), {255, 0, 0}), 40) << "the effect beside it";
    // Taken out of the world before the test's own references to mark and vob are dropped.
    world.RemoveVob(markVob);
    mark->Release();
    markVob->Release();
}

} // namespace
} // namespace rndtest
