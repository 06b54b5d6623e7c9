// Enumeration, context creation, surfaces, vertex buffers, recording, gamma, threads and failures.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include <algorithm>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
// Mesa keeps memory of its own past exit, in libraries it has unloaded by then, so no suppression can
// name them: leak checking is off for this binary. The tests check the layer's references instead
// (every Release of a last reference returns 0).
extern "C" int __lsan_is_turned_off() {
    return 1;
}
#endif

namespace d3d7test {
namespace {

TEST(Enumeration, DriversModesAndDevices) {
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    struct Driver {
        bool hasGuid;
        GUID guid;
    };
    std::vector<Driver> drivers;
    // Without captures the lambda converts to the plain callback pointer the API takes, so the
    // vector travels through ctx. The GUID is stored by value next to a flag, because a null
    // pointer is itself an answer here.
    auto onDriver = [](GUID* guid, char*, char*, void* ctx, void*) -> int {
        static_cast<std::vector<Driver>*>(ctx)->push_back({guid != nullptr, guid ? *guid : GUID{}});
        return DDENUMRET_OK;
    };
    ASSERT_EQ(DirectDrawEnumerateExA(onDriver, &drivers, DDENUM_ATTACHEDSECONDARYDEVICES), DD_OK);
    ASSERT_FALSE(drivers.empty());
    EXPECT_FALSE(drivers[0].hasGuid); // the primary display driver comes first, without a GUID

    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    DDDEVICEIDENTIFIER2 id{};
    ASSERT_EQ(dd->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_STRNE(id.szDescription, "");

    // Every size listed comes at 32 and 16 bits, each (size, depth) once; the desktop is one.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> modes;
    // modes appears only inside decltype, which is not evaluated, so this lambda still captures
    // nothing and can serve as a C callback. Whatever is passed as context must be a vector of
    // this same type.
    auto onMode = [](DDSURFACEDESC2* d, void* ctx) -> HRESULT {
        static_cast<decltype(modes)*>(ctx)->emplace_back(d->dwWidth, d->dwHeight,
                                                         d->ddpfPixelFormat.dwRGBBitCount);
        return DDENUMRET_OK;
    };
    ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, onMode), DD_OK);
    ASSERT_FALSE(modes.empty());
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> unique(modes.begin(), modes.end());
    // A set drops duplicates, so equal sizes prove that no (width, height, depth) triple was
    // listed twice.
    EXPECT_EQ(unique.size(), modes.size());
    for (auto& [w, h, bpp] : modes) {
        EXPECT_TRUE(bpp == 16 || bpp == 32);
        // Looks up the partner of each mode: 640x480 at 16 bits requires 640x480 at 32 bits, and
        // the other way round.
        EXPECT_TRUE(unique.count({w, h, bpp == 16 ? 32u : 16u}));
    }
    DDSURFACEDESC2 desktop{};
    desktop.dwSize = sizeof desktop;
    ASSERT_EQ(dd->GetDisplayMode(&desktop), DD_OK);
    EXPECT_TRUE(unique.count({desktop.dwWidth, desktop.dwHeight, 32u}));
    // the classic sizes that fit the desktop, which a window can always take
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{640, 480}, {800, 600}, {1024, 768}})
        if (w <= desktop.dwWidth && h <= desktop.dwHeight) {
            EXPECT_TRUE(unique.count({w, h, 32u})) << w << "x" << h;
        }

    // A filter keeps the 16-bit modes only; a cancel stops after the first.
    DDSURFACEDESC2 filter{};
    filter.dwSize = sizeof filter;
    filter.dwFlags = DDSD_PIXELFORMAT;
    filter.ddpfPixelFormat.dwRGBBitCount = 16;
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> sixteen;
    ASSERT_EQ(dd->EnumDisplayModes(0, &filter, &sixteen, onMode), DD_OK);
    // Since every size comes in exactly two depths, the filtered list must be half of the full
    // one: 10 modes in all would give 5 here.
    EXPECT_EQ(sixteen.size() * 2, modes.size());
    int calls = 0;
    // The context is a plain counter this time, so onMode, which casts it to a vector, cannot be
    // reused.
    dd->EnumDisplayModes(0, nullptr, &calls, [](DDSURFACEDESC2*, void* c) -> HRESULT {
        ++*static_cast<int*>(c);
        return DDENUMRET_CANCEL;
    });
    EXPECT_EQ(calls, 1);

    // Direct3D devices: a software, a hardware and a transform-and-lighting one.
    IDirect3D7* d3d = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
    std::vector<GUID> devices;
    ASSERT_EQ(d3d->EnumDevices(
                  [](char* desc, char*, D3DDEVICEDESC7* d, void* ctx) -> HRESULT {
                      EXPECT_STRNE(desc, "");
                      static_cast<std::vector<GUID>*>(ctx)->push_back(d->deviceGUID);
                      return D3DENUMRET_OK;
                  },
                  &devices),
              D3D_OK);
    EXPECT_TRUE(std::find(devices.begin(), devices.end(), IID_IDirect3DHALDevice) != devices.end());
    EXPECT_TRUE(std::find(devices.begin(), devices.end(), IID_IDirect3DTnLHalDevice) != devices.end());
    d3d->Release();
    // The interface from QueryInterface is released first; the count of 0 then shows that neither
    // the enumeration nor the query left a reference behind.
    EXPECT_EQ(dd->Release(), 0u);

    // The utility library: a rasteriser and a T&L device per display, grouped by the display's GUID.
    uint32_t n = D3DXGetDeviceCount();
    ASSERT_GE(n, 2u);
    // Two entries for each display make the count even, and indices 0 and 1 are the pair of the
    // first display, which is why their GUIDs are compared below.
    EXPECT_EQ(n % 2, 0u);
    D3DX_DEVICEDESC a{}, b{};
    ASSERT_EQ(D3DXGetDeviceDescription(0, &a), D3D_OK);
    ASSERT_EQ(D3DXGetDeviceDescription(1, &b), D3D_OK);
    EXPECT_EQ(a.hwLevel, D3DX_HWLEVEL_RASTER);
    EXPECT_EQ(int32_t(b.hwLevel), -6);
    EXPECT_TRUE(a.ddDeviceID == b.ddDeviceID);
    EXPECT_STRNE(b.driverDesc, "");
    // Valid indices run from 0 to n - 1, so n is the first one refused.
    EXPECT_EQ(D3DXGetDeviceDescription(n, &a), D3DXERR_INVALIDD3DXDEVICEINDEX);
}

TEST(ErrorText, EveryCodeHasItsTextAndBuffersAreRespected) {
    const HRESULT codes[] = {DDERR_GENERIC,
                             DDERR_INVALIDPARAMS,
                             DDERR_SURFACEBUSY,
                             DDERR_SURFACELOST,
                             DDERR_INVALIDPIXELFORMAT,
                             DDERR_NOTLOCKED,
                             DDERR_UNSUPPORTED,
                             D3DERR_VERTEXBUFFERLOCKED,
                             D3DERR_VERTEXBUFFEROPTIMIZED,
                             D3DERR_SCENE_IN_SCENE,
                             D3DERR_INVALIDVERTEXFORMAT,
                             D3DERR_NOTMAINTHREAD,
                             D3DERR_DEVICEGONE,
                             D3DXERR_CAPSNOTSUPPORTED,
                             D3DXERR_NOWINDOW,
                             D3DXERR_D3DXNOTSTARTEDYET};
    // Collects the complete texts; if two codes shared one, the set would end up smaller than the
    // code list.
    std::set<std::string> texts;
    for (HRESULT hr : codes) {
        char buf[128];
        ASSERT_EQ(D3DXGetErrorString(hr, sizeof buf, buf), D3D_OK);
        std::string text = buf;
        EXPECT_EQ(text.rfind(d3d7::ResultName(hr) + ": ", 0), 0u) << text;
        // The name is followed by a colon and a space, which take 2 characters, so a length above
        // name + 4 demands at least 3 characters of description. A bare name with an empty text
        // would fail.
        EXPECT_GT(text.size(), d3d7::ResultName(hr).size() + 4);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(codes));
    char buf[32];
    ASSERT_EQ(D3DXGetErrorString(HRESULT(0x80001234u), sizeof buf, buf), D3D_OK);
    EXPECT_STREQ(buf, "Unknown error 0x80001234");
    // Eight bytes hold seven characters and the terminator, so DDERR_SURFACELOST is cut to
    // DDERR_S. The call still returns D3D_OK: a cut text is not an error.
    char tiny[8];
    ASSERT_EQ(D3DXGetErrorString(DDERR_SURFACELOST, sizeof tiny, tiny), D3D_OK);
    EXPECT_STREQ(tiny, "DDERR_S");
    // With size 0 there is no room even for a terminator, so the call is refused although the code
    // itself is a valid one.
    EXPECT_EQ(D3DXGetErrorString(DD_OK, 0, tiny), D3DXERR_INVALIDPARAMETER);
}

TEST(Context, RefusedArgumentsAndStartOrder) {
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    win32::WindowDesc desc;
    desc.width = 32;
    desc.height = 32;
    HWND w = win32::CreateAppWindow(desc);
    ASSERT_NE(w, nullptr);
    ID3DXContext* ctx = nullptr;
    // Varies only what the cases below are about: the window, the colour bits and the depth bits.
    // A successful call stores the new context in ctx, which is captured by reference, and the
    // caller then owns it.
    auto make = [&](HWND window, uint32_t color, uint32_t depth) {
        return D3DXCreateContextEx(D3DX_DEFAULT, 0, window, nullptr, color, D3DX_DEFAULT, depth, 0,
                                   D3DX_DEFAULT, 32, 32, D3DX_DEFAULT, &ctx);
    };
    EXPECT_EQ(make(nullptr, 32, 16), D3DXERR_NOWINDOW);
    // A colour depth of 24 and a depth buffer of 40 bits are refused as parameters, before the
    // question of what the driver can do. This differs from the capability error that the injected
    // failure gives further down.
    EXPECT_EQ(make(w, 24, 16), D3DXERR_INVALIDPARAMETER);
    EXPECT_EQ(make(w, 32, 40), D3DXERR_INVALIDPARAMETER);
    EXPECT_EQ(D3DXCreateContextEx(99, 0, w, nullptr, 32, 0, 16, 0, 1, 32, 32, 0, &ctx),
              D3DXERR_INVALIDD3DXDEVICEINDEX);
    // No refused call may have left a pointer behind; callers can then test the pointer as well as
    // the result.
    EXPECT_EQ(ctx, nullptr);
    ASSERT_EQ(D3DXUninitialize(), D3D_OK);
    // The same arguments that are acceptable while the library runs fail once it has been shut
    // down, and the last failure records the same code. A second shutdown is an error too, so the
    // library has to be started again before the cases below.
    EXPECT_EQ(make(w, 32, 16), D3DXERR_D3DXNOTSTARTEDYET);
    EXPECT_EQ(d3d7::LastFailure().hr, D3DXERR_D3DXNOTSTARTEDYET);
    EXPECT_EQ(D3DXUninitialize(), D3DXERR_D3DXNOTSTARTEDYET);
    ASSERT_EQ(D3DXInitialize(), D3D_OK);

    // A refused depth lets the caller fall back, as the renderer does from 32 to 24 bits.
    d3d7::InjectFailure("depth=32", D3DXERR_CAPSNOTSUPPORTED);
    EXPECT_EQ(make(w, 32, 32), D3DXERR_CAPSNOTSUPPORTED);
    EXPECT_EQ(d3d7::LastFailure().detail, "injected failure");
    ASSERT_EQ(make(w, 16, 24), D3D_OK);
    uint32_t color = 0, depth = 0;
    ctx->GetNumBits(&color, &depth, nullptr, nullptr);
    EXPECT_EQ(color, 16u);
    // The driver may choose a deeper buffer than the one asked for, so 24 is a lower bound, while
    // the colour depth must match exactly.
    EXPECT_GE(depth, 24u);
    IDirectDrawSurface7* back = ctx->GetBackBuffer(0);
    DDPIXELFORMAT pf{};
    back->GetPixelFormat(&pf);
    EXPECT_EQ(pf.dwRBitMask, 0xF800u); // a 16-bit context reports a 565 back buffer
    back->Release();
    // Every reference taken here has been given back, so the context's own Release must reach 0.
    // The window is destroyed only afterwards, since the context draws into it.
    EXPECT_EQ(ctx->Release(), 0u);
    win32::DestroyAppWindow(w);
}

TEST_F(DeviceTest, CapsComeFromOpenGL) {
    D3DDEVICEDESC7 caps{};
    ASSERT_EQ(dev->GetCaps(&caps), D3D_OK);
    // The values depend on the machine's driver, so these checks are lower bounds and single
    // capability bits, not exact numbers.
    EXPECT_GE(caps.dwMaxTextureWidth, 256u);
    EXPECT_GE(caps.wMaxSimultaneousTextures, 2);
    EXPECT_GE(caps.dwMaxActiveLights, 8u);
    EXPECT_TRUE(caps.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX);
    EXPECT_TRUE(caps.dwDevCaps & D3DDEVCAPS_FLOATTLVERTEX);
    for (uint32_t op : {D3DTEXOPCAPS_ADD, D3DTEXOPCAPS_MODULATE, D3DTEXOPCAPS_SELECTARG1,
                        D3DTEXOPCAPS_SELECTARG2, D3DTEXOPCAPS_BLENDDIFFUSEALPHA})
        EXPECT_TRUE(caps.dwTextureOpCaps & op);
    EXPECT_TRUE(caps.dpcTriCaps.dwTextureAddressCaps & D3DPTADDRESSCAPS_CLAMP);
    EXPECT_TRUE(caps.dpcTriCaps.dwZCmpCaps & D3DPCMPCAPS_LESSEQUAL);
    EXPECT_TRUE(caps.dpcTriCaps.dwAlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL);
    // The guard band must reach past the drawing area on both sides: left of column 0 and right of
    // column kW.
    EXPECT_LT(caps.dvGuardBandLeft, 0.0f);
    EXPECT_GT(caps.dvGuardBandRight, float(kW));

    std::vector<DDPIXELFORMAT> formats;
    ASSERT_EQ(dev->EnumTextureFormats(
                  [](DDPIXELFORMAT* f, void* c) -> HRESULT {
                      static_cast<std::vector<DDPIXELFORMAT>*>(c)->push_back(*f);
                      return D3DENUMRET_OK;
                  },
                  &formats),
              D3D_OK);
    // Takes any predicate over a pixel format; the callback above has stored the formats by value,
    // so they can be searched after the enumeration has ended.
    auto has = [&](auto pred) { return std::any_of(formats.begin(), formats.end(), pred); };
    EXPECT_TRUE(
        has([](const DDPIXELFORMAT& f) { return f.dwRGBBitCount == 16 && f.dwRGBAlphaBitMask == 0xF000; }));
    EXPECT_TRUE(has([](const DDPIXELFORMAT& f) { return f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800; }));
    EXPECT_TRUE(has([](const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_PALETTEINDEXED8) != 0; }));
    // These machines' OpenGL has S3TC, so the device takes DXT1 and DXT3 directly.
    EXPECT_TRUE(
        has([](const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_FOURCC) && f.dwFourCC == FOURCC_DXT1; }));
    EXPECT_TRUE(
        has([](const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_FOURCC) && f.dwFourCC == FOURCC_DXT3; }));

    DDCAPS ddcaps{};
    ddcaps.dwSize = sizeof ddcaps;
    ASSERT_EQ(dd->GetCaps(&ddcaps, nullptr), DD_OK);
    EXPECT_TRUE(ddcaps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED);
    EXPECT_TRUE(ddcaps.dwCaps2 & DDCAPS2_PRIMARYGAMMA);
    EXPECT_GT(ddcaps.dwVidMemTotal, 0u);
    // dwSize tells the layer how large a structure the caller has. A size of 4 covers only the
    // field itself, so the call must refuse it and not fill in the rest.
    ddcaps.dwSize = 4;
    EXPECT_EQ(dd->GetCaps(&ddcaps, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DeviceTest, RecordingShowsWhatReachedTheDevice) {
    D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_WRITEONLY, kTLFvf, 16};
    IDirect3DVertexBuffer7* vb = nullptr;
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK); // not recorded: recording is off
    d3d7::SetRecording(true);
    ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 1), D3D_OK);
    ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(DDLOCK_DISCARDCONTENTS | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, &data, nullptr), D3D_OK);
    void* again = nullptr;
    // The buffer is already locked, so this fails, yet the recording must list it together with
    // its error code. The first lock stays in force, and data remains valid for the copy below.
    EXPECT_EQ(vb->Lock(DDLOCK_NOOVERWRITE | DDLOCK_WRITEONLY, &again, nullptr), D3DERR_VERTEXBUFFERLOCKED);
    std::vector<TLVertex> q = Quad(0, 0, 8, 8, 0xFFFFFFFF);
    // Fills 4 of the buffer's 16 vertices, exactly those the draw call uses.
    std::memcpy(data, q.data(), 4 * sizeof(TLVertex));
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 0, 4, 0), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    d3d7::SetRecording(false);
    // Recording has ended, so this call must not show up: the expected list stops at EndScene.
    ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK);

    std::vector<std::string> r = d3d7::Records();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0], "CreateVertexBuffer fvf=0x144 verts=16 caps=0x10000");
    ASSERT_EQ(r[1].rfind("  = VB ", 0), 0u);
    // The buffer's name is made up by the recorder, so it is read from the result line. Dropping
    // the first 4 characters of "  = VB ..." leaves "VB ...", the form in which later lines refer
    // to it.
    std::string vbName = r[1].substr(4);
    std::vector<std::string> want = {"SetRenderState ZENABLE 1",
                                     "SetTextureStageState 0 COLOROP 4",
                                     "Lock " + vbName + " flags=DISCARDCONTENTS|WRITEONLY|NOSYSLOCK",
                                     "Lock " + vbName +
                                         " flags=NOOVERWRITE|WRITEONLY -> D3DERR_VERTEXBUFFERLOCKED",
                                     "Unlock " + vbName,
                                     "BeginScene",
                                     "DrawPrimitiveVB TRIANGLEFAN " + vbName + " start=0 count=4",
                                     "EndScene"};
    // Compares everything after the creation and its result line, in order. An extra, missing or
    // swapped call fails the test, so a new kind of record in this sequence means changing the
    // list above.
    EXPECT_EQ(std::vector<std::string>(r.begin() + 2, r.end()), want);
    d3d7::ClearRecords();
    vb->Release();
    EXPECT_TRUE(d3d7::Records().empty()); // the release happened with recording off
}

TEST_F(DeviceTest, RecordingShowsTextureUploadsOnlyAfterChanges) {
    IDirectDrawSurface7* tex = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
    d3d7::SetRecording(true);
    std::vector<TLVertex> q = Quad(0, 0, 8, 8, 0xFFFFFFFF);
    // Three draws give two uploads. The first draw uploads the new texture and the second finds it
    // unchanged. The Lock and Unlock that follow write no texel, but count as a change all the
    // same, so the third draw uploads again.
    DrawTL(q);
    DrawTL(q);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(tex->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(tex->Unlock(nullptr), DD_OK);
    DrawTL(q);
    d3d7::SetRecording(false);
    std::vector<std::string> r = d3d7::Records();
    long uploads =
        std::count_if(r.begin(), r.end(), [](const std::string& s) { return s.rfind("Upload ", 0) == 0; });
    EXPECT_EQ(uploads, 2);
    // Besides the count, one record must name the surface with its size, format and level count.
    // The surface's own name is left open, because only the start and the tail of the text are
    // matched.
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& s) {
        return s.find("Upload Surface") == 0 && s.find("4x4 XRGB8888 levels=1") != std::string::npos;
    }));
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(DeviceTest, GammaRampReadsBackAsSet) {
    IDirectDrawSurface7* primary = ctx->GetPrimary();
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), DD_OK);
    DDGAMMARAMP ramp{};
    ASSERT_EQ(gamma->GetGammaRamp(0, &ramp), DD_OK);
    // The identity ramp spreads 0 to 255 over 16 bits in steps of 257: entry 1 is 257 and entry
    // 255 is 255 * 257 = 65535.
    EXPECT_EQ(ramp.red[1], 257); // identity until set
    EXPECT_EQ(ramp.blue[255], 65535);
    // The largest entry is 20971 + 255 * 100 = 46471, which fits 16 bits, so no value wraps. The
    // ramp differs from the identity, so reading back the default would be noticed.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(20971 + i * 100);
    ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);
    DDGAMMARAMP readBack{};
    ASSERT_EQ(gamma->GetGammaRamp(0, &readBack), DD_OK);
    EXPECT_EQ(std::memcmp(&ramp, &readBack, sizeof ramp), 0);
    EXPECT_EQ(gamma->SetGammaRamp(0, nullptr), DDERR_INVALIDPARAMS);
    gamma->Release();
    IDirectDrawGammaControl* none = nullptr;
    // Gamma belongs to the primary surface; asking the back buffer for the same interface must
    // fail.
    EXPECT_EQ(back->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&none)),
              DDERR_NOINTERFACE);
    primary->Release();
}

TEST_F(DeviceTest, FailuresGiveCodesAndTheLastFailure) {
    std::vector<TLVertex> q = Quad(0, 0, 8, 8, 0xFFFFFFFF);
    // Vertices and format are valid here, so only the missing scene can be the reason for the
    // refusal.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, kTLFvf, q.data(), 4, 0), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(dev->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // The refused second BeginScene leaves the first scene open. The draws below therefore get as
    // far as their own argument checks, and a single EndScene closes it.
    EXPECT_EQ(dev->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(dev->DrawPrimitive(D3DPRIMITIVETYPE(9), kTLFvf, q.data(), 4, 0), D3DERR_INVALIDPRIMITIVETYPE);
    // A position that is already transformed cannot go with a normal, which only lighting would
    // use, so the format is refused.
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_NORMAL, q.data(), 4, 0),
              D3DERR_INVALIDVERTEXFORMAT);
    // Four vertices allow indices 0 to 3. The 7 stands at position 2, and the failure's detail
    // must give both the position and the value.
    uint16_t idx[3] = {0, 1, 7};
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kTLFvf, q.data(), 4, idx, 3, 0),
              DDERR_INVALIDPARAMS);
    // Read straight after the draw, because the next refused call would replace it; f keeps its
    // own copy.
    d3d7::Failure f = d3d7::LastFailure();
    EXPECT_EQ(f.hr, DDERR_INVALIDPARAMS);
    EXPECT_EQ(f.call, "DrawIndexedPrimitive");
    EXPECT_EQ(f.detail, "index 2 is 7, beyond the 4 vertices");
    EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(200), 1), DDERR_INVALIDPARAMS);
    // Direct3D 7 has eight texture stages, 0 to 7, so 8 is the first beyond the end.
    EXPECT_EQ(dev->SetTextureStageState(8, D3DTSS_COLOROP, 1), DDERR_INVALIDPARAMS);
    D3DVIEWPORT7 vp{0, 0, 0, 10, 0, 1};
    EXPECT_EQ(dev->SetViewport(&vp), DDERR_INVALIDPARAMS);
    // The viewport before this one has no width. This one has a valid size but starts at column 60
    // and would end at 70, outside the target.
    vp = D3DVIEWPORT7{60, 0, 10, 10, 0, 1};
    EXPECT_EQ(dev->SetViewport(&vp), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    // Vertex buffers: optimised ones cannot be locked; a locked one cannot be drawn.
    D3DVERTEXBUFFERDESC desc{sizeof desc, 0, kTLFvf, 4};
    IDirect3DVertexBuffer7* vb = nullptr;
    ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, &data, nullptr), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 0, 4, 0), D3DERR_VERTEXBUFFERLOCKED);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    // The buffer is unlocked again, so only the range is wrong: start 2 plus count 4 asks for
    // vertices up to 5, and the buffer holds 4.
    EXPECT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 2, 4, 0), DDERR_INVALIDPARAMS); // beyond its end
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // Optimising cannot be undone, so this comes last, after the cases that need to lock and draw
    // the buffer.
    ASSERT_EQ(vb->Optimize(dev, 0), D3D_OK);
    EXPECT_EQ(vb->Lock(0, &data, nullptr), D3DERR_VERTEXBUFFEROPTIMIZED);
    vb->Release();
    desc.dwFVF = D3DFVF_XYZ | 0x1000; // blend weights are not drawn
    EXPECT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3DERR_INVALIDVERTEXFORMAT);
    desc.dwSize = 8;
    EXPECT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), DDERR_INVALIDPARAMS);

    // Surfaces.
    DDSURFACEDESC2 sd{};
    sd.dwSize = sizeof sd;
    sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    sd.dwWidth = sd.dwHeight = 8;
    sd.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    sd.ddpfPixelFormat = {
        sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0x1F, 0x7E0, 0xF800, 0}; // BGR565: not offered
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DDERR_INVALIDPIXELFORMAT);
    // Back to the ordinary 565 layout with red on top, so that the next refusal can come only from
    // asking for a primary surface.
    sd.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    sd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DDERR_INVALIDCAPS);
    sd.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    sd.dwFlags |= DDSD_MIPMAPCOUNT;
    // The chain is 8, 4, 2 and 1 texels wide. The same description with a count of 4 succeeds
    // below, which shows that the count alone was refused.
    sd.dwMipMapCount = 5; // 8x8 has four levels
    EXPECT_EQ(dd->CreateSurface(&sd, &s, nullptr), DDERR_INVALIDPARAMS);
    sd.dwMipMapCount = 4;
    ASSERT_EQ(dd->CreateSurface(&sd, &s, nullptr), DD_OK);
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    ASSERT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    // One lock at a time: the second is refused even though it comes from the same thread, and one
    // Unlock is enough to release the surface.
    EXPECT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    // Right and bottom are exclusive, so 8 would be the last valid right edge of an 8 texel wide
    // surface, and 9 is one too far.
    RECT outside{4, 4, 9, 8};
    EXPECT_EQ(s->Lock(&outside, &l, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    l.dwSize = 0;
    EXPECT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // The back buffer is a surface too, but not a texture, so it cannot be bound to a stage.
    EXPECT_EQ(dev->SetTexture(0, back), DDERR_INVALIDOBJECT);
    s->Release();
}

TEST_F(DeviceTest, BltConvertsAndDecompresses) {
    auto make = [&](uint32_t w, uint32_t h, DDPIXELFORMAT pf) {
        DDSURFACEDESC2 d = TextureDesc(w, h);
        d.ddpfPixelFormat = pf;
        IDirectDrawSurface7* s = nullptr;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a lambda that returns a surface. The caller owns the result and releases it.
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    };
    auto read16 = [](IDirectDrawSurface7* s, int x, int y) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_READONLY, nullptr), DD_OK);
        uint16_t v;
        // Rows are lPitch bytes apart, which may be more than width * 2. Copying the two bytes
        // avoids reading the byte pointer as another type.
        std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * 2, 2);
        s->Unlock(nullptr);
        return v;
    };
    DDPIXELFORMAT dxt3{sizeof(DDPIXELFORMAT), DDPF_FOURCC, FOURCC_DXT3, 0, 0, 0, 0, 0};
    DDPIXELFORMAT argb4444{
        sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    DDPIXELFORMAT rgb565{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    // A DXT3 block: alpha 8 (of 15) everywhere, colour 0 white, 1 black, texel (1, 0) uses colour 1.
    IDirectDrawSurface7* src = make(4, 4, dxt3);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    uint8_t block[16] = {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,
                         0xFF, 0xFF, 0x00, 0x00, 0x04, 0,    0,    0};
    std::memcpy(d.lpSurface, block, 16);
    ASSERT_EQ(src->Unlock(nullptr), DD_OK);
    IDirectDrawSurface7* dst = make(4, 4, argb4444);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Alpha 8 goes into the top four bits unchanged and white fills the other three fields, giving
    // 0x8FFF. The black texel beside it keeps the alpha and gives 0x8000.
    EXPECT_EQ(read16(dst, 0, 0), 0x8FFF);
    EXPECT_EQ(read16(dst, 1, 0), 0x8000);
    // Colour fill of a rectangle with a raw pixel.
    IDirectDrawSurface7* plain = make(4, 4, rgb565);
    DDBLTFX fx{sizeof fx, 0x07E0};
    // Right and bottom are exclusive, so columns and rows 1 and 2 are filled: (1, 2) lies inside,
    // while (0, 0) must keep the 0 of the new surface. The fill value is stored as it is, with no
    // colour conversion.
    RECT r{1, 1, 3, 3};
    ASSERT_EQ(plain->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(read16(plain, 1, 2), 0x07E0);
    EXPECT_EQ(read16(plain, 0, 0), 0);
    EXPECT_EQ(src->Blt(nullptr, plain, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED); // into DXT from RGB
    plain->Release();
    dst->Release();
    src->Release();
}

TEST_F(DeviceTest, TexturesFilledOnAnotherThreadDrawOnTheMainOne) {
    IDirectDrawSurface7* tex = nullptr;
    // Starts as D3D_OK, so if the loader returns early, the check for D3DERR_NOTMAINTHREAD fails
    // and the gap is noticed.
    HRESULT deviceFromThread = D3D_OK;
    std::thread loader([&] {
        DDSURFACEDESC2 d = TextureDesc(8, 8);
        d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        d.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
        if (dd->CreateSurface(&d, &tex, nullptr) != DD_OK) return;
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        if (tex->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) return;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // The five low bits of a 565 pixel are blue, so 0x001F is full blue and must be
                // read from the screen as (0, 0, 255).
                uint16_t c = 0x001F;
                std::memcpy(static_cast<uint8_t*>(l.lpSurface) + y * uint32_t(l.lPitch) + x * 2, &c, 2);
            }
        tex->Unlock(nullptr);
        // Surfaces may be created and filled on this thread, but device calls belong to the main
        // one. The result is only stored here and checked after the join.
        deviceFromThread = dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    });
    // After the join nothing else touches tex or deviceFromThread, so the main thread can read
    // both without a lock.
    loader.join();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(deviceFromThread, D3DERR_NOTMAINTHREAD);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    ClearTo(0xFF000000);
    ASSERT_EQ(dev->SetTexture(0, tex), D3D_OK);
    // Selects the first argument alone, by default the texture, so the pixel shows the uploaded
    // texels and not the vertex colour.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(32, 32), {0, 0, 255}, 0));
    // Released on another thread while bound: the device's reference keeps it; unbinding frees it.
    std::thread([&] { tex->Release(); }).join();
    DrawTL(Quad(0, 0, 64, 64, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(32, 32), {0, 0, 255}, 0));
    ASSERT_EQ(dev->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
}

TEST_F(DeviceTest, ANewContextRetiresTheOldOne) {
    ID3DXContext* second = nullptr;
    // Made for the same window while the fixture's context is still alive; this alone retires the
    // older one, without any Release.
    ASSERT_EQ(D3DXCreateContextEx(D3DX_DEFAULT, 0, window, nullptr, 32, 0, 16, 0, 1, kW, kH, 0, &second),
              D3D_OK);
    // The old device and context remain valid objects to call, but answer with an error. Code that
    // still holds them gets a result it can test.
    EXPECT_EQ(dev->BeginScene(), D3DERR_DEVICEGONE);
    EXPECT_EQ(ctx->UpdateFrame(0), D3DERR_DEVICEGONE);
    IDirect3DDevice7* fresh = second->GetD3DDevice();
    // The new device starts outside any scene and works at once. Its reference is given back
    // before the context's.
    EXPECT_EQ(fresh->BeginScene(), D3D_OK);
    EXPECT_EQ(fresh->EndScene(), D3D_OK);
    fresh->Release();
    second->Release();
}

} // namespace
} // namespace d3d7test
