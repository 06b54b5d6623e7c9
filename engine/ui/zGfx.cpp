/*
 * Loads Targa, PCX and raw pictures into reference-counted records in the display's own pixel
 * format, and saves such records. The loaders check the header and size, make a record with
 * NewRecord and, except for raw data, convert its pixels one by one. Objects opened under the same
 * name share a record, found through the Gfx_List chain; blank pictures made by size stay outside
 * it. After a change of display depth, Reload walks the chain and swaps the pixels inside each
 * record, so sharing objects keep their pointers. Colour matching on 8-bit displays depends on the
 * global palette, which loading a PCX replaces.
 */
#include "engine/ui/zGfx.h"

#include "engine/window/zVideo_Win32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/render/zRenderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

zCGfx* zCGfx::Gfx_List = nullptr;
int zCGfx::gfxcount = 0;

// Points to 256 entries of four bytes, red, green and blue first. The pointer is borrowed, so the
// palette must stay alive while it is set.
std::uint8_t* Gfx_pal = nullptr;
std::uint16_t Gfx_Pal8to16[256] = {};
std::int32_t Pal8to24[256] = {};

namespace {

// Pictures larger than this are refused before anything is sized from their header.
constexpr long kMaxFile = 64L * 1024 * 1024;
constexpr std::int64_t kMaxPixels = 16384LL * 16384LL;

std::uint8_t s_pcxPalette[256 * 4];      // the palette of the last PCX file (the module keeps it current)
std::uint8_t* s_loadedPalette = nullptr; // made by Gfx_Loadpal, lives for the run

// Asks the renderer for its active mode and falls back on VideoBPP when there is no renderer, no
// valid mode number or no mode information.
int DisplayBitsPerPixel() {
    if (zrenderer) {
        const int mode = zrenderer->Vid_GetActiveModeNr();
        zTRnd_VidModeInfo info{};
        if (mode >= 0 && mode < zrenderer->Vid_GetNumModes() && zrenderer->Vid_GetModeInfo(info, mode))
            return info.bpp;
    }
    return VideoBPP;
}

// Bytes per pixel of a record made for that depth.
int BytesOfDepth(int depth) {
    return depth >= 32 ? 4 : depth >= 24 ? 3 : depth >= 15 ? 2 : 1;
}

// The flag missing separates a file that is absent or cannot be opened from one that is too large
// or cut short, so callers can report them differently. An empty file counts as read.
bool ReadFile(const zSTRING& name, std::string& bytes, bool& missing) {
    missing = false;
    std::unique_ptr<zFILE> file(zfactory ? zfactory->CreateZFile(name) : new zFILE_VDFS(name));
    if (!file->Exists() || file->Open(false) != zFILE_OK) {
        missing = true;
        return false;
    }
    const long size = file->Size();
    bool ok = size >= 0 && size <= kMaxFile;
    if (ok) {
        bytes.resize(std::size_t(size));
        ok = size == 0 || file->Read(bytes.data(), size) == size;
    }
    file->Close();
    return ok;
}

void Refuse(const zSTRING& name, const char* why) {
    zerr.Fault(zSTRING("U: (zGrafix) ") + name + ": " + why);
}

// Bounded byte reader over a loaded file.
struct ByteReader {
    // Holds a reference, so the string must outlive the reader.
    const std::string& s;
    std::size_t pos = 0;
    // May be lowered to fence off trailing data, as LoadPcx does for its palette; Byte and Skip
    // stop there and leave pos alone when they fail.
    std::size_t end;
    explicit ByteReader(const std::string& bytes) : s(bytes), end(bytes.size()) {}
    std::size_t Left() const { return end > pos ? end - pos : 0; }
    bool Skip(std::size_t n) {
        if (Left() < n) return false;
        pos += n;
        return true;
    }
    bool Byte(int& v) {
        if (Left() < 1) return false;
        v = static_cast<unsigned char>(s[pos++]);
        return true;
    }
    // Neither At nor Word looks at pos or end: the caller must have checked the size. Word takes
    // the low byte first, so 64, 1 is 320.
    int At(std::size_t i) const { return static_cast<unsigned char>(s[i]); }
    int Word(std::size_t i) const { return At(i) | At(i + 1) << 8; }
};

// The pixels start out as zero. At least one byte is allocated, so data has a buffer to point to
// even for an empty picture. The constructors add the name and the reference count.
TGfx_Gfx* NewRecord(int w, int h) {
    auto* g = new TGfx_Gfx;
    g->sizex = w;
    g->sizey = h;
    g->bpp = zCGfx::DisplayDepth();
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * std::size_t(zCGfx::DisplayBytesPerPixel());
    g->data = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    return g;
}

// Pays no heed to the reference count, which is the caller's business. The pixels come from calloc
// and need free; the name and the record come from new.
void FreeRecord(TGfx_Gfx* g) {
    if (!g) return;
    delete g->name;
    std::free(g->data);
    delete g;
}

// Stores the low bytes of the value, lowest first, as many as a display pixel has. The index is
// not checked, so callers keep it below width * height.
void PutPixel(TGfx_Gfx* g, std::int64_t index, int value) {
    const int bpp = zCGfx::DisplayBytesPerPixel();
    std::uint8_t* p = g->data + index * bpp;
    for (int i = 0; i < bpp; ++i)
        p[i] = static_cast<std::uint8_t>(static_cast<unsigned>(value) >> (8 * i));
}

// Pixel index in data of the n-th pixel of a bottom-up file.
std::int64_t BottomUp(std::int64_t n, int w, int h) {
    // For a picture 4 wide and 3 high, file pixel 0 goes to index (3 - 1 - 0) * 4 = 8, the start
    // of the bottom row.
    const std::int64_t row = n / w, col = n % w;
    return (std::int64_t(h) - 1 - row) * w + col;
}

// One true-colour pixel of depth 16, 24 or 32 as a display value.
bool ReadTruePixel(ByteReader& r, int depth, int& value) {
    int b, g, red, a;
    if (depth == 16) {
        if (!r.Byte(b) || !r.Byte(g)) return false;
        // Five bits per channel with red on top; the highest bit is ignored. Multiplying by 8
        // spreads 0 to 31 over 0 to 248.
        const int v = b | g << 8;
        value = Gfx_Col(((v >> 10) & 31) * 8, ((v >> 5) & 31) * 8, (v & 31) * 8);
        return true;
    }
    if (!r.Byte(b) || !r.Byte(g) || !r.Byte(red)) return false;
    // The alpha byte is read to get past it and is then dropped.
    if (depth == 32 && !r.Byte(a)) return false;
    value = Gfx_Col(red, g, b);
    return true;
}

} // namespace

// ---- display format ----------------------------------------------------------------------------

int zCGfx::DisplayBytesPerPixel() {
    // Never below 1, so that buffer sizes worked out from it do not collapse to 0.
    const int bpp = DisplayBitsPerPixel();
    return bpp >= 8 ? bpp / 8 : 1;
}

int zCGfx::DisplayDepth() {
    // The sum of the channel bits tells 15 from 16-bit modes: 5 + 5 + 5 is 15 and 5 + 6 + 5 is 16.
    // In a 32-bit mode the fourth byte is added, 24 + 8.
    return VideoRSize + VideoGSize + VideoBSize + (DisplayBitsPerPixel() == 32 ? 8 : 0);
}

int Gfx_Col(int red, int green, int blue) {
    // On a paletted display the result is an index: the entry from 10 to 245 with the least sum of
    // channel differences, the lowest index on a tie. Without a palette the channel formula below
    // is used.
    if (DisplayBitsPerPixel() == 8 && Gfx_pal) {
        int best = 10, bestDist = 1 << 30;
        for (int i = 10; i <= 245; ++i) {
            const std::uint8_t* e = Gfx_pal + i * 4;
            const int d = std::abs(red - e[0]) + std::abs(green - e[1]) + std::abs(blue - e[2]);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        return best;
    }
    // Scales 0 to 255 down to the channel's bits and moves it into place: 255 in five bits is 255
    // * 32 / 256 = 31, and 128 in six bits at position 5 is 32 << 5 = 1024.
    const auto channel = [](int c, int size, int pos) {
        if (size <= 0) return 0;
        return ((c * (1 << size)) / 256) << pos;
    };
    return channel(red, VideoRSize, VideoRPos) + channel(green, VideoGSize, VideoGPos) +
           channel(blue, VideoBSize, VideoBPos);
}

int Gfx_Col(const zCOLOR& color) {
    return Gfx_Col(color.red, color.green, color.blue);
}

// Keeps the pointer and rebuilds both lookup tables, so a palette edited in place needs another
// call. Null clears the pointer but leaves the tables as they were.
void Gfx_Setpal(std::uint8_t* palette) {
    Gfx_pal = palette;
    if (!palette) return;
    for (int i = 0; i < 256; ++i) {
        const int r = palette[i * 4], g = palette[i * 4 + 1], b = palette[i * 4 + 2];
        // Packs five bits per channel, so white gives 31 * 1024 + 31 * 32 + 31 = 32767.
        Gfx_Pal8to16[i] = static_cast<std::uint16_t>((r / 8) * 1024 + (g / 8) * 32 + b / 8);
        Pal8to24[i] = r * 65536 + g * 256 + b;
    }
}

void Gfx_Loadpal(const zSTRING& fileName) {
    // The file is read into whichever palette is set, overwriting it; a buffer is made only when
    // none is.
    if (!Gfx_pal) {
        if (!s_loadedPalette) s_loadedPalette = new std::uint8_t[256 * 4];
        std::memset(s_loadedPalette, 0, 256 * 4);
        Gfx_pal = s_loadedPalette;
    }
    zFILE::DirectFileAccess(true);
    std::string bytes;
    bool missing = false;
    const bool read = ReadFile(fileName, bytes, missing);
    // A missing file leaves the palette as it is, while a file that is unreadable or not 768 bytes
    // long turns it black. The file holds three bytes per entry with values up to 63, so 63
    // becomes 252.
    if (!missing) {
        std::memset(Gfx_pal, 0, 256 * 4);
        if (read && bytes.size() == 768)
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c)
                    Gfx_pal[i * 4 + c] =
                        static_cast<std::uint8_t>((static_cast<unsigned char>(bytes[i * 3 + c]) & 63) * 4);
    }
    Gfx_Setpal(Gfx_pal);
    zFILE::DirectFileAccess(false);
}

void Gfx_ChangeBPP(TGfx_Gfx* /*gfx*/) {}

int rnd(float value) {
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, since the cast cuts towards
    // zero.
    return static_cast<int>(value > 0 ? value + 0.5f : value - 0.5f);
}

// ---- loaders -----------------------------------------------------------------------------------

TGfx_Gfx* zCGfx::LoadTga(const zSTRING& name) {
    std::string bytes;
    bool missing = false;
    if (!ReadFile(name, bytes, missing)) {
        if (missing)
            zerr.Fault(zSTRING("U: (zGrafix) File ") + name + " not found.");
        else
            Refuse(name, "file cannot be read.");
        return nullptr;
    }
    ByteReader r(bytes);
    // At and Word do no checking of their own, so the full header must be present before the
    // fields are read.
    if (bytes.size() < 18) {
        Refuse(name, "truncated Targa header.");
        return nullptr;
    }
    const int idLength = r.At(0), mapType = r.At(1), type = r.At(2);
    const int mapLength = r.Word(5), mapEntry = r.At(7);
    const int w = r.Word(12), h = r.Word(14), depth = r.At(16);
    r.pos = 18;
    if (!r.Skip(std::size_t(idLength))) {
        Refuse(name, "truncated Targa id.");
        return nullptr;
    }
    const bool trueColour = (type == 2 || type == 10) && (depth == 16 || depth == 24 || depth == 32);
    const bool mapped = type == 1 && mapType == 1 && depth == 8 && mapEntry == 24;
    if (!trueColour && !mapped) {
        zerr.Fault(name + "\nTGA-format not supported !");
        return nullptr;
    }
    const std::int64_t pixels = std::int64_t(w) * h;
    // A true-colour file may carry a colour map as well, and its bytes must be stepped over to
    // reach the pixels. Entry sizes are rounded up to whole bytes, so 15 bits take 2.
    const std::size_t mapBytes = mapType ? std::size_t(mapLength) * std::size_t((mapEntry + 7) / 8) : 0;
    if (r.Left() < mapBytes) {
        Refuse(name, "truncated colour map.");
        return nullptr;
    }
    // Remembered before the skip, because the mapped branch looks its colours up here later.
    const std::size_t mapAt = r.pos;
    r.Skip(mapBytes);
    // The least file a picture of that size can come from: refuse before allocating for it.
    const std::int64_t pixelBytes = depth / 8;
    // A run-length packet yields at most 128 pixels from one head byte and one pixel, so 300
    // pixels of 24 bits need at least 3 * 4 = 12 bytes. Uncompressed pictures need each pixel in
    // full.
    const std::int64_t least = type == 10 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (pixels > kMaxPixels || std::int64_t(r.Left()) < least) {
        Refuse(name, "truncated image data.");
        return nullptr;
    }
    TGfx_Gfx* g = NewRecord(w, h);
    bool ok = true;
    if (type == 1) {
        for (std::int64_t n = 0; n < pixels && ok; ++n) {
            int i = 0;
            // The index comes from the file and is checked against the map before it is used as a
            // position.
            ok = r.Byte(i) && i < mapLength;
            if (!ok) break;
            const std::size_t e = mapAt + std::size_t(i) * 3;
            PutPixel(g, BottomUp(n, w, h), Gfx_Col(r.At(e + 2), r.At(e + 1), r.At(e)));
        }
        if (!ok) Refuse(name, "colour-map index outside the map.");
    } else if (type == 2) {
        for (std::int64_t n = 0; n < pixels && ok; ++n) {
            int v = 0;
            ok = ReadTruePixel(r, depth, v);
            if (ok) PutPixel(g, BottomUp(n, w, h), v);
        }
        if (!ok) Refuse(name, "truncated image data.");
    } else {
        std::int64_t n = 0;
        while (n < pixels && ok) {
            int head = 0;
            ok = r.Byte(head);
            if (!ok) break;
            // 128 and above repeats one pixel head - 127 times, so 130 gives three. Below that,
            // head + 1 separate pixels follow, so 2 gives three as well.
            if (head >= 128) {
                int v = 0;
                ok = ReadTruePixel(r, depth, v);
                // A run that would overrun the image is cut at its end.
                for (int k = 0; ok && k < head - 127 && n < pixels; ++k, ++n)
                    PutPixel(g, BottomUp(n, w, h), v);
            } else {
                for (int k = 0; k < head + 1 && ok; ++k) {
                    int v = 0;
                    ok = ReadTruePixel(r, depth, v);
                    // Pixels beyond the end of the image are still read but not stored.
                    if (ok && n < pixels) PutPixel(g, BottomUp(n++, w, h), v);
                }
            }
        }
        if (!ok) Refuse(name, "truncated run-length data.");
    }
    // The decoding failures meet here, so a half-filled record is not handed out.
    if (!ok) {
        FreeRecord(g);
        return nullptr;
    }
    return g;
}

TGfx_Gfx* zCGfx::LoadPcx(const zSTRING& name) {
    std::string bytes;
    bool missing = false;
    if (!ReadFile(name, bytes, missing)) {
        if (missing)
            zerr.Fault(zSTRING("U: GFX: File ") + name + " not found.");
        else
            Refuse(name, "file cannot be read.");
        return nullptr;
    }
    ByteReader r(bytes);
    // The header and the trailing palette must both fit, which also keeps palAt - 128 below from
    // wrapping under zero.
    if (bytes.size() < 128 + 768) {
        Refuse(name, "truncated PCX file.");
        return nullptr;
    }
    if (r.At(0) != 10 || r.At(3) != 8 || r.At(65) != 1) {
        Refuse(name, "only 8-bit PCX pictures with one plane are supported.");
        return nullptr;
    }
    // The header holds the last column and row, so 319 and 199 make a picture of 320 by 200.
    const int w = r.Word(8) + 1, h = r.Word(10) + 1;
    const std::int64_t pixels = std::int64_t(w) * h;
    const std::size_t palAt = bytes.size() - 768;
    // A run byte pair gives at most 63 pixels.
    if (pixels > kMaxPixels || pixels > std::int64_t(palAt - 128) * 63) {
        Refuse(name, "truncated image data.");
        return nullptr;
    }
    for (int i = 0; i < 256; ++i) {
        s_pcxPalette[i * 4] = static_cast<std::uint8_t>(r.At(palAt + i * 3));
        s_pcxPalette[i * 4 + 1] = static_cast<std::uint8_t>(r.At(palAt + i * 3 + 1));
        s_pcxPalette[i * 4 + 2] = static_cast<std::uint8_t>(r.At(palAt + i * 3 + 2));
        s_pcxPalette[i * 4 + 3] = 0;
    }
    // Loading a PCX changes the global palette. Gfx_Setpal keeps the pointer, so the buffer has to
    // be static, and the next PCX overwrites it.
    Gfx_Setpal(s_pcxPalette);
    TGfx_Gfx* g = NewRecord(w, h);
    const bool deep = DisplayBitsPerPixel() > 8;
    // On an 8-bit display the index itself is the pixel. On deeper ones it is turned into a
    // colour, except that index 0 becomes 0 whatever the palette says.
    const auto value = [&](int index) {
        if (!deep) return index;
        if (index == 0) return 0;
        return Gfx_Col(s_pcxPalette[index * 4], s_pcxPalette[index * 4 + 1], s_pcxPalette[index * 4 + 2]);
    };
    // The pixel runs end where the palette begins.
    r.pos = 128;
    r.end = palAt;
    std::int64_t n = 0;
    bool ok = true;
    while (n < pixels) {
        int b = 0;
        if (!(ok = r.Byte(b))) break;
        // The low six bits are a repeat count: 197 followed by 7 gives five pixels of index 7. A
        // single pixel of index 192 or more therefore has to be stored as a run of one.
        if (b >= 192) {
            int v = 0;
            if (!(ok = r.Byte(v))) break;
            const int pv = value(v);
            for (int k = 0; k < (b & 63) && n < pixels; ++k)
                PutPixel(g, n++, pv);
        } else {
            PutPixel(g, n++, value(b));
        }
    }
    if (!ok) {
        Refuse(name, "truncated run-length data.");
        FreeRecord(g);
        return nullptr;
    }
    return g;
}

TGfx_Gfx* zCGfx::LoadRaw(const zSTRING& name, int width, int height, int bits) {
    zFILE::DirectFileAccess(true);
    std::string bytes;
    bool missing = false;
    const bool read = ReadFile(name, bytes, missing);
    // Switched back before the result is looked at, so a failed read does not leave direct access
    // on.
    zFILE::DirectFileAccess(false);
    if (!read) return nullptr;
    TGfx_Gfx* g = NewRecord(width, height);
    const std::size_t want = std::size_t(width) * std::size_t(height) * std::size_t(bits / 8);
    const std::size_t have = std::size_t(width) * std::size_t(height) * std::size_t(DisplayBytesPerPixel());
    // The bytes are copied unconverted, limited by the asked size, the buffer and the file. A 64
    // by 64 picture of 8 bits fills 4096 of the 16384 bytes a 32-bit display needs; the rest stays
    // zero.
    std::memcpy(g->data, bytes.data(), std::min({want, have, bytes.size()}));
    return g;
}

TGfx_Gfx* zCGfx::LoadGfx(const zSTRING& name) {
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING("U:(zGrafix) Loading Gfx : ") + name, 8);
    TGfx_Gfx* g = nullptr;
    // The match is case-sensitive, so the name must already be in upper case, as the constructor
    // makes it. Any other name loads nothing.
    if (name.Contains(".PCX"))
        g = LoadPcx(name);
    else if (name.Contains(".TEX"))
        g = LoadRaw(name, 64, 64, 8);
    else if (name.Contains(".TGA"))
        g = LoadTga(name);
    if (!g) zerr.Report(zERR_TYPE_INFO, 0, "U:(zGrafix) Failed.", 5);
    return g;
}

// ---- objects -----------------------------------------------------------------------------------

zCGfx::zCGfx(const zSTRING& fileName) {
    zSTRING name = fileName;
    name.Upper();
    // A record already loaded under this name is shared, and its count is raised for this object.
    for (zCGfx* o = Gfx_List; o; o = o->next) {
        if (o->gfx && o->gfx->name && *o->gfx->name == name) {
            gfx = o->gfx;
            ++gfx->refcount;
            next = Gfx_List;
            Gfx_List = this;
            return;
        }
    }
    gfx = LoadGfx(name);
    // After a failed load the object has no record and does not join the chain, so a later request
    // for the name tries the file again.
    if (!gfx) return;
    gfx->refcount = 1;
    gfx->name = new zSTRING(name);
    gfx->bpp = DisplayDepth();
    next = Gfx_List;
    Gfx_List = this;
}

zCGfx::zCGfx(int width, int height) {
    // The counter gives each blank picture its own name, "1..", "2.." and so on. The object is not
    // chained, so it is not found by name and Reload passes it by.
    ++gfxcount;
    gfx = NewRecord(width < 0 ? 0 : width, height < 0 ? 0 : height);
    gfx->name = new zSTRING(zSTRING(gfxcount) + "..");
    gfx->refcount = 1;
}

void zCGfx::Unlink() {
    // Walks the links rather than the objects, so the head of the chain needs no special case. An
    // object that was not chained is simply not found.
    for (zCGfx** link = &Gfx_List; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    next = nullptr;
}

zCGfx::~zCGfx() {
    // Taken out of the chain before the record can be freed, so that no search by name meets a
    // dead record.
    Unlink();
    if (gfx && --gfx->refcount <= 0) FreeRecord(gfx);
    gfx = nullptr;
}

void zCGfx::Reload() {
    const int d = DisplayDepth();
    for (zCGfx* o = Gfx_List; o; o = o->next) {
        TGfx_Gfx* g = o->gfx;
        // A record shared by several objects is reloaded once: the first visit sets its depth to
        // d, and the others then skip it.
        if (!g || g->bpp == d) continue;
        std::free(g->data);
        // Emptied before loading, so a failed load leaves a picture of size 0 rather than a
        // pointer to freed pixels. Pixel pointers taken from the record before Reload are no
        // longer valid.
        g->data = nullptr;
        g->sizex = g->sizey = 0;
        g->bpp = d;
        TGfx_Gfx* fresh = g->name ? LoadGfx(*g->name) : nullptr;
        if (!fresh) continue; // left without pixels: nothing freed stays reachable
        g->sizex = fresh->sizex;
        g->sizey = fresh->sizey;
        g->data = fresh->data;
        // The pixels now belong to the old record; without this FreeRecord would free them.
        fresh->data = nullptr;
        FreeRecord(fresh);
    }
}

std::uint16_t zCGfx::GetPixel(int x, int y) const {
    // Works on records of two bytes per pixel; other depths and positions outside the picture give
    // 0.
    if (!gfx || !gfx->data || BytesOfDepth(gfx->bpp) != 2) return 0;
    if (x < 0 || y < 0 || x >= gfx->sizex || y >= gfx->sizey) return 0;
    const std::uint8_t* p = gfx->data + (std::size_t(y) * gfx->sizex + x) * 2;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

int zCGfx::Save(const zSTRING& name) {
    if (!gfx || gfx->bpp != 32) {
        zerr.Fault("U:zGrafix: Save TGA only in 32bpp mode !");
        return 0;
    }
    const int w = gfx->sizex, h = gfx->sizey;
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(w & 255);
    out[13] = static_cast<char>(w >> 8);
    out[14] = static_cast<char>(h & 255);
    out[15] = static_cast<char>(h >> 8);
    out[16] = 32;
    const std::size_t row = std::size_t(w) * 4;
    // Rows are written bottom first, the order LoadTga expects. A record emptied by Reload has
    // height 0, so its null data is not touched.
    for (int y = h - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(gfx->data) + std::size_t(y) * row, row);
    return zFILE::WriteReplacing(name, out.data(), out.size()) ? 1 : 0;
}

int zCGfx::SaveRaw(const zSTRING& name) {
    if (!gfx || !gfx->data) return 0;
    const std::size_t want = std::size_t(gfx->sizex) * std::size_t(gfx->sizey) * 2;
    // Two bytes per pixel are wanted, but no more than the record holds: 64 by 64 at 8 bits writes
    // 4096 bytes, not 8192.
    const std::size_t have =
        std::size_t(gfx->sizex) * std::size_t(gfx->sizey) * std::size_t(BytesOfDepth(gfx->bpp));
    return zFILE::WriteReplacing(name, gfx->data, std::min(want, have)) ? 1 : 0;
}
