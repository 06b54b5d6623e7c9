// Pictures (Targa and PCX) into the display format, at 16 and at 32 bits a pixel.
#include "fuzz/fuzz_support.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/ui/zGfx.h"

// The same bytes go to disk under both names before anything loads, so one input meets each
// extension in both pixel layouts, four loads in all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("FUZZ.TGA", data, size);
    fuzzsupport::WriteHost("FUZZ.PCX", data, size);
    for (int bpp : {16, 32}) {
        // The layout is set before the loads that depend on it: at 16 bits red takes bits 11 to
        // 15, green 5 to 10, blue 0 to 4.
        VideoBPP = bpp;
        if (bpp == 16)
            VideoRSize = 5, VideoGSize = 6, VideoBSize = 5, VideoRPos = 11, VideoGPos = 5, VideoBPos = 0;
        else
            VideoRSize = VideoGSize = VideoBSize = 8, VideoRPos = 16, VideoGPos = 8, VideoBPos = 0;
        for (const char* name : {"\\FUZZ.TGA", "\\FUZZ.PCX"}) {
            zCGfx* gfx = new zCGfx(name);
            delete gfx;
        }
    }
    return 0;
}
