/*
 * Lets the player rebind controls. Two user strings of each binding item hold the names shown,
 * while [KEYS] holds the matching codes: InitText turns codes into names, and StoreBinding turns
 * names back into codes and rebinds the input. A "RUN" command goes through ExecCommand and
 * FindBindingItem to RunBinding, which blocks in WaitForKey until a key arrives. Delete stores an
 * empty entry, which Leave removes later.
 */
#include "game/shell/oMenu_ChgKeys.h"

#include "engine/window/zWin32.h"
#include "engine/base/zoption.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item.h"

#include <cstdint>

namespace {

enum : unsigned short { KEY_ESC = 0x01, KEY_RET = 0x1C, KEY_DEL = 0xD3 };

zSTRING& First(zCMenuItem* item) {
    return item->script.extraStrings[0];
}
zSTRING& Second(zCMenuItem* item) {
    return item->script.extraStrings[1];
}

bool IsCommandItem(const zCMenuItem* item) {
    return item && item->GetSelActionType(0) == SEL_ACTION_EXECCOMMANDS;
}

} // namespace

oCMenu_ChgKeys::oCMenu_ChgKeys(const zSTRING& menuName) : zCMenu(menuName) {}

oCMenu_ChgKeys::~oCMenu_ChgKeys() = default;

zSTRING oCMenu_ChgKeys::BindingText(const zSTRING& first, const zSTRING& second) {
    if (second.IsEmpty()) return first;
    return first + ", " + second;
}

bool oCMenu_ChgKeys::IsBindingItem(const zCMenuItem* item) {
    // an item of another section (a choice on the page, such as the keyboard's) binds no key
    if (!item || item->script.optionKey.IsEmpty()) return false;
    // Upper-casing a copy makes the comparison ignore case without touching the item's script
    // data.
    zSTRING section = item->script.optionSection;
    section.Upper();
    return section.IsEmpty() || section == zOPT_SEC_KEYS;
}

zCMenuItem* oCMenu_ChgKeys::FindBindingItem(const zSTRING& itemName) const {
    if (itemName.IsEmpty()) return nullptr;
    for (zCMenuItem* item : items)
        if (IsBindingItem(item) && item->GetName() == itemName) return item;
    // an item of another menu page that binds a key
    zCMenuItem* item = zCMenuItem::GetByName(itemName);
    if (!item) return nullptr;
    // The reference is given back at once, so the result is borrowed on both paths and callers do
    // not release it.
    item->Release();
    return IsBindingItem(item) ? item : nullptr;
}

void oCMenu_ChgKeys::InitText() {
    for (zCMenuItem* item : items) {
        if (!IsBindingItem(item)) continue;
        First(item).Clear();
        Second(item).Clear();
        void* raw = nullptr;
        // ReadRaw passes a buffer to the caller, which is deleted below. With no options or no
        // entry, raw stays null, the loop does not run and deleting null does nothing.
        const int bytes = zoptions ? zoptions->ReadRaw(zOPT_SEC_KEYS, item->script.optionKey, raw) : 0;
        const auto* b = static_cast<const unsigned char*>(raw);
        // values beyond the second are not shown; the next binding rewrites the entry
        for (int v = 0; v < 2 && 2 * v + 1 < bytes; ++v) {
            // Each value is two bytes, low byte first: 0x1E 0x00 reads as 0x001E. The loop needs
            // both bytes, so an entry of three bytes yields one value.
            const unsigned short value = static_cast<unsigned short>(b[2 * v] | (b[2 * v + 1] << 8));
            (v == 0 ? First(item) : Second(item)) = zCInput::GetNameByControlValue(value);
        }
        delete[] static_cast<unsigned char*>(raw);
        item->SetText(BindingText(First(item), Second(item)), 0, 0);
    }
}

void oCMenu_ChgKeys::ScreenInit() {
    if (screenOpen) return;
    // Reading the stored entries at every opening also brings back bindings that
    // TakeAwayFromOthers had removed from the display only.
    InitText();
    zCMenu::ScreenInit();
}

// Runs a small loop of its own, since the menu loop stands still meanwhile: it pumps messages,
// reads input and keeps drawing the active menu.
unsigned short oCMenu_ChgKeys::WaitForKey() {
    for (;;) {
        if (zCMenu::PumpMessages) zCMenu::PumpMessages();
        // Without input, or when the program is quitting, Escape is returned, which RunBinding
        // takes as a cancel; otherwise the loop could not end.
        if (!zinput || sysQuitRequested()) return KEY_ESC;
        zinput->ProcessInputEvents();
        if (zCMenu* active = zCMenu::GetActive()) active->Render();
        const unsigned short key = zinput->GetKey(1, 1);
        // The bit 0x8000 marks a release. Return is skipped too, so it cannot be bound.
        if (key == 0 || (key & 0x8000) || key == KEY_RET) continue;
        if (key == KEY_ESC || !zCInput::GetNameByControlValue(key).IsEmpty()) return key;
    }
}

void oCMenu_ChgKeys::StoreBinding(zCMenuItem* item) {
    unsigned char bytes[4];
    int size = 0;
    // Empty names are left out, so the codes lie packed from the start: two names give 4 bytes,
    // one gives 2, none gives an empty entry.
    for (const zSTRING* n : {&First(item), &Second(item)}) {
        if (n->IsEmpty()) continue;
        const unsigned short value = zCInput::GetControlValueByName(*n);
        bytes[size++] = static_cast<unsigned char>(value & 0xFF);
        bytes[size++] = static_cast<unsigned char>(value >> 8);
    }
    if (zoptions) zoptions->WriteRaw(zOPT_SEC_KEYS, item->script.optionKey, bytes, size);
    if (zinput) zinput->BindKeys(0);
}

void oCMenu_ChgKeys::TakeAwayFromOthers(zCMenuItem* item, const zSTRING& control) {
    // only the display changes: the stored entries stay until the menu is visited again
    for (zCMenuItem* other : items) {
        if (other == item || !IsBindingItem(other)) continue;
        zSTRING text;
        if (Second(other) == control) {
            Second(other).Clear();
            text = First(other);
        } else if (First(other) == control) {
            if (!Second(other).IsEmpty()) {
                First(other) = Second(other);
                Second(other).Clear();
                text = First(other);
            } else {
                First(other).Clear();
                text = "???";
            }
        } else {
            continue;
        }
        other->SetText(text, 0, 0);
        other->Draw();
    }
}

void oCMenu_ChgKeys::RunBinding(zCMenuItem* item) {
    item->SetIsActive(1);
    const unsigned short key = WaitForKey();
    // Keys pressed during the wait must not reach the menu as commands afterwards.
    if (zinput) zinput->ClearKeyBuffer();
    if (key != KEY_ESC) {
        const zSTRING control = zCInput::GetNameByControlValue(key);
        // Choosing a control the item already has changes nothing and writes nothing.
        if (control != First(item) && control != Second(item)) {
            if (First(item).IsEmpty()) {
                First(item) = control;
            } else if (Second(item).IsEmpty()) {
                Second(item) = control;
            } else {
                // of two bindings the older one goes
                First(item) = Second(item);
                Second(item) = control;
            }
            item->SetText(BindingText(First(item), Second(item)), 0, 0);
            item->Draw();
            TakeAwayFromOthers(item, control);
            StoreBinding(item);
        }
    }
    item->SetIsActive(0);
}

void oCMenu_ChgKeys::Reset(int set) {
    // The order matters: old entries go first, BindKeys then applies the chosen default set, and
    // InitText shows what is stored after that. Only entries of items on this page are removed.
    for (zCMenuItem* item : items)
        if (IsBindingItem(item) && zoptions) zoptions->RemoveEntry(zOPT_SEC_KEYS, item->script.optionKey);
    if (zinput) zinput->BindKeys(set);
    InitText();
    for (zCMenuItem* item : items)
        if (IsBindingItem(item)) item->Draw();
}

int oCMenu_ChgKeys::ExecCommand(const zSTRING& command) {
    const zSTRING word = command.PickWord(1, " ", zSTR_SKIP);
    if (word == "RUN") {
        if (zCMenuItem* item = FindBindingItem(command.PickWord(2, " ", zSTR_SKIP))) RunBinding(item);
    } else if (word == "SETDEFAULT") {
        Reset(0);
    } else if (word == "SETALTERNATIVE") {
        Reset(1);
    }
    return 1;
}

int oCMenu_ChgKeys::HandleEvent(int key) {
    const int result = zCMenu::HandleEvent(key);
    if (key != KEY_DEL) return result;
    zCMenuItem* selected = GetActiveItem();
    if (!IsCommandItem(selected)) return result;
    // The second word of the item's own "RUN" command names the binding to clear.
    if (zCMenuItem* item = FindBindingItem(selected->GetSelActionString(0).PickWord(2, " ", zSTR_SKIP))) {
        item->SetText(zSTRING(), 0, 0);
        item->Draw();
        First(item).Clear();
        Second(item).Clear();
        // The entry is emptied, not removed, so the control stays unbound while the menu is open.
        if (zoptions) zoptions->WriteRaw(zOPT_SEC_KEYS, item->script.optionKey, nullptr, 0);
        if (zinput) zinput->BindKeys(0);
    }
    return 1;
}

void oCMenu_ChgKeys::Leave() {
    zCMenu::Leave();
    for (zCMenuItem* item : items) {
        if (!IsBindingItem(item) || !zoptions) continue;
        void* raw = nullptr;
        // Only the size matters here, so the buffer is deleted at once. Size 0 marks a binding
        // cleared with Delete.
        const int bytes = zoptions->ReadRaw(zOPT_SEC_KEYS, item->script.optionKey, raw);
        delete[] static_cast<unsigned char*>(raw);
        if (bytes == 0) zoptions->RemoveEntry(zOPT_SEC_KEYS, item->script.optionKey);
    }
    // Rebinding waits until all empty entries are gone, so that they get their defaults.
    if (zinput) zinput->BindKeys(0);
}
