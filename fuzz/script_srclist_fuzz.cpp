// Source lists (".SRC") through the compiler over the fixture script set, then linked.
#include "fuzz/fuzz_support.h"

#include "engine/script/zParser.h"

#include <filesystem>

#ifndef KORVAD_SOURCE_DIR
#error "KORVAD_SOURCE_DIR names the source tree"
#endif

// Writes the input beside a tree of fixture scripts copied once per process, then parses and links
// it with a parser made anew for each call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static const bool copied = [] {
        std::error_code ec;
        // The overload taking ec reports a failed copy there instead of throwing, so the run goes
        // on with whatever was copied.
        std::filesystem::copy(
            std::string(KORVAD_SOURCE_DIR) + "/tests/engine/script/data/compiler",
            fuzzsupport::Root() + "/SCRIPTS",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
        return true;
    }();
    (void)copied;
    fuzzsupport::WriteHost("SCRIPTS/FUZZ.SRC", data, size);
    zCParser::enableParsing = 1;
    zCParser parser;
    parser.SetStopOnError(0);
    parser.EnableDatSave(0);
    parser.Parse("FUZZ.SRC");
    parser.CreatePCode();
    return 0;
}
