/*
 * Keeps a choice list as the text lines of a print view: choice i is line i, and LineStart is the
 * first line drawn. Keys change ChoiceSelected, after which HighlightSelected recolours the lines
 * and ShowSelected scrolls until the selection fits. An owner adds choices, calls StartSelection,
 * polls IsDone and reads the selected text before it removes the choices.
 */
#include "engine/ui/zViewDialog.h"

#include "engine/ui/zFonts.h"
#include "engine/ui/zinput.h"
#include "platform/dinput7/dinput7_keys.h"

zCLASS_DEFINITION(zCViewDialog, zCViewPrint, 0, 0);
zCLASS_DEFINITION(zCViewDialogChoice, zCViewDialog, 0, 0);

zCViewDialog::zCViewDialog() {
    Init(nullptr, 0, VIEW_FX_NONE, VIEW_FX_NONE, 500, 500, zSTRING());
}

zCViewDialog::~zCViewDialog() {
    SetEnableHandleEvent(0);
}

// ---- choices -----------------------------------------------------------------------------------

zCViewText2* zCViewDialogChoice::ChoiceText(int i) {
    return (i >= 0 && i < ListTextLines.GetNum()) ? ListTextLines[i] : nullptr;
}

int zCViewDialogChoice::LineHeight(int i) {
    zCViewText2* t = ChoiceText(i);
    return (t && t->ViewFont.Font) ? t->ViewFont.Font->GetFontY() : 0;
}

void zCViewDialogChoice::AddChoice(const zSTRING& text, int numbered) {
    // Without a font no line would be made; counting one would point the selection at nothing.
    if (!ViewFont.Font) return;
    zSTRING line;
    if (numbered) {
        // Choices is still the count before this line, so the printed number equals the index and
        // the digit key that selects it.
        line = zSTRING(Choices);
        line += ". ";
    }
    line += text;
    PrintLine(line);
    ++Choices;
    // Each added choice moves the selection back to the first, so a different preselection has to
    // be made after the last AddChoice.
    ChoiceSelected = 0;
    HighlightSelected();
}

void zCViewDialogChoice::RemoveChoice(const zSTRING& /*text*/) {}
void zCViewDialogChoice::RemoveChoice(int /*index*/) {}

void zCViewDialogChoice::RemoveAllChoices() {
    Choices = 0;
    ChoiceSelected = -1;
    // LineStart and the pixel offset describe the same scroll position and must be reset together,
    // or new lines would start displaced.
    LineStart = 0;
    OffsetTextPixel = zCPosition(0, 0);
    ClearText();
}

zCViewText2* zCViewDialogChoice::GetSelection() {
    return ChoiceSelected < 0 ? nullptr : ChoiceText(ChoiceSelected);
}

zSTRING zCViewDialogChoice::GetSelectedText() {
    zCViewText2* t = GetSelection();
    return t ? t->Text : zSTRING();
}

void zCViewDialogChoice::Select(int index) {
    if (index < 0 || index > Choices - 1) return;
    ChoiceSelected = index;
    HighlightSelected();
}

void zCViewDialogChoice::SelectPrevious() {
    if (Choices <= 0) return;
    // Wraps around: with three choices, going up from 0 selects 2.
    ChoiceSelected = ChoiceSelected > 0 ? ChoiceSelected - 1 : Choices - 1;
    HighlightSelected();
}

void zCViewDialogChoice::SelectNext() {
    if (Choices <= 0) return;
    ChoiceSelected = ChoiceSelected < Choices - 1 ? ChoiceSelected + 1 : 0;
    HighlightSelected();
}

// ---- selection and keys ------------------------------------------------------------------------

void zCViewDialogChoice::StartSelection() {
    IsClosed = 1;
    IsActivated = 1;
    IsDone = 0;
    OpenSafe();
    SetHandleEventTop();
    SetEnableHandleEvent(1);
}

void zCViewDialogChoice::StopSelection() {
    // Clears the done flag too, so the owner has to read HasFinished before stopping.
    IsDone = 0;
    IsActivated = 0;
    CloseSafe();
    SetEnableHandleEvent(0);
}

int zCViewDialogChoice::HandleEvent(int key) {
    if (!IsActive()) return 0;
    const auto bound = [key](unsigned short logical) {
        return zinput && zinput->IsBinded(logical, static_cast<unsigned short>(key));
    };
    if (bound(GAME_UP) || key == MOUSE_WHEELUP) {
        SelectPrevious();
        return 1;
    }
    if (bound(GAME_DOWN) || key == MOUSE_WHEELDOWN) {
        SelectNext();
        return 1;
    }
    if (bound(GAME_ACTION) || key == dinput7::DIK_RETURN || key == MOUSE_BUTTONLEFT) {
        // Accepting keeps ChoiceSelected for GetSelectedText. The dialog stays a registered
        // receiver until StopSelection, but being inactive it lets further keys pass.
        CloseSafe();
        IsActivated = 0;
        IsDone = 1;
        return 1;
    }
    // Consumed without effect while the list is active.
    if (bound(GAME_INVENTORY) || bound(GAME_WEAPON)) return 1;
    if (key >= dinput7::DIK_1 && key <= dinput7::DIK_0) {
        // The key codes run from 1 to 9 and then 0, so DIK_3 gives index 3 and DIK_0 gives index
        // 0. A digit only moves the highlight; a number past the last choice is consumed and
        // changes nothing.
        const int index = key == dinput7::DIK_0 ? 0 : key - dinput7::DIK_1 + 1;
        if (index < Choices) {
            ChoiceSelected = index;
            HighlightSelected();
        }
        return 1;
    }
    return 0;
}

// ---- highlight and scrolling -------------------------------------------------------------------

void zCViewDialogChoice::HighlightSelected() {
    for (int i = 0; i < Choices; ++i) {
        zCViewText2* t = ChoiceText(i);
        if (!t) continue;
        t->ViewFont.Color = i == ChoiceSelected ? ColorSelected : ColorGrayed;
        t->EnabledColor = 1;
    }
    ShowSelected();
}

void zCViewDialogChoice::ScrollUp() {
    if (LineStart <= 0) return;
    OffsetTextPixel.Y += LineHeight(LineStart);
    --LineStart;
}

void zCViewDialogChoice::ScrollDown() {
    if (LineStart >= Choices) return;
    // Shifts the text up by the height of the line that leaves at the top, read before LineStart
    // moves on.
    OffsetTextPixel.Y -= LineHeight(LineStart);
    ++LineStart;
}

int zCViewDialogChoice::IsSelectedOutsideAbove() {
    return ChoiceSelected < LineStart ? 1 : 0;
}

int zCViewDialogChoice::IsSelectedOutsideBelow() {
    zCPosition topLeft, bottomRight;
    GetPixelBorder(topLeft, bottomRight);
    int y = topLeft.Y;
    // Adds up line heights from the first visible line through the selected one. With the top at
    // 100, the bottom at 150 and 20 pixel lines, selection 2 ends at 160 and is outside; after one
    // scroll it ends at 140 and fits.
    for (int i = LineStart; i < Choices; ++i) {
        if (zCViewText2* t = ChoiceText(i)) {
            zCFont* f = t->ViewFont.Font ? t->ViewFont.Font : ViewFont.Font;
            if (f) y += f->GetFontY();
        }
        if (i == ChoiceSelected) break;
    }
    return y > bottomRight.Y ? 1 : 0;
}

void zCViewDialogChoice::ShowSelected() {
    while (ChoiceSelected < LineStart && LineStart > 0)
        ScrollUp();
    while (IsSelectedOutsideBelow() && LineStart < Choices)
        ScrollDown();
}

void zCViewDialogChoice::BlitText() {
    // Lines scrolled off the top are skipped altogether, so they are neither drawn nor tested for
    // expiry here.
    for (int i = LineStart < 0 ? 0 : LineStart; i < ListTextLines.GetNum(); ++i) {
        if (!ListTextLines[i]) continue;
        if (ExpireText(i)) {
            --i; // the last text moved into this slot
            continue;
        }
        BlitTextLine(ListTextLines[i]);
    }
}
