// Compiled ASCII models (".MDL": hierarchy and mesh library in one file) through the ASCII
// model loader, which falls back to the (missing) source when the file is refused.
#include "fuzz/fuzz_support.h"

#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zCModelImportASC::S_InstallLoaders();
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MDL", data, size);
    auto* proto = new zCModelPrototype;
    zCModelImportASC::LoadModelASC(proto, "FUZZ.ASC");
    proto->Release();
    return 0;
}
