// Compiled meshes (".MSH") in both storage forms into a fresh mesh.
#include "fuzz/fuzz_support.h"

#include "engine/mesh/zMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("COMPILED/FUZZ.MSH", data, size);
    for (int packed = 0; packed < 2; ++packed) {
        zCMesh* mesh = new zCMesh;
        mesh->LoadMSH("FUZZ.MSH", packed);
        mesh->Release();
    }
    return 0;
}
