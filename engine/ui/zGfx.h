#pragma once
// zCGfx: pictures in main memory in the display's own pixel format (independent of textures):
// Targa types 1, 2 and 10, 8-bit PCX and raw pixels; images loaded under the same name are shared.
// Also the 8-bit palette tables and Gfx_Col. The named GFX_ colours live in engine/math/zTypes3D.h.
// Main thread only.
#include "engine/base/zstring.h"
#include "engine/math/zTypes3D.h"

#include <cstdint>

class zFILE;

// One image's shared data; pixels top row first, (display bits / 8) bytes each, low byte first.
struct TGfx_Gfx {
    zSTRING* name = nullptr;
    std::int32_t bpp = 0; // channel bits of the display format (+8 at 32 bits per pixel)
    std::int32_t sizex = 0;
    std::int32_t sizey = 0;
    std::int32_t refcount = 0;
    std::uint8_t* data = nullptr;
};

class zCGfx {
public:
    // Loads the named picture (upper-cased), or shares an image already loaded under that name.
    // On failure (logged) the object has no image.
    explicit zCGfx(const zSTRING& name);
    // A blank (zeroed) image of the display format, not shared.
    zCGfx(int width, int height);
    // Frees the image when this was its last holder; leaves the list.
    ~zCGfx();
    zCGfx(const zCGfx&) = delete;
    zCGfx& operator=(const zCGfx&) = delete;

    // Reloads every listed image made for another display depth. An image that no longer loads is
    // left without pixels (size 0).
    static void Reload();
    // A 32-bit uncompressed Targa, bottom row first (only for images of depth 32); through the
    // replacing write. 1 when written.
    int Save(const zSTRING& name);
    // The pixel data without header, width x height x 2 bytes (shorter when the image holds less).
    int SaveRaw(const zSTRING& name);

    int GetSizex() const { return gfx ? gfx->sizex : 0; }
    int GetSizey() const { return gfx ? gfx->sizey : 0; }
    std::uint8_t* GetDataPtr() const { return gfx ? gfx->data : nullptr; }
    // The 16-bit value at (x, y); 0 without an image, outside it, or where it is not 16 bits deep.
    std::uint16_t GetPixel(int x, int y) const;
    const TGfx_Gfx* GetGfx() const { return gfx; }

    TGfx_Gfx* gfx = nullptr;
    zCGfx* next = nullptr;

    static zCGfx* Gfx_List;
    static int gfxcount;

    // Display bytes per pixel and the record depth of the current display.
    static int DisplayBytesPerPixel();
    static int DisplayDepth();

private:
    static TGfx_Gfx* LoadGfx(const zSTRING& name);
    static TGfx_Gfx* LoadTga(const zSTRING& name);
    static TGfx_Gfx* LoadPcx(const zSTRING& name);
    static TGfx_Gfx* LoadRaw(const zSTRING& name, int width, int height, int bits);
    void Unlink();
};

// The display pixel value of an 8-bit-per-channel colour (a palette index on 8-bit displays).
int Gfx_Col(int red, int green, int blue);
int Gfx_Col(const zCOLOR& color);
// Makes the palette (256 entries of red, green, blue, unused) current; the caller keeps it alive.
void Gfx_Setpal(std::uint8_t* palette);
// A 768-byte palette file of 6-bit components; other sizes give a cleared palette.
void Gfx_Loadpal(const zSTRING& fileName);
void Gfx_ChangeBPP(TGfx_Gfx* gfx);
// Rounds half away from zero.
int rnd(float value);

extern std::uint8_t* Gfx_pal;
extern std::uint16_t Gfx_Pal8to16[256];
extern std::int32_t Pal8to24[256];
