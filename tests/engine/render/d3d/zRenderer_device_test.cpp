// Device set-up, video modes and presentation, drawing through vertex buffers and reading the
// pixels back, device re-creation.
#include "tests/engine/render/d3d/zRenderer_d3d_fixture.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// Mesa keeps memory of its own past exit in libraries it has unloaded by then: no leak checking here.
extern "C" int __lsan_is_turned_off() {
    // LeakSanitizer asks this hook at exit, and a non-zero answer makes it skip the leak check;
    // AddressSanitizer's other checks stay on.
    return 1;
}
#endif

namespace rndtest {
namespace {

// FillRect writes this layout straight into buffer memory, so it must match the vertex format the
// buffer was created with. It takes 16 bytes of position, 4 of colour and 8 of texture
// coordinates, together the 28-byte stride that the vertex buffer test checks.
struct TLVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// Two screen triangles covering x0..x1 over the whole height.
void FillRect(zCVertexBuffer* vb, int first, float x0, float x1, float h, uint32_t color) {
    // Read in pairs with ys, the corners are (x0,0) (x1,0) (x0,h), then (x1,0) (x1,h) (x0,h). Both
    // triangles run clockwise with y pointing down, so they face the same way and share one
    // diagonal.
    const float xs[6] = {x0, x1, x0, x1, x1, x0};
    const float ys[6] = {0, 0, h, 0, h, h};
    for (int i = 0; i < 6; i++) {
        // The buffer must be locked by the caller and have room for six vertices from first on;
        // basePtr is only used between Lock and Unlock.
        TLVertex* v = reinterpret_cast<TLVertex*>(vb->basePtr + size_t(first + i) * vb->arrayStride);
        *v = {xs[i], ys[i], 0.5f, 1.0f, color, 0, 0};
    }
}

TEST_F(RendererTest, OpensAWindowedDeviceAndClears) {
    OpenWindowed();
    EXPECT_GE(rnd->Vid_GetNumDevices(), 1);
    zTRnd_DeviceInfo info;
    EXPECT_EQ(rnd->Vid_GetDeviceInfo(info, 0), 1);
    EXPECT_GT(info.deviceName.Length(), 0);
    // Device numbers start at 0, so the count itself is the first number past the end and must be
    // refused.
    EXPECT_EQ(rnd->Vid_GetDeviceInfo(info, rnd->Vid_GetNumDevices()), 0);
    zTRnd_VidModeInfo mode{};
    ASSERT_EQ(rnd->Vid_GetModeInfo(mode, rnd->Vid_GetActiveModeNr()), 1);
    EXPECT_EQ(mode.bpp, 32);
    EXPECT_EQ(rnd->screenWidth, mode.xdim);
    EXPECT_EQ(rnd->screenHeight, mode.ydim);
    EXPECT_TRUE(Logged("X: XD3D_TestCapabilities: Device has passed capability tests."));
    EXPECT_NE(rnd->depthFormat, zD3D_DEPTH_OTHER);
    EXPECT_GE(rnd->GetMaxTextureSize(), 256);

    zCOLOR red(255, 0, 0, 255);
    rnd->Vid_Clear(red, 3);
    ExpectRgb(Pixel(5, 5), 255, 0, 0, "cleared");
    // Colour only: the clear colour changes, the call asks for the target alone.
    d3d7::SetRecording(true);
    zCOLOR blue(0, 0, 255, 255);
    rnd->Vid_Clear(blue, 1);
    rnd->Vid_Clear(blue, 2);
    // Zero asks for target and depth together. The red clear ran before recording began, so this
    // call alone accounts for the single flags=3 record checked below.
    rnd->Vid_Clear(blue, 0);
    d3d7::SetRecording(false);
    EXPECT_EQ(CountRecords("Clear context flags=1 "), 1);
    EXPECT_EQ(CountRecords("Clear context flags=2 "), 1);
    EXPECT_EQ(CountRecords("Clear context flags=3 "), 1);
    ExpectRgb(Pixel(5, 5), 0, 0, 255, "cleared again");
}

TEST_F(RendererTest, DrawsPreTransformedTrianglesThroughVertexBuffers) {
    OpenWindowed();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    zCOLOR black(0, 0, 0, 255);
    rnd->BeginFrame();
    rnd->Vid_Clear(black, 3);
    rnd->SetPolySortMode(zRND_SORT_NONE);

    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    // Twelve vertices hold two rectangles of six: 0 to 5 for the left half and 6 to 11 for the
    // right.
    ASSERT_EQ(vb->Create(0x1A, 12, zVBUFFER_CREATE_WRITEONLY), 1);
    EXPECT_EQ(vb->GetVertexType(), zVBUFFER_VERTTYPE_TRANSFORMED);
    ASSERT_EQ(vb->Lock(zVBUFFER_LOCK_WRITEONLY), 1);
    EXPECT_EQ(vb->arrayStride, 28u);
    FillRect(vb, 0, 0, float(w) / 2, float(h), 0xFF00FF00);        // left half green
    FillRect(vb, 6, float(w) / 2, float(w), float(h), 0xFF0000FF); // right half blue
    ASSERT_EQ(vb->Unlock(), 1);
    vb->SetPrimitiveType(zVBUFFER_PT_TRIANGLELIST);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 6), 1);
    // The right half through the buffer's own index list.
    zCArray<uint16_t> idx;
    // The indices count from the start vertex of the draw, not from the start of the buffer. They
    // run from 0 to 5, and with a start of 6 index 0 picks vertex 6; storing 6 to 11 would reach
    // for vertices 12 to 17, past the end.
    for (uint16_t i = 6; i < 12; i++)
        idx.InsertEnd(uint16_t(i - 6));
    vb->SetIndexList(idx);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 6, 6), 1);
    zTRnd_Stats stats{};
    rnd->GetStatistics(stats);
    // Two draws of six vertices at three per triangle give 2 + 2 = 4.
    EXPECT_EQ(stats.numTrisRendered, 4);
    EXPECT_EQ(stats.numPolysRendered, 4);
    EXPECT_EQ(stats.texMemUsed, -1);

    ExpectRgb(Pixel(w / 4, h / 2), 0, 255, 0, "left half");
    ExpectRgb(Pixel(3 * w / 4, h / 2), 0, 0, 255, "right half");
    // An empty range counts as success, so callers need not test for it first.
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 0), 1); // nothing to draw
    vb->Release();
}

TEST_F(RendererTest, DrawsTransformedTrianglesWithDepth) {
    OpenWindowed();
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    zCOLOR black(0, 0, 0, 255);
    rnd->BeginFrame();
    rnd->Vid_Clear(black, 3);
    rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS_EQUAL);
    rnd->SetZBufferWriteEnabled(1);

    zMAT4 view = zMAT4::s_identity;
    zMAT4 proj{};
    // The depth terms map zn to 0 and zf to 1. Here q = 100/99, and a point at z gets the depth q
    // - q * zn / z: about 0.81 at z = 5 and 0.91 at z = 10.
    const float zn = 1, zf = 100, q = zf / (zf - zn);
    // Scaling x by height over width keeps shapes undistorted; y reaches the screen edge where y
    // equals z.
    proj[0][0] = float(h) / float(w);
    proj[1][1] = 1;
    proj[2][2] = q;
    proj[2][3] = 1;
    proj[3][2] = -q * zn;
    ASSERT_EQ(rnd->SetTransform(zRND_TRAFO_VIEW, view), 1);
    ASSERT_EQ(rnd->SetTransform(zRND_TRAFO_PROJECTION, proj), 1);
    EXPECT_EQ(zCRnd_D3D::projectionSet, 1);
    // The renderer keeps the projection's two depth terms, so that zMapOffset + zMapScale / z
    // gives the depth of a point at z.
    EXPECT_FLOAT_EQ(rnd->zMapOffset, q);
    EXPECT_FLOAT_EQ(rnd->zMapScale, -q * zn);
    EXPECT_EQ(rnd->SetTransform(zTRnd_TrafoType(6), view), 1); // unknown kinds send nothing

    // Position and colour: lit vertices, drawn without lighting. A near red and a far green
    // triangle both across the centre, counter-clockwise on the screen.
    struct V {
        float x, y, z;
        uint32_t color;
    };
    const V verts[6] = {
        {-4, -4, 10, 0xFF00FF00}, {4, -4, 10, 0xFF00FF00}, {0, 4, 10, 0xFF00FF00},
        {-1, -1, 5, 0xFFFF0000},  {1, -1, 5, 0xFFFF0000},  {0, 1, 5, 0xFFFF0000},
    };
    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    ASSERT_EQ(vb->Create(zVBUFFER_VERTFORMAT_XYZ | zVBUFFER_VERTFORMAT_COLOR, 6, 0), 1);
    EXPECT_EQ(vb->GetVertexType(), zVBUFFER_VERTTYPE_LIT);
    ASSERT_EQ(vb->Lock(0), 1);
    // The copy below moves the whole array in one block, which is right only while the buffer's
    // stride equals the 16 bytes of V.
    ASSERT_EQ(vb->arrayStride, 16u);
    std::memcpy(vb->basePtr, verts, sizeof(verts));
    vb->Unlock();
    // The near one first: the far one must lose the depth test at the centre.
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 3, 3), 1);
    // Drawn second at depth 0.91 against the stored 0.81, the green triangle fails the less-equal
    // test wherever red already lies. Drawn first, it would be painted over even without a depth
    // test, and the check would prove nothing.
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 3), 1);
    EXPECT_EQ(rnd->vbModeFlag, 1u);
    ExpectRgb(Pixel(w / 2, h / 2), 255, 0, 0, "centre: the near triangle");
    // Below the near triangle, inside the far one.
    ExpectRgb(Pixel(w / 2, h / 2 + int(0.15f * float(h))), 0, 255, 0, "far triangle only");
    ExpectRgb(Pixel(2, 2), 0, 0, 0, "background");
    vb->Release();
}

// Both frames ask Vid_Blit for the same thing; the only difference is that the second one has
// drawn something, and that is what drops the wait.
TEST_F(RendererTest, PresentationWaitsForTheBlankOnlyInEmptyFrames) {
    OpenWindowed();
    d3d7::SetRecording(true);
    rnd->BeginFrame();
    rnd->Vid_Blit(1, nullptr, nullptr);
    EXPECT_EQ(CountRecords("WaitForVerticalBlank"), 1);
    EXPECT_EQ(CountRecords("UpdateFrame"), 1);
    // The frame was presented without an EndFrame call, and the scene is still open afterwards.
    EXPECT_EQ(rnd->inScene, 1);

    // The first frame's records must go, or its wait would be counted again in the check for zero
    // below.
    d3d7::ClearRecords();
    rnd->BeginFrame();
    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    ASSERT_EQ(vb->Create(0x1A, 6, 0), 1);
    vb->Lock(0);
    FillRect(vb, 0, 0, 10, 10, 0xFFFFFFFF);
    vb->Unlock();
    rnd->DrawVertexBuffer(vb, 0, 6);
    rnd->Vid_Blit(1, nullptr, nullptr);
    EXPECT_EQ(CountRecords("WaitForVerticalBlank"), 0);
    vb->Release();
}

TEST_F(RendererTest, BackBufferCopyNamesTheFormatAndCopiesTheRows) {
    OpenWindowed();
    zCOLOR c(10, 200, 30, 255);
    rnd->Vid_Clear(c, 3);
    struct Target {
        std::vector<uint8_t> data;
        zTRnd_TextureFormat format;
        int w = 0, h = 0;
    } t;
    // The copy hands over the context pointer, format and size, and expects a destination and its
    // pitch back. The memory belongs to the Target, which outlives the call, so the rows can be
    // examined afterwards.
    auto target = [](void* ctx, zTRnd_TextureFormat f, int w, int h, int& pitch) -> uint8_t* {
        auto* tt = static_cast<Target*>(ctx);
        tt->format = f;
        tt->w = w;
        tt->h = h;
        pitch = w * 4 + 8; // a wider pitch than the rows
        tt->data.assign(size_t(pitch) * size_t(h), 0);
        return tt->data.data();
    };
    ASSERT_EQ(rnd->XD3D_CopyBackBuffer(target, &t), 1);
    EXPECT_EQ(t.w, rnd->screenWidth);
    const zTRnd_TexFormatInfo& fi = zCRenderer::GetTexFormatInfo(t.format);
    // The middle pixel. The row offset repeats the pitch chosen in the callback, so the two must
    // change together: at 1024 x 768 it is 384 * 4104 + 4 * 512 = 1577984.
    const uint8_t* px = t.data.data() + size_t(t.h / 2) * size_t(t.w * 4 + 8) + 4 * size_t(t.w / 2);
    uint32_t v;
    std::memcpy(&v, px, 4);
    // The channel positions come from the format the copy reported, so the check holds for
    // whichever 32-bit layout the display uses, and a wrongly named format shows up as swapped
    // colours.
    EXPECT_NEAR(int((v >> fi.rPos) & 0xFF), 10, 2);
    EXPECT_NEAR(int((v >> fi.gPos) & 0xFF), 200, 2);
    EXPECT_NEAR(int((v >> fi.bPos) & 0xFF), 30, 2);
    // A target that gives up leaves the buffer unlocked.
    auto refuse = [](void*, zTRnd_TextureFormat, int, int, int&) -> uint8_t* { return nullptr; };
    EXPECT_EQ(rnd->XD3D_CopyBackBuffer(refuse, nullptr), 0);
    zTRndSurfaceDesc d{};
    // Success here is the proof that the refused copy let go of its lock: a buffer still held
    // would answer 0, as the second call does.
    EXPECT_EQ(rnd->Vid_Lock(d), 1);
    EXPECT_EQ(rnd->Vid_Lock(d), 0); // twice without unlocking
    EXPECT_EQ(rnd->Vid_Unlock(), 1);
    EXPECT_EQ(rnd->Vid_Unlock(), 0);
}

// Bit depth and red mask together choose the format. This is a plain function, so the test needs
// no renderer or window.
TEST(BackBufferFormat, Table) {
    const struct {
        uint32_t bits, red;
        int format; // -1: refused
    } cases[] = {
        {32, 0x00FF0000, zRND_TEX_FORMAT_BGRA_8888},
        {32, 0xFF000000, zRND_TEX_FORMAT_ABGR_8888},
        {32, 0x000000FF, zRND_TEX_FORMAT_RGBA_8888},
        {24, 0x00FF0000, zRND_TEX_FORMAT_BGR_888},
        {16, 0xF800, zRND_TEX_FORMAT_RGB_565},
        {16, 0x7C00, zRND_TEX_FORMAT_ARGB_1555},
        {16, 0x001F, -1},
        {8, 0, -1},
    };
    for (const auto& c : cases) {
        // Starts as a format that no row expects, so a success that leaves f unset fails the
        // comparison.
        zTRnd_TextureFormat f = zRND_TEX_FORMAT_PAL_8;
        const bool ok = zD3D_BackBufferFormat(c.bits, c.red, f);
        EXPECT_EQ(ok, c.format >= 0) << c.bits << " " << c.red;
        if (ok) {
            EXPECT_EQ(f, c.format);
        }
    }
}

TEST_F(RendererTest, ModeNumbersAreCorrectedAndAModeIsNeverMinusOne) {
    OpenWindowed();
    const int n = rnd->Vid_GetNumModes();
    lines.clear();
    // Setting a mode corrects a number outside the range: n becomes n - 1 and -3 becomes 0. Asking
    // for a mode's data, further down, refuses such a number instead.
    EXPECT_EQ(rnd->Vid_SetMode(n, nullptr), 1);
    EXPECT_EQ(rnd->Vid_GetActiveModeNr(), n - 1);
    EXPECT_TRUE(Logged("X: " + std::to_string(n) + "illegal modenumber, correct to highest possible"));
    EXPECT_EQ(rnd->Vid_SetMode(-3, nullptr), 1);
    EXPECT_EQ(rnd->Vid_GetActiveModeNr(), 0);
    // Filled with -1 so that the check after the refused query shows the caller's structure was
    // left alone.
    zTRnd_VidModeInfo info{-1, -1, -1, -1};
    EXPECT_EQ(rnd->Vid_GetModeInfo(info, n), 0);
    EXPECT_EQ(info.xdim, -1);

    // A device without modes: a clear failure.
    std::vector<std::vector<dxDDMODE>> saved = dxDeviceMode;
    // This empties the outer table, so device 0 has no list at all rather than an empty one, and a
    // lookup must cope with the missing entry.
    dxDeviceMode.clear();
    lines.clear();
    EXPECT_EQ(rnd->Vid_SetMode(0, nullptr), 0);
    EXPECT_TRUE(Logged("X: Vid_SetMode: No video modes for device"));
    EXPECT_EQ(rnd->zCRenderer::Vid_SetMode(320, 240, 32, nullptr), 0);
    // The table lives outside the renderer object, so the saved copy has to be put back by hand.
    dxDeviceMode = saved;
}

TEST_F(RendererTest, ModeTablesHoldEveryModeTheDisplayLists) {
    // The enumeration keeps every mode above 8 bits, however many the display lists.
    ASSERT_FALSE(dxDeviceMode.empty());
    int listed = 0;
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    // Counts the display's modes independently of the renderer, through the context pointer. The
    // limit of 8 bits must match the renderer's own filter, or the two totals differ.
    dd->EnumDisplayModes(0, nullptr, &listed, [](DDSURFACEDESC2* m, void* ctx) -> HRESULT {
        if (m->ddpfPixelFormat.dwRGBBitCount > 8) ++*static_cast<int*>(ctx);
        return DDENUMRET_OK;
    });
    dd->Release();
    EXPECT_EQ(dxDeviceModeNum(0), listed);
    // A table far larger than 64 entries is kept whole.
    dxDeviceMode[0].resize(300, dxDDMODE{640, 480, 32});
    EXPECT_EQ(rnd->Vid_GetNumModes(), 300);
    zTRnd_VidModeInfo info{};
    EXPECT_EQ(rnd->Vid_GetModeInfo(info, 299), 1);
}

TEST_F(RendererTest, ScreenModeBeforeTheFirstModeIsOnlyStored) {
    // The second windowed kind is stored as the plain one, which is why asking for either of them
    // later reports no changes.
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED_2);
    EXPECT_EQ(rnd->Vid_GetScreenMode(), zRND_SCRMODE_WINDOWED);
    EXPECT_TRUE(Logged("X: Vid_SetScreenMode: Setting New Mode..."));
    // No context object exists yet: the request was only noted, and the first Vid_SetMode below
    // creates the device with it.
    EXPECT_EQ(zCRnd_D3D::xd3d_pd3dx, nullptr);
    lines.clear();
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    EXPECT_TRUE(Logged("X: Vid_SetScreenMode: No changes ..."));
    ASSERT_EQ(rnd->zCRenderer::Vid_SetMode(320, 240, 32, nullptr), 1);
    EXPECT_EQ(rnd->windowed, 1);
    lines.clear();
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED_2);
    EXPECT_TRUE(Logged("X: Vid_SetScreenMode: No changes ..."));
}

TEST_F(RendererTest, DeviceSelectionIsCheckedAndKeptForTheNextMode) {
    EXPECT_EQ(rnd->Vid_SetDevice(0), 1);
    EXPECT_TRUE(Logged("X: Vid_SetDevice: No changes ..."));
    EXPECT_EQ(rnd->Vid_SetDevice(-1), 0);
    EXPECT_EQ(rnd->Vid_SetDevice(rnd->Vid_GetNumDevices()), 0);
    EXPECT_TRUE(Logged("X: Vid_SetDevice: Illegal devicenumber"));
    // The refused numbers must not have disturbed the earlier choice.
    EXPECT_EQ(rnd->selectedDevice, 0);
}

// Saves every memory-only texture and hands them back, recording the order.
class FakeTextureLayer : public zCRndD3D_TextureLayer {
public:
    std::vector<zCTex_D3D*> live;
    // One letter and a texture number per call, in order: s for save, o for cache out, r for
    // rebuild.
    std::string log;
    int clears = 0, resets = 0;
    // These are made-up addresses that stand for numbers and must never be dereferenced. Texture 3
    // is 0x1000 + 48 = 0x1030, and Index turns that back into 48 / 16 = 3.
    static zCTex_D3D* Tex(int i) { return reinterpret_cast<zCTex_D3D*>(uintptr_t(0x1000 + 16 * i)); }
    static int Index(zCTex_D3D* t) { return int((reinterpret_cast<uintptr_t>(t) - 0x1000) / 16); }

    void GetLiveTextures(zCArray<zCTex_D3D*>& out) override {
        for (zCTex_D3D* t : live)
            out.InsertEnd(t);
    }
    int IsMemoryOnly(zCTex_D3D* t) override { return Index(t) % 2 == 0; } // even ones are lightmaps
    int RescueTexture(zCTex_D3D* t, zD3D_savedTexture*) override {
        log += "s" + std::to_string(Index(t));
        return Index(t) != 4; // texture 4 cannot be saved
    }
    int RebuildTexture(zCTex_D3D* t, zD3D_savedTexture*) override {
        log += "r" + std::to_string(Index(t));
        return 1;
    }
    void CacheOut(zCTex_D3D* t) override { log += "o" + std::to_string(Index(t)); }
    void ClearCaches() override { clears++; }
    void ResetSurfaceList() override { resets++; }
};

// Counts calls to Refill, not successes, as it goes up before the lock is tried.
int g_refills;
// Called by the renderer once a lost buffer exists again but has no contents. It writes a 16 x 16
// magenta square at the top left and returns 0 if the buffer cannot be locked.
int Refill(zCVertexBuffer* vb, void*) {
    g_refills++;
    if (!vb->Lock(zVBUFFER_LOCK_WRITEONLY)) return 0;
    FillRect(vb, 0, 0, 16, 16, 0xFFFF00FF);
    return vb->Unlock();
}

TEST_F(RendererTest, ScreenModeSwitchRecreatesBuffersAndRescuesTextures) {
    FakeTextureLayer layer;
    for (int i = 0; i < 5; i++)
        layer.live.push_back(FakeTextureLayer::Tex(i));
    zCRnd_D3D::SetTextureLayer(&layer);
    OpenWindowed();
    // Opening the window may already have called the layer; only the calls of the switch itself
    // are to be compared.
    layer.log.clear();

    zCVertexBuffer* vb = rnd->CreateVertexBuffer();
    ASSERT_EQ(vb->Create(0x1A, 6, 0), 1);
    vb->AddRecreateLostVBCallback(Refill, nullptr);
    g_refills = 0;
    lines.clear();
    rnd->SetSurfaceLost(1);
    rnd->Vid_SetScreenMode(zRND_SCRMODE_FULLSCREEN);
    ASSERT_EQ(fatals, 0);
    EXPECT_EQ(rnd->Vid_GetScreenMode(), zRND_SCRMODE_FULLSCREEN);
    EXPECT_EQ(rnd->windowed, 0);
    EXPECT_EQ(rnd->GetSurfaceLost(), 0);
    EXPECT_EQ(g_refills, 1);
    // Memory-only textures saved (4 fails), all cached out; rebuilt last saved first.
    EXPECT_EQ(layer.log, "s0o0o1s2o2o3s4o4r2r0");
    // Of the five textures, 0, 2 and 4 are memory-only and 4 fails to save, which leaves two to
    // save and two to rebuild.
    EXPECT_TRUE(Logged("X: Number of saved textures:2"));
    EXPECT_TRUE(Logged("X: Number of rebuild textures:2"));
    EXPECT_TRUE(Logged("X: XD3D_InitPort: Vertexbuffers rebuild done."));
    // The list of saved textures must be used up, or the next switch would find stale entries.
    EXPECT_EQ(rnd->savedTextures, nullptr);

    // The refilled buffer draws.
    zCOLOR black(0, 0, 0, 255);
    rnd->BeginFrame();
    rnd->Vid_Clear(black, 3);
    EXPECT_EQ(rnd->DrawVertexBuffer(vb, 0, 6), 1);
    ExpectRgb(Pixel(8, 8), 255, 0, 255, "refilled buffer");

    // And back: a second full re-creation; then nothing changes.
    layer.log.clear();
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    EXPECT_EQ(g_refills, 2);
    // The same trace as the first time: 0 saved and cached out, 1 only cached out, 2 saved and
    // cached out, 3 only cached out, 4 tried and cached out all the same, then 2 and 0 rebuilt.
    EXPECT_EQ(layer.log, "s0o0o1s2o2o3s4o4r2r0");
    layer.log.clear();
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    EXPECT_EQ(layer.log, "");
    vb->Release();
}

TEST_F(RendererTest, ContextCreationFallsBackInDepthThenColour) {
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    // One injected failure hits only the attempt with 32 bits of depth, so the 24-bit attempt
    // succeeds and the default is never tried.
    d3d7::InjectFailure("D3DXCreateContextEx", D3DXERR_CAPSNOTSUPPORTED, 1);
    lines.clear();
    ASSERT_EQ(rnd->zCRenderer::Vid_SetMode(320, 240, 32, nullptr), 1);
    EXPECT_TRUE(Logged("X: XD3D_InitPerDX: Can't initialize with 32 bit depth buffer, trying 24 bit ... "));
    EXPECT_FALSE(Logged("trying default"));
    EXPECT_EQ(rnd->HasCapability(zRND_CAP_DEPTH_BUFFER_PREC), 24);
}

TEST_F(RendererTest, ContextCreationTries16BitColourOnceThenFails) {
    rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    d3d7::SetRecording(true);
    // A hundred failures are more than the attempts made, so each attempt fails; TearDown clears
    // those left over.
    d3d7::InjectFailure("D3DXCreateContextEx", D3DXERR_CAPSNOTSUPPORTED, 100);
    // The mode by size reports that a mode was chosen; the set-up itself failed.
    EXPECT_EQ(rnd->zCRenderer::Vid_SetMode(320, 240, 32, nullptr), 1);
    d3d7::SetRecording(false);
    EXPECT_EQ(rnd->modeSet, 0);
    EXPECT_EQ(CountRecords("D3DXCreateContextEx"), 4); // depth 32, 24, default, then 16 bpp
    EXPECT_EQ(CountRecords(" color=16 "), 1);
    EXPECT_TRUE(Logged("X: XD3D_InitPerDX: Can't create D3DX context ! Error:"));
    // The fixture's exit handler counts instead of ending the process, which is why the test can
    // go on after a fatal error.
    EXPECT_EQ(fatals, 1);
    EXPECT_TRUE(Logged("D: Direct3D Renderer: Cannot initialize Direct3D Device."));
}

TEST_F(RendererTest, RestoresFogAndMaterialOnANewDevice) {
    // Fog and material are set while no device exists, so the renderer has to remember them and
    // send them when OpenWindowed creates one.
    rnd->SetFogRange(10, 500, zRND_FOG_MODE_LINEAR);
    rnd->SetFogColor(zCOLOR(1, 2, 3, 255));
    zCRenderer::zTMaterial m{zVEC4(0.5f, 0.25f, 1, 1), zVEC4(0.1f, 0.2f, 0.3f, 1)};
    rnd->material = m;
    d3d7::SetRecording(true);
    OpenWindowed();
    d3d7::SetRecording(false);
    // Red 1, green 2 and blue 3 are packed into one byte each, and the alpha of 255 is not passed
    // on. At least one record is asked for, since the set-up may send a state more than once.
    EXPECT_GE(CountRecords("SetRenderState FOGCOLOR 0x00010203"), 1);
    EXPECT_GE(CountRecords("SetRenderState FOGEND 500"), 1);
    zCRenderer::zTMaterial got{};
    EXPECT_EQ(rnd->GetMaterial(got), 1);
    EXPECT_EQ(got.diffuseRGBA.y, 0.25f);
    float n = 0, f = 0;
    zTRnd_FogMode mode;
    rnd->GetFogRange(n, f, mode);
    EXPECT_EQ(f, 500);
}

} // namespace
} // namespace rndtest
