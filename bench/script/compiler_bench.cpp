// The script compiler on a large generated script: 20,000 functions with parameters, locals,
// arithmetic, conditions and calls, plus a class with instances. Reports source lines
// compiled per second (parse and link, no compiled file written).
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kFunctions = 20000;

struct Generated {
    std::string dir;
    // Counted by hand as the text is built, so any change to a template must change its increment
    // too: 4 for the class, 6 for each function and 1 for each instance give 4 + 20000 * 6 + 200 =
    // 120204.
    int lines = 0;
};

const Generated& Script() {
    // The static initialiser runs once, so later calls reuse the same files, and the first call
    // comes before the timed loop.
    static Generated g = [] {
        Generated out;
        out.dir = (std::filesystem::temp_directory_path() / "korvad_compiler_bench").string();
        std::filesystem::create_directories(out.dir);
        std::string text = "class C_THING {\n    var int value;\n    var string name;\n};\n";
        out.lines = 4;
        for (int i = 0; i < kFunctions; ++i) {
            char buf[512];
            // The multiplier cycles from 1 to 13 (i = 14 gives 2). Every function but the first
            // calls F00000, which is already defined above it; F00000 itself adds 1 instead, so it
            // doesn't recurse.
            std::snprintf(buf, sizeof buf,
                          "func int F%05d(var int a, var int b) {\n"
                          "    var int t;\n"
                          "    t = a * %d + b - (a / 3) %% 7;\n"
                          "    if (t > 100) { t -= 100; } else if t < 0 { t = -t; } else { t += %s; };\n"
                          "    return t;\n"
                          "};\n",
                          i, i % 13 + 1, i ? "F00000(t, 1)" : "1");
            text += buf;
            out.lines += 6;
            if (i % 100 == 0) {
                std::snprintf(buf, sizeof buf,
                              "instance THING%05d (C_THING) { value = %d; name = \"thing\"; };\n", i, i);
                text += buf;
                ++out.lines;
            }
        }
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the parser opens it.
        std::ofstream(out.dir + "/BIG.D", std::ios::binary) << text;
        std::ofstream(out.dir + "/BIG.SRC", std::ios::binary) << "BIG.D\n";
        return out;
    }();
    return g;
}

void CompileLargeScript(benchmark::State& state) {
    const Generated& g = Script();
    zerr.SetFilterLevel(-1);
    zFILE::SetRootDirectory(zSTRING(g.dir.c_str()));
    zCParser::enableParsing = 1;
    for (auto _ : state) {
        // A new parser for each iteration keeps the previous run's symbols out; its construction
        // and destruction are part of the measured time.
        zCParser p(1000);
        p.EnableDatSave(0);
        p.Parse("BIG.SRC");
        p.CreatePCode();
        if (p.Error()) state.SkipWithError("compile failed");
        benchmark::DoNotOptimize(p.GetCodeStack().GetDynSize());
    }
    zCParser::enableParsing = 0;
    // kIsRate divides the total by the measured time: 10 iterations in 2 s give 1202040 / 2 =
    // 601020 lines/s.
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(g.lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = g.lines;
}
BENCHMARK(CompileLargeScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
