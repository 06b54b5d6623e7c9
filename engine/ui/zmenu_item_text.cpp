// Text items: a plain line, one of several alternatives picked by number, or a wrapped block
// scrolled page by page; and list items with their viewer.
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zmenu_item_kinds.h"

#include <cmath>
#include <cstdlib>

namespace {

enum : int {
    KEY_ESCAPE = 0x01,
    KEY_RETURN = 0x1C,
    KEY_HOME = 0xC7,
    KEY_UP = 0xC8,
    KEY_PGUP = 0xC9,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_END = 0xCF,
    KEY_DOWN = 0xD0,
    KEY_PGDN = 0xD1,
    MOUSE_WHEEL_UP = 0x20A,
    MOUSE_WHEEL_DOWN = 0x20B,
    MOUSE_LEFT = 0x20C,
    MOUSE_RIGHT = 0x20D,
};
// The logical keys come from zinput.h.

const int kRoom = 8100;

// Yields 0 without an input system or for a key outside 1..0xFFFF; the range check keeps the cast
// to 16 bits lossless.
unsigned short LogicalOf(int key) {
    return zinput && key > 0 && key < 0x10000
               ? zinput->GetFirstBindedLogicalKey(static_cast<unsigned short>(key))
               : 0;
}

} // namespace

// ---- text items ----------------------------------------------------------------------------------

zCMenuItemText::zCMenuItemText(const zSTRING& n) : zCMenuItem(n) {
    ClrFlags(zVIEWFLAG_CENTERED_LINES);
}

void zCMenuItemText::InitMenuItem() {
    SetText(GetText(0), 0, 0);
    fullText = GetText(0);
    if (HasOption() && zoptions && zoptions->EntryExists(script.optionSection, script.optionKey))
        fullText = zoptions->ReadString(script.optionSection, script.optionKey);
    // The multiline flag is tested first, so a wrapped block may contain "|" without being split
    // into alternatives.
    if (script.itemFlags & zITEMFLAG_MULTILINE) {
        textMode = 2;
    } else if (fullText.Contains("|")) {
        textMode = 1;
        SetEnum(fullText);
    } else {
        textMode = 0;
    }
}

void zCMenuItemText::SetEnum(const zSTRING& alternatives) {
    fullText = alternatives;
    // One more alternative than there are separators: "low|mid|high" has two bars and counts 3.
    // Text without a bar counts 1 and leaves textMode as it was.
    alternativeCount = 1;
    for (int i = 0; i < alternatives.Length(); ++i)
        if (alternatives[static_cast<std::size_t>(i)] == '|') ++alternativeCount;
    if (alternativeCount > 1) textMode = 1;
    SetText(GetText(0), 0, 0);
}

void zCMenuItemText::SetText(const zSTRING& text, int line, int draw) {
    // New text invalidates the old measurements. visibleLines at -1 keeps HandleEvent from
    // scrolling until the block has been measured again, and needsFormat makes the next DrawBlock
    // wrap it.
    topLine = 1;
    visibleLines = -1;
    totalLines = -1;
    needsFormat = 1;
    if (textMode == 1) {
        // The number counts from 0 while PickWord counts from 1. With "low|mid|high", "1" picks
        // word 2, "mid"; "7" is cut to 2 and picks "high"; "-4" picks word 1, "low"; text that is
        // no number reads as 0.
        long n = std::strtol(text.ToChar(), nullptr, 10);
        if (n >= alternativeCount) n = alternativeCount - 1;
        const unsigned word = n < 0 ? 1u : static_cast<unsigned>(n + 1);
        zCMenuItem::SetText(fullText.PickWord(word, "|", "|"), line, draw);
    } else {
        // a wrapped block is wrapped from the new text when the line is drawn
        if (line == 0) fullText = FormatText(text);
        zCMenuItem::SetText(text, line, draw);
        // For a block, fullText must stay the whole unwrapped text, because FormatBlock overwrites
        // the lines with its wrapped pieces.
        if (textMode != 2) fullText = GetText(0);
    }
}

void zCMenuItemText::SetText(const zCArray<zSTRING>& newLines, int draw) {
    SetText(newLines.IsEmpty() ? zSTRING() : newLines[0], 0, draw);
}

// Greedy wrapping in the inner view's virtual units. Words 5000 and 3000 wide with a blank of 300
// between them leave 2800 of 8100 free after the blank, so the second word starts a new line.
void zCMenuItemText::FormatBlock() {
    lines.EmptyList();
    const int fontY = innerView ? innerView->FontY() : 0;
    std::string rest = fullText.ToStdString();
    std::string line;
    int room = kRoom;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        // a blank, a line break and a tab are words of their own
        std::string word;
        const char c = rest[pos];
        if (c == ' ' || c == '\n' || c == '\t') {
            word = std::string(1, c);
            ++pos;
        } else {
            const std::size_t end = rest.find_first_of(" \n\t", pos);
            word = rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? rest.size() : end;
        }
        // Measured before the tab is swapped for a blank, so a tab keeps its own width in the sum
        // but is stored as a single blank.
        const int width = innerView ? innerView->FontSize(zSTRING(word.c_str())) : 0;
        if (word == "\t") word[0] = ' ';
        if (word == "\n") word.clear();
        // An emptied word is a line break and closes the line whatever room is left. A word wider
        // than the whole room is not split: the line so far is stored, even if empty, and the word
        // stands alone.
        if (word.empty() || width >= room) {
            room = kRoom;
            zSTRING l(line.c_str());
            l.TrimLeft(' ');
            lines.InsertEnd(l);
            line.clear();
        }
        line += word;
        room -= width;
    }
    // The remainder is stored unconditionally, so empty text still gives one empty line and
    // totalLines is at least 1.
    zSTRING l(line.c_str());
    l.TrimLeft(' ');
    lines.InsertEnd(l);
    totalLines = lines.GetNum();
    visibleLines = fontY > 0 ? kRoom / fontY : 1;
    // A fresh block opens at its end: 30 lines with 10 visible give topLine 21, while 5 lines give
    // 1. topLine counts from 1, the lines array from 0.
    topLine = totalLines - visibleLines + 1 >= 1 ? totalLines - visibleLines + 1 : 1;
    needsFormat = 0;
}

// The lines go into the inner view and the page counter into the item itself, so both are cleared
// first. Relies on DrawFront having checked innerView.
void zCMenuItemText::DrawBlock() {
    ClrPrintwin();
    innerView->ClrPrintwin();
    if (needsFormat) FormatBlock();
    const int fontY = innerView->FontY();
    visibleLines = fontY > 0 ? kRoom / fontY : 1;
    if (fontY <= 0) return;
    int y = 0;
    for (int i = topLine - 1; i >= 0 && i < lines.GetNum() && y + fontY < kRoom; ++i) {
        if (script.itemFlags & zITEMFLAG_CENTRED)
            innerView->PrintCX(y, lines[i]);
        else
            innerView->Print(0, y, lines[i]);
        y += fontY;
    }
    // The counter appears when the text does not fit; totalLines above 1 also keeps the percentage
    // from dividing by zero. With 30 lines, 10 visible and topLine 21 it shows page 3 of 3 and 20
    // * 100 / 29 = 68%.
    if (totalLines > 1 && totalLines > visibleLines) {
        const int page = static_cast<int>(std::ceil(static_cast<double>(topLine) / visibleLines));
        const int pages = static_cast<int>(std::ceil(static_cast<double>(totalLines) / visibleLines));
        const int percent = (topLine - 1) * 100 / (totalLines - 1);
        PrintCX(8192 - script.marginY,
                zSTRING(page) + "/" + zSTRING(pages) + "  (" + zSTRING(percent) + "%)");
    }
}

void zCMenuItemText::DrawFront() {
    if (!parent || !innerView || hiddenByOption) return;
    UpdateFX();
    if (textMode == 2)
        DrawBlock();
    else
        zCMenuItem::DrawFront();
}

int zCMenuItemText::HandleEvent(int key) {
    if (CaptureEditKey(key)) return 1;
    // Here visibleLines leaves -1 only through the block code, so plain lines and alternatives
    // skip scrolling and go straight to the event function below.
    if (visibleLines >= 0) {
        const int last = (visibleLines >= totalLines || totalLines < 1) ? 1 : totalLines;
        const unsigned short logical = LogicalOf(key);
        int k = key;
        if (logical == GAME_UP)
            k = KEY_UP;
        else if (logical == GAME_DOWN)
            k = KEY_DOWN;
        const int before = topLine;
        bool scroll = true;
        switch (k) {
        case KEY_HOME:
            topLine = 1;
            break;
        case KEY_UP:
            topLine = std::max(1, topLine - 1);
            break;
        case KEY_PGUP:
            topLine = std::max(1, topLine - visibleLines);
            break;
        case KEY_END:
            topLine = last;
            break;
        case KEY_DOWN:
            topLine = std::min(last, topLine + 1);
            break;
        case KEY_PGDN:
            topLine = std::min(last, topLine + visibleLines);
            break;
        case MOUSE_WHEEL_UP:
            topLine = std::max(1, topLine - 2);
            break;
        case MOUSE_WHEEL_DOWN:
            topLine = std::min(last, topLine + 2);
            break;
        default:
            scroll = false;
            break;
        }
        if (scroll) {
            // A scroll key at either end redraws nothing but still counts as handled, so it does
            // not reach the event function.
            if (topLine != before) DrawFront();
            return 1;
        }
    }
    if (key == KEY_ESCAPE || key == MOUSE_RIGHT) leaveRun = 1;
    // The event function also runs for the leaving keys. A negative result from it is reported as
    // handled.
    const int r = CallEventFunc(SEL_EVENT_INIT);
    return r >= 0 ? r : 1;
}

// ---- list items ----------------------------------------------------------------------------------

const char* const zCMenuItemList::kArrowUp = "o.tga";
const char* const zCMenuItemList::kArrowDown = "u.tga";

zCMenuItemList::zCMenuItemList(const zSTRING& n) : zCMenuItem(n) {}

// The arrows belong to this item and go with it; the viewers named in the entries are left alone.
zCMenuItemList::~zCMenuItemList() {
    delete arrowUp;
    delete arrowDown;
    entries.DeleteList();
}

// With no entries the result is -1, which is no valid index; Run and ShowContent therefore test
// for an empty list before calling this.
void zCMenuItemList::ClampSelected() {
    const int n = entries.GetNum();
    if (selectedEntry < 0) selectedEntry = 0;
    if (selectedEntry > n - 1) selectedEntry = n - 1;
}

int zCMenuItemList::Run() {
    canceled = 0;
    if (entries.IsEmpty()) return 0;
    ClampSelected();
    return zCMenuItem::Run();
}

// Compares the arrow's real parent with the wanted state, so repeated calls from DrawFront neither
// insert it twice nor remove it twice.
void zCMenuItemList::ShowArrow(zCView* arrow, bool show) {
    if (!arrow) return;
    const bool in = arrow->parent == this;
    if (show && !in)
        InsertItem(arrow);
    else if (!show && in)
        RemoveItem(arrow);
}

void zCMenuItemList::DrawFront() {
    if (!parent || !innerView || hiddenByOption) return;
    innerView->ClrPrintwin();
    if (topEntry < 0) topEntry = 0;
    if (selectedEntry < 0) selectedEntry = 0;
    const int h = innerView->FontY();
    if (h <= 0) return;
    const int room = 8192 - h;
    const int page = room / h;
    // Moves the window of shown entries just far enough to hold the selection. With a font height
    // of 500, room is 7692 and page 15; selecting entry 20 from topEntry 0 gives topEntry 5, and
    // the loop draws entries 5 to 20.
    if (topEntry > selectedEntry) topEntry = selectedEntry;
    if (topEntry + page < selectedEntry) topEntry = selectedEntry - page;
    int y = 0, i = topEntry;
    const int n = entries.GetNum();
    for (; i < n && y < room; ++i) {
        innerView->SetFont(active && i == selectedEntry ? fontHighlight : fontNormal);
        innerView->Print(0, y, entries[i].title);
        y += h;
    }
    // Entries lie above when topEntry is not 0, and below when the loop stopped before reaching n.
    ShowArrow(arrowUp, topEntry != 0);
    ShowArrow(arrowDown, i < n);
}

// Works from parentWindow, since Hide clears parent by taking the item off. The item goes in
// before its inner view because a view's pixel size is derived from its parent's.
int zCMenuItemList::Show() {
    if (!parentWindow) return 0;
    parentWindow->InsertItem(this);
    if (innerView) InsertItem(innerView);
    DrawFront();
    return 1;
}

int zCMenuItemList::Hide() {
    if (!parentWindow) return 0;
    if (innerView) RemoveItem(innerView);
    if (parent) parent->RemoveItem(this);
    return 1;
}

void zCMenuItemList::InsertInWin(zCView* window) {
    zCMenuItem::InsertInWin(window);
    if (!visible || !parent) return;
    // Sixteen pixels in this item's own virtual units: on an item 512 pixels wide, anx(16) is 256.
    const int w = anx(16), h = any(16);
    const int my = script.marginY;
    if (!arrowUp) arrowUp = new zCView(8192 - w, my, 8192, my + h, VIEW_ITEM);
    if (!arrowDown) arrowDown = new zCView(8192 - w, 8192 - my - h, 8192, 8192 - my, VIEW_ITEM);
    arrowUp->InsertBack(zSTRING(kArrowUp));
    arrowDown->InsertBack(zSTRING(kArrowDown));
    // Both arrows are put in first; DrawFront then takes off those that have nothing to point to.
    ShowArrow(arrowUp, true);
    ShowArrow(arrowDown, true);
    DrawFront();
}

void zCMenuItemList::RemoveFromWin() {
    if (arrowUp && arrowUp->parent) arrowUp->parent->RemoveItem(arrowUp);
    if (arrowDown && arrowDown->parent) arrowDown->parent->RemoveItem(arrowDown);
    delete arrowUp;
    delete arrowDown;
    // Null pointers make ShowArrow do nothing and let the next InsertInWin build new arrows.
    arrowUp = arrowDown = nullptr;
    zCMenuItem::RemoveFromWin();
}

void zCMenuItemList::JumpToNextEntry() {
    if (selectedEntry < entries.GetNum() - 1) {
        ++selectedEntry;
        DrawFront();
    }
}
void zCMenuItemList::JumpToPrevEntry() {
    if (selectedEntry > 0) {
        --selectedEntry;
        DrawFront();
    }
}
void zCMenuItemList::JumpToTopEntry() {
    if (selectedEntry != 0) {
        selectedEntry = 0;
        DrawFront();
    }
}
// On an empty list the index becomes -1; DrawFront raises it to 0 again when it draws.
void zCMenuItemList::JumpToLastEntry() {
    if (selectedEntry != entries.GetNum() - 1) {
        selectedEntry = entries.GetNum() - 1;
        DrawFront();
    }
}

int zCMenuItemList::HandleEvent(int key) {
    if (CaptureEditKey(key)) return 1;
    const unsigned short logical = LogicalOf(key);
    int k = key;
    if (logical == GAME_STRAFELEFT)
        k = KEY_LEFT;
    else if (logical == GAME_STRAFERIGHT)
        k = KEY_RIGHT;
    // Stepping out sideways shares the ESCAPE branch, but key still holds the original code, and
    // that is how the branch tells the two apart.
    if (k == KEY_LEFT || k == KEY_RIGHT) k = KEY_ESCAPE;
    switch (k) {
    case KEY_ESCAPE:
    case MOUSE_RIGHT:
        leaveRun = 1;
        // k differs from key when LEFT, RIGHT or a strafe binding was turned into ESCAPE, which
        // gives 0; a real ESCAPE or right button gives 1.
        canceled = k == key ? 1 : 0;
        break;
    case KEY_RETURN:
    case MOUSE_LEFT:
        ShowContent();
        break;
    case KEY_HOME:
        JumpToTopEntry();
        break;
    case KEY_END:
        JumpToLastEntry();
        break;
    case MOUSE_WHEEL_UP:
        JumpToPrevEntry();
        break;
    case MOUSE_WHEEL_DOWN:
        JumpToNextEntry();
        break;
    default:
        break;
    }
    // Up and down are taken from the logical binding alone, not from KEY_UP and KEY_DOWN.
    if (logical == GAME_UP)
        JumpToPrevEntry();
    else if (logical == GAME_DOWN)
        JumpToNextEntry();
    return 1;
}

// Runs the entry's viewer to its end before returning. The content is set before Show so that the
// viewer's first drawing has it, and the viewer pointer is copied out so that the later calls do
// not read the entry again.
void zCMenuItemList::ShowContent() {
    if (entries.IsEmpty()) return;
    ClampSelected();
    zTMenuItemListElement& e = entries[selectedEntry];
    if (!e.viewer) return;
    zCMenuItem* viewer = e.viewer;
    viewer->SetText(e.content, 0, 0);
    viewer->Show();
    viewer->Run();
    viewer->Hide();
}
