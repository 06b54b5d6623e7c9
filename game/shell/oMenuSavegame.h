#pragma once
// The save and load menus: script menus ("MENU_SAVEGAME_SAVE", "MENU_SAVEGAME_LOAD") whose slot
// items are found by "_SLOT<n>" in their names. While open they show the header of the slot
// under the cursor in the five "MENUITEM_LOADSAVE_..." items and every slot's title on its
// item; on closing the item texts go back into the headers as titles (the display texts "xxx"
// and "???" excepted) and the thumbnails are dropped. Main thread only.
#include "game/shell/oMenu_Main.h"

class oCSavegameManager;
class zCMenuItem;

enum oTMenuSavegameMode { SAVEGAME_MODE_SAVE = 0, SAVEGAME_MODE_LOAD = 1 };

class oCMenuSavegame : public oCMenu_Main {
public:
    oCMenuSavegame(const zSTRING& name, oTMenuSavegameMode mode);
    // Closes the screen (display items given back) first.
    ~oCMenuSavegame() override;

    // The menu's key handling; then follows the cursor and shows a newly selected slot.
    int HandleEvent(int key) override;
    void Activate() override;
    // Typing into a slot that shows a stand-in text ("xxx", "???") starts from an empty line, and
    // a cancelled edit shows the stand-in again.
    int HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item) override;
    // Shows the header of selectedSlot in the display items.
    virtual void HandleSlotChange(int previousSlot);
    // The slot under the cursor when the menu closed, -1 for none. The game manager reads it.
    virtual int GetSelectedSlot();

    // Not owned; set before the menu runs.
    void SetSavegameManager(oCSavegameManager* manager) { savegameManager = manager; }
    oTMenuSavegameMode GetMode() const { return mode; }

    // The slot of an item named with "_SLOT<n>" after its first character (n read as atol reads
    // it; no digits give 0), 0..20; -1 for any other item and for null.
    static int GetMenuItemSlotNr(const zCMenuItem* item);
    // The same for an item name.
    static int GetSlotNrOfName(const zSTRING& name);

    // The display texts of a header that has no title of its own to show.
    static const char* const kIncompatibleText; // "xxx"
    static const char* const kNoTitleText;      // "???"

protected:
    void ScreenInit() override;
    void ScreenDone() override;

    oTMenuSavegameMode mode;
    oCSavegameManager* savegameManager = nullptr;
    int selectedSlot = -1;
    int selectedIndex = -1;
    zCMenuItem* playTimeItem = nullptr;
    zCMenuItem* dateTimeItem = nullptr;
    zCMenuItem* levelNameItem = nullptr;
    zCMenuItem* gameTimeItem = nullptr;
    zCMenuItem* thumbPicItem = nullptr;

private:
    void ReleaseDisplayItems();
    // Per slot: the display text shown at opening when it stood in for the title ("" else).
    zSTRING shownInstead[21];
};
