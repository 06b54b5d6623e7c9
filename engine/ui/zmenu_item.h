#pragma once
// zCMenuItem: one element of a menu screen, a view and key receiver whose look and behaviour
// come from an instance of the menu script's item class "C_MENU_ITEM". Items are shared by name
// in a reference-counted registry: every menu naming an item holds a reference to the same
// object. The kinds (text, slider, input, choice, button, list) are in zmenu_item_kinds.h.
// Main thread only.
#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zview.h"

class zCFont;

// Item kinds (zTMenuItemScript::itemKind).
enum zTMenuItem : int {
    MENU_ITEM_UNDEF = 0,
    MENU_ITEM_TEXT = 1,
    MENU_ITEM_SLIDER = 2,
    MENU_ITEM_INPUT = 3,
    MENU_ITEM_CURSOR = 4, // not an item
    MENU_ITEM_CHOICEBOX = 5,
    MENU_ITEM_BUTTON = 6,
    MENU_ITEM_LISTBOX = 7,
};

// Item flags (zTMenuItemScript::itemFlags).
enum : int {
    zITEMFLAG_SELECTABLE = 0x0004,
    zITEMFLAG_CENTRED = 0x0010,
    zITEMFLAG_DISABLED = 0x0020,
    zITEMFLAG_ARROWS_TO_NEXT = 0x0080,
    zITEMFLAG_OUT_OF_GAME = 0x0100,
    zITEMFLAG_IN_GAME = 0x0200,
    zITEMFLAG_QUALITY_OPTION = 0x0400,
    zITEMFLAG_MULTILINE = 0x0800,
    zITEMFLAG_TEMP_OPTION = 0x1000,
    zITEMFLAG_EXTENDED = 0x4000,
};

// The data of the item class, laid out as the script declares it.
#pragma pack(push, 4)
struct zTMenuItemScript {
    zSTRING fontFile;
    zSTRING textLines[10];
    zSTRING backgroundPicture;
    zSTRING blendMode;
    int alphaValue = 254;
    int itemKind = 0;
    int selectionActions[5] = {};
    zSTRING selectionArguments[5];
    zSTRING optionKey;
    zSTRING optionSection;
    int eventFunctions[10] = {};
    int itemX = 0, itemY = 0;
    int itemWidth = -1, itemHeight = -1;
    float spareScale = 1.0f;
    int itemFlags = 0;
    int spareValue = 0;
    float openTime = -1.0f;
    float extraFloats[4] = {};
    zSTRING extraStrings[4];
    int marginX = 0, marginY = 0;
    zSTRING hideSection, hideKey;
    int hideValue = 0;
};
#pragma pack(pop)
zPAR_BLOCK_OFFSET(zTMenuItemScript, textLines, 20) zPAR_BLOCK_OFFSET(zTMenuItemScript, alphaValue, 260)
    zPAR_BLOCK_OFFSET(zTMenuItemScript, selectionActions, 268)
        zPAR_BLOCK_OFFSET(zTMenuItemScript, selectionArguments, 288)
            zPAR_BLOCK_OFFSET(zTMenuItemScript, eventFunctions, 428)
                zPAR_BLOCK_OFFSET(zTMenuItemScript, itemX, 468)
                    zPAR_BLOCK_OFFSET(zTMenuItemScript, openTime, 496)
                        zPAR_BLOCK_OFFSET(zTMenuItemScript, extraStrings, 516)
                            zPAR_BLOCK_OFFSET(zTMenuItemScript, hideValue,
                                              644) static_assert(sizeof(zTMenuItemScript) == 648,
                                                                 "item script class size");

class zCMenuItem : public zCView {
public:
    // A scripted, registered item kept by the registry until Shutdown.
    explicit zCMenuItem(const zSTRING& name);
    // Deletes the text view; does not touch the registry.
    ~zCMenuItem() override;

    // ---- registry ----
    static void Startup();
    static void Shutdown();
    // Null for an empty name; the registered item (one more reference) or a new item of the
    // kind its script names. The caller owns one reference. An unknown name or kind is fatal
    // (reported; null when the log returns).
    static zCMenuItem* Create(const zSTRING& name);
    // The registered item with one more reference, or null.
    static zCMenuItem* GetByName(const zSTRING& name);
    static int CompareNames(zCMenuItem* const* a, zCMenuItem* const* b);
    // Drops one reference; deletes the item at 0 unless it is kept by the registry.
    void Release();

    void SetByScript(const zSTRING& name);
    const zSTRING& GetName() const { return name; }

    // ---- placement ----
    void InitView();
    virtual void InsertInWin(zCView* window);
    virtual void RemoveFromWin();
    virtual int Show();
    virtual int Hide();
    virtual void Open();
    void Close();
    void GetCoords(int& x0, int& y0, int& x1, int& y1);
    int GetDimX(int width);
    int GetDimY(int height);
    void UpdateSize();

    // ---- text ----
    virtual zSTRING GetText(int line);
    virtual void SetText(const zSTRING& text, int line, int draw);
    virtual void SetText(const zCArray<zSTRING>& lines, int draw);
    virtual void InitMenuItem();

    // ---- drawing and the highlight ----
    virtual void Draw();
    void DrawItems() override;
    virtual void DrawFront();
    virtual void UpdateFX();
    virtual void UpdateContent();
    void SetIsActive(int on);
    int GetIsActive() const { return active; }
    int GetIsSelectable();
    void SetIsSelectable(int on);
    int GetIsDisabled();
    void SetIsDisabled(int on);
    void SetIsVisible(int on) { visible = on; }
    int GetIsVisible() const { return visible; }

    // ---- running and keys ----
    virtual int Run();
    virtual void Enter();
    virtual void Leave();
    int HandleEvent(int key) override;
    // The base only resets the quality preset; 1 when a value changed step.
    virtual int ToggleValue(int step, int wrap);
    virtual int HasBeenCanceled();
    virtual void SetMinValue(float) {}
    virtual void SetMaxValue(float) {}
    // Edits text in line 0 with the menu's frames; 1 when accepted (RETURN), 0 (ESCAPE). text
    // gets the edited text in both cases.
    virtual int Input(int maxLength, zSTRING& text);
    int GetSelActionType(int k) const;
    zSTRING GetSelActionString(int k) const;
    int GetEventFunc(int event) const;
    int GetType() const { return script.itemKind; }
    zCMenuItem* GetSelItem();
    int GetRefCount() const { return refCount; }

    // ---- the script block and the native state ----
    zTMenuItemScript script;
    int refCount = 1;
    zCView* innerView = nullptr;
    zCFont* fontNormal = nullptr;
    zCFont* fontHighlight = nullptr;
    zCFont* fontActive = nullptr;
    zCFont* fontDisabled = nullptr;
    int viewInitialised = 0;
    int leaveRun = 0;
    int visible = 1;
    int hiddenByOption = 0;
    zCArray<zSTRING> lines;
    zSTRING name;
    int shownInWindow = 0;
    int active = 0;
    int opening = 0, closing = 0;
    zCView* parentWindow = nullptr;
    int keepOnRelease = 0;

    static zCArraySort<zCMenuItem*> itemList;
    static zCMenuItem* tmp;

protected:
    // An unscripted item (the kind probe).
    zCMenuItem();
    // Writes the item's options entry, temporary with zITEMFLAG_TEMP_OPTION.
    void WriteEntryInt(int v);
    void WriteEntryReal(float v);
    void WriteEntryString(const zSTRING& v);
    bool HasOption() const { return !script.optionKey.IsEmpty(); }
    void ResetQualityPreset();
    // Calls the event function of this item: its result, or -1 when it has none.
    int CallEventFunc(int event);
    // While Input edits: keys the menu frame hands to this receiver are kept for the editor.
    // True when the key was taken.
    bool CaptureEditKey(int key);
    // The picture of a "A|B" name: A out of game, B in game.
    static zSTRING PickByGame(const zSTRING& names);
    static zSTRING FormatText(const zSTRING& text);

private:
    void Init();
    void Register();
    void Unregister();
    int IsRegistered();

    int editing = 0;
    zCArray<int> editKeys;
};
