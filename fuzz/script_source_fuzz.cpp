// Script files (".D") through the compiler: parsed, then linked into code (no compiled file).
#include "fuzz/fuzz_support.h"

#include "engine/script/zParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SCRIPTS/FUZZ.D", data, size);
    zCParser::enableParsing = 1;
    zCParser parser;
    parser.SetStopOnError(0);
    parser.EnableDatSave(0);
    // a script file is found in the current directory, as the program's source lists make it
    zoptions->ChangeDir(DIR_SCRIPTS);
    parser.Parse("FUZZ.D");
    parser.CreatePCode();
    return 0;
}
