// The save-slot header "saveinfo.sav": read by the save-game manager at start-up, shown, and
// written back into the slot.
#include "fuzz/fuzz_support.h"

#include "game/shell/oSavegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zoptions->SetDirString(DIR_SAVEGAMES, "\\SAVES\\");
    fuzzsupport::WriteHost("SAVES/savegame3/saveinfo.sav", data, size);
    oCSavegameManager man;
    man.Reinit();
    oCSavegameInfo* info = man.GetSavegame(3);
    info->GetGameTime();
    info->DoesSavegameExist();
    man.SetAndWriteSavegame(4, info);
    return 0;
}
