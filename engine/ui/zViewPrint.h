#pragma once
// zCViewPrint: an effect view holding lines of text (zCViewText2), each with its own position,
// optional life time and font settings, drawn glyph by glyph while the view is fully open.
// The view owns its texts; fonts belong to the font manager. Main thread only.
#include "engine/base/zContainer.h"
#include "engine/ui/zViewFX.h"

class zCFont;

// Font settings of a view or of one text.
class zCViewFont {
public:
    zCViewFont() = default;
    explicit zCViewFont(zCFont* font) : Font(font) {}
    zCViewFont(zCFont* font, const zCOLOR& color) : Font(font), Color(color) {}
    // Blending enabled with the given alpha and function.
    zCViewFont(zCFont* font, const zCOLOR& color, int alpha, zTRnd_AlphaBlendFunc func)
        : AlphaBlendFunc(func), Font(font), Color(color), Alpha(alpha), EnabledBlend(1) {}

    // The font manager's font of that name (loaded on first use); unchanged without a manager.
    void SetFont(const zSTRING& name);

    zTRnd_AlphaBlendFunc AlphaBlendFunc = zRND_ALPHA_FUNC_NONE;
    zCFont* Font = nullptr; // not owned
    zCOLOR Color{255, 255, 255, 255};
    int Alpha = 255;
    int EnabledBlend = 0;
};

// One text line; Position in pixels relative to its view, Timer in ms. Blending is always off.
class zCViewText2 {
public:
    zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, float time,
                zCFont* font, int alpha, zTRnd_AlphaBlendFunc func);
    zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, zCFont* font, int alpha,
                zTRnd_AlphaBlendFunc func);
    zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, float time,
                zCFont* font);
    zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color, zCFont* font);
    // Coloured with the given colour.
    zCViewText2(const zSTRING& text, const zCPosition& position, const zCOLOR& color);
    zCViewText2(const zSTRING& text, const zCPosition& position, float time, zCFont* font);
    zCViewText2(const zSTRING& text, const zCPosition& position, zCFont* font);
    zCViewText2(const zSTRING& text, const zCPosition& position, float time);
    zCViewText2(const zSTRING& text, const zCPosition& position);

    int EnabledColor = 0;
    int EnabledTimer = 0;
    zCPosition Position;
    float Timer = 0;
    zSTRING Text;
    zCViewFont ViewFont;
};

class zCViewPrint : public zCViewFX {
    zCLASS_DECLARATION(zCViewPrint)
public:
    zCViewPrint() = default;
    // Deletes every text.
    ~zCViewPrint() override;

    // A text at the cursor in the view's font and colour; the cursor moves right by its width.
    void Print(const zSTRING& text);
    // The same, then the cursor goes to the left margin of the next line.
    void PrintLine(const zSTRING& text);
    // Word-wrapped to the view's inner width; each line as PrintLine.
    void PrintLines(const zSTRING& text);
    // Deletes every text; the cursor goes to the top-left margin.
    void ClearText();
    // Pixel height = texts x font height + margins + 1; the top edge stays.
    void SizeHeightToContent(int flag = 0);

    zCArray<zCViewText2*> ListTextLines; // owned
    zCViewFont ViewFont;
    zCPosition PositionCursor;
    zCPosition OffsetTextPixel;
    zCPosition PixelMargins[2];

protected:
    // Takes ownership (null: nothing).
    void AddText(zCViewText2* text);
    // Deletes one of the view's texts; the last text moves into its slot.
    void RemoveText(zCViewText2* text);
    void RemoveAllTexts();
    // Inner rectangle in screen pixels (margins applied).
    void GetPixelBorder(zCPosition& topLeft, zCPosition& bottomRight) const;

    void Blit() override;
    virtual void BlitText();
    virtual void BlitTextLine(zCViewText2* text);
    virtual void BlitTextCharacters(zCViewText2* text, zCFont* font, zCOLOR& color);

    // A timed text counts down; true when it ran out (then it is removed and deleted).
    bool ExpireText(int index);
    bool IsFullyOpen() const { return IsOpen == 1 && TimeOpen == 0 && TimeClose == 0; }

private:
    void EmitLine(const zSTRING& line);
};
