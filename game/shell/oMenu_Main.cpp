/*
 * Passes keys and the opening and closing of the screen to zCMenu; oCMenuSavegame calls these from
 * its overrides.
 */
#include "game/shell/oMenu_Main.h"

oCMenu_Main::oCMenu_Main(const zSTRING& name) : zCMenu(name) {}

oCMenu_Main::~oCMenu_Main() = default;

int oCMenu_Main::HandleEvent(int key) {
    return zCMenu::HandleEvent(key);
}

void oCMenu_Main::ScreenInit() {
    zCMenu::ScreenInit();
}

void oCMenu_Main::ScreenDone() {
    zCMenu::ScreenDone();
}
