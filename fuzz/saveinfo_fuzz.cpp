// The save-slot header "saveinfo.sav": read by the save-game manager at start-up, shown, and
// written back into the slot; and the same bytes as the global data of a slot without a header,
// whose header the manager makes from its state.
#include "fuzz/fuzz_support.h"

#include "game/shell/oSavegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
    fuzzsupport::WriteHost("SAVES/savegame3/saveinfo.sav", data, size);
    fuzzsupport::WriteHost("SAVES/savegame5/savehdr.sav", std::string("ARENA.YRV\n"));
    fuzzsupport::WriteHost("SAVES/savegame5/ARENA.sav", data, size);
    fuzzsupport::WriteHost("SAVES/savegame5/savedat.sav", data, size);
    oCSavegameManager man;
    man.Reinit();
    oCSavegameInfo* info = man.GetSavegame(3);
    info->GetGameTime();
    info->DoesSavegameExist();
    man.GetSavegame(5)->GetGameTime();
    man.SetAndWriteSavegame(4, info);
    return 0;
}
