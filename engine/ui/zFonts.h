#pragma once
// Fonts made of a Targa texture of letter cells and a font data file ("FNT", in the compiled-
// textures directory) holding each character's width and texture corners; the font manager
// `zfontman` loads each font once and hands fonts out by number. Main thread only.
// Font data file layout and the texture grid: docs/formats/font-data.md.
#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class zCTexture;
class zCTextureConvert;

class zCFont {
public:
    // Upper-cases the name and loads the texture and the data (analysing the texture when needed).
    explicit zCFont(const zSTRING& name);
    // Releases the texture reference.
    ~zCFont();
    zCFont(const zCFont&) = delete;
    zCFont& operator=(const zCFont&) = delete;

    // The constructor's work on an existing font; 1 when data were loaded or analysed.
    int LoadSource(const zSTRING& name);

    zSTRING GetFontName() const { return name; }
    // Glyph height in pixels.
    int GetFontY() const { return fontHeight; }
    // Width of the text in pixels: each character's width plus the letter distance.
    int GetFontX(const zSTRING& text) const;
    int GetWidth(char c) const { return width[static_cast<unsigned char>(c)]; }
    // Pixels between two characters.
    int GetLetterDistance() const { return 1; }
    // Width and texture corners of a character; always 1.
    int GetFontData(unsigned char c, int& w, zVEC2& uv0, zVEC2& uv1) const;
    zCTexture* GetFontTexture() const { return fontTex; }
    // Makes the texture resident now; 0 without a texture.
    int CacheIn();

    // Writes the font data file (replacing the old one safely); 1 when written.
    int SaveFontData();
    // Reads the font data file; 1 only when it was read completely and is valid.
    int LoadFontData();

    // Finds the grid and fills widths, UVs and height from zCFont::texConv; always 1.
    int AnalyseLetters();

    // The pixel copy of the texture while a font is analysed; null otherwise.
    static zCTextureConvert* texConv;

    zSTRING name;
    int fontHeight = 0;
    zCTexture* fontTex = nullptr; // one reference
    std::uint8_t width[256] = {};
    zVEC2 fontUV0[256];
    zVEC2 fontUV1[256];

private:
    int LoadFontTexture(const zSTRING& name);
    // Code page 1252 umlauts and sharp s to their code page 437 codes; anything else unchanged.
    static unsigned char MapToAscii(unsigned char c);
    // The data file of the font name; false (with a Fault) when the name is not a Targa name.
    bool FontDataPath(zSTRING& path) const;

    // Pixel access to texConv (level 0, 32-bit pixels whose lowest byte is alpha).
    static int GetSizex();
    static int GetSizey();
    // The pixel with its alpha byte cleared; 0 outside or without a converter.
    static std::uint32_t GetPixel(int x, int y);
    static std::uint32_t GetPixelAlpha(int x, int y);
    // First position from (x, y) onwards (right / down) with a set pixel; -1 when none.
    static int NextPixelX(int x, int y, std::uint32_t& color);
    static int NextPixelY(int x, int y, std::uint32_t& color);
    static int NextPixelXAlpha(int x, int y, std::uint32_t& color);
    static int NextPixelYAlpha(int x, int y, std::uint32_t& color);
    // First position from (x, y) onwards whose pixel equals color; -1 when none.
    static int NextPixelXCol(int x, int y, std::uint32_t color);
    static int NextPixelYCol(int x, int y, std::uint32_t color);
};

class zCFontMan {
public:
    zCFontMan() = default;
    // Deletes every font (each releases its texture).
    ~zCFontMan();
    zCFontMan(const zCFontMan&) = delete;
    zCFontMan& operator=(const zCFontMan&) = delete;

    // The number of the font of that name (any case), loading it first; always a valid number.
    int Load(const zSTRING& name);
    // The number of a loaded font of that name (any case), else -1.
    int SearchFont(const zSTRING& name) const;
    int GetNumber() const { return fontList.GetNum(); }
    // null outside 0 .. GetNumber() - 1.
    zCFont* GetFont(int number) const;

    zCArray<zCFont*> fontList;
};

// The font manager; null until start-up creates it (before the screen view).
extern zCFontMan* zfontman;
