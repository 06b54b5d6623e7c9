// The demo video played by the video player into a 640 x 480 32-bit back buffer in memory: per
// frame the library's decode, the lock, the conversion into the buffer at the centring offsets
// and the blit call (the frame wait left out, so both sides count only work), against the
// reference: the same frames decoded and converted to 32 bits with FFmpeg alone. Processor
// time of the whole process; the figure is the median of the per-round ratios of interleaved
// rounds, each round the whole video on both sides from its first frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/zBinkPlayer.h"
#include "bench/support/side_by_side.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "platform/videolib/videolib.h"
#include "tests/engine/render/zRenderer_stub.h"

namespace {

constexpr int kRounds = 9;
const std::string kVideo = std::string(KORVAD_SOURCE_DIR) + "/demo/data/video/LOGO1.BIK";

class MemoryRenderer : public rndstub::StubRenderer {
public:
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(640 * 480);
    std::uint64_t checksum = 0;
    int Vid_Lock(zTRndSurfaceDesc& d) override {
        d.bufferPtr = pixels.data();
        d.bytePitch = 640 * 4;
        d.pixelWidth = 640;
        d.pixelHeight = 480;
        d.bitsPerPixel = 32;
        d.redMask = 0xFF0000, d.greenMask = 0xFF00, d.blueMask = 0xFF;
        return 1;
    }
    int Vid_Unlock() override { return 1; }
    // the frame is finished: one pixel of it is read
    void Vid_Blit(int, RECT*, RECT*) override { checksum += pixels[240 * 640 + 320]; }
};

// Plays without waiting for the frames' times.
struct BenchPlayer : zCBinkPlayer {
    int PlayWaitNextFrame() override { return 1; }
};

int g_frames = 0;

double OurRound() {
    return korvad_bench::TimeProcess([] {
        BenchPlayer p;
        p.SetFullscreen(0, "");
        if (!p.OpenVideo("LOGO1.BIK")) return;
        p.PlayInit(0);
        int n = 0;
        while (p.IsPlaying()) {
            p.PlayFrame();
            ++n;
        }
        p.PlayDeinit();
        p.CloseVideo();
        g_frames = n;
    });
}

double ReferenceRound(int frames) {
    struct Sink {
        int limit;
        std::uint64_t checksum = 0;
    } sink{frames};
    return korvad_bench::TimeProcess([&] {
        videolib::DecodeAllFramesBGRA(
            kVideo,
            [](void* ctx, int frame, const std::uint8_t* bgra, int w, int h) {
                auto* s = static_cast<Sink*>(ctx);
                if (frame <= s->limit) s->checksum += bgra[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
            },
            &sink, frames);
    });
}

void BM_PlayerFrames(benchmark::State& state) {
    for (auto _ : state)
        OurRound();
    state.counters["frames"] = g_frames;
}
BENCHMARK(BM_PlayerFrames)->Unit(benchmark::kMillisecond);

void BM_FFmpegFrames(benchmark::State& state) {
    for (auto _ : state)
        ReferenceRound(1 << 30);
}
BENCHMARK(BM_FFmpegFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const std::string dir = std::filesystem::path(kVideo).parent_path().string();
    zFILE::SetRootDirectory(zSTRING(dir.c_str()));
    zerr.SetFilterLevel(-1);
    zoptions = new zCOption();
    MemoryRenderer renderer;
    zrenderer = &renderer;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    OurRound();
    if (g_frames <= 0) {
        std::printf("video: the demo video did not play\n");
        return 1;
    }
    const double ratio = korvad_bench::PrintMedianRatio(
        "the demo video's frames played into the back buffer vs decoded and converted by FFmpeg alone",
        kRounds, [] { return OurRound(); }, [] { return ReferenceRound(g_frames); });
    std::printf("video: %d frames a round; time per frame ours/reference = %.3f\n", g_frames, ratio);
    zrenderer = nullptr;
    delete zoptions;
    zoptions = nullptr;
    return 0;
}
