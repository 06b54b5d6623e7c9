#pragma once
// The six menu item kinds: text (plain, alternatives by number, wrapped pages), slider, input,
// choice, button and list. Each is made by zCMenuItem::Create from the kind its script names.
// Main thread only.
#include "engine/ui/zmenu_item.h"

class zCMenuItemText : public zCMenuItem {
public:
    explicit zCMenuItemText(const zSTRING& name);
    ~zCMenuItemText() override = default;
    void InitMenuItem() override;
    void SetText(const zSTRING& text, int line, int draw) override;
    void SetText(const zCArray<zSTRING>& lines, int draw) override;
    void DrawFront() override;
    int HandleEvent(int key) override;
    // The alternatives separated by "|"; the number shown as text picks one.
    virtual void SetEnum(const zSTRING& alternatives);

    int textMode = 0; // 0 plain, 1 alternatives, 2 wrapped block
    zSTRING fullText;
    int alternativeCount = 0;
    int topLine = 1;
    int visibleLines = -1;
    int totalLines = -1;
    int needsFormat = 1;

private:
    void FormatBlock();
    void DrawBlock();
};

class zCMenuItemSlider : public zCMenuItem {
public:
    explicit zCMenuItemSlider(const zSTRING& name);
    ~zCMenuItemSlider() override;
    void InitMenuItem() override;
    int ToggleValue(int step, int wrap) override;
    void InsertInWin(zCView* window) override;
    void RemoveFromWin() override;
    int HandleEvent(int key) override;
    // The highlight and the key receiver together.
    virtual void SetIsActive(int on);
    void SetValue(float v);
    float GetValue() const { return sliderValue; }
    // The number of steps; never below 0.
    float GetSteps() const;

    zCViewWindow* thumbView = nullptr;
    int stepWidth = 0;
    float sliderValue = 0.75f;
    int thumbWidth = 0;
    int sliderStep = 0;

private:
    void PlaceThumb();
};

class zCMenuItemInput : public zCMenuItem {
public:
    explicit zCMenuItemInput(const zSTRING& name);
    ~zCMenuItemInput() override = default;
    void InitMenuItem() override;
    // Edits line 0 (at most 80 characters); writes the entry only when accepted.
    int Run() override;
    void Enter() override;
    void Leave() override;
    int HasBeenCanceled() override { return inputCanceled; }
    void InsertInWin(zCView* window) override;
    int HandleEvent(int key) override;
    void SetValue(const zSTRING& text) { SetText(text, 0, 0); }
    zSTRING GetValue() { return GetText(0); }

    static const char* const kPlaceholder; // "---"
    enum { kMaxLength = 80 };
    int inputCanceled = 0;
};

class zCMenuItemChoice : public zCMenuItem {
public:
    explicit zCMenuItemChoice(const zSTRING& name);
    ~zCMenuItemChoice() override;
    void InitMenuItem() override;
    int ToggleValue(int step, int wrap) override;
    // Below 1 the whole line 0, else option word n.
    zSTRING GetText(int n) override;
    void Draw() override;
    void DrawFront() override;
    void InsertInWin(zCView* window) override;
    void RemoveFromWin() override;
    int GetCurrentOption() const { return currentOption; }

    zCViewWindow* selectionBar = nullptr;
    int currentOption = 0;
    int firstOption = 0;

protected:
    int SetOptionByString(zSTRING text);
    zSTRING GetStringByOption();

private:
    int GetNumOptions();
    void Resize() { UpdateSize(); }
    void ClampOption(int wrap);
};

class zCMenuItemButton : public zCMenuItem {
public:
    explicit zCMenuItemButton(const zSTRING& name);
    ~zCMenuItemButton() override = default;
    void InitMenuItem() override;
    // Toggles once.
    int Run() override;
    void InsertInWin(zCView* window) override;
    void RemoveFromWin() override { zCMenuItem::RemoveFromWin(); }
    void Toggle();

    zSTRING buttonPicture;
    int buttonState = 1;
};

struct zTMenuItemListElement {
    zSTRING title;
    zSTRING content;
    zCMenuItem* viewer = nullptr; // not owned, no reference
};

class zCMenuItemList : public zCMenuItem {
public:
    explicit zCMenuItemList(const zSTRING& name);
    ~zCMenuItemList() override;
    void InitMenuItem() override {}
    int Run() override;
    void Enter() override {}
    void Leave() override {}
    void UpdateContent() override {}
    void DrawFront() override;
    int Show() override;
    int Hide() override;
    void InsertInWin(zCView* window) override;
    void RemoveFromWin() override;
    int HandleEvent(int key) override;
    // 1 when the last run ended by ESCAPE or the right button, 0 when LEFT or RIGHT stepped out.
    int HasBeenCanceled() override { return canceled; }

    void DeleteContent() { entries.DeleteList(); }
    void InsertEnd(zTMenuItemListElement& element) { entries.InsertEnd(element); }
    void InsertFront(zTMenuItemListElement& element) { entries.InsertFront(element); }
    void ShowContent();

    static const char* const kArrowUp;   // "o.tga"
    static const char* const kArrowDown; // "u.tga"
    zCArray<zTMenuItemListElement> entries;
    int selectedEntry = -1;
    int topEntry = -1;
    zCView* arrowUp = nullptr;
    zCView* arrowDown = nullptr;
    int canceled = 0;

private:
    void JumpToNextEntry();
    void JumpToPrevEntry();
    void JumpToTopEntry();
    void JumpToLastEntry();
    void ClampSelected();
    void ShowArrow(zCView* arrow, bool show);
};
