#pragma once
// Views and fonts against a renderer that records what reaches it: the texture test set-up
// (scratch file system, fake texture link, log capture), a synthetic grid font written as a Targa
// and loaded through the font manager, the screen view made by SetMode, and the frame timer.
#include "engine/base/zTimer.h"
#include "engine/mesh/render/z3d.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/engine/render/zTexture_fixture.h"

#include <array>
#include <functional>
#include <string>
#include <cstdint>
#include <vector>

namespace uitest {

// Records tiles (DrawTile ends in DrawPolySimple), viewports, lines and the render states, over
// one display mode of width x height at 32 bits.
class RecordingRenderer : public rndstub::StubRenderer {
public:
    struct Tile {
        zCTexture* texture;
        zVEC2 p0, p1; // top-left and bottom-right corners after the screen clip
        zVEC2 uv0, uv1;
        float z;
        zCOLOR color;
        zTRnd_AlphaBlendFunc func; // the blend function in force
        int zWrite;
        zTRnd_ZBufferCmp zCmp;
    };
    struct Viewport {
        int x, y, w, h;
    };
    struct LineRec {
        float x0, y0, x1, y1;
        zCOLOR color;
    };
    int width = 800, height = 600;
    std::vector<Tile> tiles;
    std::vector<Viewport> viewports;
    std::vector<LineRec> lines;
    std::vector<int> modesSet;
    int zWrite = 1, bilerp = 0;
    zTRnd_ZBufferCmp zCmp = zRND_ZBUFFER_CMP_LESS;
    zTRnd_AlphaBlendFunc func = zRND_ALPHA_FUNC_NONE;
    zTRnd_AlphaBlendSource source = zRND_ALPHA_SOURCE_MATERIAL;
    float factor = 1;

    void DrawPolySimple(zCTexture* texture, zTRndSimpleVertex* v, int count) override {
        if (count != 4) return;
        tiles.push_back(
            {texture, v[0].pos, v[2].pos, v[0].uv, v[2].uv, v[0].z, v[0].color, func, zWrite, zCmp});
    }
    void DrawLine(float x0, float y0, float x1, float y1, const zCOLOR c) override {
        lines.push_back({x0, y0, x1, y1, c});
    }
    int SetViewport(int x, int y, int w, int h) override {
        viewports.push_back({x, y, w, h});
        return 1;
    }
    void SetBilerpFilterEnabled(int on) override { bilerp = on; }
    int GetBilerpFilterEnabled() const override { return bilerp; }
    int GetZBufferWriteEnabled() const override { return zWrite; }
    void SetZBufferWriteEnabled(int on) override { zWrite = on; }
    zTRnd_ZBufferCmp GetZBufferCompare() override { return zCmp; }
    void SetZBufferCompare(const zTRnd_ZBufferCmp& c) override { zCmp = c; }
    void SetAlphaBlendFunc(const zTRnd_AlphaBlendFunc& f) override { func = f; }
    zTRnd_AlphaBlendFunc GetAlphaBlendFunc() const override { return func; }
    void SetAlphaBlendSource(const zTRnd_AlphaBlendSource& s) override { source = s; }
    zTRnd_AlphaBlendSource GetAlphaBlendSource() const override { return source; }
    float GetAlphaBlendFactor() const override { return factor; }
    void SetAlphaBlendFactor(const float& f) override { factor = f; }
    int Vid_GetNumDevices() override { return 1; }
    int Vid_SetDevice(int) override { return 1; }
    int Vid_GetNumModes() override { return 1; }
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) override {
        if (mode != 0) return 0;
        info = {width, height, 32, 0};
        return 1;
    }
    int Vid_GetActiveModeNr() override { return 0; }
    // The back buffer of the mode in memory (32 bits, blue in the lowest byte), for the video
    // players.
    std::vector<std::uint32_t> backBuffer;
    int Vid_Lock(zTRndSurfaceDesc& d) override {
        backBuffer.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        d.bufferPtr = backBuffer.data();
        d.bytePitch = static_cast<std::uint32_t>(width) * 4;
        d.pixelWidth = static_cast<std::uint32_t>(width);
        d.pixelHeight = static_cast<std::uint32_t>(height);
        d.bitsPerPixel = 32;
        d.redMask = 0xFF0000, d.greenMask = 0xFF00, d.blueMask = 0xFF;
        return 1;
    }
    int Vid_Unlock() override { return 1; }
    using zCRenderer::Vid_SetMode;
    int Vid_SetMode(int mode, HWND*) override {
        modesSet.push_back(mode);
        return 1;
    }
    void Clear() {
        tiles.clear();
        viewports.clear();
        lines.clear();
    }

protected:
    void GetScreenSize(int& w, int& h) const override {
        w = width;
        h = height;
    }
};

// A font texture: a grid of cols x rows cells of cellW x cellH inner pixels whose outer top-left
// corner is (ox, oy), drawn in gridColor; cell k holds character 32 + k as a block of white
// pixels in columns 1 .. glyphWidth(c) and rows glyphTop .. glyphBottom of the cell.
struct GridFont {
    int cols = 16, rows = 14;
    int cellW = 10, cellH = 12;
    int ox = 2, oy = 3;
    int glyphTop = 1, glyphBottom = 10;
    std::array<int, 3> gridColor{255, 0, 255};
    std::function<int(int)> glyphWidth = [](int c) { return c == 32 ? 0 : 5; };

    int Width() const { return std::max(60, ox + cols * (cellW + 1) + 3); }
    int Height() const { return std::max(60, oy + rows * (cellH + 1) + 3); }
    int CellLeft(int k) const { return ox + 1 + (k % cols) * (cellW + 1); }
    int CellTop(int k) const { return oy + 1 + (k / cols) * (cellH + 1); }

    std::array<int, 4> Pixel(int x, int y) const {
        const int gx = x - ox, gy = y - oy;
        const int gw = cols * (cellW + 1), gh = rows * (cellH + 1);
        if (gx < 0 || gy < 0 || gx > gw || gy > gh) return {0, 0, 0, 0};
        if (gx % (cellW + 1) == 0 || gy % (cellH + 1) == 0)
            return {gridColor[0], gridColor[1], gridColor[2], 255};
        const int k = (gy / (cellH + 1)) * cols + gx / (cellW + 1);
        const int ix = gx % (cellW + 1) - 1, iy = gy % (cellH + 1) - 1;
        const int c = 32 + k;
        if (c > 255) return {0, 0, 0, 0};
        const int w = glyphWidth(c);
        if (ix >= 1 && ix <= w && iy >= glyphTop && iy <= glyphBottom) return {255, 255, 255, 255};
        return {0, 0, 0, 0};
    }
    std::string Tga() const {
        return TexTest::Tga32(Width(), Height(), [this](int x, int y) { return Pixel(x, y); });
    }
};

class ViewTest : public TexTest {
protected:
    RecordingRenderer rec;

    void SetUp() override {
        TexTest::SetUp();
        zrenderer = &rec;
        zfontman = new zCFontMan;
        ztimer.factorMotion = 1;
        ztimer.frameTimeFloat = 10;
        zCView::s_fViewTimePerChar = 100;
        zCView::modal = nullptr;
        zCView::stdoutput = nullptr;
        zCView::showDebug = 0;
        zCView::s_inputHooks = zTViewInputHooks();
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
        delete zfontman;
        zfontman = nullptr;
        zCViewBase::S_ReleaseZFillTexture();
        zCLineCacheLink::S_SetActive(nullptr); // installed by SetMode
        zCView::s_inputHooks = zTViewInputHooks();
        zCView::modal = nullptr;
        zrenderer = nullptr;
        ztimer.factorMotion = 1;
        ztimer.frameTimeFloat = 1;
        TexTest::TearDown();
    }

    // Writes the grid font as TEXTURES/<name> and loads it as the next font number.
    int LoadGridFont(const GridFont& g, const std::string& name = "FONT_DEFAULT.TGA") {
        Write("TEXTURES/" + name, g.Tga());
        return zfontman->Load(zSTRING(name));
    }
    // The default grid font (all glyphs 5 wide, 10 high) as font 0, then the screen of w x h.
    void MakeScreen(int w = 800, int h = 600) {
        rec.width = w;
        rec.height = h;
        if (zfontman->GetNumber() == 0) LoadGridFont(GridFont());
        zCView::SetMode(w, h, 32);
    }
    // One frame of ms real time (motion factor 1).
    static void Frame(float ms) {
        ztimer.factorMotion = 1;
        ztimer.frameTimeFloat = ms;
    }
    // The texts of a view's lines, newest first.
    static std::vector<std::string> Texts(zCView& v) {
        std::vector<std::string> out;
        for (zCList<zCViewText>* c = v.textList.next; c; c = c->next)
            out.push_back(c->data->text.ToStdString());
        return out;
    }
    static std::vector<zCViewText*> Lines(zCView& v) {
        std::vector<zCViewText*> out;
        for (zCList<zCViewText>* c = v.textList.next; c; c = c->next)
            out.push_back(c->data);
        return out;
    }
    static std::vector<zCView*> Children(zCView& v) {
        std::vector<zCView*> out;
        for (zCView* c = v.children.GetFirst(); c; c = c->next)
            out.push_back(c);
        return out;
    }
};

} // namespace uitest
