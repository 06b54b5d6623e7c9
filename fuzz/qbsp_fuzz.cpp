// Quake levels through the importer into a fresh mesh (no world).
#include "fuzz/fuzz_support.h"

#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("MESHES/FUZZ.BSP", data, size);
    zCMesh* mesh = new zCMesh;
    {
        zCFileQuakeBSP importer;
        importer.LoadQuakeBSP("FUZZ.BSP", mesh, nullptr);
    }
    mesh->Release();
    return 0;
}
