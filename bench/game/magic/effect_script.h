#pragma once
// The effect benches' installation: the demo's effect classes and a bench's own instances written
// into its scratch directory as the effect script, read by the effects' parser; the options and
// the file root point there until UnloadEffectScript. Main thread.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/npc/magic/oVisFX.h"

namespace korvad_bench {

// 1 when the parser knows the instance named check.
inline bool LoadEffectScript(const std::string& root, const std::string& instances, const char* check) {
    namespace fs = std::filesystem;
    zerr.SetFilterLevel(-1);
    zFILE::SetRootDirectory(zSTRING(root.c_str()));
    zoptions = new zCOption();
    zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
    zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
    fs::create_directories(root + "/SCRIPTS/_COMPILED");
    fs::create_directories(root + "/SCRIPTS/SYSTEM/VISUALFX");
    std::ifstream classes(std::string(KORVAD_SOURCE_DIR) + "/demo/data/scripts/system/visualfx/vfxclass.d",
                          std::ios::binary);
    std::ofstream(root + "/SCRIPTS/SYSTEM/VISUALFX/VFXCLASS.D", std::ios::binary) << classes.rdbuf();
    std::ofstream(root + "/SCRIPTS/SYSTEM/VISUALFX/VISUALFXINST.D", std::ios::binary) << instances;
    std::ofstream(root + "/SCRIPTS/SYSTEM/VISUALFX.SRC", std::ios::binary)
        << "VISUALFX\\VFXCLASS.D\nVISUALFX\\VISUALFXINST.D\n";
    zFILE::FlushDirectoryCache();
    zCParser::enableParsing = 1;
    oCVisualFX::InitParser();
    zCParser::enableParsing = 0;
    return oCVisualFX::fxParser && oCVisualFX::fxParser->GetIndex(check) >= 0;
}

inline void UnloadEffectScript() {
    oCVisualFX::ExitParser();
    delete zoptions;
    zoptions = nullptr;
}

} // namespace korvad_bench
