// Compiled script files (".DAT") through the parser's loader from the compiled-scripts directory.
#include "fuzz/fuzz_support.h"

#include "engine/script/zParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SCRIPTS/_COMPILED/FUZZ.DAT", data, size);
    zCParser parser;
    parser.SetStopOnError(0);
    parser.LoadDat("FUZZ.DAT");
    return 0;
}
