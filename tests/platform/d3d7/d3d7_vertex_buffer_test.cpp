// A vertex buffer's vertices reach OpenGL in a buffer object, copied once per unlock; a draw shows
// the vertices it was given, whatever is written after it.
#include "tests/platform/d3d7/d3d7_fixture.h"

#include <string>

namespace d3d7test {
namespace {

struct WorldVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr uint32_t kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class VertexBuffers : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        ASSERT_EQ(dev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE), D3D_OK);
        ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
        ASSERT_EQ(dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
        // world coordinates are the frame's: x and y from -1 to 1 across it
        const D3DMATRIX id = IdentityMatrix();
        for (auto t : {D3DTRANSFORMSTATE_WORLD, D3DTRANSFORMSTATE_VIEW, D3DTRANSFORMSTATE_PROJECTION})
            ASSERT_EQ(dev->SetTransform(t, &id), D3D_OK);
    }
    void TearDown() override {
        if (dev) dev->EndScene();
        DeviceTest::TearDown();
    }

    // A square of pixels (x0, y0) to (x1, y1) as a list of two triangles, of pre-transformed
    // vertices or of world ones; count more corners follow it on one point (they draw nothing).
    static std::vector<uint8_t> Square(bool world, float x0, float y0, float x1, float y1, D3DCOLOR c,
                                       size_t count = 6) {
        const float xs[6] = {x0, x1, x1, x0, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
        std::vector<uint8_t> out;
        for (size_t i = 0; i < count; ++i) {
            const float x = i < 6 ? xs[i] : x0, y = i < 6 ? ys[i] : y0;
            if (world) {
                const WorldVertex v{x / 32 - 1, 1 - y / 32, 0.5f, c};
                out.insert(out.end(), reinterpret_cast<const uint8_t*>(&v),
                           reinterpret_cast<const uint8_t*>(&v + 1));
            } else {
                const TLVertex v{x, y, 0.5f, 1, c, 0, 0};
                out.insert(out.end(), reinterpret_cast<const uint8_t*>(&v),
                           reinterpret_cast<const uint8_t*>(&v + 1));
            }
        }
        return out;
    }

    void Write(IDirect3DVertexBuffer7* vb, uint32_t flags, uint32_t first, const std::vector<uint8_t>& bytes,
               uint32_t stride) {
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(flags | DDLOCK_WRITEONLY, &data, nullptr), D3D_OK);
        std::memcpy(static_cast<uint8_t*>(data) + size_t(first) * stride, bytes.data(), bytes.size());
        ASSERT_EQ(vb->Unlock(), D3D_OK);
    }
};

TEST_F(VertexBuffers, ABufferWrittenAgainDrawsItsNewVerticesAndEarlierDrawsKeepTheOld) {
    for (const bool world : {true, false}) {
        SCOPED_TRACE(world ? "world vertices" : "pre-transformed vertices");
        const uint32_t fvf = world ? kWorldFvf : kTLFvf;
        const uint32_t stride = D3DFVFVertexSize(fvf);
        D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_WRITEONLY, fvf, 24};
        IDirect3DVertexBuffer7* vb = nullptr;
        ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
        ClearTo(0xFF000000);
        // red at the top left, then green appended after it as a ring buffer is filled
        Write(vb, DDLOCK_DISCARDCONTENTS, 0, Square(world, 0, 0, 16, 16, 0xFFFF0000), stride);
        ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0), D3D_OK);
        Write(vb, DDLOCK_NOOVERWRITE, 6, Square(world, 32, 0, 48, 16, 0xFF00FF00), stride);
        ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 6, 6, 0), D3D_OK);
        // the red corners rewritten blue at the bottom left and drawn again
        Write(vb, 0, 0, Square(world, 0, 32, 16, 48, 0xFF0000FF), stride);
        ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0), D3D_OK);
        // the green ones yellow at the bottom right, drawn by index
        Write(vb, 0, 6, Square(world, 32, 32, 48, 48, 0xFFFFFF00), stride);
        const uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
        ASSERT_EQ(dev->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 6, 6, idx, 6, 0), D3D_OK);
        EXPECT_TRUE(Near(Pixel(8, 8), {255, 0, 0}, 0)) << "drawn before its corners were rewritten";
        EXPECT_TRUE(Near(Pixel(40, 8), {0, 255, 0}, 0));
        EXPECT_TRUE(Near(Pixel(8, 40), {0, 0, 255}, 0));
        EXPECT_TRUE(Near(Pixel(40, 40), {255, 255, 0}, 0));

        // the next frame draws what the buffer holds now, and again without a write in between
        ClearTo(0xFF000000);
        for (int again = 0; again < 2; ++again)
            ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 12, 0), D3D_OK);
        EXPECT_TRUE(Near(Pixel(8, 8), {0, 0, 0}, 0));
        EXPECT_TRUE(Near(Pixel(40, 8), {0, 0, 0}, 0));
        EXPECT_TRUE(Near(Pixel(8, 40), {0, 0, 255}, 0));
        EXPECT_TRUE(Near(Pixel(40, 40), {255, 255, 0}, 0));
        vb->Release();
    }
}

TEST_F(VertexBuffers, DrawsFromMemoryAndFromBuffersInTurnEachShowTheirOwnVertices) {
    // Every way a draw goes, one after another: pre-transformed and world vertices, from a vertex
    // buffer or from memory, few corners (held back) or many (drawn at once, by index from memory);
    // each vertex buffer is written anew for every draw of it.
    ClearTo(0xFF000000);
    constexpr uint32_t kMany = 3000;
    std::vector<uint16_t> idx(kMany);
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = uint16_t(i);
    IDirect3DVertexBuffer7* vbs[2] = {};
    for (const bool world : {false, true}) {
        D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_WRITEONLY, world ? kWorldFvf : kTLFvf, kMany};
        ASSERT_EQ(d3d->CreateVertexBuffer(&desc, &vbs[world], 0), D3D_OK);
    }
    auto colourOf = [](int cell) {
        return 0xFF000000u | uint32_t(40 + cell * 3) << 16 | uint32_t(255 - cell * 2) << 8 |
               uint32_t(cell * 4);
    };
    for (int cell = 0; cell < 64; ++cell) {
        const bool world = cell % 2 != 0, fromBuffer = cell % 4 >= 2, many = cell % 8 >= 4;
        const float x = float(cell % 8) * 8, y = float(cell / 8) * 8;
        const uint32_t count = many ? kMany : 6, fvf = world ? kWorldFvf : kTLFvf;
        const std::vector<uint8_t> v = Square(world, x, y, x + 8, y + 8, colourOf(cell), count);
        if (fromBuffer) {
            Write(vbs[world], DDLOCK_DISCARDCONTENTS, 0, v, D3DFVFVertexSize(fvf));
            ASSERT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vbs[world], 0, count, 0), D3D_OK);
        } else if (many) {
            ASSERT_EQ(
                dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, fvf, v.data(), count, idx.data(), count, 0),
                D3D_OK);
        } else {
            ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, fvf, v.data(), count, 0), D3D_OK);
        }
    }
    const std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(px.size(), size_t(kW) * kH);
    for (int cell = 0; cell < 64; ++cell) {
        const uint32_t got = px[size_t(cell / 8 * 8 + 4) * kW + size_t(cell % 8 * 8 + 4)];
        EXPECT_EQ(got, colourOf(cell) & 0xFFFFFF) << "cell " << cell;
    }
    for (IDirect3DVertexBuffer7* vb : vbs)
        vb->Release();
}

} // namespace
} // namespace d3d7test
