#pragma once
// zCView: the classic view. A rectangle placed in virtual units of its parent (8192 across each
// axis of the parent), drawing a background tile, its text lines and then its child views; the
// global `screen` covers the display. Also text output (print window, timed texts), the open and
// close effects with the dialog boxes, word-wrapped messages and modal line input.
// Main thread only; nothing here is locked.
//
// Calls out of this library that cross upward (filled by the engine's input start-up):
// - zCView::s_inputHooks: the modal line input to the window pump, the input device and the
//   frame's end.
#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zInputCallback.h"
#include "engine/ui/zViewBase.h"

class zCFont;
class zCTexture;
class zCView;

enum zTviewID : int {
    VIEW_SCREEN = 0,   // a root view of the display's pixel size
    VIEW_VIEWPORT = 1, // never drawn by Blit; its Print draws at once (the 3D viewport area)
    VIEW_ITEM = 2,     // an ordinary child view
};

// Bits of zCView::flags.
enum : int {
    zVIEWFLAG_FIXED = 0x0008,          // Top raises neither this view nor its ancestors
    zVIEWFLAG_MODAL = 0x0040,          // inserting makes it zCView::modal
    zVIEWFLAG_AUTOSCROLL = 0x0100,     // the print window scrolls by itself
    zVIEWFLAG_CENTERED_LINES = 0x0200, // print-window lines centred on the view
    zVIEWFLAG_SIZE_FROM_TEXT = 0x0400, // sized from its first text when inserted
    zVIEWFLAG_ON_TOP = 0x0800,         // stays above the ordinary siblings
};

// The nearest integer, halves away from zero.
int rnd2(float x);

// One text line of a view.
class zCViewText {
public:
    // Untimed, uncoloured, white.
    zCViewText(int x, int y, const zSTRING& text);
    zCViewText(int x, int y, const zSTRING& text, float time, const zCOLOR& color, int timed, int colored);
    virtual ~zCViewText();
    zCViewText(const zCViewText&) = delete;
    zCViewText& operator=(const zCViewText&) = delete;
    // Re-initialises the line (no font, not in the print window).
    void Create(int x, int y, const zSTRING& text, float time, const zCOLOR& color, int timed, int colored);

    int posX = 0, posY = 0; // virtual units of the view
    zSTRING text;
    zCFont* textFont = nullptr; // null: font number 0
    float timer = 0;            // milliseconds left
    int inPrintWin = 0;         // only print-window lines scroll
    zCOLOR textColor = GFX_WHITE;
    int timed = 0;
    int colored = 0; // drawing sets the view's font colour to textColor
};

// Where the input device and the window pump reach the modal loops (line input). The shell
// installs these once zinput and sysEvent exist: pump = sysEvent (plus the input device's event
// processing), idle = sysIdle, present = showing the frame the loop has just drawn (frame end
// and flip), getKey = zinput->GetKey(1, 1), getChar = zinput->GetChar(). Without getKey (getChar
// for the positioned input) the input loops return at once with their start text: there is
// nothing to wait for.
struct zTViewInputHooks {
    void (*pump)() = nullptr;
    void (*idle)(int milliseconds) = nullptr;
    void (*present)() = nullptr;
    std::uint16_t (*getKey)() = nullptr;
    unsigned char (*getChar)() = nullptr;
};

// The device key codes the line input reacts to besides characters.
enum : std::uint16_t {
    zVIEW_KEY_BACKSPACE = 0x0E,
    zVIEW_KEY_RETURN = 0x1C,
    zVIEW_KEY_NUMPADENTER = 0x9C,
};

// A key receiver too; its own HandleEvent consumes nothing (subclasses override it).
class zCView : public zCViewBase, public zCInputCallback {
public:
    enum zEViewFX : int {
        VIEW_FX_NONE = 0,
        VIEW_FX_ZOOM = 1,
    };

    // Start values; no parent, size 0.
    zCView();
    // Start values, then the rectangle (x0, y0) .. (x1, y1) inclusive in units of the parent.
    zCView(int x0, int y0, int x1, int y1, zTviewID id = VIEW_ITEM);
    // Unlinks from the parent and detaches the children (they keep living, parentless).
    virtual ~zCView();
    zCView(const zCView&) = delete;
    zCView& operator=(const zCView&) = delete;

    void Init();
    void Init(int x0, int y0, int x1, int y1, zTviewID id = VIEW_ITEM);
    // A text view: sized from the text when inserted into a parent.
    void Init(int x, int y, const zSTRING& text, zTviewID id = VIEW_ITEM);

    // ---- coordinates (virtual units of this view <-> pixels) ----
    int anx(int pixels) override;
    int any(int pixels) override;
    int nax(int units) override;
    int nay(int units) override;
    void SetPos(int x, int y);
    void GetPos(int& x, int& y) const;
    void Move(int dx, int dy);
    void SetSize(int w, int h);
    void GetSize(int& w, int& h) const;
    void GetPixelPos(int& x, int& y) const;
    // The parent's conversion of the virtual size; unchanged without a parent.
    void GetPixelSize(int& w, int& h);
    void GetExtends(int& x0, int& y0, int& x1, int& y1) const;
    // The pixel rectangle in units of the screen; unchanged without a screen.
    void GetScreenExtends(int& x0, int& y0, int& x1, int& y1);
    void GetPixelExtends(float& x0, float& y0, float& x1, float& y1) const;
    void GetViewport(int& x, int& y, int& w, int& h) override;
    // 1 when the point (screen units) lies inside the screen extends.
    int IsIn(int x, int y);
    // The deepest view under the point (screen units), or null.
    zCView* GetItem(int x, int y);
    void RecalcChildsPos();
    void RecalcChildsSize();

    // ---- tree ----
    void InsertItem(zCView* child, int stayOnTop = 0);
    void RemoveItem(zCView* child);
    // Raises the view and its ancestors above their ordinary siblings.
    void Top();

    // ---- background and style ----
    // Holds one reference to the texture (null clears).
    void InsertBack(zCTexture* texture);
    void InsertBack(const zSTRING& textureName);
    void SetColor(const zCOLOR& color) { backColor = color; }
    zCOLOR GetColor() const { return backColor; }
    void SetTransparency(int a) { alpha = a; }
    void SetAlphaBlendFunc(const zTRnd_AlphaBlendFunc& func) { alphaFunc = func; }
    void Setflags(int f) { flags |= f; }
    void ClrFlags(int f) { flags &= ~f; }
    int HasFlag(int f) const { return (flags & f) > 0 ? 1 : 0; }

    // ---- drawing ----
    // This view alone: background and texts (runs the open/close step and the timers).
    virtual void Blit();
    // Blit, then every child's DrawItems, then the viewport back to the whole display.
    virtual void DrawItems();
    void Render() { DrawItems(); }
    // A line in units of the screen view.
    void Line(int x0, int y0, int x1, int y1, const zCOLOR& color) override;
    int ClipLine(int& x0, int& y0, int& x1, int& y1) override;

    // ---- screen ----
    // Sets the video mode; creates the screen view or resizes it and every descendant.
    static void SetMode(int x, int y, int bpp, HWND* window = nullptr);
    // Makes the debug lines and counters of the render manager draw into views (SetMode does it).
    static void S_InstallRenderLinks();
    static void ChangeMode() {}
    static void SetNextMode() {}

    // ---- text output ----
    zCViewText* CreateText(int x, int y, const zSTRING& text, float time, const zCOLOR& color, int timed,
                           int colored);
    // Kept as a line on ordinary views, drawn at once (one frame) on the screen and viewport views.
    virtual void Print(int x, int y, const zSTRING& text);
    void PrintCX(int y, const zSTRING& text);
    void PrintCY(int x, const zSTRING& text);
    void PrintCXY(const zSTRING& text);
    // time in ms; -1: length x s_fViewTimePerChar; -2: never times out. colour null: uncoloured.
    void PrintTimed(int x, int y, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void PrintTimedCX(int y, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void PrintTimedCY(int x, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void PrintTimedCXY(const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    // Counts timed lines down by the frame's real time and deletes the expired ones.
    void CheckTimedText();
    void DefPrintwin(int x0, int y0, int x1, int y1);
    void ClrPrintwin();
    void InitPrintwin();
    // Writes into the print window with word wrap ("\n" as two characters breaks a line too).
    void Printwin(const zSTRING& text);
    void SetAutoScroll(float milliseconds);
    zSTRING PatchMenuItemPrintwin() { return GetFirstText(); }
    static void StdPrintwin(const zSTRING& text);
    static void PrintDebug(const zSTRING& text);
    static void SetShowDebug(int on) { showDebug = on; }
    static int GetShowDebug() { return showDebug; }
    // null selects font number 0.
    void SetFont(zCFont* f);
    void SetFont(const zSTRING& name);
    void SetFontColor(const zCOLOR& color) { fontColor = color; }
    zCFont* GetFont() const { return font; }
    zSTRING GetFontName() const;
    // Line height / text width in units of this view; 0 without a font.
    virtual int FontY();
    int FontSize(const zSTRING& text);

    // ---- open and close, dialog boxes ----
    void Create(const zSTRING& textureName, zEViewFX openEffect, zEViewFX closeEffect, float autoScroll = -2,
                int fitText = 0);
    void Open();
    void ForceOpen();
    // An opening or closing view stands open at its full size at once, its texts drawn.
    void OpenAtOnce();
    void Close();
    void Dialog(int x, int y, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void DialogCX(int y, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void DialogCY(int x, const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void DialogCXY(const zSTRING& text, float time = -1, zCOLOR* color = nullptr);
    void DialogMessage(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color);
    void DialogMessageCXY(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color);
    void DialogSelection(const zSTRING& text1, const zSTRING& text2, zCOLOR& color1, zCOLOR& color2,
                         float time);
    void PrintSelection(const zSTRING& text1, const zSTRING& text2, zCOLOR& color1, zCOLOR& color2);

    // ---- word-wrapped messages and line input ----
    // Texts end with a line feed: what follows the last one is not written.
    void PrintMessage(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color);
    void PrintMessageCXY(const zSTRING& title, const zSTRING& text, float time, zCOLOR& color);
    // Modal: holds the caller until Enter (see zTViewInputHooks); returns the entered text.
    zSTRING Input(int maxLength);
    zSTRING Input(int maxLength, zSTRING& startText);
    zSTRING Input(int x, int y, int unused, zSTRING& text);
    int InputNumber(int value, int maxDigits);

    // ---- fields, in their declared order ----
    int zBufferFill = 0;
    zCView* next = nullptr; // sibling link of the parent's child list
    zTviewID viewID = VIEW_ITEM;
    int flags = 0;
    int textsCleared = 0; // bit 0: a print-window operation has cleared the lines
    int onDesk = 0;
    zTRnd_AlphaBlendFunc alphaFunc = zRND_ALPHA_FUNC_NONE;
    zCOLOR backColor = GFX_WHITE;
    int alpha = 255;
    zList<zCView> children;
    zCView* parent = nullptr;
    zCTexture* backTex = nullptr; // one reference
    int virtualX = 0, virtualY = 0;
    int virtualWidth = 0, virtualHeight = 0;
    int pixelX = 0, pixelY = 0;
    int pixelWidth = 0, pixelHeight = 0;
    zCFont* font = nullptr;
    zCOLOR fontColor = GFX_WHITE;
    int printWinX0 = 0, printWinY0 = 0, printWinX1 = 0, printWinY1 = 0;
    int cursorX = 0, cursorY = 0;
    zCList<zCViewText> textList; // newest first
    float autoScrollInterval = 0, autoScrollTime = 0;
    zEViewFX openFX = VIEW_FX_ZOOM, closeFX = VIEW_FX_ZOOM;
    float closeTimeout = 0;
    float openProgress = 0, closeProgress = 0;
    float openSpeed = 0.003f, closeSpeed = 0.003f;
    int isOpen = 1, isClosed = 0, isOpening = 0, isClosing = 0;
    int fitToText = 0;
    int longestTextLength = 0;
    zSTRING longestText;
    zVEC2 fullRect0, fullRect1;
    zVEC2 zoomRect0, zoomRect1;

    // ---- statics ----
    static zCView* modal;
    static zCView* stdoutput;
    static int showDebug;
    static float s_fViewTimePerChar; // ms per character of texts timed with -1
    static const char* const defaultFontName;
    static zTViewInputHooks s_inputHooks;

protected:
    int GetCode(int x, int y) override;
    // One step of the effects per blit; may replace the rectangle drawn.
    void ApplyOpenClose(zVEC2& p0, zVEC2& p1);
    void UpdateOpen();
    void UpdateClose();
    void UpdateOpenZoom();
    void UpdateCloseZoom();
    // The opening itself: print window reset, state opening, inserted into the screen.
    void OpenNow();

private:
    void InitRect(int x0, int y0, int x1, int y1, zTviewID id);
    void CalcPixelPos();
    void CalcPixelSize();
    zCViewText* CreateText(int x, int y, const zSTRING& text);
    void PrintChars(int px, int py, const zSTRING& text);
    void BlitText();
    void Nextline(const zSTRING& text, float time, zCOLOR* color, int* yOffset);
    void CheckAutoScroll();
    zSTRING GetFirstText();
    // Deletes every text line.
    void DeleteTexts();
    // Unlinks child from the child list as RemoveItem does; false when it was not in it.
    bool Unlink(zCView* child);
    void TrackLongest(const zSTRING& text);
    // The words of a message into print-window lines; returns the lines written.
    int WrapMessage(const zSTRING& text, float time, zCOLOR* color, int maxLines, int margin, int* yOffset,
                    bool write);
    void PrintCentred(const zSTRING& line);
    // The centred line editor of Input and InputNumber: edits s until Enter; with digitsOnly
    // only the digits are taken; idle gives the pump's idle time each pass.
    zSTRING EditCentredLine(zSTRING s, int maxLength, bool idle, bool digitsOnly);
    static float RealFrameTime();
    static float TimeOf(const zSTRING& text, float time);
};

// A view whose print window writes left-aligned lines.
class zCViewWindow : public zCView {
public:
    zCViewWindow(int x0, int y0, int x1, int y1, zTviewID id = VIEW_ITEM) : zCView(x0, y0, x1, y1, id) {
        ClrFlags(zVIEWFLAG_CENTERED_LINES);
    }
};

// The screen view; created by the first zCView::SetMode.
extern zCView* screen;
