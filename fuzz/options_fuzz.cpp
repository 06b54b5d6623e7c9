// The options file: read, a few typed reads, written back beside it.
#include "fuzz/fuzz_support.h"

#include "engine/base/zoption.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SYSTEM/FUZZ.INI", data, size);
    zCOption opt;
    if (opt.Load("\\SYSTEM\\FUZZ.INI")) {
        opt.ReadInt(zOPT_SEC_INTERNAL, "gameStart", 0);
        opt.ReadReal(zOPT_SEC_VIDEO, "zVidBrightness", 0.5f);
        opt.ReadString(zOPT_SEC_INTERNAL, "gameScript", "korvad.dat");
        void* raw = nullptr;
        // A count above zero means raw points to an array the caller must free; the cast is needed
        // because delete[] cannot work on a void pointer.
        if (opt.ReadRaw(zOPT_SEC_KEYS, "keyAction", raw) > 0) delete[] static_cast<unsigned char*>(raw);
        // Set before Save, so the writer handles an entry made in code besides those the input
        // supplied.
        opt.WriteInt(zOPT_SEC_ENGINE, "zFuzzed", 1);
        opt.Save("\\SYSTEM\\FUZZOUT.INI");
    }
    return 0;
}
