// The DXT cache: staging surfaces for compressed data on a device that cannot sample them.
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

// Keeps compressed surfaces in per-size, per-format lists so that Lock can hand a free one out
// again instead of creating another. Unlock only clears the in-use mark, and the surfaces live
// until ClearCache. The mutex guards the lists and the counter.
zCDXTCCache_D3D global_DXTCCache;

namespace {
int SlotOf(int w, int h, zTRnd_TextureFormat format) {
    // Sizes are base-2 exponents: 256 x 256 is w = 8, h = 8, which gives slot 104 for DXT1 and 248
    // for the other format. InRange must hold first, or slots of different sizes would overlap.
    return (format == zRND_TEX_FORMAT_DXT1 ? 0 : 144) + 12 * w + h;
}
bool InRange(int w, int h) {
    return w >= 0 && w < 12 && h >= 0 && h < 12;
}
} // namespace

zCDXTCCache_D3D::~zCDXTCCache_D3D() {
    if (xdxtc_cacheentryCounter > 0) ClearCache();
}

IDirectDrawSurface7* zCDXTCCache_D3D::XDXTC_CreateSurface(int w, int h, zTRnd_TextureFormat format,
                                                          zD3D_Entry* entry) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = format == zRND_TEX_FORMAT_DXT1 ? FOURCC_DXT1 : FOURCC_DXT3;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_HINTDYNAMIC;
    desc.dwWidth = 1u << w;
    desc.dwHeight = 1u << h;
    IDirectDraw7* dd = zCRnd_D3D::xd3d_pdd7;
    HRESULT hr = DDERR_GENERIC;
    entry->surface = nullptr;
    zD3D_AcquireDD(8);
    // Without a DirectDraw object hr keeps DDERR_GENERIC, so that case takes the same warning path
    // as a failed creation.
    if (dd) hr = dd->CreateSurface(&desc, &entry->surface, nullptr);
    zD3D_ReleaseDD();
    if (!DXTryWarning(hr, "X: [TXD3D]GetTextureBuffer: Can't create a new texture surface !")) {
        entry->surface = nullptr;
        return nullptr;
    }
    return entry->surface;
}

IDirectDrawSurface7* zCDXTCCache_D3D::Lock(int w, int h, zTRnd_TextureFormat format) {
    if (!InRange(w, h)) return nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    // Walking the links rather than the entries leaves link at the terminating null pointer, so a
    // new entry is appended without a special case for an empty list.
    zD3D_Entry** link = &slots[SlotOf(w, h, format)];
    for (; *link; link = &(*link)->next) {
        if (!(*link)->inUse) {
            (*link)->inUse = 1;
            return (*link)->surface;
        }
    }
    auto* entry = new zD3D_Entry{nullptr, 1, nullptr};
    *link = entry;
    xdxtc_cacheentryCounter++;
    return XDXTC_CreateSurface(w, h, format, entry);
}

int zCDXTCCache_D3D::Unlock(int w, int h, zTRnd_TextureFormat format, IDirectDrawSurface7* surface) {
    if (InRange(w, h)) {
        std::lock_guard<std::mutex> guard(mutex);
        for (zD3D_Entry* e = slots[SlotOf(w, h, format)]; e; e = e->next) {
            // The caller must pass the size and format used for Lock, since just that list is
            // searched. A null surface never matches.
            if (e->surface == surface && surface) {
                e->inUse = 0;
                return 1;
            }
        }
    }
    zD3D_Warn("X: zCDXTCCache_D3D :: Unlock: Can't unlock a missing entry !");
    return 0;
}

void zCDXTCCache_D3D::ClearCache() {
    std::lock_guard<std::mutex> guard(mutex);
    if (zerr.GetFilterLevel() >= 5)
        zD3D_Info(5, "X: zCDXTCCache_D3D :: ClearCache: Surfaces to clear - " +
                         zD3D_Num(xdxtc_cacheentryCounter));
    for (zD3D_Entry*& head : slots) {
        while (zD3D_Entry* e = head) {
            // Entries are released even while marked in use. A count left above zero means someone
            // else still holds the surface.
            if (e->surface && e->surface->Release() > 0)
                zD3D_Warn("X: zCDXTCCache_D3D :: ClearCache: Release returned with RefCounter>0 !");
            head = e->next;
            delete e;
            xdxtc_cacheentryCounter--;
        }
    }
    if (xdxtc_cacheentryCounter != 0)
        zD3D_Warn("X: zCDXTCCache_D3D :: ClearCache: xdxtc_cacheentryCounter!=0 after cache clearing !");
}
