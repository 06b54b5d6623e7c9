// The player's frame at 800 x 600 against a plain OpenGL loop drawing the same picture.
// The program starts as MainProg does on a copy of the demo, the menu's new game enters the demo
// level, and the hero is joined by characters standing before the camera (1, 20 and 50 in all).
// A frame of the game is the main loop's body (events, input, the session's render, the blit
// that presents it), finished with glFinish. The plain loop draws what one game frame gave the
// rasteriser, captured at the device, in its cheapest ordinary form, with the same textures, depth,
// blending and fog: each sky layer as one textured quad over the part of the view it reaches (with
// --sky-triangles its triangles as the screen shows them, in one draw), nothing but the clear under
// it, the level's and the characters' triangles in one list per texture and state, the screen's
// own quads (status bars) as they are, uploaded once to vertex buffer objects with each draw's
// state set where it differs from the one before; its frames are cleared, presented and finished
// too. The
// characters stand still (asleep) in rows before the hero, so every round starts from the same
// picture; in the last two cases 20 of them stand awake (their AI and animation running, the plain
// loop drawing the picture of their first frame), before the hero and then behind the camera,
// where they are not drawn. Before timing, the number of characters is set and both
// sides draw their warm frames. After the Google Benchmark cases the program prints, per number of
// characters, the game's processor time per frame and its speed beside the plain loop (plain time over game
// time: 1 is as fast) as medians of five interleaved rounds, and the game's frames per second in wall time.
// With LP_NUM_THREADS=0 Mesa's software rasteriser draws on the main thread alone. --draws lists
// the draws of a captured game frame and of its plain picture; --parts times the replay of the
// captured frame, of its sky (and of each sky layer) and of the rest through the plain loop;
// --main-thread prints the game frame's processor time on the main thread alone; --frames=N plays N
// game frames with 20 characters awake before the hero and times nothing (for a profiler);
// --dump=PREFIX writes the game's frame with 20 characters asleep and awake as PREFIX-asleep.ppm and
// PREFIX-awake.ppm, the world's clock stepping 1/60 s a frame, to compare a change's pictures with
// those before it.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include "game/shell/oGameManager.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zInputCallback.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "platform/d3d7/d3d7_bench.h"
#include "tests/support/installation_copy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerRound = 20;
constexpr int kWarmFrames = 3;
constexpr int kRounds = 5;
constexpr int kCharacterCounts[] = {1, 20, 50};

CGameManager* g_manager = nullptr;
fs::path g_root;
std::vector<oCNpc*> g_added; // the characters beside the hero
std::vector<d3d7::PlainGLClipDraw> g_plain;
std::unique_ptr<d3d7::PlainGLClipLoop> g_plainLoop; // g_plain in vertex buffer objects
uint32_t g_clearColour = 0xFF000000u;
bool g_skyQuads = true;
std::vector<d3d7::PlainGLClipDraw> g_captured; // the game frame as the device drew it

struct tMenuPhase : CGameManager {
    using CGameManager::InitScreen_Close;
};

bool StartNewGame() {
    const fs::path& root = g_root =
        fs::temp_directory_path() / ("korvad_session_bench_" + std::to_string(getpid()));
    fs::remove_all(root);
    testsupport::CopyInstallation(fs::path(KORVAD_SOURCE_DIR) / "demo", root);
    zFILE::SetRootDirectory(zSTRING(root.string().c_str()));
    sysCommandLine = "-zres:800,600,32 -ZNOFASTEXIT -NOMENU -3D:DEMO_LEVEL.YRV -OUTDOOR";
    g_manager = zProgram_StartUp();
    if (!g_manager) return false;
    g_manager->Menu(0);
    (g_manager->*(&tMenuPhase::InitScreen_Close))();
    if (!ogame || !ogame->GetCamera() || !ogame->GetWorld() || !oCNpc::player) return false;
    // past the settling frames
    ogame->enterWorldSimulation = 0;
    for (int i = 0; i < 5; ++i)
        ogame->Render();
    return true;
}

// The main loop's body, presented and finished.
void GameFrame() {
    sysEvent();
    zCInputCallback::GetInput();
    ogame->Render();
    ogame->RenderBlit();
    d3d7::PlainGLFinish();
}

void PlainFrame() {
    if (g_plainLoop) {
        g_plainLoop->DrawFrame(); // finished
        return;
    }
    d3d7::PlainGLDrawClipFrame(g_plain, g_clearColour, true);
    d3d7::PlainGLFinish();
}

// ---- the plain picture ----

using StateKey = std::tuple<unsigned, bool, unsigned, unsigned, bool, bool, unsigned, bool, unsigned, float,
                            bool, unsigned, bool, bool, bool, unsigned, float, float, float, uint32_t>;

StateKey KeyOf(const d3d7::PlainGLClipDraw& d) {
    return {d.texture,   d.blend,     d.srcFactor, d.dstFactor, d.depthTest,  d.depthWrite, d.depthFunc,
            d.alphaTest, d.alphaFunc, d.alphaRef,  d.cull,      d.cullFace,   d.depthClamp, d.screen,
            d.fog,       d.fogMode,   d.fogStart,  d.fogEnd,    d.fogDensity, d.fogColor};
}

// A sky draw as one quad over the part of the view its triangles reach (all of it when a corner
// lies behind the eye), at the far plane, with their mean colour and the span of their texture
// coordinates.
d3d7::PlainGLClipDraw SkyQuad(const d3d7::PlainGLClipDraw& sky) {
    d3d7::PlainGLClipDraw q = sky;
    q.vertices.clear();
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1, u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
    bool behind = false;
    double sum[4] = {};
    for (const d3d7::PlainGLClipVertex& v : sky.vertices) {
        if (v.w <= 0) {
            behind = true;
        } else {
            x0 = std::min(x0, v.x / v.w), x1 = std::max(x1, v.x / v.w);
            y0 = std::min(y0, v.y / v.w), y1 = std::max(y1, v.y / v.w);
        }
        u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
        for (int c = 0; c < 4; ++c)
            sum[c] += (v.color >> (8 * c)) & 255;
    }
    if (behind) x0 = y0 = -1, x1 = y1 = 1;
    x0 = std::max(x0, -1.0f), y0 = std::max(y0, -1.0f), x1 = std::min(x1, 1.0f), y1 = std::min(y1, 1.0f);
    if (x0 >= x1 || y0 >= y1 || sky.vertices.empty()) return q;
    uint32_t colour = 0;
    for (int c = 0; c < 4; ++c)
        colour |= uint32_t(sum[c] / double(sky.vertices.size()) + 0.5) << (8 * c);
    const d3d7::PlainGLClipVertex a{x0, y0, 1, 1, colour, u0, v0}, b{x1, y0, 1, 1, colour, u1, v0},
        c{x1, y1, 1, 1, colour, u1, v1}, d{x0, y1, 1, 1, colour, u0, v1};
    q.vertices = {a, b, c, a, c, d};
    q.cull = false;
    return q;
}

// The captured game frame in the plain loop's form: the sky (what comes before the first draw that
// tests depth) as one quad per layer, a layer being the sky's triangles in one state (with
// --sky-triangles those triangles in one list); then the world's opaque triangles in one list per state, its
// blended ones in their order, and the screen's quads after the world as they are.
std::vector<d3d7::PlainGLClipDraw> PlainPicture(const std::vector<d3d7::PlainGLClipDraw>& frame) {
    std::vector<d3d7::PlainGLClipDraw> sky, opaque, blended, screen;
    std::map<StateKey, size_t> skyAt, opaqueAt;
    auto join = [](std::vector<d3d7::PlainGLClipDraw>& into, std::map<StateKey, size_t>& at,
                   const d3d7::PlainGLClipDraw& d) {
        auto [found, made] = at.try_emplace(KeyOf(d), into.size());
        if (made)
            into.push_back(d);
        else
            into[found->second].vertices.insert(into[found->second].vertices.end(), d.vertices.begin(),
                                                d.vertices.end());
    };
    bool worldSeen = false;
    for (const d3d7::PlainGLClipDraw& d : frame) {
        if (!worldSeen && d.depthTest && d.depthFunc != GL_ALWAYS) worldSeen = true;
        if (!worldSeen)
            join(sky, skyAt, d);
        else if (d.screen)
            screen.push_back(d);
        else if (d.blend)
            blended.push_back(d);
        else
            join(opaque, opaqueAt, d);
    }
    if (g_skyQuads)
        for (d3d7::PlainGLClipDraw& d : sky)
            d = SkyQuad(d);
    std::vector<d3d7::PlainGLClipDraw> out;
    for (auto* part : {&sky, &opaque, &blended, &screen})
        for (d3d7::PlainGLClipDraw& d : *part) {
            // depths that are neither tested nor written go into the range: nothing is cut at
            // the near plane (the domes lie inside it) and no clamping is needed
            if (!d.depthTest || (d.depthFunc == GL_ALWAYS && !d.depthWrite)) {
                for (d3d7::PlainGLClipVertex& v : d.vertices)
                    v.z = std::clamp(v.z, -v.w, v.w);
                d.depthClamp = false;
            }
            out.push_back(std::move(d));
        }
    return out;
}

// Per draw: triangles, texture, blending, depth, and the share of the view its triangles cover
// (their summed screen areas, unclipped and without those crossing the eye plane: a rough figure).
void ListDraws(const std::vector<d3d7::PlainGLClipDraw>& frame) {
    for (const d3d7::PlainGLClipDraw& d : frame) {
        double area = 0;
        for (size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
            const auto &a = d.vertices[i], &b = d.vertices[i + 1], &c = d.vertices[i + 2];
            if (a.w <= 0 || b.w <= 0 || c.w <= 0) continue;
            const double ax = a.x / a.w, ay = a.y / a.w, bx = b.x / b.w, by = b.y / b.w, cx = c.x / c.w,
                         cy = c.y / c.w;
            area += std::abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 8; // of the 2 x 2 view
        }
        std::printf("%s tris=%zu tex=%u blend=%d(%x,%x) z=%d/%d func=%x clamp=%d alpha=%d cull=%d "
                    "view=%d,%d,%d,%d area=%.2f\n",
                    d.screen ? "screen" : "world", d.vertices.size() / 3, d.texture, d.blend, d.srcFactor,
                    d.dstFactor, d.depthTest, d.depthWrite, d.depthFunc, d.depthClamp, d.alphaTest, d.cull,
                    d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3], area);
    }
}

size_t Triangles(const std::vector<d3d7::PlainGLClipDraw>& draws) {
    size_t n = 0;
    for (const auto& d : draws)
        n += d.vertices.size() / 3;
    return n;
}

// ---- the characters ----

// count characters in all: the hero and the others in rows before him, as the camera looks (behind:
// the rows lie behind the camera, out of its view, and are not drawn); asleep (farmers, drawn in
// their pose) or awake (watchmen without a routine: their perception, AI state and animation run
// every frame, and they stay where they stand).
void SetCharacters(int count, bool awake = false, bool behind = false) {
    for (oCNpc* npc : g_added) {
        if (zCWorld* w = npc->GetHomeWorld()) w->RemoveVob(npc);
        npc->Release();
    }
    g_added.clear();
    oCNpc* hero = oCNpc::player;
    const int instance = parser.GetIndex(zSTRING(awake ? "WATCH_BRANDT" : "FARMER_ALDO"));
    const zVEC3 at = hero->GetPositionWorld();
    zCVob* eye = ogame->GetCamera()->connectedVob;
    zVEC3 fwd = eye ? eye->GetAtVectorWorld() : hero->GetAtVectorWorld();
    zVEC3 right = eye ? eye->GetRightVectorWorld() : hero->GetRightVectorWorld();
    fwd.y = right.y = 0;
    fwd.Normalize();
    right.Normalize();
    for (int i = 1; i < count; ++i) {
        const int row = (i - 1) / 7, col = (i - 1) % 7 - 3;
        auto* npc = new oCNpc;
        npc->InitByScript(instance, 0);
        const float ahead = behind ? -(1500.0f + 150.0f * float(row)) : 700.0f + 150.0f * float(row);
        zVEC3 p = at + fwd * ahead + right * (120.0f * float(col));
        npc->Enable(p);
        // asleep they stand, drawn in their pose: no routine walks them off and none starts a talk
        if (!awake) npc->SetSleeping(1);
        g_added.push_back(npc);
    }
    for (int i = 0; i < kWarmFrames; ++i)
        GameFrame();
    // the plain loop draws the frame the game draws now
    d3d7::PlainGLCaptureStart();
    GameFrame();
    g_captured = d3d7::PlainGLCaptureStop();
    g_plain = PlainPicture(g_captured);
    if (zCSkyControler* sky = ogame->GetWorld()->GetActiveSkyControler()) {
        const zCOLOR c = sky->GetBackgroundColor();
        g_clearColour = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    // without vertex buffer objects the frames draw from client memory
    g_plainLoop = std::make_unique<d3d7::PlainGLClipLoop>();
    if (!g_plainLoop->Make(g_plain, g_clearColour, true)) g_plainLoop.reset();
    for (int i = 0; i < kWarmFrames; ++i)
        PlainFrame();
}

// A frame of the game or of the plain loop, with the characters of the case standing by.
template <void (*Frame)()>
void BM_Frame(benchmark::State& state) {
    SetCharacters(int(state.range(0)));
    for (auto _ : state)
        Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_GameFrame(benchmark::State& state) { BM_Frame<GameFrame>(state); }
void BM_PlainFrame(benchmark::State& state) { BM_Frame<PlainFrame>(state); }
BENCHMARK(BM_GameFrame)->ArgName("characters")->Arg(1)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFrame)->ArgName("characters")->Arg(1)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor seconds of a round of frames, after warm frames that are not counted.
double TimeFrames(void (*frame)()) {
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
    return korvad_bench::TimeProcess([frame] {
        for (int i = 0; i < kFramesPerRound; ++i)
            frame();
    });
}

void PrintRatios() {
    struct Case {
        int count;
        bool awake;
        bool behind;
    };
    std::vector<Case> cases;
    for (int count : kCharacterCounts)
        cases.push_back({count, false, false});
    cases.push_back({20, true, false});
    cases.push_back({20, true, true});
    for (const Case& c : cases) {
        const int count = c.count;
        SetCharacters(count, c.awake, c.behind);
        std::vector<double> game, plain, speed;
        for (int r = 0; r < kRounds; ++r) {
            const double p = TimeFrames(PlainFrame);
            const double g = TimeFrames(GameFrame);
            plain.push_back(p);
            game.push_back(g);
            if (g > 0) speed.push_back(p / g);
        }
        const korvad_bench::RoundRatios r = korvad_bench::Summarise(speed);
        const double fps = korvad_bench::MedianWallFps(kRounds, kFramesPerRound, GameFrame);
        const int frames = kFramesPerRound;
        std::printf(
            "game frame, %d characters %s(%zu triangles drawn): %.2f ms processor time per frame, plain "
            "loop %.2f ms; speed beside the plain loop %.3f (%.3f-%.3f); %.1f fps wall (medians of %d "
            "interleaved rounds; load %s)\n",
            count,
            c.behind  ? "awake behind the camera, not drawn, the plain loop drawing their first frame "
            : c.awake ? "awake, the plain loop drawing their first frame "
                      : "",
            Triangles(g_plain),
            korvad_bench::Median(game) / frames * 1000, korvad_bench::Median(plain) / frames * 1000, r.median,
            r.low, r.high, fps, kRounds, korvad_bench::LoadAverages().c_str());
        std::fflush(stdout);
    }
}

// The main thread's processor time per game frame, per number of characters (--main-thread): the
// engine's work and the driver's on that thread, without the rasteriser's own threads (with
// LP_NUM_THREADS unset), so that a change of the engine's pass shows beside the drawing's cost.
void PrintMainThread() {
    struct Case {
        int count;
        bool awake, behind;
        const char* what;
    };
    std::vector<Case> cases;
    for (int count : kCharacterCounts)
        cases.push_back({count, false, false, ""});
    cases.push_back({20, true, false, " awake"});
    cases.push_back({20, true, true, " awake behind the camera"});
    for (const Case& c : cases) {
        const int count = c.count;
        SetCharacters(count, c.awake, c.behind);
        std::vector<double> rounds;
        for (int r = 0; r < 3 * kRounds; ++r) {
            for (int i = 0; i < kWarmFrames; ++i)
                GameFrame();
            rounds.push_back(korvad_bench::TimeThread([] {
                for (int i = 0; i < kFramesPerRound; ++i)
                    GameFrame();
            }));
        }
        std::sort(rounds.begin(), rounds.end());
        std::printf("game frame, %d characters%s: %.3f ms main-thread processor time per frame (median of %d "
                    "rounds of %d frames; quartiles %.3f-%.3f; load %s)\n",
                    count, c.what, korvad_bench::Median(rounds) / kFramesPerRound * 1000, int(rounds.size()),
                    kFramesPerRound, rounds[rounds.size() / 4] / kFramesPerRound * 1000,
                    rounds[rounds.size() * 3 / 4] / kFramesPerRound * 1000, korvad_bench::LoadAverages().c_str());
        std::fflush(stdout);
    }
}

// The share of the pixels of a game frame (its render before the blit) that differ by more than 8
// in a channel from that frame's draws replayed (plain: in the plain loop's form) (--parts).
double PictureDifference(bool plain) {
    sysEvent();
    zCInputCallback::GetInput();
    d3d7::PlainGLCaptureStart();
    ogame->Render();
    const std::vector<d3d7::PlainGLClipDraw> frame = d3d7::PlainGLCaptureStop();
    std::vector<uint32_t> game, replay;
    int w = 0, h = 0;
    if (!d3d7::PlainGLReadFrame(game, w, h)) return -1;
    ogame->RenderBlit();
    d3d7::PlainGLDrawClipFrame(plain ? PlainPicture(frame) : frame, g_clearColour, true, false);
    if (!d3d7::PlainGLReadFrame(replay, w, h) || replay.size() != game.size() || game.empty()) return -1;
    d3d7::PlainGLFinish();
    size_t off = 0;
    for (size_t i = 0; i < game.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((game[i] >> (8 * c)) & 255) - int((replay[i] >> (8 * c)) & 255)) > 8) {
                ++off;
                break;
            }
    return double(off) / double(game.size());
}

// Processor ms per frame of the given draws through the plain loop (--parts).
double PlainMs(const std::vector<d3d7::PlainGLClipDraw>& draws) {
    auto frame = [&draws] {
        d3d7::PlainGLDrawClipFrame(draws, g_clearColour, true);
        d3d7::PlainGLFinish();
    };
    for (int i = 0; i < kWarmFrames; ++i)
        frame();
    std::vector<double> t;
    for (int r = 0; r < kRounds; ++r)
        t.push_back(korvad_bench::TimeProcess([&] {
            for (int i = 0; i < kFramesPerRound; ++i)
                frame();
        }));
    return korvad_bench::Median(t) / kFramesPerRound * 1000;
}

void PrintParts() {
    SetCharacters(20);
    std::vector<d3d7::PlainGLClipDraw> sky, rest;
    bool world = false;
    for (const auto& d : g_captured) {
        if (d.depthTest && d.depthFunc != GL_ALWAYS) world = true;
        (world ? rest : sky).push_back(d);
    }
    std::printf(
        "20 characters, processor ms per frame: game %.2f; replayed: all %.2f, sky %.2f, after the sky "
        "%.2f, nothing %.2f; plain %.2f\n",
        korvad_bench::Median({TimeFrames(GameFrame), TimeFrames(GameFrame), TimeFrames(GameFrame)}) /
            kFramesPerRound * 1000,
        PlainMs(g_captured), PlainMs(sky), PlainMs(rest), PlainMs({}), PlainMs(g_plain));
    // the sky's layers one by one, in the order first drawn
    std::vector<std::vector<d3d7::PlainGLClipDraw>> layers;
    std::map<StateKey, size_t> at;
    for (const auto& d : sky) {
        auto [found, made] = at.try_emplace(KeyOf(d), layers.size());
        if (made) layers.emplace_back();
        layers[found->second].push_back(d);
    }
    std::printf("  pixels off by more than 8 from the game's frame: replayed %.3f, plain %.3f\n",
                PictureDifference(false), PictureDifference(true));
    for (const auto& layer : layers)
        std::printf("  sky layer (texture %u, blending %x,%x): %zu triangles in %zu draws, %.2f ms\n",
                    layer[0].texture, layer[0].srcFactor, layer[0].dstFactor, Triangles(layer), layer.size(),
                    PlainMs(layer));
}

// The camera's and the hero's places (--draws).
void PrintPlaces() {
    zCVob* cv = ogame->GetCamera()->connectedVob;
    const zVEC3 c = cv ? cv->GetPositionWorld() : zVEC3(0, 0, 0), h = oCNpc::player->GetPositionWorld();
    std::printf("camera %g %g %g, hero %g %g %g\n", c.x, c.y, c.z, h.x, h.y, h.z);
}

void ListFrames() {
    for (int i = 0; i < kWarmFrames; ++i)
        GameFrame();
    for (int count : {1, 20}) {
        SetCharacters(count);
        d3d7::PlainGLCaptureStart();
        GameFrame();
        std::printf("the game frame with %d characters:\n", count);
        PrintPlaces();
        ListDraws(d3d7::PlainGLCaptureStop());
        std::printf("its plain picture:\n");
        ListDraws(g_plain);
    }
}

// The game's next frame (its render before the blit) as a binary PPM (--dump).
bool DumpFrame(const std::string& path) {
    sysEvent();
    zCInputCallback::GetInput();
    ogame->Render();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    const bool read = d3d7::PlainGLReadFrame(pixels, w, h);
    ogame->RenderBlit();
    d3d7::PlainGLFinish();
    if (!read) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = (p >> (16 - 8 * c)) & 255;
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    bool listDraws = false, parts = false, mainThread = false;
    int profileFrames = 0;
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--dump=", 0) == 0) dump = argv[i] + 7;
        if (std::string(argv[i]).rfind("--frames=", 0) == 0)
            profileFrames = std::max(1, std::atoi(argv[i] + 9));
        if (std::string(argv[i]) == "--draws") listDraws = true;
        if (std::string(argv[i]) == "--main-thread") mainThread = true;
        if (std::string(argv[i]) == "--parts") parts = true;
        if (std::string(argv[i]) == "--sky-triangles") g_skyQuads = false;
    }
    benchmark::Initialize(&argc, argv);
    const bool started = StartNewGame();
    if (!started) {
        std::fprintf(stderr, "the demo's new game did not start\n");
    } else if (!dump.empty()) {
        // a fixed step a frame: the same pictures however fast the frames are drawn
        ogame->timeStep = 1.0f / 60.0f;
        for (bool awake : {false, true}) {
            SetCharacters(20, awake);
            const std::string path = dump + (awake ? "-awake.ppm" : "-asleep.ppm");
            if (!DumpFrame(path)) std::fprintf(stderr, "could not write %s\n", path.c_str());
        }
    } else if (profileFrames > 0) {
        SetCharacters(20, true);
        for (int i = 0; i < profileFrames; ++i)
            GameFrame();
    } else if (listDraws) {
        ListFrames();
    } else if (parts) {
        PrintParts();
    } else if (mainThread) {
        PrintMainThread();
    } else {
        std::printf("view %d x %d\n", ogame->GetCamera()->vpWidth, ogame->GetCamera()->vpHeight);
        benchmark::RunSpecifiedBenchmarks();
        PrintRatios();
    }
    benchmark::Shutdown();
    if (ogame) SetCharacters(1);
    g_plainLoop.reset();
    if (g_manager) zProgram_ShutDown(g_manager);
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return started ? 0 : 1;
}
