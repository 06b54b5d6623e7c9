// The player statistics "log.sav" of a slot: read when the slot is loaded, written with the next
// save.
#include "fuzz/fuzz_support.h"

#include "game/shell/oPlayerStats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("SAVES/savegame1/log.sav", data, size);
    if (LogStatisticsRead("\\SAVES\\savegame1\\")) LogStatisticsWrite("\\SAVES\\savegame2\\");
    ClearLogStatistics();
    return 0;
}
