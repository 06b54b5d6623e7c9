#pragma once
// The system scripts the engine's start-up parses (the particle presets, the sound effects),
// copied from the demo into a scratch installation, and the directory table's lines for them.
#include "tests/support/testsupport.h"

#include <filesystem>
#include <string>

namespace starttest {

inline const char* const kScriptDirs = "const string DIR_SCRIPTS = \"\\scripts\\\";\n"
                                       "const string DIR_COMPILED_SCRIPTS = \"\\scripts\\_compiled\\\";\n";

inline void CopySystemScripts(testsupport::ScratchTree& tree) {
    std::filesystem::create_directories(tree.Host("scripts/_compiled"));
    const std::string demo = std::string(KORVAD_SOURCE_DIR) + "/demo/data/scripts/system/";
    for (const char* f : {"ParticleFX.src", "pfx/pfxclass.d", "pfx/pfx.d", "sfx.src", "sfx/sfxclass.d", "sfx/sfx.d",
                          "sfx/sfx_collide.d"})
        tree.Write(std::string("scripts/system/") + f, testsupport::ReadFileBytes(demo + f));
}

} // namespace starttest
