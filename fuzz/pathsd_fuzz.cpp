// The directory table "paths.d": read, then every directory asked for.
#include "fuzz/fuzz_support.h"

#include "engine/base/zoption.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("PATHS.D", data, size);
    zCOption opt;
    opt.ReadDirectoryTable("\\PATHS.D");
    for (int i = 0; i < DIR_MAX; ++i)
        opt.GetDirString(i);
    opt.GetDirString(zSTRING("DIR_TOOLS"));
    return 0;
}
