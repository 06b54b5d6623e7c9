// Compiled progressive meshes (".MRM") from DIR_COMPILED_MESHES into a fresh mesh.
#include "fuzz/fuzz_support.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zProgMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("COMPILED/FUZZ.MRM", data, size);
    zCFileBIN file("\\COMPILED\\FUZZ.MRM");
    if (!file.BinOpen()) return 0;
    auto* mesh = new zCProgMeshProto;
    mesh->Load(file);
    file.BinClose();
    mesh->Release();
    return 0;
}
