// The items that show and change an options entry: slider (a real 0..1 in steps), choice (one
// word out of a list), button (on/off with two pictures) and input (a line of text).
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/ui/zmenu_item_kinds.h"

#include <cstdio>

// ---- slider --------------------------------------------------------------------------------------

zCMenuItemSlider::zCMenuItemSlider(const zSTRING& n) : zCMenuItem(n) {
    Setflags(zVIEWFLAG_CENTERED_LINES);
}

zCMenuItemSlider::~zCMenuItemSlider() {
    delete thumbView;
}

float zCMenuItemSlider::GetSteps() const {
    return script.extraFloats[0] > 0.0f ? script.extraFloats[0] : 0.0f;
}

void zCMenuItemSlider::InitMenuItem() {
    zCMenuItem::InitMenuItem();
    if (HasOption() && zoptions) {
        // The current value, 0.75 on a new item, is the default for a missing entry, and the
        // result is written back at once.
        sliderValue = zoptions->ReadReal(script.optionSection, script.optionKey, sliderValue);
        WriteEntryReal(sliderValue);
    }
    const float steps = GetSteps();
    // Virtual distance between two thumb positions: 10 steps give 799. With one step or none the
    // whole track of 7992 is a single stride.
    stepWidth = steps > 1.0f ? static_cast<int>(7991.0f / steps) : 7992;
    // Truncates: 10 steps at 0.75 give step 7, while sliderValue stays 0.75 until ToggleValue
    // derives it from the step.
    sliderStep = static_cast<int>(steps * sliderValue);
}

void zCMenuItemSlider::InsertInWin(zCView* window) {
    if (HasOption() && zoptions) {
        // Read again because the entry may have changed since InitMenuItem; a missing entry counts
        // as 0 here.
        sliderValue = zoptions->ReadReal(script.optionSection, script.optionKey, 0.0f);
        WriteEntryReal(sliderValue);
    }
    // The base call comes first, since the checks and measurements below depend on visible and
    // innerView.
    zCMenuItem::InsertInWin(window);
    if (!visible || !innerView) return;
    const int w = innerView->anx(16), h = innerView->any(16);
    // Centres the thumb vertically: in an inner view 32 pixels high, 16 pixels are 4096 units, so
    // the thumb starts at 2048.
    const int y0 = (8192 - h) / 2;
    // A second insertion without RemoveFromWin in between replaces the old thumb instead of
    // leaking it.
    delete thumbView;
    thumbView = new zCViewWindow(0, y0, w, y0 + h, VIEW_ITEM);
    innerView->InsertItem(thumbView);
    thumbWidth = w;
    thumbView->ClrFlags(zVIEWFLAG_CENTERED_LINES);
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    if (!script.extraStrings[0].IsEmpty()) thumbView->InsertBack(script.extraStrings[0]);
    sliderStep = static_cast<int>(GetSteps() * sliderValue);
    PlaceThumb();
}

// Puts the middle of the thumb on the current step, shifted by 100, and keeps its height. With
// stepWidth 799, step 7 and a thumb 256 wide: 5593 - 127 + 100 = 5566.
void zCMenuItemSlider::PlaceThumb() {
    if (!thumbView) return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    thumbView->GetExtends(x0, y0, x1, y1);
    int x = 0, y = 0;
    thumbView->GetPos(x, y);
    thumbView->SetPos(stepWidth * sliderStep - (x1 - x0) / 2 + 100, y);
}

// Counts in whole steps and derives the value from them, so repeated moves do not pile up rounding
// errors: step 7 of 10 plus 1 gives 8 and 0.8. The wrap argument is ignored; the slider stops at
// its ends.
int zCMenuItemSlider::ToggleValue(int step, int) {
    ResetQualityPreset();
    // The thumb exists between InsertInWin and RemoveFromWin; outside that span the call is
    // refused with 0.
    if (!thumbView) {
        zerr.Warning("B: MENU: No slider defined");
        return 0;
    }
    const float steps = GetSteps();
    // without steps there is nothing to slide: the value stays as it is
    if (steps <= 0.0f) return 1;
    const float old = sliderValue;
    sliderStep += step;
    // The cast matters for a fractional count: with 4.5 steps, step 5 falls back to 4.
    if (static_cast<float>(sliderStep) > steps) sliderStep = static_cast<int>(steps);
    if (sliderStep < 0) sliderStep = 0;
    PlaceThumb();
    sliderValue = static_cast<float>(sliderStep) / steps;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(sliderValue));
    zERR_MESSAGE(8, 0, zSTRING("C: zCMenuItemSlider::SlideRight(): value: ") + text);
    // Pushing against an end leaves the value equal and writes nothing.
    if (sliderValue != old) WriteEntryReal(sliderValue);
    return 1;
}

void zCMenuItemSlider::SetValue(float v) {
    sliderValue = v;
    sliderStep = static_cast<int>(GetSteps() * v);
    PlaceThumb();
}

void zCMenuItemSlider::RemoveFromWin() {
    if (thumbView && innerView) innerView->RemoveItem(thumbView);
    delete thumbView;
    // A null thumb makes PlaceThumb and ToggleValue stand down until the next InsertInWin.
    thumbView = nullptr;
    zCMenuItem::RemoveFromWin();
}

// Reports each key as handled, whether or not CaptureEditKey took it.
int zCMenuItemSlider::HandleEvent(int key) {
    CaptureEditKey(key);
    return 1;
}

void zCMenuItemSlider::SetIsActive(int on) {
    zCMenuItem::SetIsActive(on);
    SetEnableHandleEvent(on);
}

// ---- choice --------------------------------------------------------------------------------------

zCMenuItemChoice::zCMenuItemChoice(const zSTRING& n) : zCMenuItem(n) {}

zCMenuItemChoice::~zCMenuItemChoice() {
    delete selectionBar;
}

zSTRING zCMenuItemChoice::GetText(int n) {
    const zSTRING line = zCMenuItem::GetText(0);
    if (n < 1) return line;
    // Both "#" and "|" separate words. In "Size#small|big", word 1 is the title "Size" and word 2
    // is "small".
    return line.PickWord(static_cast<unsigned>(n), "#|", "#|");
}

// Counts words up to the first empty one. A title counts too: "Size#small|big" gives 3, so valid
// indices run from firstOption to count - 1.
int zCMenuItemChoice::GetNumOptions() {
    const zSTRING line = zCMenuItem::GetText(0);
    int count = 0;
    for (unsigned n = 1; !line.PickWord(n, "#|", "#|").IsEmpty(); ++n)
        ++count;
    return count;
}

void zCMenuItemChoice::InitMenuItem() {
    SetText(zCMenuItem::GetText(0), 0, 0);
    if (HasOption() && zoptions) {
        // A "#" marks a leading title, which takes index 0. The stored number includes it: the
        // first real option of a titled choice is saved as 1.
        firstOption = zCMenuItem::GetText(0).Contains("#") ? 1 : 0;
        currentOption = zoptions->ReadInt(script.optionSection, script.optionKey, 0);
    }
}

// With 3 words and firstOption 1, wrapping turns 3 into 1 and 0 into 2; without wrapping, 3
// becomes 2 and 0 becomes 1.
void zCMenuItemChoice::ClampOption(int wrap) {
    const int count = GetNumOptions();
    if (wrap) {
        if (currentOption < firstOption)
            currentOption = count - 1;
        else if (currentOption >= count)
            currentOption = firstOption;
    } else {
        if (currentOption < firstOption)
            currentOption = firstOption;
        else if (currentOption >= count)
            currentOption = count - 1;
    }
    // An empty text has a count of 0 and can leave -1 here; 0 keeps the later currentOption + 1 a
    // valid word number.
    if (currentOption < 0) currentOption = 0;
}

void zCMenuItemChoice::InsertInWin(zCView* window) {
    if (HasOption() && zoptions) currentOption = zoptions->ReadInt(script.optionSection, script.optionKey, 0);
    const int count = GetNumOptions();
    // A stored number may not fit the list: below 0 selects the last option, too large selects the
    // first.
    if (currentOption < 0)
        currentOption = count - 1;
    else if (currentOption >= count)
        currentOption = firstOption;
    // the title word of a titled choice is no option
    if (currentOption < firstOption) currentOption = firstOption;
    if (currentOption < 0) currentOption = 0;
    // The corrected number goes back to the entry even if the item then turns out not to be
    // visible.
    WriteEntryInt(currentOption);
    zCMenuItem::InsertInWin(window);
    if (!visible || !innerView) return;
    delete selectionBar;
    selectionBar = new zCViewWindow(0, 0, 8191, innerView->FontY(), VIEW_ITEM);
    innerView->InsertItem(selectionBar);
    selectionBar->ClrFlags(zVIEWFLAG_CENTERED_LINES);
    selectionBar->SetTransparency(100);
    selectionBar->SetAlphaBlendFunc(zRND_ALPHA_FUNC_ADD);
    if (!script.extraStrings[0].IsEmpty()) selectionBar->InsertBack(script.extraStrings[0]);
    CallEventFunc(SEL_EVENT_INIT);
    // One font height per option. currentOption is read after the event function has run, so a
    // change made there is already included.
    selectionBar->SetPos(0, innerView->FontY() * currentOption);
    DrawFront();
    if (zCMenu* m = zCMenu::GetActive()) m->Render();
}

// The index is clamped before it is stored, so the entry receives a number inside the list; it is
// written even when the clamp undoes the step.
int zCMenuItemChoice::ToggleValue(int step, int wrap) {
    ResetQualityPreset();
    currentOption += step;
    ClampOption(wrap);
    WriteEntryInt(currentOption);
    zERR_MESSAGE(6, 0, "B: MEN: Value of Choice: " + zSTRING(currentOption));
    DrawFront();
    return 1;
}

void zCMenuItemChoice::Draw() {
    zCMenuItem::Draw();
}

// Shows just the current word. Clearing the inner view first keeps the previous option from
// staying underneath. The multiline flag takes precedence over centring.
void zCMenuItemChoice::DrawFront() {
    if (!parent || !innerView || hiddenByOption) return;
    const zSTRING shown =
        zCMenuItem::GetText(0).PickWord(static_cast<unsigned>(currentOption + 1), "#|", "#|");
    innerView->ClrPrintwin();
    UpdateFX();
    if (script.itemFlags & zITEMFLAG_MULTILINE)
        innerView->Printwin(shown + "\n");
    else if (script.itemFlags & zITEMFLAG_CENTRED)
        innerView->PrintCXY(shown);
    else
        innerView->Print(innerView->anx(20), 0, shown);
}

void zCMenuItemChoice::RemoveFromWin() {
    if (selectionBar && innerView) innerView->RemoveItem(selectionBar);
    delete selectionBar;
    selectionBar = nullptr;
    zCMenuItem::RemoveFromWin();
}

// Compares words in order and stops at the first match: "small" in "Size#small|big" is word 2 and
// gives index 1. Without a match the index is 0. Neither the entry nor the drawing is updated.
int zCMenuItemChoice::SetOptionByString(zSTRING text) {
    const zSTRING line = zCMenuItem::GetText(0);
    zERR_MESSAGE(7, 0, "B: MEN: Searching current choicebox-setting \"" + text + "\" in \"" + line + "\"");
    currentOption = 0;
    for (unsigned n = 1;; ++n) {
        const zSTRING word = line.PickWord(n, "|#", "|#");
        if (word.IsEmpty()) break;
        if (word == text) {
            currentOption = static_cast<int>(n) - 1;
            zERR_MESSAGE(7, 0, "B: MEN: Found option at position " + zSTRING(static_cast<int>(n)));
            break;
        }
    }
    const int count = GetNumOptions();
    if (currentOption < 0)
        currentOption = count - 1;
    else if (currentOption >= count)
        currentOption = firstOption;
    return currentOption;
}

zSTRING zCMenuItemChoice::GetStringByOption() {
    return zCMenuItem::GetText(0).PickWord(static_cast<unsigned>(currentOption + 1), "|#", "|#");
}

// ---- button --------------------------------------------------------------------------------------

zCMenuItemButton::zCMenuItemButton(const zSTRING& n) : zCMenuItem(n) {}

void zCMenuItemButton::InitMenuItem() {
    zCMenuItem::InitMenuItem();
    if (HasOption() && zoptions) {
        // A missing entry counts as on, and the state is written back so that the entry exists
        // afterwards.
        buttonState = zoptions->ReadInt(script.optionSection, script.optionKey, 1);
        zoptions->WriteInt(script.optionSection, script.optionKey, buttonState, 0);
    }
    // On shows the background picture, off the first extra string; Toggle makes the same choice.
    buttonPicture = buttonState ? script.backgroundPicture : script.extraStrings[0];
}

void zCMenuItemButton::InsertInWin(zCView* window) {
    zCMenuItem::InsertInWin(window);
    if (!visible || !parent) return;
    // Set before InsertBack, which loads the picture by its name.
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    InsertBack(buttonPicture);
}

void zCMenuItemButton::Toggle() {
    // Any value other than 0 counts as on and becomes 0.
    buttonState = buttonState == 0 ? 1 : 0;
    buttonPicture = buttonState ? script.backgroundPicture : script.extraStrings[0];
    WriteEntryInt(buttonState);
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    InsertBack(buttonPicture);
    Draw();
}

// Needs no event loop of its own: it toggles between Enter and Leave and returns at once.
int zCMenuItemButton::Run() {
    Enter();
    Toggle();
    Leave();
    return 0;
}

// ---- input ---------------------------------------------------------------------------------------

const char* const zCMenuItemInput::kPlaceholder = "---";

zCMenuItemInput::zCMenuItemInput(const zSTRING& n) : zCMenuItem(n) {}

void zCMenuItemInput::InitMenuItem() {
    SetText(GetText(0), 0, 0);
    // An existing entry replaces the script's text; a missing one is not created here.
    if (HasOption() && zoptions && zoptions->EntryExists(script.optionSection, script.optionKey)) {
        const zSTRING text = zoptions->ReadString(script.optionSection, script.optionKey);
        SetText(text, 0, 0);
        WriteEntryString(text);
    }
}

void zCMenuItemInput::InsertInWin(zCView* window) {
    zCMenuItem::InsertInWin(window);
    if (visible) Draw();
}

// Neither this nor Leave calls the base version; Run handles the highlight and the key receiver
// itself.
void zCMenuItemInput::Enter() {
    inputCanceled = 0;
}

void zCMenuItemInput::Leave() {}

int zCMenuItemInput::HandleEvent(int key) {
    CaptureEditKey(key);
    return 1;
}

int zCMenuItemInput::Run() {
    inputCanceled = 0;
    zCMenuItem::SetIsActive(1);
    SetEnableHandleEvent(1);
    Enter();
    const zSTRING before = GetText(0);
    const bool placeholder = before == kPlaceholder;
    zSTRING text = placeholder ? zSTRING() : before;
    const int accepted = Input(kMaxLength, text);
    inputCanceled = accepted ? 0 : 1;
    zERR_MESSAGE(5, 0, "B: InputItem canceled = " + zSTRING(inputCanceled));
    // a cancelled edit changes nothing: the item and its entry keep the old text
    if (inputCanceled) text = before;
    if (placeholder && text.IsEmpty()) text = kPlaceholder;
    if (!(text == before) && HasOption()) WriteEntryString(text);
    // Done after a cancel as well, so that the line shows the old text again.
    SetText(text, 0, 0);
    Leave();
    // Undoes the two activation calls from the start of the method in reverse order.
    SetEnableHandleEvent(0);
    zCMenuItem::SetIsActive(0);
    return 0;
}
