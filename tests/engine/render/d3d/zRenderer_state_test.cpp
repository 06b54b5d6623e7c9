// Render-state caches, fog, depth and render-mode states, capabilities, the ring buffers' lock flags
// on the device, the gamma ramp and the adapter decisions.
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"
#include "engine/mesh/render/zCamera.h"

#include <cmath>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// Drives the Direct3D 7 renderer and checks its effect mainly through text records of the device
// calls, counted by prefix or content. Most tests open a windowed renderer, set an engine state
// and count the records, so a state the cache holds back shows up as a count that does not grow.
// Counts run on from the last ClearRecords, which makes the place of each clear part of the
// expected number. Several tests write renderer fields directly to steer a decision. The gamma
// formula, device grouping and adapter tests call free functions and need no window.
extern "C" int __lsan_is_turned_off();
#endif

namespace rndtest {
namespace {

class StateTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        OpenWindowed();
        // Cleared after the window is open, so that states sent while opening do not add to a
        // test's counts.
        d3d7::ClearRecords();
        d3d7::SetRecording(true);
    }
};

TEST_F(StateTest, FogStatesAreSentOnceAndAgainAfterFogWasOff) {
    // Range and colour are set before the clear, so the caches already hold them and switching fog
    // on has only FOGENABLE left to send.
    rnd->SetFogRange(10, 100, zRND_FOG_MODE_LINEAR);
    rnd->SetFogColor(zCOLOR(0x11, 0x22, 0x33, 0x44));
    d3d7::ClearRecords();
    rnd->SetFog(1);
    rnd->SetFog(1);
    EXPECT_EQ(CountRecords("SetRenderState FOGENABLE 1"), 1);
    EXPECT_EQ(CountRecords("SetRenderState FOGCOLOR"), 0); // unchanged since SetFogColor
    rnd->SetFog(0);
    EXPECT_EQ(CountRecords("SetRenderState FOGENABLE 0"), 1);
    d3d7::ClearRecords();
    rnd->SetFog(1);
    // Switching off marked colour, start and end as unknown: they go out again.
    EXPECT_EQ(CountRecords("SetRenderState FOGCOLOR 0x00112233"), 1);
    EXPECT_EQ(CountRecords("SetRenderState FOGSTART 10"), 1);
    EXPECT_EQ(CountRecords("SetRenderState FOGEND 100"), 1);
    EXPECT_EQ(rnd->GetRadialFog(), 1);
    d3d7::ClearRecords();
    // Only the alpha differs from the colour set before. The device value is 0x00112233 with alpha
    // stripped, so this counts as no change and nothing is sent.
    rnd->SetFogColor(zCOLOR(0x11, 0x22, 0x33, 0x99)); // alpha ignored
    EXPECT_EQ(CountRecords("FOGCOLOR"), 0);
}

TEST_F(StateTest, RadialFogSwitchesFogOnWithTheOtherKind) {
    EXPECT_EQ(rnd->GetFog(), 0);
    // Choosing a fog kind also turns fog on, even though it was off. Kind 2 goes out as table fog
    // and kind 1 as vertex fog with range; the 3 in both records is D3DFOG_LINEAR.
    rnd->SetRadialFog(0);
    EXPECT_EQ(rnd->GetFog(), 1);
    EXPECT_EQ(rnd->fogType, 2);
    EXPECT_EQ(rnd->GetRadialFog(), 0);
    EXPECT_EQ(CountRecords("SetRenderState FOGTABLEMODE 3"), 1);
    d3d7::ClearRecords();
    rnd->SetRadialFog(1);
    EXPECT_EQ(rnd->fogType, 1);
    EXPECT_EQ(CountRecords("SetRenderState FOGVERTEXMODE 3"), 1);
    EXPECT_EQ(CountRecords("SetRenderState RANGEFOGENABLE 1"), 1);
}

class FogDisabledTest : public RendererTest {
protected:
    void SetOptions() override {
        zoptions->WriteBool("RENDERER_D3D", "zFogDisabled", 1);
        zoptions->WriteBool("RENDERER_D3D", "zFogRadial", 1);
    }
};

TEST_F(FogDisabledTest, FogStaysOffOnTheDeviceAndTheTypeIsTable) {
    // Checked before the window opens: the options have already taken effect by then. Type 2 is
    // the kind that SetRadialFog(0) selects in the test above.
    EXPECT_EQ(rnd->fogType, 2);
    OpenWindowed();
    d3d7::SetRecording(true);
    rnd->SetFog(1);
    // The engine's flag and the device part ways here: GetFog reports what the caller asked for,
    // while FOGENABLE 1 is held back. Code that reads GetFog therefore can't conclude that the
    // device draws fog.
    EXPECT_EQ(rnd->GetFog(), 1);
    EXPECT_EQ(CountRecords("SetRenderState FOGENABLE 1"), 0);
    rnd->SetRadialFog(1);
    EXPECT_EQ(CountRecords("SetRenderState FOGENABLE 1"), 0);
}

TEST_F(StateTest, DepthStates) {
    // The raw value 5 comes back from the getter unchanged, while the device function chosen for
    // it is LESSEQUAL.
    zTRnd_ZBufferCmp cmp = zTRnd_ZBufferCmp(5);
    rnd->SetZBufferCompare(cmp);
    EXPECT_EQ(rnd->GetZBufferCompare(), 5);
    EXPECT_EQ(rnd->d3dZFunc, D3DCMP_LESSEQUAL);
    rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
    EXPECT_EQ(CountRecords("SetRenderState ZFUNC 8"), 1);
    rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
    EXPECT_EQ(CountRecords("SetRenderState ZFUNC 8"), 1);

    d3d7::ClearRecords();
    // Sort mode 2 switches the depth test off at the device. Going back to zRND_SORT_ZBUFFER then
    // has to send ZENABLE again, which lets the next step see which value it picks.
    rnd->SetPolySortMode(zTRnd_PolySortMode(2));
    EXPECT_EQ(CountRecords("SetRenderState ZENABLE 0"), 1);
    EXPECT_EQ(rnd->GetPolySortMode(), 2);
    // Set by hand because it decides the value sent for depth sorting: 2 is D3DZB_USEW, where a
    // plain z-buffer would take 1.
    rnd->wBuffer = 1; // as on a w-buffer device
    rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    EXPECT_EQ(CountRecords("SetRenderState ZENABLE 2"), 1);

    // The call has no effect on this renderer: the getter still answers 1 after a 0.
    rnd->SetPixelWriteEnabled(0);
    EXPECT_EQ(rnd->GetPixelWriteEnabled(), 1);
    d3d7::ClearRecords();
    rnd->SetZBias(3);
    rnd->SetZBias(3);
    EXPECT_EQ(CountRecords("SetRenderState ZBIAS 3"), 1);
    EXPECT_EQ(rnd->HasPassedZTest(), 0);
}

TEST_F(StateTest, RefusedStateKeepsTheCacheSoTheNextSetSendsAgain) {
    d3d7::InjectFailure("SetRenderState ZBIAS", DDERR_GENERIC, 1);
    lines.clear();
    rnd->SetZBias(5);
    EXPECT_TRUE(Logged("X: [RND3D]XD3D_SetRenderState: Set render state failed! Error:"));
    // The cache may take a value only once the device has accepted it. If it held 5 after the
    // refusal, later requests for 5 would be dropped as repeats and the device would keep its old
    // bias.
    EXPECT_NE(rnd->renderStateCache[D3DRENDERSTATE_ZBIAS], 5u);
    d3d7::ClearRecords();
    // Passing through 0 makes the following 5 a change, whatever was remembered from the refused
    // call.
    rnd->SetZBias(0);
    rnd->SetZBias(5);
    EXPECT_EQ(CountRecords("SetRenderState ZBIAS 5"), 1);
}

// Reference and compare go out with the switch from off to on. A second enable in a row adds
// nothing, so the counts stay at 1; off and on again brings them to 2, since no clear comes in
// between. The 7 is D3DCMP_GREATEREQUAL.
TEST_F(StateTest, AlphaTestOnSendsReferenceAndCompareEveryTime) {
    rnd->SetAlphaReference(100);
    EXPECT_EQ(rnd->XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1), 1);
    rnd->XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    EXPECT_EQ(CountRecords("SetRenderState ALPHAREF 100"), 1);
    EXPECT_EQ(CountRecords("SetRenderState ALPHAFUNC 7"), 1);
    rnd->XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    rnd->XD3D_SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    EXPECT_EQ(CountRecords("SetRenderState ALPHAREF 100"), 2);
    EXPECT_EQ(CountRecords("SetRenderState ALPHAFUNC 7"), 2);
}

TEST_F(StateTest, LightmapRenderModeIsAppliedOnceAndUndoneByAnyOther) {
    rnd->SetRenderMode(zRND_RENDER_MODE_TWOPASS_LIGHTMAP);
    // Blend factor 9 is D3DBLEND_DESTCOLOR, which multiplies the lightmap with what is already in
    // the frame. Depth writing is off for this pass because the first pass has laid down the
    // depth.
    const int srcBlend = CountRecords("SetRenderState SRCBLEND 9");
    EXPECT_EQ(srcBlend, 1);
    EXPECT_EQ(rnd->GetZBufferWriteEnabled(), 0);
    rnd->SetRenderMode(zRND_RENDER_MODE_TWOPASS_LIGHTMAP);
    EXPECT_EQ(CountRecords("SetRenderState SRCBLEND 9"), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 COLOROP 7"), 1); // engine ADD
    d3d7::ClearRecords();
    rnd->SetRenderMode(zRND_RENDER_MODE_VERTLIGHT);
    // Leaving the lightmap mode has to put back each state it changed, or the next polygons would
    // be drawn with its addressing, blending and missing depth writes. ADDRESSU 1 is wrap.
    EXPECT_EQ(CountRecords("SetTextureStageState 0 ADDRESSU 1"), 1);
    EXPECT_EQ(CountRecords("SetRenderState ZWRITEENABLE 1"), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 COLOROP 4"), 1); // engine MODULATE
    EXPECT_EQ(CountRecords("SetRenderState ALPHABLENDENABLE 0"), 1);
    EXPECT_EQ(rnd->GetZBufferCompare(), zRND_ZBUFFER_CMP_LESS);
    EXPECT_EQ(rnd->GetRenderMode(), zRND_RENDER_MODE_VERTLIGHT);
}

TEST_F(StateTest, TextureStageStatesAreTranslatedAndCached) {
    // Each row pairs an engine state and engine value with the record expected at the device. Some
    // values are translated on the way, while the address mode 3 and the filter 5 pass through as
    // they are.
    const struct {
        zTRnd_TextureStageState state;
        unsigned long value;
        const char* record;
    } cases[] = {
        {zRND_TSS_ADDRESSU, 3, "SetTextureStageState 2 ADDRESSU 3"},
        {zRND_TSS_COLOROP, zRND_TOP_MODULATE, "SetTextureStageState 2 COLOROP 4"},
        {zRND_TSS_COLORARG1, zRND_TA_TFACTOR, "SetTextureStageState 2 COLORARG1 4"},
        {zRND_TSS_ALPHAARG2, zRND_TA_SELECTMASK, "SetTextureStageState 2 ALPHAARG2 15"},
        {zRND_TSS_ALPHAOP, zRND_TOP_DISABLE, "SetTextureStageState 2 ALPHAOP 1"},
        {zRND_TSS_MAGFILTER, 5, "SetTextureStageState 2 MAGFILTER 5"},
    };
    for (const auto& c : cases) {
        d3d7::ClearRecords();
        EXPECT_EQ(rnd->SetTextureStageState(2, c.state, c.value), 1);
        // The repeat must still return 1: a call answered from the cache counts as success, though
        // only one record exists.
        EXPECT_EQ(rnd->SetTextureStageState(2, c.state, c.value), 1);
        EXPECT_EQ(CountRecords(c.record), 1) << c.record;
        // The cache is indexed by the engine's state and holds the engine's value, not the
        // translated one, so comparisons must be made before translation.
        EXPECT_EQ(rnd->texStageStateCache[2][c.state], uint32_t(c.value));
    }
    EXPECT_EQ(rnd->SetTextureStageState(4, zRND_TSS_COLOROP, 0), 0); // no such stage
}

// The same quality has different numbers per filter. For MAGFILTER and MINFILTER 1 is point and 2
// is linear; for MIPFILTER 1 means no mipmapping, so point is 2 and linear is 3. Switching
// bilinear filtering off therefore still leaves mipmaps in use.
TEST_F(StateTest, BilerpFilterSetsStageZero) {
    rnd->SetBilerpFilterEnabled(0);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 MAGFILTER 1"), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 MIPFILTER 2"), 1);
    d3d7::ClearRecords();
    rnd->SetBilerpFilterEnabled(1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 MAGFILTER 2"), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 MINFILTER 2"), 1);
    EXPECT_EQ(CountRecords("SetTextureStageState 0 MIPFILTER 3"), 1);
}

TEST_F(StateTest, ImmediateBlendAndExtraRenderStates) {
    EXPECT_EQ(rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_ADD), 1);
    // Destination factor 2 is D3DBLEND_ONE, so the frame's colour is kept in full and the new
    // colour added. Depth writing goes off with it.
    EXPECT_EQ(CountRecords("SetRenderState DESTBLEND 2"), 1);
    EXPECT_EQ(CountRecords("SetRenderState ZWRITEENABLE 0"), 1);
    rnd->SetAlphaBlendFuncImmed(zRND_ALPHA_FUNC_SUB); // drawn without blending
    EXPECT_EQ(CountRecords("SetRenderState ALPHABLENDENABLE 0"), 1);
    EXPECT_EQ(rnd->SetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR, 0x80FF0000), 1);
    EXPECT_EQ(CountRecords("SetRenderState TEXTUREFACTOR 0x80FF0000"), 1);
    EXPECT_EQ(rnd->GetRenderState(zRND_RENDERSTATE_TEXTUREFACTOR), 0x80FF0000u);
    EXPECT_EQ(rnd->SetRenderState(zRND_RENDERSTATE_VB_MODE, 1), 1);
    EXPECT_EQ(rnd->GetRenderState(zRND_RENDERSTATE_VB_MODE), 1u);
    EXPECT_EQ(rnd->SetRenderState(zTRnd_RenderStateType(7), 1), 0);
    // An unknown state reads as 0, the same as a known state that holds 0. Only the return value
    // of SetRenderState tells the two apart.
    EXPECT_EQ(rnd->GetRenderState(zTRnd_RenderStateType(7)), 0u);
    // A viewport with no width is refused with 0.
    EXPECT_EQ(rnd->SetViewport(0, 0, 0, 10), 0);
}

TEST_F(StateTest, CapabilitiesAndDepthPrecision) {
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_RESERVED_1), 1);
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_VERTEX_BUFFERS), 1);
    EXPECT_GE(rnd->HasCapability(zRND_CAP_MAX_ACTIVE_LIGHTS), 1);
    EXPECT_EQ(rnd->HasCapability(zTRnd_Capability(42)), 0);
    // The sign carries the buffer kind and the magnitude the bit count: a 24-bit w-buffer gives
    // -24, a 24-bit z-buffer 24. A format outside the known ones is reported as 16.
    const struct {
        int format, bits;
    } depth[] = {{zD3D_DEPTH_W24, -24}, {zD3D_DEPTH_W32, -32}, {zD3D_DEPTH_Z16, 16},
                 {zD3D_DEPTH_Z32, 32},  {zD3D_DEPTH_Z24, 24},  {zD3D_DEPTH_OTHER, 16}};
    for (const auto& d : depth) {
        rnd->depthFormat = d.format;
        EXPECT_EQ(rnd->HasCapability(zRND_CAP_DEPTH_BUFFER_PREC), d.bits);
    }
    // Vendor and device number together select special answers. The identifier is overwritten
    // after the device is open, which works because HasCapability looks at it on each of these
    // calls.
    rnd->deviceIdentifier.dwVendorId = 0x1002;
    rnd->deviceIdentifier.dwDeviceId = 0x4742;
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_MAX_SIMUL_TEXTURES), 1);
    rnd->deviceIdentifier.dwVendorId = 0x121A;
    rnd->deviceIdentifier.dwDeviceId = 5;
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_ADAPTER_QUIRK), 1);
    // A device that reports 0 lights is answered with 8, so callers do not take it as having no
    // lighting.
    rnd->caps.maxActiveLights = 0;
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_MAX_ACTIVE_LIGHTS), 8);
    rnd->caps.guardBandUsable = 0;
    // The borders start at 1 so that the zeros can only come from the call. With no usable guard
    // band it must still write all four.
    float l = 1, t = 1, r = 1, b = 1;
    rnd->GetGuardBandBorders(l, t, r, b);
    EXPECT_EQ(l + t + r + b, 0.0f);
}

// The active camera for one test: the frame takes its far clip.
struct tActiveCamera {
    zCCamera cam;
    explicit tActiveCamera(float farClip) {
        cam.farClipZ = farClip;
        // activeCam points into this object, so it must not be copied or moved while a frame may
        // use the camera.
        zCCamera::activeCam = &cam;
    }
};

TEST_F(StateTest, FrameBeginTakesTheDepthRangeFromTheCamera) {
    auto active = std::make_unique<tActiveCamera>(300);
    rnd->BeginFrame();
    // A far clip of 300 comes out as 500. The other two values follow from that: 256 buckets / 500
    // = 0.512 buckets per unit of depth, and the depth mapping uses a near distance of 0.25.
    EXPECT_EQ(rnd->xd3d_zMAX, 500.0f);
    EXPECT_FLOAT_EQ(rnd->alphaSortScale, 0.512f);
    EXPECT_FLOAT_EQ(rnd->zMapOffset, 500.0f / (500.0f - 0.25f));
    active.reset();
    rnd->BeginFrame();
    // Without an active camera the frame falls back to a far distance of 65535.
    EXPECT_EQ(rnd->xd3d_zMAX, 65535.0f);
    // A projection stops the frame's own mapping; the screen pass still sets it.
    zMAT4 proj{};
    // This element is the one that turns up as zMapOffset. The value 2 is far from the frame's own
    // result, which lies just above 1, so the check can tell which of them won.
    proj[2][2] = 2;
    proj[3][2] = -3;
    proj[2][3] = 1;
    rnd->SetTransform(zRND_TRAFO_PROJECTION, proj);
    rnd->BeginFrame();
    EXPECT_EQ(rnd->zMapOffset, 2.0f);
    rnd->Vid_BeginLfbAccess();
    EXPECT_FLOAT_EQ(rnd->zMapOffset, 65535.0f / (65535.0f - 0.25f));
    // The flag is static and outlives this renderer. Left set, it would keep later tests' frames
    // from computing their own mapping.
    zCRnd_D3D::projectionSet = 0;
}

TEST_F(StateTest, AlphaSortBucketsDrawFarToNearNewestFirst) {
    // Each object adds its letter to a shared string when drawn, so the string records the draw
    // order.
    struct Obj : zCRndAlphaSortObject {
        std::string* log;
        std::string name;
        void Draw(int) override { *log += name; }
    };
    std::string log;
    tActiveCamera active(500);
    rnd->BeginFrame();
    // The buckets link these objects by pointer instead of copying them, so they have to live
    // until the list has been rendered.
    Obj objs[5];
    const float z[5] = {600, 0.5f, 0, 250, 250};
    for (int i = 0; i < 5; i++) {
        objs[i].log = &log;
        objs[i].name = std::string(1, char('a' + i));
        objs[i].zvalue = z[i];
        rnd->AddAlphaSortObject(&objs[i]);
    }
    // At 256/500 buckets per unit, depth 600 would land in 307 and is held at the last bucket,
    // 255. Depth 0.5 gives 0.256, hence bucket 0, and 250 gives bucket 128.
    EXPECT_EQ(rnd->alphaSortBuckets[255], &objs[0]);
    EXPECT_EQ(rnd->alphaSortBuckets[0], &objs[1]);
    rnd->RenderAlphaSortList();
    // Buckets are walked from 255 down to 0. In bucket 128 the object e was added after d and sits
    // at the head, so it is drawn first: a, then e and d, then b.
    EXPECT_EQ(log, "aedb"); // c has depth 0 and stays out
    // Rendering also empties the buckets; otherwise the next frame would follow pointers to
    // objects that are gone.
    for (auto* b : rnd->alphaSortBuckets)
        EXPECT_EQ(b, nullptr);
}

TEST_F(StateTest, RingBuffersLockWithAppendAndDiscardOnTheDevice) {
    zCVertexBufferDyn dyn(0x1A, 16);
    zCVertexBufferDyn2 dyn2(0x1A, 16);
    ASSERT_NE(dyn.GetVertexBuffer(), nullptr);
    d3d7::ClearRecords();
    uint32_t start = 0;
    ASSERT_NE(dyn.Lock(8, start), nullptr);
    dyn.Unlock();
    // The first lock took vertices 0 to 7, so this one starts at 8 and ends at 12. It appends, and
    // NOOVERWRITE promises the driver that vertices already handed over stay untouched.
    ASSERT_NE(dyn.Lock(4, start), nullptr);
    EXPECT_EQ(start, 8u);
    dyn.Unlock();
    ASSERT_NE(dyn.Lock(4, start), nullptr); // 12 + 4 = 16: restart
    EXPECT_EQ(start, 0u);
    dyn.Unlock();
    dyn2.ReserveVerts(16);
    ASSERT_NE(dyn2.Lock(start), nullptr);
    // All 16 reserved vertices are used up, so the next lock has no room to append and must
    // discard.
    dyn2.Unlock(16);
    ASSERT_NE(dyn2.Lock(start), nullptr);
    dyn2.Unlock(1);
    std::vector<std::string> locks;
    for (const std::string& r : d3d7::Records())
        if (r.rfind("Lock VB", 0) == 0) locks.push_back(r.substr(r.find("flags=")));
    // Three locks come from the first buffer and two from the second, in call order.
    // DISCARDCONTENTS lets the driver hand out fresh memory instead of waiting for the device to
    // finish with the old contents.
    EXPECT_EQ(locks, (std::vector<std::string>{"flags=DISCARDCONTENTS|WRITEONLY|NOSYSLOCK",
                                               "flags=NOOVERWRITE|WRITEONLY|NOSYSLOCK",
                                               "flags=DISCARDCONTENTS|WRITEONLY|NOSYSLOCK",
                                               "flags=DISCARDCONTENTS|WRITEONLY|NOSYSLOCK",
                                               "flags=DISCARDCONTENTS|WRITEONLY|NOSYSLOCK"}));
}

TEST_F(StateTest, VertexBufferLockRules) {
    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    EXPECT_EQ(vb->Lock(0), 0); // nothing created yet
    ASSERT_EQ(vb->Create(0x15, 10, 0), 1);
    EXPECT_EQ(vb->Create(0x15, 10, 0), 0); // exists already
    d3d7::ClearRecords();
    EXPECT_EQ(vb->Lock(0), 1);
    // A second Lock succeeds without reaching the device. Locks are not counted: the single Unlock
    // below ends both and clears the pointers.
    EXPECT_EQ(vb->Lock(0), 1);
    EXPECT_EQ(CountRecords("Lock VB"), 1);
    EXPECT_NE(vb->normalPtr, nullptr);
    // The vertex parts are interleaved, so the pointers differ by byte offsets within one vertex:
    // 12 bytes of position, then 12 of normal, then the texture coordinates at 24. A part missing
    // from the format has a null pointer.
    EXPECT_EQ(vb->normalPtr - vb->basePtr, 12);
    EXPECT_EQ(vb->texUV0Ptr - vb->basePtr, 24);
    EXPECT_EQ(vb->colorPtr, nullptr);
    EXPECT_EQ(vb->Unlock(), 1);
    EXPECT_EQ(vb->basePtr, nullptr);
    EXPECT_EQ(vb->Optimize(), 1);
    EXPECT_EQ(vb->numVertsFilled, 10u);
    // Optimize is final: Direct3D 7 keeps optimized vertices in a form of its own, so the buffer
    // can't be locked again and must be filled beforehand.
    EXPECT_EQ(vb->Lock(0), 0);
    EXPECT_EQ(vb->Destroy(), 1);
    EXPECT_EQ(vb->Lock(0), 0);

    auto* d3dvb = static_cast<zCVertexBuffer_D3D*>(vb);
    zCArray<uint16_t> idx(32);
    idx.InsertEnd(1);
    vb->SetIndexList(idx);
    EXPECT_EQ(vb->GetIndexListSize(), 1u);
    // Room for 32 indices is made first. The size then becomes 32 although 10 is asked for, and
    // the index stored earlier survives the growth.
    d3dvb->xvb_indexList.AllocAbs(32);
    vb->SetIndexListSize(10);
    EXPECT_EQ(vb->GetIndexListSize(), 32u);
    EXPECT_EQ(vb->GetIndexListPtr()[0], 1);
    vb->Release();
}

TEST(GammaRamp, MatchesTheFormulaAtTheGivenPoints) {
    DDGAMMARAMP ramp;
    // With all three arguments at 0.5 the ramp is the identity, entry i being i * 257: 128 gives
    // 32896 and 255 gives 65535.
    zD3D_ComputeGammaRamp(0.5f, 0.5f, 0.5f, ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[1], 257);
    EXPECT_EQ(ramp.green[128], 32896);
    EXPECT_EQ(ramp.blue[255], 65535);
    // Raising the first argument lifts the middle of the ramp, from 32896 to about 48355. One unit
    // of tolerance covers rounding.
    zD3D_ComputeGammaRamp(0.9f, 0.5f, 0.5f, ramp);
    EXPECT_NEAR(ramp.red[128], 48355, 1);
    // The third argument shifts the whole ramp, so even entry 0 leaves black: 0.32 * 65535 is
    // 20971 after truncation.
    zD3D_ComputeGammaRamp(0.5f, 0.5f, 0.9f, ramp);
    EXPECT_EQ(ramp.red[0], 20971);
    // Values beyond the range are clamped to 0.1 .. 0.9.
    DDGAMMARAMP clamped;
    // 5.0 is pulled down to 0.9 and -1.0 up to 0.1, so both calls must give the same ramp.
    zD3D_ComputeGammaRamp(5.0f, -1.0f, 0.5f, ramp);
    zD3D_ComputeGammaRamp(0.9f, 0.1f, 0.5f, clamped);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(ramp.red[i], clamped.red[i]) << i;
    // A larger contrast value flattens the ramp.
    zD3D_ComputeGammaRamp(0.5f, 0.9f, 0.5f, ramp);
    EXPECT_GT(ramp.red[0], 0);
    EXPECT_LT(ramp.red[255], 65535);
}

TEST_F(StateTest, GammaRampReachesTheDeviceAndGammaIsKept) {
    if (!rnd->caps.gammaSupported) GTEST_SKIP() << "display without gamma ramp";
    rnd->Vid_SetGammaCorrection(0.9f, 0.5f, 0.5f);
    EXPECT_EQ(rnd->Vid_GetGammaCorrection(), 0.9f);
    // Without this flag the test would pass when no ramp was sent at all, since the loop would
    // check nothing.
    bool found = false;
    for (const std::string& r : d3d7::Records())
        if (r.find("SetGammaRamp") == 0) {
            // Skips the 7 characters of "r[128]=" to read the middle red entry. It must match the
            // formula test's value for the same arguments.
            const int v = std::stoi(r.substr(r.find("r[128]=") + 7));
            EXPECT_NEAR(v, 48355, 1);
            found = true;
        }
    EXPECT_TRUE(found);
}

// Builds a description with only the fields grouping needs. Data1 alone sets the adapters apart,
// as the rest of the identifier stays zero; the index shows which entry survived.
D3DX_DEVICEDESC Desc(uint32_t index, uint32_t display, uint32_t level) {
    D3DX_DEVICEDESC d{};
    d.deviceIndex = index;
    d.ddDeviceID.Data1 = display;
    d.hwLevel = level;
    return d;
}

TEST(DeviceGrouping, OneDevicePerAdapterPreferringTransformAndLighting) {
    // Raster, TL, raster on one adapter: the TL one stays.
    auto g = zD3D_GroupDeviceDescs(
        {Desc(0, 1, D3DX_HWLEVEL_RASTER), Desc(1, 1, D3DX_HWLEVEL_TL), Desc(2, 1, D3DX_HWLEVEL_RASTER)});
    ASSERT_EQ(g.size(), 1u);
    // The later raster device must not push out the TL one, even though between equals the later
    // entry wins.
    EXPECT_EQ(g[0].deviceIndex, 1u);
    // Two rasterisers: the later one.
    g = zD3D_GroupDeviceDescs({Desc(0, 1, D3DX_HWLEVEL_RASTER), Desc(1, 1, D3DX_HWLEVEL_RASTER)});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].deviceIndex, 1u);
    // Two adapters keep their order.
    g = zD3D_GroupDeviceDescs(
        {Desc(0, 1, D3DX_HWLEVEL_TL), Desc(1, 2, D3DX_HWLEVEL_RASTER), Desc(2, 2, D3DX_HWLEVEL_TL)});
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].deviceIndex, 0u);
    EXPECT_EQ(g[1].deviceIndex, 2u);
}

class AdapterFixes : public ::testing::Test {
protected:
    // The decision reads and writes the global options, so they must exist before it is called. A
    // new set per test keeps one test's settings out of the next.
    void SetUp() override { zoptions = new zCOption(); }
    void TearDown() override {
        delete zoptions;
        zoptions = nullptr;
    }
    static DDDEVICEIDENTIFIER2 Id(uint32_t vendor, const char* desc) {
        DDDEVICEIDENTIFIER2 id{};
        id.dwVendorId = vendor;
        std::snprintf(id.szDescription, sizeof(id.szDescription), "%s", desc);
        return id;
    }
};

TEST_F(AdapterFixes, DepthBufferAndAmbientFixesByAdapter) {
    const uint32_t w = D3DPRASTERCAPS_WBUFFER;
    auto f = zD3D_DecideAdapterFixes(Id(0x1002, "ATI Radeon 9700 PRO"), w);
    EXPECT_EQ(f.syncOnAmbientCol, 1);
    EXPECT_EQ(f.useWBuffer, 1);
    // Same vendor as the Radeon but another outcome, so the vendor number is not enough and the
    // description text decides too.
    f = zD3D_DecideAdapterFixes(Id(0x1002, "ATI Rage 128"), w);
    EXPECT_EQ(f.useWBuffer, 0);
    EXPECT_EQ(f.syncOnAmbientCol, 0);
    f = zD3D_DecideAdapterFixes(Id(0x10DE, "NVIDIA GeForce4 Ti 4600"), w);
    EXPECT_EQ(f.geforceHack, 1);
    EXPECT_EQ(f.useWBuffer, 0);
    f = zD3D_DecideAdapterFixes(Id(0x10DE, "NVIDIA GeForce2 MX"), w);
    EXPECT_EQ(f.useWBuffer, 1);
    f = zD3D_DecideAdapterFixes(Id(0x10DE, "NVIDIA GeForce2 MX"), 0); // no w-buffer offered
    EXPECT_EQ(f.useWBuffer, 0);
    // Both options are written with their defaults at every creation.
    EXPECT_EQ(zoptions->ReadBool("RENDERER_D3D", "geforce3HackWBufferBug", 0), 1);

    // A value already present is kept, not replaced by the default. The settings also pile up
    // through the rest of the test, so the order of these steps matters.
    zoptions->WriteBool("RENDERER_D3D", "geforce3HackWBufferBug", 0);
    f = zD3D_DecideAdapterFixes(Id(0x10DE, "NVIDIA GeForce4 Ti 4600"), w);
    EXPECT_EQ(f.useWBuffer, 1);
    zoptions->WriteBool("RENDERER_D3D", "radeonHackAmbientColBug", 0);
    f = zD3D_DecideAdapterFixes(Id(0x1002, "RADEON 9500"), w);
    EXPECT_EQ(f.syncOnAmbientCol, 0);
    zoptions->WriteBool("RENDERER_D3D", "zForceZBuffer", 1);
    // This adapter got a w-buffer above with the same capabilities, so only the forcing option can
    // have changed the answer.
    f = zD3D_DecideAdapterFixes(Id(0x10DE, "NVIDIA GeForce2 MX"), w);
    EXPECT_EQ(f.useWBuffer, 0);
}

} // namespace
} // namespace rndtest
