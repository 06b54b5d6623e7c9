// Blend-function texts, the mode choice by size and the tile drawing, against a renderer that only
// records what reaches it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "tests/engine/render/zRenderer_stub.h"

namespace {

// The texts are matched as substrings and case counts: "XADDY" gives ADD, while "blend" and the
// empty text fall back to NONE. A search for "MUL" would also hit "MUL2", so the longer name has
// to be tried first; the first two rows guard that order.
TEST(AlphaBlendFunc, FromText) {
    const struct {
        const char* text;
        zTRnd_AlphaBlendFunc func;
    } cases[] = {
        {"MUL2", zRND_ALPHA_FUNC_MUL2},
        {"MUL", zRND_ALPHA_FUNC_MUL},
        {"XADDY", zRND_ALPHA_FUNC_ADD},
        {"", zRND_ALPHA_FUNC_NONE},
        {"blend", zRND_ALPHA_FUNC_NONE},
        {"BLEND", zRND_ALPHA_FUNC_BLEND},
        {"MAT_DEFAULT", zRND_ALPHA_FUNC_MAT_DEFAULT},
        {"SUB", zRND_ALPHA_FUNC_SUB},
        {"NONE_ADD", zRND_ALPHA_FUNC_NONE}, // the first text of the search order wins
    };
    for (const auto& c : cases)
        EXPECT_EQ(zCRenderer::AlphaBlendFuncStringToType(c.text), c.func) << c.text;
}

// The round trip must return the starting number for each value from 0 to 6. It would also pass if
// both directions shared a wrong spelling, so one literal text is compared as well.
TEST(AlphaBlendFunc, ToTextAndBack) {
    for (int f = 0; f <= 6; f++) {
        const zSTRING text = zCRenderer::AlphaBlendFuncTypeToString(zTRnd_AlphaBlendFunc(f));
        EXPECT_EQ(zCRenderer::AlphaBlendFuncStringToType(text), f) << text.ToChar();
    }
    EXPECT_STREQ(zCRenderer::AlphaBlendFuncTypeToString(zRND_ALPHA_FUNC_MUL2).ToChar(), "MUL2");
    // Numbers outside 0 to 6, on either side, turn into "NONE".
    for (int f : {7, 8, -1})
        EXPECT_STREQ(zCRenderer::AlphaBlendFuncTypeToString(zTRnd_AlphaBlendFunc(f)).ToChar(), "NONE");
}

// The lookup returns a reference, so a bad format number must still lead to a real row. That row
// can be told from a format's own by its bytesPerPixel of 0.
TEST(TexFormatInfo, OutOfRangeGivesEmptyRow) {
    EXPECT_EQ(zCRenderer::GetTexFormatInfo(zRND_TEX_FORMAT_RGB_565).gSize, 6);
    for (int f : {-1, 15, 1000}) {
        const zTRnd_TexFormatInfo& info = zCRenderer::GetTexFormatInfo(zTRnd_TextureFormat(f));
        EXPECT_EQ(info.bytesPerPixel, 0.0f);
        EXPECT_EQ(info.aSize, 0);
    }
}

// Answers the video queries from a mode list and records the modes set and the polygons drawn.
class RecordingRenderer : public rndstub::StubRenderer {
public:
    // A mode's number is its index in this list; an entry starts with width, height and bits per
    // pixel.
    std::vector<zTRnd_VidModeInfo> modes;
    std::vector<int> setModes;
    struct Poly {
        zCTexture* texture;
        zTRndSimpleVertex v[4];
    };
    std::vector<Poly> polys;
    int screenW = 640, screenH = 480;
    int wrap = 1;
    std::vector<int> wrapHistory;

    // Only textured quads are recorded. A null texture or another vertex count is dropped
    // silently, so a test sees it as a missing entry. The corners are copied because the caller's
    // array need not outlive the call.
    void DrawPolySimple(zCTexture* texture, zTRndSimpleVertex* v, int count) override {
        if (!texture || count != 4) return;
        Poly p{texture, {}};
        for (int i = 0; i < 4; i++)
            p.v[i] = v[i];
        polys.push_back(p);
    }
    void SetTextureWrapEnabled(int on) override {
        wrap = on;
        wrapHistory.push_back(on);
    }
    int GetTextureWrapEnabled() const override { return wrap; }
    int Vid_GetNumDevices() override { return 1; }
    int Vid_SetDevice(int) override { return 1; }
    int Vid_GetNumModes() override { return int(modes.size()); }
    // A number outside the list returns 0 and leaves info as it was.
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) override {
        if (mode < 0 || mode >= int(modes.size())) return 0;
        info = modes[size_t(mode)];
        return 1;
    }
    using zCRenderer::Vid_SetMode;
    // The overload that takes a size comes from the base class; without the using line above, this
    // override would hide it. It ends in this call, so setModes shows which number it chose.
    int Vid_SetMode(int mode, HWND*) override {
        setModes.push_back(mode);
        return 1;
    }

protected:
    void GetScreenSize(int& w, int& h) const override {
        w = screenW;
        h = screenH;
    }
};

// Closeness is the sum of the squared differences in width and height: 224 * 224 + 168 * 168 =
// 78400 for 800x600. Mode 3 has the wanted size exactly but only 16 bits, so it must lose to mode
// 1.
TEST(VidSetModeBySize, NearestModeOfTheDepth) {
    RecordingRenderer r;
    r.modes = {{640, 480, 16, 0}, {800, 600, 32, 0}, {1280, 1024, 32, 0}, {1024, 768, 16, 0}};
    EXPECT_EQ(r.Vid_SetMode(1024, 768, 32, nullptr), 1);
    ASSERT_EQ(r.setModes.size(), 1u);
    EXPECT_EQ(r.setModes[0], 1); // 800x600 (78400) beats 1280x1024 (131072); 16-bit modes never count
}

// Modes 0 and 1 are both 100 off in width and in height, 20000 each, so the earlier one is kept.
// Mode 2 fits in size but not in depth.
TEST(VidSetModeBySize, TiesGoToTheLowerNumberAndNoDepthSetsNothing) {
    RecordingRenderer r;
    r.modes = {{700, 500, 32, 0}, {900, 700, 32, 0}, {800, 600, 16, 0}};
    EXPECT_EQ(r.Vid_SetMode(800, 600, 32, nullptr), 1);
    EXPECT_EQ(r.setModes.back(), 0);
    // Emptied here so that the last check covers just the two refused calls: one with an unlisted
    // depth, one with no modes at all.
    r.setModes.clear();
    EXPECT_EQ(r.Vid_SetMode(800, 600, 24, nullptr), 0);
    r.modes.clear();
    EXPECT_EQ(r.Vid_SetMode(800, 600, 32, nullptr), 0);
    EXPECT_TRUE(r.setModes.empty());
}

// A plain texture without data (not a tile texture).
class tPlainTexture : public rndstub::StubTexture {
public:
    int Lock(int) override { return 1; }
    int Unlock() override { return 1; }
    int SetTextureInfo(const zCTextureInfo&) override { return 1; }
};

// Made on the first call and shared by the tile tests, which need a non-null texture but never
// look into it.
zCTexture* FakeTexture() {
    static tPlainTexture* texture = new tPlainTexture;
    return texture;
}

TEST(DrawTile, WithoutTextureDrawsNothing) {
    RecordingRenderer r;
    r.DrawTile(nullptr, zVEC2(0, 0), zVEC2(10, 10), 1, zVEC2(0, 0), zVEC2(1, 1), zCOLOR(1, 2, 3, 4));
    EXPECT_TRUE(r.polys.empty());
}

TEST(DrawTile, ClipsToTheScreenAndSkipsOffScreenTiles) {
    RecordingRenderer r;
    // Pixels run from 0 to 99 on this screen, so a tile that starts at 100 is already outside, as
    // is one that ends at -1.
    r.screenW = 100;
    r.screenH = 100;
    // Wholly right of, below, left of and above the screen.
    r.DrawTile(FakeTexture(), zVEC2(100, 0), zVEC2(150, 50), 1, zVEC2(0, 0), zVEC2(1, 1), zCOLOR());
    r.DrawTile(FakeTexture(), zVEC2(0, 100), zVEC2(50, 150), 1, zVEC2(0, 0), zVEC2(1, 1), zCOLOR());
    r.DrawTile(FakeTexture(), zVEC2(-50, 0), zVEC2(-1, 50), 1, zVEC2(0, 0), zVEC2(1, 1), zCOLOR());
    r.DrawTile(FakeTexture(), zVEC2(0, -50), zVEC2(50, -1), 1, zVEC2(0, 0), zVEC2(1, 1), zCOLOR());
    EXPECT_TRUE(r.polys.empty());

    // The tile is 100 pixels wide and loses 10 on the left, so u starts at 10 / 100 = 0.1. Its
    // right edge at 90 is on the screen and stays.
    r.DrawTile(FakeTexture(), zVEC2(-10, 0), zVEC2(90, 100), 0.5f, zVEC2(0, 0), zVEC2(1, 1),
               zCOLOR(10, 20, 30, 40));
    ASSERT_EQ(r.polys.size(), 1u);
    const zTRndSimpleVertex* v = r.polys[0].v;
    EXPECT_FLOAT_EQ(v[0].pos.x, 0);
    EXPECT_FLOAT_EQ(v[0].uv.x, 0.1f);
    // The bottom edge is clipped to height - 1 with v moved along.
    EXPECT_FLOAT_EQ(v[2].pos.y, 99);
    EXPECT_FLOAT_EQ(v[2].uv.y, 0.99f);
    // The quad's other corners combine the two.
    EXPECT_FLOAT_EQ(v[1].pos.x, v[2].pos.x);
    // The corners run top left, top right, bottom right, bottom left.
    EXPECT_FLOAT_EQ(v[1].pos.y, v[0].pos.y);
    EXPECT_FLOAT_EQ(v[3].uv.x, v[0].uv.x);
    EXPECT_FLOAT_EQ(v[3].uv.y, v[2].uv.y);
    EXPECT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[3].color.GetDWord(), zCOLOR(10, 20, 30, 40).GetDWord());
}

// u times the column count gives the tile and the place in it: 0.25 * 2 = 0.5 is the middle of
// tile 0, 0.75 * 2 = 1.5 the middle of tile 1. The border at u 0.5 falls on x 50.
TEST(TileSplit, TwoTilesMeetAtTheTileBorder) {
    zTRndTilePiece pieces[4];
    // 2 x 1 tiles, u from 0.25 to 0.75 over x 0..100.
    const int n =
        zRnd_SplitTiles(zVEC2(0, 0), zVEC2(100, 50), zVEC2(0.25f, 0), zVEC2(0.75f, 1), 2, 1, pieces, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pieces[0].column, 0);
    EXPECT_EQ(pieces[1].column, 1);
    EXPECT_FLOAT_EQ(pieces[0].pos0.x, 0);
    EXPECT_FLOAT_EQ(pieces[0].pos2.x, 50);
    EXPECT_FLOAT_EQ(pieces[0].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(pieces[0].uv2.x, 1.0f);
    EXPECT_FLOAT_EQ(pieces[1].pos0.x, 50);
    EXPECT_FLOAT_EQ(pieces[1].pos2.x, 100);
    EXPECT_FLOAT_EQ(pieces[1].uv0.x, 0.0f);
    EXPECT_FLOAT_EQ(pieces[1].uv2.x, 0.5f);
    // One row covering the whole of it: the integer end keeps local 1.
    EXPECT_FLOAT_EQ(pieces[0].uv0.y, 0);
    EXPECT_FLOAT_EQ(pieces[0].uv2.y, 1);
}

TEST(TileSplit, ThreeByTwoInRowMajorOrderWithEvenSteps) {
    zTRndTilePiece pieces[16];
    const int n = zRnd_SplitTiles(zVEC2(0, 0), zVEC2(300, 200), zVEC2(0, 0), zVEC2(1, 1), 3, 2, pieces, 16);
    // u 1.0 maps to tile 3, clamped to the last column.
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(pieces[i].column, i % 3);
        EXPECT_EQ(pieces[i].row, i / 3);
        EXPECT_FLOAT_EQ(pieces[i].pos0.x, 100.0f * float(i % 3));
        EXPECT_FLOAT_EQ(pieces[i].pos2.x, 100.0f * float(i % 3 + 1));
        EXPECT_FLOAT_EQ(pieces[i].pos0.y, 100.0f * float(i / 3));
    }
    // Never more pieces than room.
    EXPECT_EQ(zRnd_SplitTiles(zVEC2(0, 0), zVEC2(300, 200), zVEC2(0, 0), zVEC2(1, 1), 3, 2, pieces, 4), 4);
}

} // namespace
