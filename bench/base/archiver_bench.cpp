// Writes and reads 100,000 small objects in each archive encoding, and reads the same BINARY
// bytes "raw" for comparison: as one block, and decoded field by field by code that knows the
// layout (with and without building the objects). Reads from memory view the bytes in place.
// After the cases the program prints the BINARY read from memory over the minimal decoder that
// builds the same objects from the same bytes (processor time, median of eleven interleaved
// rounds of 20 reads a side; the objects are released outside the timing on both sides).
#include "engine/base/zArchiver.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100000;

class bSmall : public zCObject {
    zCLASS_DECLARATION(bSmall) public : int a = 0, b = 0;
    float c = 0;
    zSTRING n;
    void Archive(zCArchiver& arc) override {
        arc.WriteInt("a", a);
        arc.WriteInt("b", b);
        arc.WriteFloat("c", c);
        arc.WriteString("n", n);
    }
    void Unarchive(zCArchiver& arc) override {
        arc.ReadInt("a", a);
        arc.ReadInt("b", b);
        arc.ReadFloat("c", c);
        arc.ReadString("n", n);
    }
};
zCLASS_DEFINITION(bSmall, zCObject, 0, 1);

std::vector<bSmall*>& Objects() {
    static std::vector<bSmall*> objs = [] {
        std::vector<bSmall*> v;
        for (int i = 0; i < kObjects; ++i) {
            auto* o = new bSmall;
            o->a = i;
            o->b = i * 3;
            o->c = static_cast<float>(i) * 0.5f;
            o->n = "obj";
            v.push_back(o);
        }
        return v;
    }();
    return objs;
}

std::string Write(zTArchiveMode mode) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(mode, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    for (bSmall* o : Objects())
        w->WriteObject(o);
    w->Close();
    zSTRING b;
    w->GetBufferString(b);
    w->Release();
    return b.ToStdString();
}

const std::string& Bytes(zTArchiveMode mode) {
    static std::string cache[4];
    if (cache[mode].empty()) cache[mode] = Write(mode);
    return cache[mode];
}

std::string FilePath(zTArchiveMode mode) {
    std::string p =
        (std::filesystem::temp_directory_path() / ("korvad_arc_bench_" + std::to_string(mode))).string();
    static bool written[4];
    if (!written[mode]) {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(Bytes(mode).data(), 1, Bytes(mode).size(), f);
        std::fclose(f);
        written[mode] = true;
    }
    return p;
}

void BM_Write(benchmark::State& state) {
    const auto mode = static_cast<zTArchiveMode>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = Write(mode).size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void ReadAll(zCArchiver* r, std::vector<zCObject*>& out) {
    out.clear();
    while (zCObject* o = r->ReadObject())
        out.push_back(o);
    r->Close();
    r->Release();
}

void ReleaseAll(benchmark::State& state, std::vector<zCObject*>& out) {
    state.PauseTiming();
    if (out.size() != static_cast<std::size_t>(kObjects)) state.SkipWithError("not every object read");
    for (zCObject* o : out)
        o->Release();
    out.clear();
    state.ResumeTiming();
}

void ReadFromMemory(const std::string& bytes, std::vector<zCObject*>& out) {
    zCArchiveStreamMemory mem = zCArchiveStreamMemory::View(bytes.data(), bytes.size());
    ReadAll(zarcFactory.CreateArchiverRead(&mem, 0), out);
}

// From memory.
void BM_Read(benchmark::State& state) {
    const auto mode = static_cast<zTArchiveMode>(state.range(0));
    const std::string& bytes = Bytes(mode);
    std::vector<zCObject*> out;
    out.reserve(kObjects);
    for (auto _ : state) {
        ReadFromMemory(bytes, out);
        ReleaseAll(state, out);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// From a file (in the page cache).
void BM_ReadFile(benchmark::State& state) {
    const auto mode = static_cast<zTArchiveMode>(state.range(0));
    // by name through the file layer, rooted at the file's directory
    const std::filesystem::path path(FilePath(mode));
    zFILE::SetRootDirectory(zSTRING(path.parent_path().string()));
    std::string relative = path.filename().string();
    relative.insert(relative.begin(), '\\');
    const zSTRING name(relative.c_str());
    std::vector<zCObject*> out;
    out.reserve(kObjects);
    for (auto _ : state) {
        ReadAll(zarcFactory.CreateArchiverRead(name, 0), out);
        ReleaseAll(state, out);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The raw baselines over the BINARY bytes.
void BM_RawFileRead(benchmark::State& state) {
    const std::string path = FilePath(zARC_MODE_BINARY);
    std::string buf;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        buf.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
        std::fclose(f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(buf.size()));
}

struct Plain {
    int a, b;
    float c;
    std::string n;
};

// Walks the BINARY body in memory knowing its layout: per object the chunk head (17 bytes) and
// the four fields.
template <bool MakeObjects>
void RawDecode(const std::string& buf, std::vector<Plain>& plain, std::vector<bSmall*>& objs) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buf.data()) + buf.find("END\r\n") + 5 + 8;
    for (int i = 0; i < kObjects; ++i) {
        p += 17;
        int a, b, len;
        float c;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        std::memcpy(&c, p + 8, 4);
        std::memcpy(&len, p + 12, 4);
        if constexpr (MakeObjects) {
            auto* o = new bSmall;
            o->a = a;
            o->b = b;
            o->c = c;
            o->n.Assign(reinterpret_cast<const char*>(p + 16), static_cast<std::size_t>(len));
            objs.push_back(o);
        } else {
            plain[static_cast<std::size_t>(i)] = {
                a, b, c, std::string(reinterpret_cast<const char*>(p + 16), static_cast<std::size_t>(len))};
        }
        p += 16 + len;
    }
}

template <bool MakeObjects> void BM_RawDecode(benchmark::State& state) {
    const std::string& buf = Bytes(zARC_MODE_BINARY);
    std::vector<Plain> plain(kObjects);
    std::vector<bSmall*> objs;
    objs.reserve(kObjects);
    for (auto _ : state) {
        RawDecode<MakeObjects>(buf, plain, objs);
        benchmark::ClobberMemory();
        if constexpr (MakeObjects) {
            state.PauseTiming();
            for (bSmall* o : objs)
                o->Release();
            objs.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Each round reads the bytes kReadsPerRound times on each side (a read of 100,000 small objects
// takes a few milliseconds, within the clock's scatter); each read is timed alone and its objects
// released outside the timing.
constexpr int kReadsPerRound = 20;

void PrintRatio() {
    const std::string& bytes = Bytes(zARC_MODE_BINARY);
    std::vector<zCObject*> out;
    out.reserve(kObjects);
    std::vector<Plain> plain;
    std::vector<bSmall*> objs;
    objs.reserve(kObjects);
    auto ours = [&] {
        double sum = 0;
        for (int i = 0; i < kReadsPerRound; ++i) {
            sum += korvad_bench::TimeProcess([&] { ReadFromMemory(bytes, out); });
            const bool ok = out.size() == static_cast<std::size_t>(kObjects);
            for (zCObject* o : out)
                o->Release();
            out.clear();
            if (!ok) return -1.0;
        }
        return sum;
    };
    auto reference = [&] {
        double sum = 0;
        for (int i = 0; i < kReadsPerRound; ++i) {
            sum += korvad_bench::TimeProcess([&] { RawDecode<true>(bytes, plain, objs); });
            for (bSmall* o : objs)
                o->Release();
            objs.clear();
        }
        return sum;
    };
    // a round of each first: the first read of all grows the heap for the objects, which the
    // side after it would find grown
    ours();
    reference();
    korvad_bench::PrintMedianRatio("BINARY read of 100,000 objects from memory vs the minimal decoder", 11,
                                   ours, reference);
}

} // namespace

#define MODES                                                                                                \
    ->Arg(zARC_MODE_BINARY)->Arg(zARC_MODE_ASCII)->Arg(zARC_MODE_BINARY_SAFE)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Write) MODES;
BENCHMARK(BM_Read) MODES;
BENCHMARK(BM_ReadFile) MODES;
BENCHMARK(BM_RawFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDecode<false>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDecode<true>)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return korvad_bench::RunBenchmarks(argc, argv, PrintRatio);
}
