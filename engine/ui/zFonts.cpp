// Fonts: the grid analysis of the font texture, the font data file, the font manager.
#include "engine/ui/zFonts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zoption.h"
#include "engine/render/zTexFile.h"
#include "engine/render/zTexture.h"

zCFontMan* zfontman = nullptr;
// Shared by all fonts, so one font can be analysed at a time: LoadFontTexture sets it, the pixel
// helpers read it, and it is deleted and cleared before LoadFontTexture returns.
zCTextureConvert* zCFont::texConv = nullptr;

namespace {

// Cell 0 of the texture is character 32, so cell 33 is 'A' (65), and 224 cells reach character
// 255.
constexpr int kFirstChar = 32;
constexpr int kMaxCells = 256 - kFirstChar;
// Bytes behind the two text lines: height, count, widths, two UV tables.
constexpr std::size_t kFontDataTail = 4 + 4 + 256 + 2 * 256 * 8;
// A font data file is a few kilobytes; anything far larger is not one.
constexpr long kMaxFontDataFile = 1 << 16;

// Without options the directory is empty, and paths built from it are just the file name.
zSTRING DirOf(int index) {
    return zoptions ? zoptions->GetDirString(index) : zSTRING();
}

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. GetInt
// is the counterpart.
void PutInt(std::string& out, std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((u >> (8 * i)) & 255);
}
// Stores the bit pattern, not a rounded text, so GetFloat gets back the same value; 1.0f is
// written as the bytes 00 00 80 3F.
void PutFloat(std::string& out, float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    PutInt(out, static_cast<std::int32_t>(u));
}
// The caller must have made sure that four bytes are there. The bytes are widened to unsigned
// first, so that shifting the top one by 24 cannot overflow a signed int.
std::int32_t GetInt(const unsigned char* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}
float GetFloat(const unsigned char* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(GetInt(p));
    float f = 0;
    std::memcpy(&f, &u, 4);
    return f;
}

// One text line from pos (at most 1023 characters, like the file layer's line read); false when
// the bytes end before a line feed.
bool ReadLine(const std::string& bytes, std::size_t& pos, zSTRING& line) {
    // On failure pos and line stay as they were. On success pos stands behind the line feed, and a
    // carriage return before it is dropped, so both kinds of line ending are read.
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos || end - pos > 1023) return false;
    std::string text = bytes.substr(pos, end - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line = zSTRING(text);
    pos = end + 1;
    return true;
}

} // namespace

// ---- zCFont --------------------------------------------------------------------------------

zCFont::zCFont(const zSTRING& fontName) {
    LoadSource(fontName);
}

zCFont::~zCFont() {
    if (fontTex) fontTex->Release();
    fontTex = nullptr;
}

// The name is kept in upper case because zCFontMan::SearchFont compares it with an upper-cased
// key.
int zCFont::LoadSource(const zSTRING& fontName) {
    name = fontName;
    name.Upper();
    return LoadFontTexture(name);
}

// The letter distance is added after the last character too: two characters 5 and 6 wide give 13,
// not 12.
int zCFont::GetFontX(const zSTRING& text) const {
    int sum = 0;
    const char* p = text.ToChar();
    for (int i = 0; i < text.Length(); ++i)
        sum += width[static_cast<unsigned char>(p[i])] + GetLetterDistance();
    return sum;
}

int zCFont::GetFontData(unsigned char c, int& w, zVEC2& uv0, zVEC2& uv1) const {
    w = width[c];
    uv0 = fontUV0[c];
    uv1 = fontUV1[c];
    return 1;
}

int zCFont::CacheIn() {
    if (!fontTex) return 0;
    fontTex->CacheIn(-1.0f);
    return 1;
}

unsigned char zCFont::MapToAscii(unsigned char c) {
    switch (c) {
    case 196:
        return 142;
    case 214:
        return 153;
    case 220:
        return 154;
    case 223:
        return 225;
    case 228:
        return 132;
    case 246:
        return 148;
    case 252:
        return 129;
    default:
        return c;
    }
}

int zCFont::LoadFontTexture(const zSTRING& asked) {
    // a copy: the name passed is often the font's own, which the data file may change
    const zSTRING fontName = asked;
    zERR_MESSAGE(5, 0, "U: FNT: Loading Font: " + fontName);
    // LoadSource may be called again on a font that already holds a texture, so the old reference
    // is given up first.
    if (fontTex) fontTex->Release();
    fontTex = zCTexture::Load(fontName, 1);
    // A valid data file ends the work here. A changed texture is therefore not measured again as
    // long as its data file is found.
    if (LoadFontData()) return 1;

    // Measuring needs a converter from the active renderer; without one the load fails, and the
    // font keeps the widths it had, zero for a new font.
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    texConv = link ? link->CreateTextureConvert() : nullptr;
    int converted = 0;
    if (texConv) {
        zCTextureFileFormatTGA* tga = new zCTextureFileFormatTGA;
        // The texture directory is tried first, then the name as it stands.
        int loaded = tga->LoadTexture(DirOf(DIR_TEX) + fontName, texConv);
        if (!loaded) loaded = tga->LoadTexture(fontName, texConv);
        tga->Release();
        if (loaded) {
            // Any 32-bit layout serves: the pixel helpers compose the value with alpha lowest.
            zCTextureInfo info = texConv->GetTextureInfo();
            // ReadTexel steps four bytes per texel and reads level 0, so the copy must have 32-bit
            // texels but needs no smaller levels.
            info.texFormat = zRND_TEX_FORMAT_BGRA_8888;
            info.numMipMap = 1;
            converted = texConv->ConvertTextureFormat(info);
        }
    }
    if (converted)
        AnalyseLetters();
    else
        zerr.Fault("U: FNT: Cannot convert Font " + fontName);
    delete texConv;
    texConv = nullptr;
    // Only a finished analysis is kept: blank widths saved from a failed one would be loaded
    // ever after.
    if (converted) SaveFontData();
    return converted;
}

// ---- pixel access --------------------------------------------------------------------------

int zCFont::GetSizex() {
    // A size of 0 without a converter makes the scans below end at once with -1.
    return texConv ? texConv->GetTextureInfo().sizeX : 0;
}
int zCFont::GetSizey() {
    return texConv ? texConv->GetTextureInfo().sizeY : 0;
}

namespace {
// The texel as a 32-bit value red, green, blue from the top byte down and alpha lowest; false
// when it cannot be read.
bool ReadTexel(zCTextureConvert* conv, int x, int y, std::uint32_t& value, const char* who) {
    // Cleared before any check, since GetPixel and GetPixelAlpha ignore the result and must see an
    // empty texel when reading fails.
    value = 0;
    if (!conv) return false;
    const zCTextureInfo info = conv->GetTextureInfo();
    if (x < 0 || y < 0 || x >= info.sizeX || y >= info.sizeY) return false;
    if (!conv->Lock(zTEX_LOCK_READ)) {
        zerr.Warning(zSTRING("C: zCFont :: ") + who + "(): could not lock texture");
        return false;
    }
    void* buf = nullptr;
    int pitch = 0;
    const bool ok = conv->GetTextureBuffer(0, buf, pitch) && buf;
    if (ok) {
        // Rows are pitch bytes apart, which can be more than 4 * width. The stored bytes 1, 2, 3,
        // 4 give 0x03020104.
        const unsigned char* p = static_cast<const unsigned char*>(buf) + std::size_t(y) * pitch + 4 * x;
        // Stored blue, green, red, alpha.
        value = std::uint32_t(p[2]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 8 | p[3];
    }
    // Runs even if no buffer was handed out, so each successful Lock gets its Unlock.
    conv->Unlock();
    return ok;
}
} // namespace

std::uint32_t zCFont::GetPixel(int x, int y) {
    std::uint32_t v = 0;
    ReadTexel(texConv, x, y, v, "GetPixel");
    // With alpha masked out, a black texel reads as 0 whatever its alpha, and the scans treat it
    // as background.
    return v & 0xFFFFFF00u;
}

std::uint32_t zCFont::GetPixelAlpha(int x, int y) {
    std::uint32_t v = 0;
    ReadTexel(texConv, x, y, v, "GetPixelAlpha");
    return v & 0xFFu;
}

// The start position itself is tested too, so a caller that wants the next hit must step on by one
// first, as NextPixelXCol does.
int zCFont::NextPixelX(int x, int y, std::uint32_t& color) {
    if (x < 0) return -1;
    for (const int w = GetSizex(); x < w; ++x)
        if ((color = GetPixel(x, y)) != 0) return x;
    return -1;
}
int zCFont::NextPixelY(int x, int y, std::uint32_t& color) {
    if (y < 0) return -1;
    for (const int h = GetSizey(); y < h; ++y)
        if ((color = GetPixel(x, y)) != 0) return y;
    return -1;
}
int zCFont::NextPixelXAlpha(int x, int y, std::uint32_t& color) {
    if (x < 0) return -1;
    for (const int w = GetSizex(); x < w; ++x)
        if ((color = GetPixelAlpha(x, y)) != 0) return x;
    return -1;
}
int zCFont::NextPixelYAlpha(int x, int y, std::uint32_t& color) {
    if (y < 0) return -1;
    for (const int h = GetSizey(); y < h; ++y)
        if ((color = GetPixelAlpha(x, y)) != 0) return y;
    return -1;
}
// Hops from one set pixel to the next until the colour fits. A colour of 0 cannot match, because
// NextPixelX stops at non-zero pixels alone; AnalyseLetters relies on this when it found no grid.
int zCFont::NextPixelXCol(int x, int y, std::uint32_t color) {
    if (x < 0) return -1;
    std::uint32_t found = 0;
    while ((x = NextPixelX(x, y, found)) >= 0) {
        if (found == color) return x;
        ++x;
    }
    return -1;
}
int zCFont::NextPixelYCol(int x, int y, std::uint32_t color) {
    if (y < 0) return -1;
    std::uint32_t found = 0;
    while ((y = NextPixelY(x, y, found)) >= 0) {
        if (found == color) return y;
        ++y;
    }
    return -1;
}

// ---- analysis ------------------------------------------------------------------------------

int zCFont::AnalyseLetters() {
    // The leftmost set pixel in row 50 is taken as the grid and gives its colour, so no glyph
    // pixel may lie left of it there. Column 50 is then searched downwards for that colour. If row
    // 50 is blank, grid stays 0, both searches return -1 and the cell width becomes -1, which is
    // caught as a size error below.
    std::uint32_t grid = 0;
    const int x0 = NextPixelX(0, 50, grid);
    const int left = x0 + 1;
    const int y0 = NextPixelYCol(50, 0, grid);
    const int top = y0 + 1;

    // From the first cell's corner to the next line right and down; other colours are passed over.
    // With left 1 and the next line at 17 the cell is 16 wide.
    const int x1 = NextPixelXCol(left, top, grid);
    const int y1 = NextPixelYCol(left, top, grid);
    const int cellW = x1 - left, cellH = y1 - top;
    const bool sizeOk = cellW >= 1 && cellH >= 1;
    if (!sizeOk) zerr.Fault("U:FONT:Cannot convert Font (cell-size error)");

    const int texW = GetSizex(), texH = GetSizey();
    int cols = 1, rows = 1;
    if (sizeOk) {
        // Each step of a cell plus its line counts one more column as long as a grid pixel still
        // follows to the right. With lines at 0, 17 and 34, x = 18 finds 34 and gives two columns;
        // x = 35 finds nothing and ends the count. Rows are counted the same way downwards.
        for (int x = left + cellW + 1, y = top + cellH + 1; x < texW && NextPixelXCol(x, y, grid) >= 0;
             x += cellW + 1)
            ++cols;
        for (int y = top + cellH + 1, x = left + cellW + 1; y < texH && NextPixelYCol(x, y, grid) >= 0;
             y += cellH + 1)
            ++rows;
    }
    if (cols < 1 || rows < 1) zerr.Fault("U:FONT:Cannot convert Font (cell-count error)");

    int cells = cols * rows;
    if (cells > kMaxCells) {
        zerr.Fault("U:FONT:Cannot convert Font (char-count error)");
        zerr.Fault("U:FONT:Is' mir scheiss egal - ich konvertier's trotzdem !!!");
        // The arrays below hold 224 cells, and one cell more would be character 256, past the end
        // of the width and UV tables.
        cells = kMaxCells;
    }
    // Without a cell size there is nothing to measure: the tables stay empty.
    if (!sizeOk) cells = 0;

    // Columns and tops are kept as texture positions, not relative to the cell; -1 marks a cell
    // without pixels.
    int firstCol[kMaxCells], cellTop[kMaxCells], lastCol[kMaxCells];
    int minRow = cellH + 1, maxRow = 0;
    bool anyRow = false;
    std::uint32_t c = 0;
    for (int k = 0; k < cells; ++k) {
        // Cells run left to right, then down. With 16 columns, left 1 and width 16, cell 18 is
        // column 2 of row 1 and starts at x = 1 + 2 * 17 = 35.
        const int cx = left + (k % cols) * (cellW + 1);
        const int cy = top + (k / cols) * (cellH + 1);
        cellTop[k] = cy;
        firstCol[k] = -1;
        lastCol[k] = -1;
        for (int j = 0; j < cellW; ++j) {
            const int y = NextPixelY(cx + j, cy, c);
            // The scan runs on through the texture, so a hit on the grid line below or in a later
            // cell must be refused; otherwise each column would count as used.
            if (y >= 0 && y < cy + cellH) {
                if (firstCol[k] < 0) firstCol[k] = cx + j;
                lastCol[k] = cx + j;
            }
        }
        // Rows are measured relative to the cell and over all cells together, since the font has
        // one height: rows 2 to 13 in use give 12.
        for (int j = 0; j < cellH; ++j) {
            const int x = NextPixelX(cx, cy + j, c);
            if (x >= 0 && x < cx + cellW) {
                minRow = std::min(minRow, j);
                maxRow = std::max(maxRow, j);
                anyRow = true;
            }
        }
    }
    // No glyph row anywhere gives no height (not a negative one).
    fontHeight = anyRow ? maxRow - minRow + 1 : 0;

    // Characters without a cell, such as those below 32, end up with width 0.
    std::fill(std::begin(width), std::end(width), std::uint8_t(0));
    // A blank cell keeps width 0; pixels from column 35 to 41 give 7.
    for (int k = 0; k < cells; ++k)
        if (firstCol[k] >= 0) width[kFirstChar + k] = static_cast<std::uint8_t>(lastCol[k] - firstCol[k] + 1);
    // A blank space cell would measure as 0, so it borrows the width of 'a'. This has to follow
    // the loop that measures 'a'.
    width[kFirstChar] = width[static_cast<unsigned char>('a')];

    // The size is 0 when no converter is set, and the divisions below need at least 1.
    const float w = float(std::max(1, texW)), h = float(std::max(1, texH));
    for (int k = 0; k < cells; ++k) {
        const int ch = kFirstChar + k;
        // Both corners are the positions of the outermost texels, not one past them: columns 35 to
        // 41 of a 256-wide texture give 35/256 and 41/256. Vertically the whole cell is covered,
        // not just the used rows.
        fontUV0[ch] = zVEC2(float(firstCol[k]) / w, float(cellTop[k]) / h);
        fontUV1[ch] = zVEC2(float(firstCol[k] + width[ch] - 1) / w, float(cellTop[k] + cellH - 1) / h);
    }
    return 1;
}

// ---- font data file ------------------------------------------------------------------------

bool zCFont::FontDataPath(zSTRING& path) const {
    // The file object serves to take the path apart and is not opened: "FONT.TGA" becomes
    // "FONT.FNT" in the compiled-textures directory.
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name));
    zSTRING ext = file->GetExt();
    if (ext.Upper() != zSTRING("TGA")) {
        zerr.Fault("B: FONT: Name not correct: " + name);
        return false;
    }
    file->SetExt("FNT");
    file->SetDir(DirOf(DIR_COMPILED_TEXTURES));
    path = file->GetFullPath();
    return true;
}

// Builds the whole file in memory and writes it in one go. The order of the fields must match
// LoadFontData, and a change to them must also reach kFontDataTail.
int zCFont::SaveFontData() {
    zSTRING path;
    if (!FontDataPath(path)) return 0;
    zERR_MESSAGE(4, 0, "B: FONT: Saving Font-Data: " + path);
    std::string out = "1\n";
    out += name.ToStdString();
    out += '\n';
    PutInt(out, fontHeight);
    PutInt(out, 256);
    out.append(reinterpret_cast<const char*>(width), 256);
    for (const zVEC2& uv : fontUV0) {
        PutFloat(out, uv.x);
        PutFloat(out, uv.y);
    }
    for (const zVEC2& uv : fontUV1) {
        PutFloat(out, uv.x);
        PutFloat(out, uv.y);
    }
    zFILE_VDFS target(path);
    // The target directory may not exist yet.
    target.ParentDirCreate();
    if (!zFILE::WriteReplacing(path, out.data(), out.size())) {
        zerr.Warning("B: FONT: Cannot write fontdata-file " + path);
        return 0;
    }
    return 1;
}

int zCFont::LoadFontData() {
    zSTRING path;
    if (!FontDataPath(path)) return 0;
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(path) : new zFILE_VDFS(path));
    // No warning here: a missing data file is the normal case for a font not measured before, and
    // LoadFontTexture goes on to analyse the texture.
    if (!file->Exists() || file->Open(false) != zFILE_OK) return 0;
    zERR_MESSAGE(4, 0, "B: FONT: Loading Font-Data: " + path);

    const long size = file->Size();
    std::string bytes;
    // An empty file, one above 65536 bytes or a short read leaves bytes empty, so all three end in
    // the wrong-format warning of the first ReadLine.
    if (size > 0 && size <= kMaxFontDataFile) {
        bytes.resize(std::size_t(size));
        if (file->Read(bytes.data(), size) != size) bytes.clear();
    }
    file->Close();

    const zSTRING wrongFormat("B: FONT: Wrong format of fontdata-file.");
    std::size_t pos = 0;
    zSTRING version;
    if (!ReadLine(bytes, pos, version)) {
        zerr.Warning(wrongFormat);
        return 0;
    }
    if (version.ToInt() != 1) {
        zerr.Warning("B: FONT: Wrong version (" + version + ") of fontdata-file: version " + "1");
        return 0;
    }
    zSTRING storedName;
    // Height and count take eight bytes, which must be there before the count is read.
    if (!ReadLine(bytes, pos, storedName) || bytes.size() - pos < 8) {
        zerr.Warning(wrongFormat);
        return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    const std::int32_t count = GetInt(p + 4);
    // The whole tail must be there before anything is taken from it; a refused file leaves
    // the name and height alone, so the analysis and the file written anew are the font's own.
    if (count != 256 || bytes.size() - pos < kFontDataTail) {
        zerr.Warning(wrongFormat);
        return 0;
    }
    name = storedName;
    fontHeight = GetInt(p);
    p += 8;
    std::memcpy(width, p, 256);
    p += 256;
    for (zVEC2& uv : fontUV0) {
        uv = zVEC2(GetFloat(p), GetFloat(p + 4));
        p += 8;
    }
    for (zVEC2& uv : fontUV1) {
        uv = zVEC2(GetFloat(p), GetFloat(p + 4));
        p += 8;
    }
    return 1;
}

// ---- zCFontMan -----------------------------------------------------------------------------

zCFontMan::~zCFontMan() {
    // The manager owns its fonts, so pointers got from GetFont end with it.
    for (zCFont* f : fontList)
        delete f;
    fontList.DeleteList();
}

int zCFontMan::SearchFont(const zSTRING& fontName) const {
    zSTRING key = fontName;
    key.Upper();
    for (int i = 0; i < fontList.GetNum(); ++i)
        if (fontList[i]->name == key) return i;
    return -1;
}

int zCFontMan::Load(const zSTRING& fontName) {
    const int found = SearchFont(fontName);
    // A number is an index into fontList. Load just appends, so numbers handed out earlier keep
    // their meaning, and a repeated request returns the old number without touching the file.
    if (found >= 0) return found;
    // A font that failed to load is kept too: it draws nothing.
    fontList.InsertEnd(new zCFont(fontName));
    return fontList.GetNum() - 1;
}

zCFont* zCFontMan::GetFont(int number) const {
    return fontList.IsValidIndex(number) ? fontList[number] : nullptr;
}
