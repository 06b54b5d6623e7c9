// Writes and reads 100,000 small objects in each archive encoding, and reads the same BINARY
// bytes "raw" for comparison: as one block, and decoded field by field by code that knows the
// layout (with and without building the objects), with the checks of malformed bytes a reader
// must make. Reads from memory view the bytes in place.
// After the cases the program prints the BINARY read from memory over the minimal decoder that
// builds the same objects from the same bytes (processor time, median of eleven interleaved
// rounds of 20 reads a side; the objects are released outside the timing on both sides).
#include "engine/base/zArchiver.h"

#include <benchmark/benchmark.h>

#include "bench/support/bench_main.h"
#include "bench/support/side_by_side.h"

#include <cstdint>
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

std::uint16_t Le16(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint32_t Le32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Walks the BINARY body in memory knowing its layout: per object the chunk head (17 bytes) and
// the four fields. It checks what a reader of outside bytes must before it makes anything: the
// head inside the body, an object chunk naming a name of the table and the class with its
// checksum, the objects' indices in order and within the count, the fields and the string inside
// the chunk. False on the first fault.
template <bool MakeObjects>
bool RawDecode(const std::string& buf, std::vector<Plain>& plain, std::vector<bSmall*>& objs) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buf.data());
    const std::size_t start = buf.find("END\r\n");
    if (start == std::string::npos || buf.size() - start - 5 < 8) return false;
    const unsigned char* body = b + start + 5 + 8;
    const std::uint32_t count = Le32(body - 8);
    const std::size_t bodySize = buf.size() - start - 5 - 8;
    const std::size_t tableAt = Le32(body - 4);
    if (tableAt > bodySize || bodySize - tableAt < 4) return false;
    // the class's index in the name table
    const unsigned char* t = body + tableAt;
    std::size_t left = bodySize - tableAt - 4;
    const std::uint32_t names = Le32(t);
    t += 4;
    std::uint32_t classIdx = names;
    for (std::uint32_t i = 0; i < names; ++i) {
        if (left < 2 || left - 2 < Le16(t)) return false;
        const std::size_t len = Le16(t);
        if (len == 6 && std::memcmp(t + 2, "bSmall", 6) == 0) classIdx = i;
        t += 2 + len;
        left -= 2 + len;
    }
    if (classIdx == names) return false;
    const std::uint16_t crc = bSmall::classDef.GetArchiveVersionSum();
    const unsigned char* p = body;
    const unsigned char* const end = body + tableAt;
    for (std::uint32_t i = 0; p != end; ++i) {
        const std::size_t room = static_cast<std::size_t>(end - p);
        if (room < 17 || p[0] != 0x20 || Le16(p + 1) >= names || Le16(p + 3) != classIdx ||
            Le16(p + 7) != crc || Le32(p + 9) != i || i >= count)
            return false;
        const std::uint32_t size = Le32(p + 13);
        if (size > room - 17 || size < 16) return false;
        const unsigned char* f = p + 17;
        const std::uint32_t len = Le32(f + 12);
        if (len > size - 16) return false;
        int a, b2;
        float c;
        std::memcpy(&a, f, 4);
        std::memcpy(&b2, f + 4, 4);
        std::memcpy(&c, f + 8, 4);
        if constexpr (MakeObjects) {
            auto* o = new bSmall;
            o->a = a;
            o->b = b2;
            o->c = c;
            o->n.Assign(reinterpret_cast<const char*>(f + 16), len);
            objs.push_back(o);
        } else {
            if (i >= plain.size()) return false;
            plain[i] = {a, b2, c, std::string(reinterpret_cast<const char*>(f + 16), len)};
        }
        p = f + size;
    }
    return true;
}

template <bool MakeObjects> void BM_RawDecode(benchmark::State& state) {
    const std::string& buf = Bytes(zARC_MODE_BINARY);
    std::vector<Plain> plain(kObjects);
    std::vector<bSmall*> objs;
    objs.reserve(kObjects);
    for (auto _ : state) {
        if (!RawDecode<MakeObjects>(buf, plain, objs)) state.SkipWithError("the bytes were refused");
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
            bool ok = false;
            sum += korvad_bench::TimeProcess([&] { ok = RawDecode<true>(bytes, plain, objs); });
            ok = ok && objs.size() == static_cast<std::size_t>(kObjects);
            for (bSmall* o : objs)
                o->Release();
            objs.clear();
            if (!ok) return -1.0;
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
