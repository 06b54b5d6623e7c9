#pragma once
// The demo's animation sources in a scratch installation of their own, with the loaders that
// import and convert them: what a bench of animated characters starts from.
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelImportASC.h"
#include "engine/mesh/zVisual.h"

#include <filesystem>
#include <string>

namespace korvad_bench {

// Copies the demo's .ASC and .MDS files under the temporary directory's name and makes it the
// root; logging off. Sets zoptions (kept to the end of the process).
inline void InstallDemoAnims(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / name;
    fs::create_directories(root / "ANIMS" / "_COMPILED");
    for (const auto& e : fs::directory_iterator(fs::path(KORVAD_SOURCE_DIR) / "demo/data/anims")) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ASC" || ext == ".MDS")
            fs::copy_file(e.path(), root / "ANIMS" / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    zerr.SetFilterLevel(-1);
    zFILE::SetRootDirectory(zSTRING(root.string().c_str()));
    zoptions = new zCOption();
    zoptions->SetDirString(DIR_ANIMS, "\\ANIMS\\");
    zoptions->SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
    zCModelImportASC::S_InstallLoaders();
    zCProgMeshProto::InitProgMeshProto();
    zCVisual::InitVisualSystem();
}

} // namespace korvad_bench
