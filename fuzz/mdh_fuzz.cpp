// Compiled model hierarchies (".MDH") from DIR_COMPILED_ANIMS into a fresh prototype.
#include "fuzz/fuzz_support.h"

#include "engine/model/zModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MDH", data, size);
    auto* p = new zCModelPrototype;
    p->SetModelProtoName("FUZZ");
    p->LoadMDH("FUZZ.MDH");
    p->Release();
    return 0;
}
