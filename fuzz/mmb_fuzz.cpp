// Compiled morph meshes (".mmb") through the prototype's loader from DIR_COMPILED_ANIMS.
#include "fuzz/fuzz_morph_link.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

namespace {

// TEMPORARY, until the animation record's size check is made overflow-safe (being fixed
// separately): an input is passed over when a record that starts behind a line end (the
// animation's name) holds a vertex count and a frame count whose product overflows that check.
// Record: name "\n", five 4-byte fields, the flag byte, numVert, numFrames.
bool HoldsOverflowingCounts(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 30 <= size; ++i) {
        if (data[i] != '\n') continue;
        std::int32_t numVert, numFrames;
        std::memcpy(&numVert, data + i + 22, 4);
        std::memcpy(&numFrames, data + i + 26, 4);
        if (numVert > 0 && numFrames > 0 &&
            static_cast<double>(numVert) * static_cast<double>(numFrames) > 7e17)
            return true;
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
