// Writes the archive tests' golden files from the fixture graph, one per encoding. Run by
// scripts/update-golden after a deliberate change of the encoding; never part of a test run.
//   arc_golden_update [source-dir]
#include "tests/engine/base/arc_fixture.h"
#include "tests/support/testsupport.h"

#include <cstdio>
#include <string>

using namespace arcfix;

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : KORVAD_SOURCE_DIR;
    for (const tArcEncoding& e : kArcEncodings) {
        tArcNode* g = MakeGraph();
        const std::string bytes = WriteToMemory(g, e.mode);
        g->Release();
        const std::string path = root + "/" + GoldenName(e.mode);
        testsupport::WriteFileBytes(path, bytes);
        if (testsupport::ReadFileBytes(path) != bytes) {
            std::fprintf(stderr, "arc_golden_update: could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %s\n", e.name, GoldenName(e.mode));
    }
    const std::string slot = SlotGlobals();
    const std::string path = root + "/" + kSlotGlobalsGolden;
    testsupport::WriteFileBytes(path, slot);
    if (testsupport::ReadFileBytes(path) != slot) {
        std::fprintf(stderr, "arc_golden_update: could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("slot globals: %s\n", kSlotGlobalsGolden);
    return 0;
}
