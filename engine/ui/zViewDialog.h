#pragma once
// zCViewDialog: a print view that is a key receiver, with the flags an owner polls (active, done).
// zCViewDialogChoice: a vertical list of choices with a highlighted selection that scrolls into
// view; moved with up/down (or the wheel) and the digits, accepted with action/Enter/left button.
// Main thread only.
#include "engine/ui/zInputCallback.h"
#include "engine/ui/zViewPrint.h"

class zCViewDialog : public zCViewPrint, public zCInputCallback {
    zCLASS_DECLARATION(zCViewDialog)
public:
    // Closed, no effects, active, not done; not a registered receiver yet.
    zCViewDialog();
    // Leaves the receiver list.
    ~zCViewDialog() override;

    virtual int IsActive() { return IsActivated; }
    virtual void Activate(int on) { IsActivated = on; }
    virtual int HasFinished() { return IsDone; }
    virtual void StartSelection() { IsDone = 0; }
    virtual void StopSelection() { IsDone = 1; }

    int IsDone = 0;
    int IsActivated = 1;
};

class zCViewDialogChoice : public zCViewDialog {
    zCLASS_DECLARATION(zCViewDialogChoice)
public:
    zCViewDialogChoice() = default;

    // Adds a line ("<n>. " before the text when numbered, n from 0) and selects the first choice.
    // Without a view font nothing is added.
    void AddChoice(const zSTRING& text, int numbered = 0);
    // Choices are removed all together: these do nothing.
    void RemoveChoice(const zSTRING& text);
    void RemoveChoice(int index);
    void RemoveAllChoices();
    // The selected choice's text; empty when none.
    zSTRING GetSelectedText();

    // Opens the view and makes it the first enabled key receiver.
    void StartSelection() override;
    // Closes the view and leaves the receiver list.
    void StopSelection() override;
    // 1 when the key was consumed.
    int HandleEvent(int key) override;

    zCOLOR ColorSelected{255, 255, 255, 255};
    zCOLOR ColorGrayed{159, 159, 159, 255};
    int ChoiceSelected = -1;
    int Choices = 0;
    int LineStart = 0;

protected:
    zCViewText2* GetSelection();
    void Select(int index);
    void SelectNext();
    void SelectPrevious();
    void ScrollUp();
    void ScrollDown();
    int IsSelectedOutsideAbove();
    int IsSelectedOutsideBelow();
    void ShowSelected();
    void HighlightSelected();
    void BlitText() override;

private:
    // The text of choice i, or null when no such line exists.
    zCViewText2* ChoiceText(int i);
    int LineHeight(int i);
};
