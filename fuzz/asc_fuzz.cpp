// ASCII model exports (".ASC") through the importer: once as mesh and tree into a new
// prototype, then as an animation onto that prototype's tree.
#include "fuzz/fuzz_support.h"

#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zCModelImportASC::S_InstallLoaders();
    fuzzsupport::WriteHost("ANIMS/FUZZ.ASC", data, size);
    auto* proto = new zCModelPrototype;
    proto->SetModelProtoName("FUZZ");
    zCModelAni* ani = nullptr;
    zCModelImportASC::Load3DSMAXAsc(proto, ani, "FUZZ.ASC", "", 0, 0,
                                    zCModelImportASC::zASC_READ_MESH | zCModelImportASC::zASC_READ_TREE, -1);
    zCModelImportASC::Load3DSMAXAsc(proto, ani, "FUZZ.ASC", "S_FUZZ", 0, -1, zCModelImportASC::zASC_READ_ANI,
                                    10);
    proto->Release();
    return 0;
}
