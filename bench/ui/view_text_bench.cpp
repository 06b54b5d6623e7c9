// Frames of 2,000 short text lines (12 characters, about 20,000 glyph quads) in the demo's
// default font, headless on the offscreen display (1024 x 768):
// - Views_Blit: the lines stand in a full-screen view; each frame draws the screen view's tree
//   (DrawItems: the blit of the view, its timers and every glyph through the font tables);
// - Views_PrintAndBlit: each frame also prints the 2,000 lines again (Print reuses the line at
//   each position), as a view whose texts change every frame does;
// - Renderer: the reference, the same glyph quads (positions, texture corners, colour, states)
//   computed once and drawn straight through the renderer's DrawPolySimple;
// - Interleaved: one frame of each of the three in turn, so that the load of the machine falls
//   alike on all; its counters are the ratios of their processor times (views / renderer).
// Every frame begins with the same clear and ends with a read-back of one pixel, which waits for
// the drawing to finish. Times are processor time of the whole process (the rasteriser's threads
// included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "platform/d3d7/d3d7_bench.h"

namespace {

constexpr int kLines = 2000;
constexpr int kColumns = 8; // lines per row of the layout

struct Quad {
    zTRndSimpleVertex v[4];
};

struct Scene {
    zCRnd_D3D* rnd = nullptr;
    zCView* view = nullptr;
    zCFont* font = nullptr;
    std::vector<zSTRING> texts;
    std::vector<int> posX, posY;
    std::vector<Quad> quads; // the reference's glyphs
    bool ok = false;
};

Scene* g_scene = nullptr;

void PrintAll(Scene& s) {
    for (int i = 0; i < kLines; ++i)
        s.view->Print(s.posX[size_t(i)], s.posY[size_t(i)], s.texts[size_t(i)]);
}

// The glyph quads the view draws, from the same font tables and the same layout.
void MakeQuads(Scene& s) {
    zCView& v = *s.view;
    const int h = s.font->GetFontY();
    for (int i = 0; i < kLines; ++i) {
        int px = v.nax(s.posX[size_t(i)]) + v.pixelX;
        const int py = v.nay(s.posY[size_t(i)]) + v.pixelY;
        const zSTRING& t = s.texts[size_t(i)];
        for (int k = 0; k < t.Length(); ++k) {
            const unsigned char c = static_cast<unsigned char>(t.ToChar()[k]);
            if (c == 32) {
                px += s.font->GetWidth(' ');
                continue;
            }
            int w = 0;
            zVEC2 uv0, uv1;
            s.font->GetFontData(c, w, uv0, uv1);
            Quad q;
            zTRndSimpleVertex* p = q.v;
            const float x0 = float(px), y0 = float(py), x1 = float(px + w - 1), y1 = float(py + h - 1);
            p[0].pos = zVEC2(x0, y0);
            p[0].uv = uv0;
            p[1].pos = zVEC2(x1, y0);
            p[1].uv = zVEC2(uv1.x, uv0.y);
            p[2].pos = zVEC2(x1, y1);
            p[2].uv = uv1;
            p[3].pos = zVEC2(x0, y1);
            p[3].uv = zVEC2(uv0.x, uv1.y);
            for (int j = 0; j < 4; ++j) {
                p[j].z = 1;
                p[j].color = GFX_WHITE;
            }
            s.quads.push_back(q);
            px += w + 1;
        }
    }
}

Scene* GetScene() {
    if (g_scene) return g_scene->ok ? g_scene : nullptr;
    g_scene = new Scene;
    Scene& s = *g_scene;
    // The demo's textures are read from the source tree; the font data file goes to the build tree.
    zFILE::SetRootDirectory(zSTRING(std::string(KORVAD_SOURCE_DIR)));
    zoptions = new zCOption();
    zoptions->SetDirString(DIR_TEX, "\\demo\\data\\textures\\");
    zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\build\\bench-ui\\");
    zerr.SetFilterLevel(-1);
    s.rnd = new zCRnd_D3D();
    zrenderer = s.rnd;
    s.rnd->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
    zfontman = new zCFontMan;
    zCView::SetMode(1024, 768, 32);
    if (!screen || !screen->GetFont() || screen->GetFont()->GetFontY() <= 0) return nullptr;
    s.font = screen->GetFont();
    if (!s.font->CacheIn()) return nullptr;

    s.view = new zCView(0, 0, 8191, 8191);
    s.view->SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    screen->InsertItem(s.view);
    for (int i = 0; i < kLines; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "Line %04d ok", i);
        s.texts.emplace_back(buf);
        s.posX.push_back((i % kColumns) * (8192 / kColumns));
        s.posY.push_back((i / kColumns) * 32);
    }
    PrintAll(s);
    MakeQuads(s);
    s.ok = true;
    return g_scene;
}

void BeginFrame(Scene& s) {
    zCOLOR black(0, 0, 0, 255);
    s.rnd->BeginFrame();
    s.rnd->Vid_Clear(black, 3);
}

// Ends the frame and waits for it; the first glyph's ink ("L", top left) must be there.
long EndFrame(Scene& s) {
    s.rnd->EndFrame();
    return d3d7::PlainGLReadPixel(2, 4);
}

template <class Draw> void TimeFrames(benchmark::State& state, Draw draw) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device or font");
        return;
    }
    BeginFrame(*s);
    s->rnd->ResetStatistics();
    draw(*s);
    zTRnd_Stats stats{};
    s->rnd->GetStatistics(stats);
    if (EndFrame(*s) <= 0) {
        state.SkipWithError("frame not drawn");
        return;
    }
    // Every case draws the same quads.
    state.counters["quads"] = double(stats.numPolysRendered);
    for (auto _ : state) {
        BeginFrame(*s);
        draw(*s);
        benchmark::DoNotOptimize(EndFrame(*s));
    }
}

void DrawViews(Scene&) {
    screen->DrawItems();
}

void DrawViewsPrinting(Scene& s) {
    PrintAll(s);
    screen->DrawItems();
}

void DrawRenderer(Scene& s) {
    zCRenderer& r = *s.rnd;
    // The states the view sets for its glyphs.
    r.SetZBufferWriteEnabled(0);
    r.SetZBufferCompare(zRND_ZBUFFER_CMP_ALWAYS);
    r.SetAlphaBlendFunc(zRND_ALPHA_FUNC_BLEND);
    r.SetBilerpFilterEnabled(1);
    zCTexture* texture = s.font->GetFontTexture();
    for (Quad& q : s.quads)
        r.DrawPolySimple(texture, q.v, 4);
}

void Views_Blit(benchmark::State& state) {
    TimeFrames(state, DrawViews);
}

void Views_PrintAndBlit(benchmark::State& state) {
    TimeFrames(state, DrawViewsPrinting);
}

void Renderer(benchmark::State& state) {
    TimeFrames(state, DrawRenderer);
}

void Interleaved(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device or font");
        return;
    }
    void (*const draws[3])(Scene&) = {DrawRenderer, DrawViews, DrawViewsPrinting};
    double cpu[3] = {};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const std::clock_t t0 = std::clock();
            BeginFrame(*s);
            draws[i](*s);
            benchmark::DoNotOptimize(EndFrame(*s));
            cpu[i] += double(std::clock() - t0);
        }
    }
    state.counters["blit/renderer"] = cpu[1] / cpu[0];
    state.counters["print+blit/renderer"] = cpu[2] / cpu[0];
}

BENCHMARK(Renderer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Views_Blit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Views_PrintAndBlit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(10);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
