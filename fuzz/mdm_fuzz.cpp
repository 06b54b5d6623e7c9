// Compiled mesh libraries (".MDM") from DIR_COMPILED_ANIMS against a four-node skeleton.
#include "fuzz/fuzz_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCModelPrototype* skeleton = fuzzsupport::Skeleton("FUZZ");
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MDM", data, size);
    zCModelMeshLib* lib = nullptr;
    zCModelMeshLib::LoadMDM_Try("FUZZ.MDM", skeleton, nullptr, &lib);
    if (lib) lib->Release();
    return 0;
}
