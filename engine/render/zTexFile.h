#pragma once
// Texture files: the compiled texture file ".TEX" (header "ZTEX", version 0; read and written)
// and Targa images ".TGA" (read only). A file format moves pixel data between a file and any
// zCTextureExchange; it never owns pixel memory. Objects are short-lived: create, run one load
// or save, release. Any thread (one object per thread).
//
// Compiled file layout (little-endian): "ZTEX", u32 version 0, then seven 32-bit fields
// texFormat, sizeX, sizeY, numMipMap, refSizeX, refSizeY, averageColor (bytes b, g, r, a);
// the 768-byte palette for PAL_8 only; then the levels from the smallest to level 0, rows packed.

#include "engine/base/zObject.h"
#include "engine/render/zTexture.h"

#include <cstdint>

class zFILE;

// "ZTEX".
extern const char zTEX_FILE_INTERNAL_COOKIE[4];

class zCTextureFileFormat : public zCObject {
    zCLASS_DECLARATION(zCTextureFileFormat)
public:
    // 1 success, 0 failure (logged). A file-level load or save works at the file's position.
    virtual int LoadTexture(zFILE& file, zCTextureExchange* texture) = 0;
    virtual int LoadTexture(const zSTRING& fileName, zCTextureExchange* texture) = 0;
    virtual int SaveTexture(zFILE& file, zCTextureExchange* texture) = 0;
    virtual int SaveTexture(const zSTRING& fileName, zCTextureExchange* texture) = 0;
    // ".TGA", ".TEX".
    virtual const zSTRING& GetFileExtension() = 0;
    virtual int CanSave() = 0;
    virtual int CanLoad() = 0;
};

// Targa reader: colour-mapped (1, 9), true colour (2, 10) raw or run-length encoded.
// 16-bit images are 5-5-5 (with alpha bits: ARGB_1555, else stored as RGB_565), 24-bit BGR_888,
// 32-bit BGRA_8888; rows land top-down in level 0 whatever the file's order.
class zCTextureFileFormatTGA : public zCTextureFileFormat {
    zCLASS_DECLARATION(zCTextureFileFormatTGA)
public:
    zCTextureFileFormatTGA() = default;

    int LoadTexture(zFILE& file, zCTextureExchange* texture) override;
    // Opens the name, else searches it below DIR_TEX.
    int LoadTexture(const zSTRING& fileName, zCTextureExchange* texture) override;
    int SaveTexture(zFILE&, zCTextureExchange*) override { return 0; }
    int SaveTexture(const zSTRING&, zCTextureExchange*) override { return 0; }
    const zSTRING& GetFileExtension() override;
    int CanSave() override { return 0; }
    int CanLoad() override { return 1; }

private:
    int ReadTGAHeader(zFILE& file);
    int ReadTGAColorMap(zFILE& file);
    int ReadTGARLEPixel(zFILE& file, unsigned char* dest);
    int ReadTGAData(zFILE& file);

    unsigned char header[18] = {};
    zCTextureInfo texInfo;
    unsigned char* palette = nullptr;
    unsigned char* level0 = nullptr;
    int pitch = 0;
    int bytesPerPixel = 0;
    int alphaBits = 0;
    bool rle = false;
    bool rleRun = false;
    int rleLeft = 0;
    unsigned char rlePixel[4] = {};
};

// The compiled texture file.
class zCTextureFileFormatInternal : public zCTextureFileFormat {
    zCLASS_DECLARATION(zCTextureFileFormatInternal)
public:
    zCTextureFileFormatInternal() = default;

    int LoadTexture(zFILE& file, zCTextureExchange* texture) override;
    // DIR_COMPILED_TEXTURES + name.
    int LoadTexture(const zSTRING& fileName, zCTextureExchange* texture) override;
    int SaveTexture(zFILE& file, zCTextureExchange* texture) override;
    // DIR_COMPILED_TEXTURES + name (the directory is created when missing). A failed write
    // removes the partial file.
    int SaveTexture(const zSTRING& fileName, zCTextureExchange* texture) override;
    const zSTRING& GetFileExtension() override;
    int CanSave() override { return 1; }
    int CanLoad() override { return 1; }

    // Reads and checks the 36-byte header into texInfo: magic, version 0, a known format,
    // sides 1..65536, a level count the sides allow, and data that fit in the rest of the file.
    int ReadHeader(zFILE& file);
    // Reads the levels that the limits keep into the exchange; with skipRest the file ends
    // behind the whole record.
    int ReadData(zFILE& file, zCTextureExchange* texture, int skipRest);
    int WriteHeader(zFILE& file, zCTextureExchange* texture);
    int WriteData(zFILE& file, zCTextureExchange* texture);

    const zCTextureInfo& GetTexInfo() const { return texInfo; }
    // Power of two applied to the reference size to give the largest level kept (negative
    // shrinks), and the largest side kept.
    void SetRefScaleShift(int shift) { refScaleShift = shift; }
    void SetMaxPixelSize(int size) { maxPixelSize = size; }
    void SetLogSaving(bool on) { logSaving = on; }

    // Largest side a compiled file may declare.
    static constexpr int zTEX_FILE_MAX_SIDE = 65536;

private:
    zCTextureInfo texInfo;
    int refScaleShift = 0;
    int maxPixelSize = 65536;
    bool logSaving = true;
};
