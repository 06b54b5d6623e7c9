// Direct3D textures: surfaces per mip level filled through the texture exchange, compressed data
// through the DXT cache where the device cannot sample them, palettes, the registry, binding, and
// the rescue of textures across a device change. Also the renderer's texture operations.
#include <cstring>
#include <thread>
#include <vector>

#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexConvert.h"

// ---- Busy flag ----

void zD3D_AcquireDD(int logLevel) {
    // The exchange returns the previous value, so the loop ends for the one caller that turned 0
    // into 1. The flag keeps no owner and no count: a thread that asks again while holding it
    // spins forever, so each acquire here is paired with a release before anything else that may
    // acquire.
    while (zCRnd_D3D::xd3d_dd7inuse.exchange(1)) {
        if (zerr.GetFilterLevel() >= logLevel) zD3D_Info(logLevel, "X: DirectDraw out of sync !");
        std::this_thread::yield();
    }
}

void zD3D_ReleaseDD() {
    zCRnd_D3D::xd3d_dd7inuse = 0;
}

// ---- Registry ----

namespace {
std::mutex g_registryMutex;
} // namespace

// Takes the first free entry and returns its index, which the texture also keeps. With a full
// table, all entries are emptied first and the newcomer gets entry 0, so this call can strip other
// textures of their surfaces.
int zD3D_RegisterTexture(zCTex_D3D* texture) {
    std::vector<zCTex_D3D*> removed;
    {
        std::lock_guard<std::mutex> guard(g_registryMutex);
        for (int i = 0; i < zD3D_MAX_TEX; i++) {
            if (!tex[i].used) {
                tex[i].used = 1;
                tex[i].texture = texture;
                texture->registryIndex = i;
                return i;
            }
        }
        // Full: every registered texture gives up its surfaces and loads them again when used.
        for (int i = 0; i < zD3D_MAX_TEX; i++) {
            if (tex[i].texture) {
                // With the index at -1, the RemoveTexture call below finds no entry to clear and
                // cannot touch the newcomer in entry 0.
                tex[i].texture->registryIndex = -1;
                removed.push_back(tex[i].texture);
            }
            tex[i].used = 0;
            tex[i].texture = nullptr;
        }
        tex[0].used = 1;
        tex[0].texture = texture;
        texture->registryIndex = 0;
    }
    // Runs after the guard's scope has ended, because RemoveTexture goes through
    // zD3D_UnregisterTexture, which takes the same non-recursive mutex and would deadlock inside
    // it.
    for (zCTex_D3D* t : removed)
        t->RemoveTexture();
    return 0;
}

void zD3D_UnregisterTexture(zCTex_D3D* texture) {
    std::lock_guard<std::mutex> guard(g_registryMutex);
    const int i = texture->registryIndex;
    // Only the texture's own entry: the index outlives the entry until ReleaseData.
    if (i >= 0 && i < zD3D_MAX_TEX && tex[i].texture == texture) {
        tex[i].used = 0;
        tex[i].texture = nullptr;
    }
}

int zD3D_NumRegisteredTextures() {
    std::lock_guard<std::mutex> guard(g_registryMutex);
    int n = 0;
    for (const zD3DTEX& e : tex)
        n += e.used ? 1 : 0;
    return n;
}

// ---- Construction ----

namespace {

// Rounds down: 256 and 300 both give 8, and zero or negative values give 0. The result therefore
// stands for an exact size only together with IsPow2.
int Log2(int v) {
    int n = 0;
    while ((1 << (n + 1)) <= v)
        n++;
    return n;
}
// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64.
bool IsPow2(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}
bool IsDXT(zTRnd_TextureFormat f) {
    return f == zRND_TEX_FORMAT_DXT1 || f == zRND_TEX_FORMAT_DXT3;
}
// Formats the surfaces hold: the three 16-bit ones, the palette and the two sampled DXT variants.
bool HoldableFormat(zTRnd_TextureFormat f) {
    return f == zRND_TEX_FORMAT_ARGB_4444 || f == zRND_TEX_FORMAT_ARGB_1555 || f == zRND_TEX_FORMAT_RGB_565 ||
           f == zRND_TEX_FORMAT_PAL_8 || IsDXT(f);
}
// A description with no mip count still has its top level, so 0 and 1 mean the same everywhere in
// this code.
int LevelCount(const zCTextureInfo& info) {
    return info.numMipMap < 1 ? 1 : info.numMipMap;
}
// Null when there is no renderer or it is another kind, so callers test the result before touching
// stage state.
zCRnd_D3D* Renderer() {
    return dynamic_cast<zCRnd_D3D*>(zrenderer);
}

} // namespace

zCTex_D3D::zCTex_D3D() {
    if (xd3d_palsupp) xtexFlags |= zD3D_FLAG_PALSUPP;
}

// Caching out is the normal way to give up the surfaces; the test after it catches the case where
// that was refused. The stages are searched last so that none keeps a pointer to the dead object.
zCTex_D3D::~zCTex_D3D() {
    CacheOut();
    // A texture that may not be cached out still holds its surfaces.
    if (surfaces[0] || paletteBuffer || ddPalette) ReleaseData();
    if (zCRnd_D3D* rnd = Renderer()) {
        for (zCTexture*& t : rnd->stageTexture)
            if (t == this) t = nullptr;
    }
    initMarker = 0;
}

int zCTex_D3D::CheckInit(const char* warning) const {
    if (initMarker == zD3D_INIT_MARKER) return 1;
    zD3D_Warn(warning);
    return 0;
}

void zCTex_D3D::ReleaseData() {
    if (!CheckInit("X: zCTex_D3D::ReleaseData: uninitialized pointer called")) return;
    // Must come before the index is reset, because the registry entry is found through
    // registryIndex.
    RemoveTexture();
    registryIndex = -1;
}

void zCTex_D3D::XTEX_LoadNow() {
    if (GetCacheState() == zRES_CACHED_OUT) CacheIn(-1.0f);
}

// ---- Exchange ----

int zCTex_D3D::Lock(int) {
    XTEX_LoadNow();
    xtexFlags |= zD3D_FLAG_LOCKED;
    return 1;
}

zCTextureInfo zCTex_D3D::GetTextureInfo() {
    XTEX_LoadNow();
    return texInfo;
}

// Unlike GetTextureInfo this does not trigger a load, so it reports the size last set. An
// uninitialized object leaves x and y untouched.
void zCTex_D3D::GetPixelSize(int& x, int& y) {
    if (!CheckInit("X: zCTex_D3D::GetPixelSize: uninitialized pointer called")) return;
    x = texInfo.sizeX;
    y = texInfo.sizeY;
}

// Checks and stores the description that the surfaces are later built from; no surface is created
// here. A refused description leaves the texture as it was.
int zCTex_D3D::SetTextureInfo(const zCTextureInfo& info) {
    if (!CheckInit("X: zCTex_D3D::SetTextureInfo: uninitialized pointer called")) return 0;
    if (info.sizeX == 0 || info.sizeY == 0) {
        zD3D_Warn("X: CacheIn: WARNING: texture has no size....abort action!!!");
        return 0;
    }
    if (info.sizeX < 0 || info.sizeY < 0 || info.numMipMap > zD3D_MAX_LEVELS ||
        !HoldableFormat(info.texFormat)) {
        zD3D_Warn("X: SetTextureInfo: texture description not supported (format " +
                  zD3D_Num(int(info.texFormat)) + ", " + zD3D_Num(info.sizeX) + " x " + zD3D_Num(info.sizeY) +
                  ", " + zD3D_Num(info.numMipMap) + " levels)");
        return 0;
    }
    // Surfaces of another description would be written past their ends.
    if (surfaces[0] && (info.texFormat != texInfo.texFormat || info.sizeX != texInfo.sizeX ||
                        info.sizeY != texInfo.sizeY || LevelCount(info) != LevelCount(texInfo)))
        RemoveTexture();
    // Stored after the removal above, since RemoveTexture still needs the old size to decide
    // whether the old surfaces may enter the surface cache. A texture decompressed from DXT1
    // carries a 16-bit format by now, so setting DXT1 again counts as a change and drops its
    // surfaces.
    texInfo = info;
    if (texInfo.numMipMap < 1) texInfo.numMipMap = 1;
    return 1;
}

// Null for any format but the palette one, which XTEX_BuildSurfaces uses as its test for a
// palettized texture. The buffer is created zeroed on first request, belongs to the texture and
// dies in RemoveTexture, so the pointer must not be kept beyond that.
void* zCTex_D3D::GetPaletteBuffer() {
    if (!CheckInit("X: zCTex_D3D::GetPaletteBuffer: uninitialized pointer called")) return nullptr;
    if (texInfo.texFormat != zRND_TEX_FORMAT_PAL_8) return nullptr;
    if (!paletteBuffer) paletteBuffer = new uint8_t[zTEX_PALETTE_BYTES]();
    return paletteBuffer;
}

int zCTex_D3D::CopyPaletteDataTo(void* dest) {
    if (!CheckInit("X: zCTex_D3D::CopyPaletteDataTo: uninitialized pointer called")) return 0;
    if (!dest || !paletteBuffer) return 0;
    // The destination must have room for zTEX_PALETTE_BYTES.
    std::memcpy(dest, paletteBuffer, zTEX_PALETTE_BYTES);
    return 1;
}

// Fills desc with the address, pitch and size of the locked surface. The busy flag covers only the
// lock attempts: on success the surface stays locked after the flag is released, and the caller
// has to unlock it.
HRESULT zCTex_D3D::XTEX_LockSurface(IDirectDrawSurface7* surface, DDSURFACEDESC2& desc, uint32_t flags,
                                    const char* failText, const char* retryText) {
    zD3D_AcquireDD(5);
    // DirectDraw checks dwSize before it fills the structure, so the description is zeroed and
    // sized first.
    desc = DDSURFACEDESC2{};
    desc.dwSize = sizeof(desc);
    HRESULT hr = surface->Lock(nullptr, &desc, flags, nullptr);
    if (FAILED(hr)) {
        DXTryWarning(hr, failText);
        // A busy surface is tried again; a bounded number of tries keeps a surface locked elsewhere
        // from hanging the caller (and with it everyone waiting for the busy flag).
        for (int tries = 0; hr == DDERR_SURFACEBUSY && tries < 1000; tries++) {
            std::this_thread::yield();
            hr = surface->Lock(nullptr, &desc, flags, nullptr);
        }
        if (SUCCEEDED(hr) && zerr.GetFilterLevel() >= 5) zD3D_Info(5, retryText);
    }
    zD3D_ReleaseDD();
    return hr;
}

// Hands out write access to one level, creating the surfaces on the first call. Needs Lock before
// it and Unlock after it; on failure buffer is null and pitch keeps its old value.
int zCTex_D3D::GetTextureBuffer(int level, void*& buffer, int& pitch) {
    buffer = nullptr;
    if (!CheckInit("X: zCTex_D3D::GetTextureBuffer: uninitialized pointer called")) return 0;
    if (!(xtexFlags & zD3D_FLAG_LOCKED)) {
        zD3D_Warn("X: GetTextureBuffer: Texture is not locked ---> No buffer pointer returned !");
        return 0;
    }
    // DXT data comes in blocks of 4 x 4 pixels, so smaller levels are refused below. For a 256 x
    // 256 texture, level 6 (4 x 4) passes and level 7 (2 x 2) does not.
    if (level < 0 || level >= LevelCount(texInfo)) return 0;
    if (IsDXT(texInfo.texFormat) && !((texInfo.sizeX >> level) > 3 && (texInfo.sizeY >> level) > 3)) {
        zD3D_Warn("X: GetTextureBuffer: DXT1- or DXT3-Mipmap with width or height < 4 pixels !");
        return 0;
    }
    if (!surfaces[0]) {
        // Entry 1, the pixel format index, is missing here because XTEX_BuildSurfaces picks it and
        // then writes the whole key.
        slotKey[0] = 1;
        slotKey[2] = uint32_t(LevelCount(texInfo) - 1);
        slotKey[3] = uint32_t(Log2(texInfo.sizeX));
        slotKey[4] = uint32_t(Log2(texInfo.sizeY));
        // With 0, a compressed format the device lacks builds nothing: the call just raises
        // zD3D_FLAG_DXTC_CACHE and succeeds with surfaces[0] still null. The real surfaces follow
        // in Unlock.
        if (!XTEX_BuildSurfaces(0)) return 0;
    }
    IDirectDrawSurface7* surface;
    // In the cache case the caller writes its compressed data into a borrowed staging surface. It
    // is kept per level, so asking for the same level again before Unlock does not borrow a second
    // one.
    if (xtexFlags & zD3D_FLAG_DXTC_CACHE) {
        surface = dxtcSurfaces[level];
        if (!surface) {
            // Each level halves the size, which is one less in the logarithm: level 2 of a 256
            // wide texture asks for 8 - 2 = 6, a 64 wide surface.
            surface = global_DXTCCache.Lock(Log2(texInfo.sizeX) - level, Log2(texInfo.sizeY) - level,
                                            texInfo.texFormat);
            dxtcSurfaces[level] = surface;
        }
    } else {
        surface = surfaces[level];
    }
    if (!surface) return 0;
    DDSURFACEDESC2 desc;
    if (FAILED(XTEX_LockSurface(surface, desc, DDLOCK_WRITEONLY,
                                "X: [TXD3D]GetTextureBuffer: Can't lock the texture surface !",
                                "X: [TXD3D]GetTextureBuffer: Locked the texture surface !")))
        return 0;
    // For compressed surfaces lPitch is no row length, so the pitch is worked out as bytes per
    // pixel row. At 256 wide, level 0, DXT1 has 64 blocks of 8 bytes for four rows, which is 128
    // bytes a row or 256 >> 1; DXT3 blocks take 16 bytes, which gives 256.
    buffer = desc.lpSurface;
    lastLockedBuffer = buffer;
    if (texInfo.texFormat == zRND_TEX_FORMAT_DXT1)
        pitch = texInfo.sizeX >> (level + 1);
    else if (texInfo.texFormat == zRND_TEX_FORMAT_DXT3)
        pitch = texInfo.sizeX >> level;
    else
        pitch = int(desc.lPitch);
    // Unlock goes by these bits, so a level without its bit would stay locked.
    xtexFlags |= LevelLockedBit(level);
    return 1;
}

// Reads one level back out of the texture's own surfaces. It never builds any, so a texture that
// has none yet fails here.
int zCTex_D3D::CopyTextureDataTo(int level, void* dest, int destPitch) {
    if (!CheckInit("X: zCTex_D3D::CopyTextureDataTo: uninitialized pointer called")) return 0;
    if (!(xtexFlags & zD3D_FLAG_LOCKED)) {
        zD3D_Warn("X: CopyTextureDataTo: Texture is not locked ---> No buffer pointer returned !");
        return 0;
    }
    if (!surfaces[0]) {
        zD3D_Warn("X: CopyTextureDataTo: No DirectX Surfaces are connected with this texture !");
        return 0;
    }
    if (!dest || level < 0 || level >= LevelCount(texInfo) || !surfaces[level]) return 0;
    DDSURFACEDESC2 desc;
    if (FAILED(XTEX_LockSurface(surfaces[level], desc, DDLOCK_READONLY,
                                "X: [TXD3D]CopyTextureDataTo: Can't lock the texture surface !",
                                "X: [TXD3D]CopyTextureDataTo: Locked the texture surface !")))
        return 0;
    // Set before the copy: the surface stays locked after this call returns and is let go in
    // Unlock.
    xtexFlags |= LevelLockedBit(level);
    const uint8_t* src = static_cast<const uint8_t*>(desc.lpSurface);
    uint8_t* dst = static_cast<uint8_t*>(dest);
    if (IsDXT(texInfo.texFormat)) {
        // Compressed data is one run of blocks without row padding, so it is copied whole and
        // destPitch is not used. The destination must hold dwLinearSize bytes.
        std::memcpy(dst, src, desc.dwLinearSize);
        return 1;
    }
    // Rows are copied one at a time because the surface's pitch may be wider than its pixels and
    // differ from destPitch. A 64 wide RGB_565 level copies 128 bytes per row, a palettized one
    // 64.
    const size_t rowBytes = size_t(desc.dwWidth) * (texInfo.texFormat == zRND_TEX_FORMAT_PAL_8 ? 1 : 2);
    for (uint32_t y = 0; y < desc.dwHeight; y++)
        std::memcpy(dst + size_t(y) * size_t(destPitch), src + size_t(y) * size_t(desc.lPitch), rowBytes);
    return 1;
}

// Ends what Lock began. For staged DXT data this is also where the texture's 16-bit surfaces are
// built and filled, so the texture cannot be bound before it.
int zCTex_D3D::Unlock() {
    uint32_t lockedLevels = 0;
    for (int level = 0; level < zD3D_MAX_LEVELS; level++) {
        if (!(xtexFlags & LevelLockedBit(level))) continue;
        // The cache flag says which array was locked, which is why it is cleared only at the end
        // of the method.
        IDirectDrawSurface7* s = (xtexFlags & zD3D_FLAG_DXTC_CACHE) ? dxtcSurfaces[level] : surfaces[level];
        if (s) s->Unlock(nullptr);
        xtexFlags &= ~LevelLockedBit(level);
        // The bits in xtexFlags are gone after this loop, so the local mask remembers which levels
        // hold data to decompress. They have to be unlocked first, as a locked surface cannot be
        // the source of a blit.
        lockedLevels |= 1u << level;
    }
    if (xtexFlags & zD3D_FLAG_DXTC_CACHE) {
        const zTRnd_TextureFormat dxt = texInfo.texFormat;
        // Asks for real surfaces this time, with the 16-bit format that stands in for the DXT one.
        // If that fails, the loop still returns the staging surfaces to their cache.
        const int built = IsDXT(dxt) && XTEX_BuildSurfaces(1);
        for (int level = 0; level < zD3D_MAX_LEVELS; level++) {
            IDirectDrawSurface7* staging = dxtcSurfaces[level];
            if (!staging) continue;
            // The blit decompresses into the texture's own 16-bit surface.
            if (built && (lockedLevels & (1u << level)) && surfaces[level])
                DXTryWarning(surfaces[level]->Blt(nullptr, staging, nullptr, DDBLT_WAIT, nullptr),
                             "X: [TXD3D]Unlock: Can't decompress the texture surface !");
            // Returned under the same size and format it was borrowed with, hence the saved dxt.
            if (!global_DXTCCache.Unlock(Log2(texInfo.sizeX) - level, Log2(texInfo.sizeY) - level, dxt,
                                         staging) &&
                zerr.GetFilterLevel() >= 5)
                zD3D_Info(5, "X: Illegal unlock in DXTCCache ...");
            dxtcSurfaces[level] = nullptr;
        }
        if (built) {
            // From here on the description names what the surfaces really hold, so later copies
            // and size checks treat the texture as 16-bit. The choice mirrors the one in
            // XTEX_BuildSurfaces: DXT1 becomes ARGB_1555 or RGB_565, DXT3 becomes ARGB_4444.
            if (dxt == zRND_TEX_FORMAT_DXT1)
                texInfo.texFormat = hasAlpha16 ? zRND_TEX_FORMAT_ARGB_1555 : zRND_TEX_FORMAT_RGB_565;
            else
                texInfo.texFormat = zRND_TEX_FORMAT_ARGB_4444;
        }
    }
    xtexFlags &= ~(zD3D_FLAG_LOCKED | zD3D_FLAG_DXTC_CACHE);
    SetCacheState(zRES_CACHED_IN);
    return 1;
}

// ---- Surfaces ----

int zCTex_D3D::XTEX_BuildSurfaces(int build) {
    const int numLevels = LevelCount(texInfo);
    DDPIXELFORMAT pf{};
    uint32_t index;
    const bool dxt = IsDXT(texInfo.texFormat);
    // The entries of pflist are used in a fixed order: 0 palette, 1 ARGB_4444, 2 RGB_565, 3
    // ARGB_1555. The index chosen beside each one goes into the cache key, so the two must be
    // changed together.
    switch (texInfo.texFormat) {
    case zRND_TEX_FORMAT_ARGB_4444:
        index = zD3D_PF_ARGB4444;
        pf = pflist[1];
        hasAlpha16 = 1;
        break;
    case zRND_TEX_FORMAT_ARGB_1555:
        index = zD3D_PF_ARGB1555;
        pf = pflist[3];
        hasAlpha16 = 1;
        break;
    case zRND_TEX_FORMAT_DXT1:
        if (supportDXTC[0]) {
            index = zD3D_PF_DXT1;
            pf = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_FOURCC, FOURCC_DXT1, 0, 0, 0, 0, 0};
            break;
        }
        xtexFlags |= zD3D_FLAG_DXTC_CACHE;
        if (!build) return 1;
        // Decompressed into 16 bits: with alpha only when an earlier build of this texture had it.
        if (hasAlpha16) {
            index = zD3D_PF_ARGB1555;
            pf = pflist[3];
        } else {
            index = zD3D_PF_RGB565;
            pf = pflist[2];
        }
        break;
    case zRND_TEX_FORMAT_DXT3:
        if (supportDXTC[2]) {
            index = zD3D_PF_DXT3;
            pf = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_FOURCC, FOURCC_DXT3, 0, 0, 0, 0, 0};
            hasAlpha16 = 1;
            break;
        }
        xtexFlags |= zD3D_FLAG_DXTC_CACHE;
        if (!build) return 1;
        index = zD3D_PF_ARGB4444;
        pf = pflist[1];
        hasAlpha16 = 1;
        break;
    case zRND_TEX_FORMAT_DXT2:
        zD3D_Warn("X: GetTextureBuffer: zRND_TEX_FORMAT_DXT2 not supported !");
        return 0;
    case zRND_TEX_FORMAT_DXT4:
        zD3D_Warn("X: GetTextureBuffer: zRND_TEX_FORMAT_DXT4 not supported !");
        return 0;
    case zRND_TEX_FORMAT_DXT5:
        zD3D_Warn("X: GetTextureBuffer: zRND_TEX_FORMAT_DXT5 not supported !");
        return 0;
    // PAL_8 also comes through here. Its RGB_565 choice is replaced just below, but the cleared
    // hasAlpha16 stays.
    default:
        index = zD3D_PF_RGB565;
        pf = pflist[2];
        hasAlpha16 = 0;
        break;
    }
    // Succeeds only for PAL_8, and creates the palette buffer if nobody has filled one yet.
    if (GetPaletteBuffer()) {
        if (!(xtexFlags & zD3D_FLAG_PALSUPP)) {
            zD3D_Warn("X: GetTextureBuffer: Can't use palettized texture !");
            return 0;
        }
        index = zD3D_PF_PAL8;
        pf = pflist[0];
    }
    // Looking at the smallest level is enough, since the others are larger. At 256 x 256, seven
    // levels end at 4 x 4 and pass; eight would end at 2 x 2.
    if (dxt && !((texInfo.sizeX >> (numLevels - 1)) >= 4 && (texInfo.sizeY >> (numLevels - 1)) >= 4)) {
        zD3D_Warn("X: GetTextureBuffer: DXT1- or DXT3-MipMap with width or height < 4 pixels !");
        return 0;
    }
    // The key describes the chain completely, and RemoveTexture hands the surface back under it. A
    // 256 x 128 RGB_565 texture with four levels gets 1, zD3D_PF_RGB565, 3, 8, 7.
    slotKey[0] = 1;
    slotKey[1] = index;
    slotKey[2] = uint32_t(numLevels - 1);
    slotKey[3] = uint32_t(Log2(texInfo.sizeX));
    slotKey[4] = uint32_t(Log2(texInfo.sizeY));
    // Only exact descriptions share surfaces: other sizes never enter the cache.
    const bool cacheable = IsPow2(texInfo.sizeX) && IsPow2(texInfo.sizeY);

    // A chain from the cache still has the pixels of its former owner, so it is fit for use only
    // after its levels have been written.
    IDirectDrawSurface7* top = cacheable ? global_surfaceCache.CacheOutSurface(slotKey) : nullptr;
    if (!top) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
        // COMPLEX together with MIPMAP makes one CreateSurface call produce the whole chain, and
        // TEXTUREMANAGE leaves the moves between system and video memory to Direct3D.
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        desc.dwWidth = uint32_t(texInfo.sizeX);
        desc.dwHeight = uint32_t(texInfo.sizeY);
        desc.dwMipMapCount = uint32_t(numLevels);
        desc.ddpfPixelFormat = pf;
        // A missing DirectDraw object keeps this value and so takes the same failure path as a
        // refused creation.
        HRESULT hr = DDERR_GENERIC;
        zD3D_AcquireDD(5);
        if (zCRnd_D3D::xd3d_pdd7) hr = zCRnd_D3D::xd3d_pdd7->CreateSurface(&desc, &top, nullptr);
        zD3D_ReleaseDD();
        if (!DXTryWarning(hr, "X: [TXD3D]GetTextureBuffer: Can't create a new texture surface !")) return 0;
    }
    // Stored before the palette work, so that RemoveTexture can give the surface back if a palette
    // step fails.
    surfaces[0] = top;

    if (index == zD3D_PF_PAL8) {
        // The buffer holds blue, green, red per colour while PALETTEENTRY starts with red, hence
        // the offsets 2, 1, 0. The colours are read at this moment, so they must be in the buffer
        // before the first GetTextureBuffer call.
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; i++)
            entries[i] = {paletteBuffer[3 * i + 2], paletteBuffer[3 * i + 1], paletteBuffer[3 * i + 0], 0};
        if (ddPalette) ddPalette->Release();
        ddPalette = nullptr;
        zD3D_AcquireDD(5);
        HRESULT hr = zCRnd_D3D::xd3d_pdd7 ? zCRnd_D3D::xd3d_pdd7->CreatePalette(
                                                DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &ddPalette, nullptr)
                                          : DDERR_GENERIC;
        zD3D_ReleaseDD();
        if (!DXTryWarning(hr, "X: [TXD3D]GetTextureBuffer: Can't create a new texture palette !")) {
            RemoveTexture();
            return 0;
        }
        zD3D_AcquireDD(5);
        hr = top->SetPalette(ddPalette);
        zD3D_ReleaseDD();
        if (!DXTryWarning(hr, "X: [TXD3D]GetTextureBuffer: Can't set the new texture palette !")) {
            RemoveTexture();
            return 0;
        }
    }

    // Each level hangs on the one before it, so the chain is walked downwards. If a link cannot be
    // fetched, the remaining pointers stay null, and the users of surfaces test for that.
    for (int level = 1; level < numLevels; level++) {
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        IDirectDrawSurface7* next = nullptr;
        if (!DXTryWarning(surfaces[level - 1]->GetAttachedSurface(&caps, &next),
                          "X: [TXD3D]GetTextureBuffer: Can't get the attached surface !"))
            break;
        surfaces[level] = next;
        // The level belongs to the chain; the walk's reference goes.
        if (next->Release() == 0) {
            // A count of zero means the level was destroyed by that call, so the pointers into the
            // chain are dropped without being used again.
            surfaces[level] = nullptr;
            surfaces[0] = nullptr;
            if (ddPalette) ddPalette->Release();
            ddPalette = nullptr;
            delete[] paletteBuffer;
            paletteBuffer = nullptr;
            for (IDirectDrawSurface7*& s : surfaces)
                s = nullptr;
            zD3D_Warn("X: GetTextureBuffer: Mipmap-Loop -> Release returned 0 !");
            return 0;
        }
    }
    // A texture that still owns its entry is left alone, otherwise it would occupy two.
    // Registering into a full table takes the surfaces of the other textures.
    if (registryIndex < 0 || registryIndex >= zD3D_MAX_TEX || tex[registryIndex].texture != this)
        zD3D_RegisterTexture(this);
    return 1;
}

// Gives up surfaces, palette and registry entry but keeps texInfo and the cache state. It can be
// called on a texture that has no surfaces.
int zCTex_D3D::RemoveTexture() {
    if (!CheckInit("X: zCTex_D3D::RemoveTexture: uninitialized pointer called")) return 0;
    zD3D_UnregisterTexture(this);
    // A stage that shows this texture binds it anew next time (its surfaces change).
    if (zCRnd_D3D* rnd = Renderer()) {
        for (zCTexture*& t : rnd->stageTexture)
            if (t == this) {
                t = nullptr;
                // Forgetting the last material as well keeps the renderer from taking its texture
                // as already set.
                rnd->lastMaterial = nullptr;
            }
    }
    // Either the cache accepts the surface and takes over its reference, or it is released here.
    // Sizes that are no power of two stay out because their key is ambiguous: 300 would pass for
    // 256. The lower levels go with the top one.
    if (IDirectDrawSurface7* top = surfaces[0]) {
        const bool cacheable = IsPow2(texInfo.sizeX) && IsPow2(texInfo.sizeY);
        if (!cacheable || !global_surfaceCache.CacheInSurface(top, slotKey)) top->Release();
    }
    for (IDirectDrawSurface7*& s : surfaces)
        s = nullptr;
    if (ddPalette) ddPalette->Release();
    ddPalette = nullptr;
    delete[] paletteBuffer;
    paletteBuffer = nullptr;
    lastLockedBuffer = nullptr;
    return 1;
}

// ---- Binding ----

int zCTex_D3D::XTEX_Bind(int unit, const char* lostText) {
    zCRnd_D3D* rnd = Renderer();
    if (!rnd || unit < 0 || unit >= zD3D_MAX_STAGES) return 0;
    if (texInfo.sizeX > 0 && texInfo.sizeY > 0 && surfaces[0]) {
        if (surfaces[0]->IsLost() == DDERR_SURFACELOST) {
            zD3D_Warn(lostText);
            // Restore brings back the memory but not the pixels, so the texture is cached out and
            // loaded again. If it refuses to be cached out it remains cached in, and only its time
            // stamp is renewed.
            surfaces[0]->Restore();
            CacheOut();
            if (GetCacheState() == zRES_CACHED_IN)
                TouchTimeStamp();
            else
                CacheIn(-1.0f);
        }
    }
    // Tested afresh because the reload above may have left no surfaces yet. The stage is then
    // emptied rather than left showing the previous texture.
    if (texInfo.sizeX <= 0 || texInfo.sizeY <= 0 || !surfaces[0]) {
        rnd->XD3D_SetTexture(unsigned(unit), nullptr);
        rnd->stageTexture[unit] = nullptr;
        return 0;
    }
    if (!rnd->XD3D_SetTexture(unsigned(unit), surfaces[0])) return 0;
    rnd->stageTexture[unit] = this;
    return 1;
}

int zCTex_D3D::SetTexture(int unit) {
    return XTEX_Bind(unit, "X: TXD3D]SetTexture: Texture surface has been lost - restoring ... !");
}

int zCTex_D3D::InsertTexture(int unit, int) {
    if (!CheckInit("X: zCTex_D3D::InsertTexture: uninitialized pointer called")) return 0;
    // Counts a texture once per frame, however many stages or draws use it.
    if (lastFrameUsed != zCRnd_D3D::xd3d_actFrameNumber) {
        if (zCRnd_D3D* rnd = Renderer()) rnd->texturesThisFrame++;
        lastFrameUsed = zCRnd_D3D::xd3d_actFrameNumber;
    }
    return XTEX_Bind(unit, "X: TXD3D]InsertTexture: Texture surface has been lost - restoring ... !");
}

int zCTex_D3D::PreloadTexture() {
    if (!surfaces[0] || !zCRnd_D3D::xd3d_pd3dDevice7) return 0;
    return DXTryWarning(zCRnd_D3D::xd3d_pd3dDevice7->PreLoad(surfaces[0]),
                        "X: [TXD3D]PreloadTexture: Preload texture failed!");
}

// ---- Device change ----

int zCTex_D3D::RescueTexture(zD3D_savedTexture* saved) {
    if (!saved) return 0;
    SetCacheOutLock(0);
    zCRnd_D3D* rnd = Renderer();
    saved->texConvert = rnd ? rnd->CreateTextureConvert() : nullptr;
    if (!saved->texConvert) return 0;
    if (zCTextureExchange::CopyContents(this, saved->texConvert)) return 1;
    delete saved->texConvert;
    saved->texConvert = nullptr;
    return 0;
}

int zCTex_D3D::RebuildTexture(zD3D_savedTexture* saved) {
    if (!saved || !saved->texConvert) return 0;
    zCTextureConvert* conv = saved->texConvert;
    // The converter now belongs to this call, which deletes it whether or not the rebuild
    // succeeds. The node is emptied so that nothing finds the old pointer there.
    saved->texConvert = nullptr;
    zCTextureInfo info = conv->GetTextureInfo();
    const zTRnd_TextureFormat f = info.texFormat;
    // Asks whether the new device can take the saved format. A bit count of zero in pflist marks a
    // 16-bit format as not available.
    bool usable;
    switch (f) {
    case zRND_TEX_FORMAT_ARGB_4444:
        usable = pflist[1].dwRGBBitCount != 0;
        break;
    case zRND_TEX_FORMAT_ARGB_1555:
        usable = pflist[3].dwRGBBitCount != 0;
        break;
    case zRND_TEX_FORMAT_RGB_565:
        usable = pflist[2].dwRGBBitCount != 0;
        break;
    case zRND_TEX_FORMAT_PAL_8:
        usable = pflist[2].dwRGBBitCount != 0 && (xtexFlags & zD3D_FLAG_PALSUPP);
        break;
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT2:
    case zRND_TEX_FORMAT_DXT3:
    case zRND_TEX_FORMAT_DXT4:
    case zRND_TEX_FORMAT_DXT5: {
        // Position in the DXT family, counted from 0: DXT3 gives 2, the entry of supportDXTC that
        // is tested, and the warning adds 1 to print 3.
        const int variant = int(f) - int(zRND_TEX_FORMAT_DXT1);
        usable = supportDXTC[variant] != 0;
        if (!usable) zD3D_Warn("X: RebuildTexture: Can't use DXT" + zD3D_Num(variant + 1) + " texture !");
        break;
    }
    default:
        // The surfaces hold none of the other formats.
        usable = false;
        break;
    }
    int ok = 1;
    if (!usable) {
        // The saved contents are converted inside the converter first, so the copy below sees only
        // one format on both sides.
        info.texFormat = zCTexture::CalcNextBestTexFormat(f);
        ok = conv->ConvertTextureFormat(info);
    }
    ok = ok && zCTextureExchange::CopyContents(conv, this);
    delete conv;
    if (!ok) return 0;
    // Puts back the lock that RescueTexture lifted; a texture that could not be rebuilt stays
    // without it.
    SetCacheOutLock(1);
    return 1;
}

// ---- The layer the device set-up talks to ----

namespace {
// Lets the device set-up work on textures through one interface. It has no state of its own and
// passes each call to the texture or to the global caches.
class zCTexD3DLayer : public zCRndD3D_TextureLayer {
public:
    void GetLiveTextures(zCArray<zCTex_D3D*>& out) override {
        const zCArray<zCObject*> living = zCTexture::classDef.objectList;
        // The class list is kept for zCTexture as a whole, so the cast picks out the Direct3D
        // ones.
        for (int i = 0; i < living.GetNum(); i++)
            if (auto* t = dynamic_cast<zCTex_D3D*>(living[i])) out.InsertEnd(t);
    }
    // A texture locked against caching out is the kind whose contents have to be rescued, not
    // simply reloaded.
    int IsMemoryOnly(zCTex_D3D* texture) override { return texture->GetCacheOutLock(); }
    int RescueTexture(zCTex_D3D* texture, zD3D_savedTexture* node) override {
        return texture->RescueTexture(node);
    }
    int RebuildTexture(zCTex_D3D* texture, zD3D_savedTexture* node) override {
        return texture->RebuildTexture(node);
    }
    void CacheOut(zCTex_D3D* texture) override { texture->CacheOut(); }
    void ClearCaches() override {
        global_surfaceCache.ClearCache();
        global_DXTCCache.ClearCache();
    }
    void ResetSurfaceList() override { zCSurfaceCache_D3D::ResetSurfaceList(); }
};
zCTexD3DLayer g_textureLayer;
} // namespace

// The object is static, so the caller must not delete it.
zCRndD3D_TextureLayer* zCTex_D3D::S_GetTextureLayer() {
    return &g_textureLayer;
}

// ---- The renderer's texture operations ----

zCTexture* zCRnd_D3D::CreateTexture() {
    return new zCTex_D3D();
}

zCTextureConvert* zCRnd_D3D::CreateTextureConvert() {
    return new zCTexConGeneric();
}

// Tells what a texture may be filled with, not what the device samples: DXT1 and DXT3 are accepted
// regardless, because the DXT cache decompresses them when needed. SupportsTextureFormatHardware
// gives the device's own answer.
int zCRnd_D3D::SupportsTextureFormat(const zTRnd_TextureFormat format) {
    switch (format) {
    case zRND_TEX_FORMAT_ARGB_4444:
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_RGB_565:
    case zRND_TEX_FORMAT_DXT1:
    case zRND_TEX_FORMAT_DXT3:
        return 1;
    default:
        return 0;
    }
}

int zCRnd_D3D::SupportsTextureFormatHardware(const zTRnd_TextureFormat format) {
    switch (format) {
    case zRND_TEX_FORMAT_ARGB_4444:
    case zRND_TEX_FORMAT_ARGB_1555:
    case zRND_TEX_FORMAT_RGB_565:
        return 1;
    case zRND_TEX_FORMAT_DXT1:
        return supportDXTC[0];
    case zRND_TEX_FORMAT_DXT3:
        return supportDXTC[2];
    default:
        return 0;
    }
}

// Binds a texture that is ready and empties the stage otherwise. A null texture, one of another
// class and one still loading all end in an empty stage, which counts as success.
int zCRnd_D3D::SetTexture(unsigned long stage, zCTexture* texture) {
    if (stage >= unsigned(zD3D_MAX_STAGES)) return 0;
    auto* t = dynamic_cast<zCTex_D3D*>(texture);
    if (t && t->CacheIn(0.5f) == zRES_CACHED_IN) {
        if (!t->SetTexture(int(stage))) return 0;
        stageTexture[stage] = texture;
        return 1;
    }
    // The device is called only if the stage shows something. When that call fails the records
    // stay as they are, so they still match the device.
    if (stageSurface[stage]) {
        if (!xd3d_pd3dDevice7 || !DXTryWarning(xd3d_pd3dDevice7->SetTexture(uint32_t(stage), nullptr),
                                               "X: [RND3D]SetTexture: Set texture failed!"))
            return 0;
    }
    stageSurface[stage] = nullptr;
    stageTexture[stage] = nullptr;
    return 1;
}

int zCRnd_D3D::XD3D_SetTexture(unsigned long stage, IDirectDrawSurface7* surface) {
    if (stage >= unsigned(zD3D_MAX_STAGES) || !xd3d_pd3dDevice7) return 0;
    // Skips the device call when the stage already shows this surface. The record is changed only
    // after a successful call, so a failed binding is tried again next time.
    if (stageSurface[stage] == surface) return 1;
    if (!DXTryWarning(xd3d_pd3dDevice7->SetTexture(uint32_t(stage), surface),
                      "X: [RND3D]SetTexture: Set texture failed!"))
        return 0;
    stageSurface[stage] = surface;
    return 1;
}

// ---- Textures as the drawing paths use them ----

int zD3D_TexMakeResident(zCTexture* texture) {
    // A texture that is not cached in yet gives 0, and the caller has to draw without it or ask
    // again later.
    return texture && texture->CacheIn(0.5f) == zRES_CACHED_IN ? 1 : 0;
}

int zD3D_TexHasAlphaChannel(zCTexture* texture) {
    auto* t = dynamic_cast<zCTex_D3D*>(texture);
    return t ? t->HasAlpha16() : 0;
}

int zD3D_TexHasAlpha(zCTexture* texture) {
    return texture ? texture->HasAlpha() : 0;
}

int zD3D_TexInsert(zCTexture* texture, int stage) {
    auto* t = dynamic_cast<zCTex_D3D*>(texture);
    return t ? t->InsertTexture(stage) : 0;
}

zCTexture* zD3D_LightMapTexture(zCLightMap* lightmap) {
    return lightmap ? lightmap->Texture() : nullptr;
}

void zD3D_LightMapMapping(zCLightMap* lightmap, zVEC3& origin, zVEC3& right, zVEC3& up) {
    // The light map must not be null here, unlike in zD3D_LightMapTexture.
    origin = lightmap->lightmapOrigin;
    right = lightmap->lightmapUVRight;
    up = lightmap->lightmapUVUp;
}
