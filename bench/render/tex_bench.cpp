// Compiles a set of generated 512 x 512 Targa images to DXT1 with their mip chain through the
// converter (Targa read, decode, 2 x 2 mip reduction, DXT1 encode of every level), and
// compresses the same images and mip chains with libsquish alone, as the baseline:
// - SquishBlocks: libsquish's block compressor over every block, one thread (the same calls the
//   converter makes, without the rest of its work);
// - SquishCompressImage: libsquish's whole-image call, which the converter uses too (threaded
//   where the library was built with OpenMP; set OMP_NUM_THREADS=1 to compare on one thread).
// The chains handed to libsquish are prepared outside the timing, in the byte order it takes.
// After the cases the program prints the converter's processor time over libsquish's whole-image
// calls on the same chains, on one and on four threads (every thread's time counted; median of
// five interleaved rounds), and on four threads in wall time as well.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"
#include "platform/s3tc/s3tc.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kImages = 4;

float g_metric[3] = {0.3086f, 0.6094f, 0.0820f};

// Smooth gradients with some structure and noise, as photographs and painted textures have.
std::vector<unsigned char> MakeImage(int seed) {
    std::vector<unsigned char> bgr(std::size_t(kSize) * kSize * 3);
    std::uint32_t r = 12345u + std::uint32_t(seed) * 7919u;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            r = r * 1664525u + 1013904223u;
            const int noise = int(r >> 28) - 8;
            unsigned char* p = &bgr[(std::size_t(y) * kSize + x) * 3];
            const int b = (x * (seed + 1) / 4 + ((x / 32 + y / 32) % 2) * 40) & 255;
            const int g = (y / 2 + seed * 40) & 255;
            const int red = ((x + y) / 4 + (seed * 60)) & 255;
            p[0] = static_cast<unsigned char>(std::clamp(b + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(g + noise, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(red + noise, 0, 255));
        }
    return bgr;
}

struct Env {
    std::string dir;
    std::vector<std::vector<unsigned char>> images;              // BGR
    std::vector<std::vector<std::vector<unsigned char>>> chains; // per image: RGBA levels

    Env() {
        dir = (std::filesystem::temp_directory_path() / "korvad_tex_bench").string();
        std::filesystem::create_directories(dir + "/TEXTURES");
        zFILE::SetRootDirectory(zSTRING(dir));
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_TEX, "\\TEXTURES\\");
        for (int i = 0; i < kImages; ++i) {
            images.push_back(MakeImage(i));
            std::string tga(18, '\0');
            tga[2] = 2;
            tga[12] = char(kSize & 255);
            tga[13] = char(kSize >> 8);
            tga[14] = char(kSize & 255);
            tga[15] = char(kSize >> 8);
            tga[16] = 24;
            tga[17] = 0x20;
            tga.append(reinterpret_cast<const char*>(images.back().data()), images.back().size());
            std::ofstream(dir + "/TEXTURES/IMG" + std::to_string(i) + ".TGA", std::ios::binary) << tga;

            // the mip chain libsquish gets: the same 2 x 2 averages the converter makes
            std::vector<std::vector<unsigned char>> chain;
            std::vector<unsigned char> level(std::size_t(kSize) * kSize * 4);
            for (std::size_t p = 0; p < std::size_t(kSize) * kSize; ++p) {
                level[4 * p] = images.back()[3 * p + 2];
                level[4 * p + 1] = images.back()[3 * p + 1];
                level[4 * p + 2] = images.back()[3 * p];
                level[4 * p + 3] = 255;
            }
            for (int s = kSize; s >= 4; s /= 2) {
                chain.push_back(level);
                if (int(chain.size()) == zCTextureConvert::CalcNumMipMaps(kSize, kSize)) break;
                const int n = s / 2;
                std::vector<unsigned char> next(std::size_t(n) * n * 4);
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                        for (int k = 0; k < 4; ++k) {
                            auto at = [&](int xx, int yy) {
                                return unsigned(level[(std::size_t(yy) * s + xx) * 4 + k]);
                            };
                            next[(std::size_t(y) * n + x) * 4 + k] = static_cast<unsigned char>(
                                (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                 at(2 * x + 1, 2 * y + 1)) >>
                                2);
                        }
                level.swap(next);
            }
            chains.push_back(std::move(chain));
        }
    }
};

Env& E() {
    static Env env;
    return env;
}

// Every image through the converter: Targa read, DXT1 with its mip chain; false on a failure.
bool ConvertAll() {
    for (int i = 0; i < kImages; ++i) {
        zCTexConGeneric conv;
        if (!conv.LoadFromFileFormat(zSTRING("\\TEXTURES\\IMG" + std::to_string(i) + ".TGA"))) return false;
        zCTextureInfo info = conv.GetTextureInfo();
        info.texFormat = zRND_TEX_FORMAT_DXT1;
        info.numMipMap = zCTextureConvert::CalcNumMipMaps(kSize, kSize);
        if (!conv.ConvertTextureFormat(info)) return false;
        benchmark::DoNotOptimize(conv.GetTextureInfo());
    }
    return true;
}

// libsquish's whole-image call over every level of every prepared chain.
void SquishAll(std::vector<unsigned char>& out) {
    for (const auto& chain : E().chains) {
        int s = kSize;
        for (const auto& level : chain) {
            s3tc::CompressImage(level.data(), s, s, s3tc::DXT1, g_metric, out.data());
            s /= 2;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ConverterTgaToDXT1WithMips(benchmark::State& state) {
    E();
    for (auto _ : state)
        if (!ConvertAll()) {
            state.SkipWithError("conversion failed");
            return;
        }
    state.counters["images"] = kImages;
}
BENCHMARK(BM_ConverterTgaToDXT1WithMips)->Unit(benchmark::kMillisecond);

void BM_SquishBlocks(benchmark::State& state) {
    Env& env = E();
    std::vector<unsigned char> out(std::size_t(kSize) * kSize);
    for (auto _ : state) {
        for (const auto& chain : env.chains) {
            int s = kSize;
            for (const auto& level : chain) {
                unsigned char* dst = out.data();
                unsigned char rgba[64];
                for (int by = 0; by < s; by += 4)
                    for (int bx = 0; bx < s; bx += 4) {
                        for (int y = 0; y < 4; ++y)
                            for (int x = 0; x < 4; ++x) {
                                const unsigned char* p = &level[(std::size_t(by + y) * s + bx + x) * 4];
                                unsigned char* q = rgba + 16 * y + 4 * x;
                                q[0] = p[0];
                                q[1] = p[1];
                                q[2] = p[2];
                                q[3] = p[3];
                            }
                        s3tc::CompressBlock(rgba, s3tc::DXT1, g_metric, dst);
                        dst += 8;
                    }
                s /= 2;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["images"] = kImages;
}
BENCHMARK(BM_SquishBlocks)->Unit(benchmark::kMillisecond);

void BM_SquishCompressImage(benchmark::State& state) {
    E();
    std::vector<unsigned char> out(std::size_t(kSize) * kSize);
    for (auto _ : state)
        SquishAll(out);
    state.counters["images"] = kImages;
}
BENCHMARK(BM_SquishCompressImage)->Unit(benchmark::kMillisecond);

void PrintRatios() {
    E();
    std::vector<unsigned char> out(std::size_t(kSize) * kSize);
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        const std::string label = "texture conversion to DXT1 with mips, " + std::to_string(threads) +
                                  (threads == 1 ? " thread" : " threads") + ", vs libsquish alone";
        korvad_bench::PrintMedianRatio(
            label.c_str(), 5,
            [] {
                bool ok = false;
                const double s = korvad_bench::TimeProcess([&] { ok = ConvertAll(); });
                return ok ? s : -1;
            },
            [&] { return korvad_bench::TimeProcess([&] { SquishAll(out); }); });
    }
    omp_set_num_threads(4);
    korvad_bench::PrintMedianRatio(
        "texture conversion to DXT1 with mips, 4 threads, vs libsquish alone, wall time", 5,
        [] {
            bool ok = false;
            const double s = korvad_bench::TimeWall([&] { ok = ConvertAll(); });
            return ok ? s : -1;
        },
        [&] { return korvad_bench::TimeWall([&] { SquishAll(out); }); });
}

} // namespace

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatios);
}
