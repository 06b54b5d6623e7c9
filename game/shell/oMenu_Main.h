#pragma once
// oCMenu_Main: the game's base of its native menus over script menus. It adds nothing yet to the
// menu system's behaviour; the save and load menus derive from it. Main thread only.
#include "engine/ui/zMenu.h"

class oCMenu_Main : public zCMenu {
public:
    // The script menu of that name (registered; kept on Release, its creator deletes it).
    explicit oCMenu_Main(const zSTRING& name);
    ~oCMenu_Main() override;
    // The menu system's key handling, which consumes every key.
    int HandleEvent(int key) override;

protected:
    void ScreenInit() override;
    void ScreenDone() override;
};
