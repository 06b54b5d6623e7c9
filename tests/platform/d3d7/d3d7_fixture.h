/*
 * Gives a Direct3D 7 test a 64 x 64 window, context and device of its own, and helpers that turn a
 * few numbers into a picture and the picture back into numbers. SetUp fills the pointers the
 * helpers use, so a derived fixture that overrides it calls it first, and calls TearDown last. A
 * test clears, builds vertices with Quad, sends them through DrawTL or a vertex buffer, then
 * checks Pixel or ReadBack, often with Near. What the Make functions return belongs to the test,
 * which has to release it.
 */
#pragma once
// A window with a utility context and its device, and helpers to draw and read pixels back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d7/d3d7_record.h"
#include "platform/d3d7/d3dx7.h"
#include "platform/win32/window.h"

namespace d3d7test {

struct Rgb {
    int r, g, b;
};

// Pre-transformed vertex: screen position, 1/w, colour, one texture pair.
struct TLVertex {
    // The members follow the order that kTLFvf prescribes: position with rhw, then diffuse colour,
    // then texture coordinates. Seven four-byte values make a stride of 28 bytes; reordering or
    // adding one breaks each draw that passes kTLFvf.
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr uint32_t kTLFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1;
    return m;
}

// Left-handed perspective projection with a 90 degree field of view.
inline D3DMATRIX Perspective(float zn, float zf) {
    D3DMATRIX m{};
    // Depth after the divide by w is q * (z - zn) / z, so zn lands on 0 and zf on 1. With zn = 1
    // and zf = 3, q is 1.5: z = 1 gives 0 and z = 3 gives (4.5 - 1.5) / 3 = 1. The planes must
    // differ, or q divides by zero.
    float q = zf / (zf - zn);
    m.m[0][0] = 1;
    m.m[1][1] = 1;
    m.m[2][2] = q;
    // Copies view z into w for row vectors, which is what makes the divide shrink distant points.
    m.m[2][3] = 1;
    m.m[3][2] = -q * zn;
    return m;
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 64;

    void SetUp() override {
        // These switches are global and outlive a test, so they are reset before anything is
        // created that a leftover injected failure could hit.
        d3d7::SetRecording(false);
        d3d7::ClearRecords();
        d3d7::ClearInjectedFailures();
        ASSERT_EQ(D3DXInitialize(), D3D_OK);
        win32::WindowDesc desc;
        desc.title = "d3d7 test";
        desc.width = kW;
        desc.height = kH;
        window = win32::CreateAppWindow(desc);
        ASSERT_NE(window, nullptr) << win32::GetLastWindowError();
        HRESULT hr = D3DXCreateContextEx(D3DX_DEFAULT, 0, window, nullptr, 32, D3DX_DEFAULT, 24, 0,
                                         D3DX_DEFAULT, kW, kH, D3DX_DEFAULT, &ctx);
        ASSERT_EQ(hr, D3D_OK) << d3d7::ResultName(hr) << " " << d3d7::LastFailure().detail;
        dev = ctx->GetD3DDevice();
        back = ctx->GetBackBuffer(0);
        dd = ctx->GetDD();
        d3d = ctx->GetD3D();
        // Without lighting the vertex colours arrive as given, and without culling a test need not
        // care which way its triangles wind.
        ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_LIGHTING, 0), D3D_OK);
        ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), D3D_OK);
    }

    void TearDown() override {
        d3d7::SetRecording(false);
        d3d7::ClearInjectedFailures();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so each pointer may still
        // be null here. The context goes after what was obtained from it, and the window last.
        if (d3d) d3d->Release();
        if (dd) dd->Release();
        if (back) back->Release();
        if (dev) dev->Release();
        if (ctx) ctx->Release();
        win32::DestroyAppWindow(window);
    }

    void ClearTo(D3DCOLOR c) {
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c, 1.0f, 0), D3D_OK);
    }

    // The whole back buffer as 0xRRGGBB pixels, top row first.
    std::vector<uint32_t> ReadBack() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        std::vector<uint32_t> px;
        // GoogleTest's ASSERT macros need a function returning void, so the helpers that return a
        // value use EXPECT and go on.
        EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        if (!d.lpSurface) return px;
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x) {
                uint32_t v;
                // Rows are lPitch bytes apart, which may be more than dwWidth * 4, and each pixel
                // is taken to be four bytes.
                std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * uint32_t(d.lPitch) + x * 4, 4);
                px.push_back(v & 0xFFFFFF);
            }
        EXPECT_EQ(back->Unlock(nullptr), DD_OK);
        return px;
    }

    Rgb Pixel(int x, int y) {
        std::vector<uint32_t> px = ReadBack();
        // Each call copies the whole frame, so many points are cheaper from one ReadBack. The
        // index uses kW as the row length; an empty read makes at() throw.
        uint32_t v = px.at(size_t(y) * kW + size_t(x));
        return Rgb{int(v >> 16), int((v >> 8) & 255), int(v & 255)};
    }

    // A vertex buffer of the given format holding `bytes`.
    IDirect3DVertexBuffer7* MakeVB(uint32_t fvf, const void* bytes, uint32_t count) {
        D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_WRITEONLY, fvf, count};
        IDirect3DVertexBuffer7* vb = nullptr;
        EXPECT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(vb->Lock(DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, nullptr), D3D_OK);
        // The source must hold count whole vertices of the size that fvf implies.
        std::memcpy(data, bytes, size_t(count) * D3DFVFVertexSize(fvf));
        EXPECT_EQ(vb->Unlock(), D3D_OK);
        return vb;
    }

    // A screen quad from (x0, y0) to (x1, y1) as a fan, all corners with one colour and depth.
    static std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f,
                                      float rhw = 1.0f) {
        // The corners run clockwise on screen from the top left, the order a fan needs: it draws
        // corners 0, 1, 2 and 0, 2, 3. Texture coordinates span 0 to 1 whatever the quad's size.
        return {{x0, y0, z, rhw, c, 0, 0},
                {x1, y0, z, rhw, c, 1, 0},
                {x1, y1, z, rhw, c, 1, 1},
                {x0, y1, z, rhw, c, 0, 1}};
    }

    // The description of a w x h texture surface; the caller fills in the pixel format.
    static DDSURFACEDESC2 TextureDesc(uint32_t w, uint32_t h) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        return d;
    }

    // A texture surface in a 16- or 32-bit RGB format filled from 0xAARRGGBB texels (rows top first).
    IDirectDrawSurface7* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb,
                                     bool alpha = false) {
        DDSURFACEDESC2 d = TextureDesc(w, h);
        d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0);
        d.ddpfPixelFormat.dwRGBBitCount = 32;
        d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
        d.ddpfPixelFormat.dwGBitMask = 0xFF00;
        d.ddpfPixelFormat.dwBBitMask = 0xFF;
        d.ddpfPixelFormat.dwRGBAlphaBitMask = alpha ? 0xFF000000u : 0;
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        if (!s) return nullptr;
        DDSURFACEDESC2 l{};
        l.dwSize = sizeof l;
        EXPECT_EQ(s->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        // Copied row by row because the surface's pitch may exceed w * 4; argb must hold w * h
        // texels.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(l.lpSurface) + y * uint32_t(l.lPitch), &argb[y * w], w * 4);
        EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        return s;
    }

    void DrawTL(const std::vector<TLVertex>& v, D3DPRIMITIVETYPE type = D3DPT_TRIANGLEFAN) {
        ASSERT_EQ(dev->DrawPrimitive(type, kTLFvf, v.data(), uint32_t(v.size()), 0), D3D_OK);
    }

    HWND window = nullptr;
    ID3DXContext* ctx = nullptr;
    IDirect3DDevice7* dev = nullptr;
    IDirectDrawSurface7* back = nullptr;
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
};

// Channels within a tolerance (rasterisers round differently).
inline ::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 3) {
    // The limit is inclusive: with the default 3, a wanted 128 accepts 125 to 131 in each channel.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

} // namespace d3d7test
