#pragma once
// Fixture classes for the archive tests: a concrete node with every entry type and a list of
// child objects, a shared class, a transient class, and an abstract class with a leaf below.

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "tests/engine/base/arc_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arcfix {

struct Vec {
    float x, y, z;
};
struct Col {
    std::uint8_t b, g, r, a;
};

class tArcNode : public zCObject {
    zCLASS_DECLARATION(tArcNode)
public:
    tArcNode() = default;
    ~tArcNode() override;
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void AddKid(zCObject* o) { // takes the caller's reference
        kids.push_back(o);
    }

    int i = 0;
    std::uint8_t by = 0;
    std::uint16_t w = 0;
    float f = 0;
    int flag = 0;
    zSTRING s;
    Vec v{0, 0, 0};
    Col c{0, 0, 0, 0};
    unsigned char raw[5] = {0, 0, 0, 0, 0};
    float rf[3] = {0, 0, 0};
    int e = 0;
    std::vector<zCObject*> kids; // one reference each (null allowed)
};

class tArcShared : public tArcNode {
    zCLASS_DECLARATION(tArcShared)
public:
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
};

class tArcTransient : public zCObject {
    zCLASS_DECLARATION(tArcTransient)
};

class tArcAbstract : public tArcNode {
    zCLASS_DECLARATION(tArcAbstract)
};

class tArcLeaf : public tArcAbstract {
    zCLASS_DECLARATION(tArcLeaf)
public:
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int leafOnly = 0;
};

// The fixture graph: root (tArcNode) with kids [A leaf, B shared "STONE", A again, a transient,
// null, C node whose only kid is B]. Returns root with one reference.
tArcNode* MakeGraph();

// The golden file of the fixture graph in the mode, relative to the source tree.
const char* GoldenName(zTArchiveMode mode);

// A slot's global data as the game writes it (BIN_SAFE), and its golden file.
std::string SlotGlobals();
inline constexpr const char* kSlotGlobalsGolden = "tests/engine/base/data/slot_globals.binsafe.sav";

// The file layer rooted at a fresh scratch directory while alive; afterwards the volumes are
// closed and the root is the working directory again.
struct FileRoot {
    std::string host; // host path of the root
    explicit FileRoot(const std::string& name);
    ~FileRoot();
    std::string Host(const std::string& rel) const { return host + "/" + rel; }
    // The host files of the root directory, in name order.
    std::vector<std::string> List() const;
};

// Collects the warnings and faults of the global log while alive.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture();
    ~LogCapture();
    bool Has(const std::string& part) const;
    int Count(const std::string& part) const;
};

} // namespace arcfix
