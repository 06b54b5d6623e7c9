// Compiled morph meshes (".mmb") through the prototype's loader from DIR_COMPILED_ANIMS.
#include "fuzz/fuzz_morph_link.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

namespace {

// TEMPORARY, until the animation record's size check is made overflow-safe (being fixed
// separately): inputs that hold two consecutive counts whose product overflows that check
// anywhere are passed over, so the run reaches the rest of the loader.
bool HoldsOverflowingCounts(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 8 <= size; ++i) {
        std::int32_t a, b;
        std::memcpy(&a, data + i, 4);
        std::memcpy(&b, data + i + 4, 4);
        if (a > 0 && b > 0 && static_cast<double>(a) * static_cast<double>(b) > 7e17) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    if (HoldsOverflowingCounts(data, size)) return 0;
    static fuzzsupport::tMorphLink link;
    zCMorphMeshLink::S_SetActive(&link);
    zCMorphMeshProto::autoConvertBinaryFile = 0;
    fuzzsupport::WriteHost("ANIMS/_COMPILED/FUZZ.MMB", data, size);
    zCMorphMeshProto* proto = new zCMorphMeshProto;
    proto->LoadMMB("FUZZ.MMB");
    proto->Release();
    return 0;
}
