// Immediate device state: lights from the light container, and vertex buffers in every draw mode.
#include "tests/engine/render/d3d/zRndD3D_Render_fixture.h"

#include <cstring>

#include "engine/mesh/render/zRenderLightContainer.h"

#if defined(__SANITIZE_ADDRESS__)
// Each test drives the renderer with lights or a vertex buffer, then checks two things: the calls
// noted by the recording Direct3D layer and the pixels left in the frame. The fixture starts
// recording once the window and the black frame stand, so the set-up calls are not counted. Record
// counts accumulate from there until a test clears them, which is why the longer tests call
// ClearRecords between their stages. Lights reach the device either directly through SetLight or
// through a light container that fills the slots in order. The number of lights the last container
// set is static, so it outlives a container and is put back to zero before each test.
extern "C" int __lsan_is_turned_off();
#endif

namespace rndtest {
namespace {

class ImmediateTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The count is shared by every container and would carry over from an earlier test, whose
        // slots would then be switched off here as extra records.
        zCRenderLightContainer::s_numLightsLastSetup = 0;
        d3d7::SetRecording(true);
    }
    // A camera-space projection of the screen's aspect, near 1, far 100.
    void SetCameraTransforms() {
        // Row-vector layout: proj[2][3] copies camera z into w. With near 1 and far 100, q is
        // 100/99, so z = 1 gives depth 0 and z = 100 gives depth 1. Scaling x by height over width
        // keeps shapes undistorted on a wide screen.
        zMAT4 proj{};
        const float zn = 1, zf = 100, q = zf / (zf - zn);
        proj[0][0] = float(rnd->screenHeight) / float(rnd->screenWidth);
        proj[1][1] = 1;
        proj[2][2] = q;
        proj[2][3] = 1;
        proj[3][2] = -q * zn;
        ASSERT_EQ(rnd->SetTransform(zRND_TRAFO_VIEW, zMAT4::s_identity), 1);
        ASSERT_EQ(rnd->SetTransform(zRND_TRAFO_PROJECTION, proj), 1);
    }
    // Gives every light a position and a direction whatever its type, so the records show which of
    // the two a type really passes on. rangeInv has to stay the reciprocal of range: 1 / 1000 =
    // 0.001.
    static zCRenderLight Light(int type, zVEC3 color) {
        zCRenderLight l;
        l.lightType = type;
        l.colorDiffuse = color;
        l.range = 1000;
        l.rangeInv = 0.001f;
        l.positionLS = zVEC3(1, 2, 3);
        l.directionLS = zVEC3(0, 0, 1);
        return l;
    }
};

TEST_F(ImmediateTest, LightRecordsFollowTheLightType) {
    // Engine colours run from 0 to 255 and device colours from 0 to 1, so 255 is recorded as 1.
    // The direction (0, 0, 1) set by Light is expected as zeros, because a point light has none.
    zCRenderLight point = Light(zLIGHT_TYPE_POINT, zVEC3(255, 0, 0));
    EXPECT_EQ(rnd->SetLight(0, &point), 1);
    EXPECT_EQ(
        CountRecords("SetLight 0 POINT diffuse=(1 0 0) pos=(1 2 3) dir=(0 0 0) range=1000 att=(0 0.009 0)"),
        1);
    EXPECT_EQ(CountRecords("LightEnable 0 1"), 1);
    zCRenderLight spot = Light(zLIGHT_TYPE_SPOT, zVEC3(0, 255, 0));
    EXPECT_EQ(rnd->SetLight(1, &spot), 1);
    EXPECT_EQ(CountRecords("SetLight 1 SPOT diffuse=(0 1 0) pos=(1 2 3) dir=(0 0 0) range=1000 att=(0 1 0)"),
              1);
    zCRenderLight dir = Light(zLIGHT_TYPE_DIR, zVEC3(0, 0, 255));
    // A zero direction cannot be normalised. It is expected to be replaced by the x axis, both in
    // the device call and in the caller's own light, which SetLight therefore changes through the
    // pointer.
    dir.directionLS = zVEC3(0, 0, 0);
    EXPECT_EQ(rnd->SetLight(2, &dir), 1);
    EXPECT_EQ(CountRecords("SetLight 2 DIRECTIONAL diffuse=(0 0 1) pos=(0 0 0) dir=(1 0 0)"), 1);
    EXPECT_EQ(dir.directionLS, zVEC3(1, 0, 0)); // also in the light record
    // A type without a Direct3D light is refused by the device and dumped to the log.
    zCRenderLight odd = Light(9, zVEC3(1, 1, 1));
    EXPECT_EQ(rnd->SetLight(3, &odd), 0);
    EXPECT_TRUE(Logged("X: [RND3D]SetLight: Set light data failed!"));
    EXPECT_TRUE(Logged("X: dltType: 0"));
    EXPECT_TRUE(Logged("X: dvAttenuation2: 0"));
}

TEST_F(ImmediateTest, AmbientLightsUseTheAmbientStateOnce) {
    // The channels become 10.7 -> 10 = 0x0A, 20 = 0x14 and 300 & 0xFF = 44 = 0x2C. A channel above
    // 255 wraps round; it is not clamped.
    zCRenderLight amb = Light(zLIGHT_TYPE_AMBIENT, zVEC3(10.7f, 20, 300));
    EXPECT_EQ(rnd->SetLight(0, &amb), 1);
    EXPECT_EQ(rnd->SetLight(0, &amb), 1);
    EXPECT_EQ(CountRecords("SetRenderState AMBIENT 0x000A142C"), 1); // integer parts, low 8 bits
    // The repeated render state is filtered out as unchanged, while the switching off of the slot
    // is sent on both calls.
    EXPECT_EQ(CountRecords("LightEnable 0 0"), 2);
    EXPECT_EQ(zCRnd_D3D::ambientLightIndex, 0u);
    // Another light in that slot gives the ambient colour up.
    zCRenderLight point = Light(zLIGHT_TYPE_POINT, zVEC3(255, 255, 255));
    EXPECT_EQ(rnd->SetLight(0, &point), 1);
    EXPECT_EQ(CountRecords("SetRenderState AMBIENT 0x00000000"), 1);
    // 0xFFFF stands for no slot holding the ambient light.
    EXPECT_EQ(zCRnd_D3D::ambientLightIndex, 0xFFFFu);
    // Slots at or above the device's maximum are only switched off.
    d3d7::ClearRecords();
    const int max = rnd->HasCapability(zRND_CAP_MAX_ACTIVE_LIGHTS);
    EXPECT_EQ(rnd->SetLight(unsigned(max), &point), 1);
    EXPECT_EQ(CountRecords("SetLight "), 0);
    EXPECT_EQ(CountRecords("LightEnable " + std::to_string(max) + " 0"), 1);
}

TEST_F(ImmediateTest, ContainerLightsReachTheSlotsAndUnusedSlotsGoOff) {
    zCRenderLightContainer c;
    c.CreatePrelightConfig(zTBBox3D{zVEC3(0, 0, 0), zVEC3(10, 10, 10)});
    c.Activate(zMAT4::s_identity);
    c.SetupRendererLights();
    EXPECT_EQ(CountRecords("SetLight 0 DIRECTIONAL"), 1);
    EXPECT_EQ(CountRecords("SetLight 1 DIRECTIONAL"), 1);
    d3d7::ClearRecords();
    // The second container has one light where the first set two, so slot 1 must be switched off
    // or its old directional light would go on shining. The shared count of the last set-up is
    // what tells the second container about it.
    zCRenderLightContainer one;
    one.numLights = 1;
    one.lightList[0] = Light(zLIGHT_TYPE_POINT, zVEC3(255, 255, 255));
    one.SetupRendererLights();
    EXPECT_EQ(CountRecords("SetLight 0 POINT"), 1);
    EXPECT_EQ(CountRecords("LightEnable 1 0"), 1);
    EXPECT_EQ(zCRenderLightContainer::s_numLightsLastSetup, 1);
}

TEST_F(ImmediateTest, UnlitBuffersAreLitByDirectionalAndAmbientLight) {
    SetCameraTransforms();
    struct V {
        float x, y, z, nx, ny, nz;
    };
    // The normals point back at the camera and the light travels along +z, so the diffuse term is
    // at its full value of 1. At z = 10 the corners project to 0.4 above and below the middle,
    // which puts the screen centre inside the triangle.
    const V verts[3] = {{-4, -4, 10, 0, 0, -1}, {4, -4, 10, 0, 0, -1}, {0, 4, 10, 0, 0, -1}};
    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    ASSERT_EQ(vb->Create(zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_NORMAL, 3, 0), 1);
    ASSERT_EQ(vb->GetVertexType(), zVBUFFER_VERTTYPE_UNLIT);
    ASSERT_EQ(vb->Lock(0), 1);
    // basePtr is used between Lock and Unlock, and the struct's layout has to match the vertex
    // format given to Create.
    std::memcpy(vb->basePtr, verts, sizeof(verts));
    vb->Unlock();
    zCRenderLightContainer c;
    c.numLights = 2;
    c.lightList[0] = Light(zLIGHT_TYPE_DIR, zVEC3(200, 100, 50));
    c.lightList[1] = Light(zLIGHT_TYPE_AMBIENT, zVEC3(40, 0, 0));
    c.SetupRendererLights();
    const int cx = rnd->screenWidth / 2, cy = rnd->screenHeight / 2;
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 3), 1);
    // Diffuse plus ambient: 200 + 40 = 240 in red, while green and blue come from the directional
    // light alone.
    ExpectRgb(Pixel(cx, cy), 240, 100, 50, "lit");
    EXPECT_EQ(CountRecords("SetRenderState LIGHTING 1"), 1);
    EXPECT_EQ(CountRecords("SetRenderState LIGHTING 0"), 1); // off again after the draw
    vb->Release();
}

TEST_F(ImmediateTest, VertexBufferDrawModesAndStatistics) {
    struct V {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    const V quad[4] = {{20, 20, 0.5f, 1, 0xFF0000FF, 0, 0},
                       {120, 20, 0.5f, 1, 0xFF0000FF, 0, 0},
                       {20, 120, 0.5f, 1, 0xFF0000FF, 0, 0},
                       {120, 120, 0.5f, 1, 0xFF0000FF, 0, 0}};
    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    ASSERT_EQ(vb->Create(0x1A, 4, 0), 1);
    vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLESTRIP);
    ASSERT_EQ(vb->Lock(0), 1);
    std::memcpy(vb->basePtr, quad, sizeof(quad));
    vb->Unlock();
    // Ten strip indices make eight triangles. The first two, 0-1-2 and 1-2-3, cover the quad; the
    // other six repeat a corner and have no area, yet the statistics count them.
    unsigned short strip[10] = {0, 1, 2, 3, 2, 3, 2, 3, 2, 3};
    rnd->ResetStatistics();
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 4, strip, 10), 1);
    zTRnd_Stats s{};
    rnd->GetStatistics(s);
    EXPECT_EQ(s.numPolysRendered, 8);
    EXPECT_EQ(s.numTrisRendered, 8);
    ExpectRgb(Pixel(70, 70), 0, 0, 255, "normal draw");

    // Wire frame only: the fill mode goes back to solid afterwards.
    BeginBlackFrame();
    d3d7::ClearRecords();
    rnd->SetPolyDrawMode(zRND_DRAW_WIRE);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 4), 1);
    EXPECT_EQ(CountRecords("SetRenderState FILLMODE 2"), 1);
    EXPECT_EQ(CountRecords("SetRenderState FILLMODE 3"), 1);
    // The shared edge of the two triangles runs along x + y = 140. (50, 80) lies off it, whereas
    // (70, 70), used for the filled checks, would hit the line.
    ExpectRgb(Pixel(50, 80), 0, 0, 0, "inside the wire frame");
    // Material with wire frame: the quad, then the edges over it in white.
    BeginBlackFrame();
    rnd->SetPolyDrawMode(zRND_DRAW_MATERIAL_WIRE);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 4), 1);
    ExpectRgb(Pixel(50, 80), 0, 0, 255, "filled");
    // Flat: the vertex colour alone.
    BeginBlackFrame();
    d3d7::ClearRecords();
    rnd->SetPolyDrawMode(zRND_DRAW_FLAT);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 4), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 COLOROP 2"), 1); // SELECTARG1
    ExpectRgb(Pixel(70, 70), 0, 0, 255, "flat");
    rnd->SetPolyDrawMode(zRND_DRAW_MATERIAL);
    // A failed draw reports 0.
    d3d7::InjectFailure("DrawPrimitiveVB", DDERR_GENERIC);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 4), 0);
    EXPECT_TRUE(Logged("X: [RND3D]DrawVertexBuffer: Draw VB (non-indexed) failed"));
    vb->Release();
}

} // namespace
} // namespace rndtest
