// Font data files (".FNT" beside the font's texture in DIR_COMPILED_TEXTURES).
#include "fuzz/fuzz_support.h"

#include "engine/ui/zFonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCFont* font = nullptr;
    fuzzsupport::WriteHost("TEXTURES/_COMPILED/FUZZ.FNT", data, size);
    if (!font)
        font = new zCFont("FUZZ.TGA"); // the first input loads through the constructor
    else
        font->LoadFontData();
    return 0;
}
