// korvad_compile_levels: an installation's levels compiled as a new game compiles them, and saved
// compiled, so that a new game, a loaded save game and a level change all read one compiled level.
//
//   korvad_compile_levels <installation> <scratch directory> [-OUTDOOR] [-MATERIALS=<file>]
//                         <source>=<compiled> ...
//
// The installation is copied into the scratch directory and started there headless, so that its
// options, logs and compiled twins stay there. Each source (a world file of the world directory)
// is loaded as a new game loads it, compiled by the game's own compile (outdoors with -OUTDOOR)
// and saved with its spatial tree as the compiled world file, which is then written into the
// installation's world directory. Ends with 0 when every level was written, else with 1.
//
// -MATERIALS names an archive of the world directory holding "count" materials ("material0" ...):
// what a 3D Studio file cannot say of a material (its group: a water surface) is made first, and
// the level meshes that name the material share it.
#include "game/shell/oGameManager.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMaterial.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "tests/support/installation_copy.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct tLevel {
    std::string source, compiled;
};

int Usage() {
    std::fprintf(stderr, "usage: korvad_compile_levels <installation> <scratch directory> [-OUTDOOR] "
                         "<source world>=<compiled world> ...\n");
    return 2;
}

// The world file of the world directory as a host path of that installation.
std::filesystem::path WorldPath(const std::filesystem::path& installation, const std::string& world) {
    std::string relative = world;
    for (char& c : relative)
        if (c == '\\') c = '/';
    return installation / "data" / "worlds" / relative;
}

// The materials of the archive, one reference each; false (with the cause) on anything else in it.
bool KeepMaterials(const std::string& file, std::vector<zCMaterial*>& kept) {
    const zSTRING path = zSTRING("\\data\\worlds\\") + zSTRING(file.c_str());
    zCArchiver* arc = zFILE_FILE(path).Exists() ? zarcFactory.CreateArchiverRead(path) : nullptr;
    if (!arc) {
        std::fprintf(stderr, "korvad_compile_levels: the materials %s do not read\n", file.c_str());
        return false;
    }
    int count = -1;
    arc->ReadInt("count", count);
    bool ok = count >= 0 && count <= 1000;
    for (int i = 0; ok && i < count; ++i) {
        auto* material = arc->ReadObjectAs<zCMaterial>(zSTRING("material") + zSTRING(i));
        if (!material) {
            ok = false;
            break;
        }
        kept.push_back(material);
    }
    ok = arc->Close() && ok;
    arc->Release();
    if (!ok) std::fprintf(stderr, "korvad_compile_levels: %s holds no list of materials\n", file.c_str());
    return ok;
}

bool CompileLevel(const tLevel& level) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    if (!world) return false;
    world->DisposeWorld();
    if (!world->LoadWorld(zSTRING(level.source.c_str()), zCWorld::zWLD_LOAD_GAME_NEWLEVEL)) {
        std::fprintf(stderr, "korvad_compile_levels: %s did not load\n", level.source.c_str());
        return false;
    }
    if (world->compiled) {
        std::fprintf(stderr, "korvad_compile_levels: %s is compiled already\n", level.source.c_str());
        world->DisposeWorld();
        return false;
    }
    ogame->CompileWorld();
    const int saved = world->compiled && world->SaveWorld(zSTRING(level.compiled.c_str()),
                                                          zCWorld::zWLD_SAVE_LEVEL_WITH_TREE, 1, 0);
    world->DisposeWorld();
    if (!saved) std::fprintf(stderr, "korvad_compile_levels: %s was not written\n", level.compiled.c_str());
    return saved != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::filesystem::path installation = std::filesystem::absolute(argv[1]);
    const std::filesystem::path scratch = std::filesystem::absolute(argv[2]);
    std::string switches = " -ZNOSOUND -ZNOMUSIC -ZNOFASTEXIT -NOMENU";
    std::vector<tLevel> levels;
    std::string materials;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        if (arg.rfind("-MATERIALS=", 0) == 0) {
            materials = arg.substr(11);
        } else if (!arg.empty() && arg[0] == '-') {
            switches += " " + arg;
        } else if (eq != std::string::npos && eq > 0 && eq + 1 < arg.size()) {
            levels.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
        } else {
            return Usage();
        }
    }
    if (levels.empty() || !std::filesystem::is_directory(installation)) return Usage();

    // a fresh copy: nothing of earlier runs (options, saves, compiled twins) takes part
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    testsupport::CopyInstallation(installation, scratch);
    std::filesystem::create_directories(scratch / "system");
    {
        // no logo videos; nothing of the run is worth keeping
        std::ofstream options(scratch / "system" / "korvad.ini");
        options << "[GAME]\nplayLogoVideos=0\n";
    }
    zFILE::SetRootDirectory(zSTRING(scratch.string().c_str()));
    sysCommandLine = zSTRING(switches.c_str());
    CGameManager* manager = zProgram_StartUp();
    if (!manager) {
        std::fprintf(stderr, "korvad_compile_levels: the installation %s did not start\n", argv[1]);
        return 1;
    }
    std::vector<zCMaterial*> kept;
    bool ok = materials.empty() || KeepMaterials(materials, kept);
    std::vector<std::string> compiled(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!CompileLevel(levels[i])) {
            ok = false;
            continue;
        }
        std::ifstream in(WorldPath(scratch, levels[i].compiled), std::ios::binary);
        compiled[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (zCMaterial* material : kept)
        material->Release();
    zProgram_ShutDown(manager);
    zerr.Shutdown();
    // into the installation, each file whole or not at all
    zFILE::SetRootDirectory(zSTRING(installation.string().c_str()));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (compiled[i].empty()) continue;
        const zSTRING name = zSTRING("\\data\\worlds\\") + zSTRING(levels[i].compiled.c_str());
        if (!zFILE::WriteReplacing(name, compiled[i].data(), compiled[i].size())) {
            std::fprintf(stderr, "korvad_compile_levels: %s could not be written\n",
                         levels[i].compiled.c_str());
            ok = false;
            continue;
        }
        std::printf("korvad_compile_levels: %s -> %s (%zu bytes)\n", levels[i].source.c_str(),
                    WorldPath(installation, levels[i].compiled).string().c_str(), compiled[i].size());
    }
    return ok ? 0 : 1;
}
