/*
 * Ties the saved-game headers to the slot items of a script menu while its screen is open.
 * ScreenInit copies titles onto the items and fetches the display items; HandleEvent lets the base
 * handle a key, then follows the cursor, and HandleSlotChange refreshes the details when the slot
 * differs. ScreenDone copies the item texts back and gives the display items up. These steps share
 * shownInstead, which tells a placeholder from a real title.
 */
#include "game/shell/oMenuSavegame.h"

#include "game/shell/oSavegame.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item.h"

#include <cctype>
#include <cstdlib>

const char* const oCMenuSavegame::kIncompatibleText = "xxx";
const char* const oCMenuSavegame::kNoTitleText = "???";

oCMenuSavegame::oCMenuSavegame(const zSTRING& name, oTMenuSavegameMode m) : oCMenu_Main(name), mode(m) {}

oCMenuSavegame::~oCMenuSavegame() {
    // the base destructor would only run the base's screen clean-up
    ScreenDone();
    ReleaseDisplayItems();
}

int oCMenuSavegame::GetMenuItemSlotNr(const zCMenuItem* item) {
    return item ? GetSlotNrOfName(item->GetName()) : -1;
}

int oCMenuSavegame::GetSlotNrOfName(const zSTRING& name) {
    const int pos = name.Search(0, "_SLOT");
    // The tag needs at least one character before it, so a name that begins with it is refused as
    // well. In "MENUITEM_SAVE_SLOT12" pos is 13 and reading starts at 18, on "12".
    if (pos < 1) return -1;
    // atol's reading, bounded so that a long run of digits cannot overflow
    const char* p = name.ToChar() + pos + 5;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Digits stop counting once value has reached 1000, so it stays below 10000: "12345" ends
        // as 1234, which the range check below still refuses.
        if (value < 1000) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) value = -value;
    // This range also keeps shownInstead[slot] inside its 21 elements wherever a caller has ruled
    // out -1.
    return value >= SAVEGAME_SLOT_QUICK && value <= SAVEGAME_SLOT_MAX ? static_cast<int>(value) : -1;
}

// ScreenDone leaves selectedSlot alone, so the choice can still be read after the screen has
// closed.
int oCMenuSavegame::GetSelectedSlot() {
    return selectedSlot;
}

void oCMenuSavegame::Activate() {
    zCMenu::Activate();
}

int oCMenuSavegame::HandleSelAction(zTMenuItemSelAction action, const zSTRING& argument, zCMenuItem* item) {
    // GetByName hands over a reference; it is held until a cancelled edit has been dealt with and
    // then released.
    zCMenuItem* target = action == SEL_ACTION_STARTITEM ? zCMenuItem::GetByName(argument) : nullptr;
    const int slot = GetMenuItemSlotNr(target);
    // The slot test must come first: a null target gives -1, which stops both the array access and
    // the call on target.
    const bool standIn =
        slot >= 0 && !shownInstead[slot].IsEmpty() && target->GetText(0) == shownInstead[slot];
    if (standIn) target->SetText(zSTRING(), 0, 0);
    const int result = oCMenu_Main::HandleSelAction(action, argument, item);
    if (standIn && target->HasBeenCanceled()) target->SetText(shownInstead[slot], 0, 1);
    if (target) target->Release();
    return result;
}

int oCMenuSavegame::HandleEvent(int key) {
    const int before = selectedSlot;
    const int result = oCMenu_Main::HandleEvent(key);
    // When the cursor is on no valid item, the last slot stays selected and no refresh follows.
    if (items.IsValidIndex(m_mainSel)) {
        selectedIndex = m_mainSel;
        selectedSlot = GetMenuItemSlotNr(items[m_mainSel]);
    }
    if (selectedSlot != before) HandleSlotChange(before);
    return result;
}

void oCMenuSavegame::HandleSlotChange(int /*previousSlot*/) {
    oCSavegameInfo* info = savegameManager ? savegameManager->GetSavegame(selectedSlot) : nullptr;
    // Without a header the display items keep the texts and picture they had before.
    if (!info) return;
    const bool usable = !info->notCompatible;
    if (playTimeItem) {
        const int hours = info->playTimeSeconds / 3600;
        // Minutes are what is left after whole hours: 7500 seconds give 2 hours and 125 - 120 = 5
        // minutes, shown as "2h 5min". Leftover seconds are dropped.
        const int minutes = info->playTimeSeconds / 60 - hours * 60;
        playTimeItem->SetText(zSTRING(hours) + "h " + zSTRING(minutes) + "min", 0, 0);
    }
    if (levelNameItem) {
        zSTRING text;
        if (usable) {
            text = info->worldName;
            text.UpperFirstLowerRest();
        }
        // A save from another version gets its number after the level name. A negative part ends
        // the number: 1, 30, 0, -1 gives " (1.30.0)", and a negative versionPoint leaves
        // versionInt out too.
        if (usable && !text.IsEmpty() && !info->IsCurrentVersion()) {
            text += " (" + zSTRING(info->versionMajor) + "." + zSTRING(info->versionMinor);
            if (info->versionPoint >= 0) {
                text += "." + zSTRING(info->versionPoint);
                if (info->versionInt >= 0) text += "." + zSTRING(info->versionInt);
            }
            text += ")";
        }
        levelNameItem->SetText(text, 0, 1);
    }
    if (gameTimeItem) gameTimeItem->SetText(usable ? info->GetGameTime() : zSTRING(), 0, 1);
    if (dateTimeItem) dateTimeItem->SetText(usable ? info->saveDate : zSTRING(), 0, 1);
    if (thumbPicItem) {
        // Thumbnails are fetched on demand, when a slot is first shown, because closing the menu
        // drops them.
        if (!usable || !info->thumbPic) info->ReloadResources();
        thumbPicItem->InsertBack(usable ? info->thumbPic : nullptr);
    }
}

void oCMenuSavegame::ScreenInit() {
    if (screenOpen) return;
    zERR_MESSAGE(5, zERR_BEGIN, "B: MSG: Initializing Savegame-Menu");
    oCMenu_Main::ScreenInit();
    // References left from an earlier opening are given back before the pointers are overwritten
    // below.
    ReleaseDisplayItems();
    playTimeItem = zCMenuItem::GetByName("MENUITEM_LOADSAVE_PLAYTIME_VALUE");
    dateTimeItem = zCMenuItem::GetByName("MENUITEM_LOADSAVE_DATETIME_VALUE");
    levelNameItem = zCMenuItem::GetByName("MENUITEM_LOADSAVE_LEVELNAME_VALUE");
    gameTimeItem = zCMenuItem::GetByName("MENUITEM_LOADSAVE_GAMETIME_VALUE");
    thumbPicItem = zCMenuItem::GetByName("MENUITEM_LOADSAVE_THUMBPIC");
    for (zSTRING& s : shownInstead)
        s.Clear();
    for (zCMenuItem* item : items) {
        zERR_MESSAGE(6, 0, "B: MSG: Get " + item->GetName());
        const int slot = GetMenuItemSlotNr(item);
        if (slot < 0) continue;
        oCSavegameInfo* info = savegameManager ? savegameManager->GetSavegame(slot) : nullptr;
        if (!info) continue;
        zERR_MESSAGE(5, 0, "B: MSG: Savegame " + zSTRING(slot) + " found: " + info->title);
        zSTRING text = info->notCompatible ? zSTRING(kIncompatibleText) : info->title;
        if (text.IsEmpty()) text = kNoTitleText;
        // The quick slot's item keeps its own text. Nothing is remembered for it, so ScreenDone
        // takes that text as the title.
        if (slot != SAVEGAME_SLOT_QUICK) {
            if (info->notCompatible || info->title.IsEmpty()) shownInstead[slot] = text;
            item->SetText(text, 0, 1);
        }
        // Items whose slot has no header skip this and keep the state they had.
        item->SetIsDisabled(0);
        item->SetIsSelectable(1);
    }
    selectedIndex = items.IsValidIndex(m_mainSel) ? m_mainSel : -1;
    selectedSlot = items.IsValidIndex(m_mainSel) ? GetMenuItemSlotNr(items[m_mainSel]) : -1;
    // HandleEvent reports a slot only when it differs from the one before, so the first one has to
    // be shown here.
    HandleSlotChange(-1);
    zERR_MESSAGE(5, zERR_END, "");
}

void oCMenuSavegame::ScreenDone() {
    if (!screenOpen) return;
    zERR_MESSAGE(5, zERR_BEGIN, "B: MSG: Closing Savegame-Menu");
    for (zCMenuItem* item : items) {
        zERR_MESSAGE(6, 0, "B: MSG: Set " + item->GetName());
        const int slot = GetMenuItemSlotNr(item);
        if (slot < 0) continue;
        oCSavegameInfo* info = savegameManager ? savegameManager->GetSavegame(slot) : nullptr;
        if (!info) continue;
        const zSTRING text = item->GetText(0);
        // a stand-in text shown at opening is no title: a later save would store it
        if (!shownInstead[slot].IsEmpty() && text == shownInstead[slot]) continue;
        info->title = text;
        zERR_MESSAGE(5, 0, "B: MSG: Savegame " + zSTRING(slot) + ": " + info->title);
    }
    // the picture item's reference would keep the thumbnail alive
    if (thumbPicItem) {
        // The item goes back to its script picture, or to none, before CleanResources runs below.
        if (thumbPicItem->script.backgroundPicture.IsEmpty())
            thumbPicItem->InsertBack(static_cast<zCTexture*>(nullptr));
        else
            thumbPicItem->InsertBack(thumbPicItem->script.backgroundPicture);
    }
    oCMenu_Main::ScreenDone();
    if (savegameManager) savegameManager->CleanResources();
    ReleaseDisplayItems();
    // Keys still waiting are dropped so that they do not act on whatever reads input next.
    if (zinput) zinput->ClearKeyBuffer();
    zERR_MESSAGE(5, zERR_END, "");
}

void oCMenuSavegame::ReleaseDisplayItems() {
    // The list holds the addresses of the members, so clearing through it reaches the fields
    // themselves and a second call finds only nulls.
    for (zCMenuItem** item : {&playTimeItem, &dateTimeItem, &levelNameItem, &gameTimeItem, &thumbPicItem}) {
        if (*item) (*item)->Release();
        *item = nullptr;
    }
}
