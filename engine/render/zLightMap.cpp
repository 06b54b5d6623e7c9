/*
 * Ties lightmaps to the polygons and textures they use, and reads and writes textures embedded in
 * mesh files. Polygons count their references through a link object that the lightmap constructor
 * installs. Loading reads straight into the texture when the renderer supports the stored format
 * and otherwise goes through a converter; saving converts a copy to one of two file formats.
 */
#include "engine/render/zLightMap.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/render/zTexFile.h"
#include "engine/render/zTexture.h"

zCLASS_DEFINITION(zCLightMap, zCObject, 0, 0);

namespace {

// Lets polygons hold lightmaps by reference.
class zCLightMapPolyLink : public zCPolyLightMapLink {
public:
    void AddRef(zCLightMap* lightmap) override { lightmap->AddRef(); }
    void Release(zCLightMap* lightmap) override { lightmap->Release(); }
};

// Has no state and lives as long as the program, so one object serves all polygons and each
// constructor can install the same pointer again.
zCLightMapPolyLink g_polyLink;

} // namespace

zCLightMap::zCLightMap() {
    zCPolygon::S_SetLightMapLink(&g_polyLink);
}

zCLightMap::~zCLightMap() {
    if (texture) texture->Release();
    texture = nullptr;
}

// The new texture gets its reference before the old one is released, in case the old one holds the
// last reference to it.
void zCLightMap::SetTexture(zCTexture* tex) {
    if (tex == texture) return;
    if (tex) tex->AddRef();
    if (texture) texture->Release();
    texture = tex;
}

// Dividing an axis by its squared length makes its dot product run from 0 to 1 along it. With up =
// (0, 4, 0), uu is 16 and the stored axis (0, 0.25, 0), so a point 2 above the origin gives 0.5.
// An axis of length zero gives a zero vector, and its coordinate is then 0 everywhere.
void zCLightMap::CalcLightmapOriginUpRight(const zVEC3& origin, const zVEC3& up, const zVEC3& right) {
    lightmapOrigin = origin;
    const float uu = up * up, rr = right * right;
    lightmapUVUp = uu != 0 ? up / uu : zVEC3(0, 0, 0);
    lightmapUVRight = rr != 0 ? right / rr : zVEC3(0, 0, 0);
}

// ---- lightmap textures in mesh files -------------------------------------------------------------------

int zCTexture::LoadAndConvertInternal(zFILE& file) {
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    zCTextureFileFormatInternal* reader = new zCTextureFileFormatInternal;
    if (!reader->ReadHeader(file)) {
        reader->Release();
        return 0;
    }
    const zTRnd_TextureFormat stored = reader->GetTexInfo().texFormat;
    zTRnd_TextureFormat use = stored;
    if (!link || !link->SupportsTextureFormat(stored)) {
        // the first supported format after it along the chain
        bool found = false;
        // Ends the search if the chain of next best formats runs in a circle. The stored format is
        // marked at once, as it has already been turned down.
        bool tried[zRND_TEX_FORMAT_COUNT] = {};
        tried[stored] = true;
        for (int next = GetNextBestTexFormat(stored); next >= 0 && !tried[next];
             next = GetNextBestTexFormat(static_cast<zTRnd_TextureFormat>(next))) {
            tried[next] = true;
            if (link && link->SupportsTextureFormat(static_cast<zTRnd_TextureFormat>(next))) {
                use = static_cast<zTRnd_TextureFormat>(next);
                found = true;
                break;
            }
        }
        if (!found) zERR_FATAL("D: no texture format found!");
    }
    // Both size settings have to be in place before ReadData.
    reader->SetRefScaleShift(GetScaleShift(s_texScaleSize, s_lightmapScaleCounter));
    reader->SetMaxPixelSize(static_cast<int>(s_texMaxPixelSize));

    zCTextureConvert* conv = nullptr;
    zCTextureExchange* target = this;
    if (use != stored) {
        conv = link ? link->CreateTextureConvert() : nullptr;
        if (!conv) {
            reader->Release();
            return 0;
        }
        target = conv;
    }
    const int read = reader->ReadData(file, target, 1);
    // Released before the result is tested, so success and failure share one release.
    reader->Release();
    if (!read) {
        delete conv;
        return 0;
    }
    if (conv) {
        zerr.Message("D: converting texture...");
        zCTextureInfo info = conv->GetTextureInfo();
        info.texFormat = use;
        // The copy into this texture runs only if the conversion worked.
        const int ok = conv->ConvertTextureFormat(info) && CopyContents(conv, this);
        delete conv;
        if (!ok) return 0;
    }
    // Judged by the final format, which may differ from the stored one.
    hasAlpha = zTexFormatHasAlpha(GetTextureInfo().texFormat) != 0;
    SetCacheState(zRES_CACHED_IN);
    // The pixels come from the mesh file and cannot be loaded again by name, so the texture must
    // not be cached out.
    SetCacheOutLock(1);
    return 1;
}

// PAL_8 and RGB_565 are written as they are. Any other format is converted in a copy, so this
// texture keeps its own format.
int zCTexture::SaveAndConvertInternal(zFILE& file) {
    const zCTextureInfo info = GetTextureInfo();
    if (info.texFormat == zRND_TEX_FORMAT_PAL_8 || info.texFormat == zRND_TEX_FORMAT_RGB_565) {
        zCTextureFileFormatInternal* writer = new zCTextureFileFormatInternal;
        const int ok = writer->SaveTexture(file, this);
        writer->Release();
        return ok;
    }
    zCTextureRendererLink* link = zCTextureRendererLink::S_GetActive();
    zCTextureConvert* conv = link ? link->CreateTextureConvert() : nullptr;
    if (!conv) return 0;
    int ok = CopyContents(this, conv);
    if (ok) {
        // Widened before multiplying, to avoid int overflow. A 32 x 32 texture has exactly 1024
        // pixels and becomes RGB_565; 64 x 32 becomes PAL_8.
        const long long pixels = static_cast<long long>(info.sizeX) * info.sizeY;
        ok = conv->ConvertToNewFormat(pixels > 1024 ? zRND_TEX_FORMAT_PAL_8 : zRND_TEX_FORMAT_RGB_565);
    }
    if (ok) {
        zCTextureFileFormatInternal* writer = new zCTextureFileFormatInternal;
        ok = writer->SaveTexture(file, conv);
        writer->Release();
    }
    delete conv;
    return ok;
}
