// The lens flare presets file "lensflare.yrv" through its own loader, in every encoding.
#include "fuzz/fuzz_support.h"

#include "engine/effects/zLensflare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    // the class must be linked in for the archive to find it
    static const zCClassDef* classes[] = {&zCLensFlareFX::classDef};
    (void)classes;
    zoptions->SetDirString(DIR_PRESETS, "\\DATA\\PRESETS\\");
    fuzzsupport::WriteHost("DATA/PRESETS/lensflare.yrv", data, size);
    zCLensFlareFX::LoadLensFlareScript();
    zCLensFlareFX::ReleaseLensFlareScript();
    return 0;
}
