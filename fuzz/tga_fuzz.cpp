// Targa images through the Targa file format into a converter.
#include "fuzz/fuzz_support.h"

#include "engine/render/zTexConvert.h"
#include "engine/render/zTexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("TEXTURES/FUZZ.TGA", data, size);
    zCTexConGeneric texture;
    zCTextureFileFormatTGA* format = new zCTextureFileFormatTGA;
    format->LoadTexture(zSTRING("\\TEXTURES\\FUZZ.TGA"), &texture);
    format->Release();
    return 0;
}
