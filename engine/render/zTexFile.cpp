/*
 * Moves texture levels between files and a zCTextureExchange, which lends the pixel and palette
 * memory. The compiled format is read in two steps: the header is checked into texInfo, then the
 * data step uses texInfo to drop levels that are too large and fill the rest. Saving goes the
 * other way and takes texInfo from the exchange. The Targa reader checks its header, gives the
 * exchange the description, and decodes colour map and pixels straight into the lent buffers.
 * Buffers are asked for only after SetTextureInfo, and once Lock has succeeded, Unlock is called
 * on success and failure alike, its result counting towards the outcome.
 */
#include "engine/render/zTexFile.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"

#include <algorithm>
#include <cstring>
#include <vector>

zCLASS_DEFINITION_ABSTRACT(zCTextureFileFormat, zCObject, 0, 0);
zCLASS_DEFINITION(zCTextureFileFormatTGA, zCTextureFileFormat, 0, 0);
zCLASS_DEFINITION(zCTextureFileFormatInternal, zCTextureFileFormat, 0, 1);

// Four characters without a terminating zero, so it has to be compared and copied with an explicit
// length of 4, not as a string.
const char zTEX_FILE_INTERNAL_COOKIE[4] = {'Z', 'T', 'E', 'X'};

namespace {

// Builds the value byte by byte, lowest byte first, so the result depends neither on the machine's
// byte order nor on the alignment of p. PutU32 is the exact inverse; the two must change together.
std::uint32_t GetU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void PutU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
int GetU16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

// Without options the result is empty, and a file name appended to it is then used as it stands.
zSTRING DirOf(int index) {
    return zoptions ? zoptions->GetDirString(index) : zSTRING();
}

// Length of a full mip chain down to 1 x 1, set by the longer side: 256 x 64 gives 9 levels (256,
// 128, 64, 32, 16, 8, 4, 2, 1).
int MaxLevels(int sx, int sy) {
    int m = sx > sy ? sx : sy, n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// The shorter side reaches 1 first and stays there: for 256 x 64, level 7 is 2 x 1, since 64 >> 7
// is 0 and is raised to 1.
int Side(int size, int level) {
    const int s = size >> level;
    return s < 1 ? 1 : s;
}

// Reads count bytes as rows of rowBytes placed pitch apart (one block when pitch == rowBytes).
bool ReadLevel(zFILE& file, unsigned char* dest, int pitch, int rowBytes, int rows, std::int64_t levelBytes) {
    if (pitch == rowBytes)
        return file.Read(dest, static_cast<long>(levelBytes)) == static_cast<long>(levelBytes);
    // The byte count ends the loop as well as the row count, so no more than levelBytes is taken
    // from the file even when rows times rowBytes comes to more. Gaps between rows in dest are
    // left untouched.
    std::int64_t left = levelBytes;
    for (int r = 0; r < rows && left > 0; ++r) {
        const long n = static_cast<long>(std::min<std::int64_t>(rowBytes, left));
        if (file.Read(dest + std::size_t(r) * pitch, n) != n) return false;
        left -= n;
    }
    return true;
}

} // namespace

// ---- compiled texture file ------------------------------------------------------------------------

const zSTRING& zCTextureFileFormatInternal::GetFileExtension() {
    static const zSTRING ext(".TEX");
    return ext;
}

int zCTextureFileFormatInternal::ReadHeader(zFILE& file) {
    // 36 bytes are the 4 of the cookie plus eight 32-bit fields, the version being the first of
    // them at offset 4.
    unsigned char h[36];
    const zSTRING what = "D: TEX: compiled texture " + file.GetFile() + " refused: ";
    if (file.Read(h, 36) != 36) {
        zERR_FAULT(what + "header cut short");
        return 0;
    }
    if (std::memcmp(h, zTEX_FILE_INTERNAL_COOKIE, 4) != 0) {
        zERR_FAULT(what + "no \"ZTEX\" header");
        return 0;
    }
    if (GetU32(h + 4) != 0) return 0; // another version
    // The fields are gathered in a local description, and texInfo is replaced only after the last
    // check, so a refused header leaves the earlier texInfo in place.
    zCTextureInfo info;
    const std::int32_t fmt = static_cast<std::int32_t>(GetU32(h + 8));
    info.sizeX = static_cast<std::int32_t>(GetU32(h + 12));
    info.sizeY = static_cast<std::int32_t>(GetU32(h + 16));
    info.numMipMap = static_cast<std::int32_t>(GetU32(h + 20));
    info.refSizeX = static_cast<std::int32_t>(GetU32(h + 24));
    info.refSizeY = static_cast<std::int32_t>(GetU32(h + 28));
    info.averageColor = zCOLOR(GetU32(h + 32));
    // Checked as a plain integer before the cast, because the format is used further down to work
    // out level sizes.
    if (!zTexIsValidFormat(fmt)) {
        zERR_FAULT(what + "unknown format " + zSTRING(fmt));
        return 0;
    }
    info.texFormat = static_cast<zTRnd_TextureFormat>(fmt);
    if (info.sizeX < 1 || info.sizeY < 1 || info.sizeX > zTEX_FILE_MAX_SIDE ||
        info.sizeY > zTEX_FILE_MAX_SIDE) {
        zERR_FAULT(what + "bad size " + zSTRING(info.sizeX) + "x" + zSTRING(info.sizeY));
        return 0;
    }
    // Needs the sides already checked. A 256 x 64 texture may declare 1 to 9 levels; a tenth would
    // have no size of its own.
    if (info.numMipMap < 1 || info.numMipMap > MaxLevels(info.sizeX, info.sizeY)) {
        zERR_FAULT(what + "bad mip-map count " + zSTRING(info.numMipMap));
        return 0;
    }
    // Summed in 64 bits: 65536 x 65536 pixels at 4 bytes each are already 2^34 bytes. As the sum
    // must fit in the rest of the file, which is a long, each level size that ReadData later casts
    // to long fits too.
    std::int64_t bytes = info.texFormat == zRND_TEX_FORMAT_PAL_8 ? zTEX_PALETTE_BYTES : 0;
    for (int l = 0; l < info.numMipMap; ++l)
        bytes += zTexLevelBytes(info.texFormat, Side(info.sizeX, l), Side(info.sizeY, l));
    const long rest = file.Size() - file.Pos();
    if (bytes > rest) {
        zERR_FAULT(what + "data cut short (" + zSTRING(static_cast<long long>(rest)) + " of " +
                   zSTRING(static_cast<long long>(bytes)) + " bytes)");
        return 0;
    }
    texInfo = info;
    return 1;
}

// Expects texInfo from a successful ReadHeader and the file position right behind the header.
int zCTextureFileFormatInternal::ReadData(zFILE& file, zCTextureExchange* tex, int skipRest) {
    if (!tex) return 0;
    // Gives the largest side to keep: the reference side times 2^refScaleShift, capped at
    // maxPixelSize. With a reference of 256 and a shift of -1 the limit is 128. The shift counts
    // are clamped to 30 and 62 so that they stay within what a 64-bit value allows.
    auto limit = [this](int ref) {
        std::int64_t v = ref;
        v = refScaleShift >= 0 ? v * (std::int64_t(1) << std::min(refScaleShift, 30))
                               : v >> std::min(-refScaleShift, 62);
        if (v > maxPixelSize) v = maxPixelSize;
        if (v < 0) v = 1;
        return v;
    };
    const std::int64_t limX = limit(texInfo.refSizeX), limY = limit(texInfo.refSizeY);
    zCTextureInfo info = texInfo;
    std::int64_t skip = 0;
    // Drops level 0 as long as either side is over its limit, but keeps at least one level, even
    // one that is still too large. A 256 x 256 texture with 9 levels and limits of 128 becomes 128
    // x 128 with 8 levels, and skip holds the bytes of the 256 x 256 level.
    while ((info.sizeX > limX || info.sizeY > limY) && info.numMipMap > 1) {
        skip += zTexLevelBytes(info.texFormat, info.sizeX, info.sizeY);
        info.sizeX = info.sizeX / 2 < 1 ? 1 : info.sizeX / 2;
        info.sizeY = info.sizeY / 2 < 1 ? 1 : info.sizeY / 2;
        --info.numMipMap;
    }
    if (!tex->Lock(zTEX_LOCK_WRITE)) return 0;
    bool ok = tex->SetTextureInfo(info) != 0;
    if (ok) {
        // The palette is read whenever the exchange hands out a buffer for it, while the file
        // holds one for PAL_8 only. An exchange must therefore return null for the other formats,
        // or the levels would be read 768 bytes too late.
        if (void* pal = tex->GetPaletteBuffer())
            ok = file.Read(pal, zTEX_PALETTE_BYTES) == zTEX_PALETTE_BYTES;
    }
    // Runs from the smallest level to level 0 because that is the order in the file. The dropped
    // levels are the largest and lie behind the kept ones, so nothing has to be skipped before or
    // between reads.
    for (int l = info.numMipMap - 1; ok && l >= 0; --l) {
        const int w = Side(info.sizeX, l), h = Side(info.sizeY, l);
        void* buf = nullptr;
        int pitch = 0;
        if (!tex->GetTextureBuffer(l, buf, pitch) || !buf) {
            ok = false;
            break;
        }
        ok = ReadLevel(file, static_cast<unsigned char*>(buf), pitch, zTexRowBytes(info.texFormat, w), h,
                       zTexLevelBytes(info.texFormat, w, h));
        if (!ok) zERR_FAULT("D: TEX: compiled texture " + file.GetFile() + ": unexpected end of file");
    }
    // Steps over the dropped large levels, which matters when something else follows the record in
    // the same file. LoadTexture passes 0 and stops behind the last level it read.
    if (ok && skipRest && skip > 0) file.Seek(file.Pos() + static_cast<long>(skip));
    const int unlocked = tex->Unlock();
    return ok && unlocked ? 1 : 0;
}

int zCTextureFileFormatInternal::LoadTexture(zFILE& file, zCTextureExchange* tex) {
    if (!tex) return 0;
    if (!ReadHeader(file)) return 0;
    return ReadData(file, tex, 0);
}

int zCTextureFileFormatInternal::LoadTexture(const zSTRING& fileName, zCTextureExchange* tex) {
    if (!tex) return 0;
    zFILE_VDFS file(DirOf(DIR_COMPILED_TEXTURES) + fileName);
    if (file.Open(false) != zFILE_OK) return 0;
    const int ok = LoadTexture(file, tex);
    file.Close();
    return ok;
}

// Also sets texInfo, which WriteData relies on for format, sides and level count, so it has to run
// first and under the same lock.
int zCTextureFileFormatInternal::WriteHeader(zFILE& file, zCTextureExchange* tex) {
    texInfo = tex->GetTextureInfo();
    unsigned char h[36];
    std::memcpy(h, zTEX_FILE_INTERNAL_COOKIE, 4);
    PutU32(h + 4, 0);
    PutU32(h + 8, static_cast<std::uint32_t>(texInfo.texFormat));
    PutU32(h + 12, static_cast<std::uint32_t>(texInfo.sizeX));
    PutU32(h + 16, static_cast<std::uint32_t>(texInfo.sizeY));
    PutU32(h + 20, static_cast<std::uint32_t>(texInfo.numMipMap));
    PutU32(h + 24, static_cast<std::uint32_t>(texInfo.refSizeX));
    PutU32(h + 28, static_cast<std::uint32_t>(texInfo.refSizeY));
    PutU32(h + 32, texInfo.averageColor.GetDWord());
    return file.Write(h, 36) == 36 ? 1 : 0;
}

int zCTextureFileFormatInternal::WriteData(zFILE& file, zCTextureExchange* tex) {
    // Must agree with ReadData: the palette comes directly behind the header, and only if the
    // exchange has one.
    if (void* pal = tex->GetPaletteBuffer()) {
        unsigned char copy[zTEX_PALETTE_BYTES];
        std::memcpy(copy, pal, sizeof copy);
        if (file.Write(copy, zTEX_PALETTE_BYTES) != zTEX_PALETTE_BYTES) return 0;
    }
    if (!zTexIsValidFormat(texInfo.texFormat) || texInfo.sizeX < 1 || texInfo.sizeY < 1) return 0;
    std::vector<unsigned char> level;
    for (int l = texInfo.numMipMap - 1; l >= 0; --l) {
        const int w = Side(texInfo.sizeX, l), h = Side(texInfo.sizeY, l);
        const int rowBytes = zTexRowBytes(texInfo.texFormat, w);
        const std::int64_t levelBytes = zTexLevelBytes(texInfo.texFormat, w, h);
        // The exchange copies rows at a pitch of rowBytes, so the buffer has room for h such rows
        // even where the level itself is smaller. Only levelBytes of it go to the file. Filling
        // with zeros keeps bytes of the previous level out of the output.
        level.assign(static_cast<std::size_t>(std::max<std::int64_t>(levelBytes, std::int64_t(rowBytes) * h)),
                     0);
        if (!tex->CopyTextureDataTo(l, level.data(), rowBytes)) return 0;
        if (file.Write(level.data(), static_cast<long>(levelBytes)) != static_cast<long>(levelBytes))
            return 0;
    }
    return 1;
}

int zCTextureFileFormatInternal::SaveTexture(zFILE& file, zCTextureExchange* tex) {
    if (!tex || !tex->Lock(zTEX_LOCK_READ)) return 0;
    // The && stops before the data when the header could not be written; Unlock follows in both
    // cases.
    const int ok = WriteHeader(file, tex) && WriteData(file, tex);
    const int unlocked = tex->Unlock();
    return ok && unlocked ? 1 : 0;
}

int zCTextureFileFormatInternal::SaveTexture(const zSTRING& fileName, zCTextureExchange* tex) {
    if (!tex) return 0;
    const zSTRING dir = DirOf(DIR_COMPILED_TEXTURES);
    if (logSaving) {
        const zCTextureInfo info = tex->GetTextureInfo();
        const float bpp =
            zTexIsValidFormat(info.texFormat) ? texFormatInfoList[info.texFormat].bytesPerPixel : 0;
        zerr.Message("D: Saving Texture (internal): " + fileName + " (" + zSTRING(info.sizeX) + "x" +
                     zSTRING(info.sizeY) + "x" + zSTRING(static_cast<int>(bpp * 8)) +
                     ", mips: " + zSTRING(info.numMipMap) + ")");
    }
    if (!dir.IsEmpty()) {
        zFILE_FILE d(dir);
        d.DirCreate();
    }
    // written aside and put in place whole: a kill during the write keeps the old file, and a
    // partial file is never taken for a compiled texture
    const zSTRING target = zFILE::MakeFullPath(dir + fileName);
    if (!zFILE::WriteReplacing(target, [&](zFILE& file) { return SaveTexture(file, tex) != 0; })) {
        zERR_FAULT("D: TEX: writing " + dir + fileName + " failed");
        return 0;
    }
    return 1;
}

// ---- Targa reader -----------------------------------------------------------------------------------

const zSTRING& zCTextureFileFormatTGA::GetFileExtension() {
    static const zSTRING ext(".TGA");
    return ext;
}

int zCTextureFileFormatTGA::ReadTGAHeader(zFILE& file) {
    if (file.Read(header, 18) != 18) {
        zerr.Fault("D: TGA: unexpected end of file");
        return 0;
    }
    // The id field has no use here but lies before the colour map, so it is read to move past it.
    // Its length is a single byte, so 255 bytes of room are enough.
    const int idLength = header[0];
    if (idLength > 0) {
        unsigned char id[255];
        if (file.Read(id, idLength) != idLength) {
            zerr.Fault("D: TGA: unexpected end of file");
            return 0;
        }
    }
    const int cmType = header[1], type = header[2];
    const int cmFirst = GetU16(header + 3), cmCount = GetU16(header + 5);
    const int width = GetU16(header + 12), height = GetU16(header + 14);
    const int depth = header[16];
    if (width == 0 || height == 0) {
        zerr.Fault("D: TGA: image width or height is 0");
        return 0;
    }
    // The low four bits of the descriptor byte give the alpha bits per pixel; they are ignored for
    // 8-bit images, whose pixels are palette indices.
    alphaBits = depth == 8 ? 0 : (header[17] & 15);
    if (alphaBits) zerr.Message("D: TGA: has alpha channel, bits: " + zSTRING(alphaBits));

    zTRnd_TextureFormat fmt = zRND_TEX_FORMAT_PAL_8;
    switch (type) {
    case 1:
    case 9:
        if (cmType != 1) {
            zERR_FAULT("D: TGA: Color-mapped TGA image has no palette");
            return 0;
        }
        // The map covers entries cmFirst to cmFirst + cmCount - 1, and the palette has 256. A map
        // starting at 200 may thus have at most 56 entries.
        if (cmFirst + cmCount > 256) {
            zerr.Fault("D: TGA: Color-mapped image has more than 256 colors");
            return 0;
        }
        if (depth != 8) {
            // indices wider than a byte would not fit the palette format
            zERR_FAULT("D: TGA: Color-mapped image is not 8 bits/pixel");
            return 0;
        }
        fmt = zRND_TEX_FORMAT_PAL_8;
        break;
    case 2:
    case 10:
        if (depth == 15 || depth == 16)
            fmt = alphaBits > 0 ? zRND_TEX_FORMAT_ARGB_1555 : zRND_TEX_FORMAT_RGB_565;
        else if (depth == 24) {
            if (alphaBits > 0) {
                zerr.Fault("D: TGA: cant read true color image with 24bpp and alphaBits: " +
                           zSTRING(alphaBits));
                return 0;
            }
            fmt = zRND_TEX_FORMAT_BGR_888;
        } else if (depth == 32) {
            // Only a warning: the image is still loaded as BGRA_8888 and its fourth byte is kept
            // as alpha.
            if (alphaBits != 8)
                zerr.Warning("D: TGA: cant read true color image with 32bpp and alphaBits: " +
                             zSTRING(alphaBits));
            fmt = zRND_TEX_FORMAT_BGRA_8888;
        } else {
            zERR_FAULT("D: TGA: True color image is not 15/16/24/32 bits/pixel.");
            return 0;
        }
        break;
    case 3:
    case 11:
        zerr.Fault("D: TGA: mono image not yet supported !");
        return 0;
    default:
        zerr.Fault("D: TGA: unsupported format");
        return 0;
    }

    // the pixels must be there before storage for them is asked for
    bytesPerPixel = (depth + 1) / 8;
    const std::int64_t pixels = std::int64_t(width) * height;
    std::int64_t need = cmType ? std::int64_t(cmCount) * ((header[7] + 1) / 8) : 0;
    // For run-length data this is the least it can take: a packet covers at most 128 pixels and
    // needs one head byte and one pixel. 300 pixels of 3 bytes need at least 3 packets of 4 bytes,
    // so 12 bytes. Files that pass can still end early, which the pixel reads catch.
    need += type >= 9 ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
    if (file.Size() - file.Pos() < need) {
        zerr.Fault("D: TGA: unexpected end of file");
        return 0;
    }

    texInfo = zCTextureInfo();
    texInfo.texFormat = fmt;
    texInfo.sizeX = width;
    texInfo.sizeY = height;
    texInfo.numMipMap = 1;
    return 1;
}

// Has to run with the file right behind the id field, and leaves it at the first pixel byte.
int zCTextureFileFormatTGA::ReadTGAColorMap(zFILE& file) {
    const int cmType = header[1], type = header[2];
    if (cmType == 0) return 1;
    const int first = GetU16(header + 3), count = GetU16(header + 5);
    const int entry = (header[7] + 1) / 8;
    if (entry < 1 || entry > 4) {
        zerr.Fault("D: TGA: Bad colorMap depth");
        return 0;
    }
    // A true colour image may carry a map it does not use; it is stepped over, since the pixels
    // start behind it.
    if (type == 2 || type == 10) return file.Seek(file.Pos() + long(count) * entry) == zFILE_OK ? 1 : 0;
    if (!palette) return 0;
    if (first + count > 256) {
        zerr.Fault("D: TGA: Color Map more than 256 entries");
        return 0;
    }
    // Goes through all 256 entries, but takes file bytes only for those the map covers. The others
    // are set to black so that an index outside the map does not show leftover colours.
    for (int i = 0; i < 256; ++i) {
        unsigned char* e = palette + 3 * i;
        if (i < first || i >= first + count) {
            e[0] = e[1] = e[2] = 0;
            continue;
        }
        unsigned char b[4];
        if (file.Read(b, entry) != entry) {
            zerr.Fault("D: TGA: Unexpected End of File.");
            return 0;
        }
        if (entry == 1) {
            e[0] = e[1] = e[2] = b[0];
        } else if (entry == 2) {
            // The entry is a 5-5-5 word, low byte first, spread to blue, green, red. Green
            // straddles the two bytes: its upper 2 bits come from b[1], its lower 3 from b[0]. The
            // 5 bits are shifted up without filling the low ones, so 0x7FFF becomes 248, 248, 248.
            e[0] = static_cast<unsigned char>((b[0] & 31) << 3);
            e[1] = static_cast<unsigned char>((((b[1] & 3) << 3) | (b[0] >> 5)) << 3);
            e[2] = static_cast<unsigned char>((b[1] & 0x7C) << 1);
        } else {
            // Already in blue, green, red order; the fourth byte of a 32-bit entry is read but
            // dropped.
            e[0] = b[0];
            e[1] = b[1];
            e[2] = b[2];
        }
    }
    return 1;
}

// Delivers one pixel per call and keeps the open packet in rleRun, rleLeft and rlePixel between
// calls. A packet may therefore run on from one row into the next.
int zCTextureFileFormatTGA::ReadTGARLEPixel(zFILE& file, unsigned char* dest) {
    if (rleLeft == 0) {
        unsigned char h;
        if (file.Read(&h, 1) != 1) {
            zerr.Fault("D: TGA: Unexpected End of File.");
            return 0;
        }
        rleRun = (h & 0x80) != 0;
        // The low 7 bits hold the count less one: head byte 0x83 is a run of 4 equal pixels, 0x03
        // announces 4 separate ones. A run's pixel is read once here and then repeated from
        // rlePixel.
        rleLeft = (h & 0x7F) + 1;
        if (rleRun && file.Read(rlePixel, bytesPerPixel) != bytesPerPixel) {
            zerr.Fault("D: TGA: Unexpected End of File");
            return 0;
        }
    }
    if (rleRun)
        std::memcpy(dest, rlePixel, std::size_t(bytesPerPixel));
    else if (file.Read(dest, bytesPerPixel) != bytesPerPixel) {
        zerr.Fault("D: TGA: Unexpected End of File");
        return 0;
    }
    --rleLeft;
    return 1;
}

int zCTextureFileFormatTGA::ReadTGAData(zFILE& file) {
    const int type = header[2];
    // The packet state is cleared for each image, so an earlier load that stopped inside a packet
    // cannot leak into this one.
    rle = type >= 9;
    rleRun = false;
    rleLeft = 0;
    const bool topDown = (header[17] & 0x20) != 0;
    if (!ReadTGAColorMap(file)) return 0;
    const int w = texInfo.sizeX, h = texInfo.sizeY;
    const long rowBytes = long(w) * bytesPerPixel;
    if (!rle && pitch == rowBytes) {
        // rows that lie back to back come in one read; a bottom-up image is turned afterwards
        if (file.Read(level0, rowBytes * h) != rowBytes * h) {
            zerr.Fault("D: TGA: Unexpected End of File");
            zERR_FAULT("D: TGA: Unexpected end of file.");
            return 0;
        }
        // Rows are swapped from the outside in, which needs no second image; with an odd height
        // the middle row stays where it is.
        if (!topDown)
            for (int a = 0, b = h - 1; a < b; ++a, --b)
                std::swap_ranges(level0 + std::size_t(a) * pitch, level0 + std::size_t(a) * pitch + rowBytes,
                                 level0 + std::size_t(b) * pitch);
    } else {
        for (int r = 0; r < h; ++r) {
            // For a bottom-up file the first row read goes to row h - 1, so level 0 ends up
            // top-down without a later flip.
            unsigned char* row = level0 + std::size_t(topDown ? r : h - 1 - r) * pitch;
            bool ok = true;
            if (!rle) {
                ok = file.Read(row, rowBytes) == rowBytes;
                if (!ok) zerr.Fault("D: TGA: Unexpected End of File");
            } else {
                for (int x = 0; x < w && ok; ++x)
                    ok = ReadTGARLEPixel(file, row + std::size_t(x) * bytesPerPixel) != 0;
            }
            if (!ok) {
                zERR_FAULT("D: TGA: Unexpected end of file.");
                return 0;
            }
        }
    }
    // Swaps whole pixels, not bytes, so the channel order inside a pixel is kept.
    if (header[17] & 0x10) {
        // stored right to left
        for (int r = 0; r < h; ++r) {
            unsigned char* row = level0 + std::size_t(r) * pitch;
            for (int a = 0, b = w - 1; a < b; ++a, --b)
                std::swap_ranges(row + std::size_t(a) * bytesPerPixel,
                                 row + std::size_t(a + 1) * bytesPerPixel,
                                 row + std::size_t(b) * bytesPerPixel);
        }
    }
    if (texInfo.texFormat == zRND_TEX_FORMAT_RGB_565) {
        // the file's words are 5-5-5; without alpha bits they are kept as 5-6-5
        for (int r = 0; r < h; ++r) {
            unsigned char* p = level0 + std::size_t(r) * pitch;
            for (int x = 0; x < w; ++x, p += 2) {
                const unsigned v = p[0] | (p[1] << 8);
                const unsigned red = (v >> 10) & 31, green = (v >> 5) & 31, blue = v & 31;
                // Green grows from 5 to 6 bits by repeating its top bit at the bottom, so both
                // ends of the range are reached: 0 stays 0, 16 becomes 33 and 31 becomes 63.
                // White, 0x7FFF in the file, thus turns into 0xFFFF.
                const unsigned g6 = (green << 1) | (green >> 4);
                const unsigned out = (red << 11) | (g6 << 5) | blue;
                p[0] = static_cast<unsigned char>(out);
                p[1] = static_cast<unsigned char>(out >> 8);
            }
        }
    }
    return 1;
}

int zCTextureFileFormatTGA::LoadTexture(zFILE& file, zCTextureExchange* tex) {
    if (!tex) return 0;
    zerr.Message("D: Loading Texture (.TGA): " + file.GetFile());
    if (!tex->Lock(zTEX_LOCK_WRITE)) return 0;
    bool ok = ReadTGAHeader(file) != 0;
    if (ok) ok = tex->SetTextureInfo(texInfo) != 0;
    if (ok) {
        palette = static_cast<unsigned char*>(tex->GetPaletteBuffer());
        void* buf = nullptr;
        pitch = 0;
        // A pitch shorter than a packed row would make rows overwrite each other, so it counts as
        // a failure.
        ok = tex->GetTextureBuffer(0, buf, pitch) && buf &&
             pitch >= zTexRowBytes(texInfo.texFormat, texInfo.sizeX);
        level0 = static_cast<unsigned char*>(buf);
    }
    if (ok) ok = ReadTGAData(file) != 0;
    const int unlocked = tex->Unlock();
    // Both pointers belong to the exchange and are meant for use under its lock, so they are not
    // kept past Unlock.
    palette = nullptr;
    level0 = nullptr;
    return ok && unlocked ? 1 : 0;
}

int zCTextureFileFormatTGA::LoadTexture(const zSTRING& fileName, zCTextureExchange* tex) {
    if (!tex) return 0;
    zFILE_VDFS file(fileName);
    if (!file.Exists() || file.Open(false) != zFILE_OK) {
        // The second object only finds the file; its full path is then handed to the first, which
        // does the reading.
        zFILE_VDFS found;
        if (found.SearchFile(fileName, DirOf(DIR_TEX), true) != zFILE_OK) return 0;
        file.SetPath(found.GetFullPath());
        if (file.Open(false) != zFILE_OK) return 0;
    }
    const int ok = LoadTexture(file, tex);
    file.Close();
    return ok;
}
