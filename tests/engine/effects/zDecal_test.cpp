// Decals: the archive entries in every encoding, the subtractive mode read as blend, the
// rectangle and box, the visual class of Targa names, and the colour each drawing path uses.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/zArchiver.h"
#include "engine/effects/zDecal.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/engine/effects/strip_support.h"

namespace {

// Writes one object into memory and checks that the archive reported its close. The check is an
// EXPECT, so the bytes are still returned and the caller's own checks run after a failure.
std::string WriteArc(zCObject* obj, zTArchiveMode mode) {
    int closed = 0;
    const std::string bytes = arcfix::WriteToMemory(obj, mode, 0, &closed);
    EXPECT_EQ(closed, 1);
    return bytes;
}

// The two decal meshes are static and shared by the decals, so they are made for each test and
// removed again before the sky fixture goes. Tests may call CleanupDecals themselves, so it has to
// bear a second call in TearDown.
struct DecalTest : striptest::StripTest {
    void SetUp() override {
        StripTest::SetUp();
        zCClassDef::EndStartup();
        Write("TEXTURES/DECAL.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{0, 255, 0}; }));
        zCDecal::CreateDecalMeshes();
    }
    void TearDown() override {
        zCDecal::CleanupDecals();
        StripTest::TearDown();
    }
    // Camera 500 in front of the decal's face, looking at it.
    void CamInFront() {
        // The vob is moved first and the camera activated after it, since the base fixture had
        // activated it at the origin.
        CamAt(zVEC3(0, 0, -500));
        cam->Activate();
    }
};

// The fields are set to values unlike those of a fresh decal, so a field dropped by one encoding
// shows up as a difference after reading.
TEST_F(DecalTest, RoundTripsInEveryEncoding) {
    auto* d = new zCDecal;
    d->SetTexture("DECAL.TGA");
    d->SetDecalDim(100, 50);
    d->decalOffsetX = 10, d->decalOffsetY = -3.5f;
    d->decal2Sided = 1;
    d->ignoreDayLight = 1;
    d->GetMaterial()->alphaFunc = zRND_ALPHA_FUNC_MUL;
    // The archive holds this rate times 1000, so 0.01 is written as 10, which the ASCII check
    // below looks for. The way back divides again, hence the comparison with float tolerance.
    d->GetMaterial()->texAniCtrl.aniFPS = 0.01f;
    d->GetMaterial()->color.alpha = 77;
    for (const arcfix::tArcEncoding& e : arcfix::kArcEncodings) {
        SCOPED_TRACE(e.name);
        const std::string data = WriteArc(d, e.mode);
        if (e.mode == zARC_MODE_ASCII) {
            EXPECT_NE(data.find("decalTexAniFPS=float:10"), std::string::npos) << data;
            EXPECT_NE(data.find("decalAlphaFunc=enum:5"), std::string::npos) << data;
        }
        auto* back = dynamic_cast<zCDecal*>(arcfix::ReadFromMemory(data));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetVisualName(), d->GetVisualName());
        // The pointers are compared, not the names: reading must find the texture already loaded
        // and not create a second one.
        EXPECT_EQ(back->GetMaterial()->GetTexture(), d->GetMaterial()->GetTexture());
        EXPECT_EQ(back->decalDimX, 100);
        EXPECT_EQ(back->decalDimY, 50);
        EXPECT_EQ(back->decalOffsetX, 10);
        EXPECT_EQ(back->decalOffsetY, -3.5f);
        EXPECT_EQ(back->decal2Sided, 1);
        EXPECT_EQ(back->ignoreDayLight, 1);
        EXPECT_EQ(back->GetMaterial()->alphaFunc, zRND_ALPHA_FUNC_MUL);
        EXPECT_FLOAT_EQ(back->GetMaterial()->texAniCtrl.aniFPS, 0.01f);
        EXPECT_EQ(back->GetMaterial()->color.alpha, 77);
        back->Release();
    }
    d->Release();
}

// A decal without a texture has no name to store. Reading it back must give an empty name and no
// texture, and not fall back to the default one.
TEST_F(DecalTest, WithoutTextureTheNameStaysEmpty) {
    auto* d = new zCDecal;
    auto* back = dynamic_cast<zCDecal*>(arcfix::ReadFromMemory(WriteArc(d, zARC_MODE_BINARY)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMaterial()->GetTexture(), nullptr);
    EXPECT_EQ(back->GetVisualName(), zSTRING());
    back->Release();
    d->Release();
}

TEST_F(DecalTest, SubtractiveAlphaReadsAsBlendWithAWarning) {
    auto* d = new zCDecal;
    d->SetTexture("DECAL.TGA");
    d->GetMaterial()->alphaFunc = zRND_ALPHA_FUNC_SUB;
    for (const arcfix::tArcEncoding& e : arcfix::kArcEncodings) {
        SCOPED_TRACE(e.name);
        // The log is emptied for each encoding, so a warning from an earlier pass cannot satisfy
        // the check below.
        lines.clear();
        auto* back = dynamic_cast<zCDecal*>(arcfix::ReadFromMemory(WriteArc(d, e.mode)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetMaterial()->alphaFunc, zRND_ALPHA_FUNC_BLEND);
        EXPECT_TRUE(Logged("C: zCDecal::Unarchive(): decal with texname" + d->GetVisualName().ToStdString() +
                           "has subtractive alpha, which is not supported, setting to normal blend mode"));
        back->Release();
    }
    d->Release();
}

// The dimensions are half extents around the offset. With 100 by 50 and an x offset of 10, x runs
// from 10 - 100 = -90 to 10 + 100 = 110, and y from -50 to 50. A fresh decal measures 25 each way.
TEST_F(DecalTest, DimensionsAndOffsetSpanTheRectangle) {
    auto* d = new zCDecal;
    EXPECT_EQ(d->GetBBox3D().maxs, zVEC3(25, 25, 0));
    d->SetDecalDim(100, 50);
    d->decalOffsetX = 10;
    const zTBBox3D b = d->GetBBox3D();
    EXPECT_EQ(b.mins, zVEC3(-90, -50, 0));
    EXPECT_EQ(b.maxs, zVEC3(110, 50, 0));
    CamInFront();
    zTRenderContext ctx;
    ctx.vob = camVob;
    EXPECT_EQ(d->Render(ctx), 1);
    // The corners run clockwise from the top left as the camera on the -z side sees them. Render
    // writes them into the shared one-sided mesh, so they can be read from there after the draw.
    const zVEC3 corners[4] = {{-90, 50, 0}, {110, 50, 0}, {110, -50, 0}, {-90, -50, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zCDecal::decalMesh1Sided->ShareVert(i)->position, corners[i]);
    d->Release();
}

TEST_F(DecalTest, TargaNamesGetADecalVisual) {
    zCVisual::InitVisualSystem();
    zCVisual* v = zCVisual::LoadVisual("DECAL.TGA");
    auto* d = dynamic_cast<zCDecal*>(v);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetMaterial()->GetTexture(), nullptr);
    // The loader sets no size of its own, so the full width is twice the default half extent: 2 x
    // 25 = 50.
    EXPECT_EQ(d->GetBBox3D().maxs - d->GetBBox3D().mins, zVEC3(50, 50, 0));
    auto* vob = new zCVob;
    vob->SetVisual(d);
    EXPECT_TRUE(vob->traceRayIgnored);
    // The vob drops its hold on the visual first, then the test gives up the reference it got from
    // LoadVisual.
    vob->Release();
    v->Release();
    zCVisual::CleanupVisualSystem();
}

// The red value of the first drawn corner tells which light was used: 200 on outdoor ground, 100
// in an indoor sector, and 255 when the decal ignores daylight. The last case has no ground
// polygon at all, and its two-sided mesh still yields a single drawn polygon because the one
// facing away is culled.
TEST_F(DecalTest, DrawingColourFollowsDaylightIndoorAndCameraFacing) {
    zCPolygon indoorGround, outdoorGround;
    indoorGround.flags.sectorPoly = 1;
    struct Case {
        const char* name;
        int ignoreDayLight;
        zCPolygon* ground;
        int twoSided;
        int red; // corner light drawn
        int polys;
    } cases[] = {
        {"lit", 0, &outdoorGround, 0, 200, 1},
        {"indoor sector", 0, &indoorGround, 0, 100, 1},
        {"ignores daylight indoors", 1, &indoorGround, 0, 255, 1},
        {"two-sided, back culled", 1, nullptr, 1, 255, 1},
    };
    auto* host = new zCVob;
    // The player light is a global, so its value is kept and put back after the cases.
    const int playerLightBefore = playerLightInt;
    playerLightInt = 0; // no camera light on top of the colour
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = new zCDecal;
        d->SetTexture("DECAL.TGA");
        d->ignoreDayLight = c.ignoreDayLight;
        d->decal2Sided = c.twoSided;
        host->groundPoly = c.ground;
        CamInFront();
        // The recordings are emptied for each case, because the checks read the first polygon
        // drawn.
        rec.drawn.clear();
        zTRenderContext ctx;
        ctx.vob = host;
        EXPECT_EQ(d->Render(ctx), 1);
        ASSERT_EQ(int(rec.drawn.size()), c.polys);
        EXPECT_EQ(rec.drawn[0].material, d->GetMaterial());
        EXPECT_EQ(rec.drawn[0].light[0].red, c.red);
        d->Release();
    }
    playerLightInt = playerLightBefore;
    // The ground polygons live on the stack, so the host lets go of them before it is released.
    host->groundPoly = nullptr;
    host->Release();
}

TEST_F(DecalTest, FullCameraAlignmentDrawsASprite) {
    auto* d = new zCDecal;
    d->SetTexture("DECAL.TGA");
    CamInFront();
    zTRenderContext ctx;
    // Value 2 selects full alignment to the camera. This path is given the camera in the context,
    // where the other tests leave it out, and it needs no host vob.
    ctx.visualCamAlign = 2;
    ctx.cam = cam.get();
    EXPECT_EQ(d->Render(ctx), 1);
    EXPECT_EQ(rec.drawn.size(), 1u);
    d->Release();
}

TEST_F(DecalTest, AlphaTestingFollowsTheBlendModeAndTextureAlpha) {
    Write("TEXTURES/ALPHA.TGA", Tga32(4, 4, [](int x, int) {
              return std::array<int, 4>{255, 0, 0, x * 60};
          }));
    struct Case {
        const char* texture;
        int func;
        int expect;
    } cases[] = {{"DECAL.TGA", zRND_ALPHA_FUNC_BLEND, 0}, {"ALPHA.TGA", zRND_ALPHA_FUNC_BLEND, 1},
                 {"ALPHA.TGA", zRND_ALPHA_FUNC_NONE, 1},  {"ALPHA.TGA", zRND_ALPHA_FUNC_ADD, 0},
                 {"ALPHA.TGA", zRND_ALPHA_FUNC_TEST, 1},  {nullptr, zRND_ALPHA_FUNC_BLEND, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.texture ? c.texture : "none") << " " << c.func);
        auto* d = new zCDecal;
        if (c.texture) d->SetTexture(c.texture);
        d->GetMaterial()->alphaFunc = std::uint8_t(c.func);
        EXPECT_EQ(d->GetAlphaTestingEnabled(), c.expect);
        d->Release();
    }
}

// Render lends the decal's material to the shared mesh and leaves it there after the draw. If the
// mesh kept a reference or a stale pointer, the material would outlive its decal or be used after
// its death.
TEST_F(DecalTest, CleanupTakesTheLentMaterialOffTheMeshes) {
    auto* d = new zCDecal;
    d->decal2Sided = 1;
    CamInFront();
    zTRenderContext ctx;
    d->Render(ctx);
    EXPECT_EQ(zCDecal::decalMesh2Sided->SharePoly(1)->GetMaterial(), d->GetMaterial());
    // The count is taken while the mesh still shows the material, so a drop of exactly one proves
    // that the mesh did not keep it alive.
    const int before = zCMaterial::classDef.GetNumLivingObjects();
    d->Release(); // the material dies with its decal, not with the shared mesh
    EXPECT_EQ(zCMaterial::classDef.GetNumLivingObjects(), before - 1);
    EXPECT_EQ(zCDecal::decalMesh2Sided->SharePoly(1)->GetMaterial(), nullptr);
    zCDecal::CleanupDecals();
    EXPECT_EQ(zCDecal::decalMesh1Sided, nullptr);
    EXPECT_EQ(zCDecal::decalMesh2Sided, nullptr);
}

} // namespace
