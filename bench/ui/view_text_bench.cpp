// Frames of 2,000 short text lines (12 characters, about 20,000 glyph quads) in the demo's
// default font, headless on the offscreen display (1024 x 768):
// - Views_Blit: the lines stand in a full-screen view; each frame draws the screen view's tree
//   (DrawItems: the blit of the view, its timers and every glyph through the font tables);
// - Views_PrintAndBlit: each frame also prints the 2,000 lines again (Print reuses the line at
//   each position), as a view whose texts change every frame does;
// - PlainGL: the reference, the same glyph quads (positions, texture corners, colour) computed
//   once and drawn by a plain OpenGL loop with the font's texels and alpha blending.
// Every frame begins with the same clear and ends with a read-back of one pixel, which waits for
// the drawing to finish. Times are processor time of the whole process (the rasteriser's threads
// included). The plain loop samples the font's texels stored as the device stores them (its
// compressed blocks when OpenGL takes them). After the cases the program prints each views case
// as a ratio to the plain loop, the median of interleaved rounds with their range, and its frame
// rate in wall time. The demo's textures are copied to a temporary directory of this run, where
// the font's compiled texture is written; it is removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/scratch_dir.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zview.h"
#include "platform/d3d7/d3d7_bench.h"
#include "platform/s3tc/s3tc.h"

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
    std::vector<Quad> quads;                 // the glyphs the view draws
    std::vector<d3d7::PlainGLVertex> glyphs; // the same, as the reference's triangles
    unsigned glFont = 0;
    std::string root;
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

// The font texture's texels as 0xAARRGGBB (DXT1, DXT3 or uncompressed); 0 when unreadable.
unsigned PlainFontTexture(zCTexture* t) {
    if (!t || !t->Lock(zTEX_LOCK_READ)) return 0;
    const zCTextureInfo info = t->GetTextureInfo();
    const zTRnd_TexFormatInfo& f = texFormatInfoList[int(info.texFormat)];
    void* buf = nullptr;
    int pitch = 0;
    const int bytes = int(f.bytesPerPixel);
    unsigned name = 0;
    const bool dxt1 = info.texFormat == zRND_TEX_FORMAT_DXT1, dxt3 = info.texFormat == zRND_TEX_FORMAT_DXT3;
    // a compressed level is its rows of 4 x 4 blocks one after the other (pitch: bytes per pixel row)
    const int blockRow = (info.sizeX + 3) / 4 * (dxt1 ? 8 : 16), blocksY = (info.sizeY + 3) / 4;
    const bool blocks = (dxt1 || dxt3) && t->GetTextureBuffer(0, buf, pitch) && pitch * 4 == blockRow;
    if (blocks)
        name = d3d7::PlainGLCreateCompressedTexture(buf, blocksY * blockRow, info.sizeX, info.sizeY, dxt3);
    if (name) {
        // the blocks as they are, as the device samples them
    } else if (blocks) {
        std::vector<uint32_t> texels(size_t(info.sizeX) * size_t(info.sizeY));
        const s3tc::Format format = dxt1 ? s3tc::DXT1 : s3tc::DXT3;
        for (int by = 0; by < info.sizeY; by += 4)
            for (int bx = 0; bx < info.sizeX; bx += 4) {
                unsigned char rgba[64];
                s3tc::DecompressBlock(static_cast<const unsigned char*>(buf) +
                                          size_t(by / 4) * size_t(blockRow) +
                                          size_t(bx / 4 * s3tc::BlockBytes(format)),
                                      format, rgba);
                for (int i = 0; i < 16; ++i) {
                    const int x = bx + i % 4, y = by + i / 4;
                    if (x >= info.sizeX || y >= info.sizeY) continue;
                    const unsigned char* c = rgba + i * 4;
                    texels[size_t(y) * size_t(info.sizeX) + size_t(x)] =
                        uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
                }
            }
        name = d3d7::PlainGLCreateTexture(texels.data(), info.sizeX, info.sizeY);
    } else if (float(bytes) == f.bytesPerPixel && bytes >= 2 && bytes <= 4 &&
               t->GetTextureBuffer(0, buf, pitch)) {
        std::vector<uint32_t> texels(size_t(info.sizeX) * size_t(info.sizeY));
        auto channel = [](uint32_t v, int pos, int size, uint32_t missing) {
            if (size == 0) return missing;
            const uint32_t c = (v >> pos) & ((1u << size) - 1);
            return c * 255 / ((1u << size) - 1);
        };
        for (int y = 0; y < info.sizeY; ++y)
            for (int x = 0; x < info.sizeX; ++x) {
                uint32_t v = 0;
                std::memcpy(&v,
                            static_cast<const uint8_t*>(buf) + size_t(y) * size_t(pitch) + size_t(x * bytes),
                            size_t(bytes));
                texels[size_t(y) * size_t(info.sizeX) + size_t(x)] =
                    channel(v, f.aPos, f.aSize, 255) << 24 | channel(v, f.rPos, f.rSize, 0) << 16 |
                    channel(v, f.gPos, f.gSize, 0) << 8 | channel(v, f.bPos, f.bSize, 0);
            }
        name = d3d7::PlainGLCreateTexture(texels.data(), info.sizeX, info.sizeY);
    }
    t->Unlock();
    return name;
}

Scene* GetScene() {
    if (g_scene) return g_scene->ok ? g_scene : nullptr;
    g_scene = new Scene;
    Scene& s = *g_scene;
    // The demo's textures are copied: the font's compiled texture is written beside them.
    static korvad_bench::ScratchDir dir("korvad_view_text_bench");
    if (dir.Path().empty()) return nullptr;
    s.root = dir.Path();
    std::error_code ec;
    std::filesystem::create_directories(s.root + "/COMPILED", ec);
    std::filesystem::copy(std::string(KORVAD_SOURCE_DIR) + "/demo/data/textures", s.root + "/TEXTURES",
                          std::filesystem::copy_options::recursive, ec);
    zFILE::SetRootDirectory(zSTRING(s.root));
    zoptions = new zCOption();
    zoptions->SetDirString(DIR_TEX, "\\TEXTURES\\");
    zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\COMPILED\\");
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
    for (const Quad& q : s.quads)
        for (int k : {0, 1, 2, 0, 2, 3}) {
            const zTRndSimpleVertex& v = q.v[k];
            s.glyphs.push_back({v.pos.x, v.pos.y, 0, v.color.GetDWord(), v.uv.x, v.uv.y});
        }
    s.glFont = PlainFontTexture(s.font->GetFontTexture());
    s.ok = s.glFont != 0;
    return s.ok ? g_scene : nullptr;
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

// The plain loop's frame: the same clear, the glyphs blended over it.
void DrawPlain(Scene& s) {
    d3d7::PlainGLDraw draw;
    draw.vertices = s.glyphs.data();
    draw.count = int(s.glyphs.size());
    draw.texture = s.glFont;
    draw.blend = d3d7::kPlainGLAlphaBlend;
    draw.depthWrite = false;
    d3d7::PlainGLView view;
    view.clearDepth = true;
    d3d7::PlainGLDrawFrame(view, &draw, 1, false);
}

void Views_Blit(benchmark::State& state) {
    TimeFrames(state, DrawViews);
}

void Views_PrintAndBlit(benchmark::State& state) {
    TimeFrames(state, DrawViewsPrinting);
}

void PlainGL(benchmark::State& state) {
    Scene* s = GetScene();
    if (!s) {
        state.SkipWithError("no device or font");
        return;
    }
    DrawPlain(*s);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!d3d7::PlainGLReadFrame(px, w, h) ||
        std::count(px.begin(), px.end(), 0u) == std::ptrdiff_t(px.size())) {
        state.SkipWithError("frame not drawn");
        return;
    }
    for (auto _ : state) {
        DrawPlain(*s);
        benchmark::DoNotOptimize(d3d7::PlainGLReadPixel(2, 4));
    }
}

BENCHMARK(PlainGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Views_Blit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Views_PrintAndBlit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Each views case beside the plain loop: per round kRatioFrames frames of the loop, then of the
// case; the figure is the case's processor time over the loop's, the median of the rounds.
void PrintRatios() {
    Scene* s = GetScene();
    if (!s) {
        std::printf("text ratios: no device or font\n");
        return;
    }
    constexpr int kRatioFrames = 20, kRounds = 7;
    auto frames = [](auto&& frame) {
        return [frame] {
            return korvad_bench::TimeProcess([&] {
                for (int i = 0; i < kRatioFrames; ++i)
                    frame();
            });
        };
    };
    const auto plain = frames([s] {
        DrawPlain(*s);
        benchmark::DoNotOptimize(d3d7::PlainGLReadPixel(2, 4));
    });
    const struct {
        const char* label;
        void (*draw)(Scene&);
    } cases[] = {{"2,000 text lines, views blitted", DrawViews},
                 {"2,000 text lines, printed and views blitted", DrawViewsPrinting}};
    for (const auto& c : cases) {
        const auto frame = [s, draw = c.draw] {
            BeginFrame(*s);
            draw(*s);
            benchmark::DoNotOptimize(EndFrame(*s));
        };
        const auto views = frames(frame);
        views();
        plain();
        std::vector<double> ratios;
        for (int r = 0; r < kRounds; ++r) {
            const double p = plain();
            const double v = views();
            if (p > 0 && v > 0) ratios.push_back(v / p);
        }
        const korvad_bench::RoundRatios r = korvad_bench::Summarise(ratios);
        const double fps = korvad_bench::MedianWallFps(kRounds, kRatioFrames, frame);
        std::printf(
            "%s vs the same glyphs by a plain OpenGL loop: ours/reference = %.3f (%.3f-%.3f) processor "
            "time, %.1f fps wall (medians of %d interleaved rounds)\n",
            c.label, r.median, r.low, r.high, fps, kRounds);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
