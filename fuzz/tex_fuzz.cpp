// Compiled textures ("-C.TEX") through the internal file format into a converter.
#include "fuzz/fuzz_support.h"

#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("TEXTURES/_COMPILED/FUZZ-C.TEX", data, size);
    zCTexConGeneric texture;
    zCTextureFileFormatInternal* format = new zCTextureFileFormatInternal;
    format->LoadTexture(zSTRING("FUZZ-C.TEX"), &texture);
    format->Release();
    return 0;
}
