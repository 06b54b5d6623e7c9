// 3D Studio files through the importer into a fresh mesh.
#include "fuzz/fuzz_support.h"

#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("MESHES/FUZZ.3DS", data, size);
    zCMesh* mesh = new zCMesh;
    zCFile3DS importer;
    importer.Load3DS("\\MESHES\\FUZZ.3DS", mesh);
    mesh->Release();
    return 0;
}
