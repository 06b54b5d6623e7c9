// Compiled model animations (".MAN") from DIR_COMPILED_ANIMS against a four-node skeleton.
#include "fuzz/fuzz_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCModelPrototype* skeleton = fuzzsupport::Skeleton("FUZZ");
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MAN", data, size);
    auto* ani = new zCModelAni;
    ani->LoadMAN("FUZZ.MAN", skeleton, "");
    ani->Release();
    return 0;
}
