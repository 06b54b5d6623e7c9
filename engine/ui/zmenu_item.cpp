// The menu item base: the registry by name, scripting, placement in a menu window, sizing,
// the look of the highlight, text lines, the item's own modal run and its line editing.
#include "engine/ui/zmenu_item.h"

#include "engine/window/zWin32.h"

#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zNameRegistry.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item_kinds.h"

// Items are kept in one list sorted by upper-cased name. Create returns the listed item or fills a
// shared probe from the script to learn the kind, then builds an object of that kind. InsertInWin
// attaches an item to a menu window and builds the inner view that carries its text. Changes to
// text, flags or highlight end in DrawFront, which lets UpdateFX pick font and size before
// printing. Run and Input both drive the active menu's frames themselves, and keys come back
// through HandleEvent. Startup has to run before Create, which needs the probe.
zCArraySort<zCMenuItem*> zCMenuItem::itemList;
zCMenuItem* zCMenuItem::tmp = nullptr;

namespace {

// Keyboard and mouse codes share one number range. The mouse codes lie above 0xFF, and Input
// relies on that to keep them away from the character conversion.
enum : int {
    KEY_ESCAPE = 0x01,
    KEY_BACKSPACE = 0x0E,
    KEY_RETURN = 0x1C,
    KEY_LSHIFT = 0x2A,
    KEY_RSHIFT = 0x36,
    KEY_RALT = 0xB8,
    KEY_DELETE = 0xD3,
    MOUSE_LEFT = 0x20C,
    MOUSE_RIGHT = 0x20D,
};

// Expects a name that is already upper case, since items store their names that way; GetByName and
// Create convert before they call it.
int FindItem(const zSTRING& upperName) {
    return zFindSortedByName(zCMenuItem::itemList, upperName);
}

// The index of an instance of the item class, else -1: nothing else is laid over an item.
int ItemInstance(const zSTRING& upperName) {
    zCParser* p = zCMenu::GetParser();
    if (!p) return -1;
    const int index = p->GetIndex(upperName);
    if (index < 0 || !p->MatchClass(index, zSTRING(zCMenu::kMenuItemClass))) return -1;
    zCPar_Symbol* sym = p->GetSymbol(index);
    return sym && sym->GetType() == zPAR_TYPE_INSTANCE ? index : -1;
}

// Null without a font manager or a file name. Callers store the null as it is, and UpdateFX then
// leaves the view's current font alone.
zCFont* LoadFont(const zSTRING& fileName) {
    if (!zfontman || fileName.IsEmpty()) return nullptr;
    return zfontman->GetFont(zfontman->Load(fileName));
}

} // namespace

// ---- registry ------------------------------------------------------------------------------------

void zCMenuItem::Startup() {
    itemList.SetCompare(&CompareNames);
    if (!tmp) tmp = new zCMenuItem();
}

void zCMenuItem::Shutdown() {
    // Takes items from the end. Each one leaves the list before its release, so the list never
    // holds a deleted pointer.
    while (itemList.GetNum() > 0) {
        zCMenuItem* item = itemList[itemList.GetNum() - 1];
        // Without this, Release would keep the object alive even with its count at 0.
        item->keepOnRelease = 0;
        itemList.RemoveOrderIndex(itemList.GetNum() - 1);
        // the menus are gone and emptied their lists without releasing: the item ends here
        item->refCount = 1;
        item->Release();
    }
    delete tmp;
    tmp = nullptr;
}

// A null entry compares like an item with an empty name, so sorting never dereferences it.
int zCMenuItem::CompareNames(zCMenuItem* const* a, zCMenuItem* const* b) {
    static const zSTRING none;
    return zCompareNameBytes(*a ? (*a)->name : none, *b ? (*b)->name : none);
}

zCMenuItem* zCMenuItem::GetByName(const zSTRING& n) {
    zSTRING upper = n;
    upper.Upper();
    const int i = FindItem(upper);
    if (i < 0) return nullptr;
    // The new reference belongs to the caller, who has to give it back with Release.
    ++itemList[i]->refCount;
    return itemList[i];
}

zCMenuItem* zCMenuItem::Create(const zSTRING& n) {
    if (n.IsEmpty()) return nullptr;
    if (zCMenuItem* found = GetByName(n)) return found;
    zSTRING upper = n;
    upper.Upper();
    const int index = ItemInstance(upper);
    if (index < 0 || !tmp) {
        zerr.Fatal("C: zmenu_item(zCMenuItem::Create): MenuItem not known: " + upper);
        return nullptr;
    }
    // the kind is read from a probe before the real item exists
    tmp->script = zTMenuItemScript();
    // Running the instance on the probe fills its script block. The block is reset first, so an
    // instance that leaves fields unset does not inherit them from the previous probe.
    zCMenu::GetParser()->CreateInstance(index, tmp, zCMenu::kMenuItemClass);
    const int kind = tmp->script.itemKind;
    // The probe is reused for the next item, so the parser must not go on pointing to it as the
    // object of this instance.
    zCMenu::GetParser()->ClearInstanceRefs(tmp);
    zCMenuItem* item = nullptr;
    switch (kind) {
    case MENU_ITEM_TEXT:
        item = new zCMenuItemText(upper);
        break;
    case MENU_ITEM_SLIDER:
        item = new zCMenuItemSlider(upper);
        break;
    case MENU_ITEM_INPUT:
        item = new zCMenuItemInput(upper);
        break;
    case MENU_ITEM_CHOICEBOX:
        item = new zCMenuItemChoice(upper);
        break;
    case MENU_ITEM_BUTTON:
        item = new zCMenuItemButton(upper);
        break;
    case MENU_ITEM_LISTBOX:
        item = new zCMenuItemList(upper);
        break;
    default:
        zerr.Fatal("C: zmenu_item(zCMenuItem::Create): Illegal item type: " + zSTRING(kind));
        return nullptr;
    }
    // The item has no parent window yet, so InitMenuItem only prepares the text: DrawFront returns
    // at once and an automatic size comes out as 0. InsertInWin works out the real one.
    item->InitView();
    item->InitMenuItem();
    return item;
}

// The list holds its own reference: a new item starts at 1 and stands at 2 once registered. If the
// name is already listed nothing changes, so running SetByScript again on a registered item adds
// neither an entry nor a reference.
void zCMenuItem::Register() {
    if (FindItem(name) >= 0) return;
    itemList.SetCompare(&CompareNames);
    itemList.InsertSort(this);
    ++refCount;
}

// The entry goes before the release, because Release may delete the item.
void zCMenuItem::Unregister() {
    const int i = FindItem(name);
    if (i < 0) return;
    zCMenuItem* item = itemList[i];
    itemList.RemoveOrderIndex(i);
    item->Release();
}

int zCMenuItem::IsRegistered() {
    return FindItem(name) >= 0 ? 1 : 0;
}

// With keepOnRelease set, a count of 0 leaves the object in memory; Shutdown clears the flag to
// end it.
void zCMenuItem::Release() {
    --refCount;
    if (refCount <= 0 && !keepOnRelease) delete this;
}

// ---- construction --------------------------------------------------------------------------------

zCMenuItem::zCMenuItem(const zSTRING& n) {
    Init();
    name = n;
    name.Upper();
    SetByScript(n);
    // Set for scripted items only. The probe, built by the other constructor, stays unregistered
    // and is deleted directly by Shutdown.
    keepOnRelease = 1;
}

zCMenuItem::zCMenuItem() {
    Init();
}

void zCMenuItem::Init() {
    script = zTMenuItemScript();
    refCount = 1;
    visible = 1;
}

// The parser and the key receivers may still point to this object, so both are told to drop it.
// The list entry is not removed here; whoever deletes a registered item must have taken it out
// first.
zCMenuItem::~zCMenuItem() {
    delete innerView;
    innerView = nullptr;
    lines.EmptyList();
    if (zCParser* p = zCMenu::GetParser()) p->ClearInstanceRefs(this);
    SetEnableHandleEvent(0);
}

void zCMenuItem::SetByScript(const zSTRING& n) {
    name = n;
    name.Upper();
    const int index = ItemInstance(name);
    if (index >= 0) zCMenu::GetParser()->CreateInstance(index, this, zCMenu::kMenuItemClass);
    script.backgroundPicture.Upper();
    SetAlphaBlendFunc(zCRenderer::AlphaBlendFuncStringToType(script.blendMode));
    fontNormal = LoadFont(script.fontFile);
    zSTRING hi = script.fontFile;
    // The highlight font is the normal font's file with "_hi" put in at the dot: for "menu.tga"
    // the dot is at index 4, giving "menu_hi.tga". A name that already contains "_hi" is used
    // unchanged for both fonts.
    if (!hi.Contains("_hi") && !hi.IsEmpty()) {
        const int dot = hi.Search(".");
        hi.Insert(dot >= 0 ? static_cast<unsigned>(dot) : static_cast<unsigned>(-1), "_hi");
    }
    fontHighlight = fontActive = LoadFont(hi);
    fontDisabled = fontNormal;
    Register();
    lines.EmptyList();
    int last = -1;
    for (int i = 0; i < 10; ++i)
        if (!script.textLines[i].IsEmpty()) last = i;
    for (int i = 0; i <= last; ++i)
        lines.InsertEnd(script.textLines[i]);
}

// ---- placement -----------------------------------------------------------------------------------

void zCMenuItem::InitView() {
    if (viewInitialised) return;
    viewInitialised = 1;
    // If either dimension is -1, the view is created from the first text line instead of a fixed
    // size.
    if (script.itemWidth != -1 && script.itemHeight != -1)
        zCView::Init(0, 0, script.itemWidth, script.itemHeight, VIEW_ITEM);
    else
        zCView::Init(0, 0, GetText(0), VIEW_ITEM);
    SetPos(script.itemX, script.itemY);
}

void zCMenuItem::InsertInWin(zCView* window) {
    // An item sits in one window at a time. Removing it first also deletes the old innerView,
    // which would otherwise be lost when a new one is created below. This happens even when the
    // item is invisible or the window is null.
    if (parent) RemoveFromWin();
    if (!visible || !window) return;
    parentWindow = window;
    window->InsertItem(this);
    SetPos(script.itemX, script.itemY);
    SetTransparency(script.alphaValue);
    if (!script.fontFile.IsEmpty()) SetFont(script.fontFile);
    SetSize(GetDimX(script.itemWidth), GetDimY(script.itemHeight));
    // The test for ".TGA" works for lower-case script names too, because SetByScript has converted
    // the picture name to upper case.
    if (script.backgroundPicture.Contains(".TGA")) {
        zSTRING picture = script.backgroundPicture;
        if (picture.Contains("|")) picture = PickByGame(picture);
        if (!picture.IsEmpty())
            InsertBack(picture);
        else
            InsertBack(static_cast<zCTexture*>(nullptr));
    }
    const int mx = script.marginX, my = script.marginY;
    // The constructor takes two corners, while SetSize takes a width and a height. With a margin
    // of 200 the view runs from 200 to 7992, a width of 2 * (4096 - 200) = 7792.
    innerView = new zCView(mx, my, 8192 - mx, 8192 - my, VIEW_ITEM);
    InsertItem(innerView);
    innerView->SetPos(mx, my);
    innerView->SetSize(2 * (4096 - mx), 2 * (4096 - my));
    if (!script.fontFile.IsEmpty()) innerView->SetFont(script.fontFile);
    innerView->SetAlphaBlendFunc(zCRenderer::AlphaBlendFuncStringToType(script.blendMode));
    if (script.itemFlags & zITEMFLAG_CENTRED)
        innerView->Setflags(zVIEWFLAG_CENTERED_LINES);
    else
        innerView->ClrFlags(zVIEWFLAG_CENTERED_LINES);
    shownInWindow = 1;
    UpdateFX();
    // Measured again because an automatic size depends on the font of innerView, which did not
    // exist at the first call and has just had its font chosen by UpdateFX.
    SetSize(GetDimX(script.itemWidth), GetDimY(script.itemHeight));
    innerView->SetPos(mx, my);
    innerView->SetSize(2 * (4096 - mx), 2 * (4096 - my));
    ClrPrintwin();
    DrawFront();
}

// Unlike Hide, this deletes innerView, so the text shows again only after another InsertInWin.
// parentWindow keeps its value.
void zCMenuItem::RemoveFromWin() {
    delete innerView;
    innerView = nullptr;
    if (parent) parent->RemoveItem(this);
    active = opening = closing = 0;
}

int zCMenuItem::Show() {
    if (!parentWindow) return 0;
    parentWindow->InsertItem(this);
    if (innerView) InsertItem(innerView);
    return 1;
}

// Only detaches the views. innerView and parentWindow stay, so Show can put the item back without
// rebuilding it.
int zCMenuItem::Hide() {
    if (!parentWindow) return 0;
    if (innerView) RemoveItem(innerView);
    if (parent) parent->RemoveItem(this);
    return 1;
}

void zCMenuItem::Open() {
    opening = 1;
    closing = 0;
}

void zCMenuItem::Close() {
    closing = 1;
}

void zCMenuItem::GetCoords(int& x0, int& y0, int& x1, int& y1) {
    GetScreenExtends(x0, y0, x1, y1);
}

int zCMenuItem::GetDimX(int width) {
    if (width >= 0) return width;
    zCFont* f = innerView && innerView->GetFont() ? innerView->GetFont() : GetFont();
    if (!f || !parent) return 0;
    return parent->anx(f->GetFontX(GetText(0)) + nax(script.marginX));
}

// The automatic height covers a single line of the font plus one margin, however many lines the
// text has.
int zCMenuItem::GetDimY(int height) {
    if (height >= 0) return height;
    zCFont* f = innerView && innerView->GetFont() ? innerView->GetFont() : GetFont();
    if (!f || !parent) return 0;
    return parent->any(f->GetFontY() + nay(script.marginY));
}

void zCMenuItem::UpdateSize() {
    SetSize(GetDimX(script.itemWidth), GetDimY(script.itemHeight));
    if (innerView) {
        innerView->SetPos(script.marginX, script.marginY);
        innerView->SetSize(8192 - 2 * script.marginX, 8192 - 2 * script.marginY);
    }
}

// ---- text ----------------------------------------------------------------------------------------

zSTRING zCMenuItem::GetText(int line) {
    return lines.IsValidIndex(line) ? lines[line] : zSTRING();
}

// Works in two passes: a backslash followed by "n" becomes a real line break, then "<hr>" becomes
// a line of three dashes. "A<hr>B" thus prints as three lines: A, ---, B. A backslash before any
// other character is kept.
zSTRING zCMenuItem::FormatText(const zSTRING& text) {
    std::string s = text.ToStdString(), out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 4, "<hr>") == 0) {
            result += "\n---\n";
            // Together with the loop's own step this skips the four characters of the tag.
            i += 3;
        } else {
            result += out[i];
        }
    }
    return zSTRING(result.c_str());
}

void zCMenuItem::SetText(const zSTRING& text, int line, int draw) {
    if (line < 0) return;
    zERR_MESSAGE(7, 0, "B: MenuItem " + name + " text: " + text + " (line " + zSTRING(line) + ")");
    while (lines.GetNum() <= line)
        lines.InsertEnd(zSTRING());
    lines[line] = FormatText(text);
    UpdateSize();
    DrawFront();
    if (draw) DrawItems();
}

void zCMenuItem::SetText(const zCArray<zSTRING>& newLines, int draw) {
    zERR_MESSAGE(7, 0, "B: MenuItem " + name + " text: textarray");
    lines.EmptyList();
    for (const zSTRING& l : newLines)
        lines.InsertEnd(FormatText(l));
    DrawFront();
    if (draw) DrawItems();
}

void zCMenuItem::InitMenuItem() {
    SetText(GetText(0), 0, 0);
}

// ---- drawing and the highlight -------------------------------------------------------------------

void zCMenuItem::Draw() {
    if (hiddenByOption) return;
    DrawFront();
    DrawItems();
}

void zCMenuItem::DrawItems() {
    if (hiddenByOption) return;
    zCView::DrawItems();
    if (innerView) UpdateContent();
}

void zCMenuItem::DrawFront() {
    if (!parent || !innerView || hiddenByOption) return;
    const zSTRING text = GetText(0);
    // Has to come before printing, because it sets the font, colour and size the text is printed
    // with.
    UpdateFX();
    innerView->ClrPrintwin();
    // The multi-line flag wins when the centred flag is set as well.
    if (script.itemFlags & zITEMFLAG_MULTILINE)
        innerView->Printwin(text + "\n");
    else if (script.itemFlags & zITEMFLAG_CENTRED)
        innerView->PrintCXY(text);
    else
        innerView->Print(0, 0, text);
}

// Active takes precedence over disabled, so an item that is both shows the active font in full
// white. A null font leaves the view's font as it was.
void zCMenuItem::UpdateFX() {
    if (!visible) return;
    zCFont* f = fontNormal;
    zCOLOR color(255, 255, 255, 255);
    if (active) {
        f = fontActive;
    } else if (GetIsDisabled()) {
        f = fontDisabled;
        color = zCOLOR(175, 175, 175, 220);
    }
    if (innerView) {
        if (f) innerView->SetFont(f);
        innerView->SetFontColor(color);
        innerView->SetTransparency(script.alphaValue);
    }
    UpdateSize();
}

void zCMenuItem::UpdateContent() {}

void zCMenuItem::SetIsActive(int on) {
    active = on;
    // The hint comes from the second text line of the script block, not from the lines list, so
    // SetText does not change it. Deactivating prints an empty hint.
    if (zCMenu* m = zCMenu::GetActive()) m->PrintInformation(on ? script.textLines[1] : zSTRING());
    DrawFront();
}

int zCMenuItem::GetIsSelectable() {
    if (!visible) return 0;
    const int f = script.itemFlags;
    if ((f & zITEMFLAG_IN_GAME) && !zCMenu::inGameMenu) return 0;
    if ((f & zITEMFLAG_OUT_OF_GAME) && zCMenu::inGameMenu) return 0;
    if (f & zITEMFLAG_DISABLED) return 0;
    if (hiddenByOption) return 0;
    // Returns the flag's own value, so a selectable item gives 4, not 1. Test it for non-zero.
    return f & zITEMFLAG_SELECTABLE;
}

void zCMenuItem::SetIsSelectable(int on) {
    if (on) {
        script.itemFlags |= zITEMFLAG_SELECTABLE;
    } else {
        script.itemFlags &= ~zITEMFLAG_SELECTABLE;
        // The flag is already cleared when the menu is asked to move on, so this item no longer
        // counts as selectable during NextOption.
        if (active)
            if (zCMenu* m = zCMenu::GetActive()) m->NextOption();
    }
    DrawFront();
}

int zCMenuItem::GetIsDisabled() {
    // An invisible item counts as disabled. An item hidden by an option does not, although
    // GetIsSelectable rejects it.
    if (!visible) return 1;
    const int f = script.itemFlags;
    if ((f & zITEMFLAG_IN_GAME) && !zCMenu::inGameMenu) return 1;
    if ((f & zITEMFLAG_OUT_OF_GAME) && zCMenu::inGameMenu) return 1;
    return (f & zITEMFLAG_DISABLED) ? 1 : 0;
}

void zCMenuItem::SetIsDisabled(int on) {
    if (on)
        script.itemFlags |= zITEMFLAG_DISABLED;
    else
        script.itemFlags &= ~zITEMFLAG_DISABLED;
    DrawFront();
}

// ---- running and keys ----------------------------------------------------------------------------

int zCMenuItem::Run() {
    SetIsActive(1);
    SetEnableHandleEvent(1);
    Enter();
    // Cleared after Enter, so only a request made during the frames ends the loop. A quit request
    // or the loss of the active menu ends it too.
    leaveRun = 0;
    while (!leaveRun && !sysQuitRequested()) {
        zCMenu* m = zCMenu::GetActive();
        if (!m) break;
        m->HandleFrame(1);
    }
    Leave();
    SetEnableHandleEvent(0);
    SetIsActive(0);
    return 0;
}

void zCMenuItem::Enter() {}
void zCMenuItem::Leave() {}

int zCMenuItem::CallEventFunc(int event) {
    const int func = GetEventFunc(event);
    zCParser* p = zCMenu::GetParser();
    // Function index 0 means no handler. The -1 lets callers tell that apart from a handler that
    // returned 0 or gave no result.
    if (func <= 0 || !p) return -1;
    const void* r = p->CallFunc(func);
    return r ? *static_cast<const int*>(r) : 0;
}

bool zCMenuItem::CaptureEditKey(int key) {
    if (!editing) return false;
    editKeys.InsertEnd(key);
    return true;
}

int zCMenuItem::HandleEvent(int key) {
    // While Input is editing, the key is only stored. ESCAPE then ends the edit without also
    // ending Run.
    if (CaptureEditKey(key)) return 1;
    if (key == KEY_ESCAPE || key == MOUSE_RIGHT) leaveRun = 1;
    const int r = CallEventFunc(SEL_EVENT_INIT);
    // Without a script function the key counts as handled.
    return r >= 0 ? r : 1;
}

// Changing a single quality option means the stored preset no longer fits, so its index goes back
// to 0. Temporary options leave it alone.
void zCMenuItem::ResetQualityPreset() {
    if ((script.itemFlags & zITEMFLAG_QUALITY_OPTION) && !(script.itemFlags & zITEMFLAG_TEMP_OPTION) &&
        zoptions)
        zoptions->WriteInt(zOPT_SEC_INTERNAL, "perfQualityIndex", 0, 0);
}

int zCMenuItem::ToggleValue(int, int) {
    ResetQualityPreset();
    return 0;
}

int zCMenuItem::HasBeenCanceled() {
    return 0;
}

int zCMenuItem::Input(int maxLength, zSTRING& text) {
    // The edit works on a copy. The trailing "_" is a cursor that exists only in the displayed
    // text and never reaches the result.
    zSTRING edit = text;
    SetText(edit + "_", 0, 0);
    // the keys of the frames below reach this item first and are edited, not acted on
    const int wasReceiver = GetEnableHandleEvent();
    SetHandleEventTop();
    editing = 1;
    editKeys.EmptyList();
    int accepted = -1;
    auto apply = [&](int key) {
        switch (key) {
        // DELETE empties the whole text, while BACKSPACE takes off the last character.
        case KEY_DELETE:
            edit.Clear();
            SetText("_", 0, 0);
            break;
        case KEY_BACKSPACE:
            if (edit.Length() > 0) {
                edit.Delete(static_cast<unsigned>(edit.Length() - 1), 1);
                SetText(edit + "_", 0, 0);
            }
            break;
        case KEY_RETURN:
        case MOUSE_LEFT:
            accepted = 1;
            break;
        case KEY_ESCAPE:
        case MOUSE_RIGHT:
            accepted = 0;
            break;
        default: {
            if (!zinput || key <= 0 || key > 0xFF) break;
            const int shift =
                zinput->KeyPressed(KEY_LSHIFT) || zinput->KeyPressed(KEY_RSHIFT) ? KEY_LSHIFT : 0;
            const int altGr = zinput->KeyPressed(KEY_RALT) ? KEY_RALT : 0;
            const unsigned char c = GetCharFromDIK(key, shift, altGr);
            // Codes below 32 are control characters or no character at all. The limit only blocks
            // further typing: with maxLength 3, "abc" takes no fourth character, but a longer text
            // passed in is not shortened.
            if (edit.Length() < maxLength && c >= 32) {
                edit += static_cast<char>(c);
                SetText(edit + "_", 0, 0);
            }
            break;
        }
        }
    };
    while (accepted < 0) {
        zCMenu* m = zCMenu::GetActive();
        // no menu, no keys or the program asked to end: the edit is given up
        if (!m || !zinput || sysQuitRequested()) {
            accepted = 0;
            break;
        }
        m->HandleFrame(1);
        // the key the frame handed to this receiver first, then the next one of the device:
        // each key is edited exactly once
        while (accepted < 0 && editKeys.GetNum() > 0) {
            const int key = editKeys[0];
            editKeys.RemoveOrderIndex(0);
            apply(key);
        }
        // Skipped once a stored key has ended the edit, so no further key is taken from the
        // device.
        if (accepted < 0) {
            const unsigned short key = zinput->GetKey(1, 1);
            if (key) apply(key);
        }
    }
    // Capturing stops and leftover keys are dropped, so they cannot leak into a later edit.
    editing = 0;
    editKeys.EmptyList();
    if (!wasReceiver) SetEnableHandleEvent(0);
    text = edit;
    SetText(edit, 0, 0);
    return accepted;
}

int zCMenuItem::GetSelActionType(int k) const {
    return k >= 0 && k < 5 ? script.selectionActions[k] : 0;
}

zSTRING zCMenuItem::GetSelActionString(int k) const {
    return k >= 0 && k < 5 ? script.selectionArguments[k] : zSTRING();
}

int zCMenuItem::GetEventFunc(int event) const {
    return event >= 0 && event < zMENU_EVENT_COUNT ? script.eventFunctions[event] : 0;
}

// The scan stops at the first empty action, so a start-item action behind a gap is not found. The
// item must already be registered, as GetByName does not create it, and the caller has to release
// the reference.
zCMenuItem* zCMenuItem::GetSelItem() {
    for (int k = 0; k < 5 && script.selectionActions[k] != 0; ++k)
        if (script.selectionActions[k] == SEL_ACTION_STARTITEM)
            return GetByName(script.selectionArguments[k]);
    return nullptr;
}

// ---- options entries -----------------------------------------------------------------------------

void zCMenuItem::WriteEntryInt(int v) {
    // Only the option key decides whether there is an entry to write; the section is not checked.
    if (HasOption() && zoptions)
        zoptions->WriteInt(script.optionSection, script.optionKey, v,
                           (script.itemFlags & zITEMFLAG_TEMP_OPTION) ? 1 : 0);
}

void zCMenuItem::WriteEntryReal(float v) {
    if (HasOption() && zoptions)
        zoptions->WriteReal(script.optionSection, script.optionKey, v,
                            (script.itemFlags & zITEMFLAG_TEMP_OPTION) ? 1 : 0);
}

void zCMenuItem::WriteEntryString(const zSTRING& v) {
    if (HasOption() && zoptions)
        zoptions->WriteString(script.optionSection, script.optionKey, v,
                              (script.itemFlags & zITEMFLAG_TEMP_OPTION) ? 1 : 0);
}

zSTRING zCMenuItem::PickByGame(const zSTRING& names) {
    // Words count from 1: for "A.TGA|B.TGA" word 1 is A.TGA, used out of game, and word 2 is
    // B.TGA, used in game.
    return names.PickWord(zCMenu::inGameMenu ? 2 : 1, "|", "|");
}
