// The polygon paths, the alpha pass with its pool, buckets and batches, and fog, read back from the
// frame buffer.
#include "tests/engine/render/d3d/zRndD3D_Render_fixture.h"

#include "engine/base/zResource.h"
#include "engine/render/zLightMap.h"

#if defined(__SANITIZE_ADDRESS__)
// Polygons are submitted at known screen corners and depths, then checked by reading pixels, the
// renderer's own fields, its statistics and the recorded device calls. Opaque polygons reach the
// frame at once. Blending ones are copied into a pool and appear when FlushPolys sorts them by
// depth and joins neighbours into batches, so pool contents have to be checked before the flush
// and pixels after it. Expected colours often sit one below the obvious value, because products of
// two bytes are shifted right by 8, not divided by 255. Tests that change the global resource
// manager put it back to null themselves.
extern "C" int __lsan_is_turned_off();
#endif

namespace rndtest {
namespace {

class PolyTest : public DrawTest {
protected:
    // Lines may be rasterised one pixel to either side, so any pixel of the 3 x 3 block around the
    // point may match, with a tolerance of 2 per channel.
    bool NearPixel(int x, int y, int r, int g, int b) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                Rgb p = Pixel(x + dx, y + dy);
                if (std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2) return true;
            }
        return false;
    }
    zTRnd_Stats Stats() {
        // Taken afresh on each call, so the numbers are those at the moment of the check.
        zTRnd_Stats s{};
        rnd->GetStatistics(s);
        return s;
    }
};

TEST_F(PolyTest, UntexturedPolygonsTakeTheProductOfLightAndMaterialColour) {
    tMat mat;
    mat.color = zCOLOR(200, 100, 50, 255);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 128, 64, 255), &mat);
    for (zTRnd_RenderMode mode : {zRND_RENDER_MODE_VERTLIGHT, zRND_RENDER_MODE_VERTLIGHT_2}) {
        // Starting a frame also has to bring the statistics back to zero: the counts of 1 polygon
        // and 2 triangles below hold for the second mode as well as the first.
        BeginBlackFrame();
        rnd->SetRenderMode(mode);
        rnd->DrawPoly(q->Get());
        // Each channel is light times material, shifted right by 8: 255 * 200 >> 8 = 199, 128 *
        // 100 >> 8 = 50, 64 * 50 >> 8 = 12.
        ExpectRgb(Pixel(60, 60), 199, 50, 12, "product colour");
        ExpectRgb(Pixel(150, 150), 0, 0, 0, "outside");
        EXPECT_EQ(Stats().numPolysRendered, 1);
        EXPECT_EQ(Stats().numTrisRendered, 2);
    }
    // A render mode outside 0..4 draws nothing.
    BeginBlackFrame();
    d3d7::SetRecording(true);
    rnd->SetRenderMode(zTRnd_RenderMode(5));
    rnd->DrawPoly(q->Get());
    EXPECT_TRUE(Logged("X: DrawPoly: Not supported render mode !"));
    EXPECT_EQ(CountRecords("DrawPrimitive"), 0);
    ExpectRgb(Pixel(60, 60), 0, 0, 0, "mode 5");
    // A lost surface draws nothing and counts nothing.
    rnd->SetRenderMode(zRND_RENDER_MODE_VERTLIGHT);
    // Recording is still on from the mode 5 check, so the zero below covers both refused draws.
    // The flag is cleared again before the fixture takes the renderer down.
    rnd->SetSurfaceLost(1);
    rnd->DrawPoly(q->Get());
    EXPECT_EQ(CountRecords("DrawPrimitive"), 0);
    rnd->SetSurfaceLost(0);
}

TEST_F(PolyTest, ConsecutivePolygonsOfOneMaterialSkipTheStateSetUp) {
    tMat mat;
    auto a = Quad(20, 20, 60, 60, 10, zCOLOR(255, 255, 255, 255), &mat);
    auto b = Quad(70, 20, 110, 60, 10, zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(a->Get());
    // Recording starts after the first polygon, whose draw does set the states. What is left to
    // record is the second one, which finds its material already in lastMaterial.
    d3d7::SetRecording(true);
    rnd->DrawPoly(b->Get());
    EXPECT_EQ(CountRecords("ALPHATESTENABLE"), 0);
    EXPECT_EQ(CountRecords("SetRenderState ZFUNC"), 0);
    // Anything drawn behind the paths' back forces a new set-up.
    rnd->DrawLine(0, 200, 10, 200, zCOLOR(255, 255, 255, 255));
    // The line changes device state on its own, so it must clear lastMaterial. Were it kept, the
    // next polygon of that material would skip its set-up and be drawn with the line's states.
    EXPECT_EQ(rnd->lastMaterial, nullptr);
}

TEST_F(PolyTest, WireModeDrawsAWhiteLineStripBackToCornerZero) {
    tMat mat;
    mat.color = zCOLOR(0, 0, 255, 255);
    tScreenPoly p({{40, 40}, {100, 40}, {120, 90}, {70, 130}, {20, 90}}, 10, zCOLOR(255, 255, 255, 255),
                  &mat);
    rnd->SetPolyDrawMode(zRND_DRAW_WIRE);
    d3d7::SetRecording(true);
    rnd->DrawPoly(p.Get());
    // Five corners need six indices, the last one leading back to corner 0. Without it the edge
    // from (20, 90) to (40, 40) would stay open; (30, 65), checked below, is its midpoint.
    EXPECT_EQ(CountRecords("DrawIndexedPrimitive LINESTRIP fvf=0x1C4 verts=5 indices=6"), 1);
    EXPECT_TRUE(NearPixel(70, 40, 255, 255, 255)) << "top edge";
    EXPECT_TRUE(NearPixel(30, 65, 255, 255, 255)) << "closing edge";
    ExpectRgb(Pixel(70, 80), 0, 0, 0, "inside stays empty");
}

TEST_F(PolyTest, BlendingPolygonsWaitForTheFlushAndAreDrawnFarToNear) {
    tMat red, green;
    red.alphaFunc = green.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    red.color = zCOLOR(255, 0, 0, 128);
    green.color = zCOLOR(0, 255, 0, 128);
    auto nearQuad = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &green);
    auto farQuad = Quad(20, 20, 120, 120, 50, zCOLOR(255, 255, 255, 255), &red);
    // The near quad goes in first on purpose: drawn in this order, red would end up on top, so the
    // final colour proves the sorting.
    rnd->DrawPoly(nearQuad->Get());
    rnd->DrawPoly(farQuad->Get());
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 2);
    // The pool keeps the order of submission; sorting is left to the flush. Entry 0 is therefore
    // the near quad at depth 10.
    EXPECT_FLOAT_EQ(rnd->alphaPolyPool[0].zvalue, 10);
    EXPECT_EQ(rnd->alphaPolyPool[0].vert[0].color >> 24, 127u); // (255 * 128) >> 8
    ExpectRgb(Pixel(60, 60), 0, 0, 0, "nothing before the flush");
    rnd->FlushPolys();
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 0);
    // Red first (far), then green over it.
    ExpectRgb(Pixel(60, 60), 64, 127, 0, "far to near");
    EXPECT_EQ(Stats().numAlphaPolys, 2);
    EXPECT_EQ(Stats().numAlphaPolyBatches, 1);
}

TEST_F(PolyTest, ConstantAlphaSourceUsesTheBlendFactorAndTheRendererFunction) {
    tMat mat; // opaque material
    mat.color = zCOLOR(0, 0, 255, 200);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
    // With the constant source the renderer's function and factor take over from the material's.
    // That sends even an opaque material to the alpha pool, and the material's own alpha of 200
    // plays no part.
    rnd->SetAlphaBlendSource(zRND_ALPHA_SOURCE_CONSTANT);
    rnd->SetAlphaBlendFunc(zRND_ALPHA_FUNC_ADD);
    rnd->SetAlphaBlendFactor(0.5f);
    rnd->DrawPoly(q->Get());
    ASSERT_EQ(rnd->xd3d_numAlphaPolys, 1);
    EXPECT_EQ(rnd->alphaPolyPool[0].alphaFunc, zRND_ALPHA_FUNC_ADD);
    EXPECT_EQ(rnd->alphaPolyPool[0].vert[0].color >> 24, 127u); // (128 * 255) >> 8
    rnd->FlushPolys();
    ExpectRgb(Pixel(60, 60), 0, 0, 127, "added at half strength");
}

TEST_F(PolyTest, AlphaPoolDropsBeyond2048AndReportsTheLimitFrom1748) {
    tMat mat;
    mat.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    mat.color = zCOLOR(255, 255, 255, 10);
    // The quad is tiny and nearly transparent, as thousands of copies are drawn on the same spot.
    auto q = Quad(20, 20, 24, 24, 10, zCOLOR(255, 255, 255, 255), &mat);
    const std::string fault =
        "X: XD3D_AlphaBlendPoly: xd3d_numAlphaPolys>=MAXALPHAPOLYS (Too many alphapolys)";
    for (int i = 0; i < 1748; i++)
        rnd->DrawPoly(q->Get());
    // The limit is reported 300 records before the pool is full, once more than 1748 are waiting,
    // so a caller can react while there is still room.
    EXPECT_EQ(rnd->GetAlphaLimitReached(), 0);
    rnd->DrawPoly(q->Get()); // the 1749th
    EXPECT_EQ(rnd->GetAlphaLimitReached(), 1);
    for (int i = 1749; i < 2048; i++)
        rnd->DrawPoly(q->Get());
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 2048);
    EXPECT_FALSE(Logged(fault));
    rnd->DrawPoly(q->Get()); // the 2049th is dropped
    rnd->DrawPoly(q->Get());
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 2048);
    // Two polygons were dropped but the message is expected once, so a full pool does not flood
    // the log.
    int faults = 0;
    for (const std::string& l : lines)
        faults += l.find(fault) != std::string::npos ? 1 : 0;
    EXPECT_EQ(faults, 1);
    rnd->FlushPolys();
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 0);
    // 2048 records of 6 vertices: batches of at most 1024 vertices (170 records).
    EXPECT_EQ(Stats().numAlphaPolyBatches, 13);
}

TEST_F(PolyTest, NeighbouringRecordsOfOneTextureShareOneBatch) {
    tMat mat;
    mat.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    tScreenPoly a({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, 30, zCOLOR(255, 255, 255, 255), &mat);
    tScreenPoly b({{70, 20}, {110, 20}, {110, 60}, {70, 60}}, 20, zCOLOR(255, 255, 255, 255), &mat);
    // A pentagon, so the batch mixes records of different length. Pooled polygons are drawn as
    // separate triangles: n corners become (n - 2) * 3 vertices, 6 for a quad and 9 here.
    tScreenPoly c({{20, 70}, {60, 70}, {70, 90}, {60, 110}, {20, 110}}, 10, zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(a.Get());
    rnd->DrawPoly(b.Get());
    rnd->DrawPoly(c.Get());
    d3d7::SetRecording(true);
    rnd->FlushPolys();
    EXPECT_EQ(CountRecords("DrawPrimitiveVB TRIANGLELIST"), 1);
    EXPECT_EQ(CountRecords(" count=21"), 1); // 6 + 6 + 9
    EXPECT_EQ(Stats().numAlphaPolyBatches, 1);
    ExpectRgb(Pixel(40, 40), 255, 255, 255, "first");
    ExpectRgb(Pixel(90, 40), 255, 255, 255, "second");
    ExpectRgb(Pixel(40, 90), 255, 255, 255, "third");
}

TEST_F(PolyTest, NineCornersAreStoredAsEight) {
    tMat mat;
    mat.alphaFunc = zRND_ALPHA_FUNC_ADD;
    tScreenPoly p(
        {{60, 20}, {90, 30}, {110, 60}, {100, 90}, {70, 110}, {40, 105}, {20, 80}, {20, 50}, {35, 28}}, 10,
        zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(p.Get());
    ASSERT_EQ(rnd->xd3d_numAlphaPolys, 1);
    // A pool record holds eight corners at most, and the ninth is left out. Eight corners make six
    // triangles, hence the 18 vertices below.
    EXPECT_EQ(rnd->alphaPolyPool[0].numVert, 8);
    d3d7::SetRecording(true);
    rnd->FlushPolys();
    EXPECT_EQ(CountRecords(" count=18"), 1);
}

TEST_F(PolyTest, SubtractiveBlendingIsDrawnAsBlendWithAWarning) {
    tMat mat;
    mat.alphaFunc = zRND_ALPHA_FUNC_SUB;
    mat.color = zCOLOR(255, 0, 0, 128);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(q->Get());
    rnd->FlushPolys();
    EXPECT_TRUE(Logged("X: FlushPolys: Alpha function zRND_ALPHA_FUNC_SUB is not supported"));
    // Subtraction would leave black on black. 127 in red is what ordinary blending at alpha 127
    // gives.
    ExpectRgb(Pixel(60, 60), 127, 0, 0, "blended");
}

TEST_F(PolyTest, PlainAlphaListDrawsInSubmissionOrder) {
    tMat red, green;
    red.alphaFunc = green.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    red.color = zCOLOR(255, 0, 0, 255);
    green.color = zCOLOR(0, 255, 0, 255);
    auto nearQuad = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &green);
    auto farQuad = Quad(20, 20, 120, 120, 50, zCOLOR(255, 255, 255, 255), &red);
    // This list is separate from the sorted pool: AddAlphaPoly links the polygons and
    // FlushAlphaPolys draws them. Both share the xd3d_numAlphaPolys counter.
    rnd->AddAlphaPoly(nearQuad->Get());
    rnd->AddAlphaPoly(farQuad->Get());
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 2);
    // Polygons are counted when added, before anything is drawn.
    EXPECT_EQ(Stats().numPolysRendered, 2);
    rnd->FlushAlphaPolys();
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 0);
    EXPECT_EQ(rnd->alphaListFirst, nullptr);
    // Sorted by depth, the near green quad would win. Red wins because it was added last, and its
    // alpha of 255 * 255 >> 8 = 254 hides nearly all of the green.
    ExpectRgb(Pixel(60, 60), 254, 0, 0, "the later one on top");
}

TEST_F(PolyTest, FogCoversPolygonsWhileLinesIgnoreIt) {
    // The fog is complete at depth 5 and the quad lies at depth 10, so its red must vanish
    // entirely under the blue.
    rnd->SetFogRange(0, 5, zRND_FOG_MODE_LINEAR);
    rnd->SetFogColor(zCOLOR(0, 0, 255, 255));
    rnd->SetFog(1);
    ASSERT_EQ(rnd->GetRadialFog(), 1);
    tMat mat;
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 0, 0, 255), &mat);
    rnd->DrawPoly(q->Get());
    ExpectRgb(Pixel(60, 60), 0, 0, 255, "beyond the fog's end");
    EXPECT_EQ(rnd->GetRadialFog(), 1); // the table fog of the polygon is undone
    rnd->DrawLine(10, 150, 200, 150, zCOLOR(100, 0, 0, 0));
    // Line colours are doubled on the way, 100 becoming 200. The line crosses the same fogged
    // scene, so any blue in it would mean that fog was still on.
    EXPECT_TRUE(NearPixel(100, 150, 200, 0, 0)) << "line: doubled colour, no fog";
    // Fog may be switched off for the line but has to be on again afterwards.
    EXPECT_EQ(rnd->GetFog(), 1);
    d3d7::SetRecording(true);
    rnd->SetPixel(100, 170, zCOLOR(0, 50, 0, 0));
    EXPECT_EQ(CountRecords("FOGENABLE"), 0);
}

TEST_F(PolyTest, DepthLinesHideBehindNearerPolygons) {
    // The black frame starts with sorting switched off, so depth testing has to be asked for here.
    rnd->SetPolySortMode(zRND_SORT_ZBUFFER);
    rnd->SetZBufferCompare(zRND_ZBUFFER_CMP_LESS_EQUAL);
    tMat mat;
    mat.color = zCOLOR(0, 0, 128, 255);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(q->Get());
    // The depth argument is one over the camera depth: 1/100 lies behind the quad at 10 and 1/2 in
    // front of it. Both lines run on past the quad's right edge at x = 120, so the hidden one can
    // still be seen at x = 160.
    rnd->DrawLineZ(10, 50, 1.0f / 100, 200, 50, 1.0f / 100, zCOLOR(0, 255, 0, 0)); // behind
    rnd->DrawLineZ(10, 80, 1.0f / 2, 200, 80, 1.0f / 2, zCOLOR(255, 0, 0, 0));     // in front
    EXPECT_FALSE(NearPixel(60, 50, 0, 255, 0)) << "hidden";
    EXPECT_TRUE(NearPixel(160, 50, 0, 255, 0)) << "beside the quad";
    EXPECT_TRUE(NearPixel(60, 80, 255, 0, 0)) << "in front";
    rnd->SetPixel(150, 150, zCOLOR(10, 20, 30, 0));
    ExpectRgb(Pixel(150, 150), 10, 20, 30, "pixel");
}

// ---- Textured paths ----

TEST_F(PolyTest, TexturesAreModulatedByTheVertexLight) {
    // The left half is red and the right half blue. The pixels checked lie at u = 0.4 / 2 = 0.2
    // and u = 0.8, well away from the border, where filtering could mix the two.
    zCTex_D3D* tex = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int x, int) {
        return x < 4 ? Rgb565(248, 0, 0) : Rgb565(0, 0, 248);
    });
    tMat mat;
    mat.SetTexture(tex);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(128, 128, 128, 255), &mat);
    rnd->DrawPoly(q->Get());
    ExpectRgb(Pixel(40, 60), 128, 0, 0, "left texels"); // 248 reads back as 255
    ExpectRgb(Pixel(100, 60), 0, 0, 128, "right texels");
    EXPECT_EQ(rnd->stageTexture[0], tex);
    EXPECT_EQ(rnd->texturesThisFrame, 1);
    // Gives back the one reference that MakeTexture16 handed out.
    tex->Release();
}

TEST_F(PolyTest, AlphaChannelTexturesOfOpaqueMaterialsAreAlphaTested) {
    ASSERT_TRUE(rnd->SupportAlphaTesting());
    // The transparent half is red, not black, so it would show up at once if the alpha test let it
    // through.
    zCTex_D3D* tex = MakeTexture16(zRND_TEX_FORMAT_ARGB_4444, 8, 8, 1, [](int, int x, int) {
        return x < 4 ? Argb4444(255, 0, 255, 0) : Argb4444(0, 255, 0, 0);
    });
    EXPECT_EQ(tex->HasAlpha16(), 1);
    tMat mat;
    mat.SetTexture(tex);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
    rnd->DrawPoly(q->Get());
    ExpectRgb(Pixel(40, 60), 0, 255, 0, "opaque texels");
    ExpectRgb(Pixel(100, 60), 0, 0, 0, "transparent texels are not drawn");
    tex->Release();
}

TEST_F(PolyTest, ALoadingTextureDropsBlendingPolygonsAndLeavesOpaqueOnesUntextured) {
    zresMan = new zCResourceManager();
    // With threading off no loader thread can finish the texture between the draws, so it stays in
    // the loading state for the whole test.
    zresMan->SetThreadingEnabled(0);
    zCTexture* loading = rnd->CreateTexture();
    loading->SetObjectName("LOADING.TGA");
    tMat opaque, blending;
    opaque.SetTexture(loading);
    blending.SetTexture(loading);
    opaque.color = zCOLOR(0, 200, 0, 255);
    blending.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    auto a = Quad(20, 20, 60, 60, 10, zCOLOR(255, 255, 255, 255), &opaque);
    auto b = Quad(70, 20, 110, 60, 10, zCOLOR(255, 255, 255, 255), &blending);
    rnd->DrawPoly(a->Get());
    rnd->DrawPoly(b->Get());
    rnd->DrawPoly(b->Get()); // the second of the material asks again
    EXPECT_NE(loading->GetCacheState(), zRES_CACHED_IN);
    // A blending polygon without its texture would be a plain coloured patch, so it is dropped
    // before it reaches the pool. The opaque one is drawn in its material colour, 255 * 200 >> 8 =
    // 199, so that no hole is left.
    EXPECT_EQ(rnd->xd3d_numAlphaPolys, 0);
    rnd->FlushPolys();
    ExpectRgb(Pixel(40, 40), 0, 199, 0, "product colour");
    ExpectRgb(Pixel(90, 40), 0, 0, 0, "not drawn");
    delete zresMan;
    // zresMan is global, so a pointer left behind would lead the next test to a deleted manager.
    zresMan = nullptr;
    loading->Release();
}

TEST_F(PolyTest, MultiTexturePathAddsTheLightmap) {
    ASSERT_GE(rnd->HasCapability(zRND_CAP_MAX_SIMUL_TEXTURES), 2);
    // The texture is pure red and the lightmap pure blue. Added, they give both channels;
    // multiplied, they would give black, so the pixel tells the two operations apart.
    zCTex_D3D* tex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(96, 0, 0); });
    zCTex_D3D* lmTex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(0, 0, 96); });
    auto* lm = new zCLightMap();
    lm->SetTexture(lmTex);
    // Origin, up and right place the lightmap in the polygon's space, from which the second set of
    // texture coordinates is worked out.
    lm->CalcLightmapOriginUpRight(zVEC3(0, 0, 0), zVEC3(0, 100, 0), zVEC3(100, 0, 0));
    tMat mat;
    mat.SetTexture(tex);
    auto q = Quad(20, 20, 120, 120, 10, zCOLOR(255, 255, 255, 255), &mat);
    q->poly.SetLightmap(lm);
    rnd->SetRenderMode(zRND_RENDER_MODE_MULTITEX);
    d3d7::SetRecording(true);
    rnd->DrawPoly(q->Get());
    EXPECT_EQ(CountRecords("DrawPrimitive TRIANGLEFAN fvf=0x2C4 verts=4"), 1);
    // 96 >> 3 = 12, and five bits widen to eight as 12 * 8 + 12 / 4 = 99.
    ExpectRgb(Pixel(60, 60), 99, 0, 99, "texture plus lightmap"); // 5 bits of 96 read back as 99
    // Without a lightmap the vertex-light path draws.
    q->poly.SetLightmap(nullptr);
    BeginBlackFrame();
    rnd->DrawPoly(q->Get());
    ExpectRgb(Pixel(60, 60), 99, 0, 0, "texture alone");
    rnd->SetRenderMode(zRND_RENDER_MODE_VERTLIGHT);
    lm->Release();
    tex->Release();
    lmTex->Release();
}

TEST_F(PolyTest, TwoPassesMultiplyTheLightmapIntoTheFrame) {
    zCTex_D3D* tex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(0, 252, 0); });
    zCTex_D3D* lmTex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(128, 128, 128); });
    auto* lm = new zCLightMap();
    lm->SetTexture(lmTex);
    tMat mat;
    mat.SetTexture(tex);
    std::unique_ptr<tScreenPoly> quads[3];
    for (int i = 0; i < 3; i++) {
        // The quads start at x = 20, 80 and 140 and are each 50 wide. Their light is black, so the
        // bright green after the first pass shows that this mode leaves the vertex light out.
        quads[i] = Quad(20.0f + 60 * i, 20, 70.0f + 60 * i, 120, 10, zCOLOR(0, 0, 0, 255), &mat);
        quads[i]->poly.SetLightmap(lm);
    }
    rnd->SetRenderMode(zRND_RENDER_MODE_TWOPASS_TEXTURE);
    for (auto& q : quads)
        rnd->DrawPoly(q->Get());
    ExpectRgb(Pixel(40, 60), 0, 255, 0, "first pass: textured corners are white");
    // Clears the first pass from the statistics, so the counts below belong to the lightmap pass.
    rnd->ResetStatistics();
    rnd->SetRenderMode(zRND_RENDER_MODE_TWOPASS_LIGHTMAP);
    zCPolygon* list[3] = {quads[0]->Get(), quads[1]->Get(), quads[2]->Get()};
    // The lightmap is multiplied into what is already in the frame, so the first pass must have
    // been drawn before it, at the same corners and depth.
    rnd->DrawLightmapList(list, 3);
    EXPECT_EQ(Stats().numPolysRendered, 3);
    EXPECT_EQ(Stats().numTrisRendered, 6);
    ExpectRgb(Pixel(40, 60), 0, 132, 0, "second pass multiplies"); // 128 reads back as 132
    ExpectRgb(Pixel(160, 60), 0, 132, 0, "third quad");
    rnd->SetRenderMode(zRND_RENDER_MODE_VERTLIGHT);
    // The polygons go before the lightmap and the textures they point to are released.
    quads[0].reset();
    quads[1].reset();
    quads[2].reset();
    lm->Release();
    tex->Release();
    lmTex->Release();
}

TEST_F(PolyTest, ARecordWithAnotherTextureEndsTheBatch) {
    zCTex_D3D* tex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(255, 255, 255); });
    tMat plain, textured;
    plain.alphaFunc = textured.alphaFunc = zRND_ALPHA_FUNC_ADD;
    textured.SetTexture(tex);
    // The depths fall from 30 to 10, so the flush keeps the order a, b, c with the textured record
    // in the middle.
    auto a = Quad(20, 20, 40, 40, 30, zCOLOR(255, 255, 255, 255), &plain);
    auto b = Quad(50, 20, 70, 40, 20, zCOLOR(255, 255, 255, 255), &textured);
    auto c = Quad(80, 20, 100, 40, 10, zCOLOR(255, 255, 255, 255), &plain);
    rnd->DrawPoly(a->Get());
    rnd->DrawPoly(b->Get());
    rnd->DrawPoly(c->Get());
    EXPECT_EQ(rnd->alphaPolyPool[1].texture, tex);
    rnd->FlushPolys();
    // a and c share their state but are not joined across b, as that would break the order from
    // far to near.
    EXPECT_EQ(Stats().numAlphaPolyBatches, 3);
    ExpectRgb(Pixel(60, 30), 255, 255, 255, "textured record");
    tex->Release();
}

// ---- Screen polygons ----

TEST_F(PolyTest, ScreenPolygonsTakeTheirDepthFromTheFirstVertex) {
    zCTex_D3D* tex =
        MakeTexture16(zRND_TEX_FORMAT_RGB_565, 8, 8, 1, [](int, int, int) { return Rgb565(0, 0, 248); });
    zTRndSimpleVertex v[4];
    const float xy[4][2] = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
    for (int i = 0; i < 4; i++) {
        v[i].pos = zVEC2(xy[i][0], xy[i][1]);
        v[i].z = 1;
        // The far corners lie at 120 and the near ones at 20, so comparing with 50 yields a uv of
        // 0 or 1.
        v[i].uv = zVEC2(xy[i][0] > 50 ? 1.0f : 0.0f, xy[i][1] > 50 ? 1.0f : 0.0f);
        v[i].color = zCOLOR(255, 255, 255, 255);
    }
    rnd->DrawPolySimple(tex, v, 4);
    // Depth 1 maps to the near end of the z-buffer, 0, with rhw = 1 / 1.
    EXPECT_FLOAT_EQ(rnd->vertBuffer[0].z, 0.0f);
    EXPECT_FLOAT_EQ(rnd->vertBuffer[0].rhw, 1.0f);
    ExpectRgb(Pixel(60, 60), 0, 0, 255, "textured");
    EXPECT_EQ(rnd->lastMaterial, nullptr);
    v[0].z = 2;
    rnd->DrawPolySimple(tex, v, 4);
    // Vertex 3 still carries z = 1 itself, yet it comes out with the depth of vertex 0: rhw = 1 /
    // 2 = 0.5.
    EXPECT_FLOAT_EQ(rnd->vertBuffer[3].z, 0.50000763f);
    EXPECT_FLOAT_EQ(rnd->vertBuffer[3].rhw, 0.5f);
    // The vertex alpha follows the constant factor.
    rnd->SetAlphaBlendSource(zRND_ALPHA_SOURCE_CONSTANT);
    rnd->SetAlphaBlendFactor(0.5f);
    rnd->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    rnd->DrawPolySimple(tex, v, 4);
    // Half of the vertex alpha 255, rounded down.
    EXPECT_EQ(rnd->vertBuffer[0].diffuse >> 24, 127u);
    // Without a texture, or with one still loading, nothing happens at all.
    d3d7::SetRecording(true);
    rnd->DrawPolySimple(nullptr, v, 4);
    zresMan = new zCResourceManager();
    zresMan->SetThreadingEnabled(0);
    zCTexture* loading = rnd->CreateTexture();
    loading->SetObjectName("LOADING.TGA");
    rnd->DrawPolySimple(loading, v, 4);
    int deviceCalls = 0;
    for (const std::string& r : d3d7::Records())
        deviceCalls += r.rfind("Set", 0) == 0 || r.rfind("Draw", 0) == 0 ? 1 : 0;
    EXPECT_EQ(deviceCalls, 0);
    delete zresMan;
    zresMan = nullptr;
    loading->Release();
    tex->Release();
}

// A screen quad that shows every texel of level 0 over at least a pixel samples level 0 alone, so
// it is drawn without mipmaps (the same pixels, no level choice per pixel); a smaller one keeps
// them, and the renderer's own mip filter is back in place after either.
TEST_F(PolyTest, MagnifiedScreenQuadsAreDrawnWithoutMipmaps) {
    // Level 0 is blue and level 1 red, so the colour on the screen tells which level was sampled.
    zCTex_D3D* tex = MakeTexture16(zRND_TEX_FORMAT_RGB_565, 16, 16, 2, [](int level, int, int) {
        return level == 0 ? Rgb565(0, 0, 248) : Rgb565(248, 0, 0);
    });
    rnd->SetBilerpFilterEnabled(1);
    auto quad = [&](float x0, float y0, float x1, float y1) {
        zTRndSimpleVertex v[4];
        const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; i++) {
            v[i].pos = zVEC2(xy[i][0], xy[i][1]);
            v[i].z = 1;
            // Comparing floats for equality works here because the corners are copies of x1 and
            // y1, with no arithmetic in between.
            v[i].uv = zVEC2(xy[i][0] == x1 ? 1.0f : 0.0f, xy[i][1] == y1 ? 1.0f : 0.0f);
            v[i].color = zCOLOR(255, 255, 255, 255);
        }
        d3d7::ClearRecords();
        d3d7::SetRecording(true);
        rnd->DrawPolySimple(tex, v, 4);
        d3d7::SetRecording(false);
        return d3d7::Records();
    };
    // Returns the position of the first record that begins with the text, or -1, so that the order
    // of calls can be compared.
    auto at = [](const std::vector<std::string>& records, const std::string& what) {
        for (size_t i = 0; i < records.size(); i++)
            if (records[i].rfind(what, 0) == 0) return int(i);
        return -1;
    };
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        bool withoutMipmaps;
        int r, b; // the centre's colour: level 0 blue, level 1 red
    };
    // 100 pixels over 16 texels is 6.25 pixels a texel, and 16 over 16 is exactly 1, the smallest
    // scale that drops the mipmaps. 4 over 16 is a quarter, so the smaller level is used. In the
    // last case x is magnified but y is not, and one shrunken axis is enough to keep them.
    const Case cases[] = {
        {"16 texels over 100 pixels", 20, 20, 120, 120, true, 0, 255},
        {"16 texels over 16 pixels", 140, 20, 156, 36, true, 0, 255},
        {"16 texels over 4 pixels", 170, 20, 174, 24, false, 255, 0},
        {"wider than the texels, shorter", 190, 20, 290, 24, false, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> records = quad(c.x0, c.y0, c.x1, c.y1);
        const int off = at(records, "SetTextureStageState 0 MIPFILTER 1");
        const int draw = at(records, "DrawPrimitive");
        const int back = at(records, "SetTextureStageState 0 MIPFILTER 3");
        // Without a draw at all, the checks on the order below would say nothing.
        ASSERT_GE(draw, 0);
        if (c.withoutMipmaps) {
            // The mip filter must go off before the draw and come back after it. Put back too
            // early, the quad would use mipmaps; too late, the next draw would lack them.
            EXPECT_TRUE(off >= 0 && off < draw && back > draw) << off << " " << draw << " " << back;
        } else {
            EXPECT_EQ(off, -1);
            EXPECT_EQ(back, -1);
        }
        // The renderer's own cache has to agree with the device, whichever way the quad was drawn.
        EXPECT_EQ(rnd->texStageStateCache[0][zRND_TSS_MIPFILTER], uint32_t(D3DTFP_LINEAR));
        EXPECT_TRUE(NearPixel(int((c.x0 + c.x1) / 2), int((c.y0 + c.y1) / 2), c.r, 0, c.b));
    }
    tex->Release();
}

} // namespace
} // namespace rndtest
