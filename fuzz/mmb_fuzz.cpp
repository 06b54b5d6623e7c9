// Compiled morph meshes (".mmb") through the prototype's loader from DIR_COMPILED_ANIMS.
#include "fuzz/fuzz_morph_link.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    // Static, so the address handed to Install stays valid for later inputs too.
    static fuzzsupport::tMorphLink link;
    fuzzsupport::tMorphLink::Install(&link);
    zCMorphMeshProto::autoConvertBinaryFile = 0;
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MMB", data, size);
    zCMorphMeshProto* proto = new zCMorphMeshProto;
    // No result is checked here, so refused and accepted files alike go on to Release.
    proto->LoadMMB("FUZZ.MMB");
    proto->Release();
    return 0;
}
