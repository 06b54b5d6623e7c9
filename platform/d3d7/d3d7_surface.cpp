// Surfaces: system-memory chains (textures and plain surfaces) and the context's buffers. A memory
// chain shares one reference count and one mutex; its OpenGL texture is made and filled on the main
// thread when the chain is bound after a change.
#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>
#include <cstring>
#include <set>

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// One guard covers all three S3TC tokens: headers that define the DXT1 one are taken to define the
// DXT3 and DXT5 ones too.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace d3d7impl {
namespace {

// Incremented before use, so the first surface gets id 1. Memory chains and buffers draw from the
// same counter.
std::atomic<uint32_t> g_surfaceIds{0};
std::mutex g_registryMutex;
// Roots of the memory chains, held without a reference: ~Surface takes its own entry out. Guarded
// by g_registryMutex.
std::set<Surface*> g_textures;

// Rectangles are half-open and must not be empty. On a 64x64 surface {0,0,64,64} passes, while
// {0,0,65,64} and {8,8,8,16} fail. The sign tests come first, so the casts never see a negative
// value. CopyMemory divides by the width and height and relies on this check.
bool RectInside(const RECT& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && uint32_t(r.right) <= w &&
           uint32_t(r.bottom) <= h;
}

void FillDesc(const Surface& s, DDSURFACEDESC2* d) {
    // The reset below would wipe the caller's dwSize, so it is carried across.
    uint32_t size = d->dwSize;
    *d = DDSURFACEDESC2{};
    d->dwSize = size;
    d->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d->dwWidth = s.width;
    d->dwHeight = s.height;
    d->ddpfPixelFormat = DDFromPf(s.pf);
    // CreateBuffer gives depth buffers Pf::None, so their format is described by the depth bit
    // count instead.
    if (s.kind == SurfKind::ZBuffer) {
        d->ddpfPixelFormat = DDPIXELFORMAT{
            sizeof(DDPIXELFORMAT), DDPF_ZBUFFER, 0, s.core ? s.core->depthBits : 16, 0, 0, 0, 0};
    }
    d->ddsCaps = s.caps;
    // Block-compressed levels report the byte size of the whole level; the others report the bytes
    // per row. The two share storage in DDSURFACEDESC2, so just one flag is set.
    if (PfCompressed(s.pf)) {
        d->dwFlags |= DDSD_LINEARSIZE;
        d->dwLinearSize = LevelBytes(s.pf, s.width, s.height, nullptr);
    } else {
        d->dwFlags |= DDSD_PITCH;
        d->lPitch = int32_t(s.pitch);
    }
    // Counts from this level downwards: in a chain of 8, the root reports 8 and level 3 reports 5.
    if (s.Levels() > 1) {
        d->dwFlags |= DDSD_MIPMAPCOUNT;
        d->dwMipMapCount = s.Levels() - s.level;
    }
}

struct GLFormat {
    GLint internal;
    GLenum format, type;
};

// Picks GL formats that read the Direct3D texel layout directly, so Upload needs no conversion.
// The X formats get an internal format without alpha, which makes GL sample them as opaque
// whatever their unused bits hold. PAL8 and compressed levels do not come through here.
GLFormat GLFormatOf(Pf pf) {
    switch (pf) {
    case Pf::RGB565:
        return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case Pf::XRGB1555:
        return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case Pf::ARGB1555:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case Pf::ARGB4444:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case Pf::RGB888:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    case Pf::XRGB8888:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

} // namespace

void ForEachTexture(void (*fn)(Surface*)) {
    std::vector<Surface*> list;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        for (Surface* s : g_textures) {
            s->AddRef();
            list.push_back(s);
        }
    }
    // The registry mutex must be free by now: Release may drop the last reference, and ~Surface
    // locks the same non-recursive mutex. It also lets fn take its time without blocking the
    // creation of textures.
    for (Surface* s : list) {
        fn(s);
        s->Release();
    }
}

// Builds a chain whose levels all point to the root, which holds the shared id, count, mutex,
// palette and GL texture. `levels` must be at least 1, because the loop is also what sets up the
// root.
Surface* Surface::CreateMemory(Pf pf, uint32_t width, uint32_t height, uint32_t levels,
                               const DDSCAPS2& caps) {
    Surface* root = new Surface;
    root->id = ++g_surfaceIds;
    for (uint32_t i = 0; i < levels; ++i) {
        Surface* s = i == 0 ? root : new Surface;
        s->root = root;
        s->id = root->id;
        s->level = i;
        s->pf = pf;
        // Each side halves on its own and stops at 1: 8x2 gives 4x1, 2x1, 1x1.
        s->width = std::max(1u, width >> i);
        s->height = std::max(1u, height >> i);
        s->caps = caps;
        // Also fills in the pitch, which Lock, Blt and the decoder use to step through the data.
        size_t bytes = LevelBytes(pf, s->width, s->height, &s->pitch);
        s->data.assign(bytes, 0);
        root->levels.push_back(s);
    }
    // Registered last, so ForEachTexture cannot meet a half-built chain.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_textures.insert(root);
    return root;
}

// Makes a surface that stands for one of the core's buffers. It forms a chain of one level,
// allocates no pixels and is not entered in g_textures, so ForEachTexture skips it.
Surface* Surface::CreateBuffer(SurfKind kind, const std::shared_ptr<Core>& core) {
    Surface* s = new Surface;
    s->id = ++g_surfaceIds;
    s->kind = kind;
    s->core = core;
    s->width = core->width;
    s->height = core->height;
    s->levels.push_back(s);
    switch (kind) {
    case SurfKind::Primary:
        s->pf = core->BackFormat();
        s->caps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                         DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        break;
    case SurfKind::Back:
        s->pf = core->BackFormat();
        s->caps.dwCaps =
            DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        break;
    default:
        s->pf = Pf::None;
        s->caps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        break;
    }
    // Called for the pitch alone: Lock and Unlock pass it to the core when they move back buffer
    // pixels.
    if (s->pf != Pf::None) LevelBytes(s->pf, s->width, s->height, &s->pitch);
    return s;
}

Surface::~Surface() {
    // Without this test, deleting a level would run the shared clean-up below once more.
    if (root != this) return; // levels die with their root
    if (kind == SurfKind::Memory) {
        {
            std::lock_guard<std::mutex> lock(g_registryMutex);
            g_textures.erase(this);
        }
        // The last Release may come from a thread without the GL context, so the texture is queued
        // rather than deleted here. The generation goes along because a texture name means
        // something only in the context that made it.
        if (glTexture) QueueTextureDelete(glTexture, glGeneration);
        if (palette) palette->Release();
        if (Recording()) RecordEvent(Fmt("Release %s", Label().c_str()));
        // Starts at 1 because levels[0] is this object.
        for (size_t i = 1; i < levels.size(); ++i)
            delete levels[i];
    }
}

std::string Surface::Label() const {
    switch (kind) {
    case SurfKind::Primary:
        return "Primary";
    case SurfKind::Back:
        return "BackBuffer";
    case SurfKind::ZBuffer:
        return "ZBuffer";
    default:
        break;
    }
    // Levels share the root's id, so the level number tells them apart: "Surface 5" for the root,
    // "Surface 5 level 2" further down.
    return level ? Fmt("Surface %u level %u", id, level) : Fmt("Surface %u", id);
}

// The count lives in the root, so a reference to any level keeps the whole chain alive. fetch_add
// returns the old value, hence the + 1.
uint32_t Surface::AddRef() {
    return root->refs_.fetch_add(1) + 1;
}

// The last reference, through whichever level it is dropped, deletes the root and with it all
// levels. Neither this object nor its siblings may be touched after a return of 0.
uint32_t Surface::Release() {
    Surface* r = root;
    uint32_t left = r->refs_.fetch_sub(1) - 1;
    if (left == 0) delete r;
    return left;
}

HRESULT Surface::QueryInterface(REFIID iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The gamma control of the primary is the one interface handed out; other ids, IUnknown
    // included, get DDERR_NOINTERFACE.
    if (iid == IID_IDirectDrawGammaControl && kind == SurfKind::Primary) {
        *out = MakeGammaControl(core);
        return DD_OK;
    }
    return DDERR_NOINTERFACE;
}

// Takes no lock itself. Bind and BoundAsIs call it with root->mutex held, and locking that again
// would deadlock.
bool Surface::AnyLevelLocked() const {
    for (const Surface* s : root->levels)
        if (s->locked) return true;
    return false;
}

// Gives the caller a pointer into `data`. For the back buffer, `data` is a copy that Unlock writes
// back; for memory surfaces it is the storage itself. The last parameter is ignored.
HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void*) {
    return Traced(
        "Lock", [&] { return Fmt("Lock %s flags=%s", Label().c_str(), LockFlagsText(flags).c_str()); },
        [&]() -> HRESULT {
            if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
            if (kind == SurfKind::Primary || kind == SurfKind::ZBuffer) {
                SetDetail("only the back buffer and memory surfaces can be locked");
                return DDERR_UNSUPPORTED;
            }
            RECT r = rect ? *rect : RECT{0, 0, int32_t(width), int32_t(height)};
            if (!RectInside(r, width, height)) return DDERR_INVALIDRECT;
            // Compressed data is addressed in 4x4 blocks, so the corner must lie on a block edge.
            // The OR tests both values at once: left=4, top=6 gives 6, and 6 & 3 = 2 is refused.
            if (PfCompressed(pf) && rect && ((r.left | r.top) & 3)) return DDERR_INVALIDRECT;
            if (kind == SurfKind::Back) {
                if (HRESULT hr = core->Usable()) return hr;
                if (locked) return DDERR_SURFACEBUSY;
                // The whole buffer is read even for a small rectangle, since Unlock writes all of
                // it back and must not disturb the pixels around the rectangle.
                core->ReadBack(data, pitch);
                locked = true;
                lockFlags = flags;
            } else {
                // The mutex covers just the flag, not the time the caller spends writing. During
                // that time `locked` is what keeps Blt and Upload away from the data. Each level
                // has its own flag, so two levels can be locked together.
                std::lock_guard<std::mutex> lock(root->mutex);
                if (locked) return DDERR_SURFACEBUSY;
                locked = true;
                lockFlags = flags;
            }
            FillDesc(*this, desc);
            desc->dwFlags |= DDSD_LPSURFACE;
            // For compressed formats the pitch spans a row of blocks: DXT1 with left=8, top=4,
            // pitch=256 gives 1*256 + 2*8 = 272. For a 2-byte format, left=10, top=2, pitch=256
            // gives 512 + 20 = 532.
            size_t offset = PfCompressed(pf)
                                ? size_t(r.top / 4) * pitch + size_t(r.left / 4) * (pf == Pf::DXT1 ? 8 : 16)
                                : size_t(r.top) * pitch + size_t(r.left) * PfBytesPerPixel(pf);
            desc->lpSurface = data.data() + offset;
            return DD_OK;
        });
}

HRESULT Surface::Unlock(RECT*) {
    return Traced(
        "Unlock", [&] { return Fmt("Unlock %s", Label().c_str()); },
        [&]() -> HRESULT {
            if (kind == SurfKind::Back) {
                if (!locked) return DDERR_NOTLOCKED;
                // Cleared before the context check, so a lost context does not leave the surface
                // locked for good.
                locked = false;
                // A read-only lock changed nothing, so it ends well even when the context is no
                // longer usable.
                if (lockFlags & DDLOCK_READONLY) return DD_OK;
                if (HRESULT hr = core->Usable()) return hr;
                core->WriteBack(data, pitch);
                return DD_OK;
            }
            std::lock_guard<std::mutex> lock(root->mutex);
            if (!locked) return DDERR_NOTLOCKED;
            locked = false;
            // The flag sits on the root: a change to one level makes the next Bind upload the
            // whole chain, unless a level is still locked then.
            if (!(lockFlags & DDLOCK_READONLY)) root->dirty = true;
            return DD_OK;
        });
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    FillDesc(*this, desc);
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (!format) return DDERR_INVALIDPARAMS;
    DDSURFACEDESC2 d{};
    // FillDesc keeps the dwSize it finds, so it has to be set first.
    d.dwSize = sizeof d;
    FillDesc(*this, &d);
    *format = d.ddpfPixelFormat;
    return DD_OK;
}

HRESULT Surface::GetCaps(DDSCAPS2* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = caps;
    return DD_OK;
}

// Steps one mip level down. Callers walk a chain by repeating this on the result until
// DDERR_NOTFOUND, which the last level returns. Each surface handed out adds a reference that the
// caller must release.
HRESULT Surface::GetAttachedSurface(DDSCAPS2* want, IDirectDrawSurface7** out) {
    return Traced(
        "GetAttachedSurface", [&] { return Fmt("GetAttachedSurface %s", Label().c_str()); },
        [&]() -> HRESULT {
            if (!want || !out) return DDERR_INVALIDPARAMS;
            *out = nullptr;
            if (kind != SurfKind::Memory || !(want->dwCaps & DDSCAPS_MIPMAP) || level + 1 >= Levels())
                return DDERR_NOTFOUND;
            Surface* next = root->levels[level + 1];
            next->AddRef();
            *out = next;
            return DD_OK;
        });
}

namespace {

// Memory-to-memory copy of a rectangle, converting the format; DXT sources are decoded first.
HRESULT CopyMemory(Surface& dst, const RECT& dr, Surface& src, const RECT& sr) {
    // The caller must hold the mutex of both chains and have checked both rectangles with
    // RectInside.
    uint32_t dw = uint32_t(dr.right - dr.left), dh = uint32_t(dr.bottom - dr.top);
    uint32_t sw = uint32_t(sr.right - sr.left), sh = uint32_t(sr.bottom - sr.top);
    bool whole = dr.left == 0 && dr.top == 0 && dw == dst.width && dh == dst.height && sr.left == 0 &&
                 sr.top == 0 && sw == src.width && sh == src.height;
    // Raw copy for formats that cannot be encoded below. For PAL8 it moves the indices and leaves
    // the destination's palette as it is.
    if (dst.pf == src.pf && whole && dst.data.size() == src.data.size() &&
        (PfCompressed(dst.pf) || dst.pf == Pf::PAL8)) {
        std::memcpy(dst.data.data(), src.data.data(), dst.data.size());
        return DD_OK;
    }
    if (PfCompressed(dst.pf) || dst.pf == Pf::PAL8) {
        SetDetail("blits into compressed or palettised surfaces must copy whole surfaces of one format");
        return DDERR_UNSUPPORTED;
    }
    PALETTEENTRY pal[256] = {};
    if (src.pf == Pf::PAL8) {
        // The palette belongs to the chain and is stored on the root, so a lower level has to look
        // there.
        if (!src.root->palette) return DDERR_NOPALETTEATTACHED;
        src.root->palette->Copy(pal);
    }
    // The source is decoded in full, whatever the rectangle, so that sx and sy can index it
    // directly.
    std::vector<uint32_t> full(size_t(src.width) * src.height);
    DecodeLevel(src.pf, src.data.data(), src.pitch, src.width, src.height, full.data(), pal);
    std::vector<uint32_t> out(size_t(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            // Nearest-texel scaling, rounding down. Stretching 4 texels to 8, x=5 reads 5*4/8 = 2;
            // shrinking 8 to 4, x=3 reads 3*8/4 = 6.
            uint32_t sx = uint32_t(sr.left) + x * sw / dw, sy = uint32_t(sr.top) + y * sh / dh;
            out[size_t(y) * dw + x] = full[size_t(sy) * src.width + sx];
        }
    uint8_t* base = dst.data.data() + size_t(dr.top) * dst.pitch + size_t(dr.left) * PfBytesPerPixel(dst.pf);
    EncodeLevel(dst.pf, out.data(), dw, dh, base, dst.pitch);
    return DD_OK;
}

// Converts a fill value, given in the surface's own format, to ARGB by decoding it as a 1x1 level.
// In RGB565, 0xF800 becomes the bytes 00 F8 and decodes as pure red. No palette is passed, so it
// cannot serve PAL8.
D3DCOLOR RawToColor(Pf pf, uint32_t raw) {
    uint8_t bytes[4] = {uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24)};
    uint32_t argb = 0;
    DecodeLevel(pf, bytes, 4, 1, 1, &argb, nullptr);
    return argb;
}

} // namespace

HRESULT Surface::Blt(RECT* dstRect, IDirectDrawSurface7* srcIface, RECT* srcRect, uint32_t flags,
                     DDBLTFX* fx) {
    // An interface that is not one of this layer's surfaces becomes null here and ends as
    // DDERR_INVALIDPARAMS, unless the call is a colour fill, which needs no source.
    Surface* src = srcIface ? dynamic_cast<Surface*>(srcIface) : nullptr;
    return Traced(
        "Blt",
        [&] {
            if (flags & DDBLT_COLORFILL)
                return Fmt("Blt %s fill=0x%X", Label().c_str(), fx ? fx->dwFillColor : 0);
            return Fmt("Blt %s <- %s", Label().c_str(), src ? src->Label().c_str() : "null");
        },
        [&]() -> HRESULT {
            RECT dr = dstRect ? *dstRect : RECT{0, 0, int32_t(width), int32_t(height)};
            if (!RectInside(dr, width, height)) return DDERR_INVALIDRECT;
            if (flags & DDBLT_COLORFILL) {
                if (!fx || fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
                if (kind == SurfKind::Back) {
                    if (HRESULT hr = core->Usable()) return hr;
                    // The back buffer's pixels live in GL, so the fill is a clear limited to the
                    // rectangle; ClearRect takes ARGB, hence the conversion.
                    core->ClearRect(&dr, D3DCLEAR_TARGET, RawToColor(pf, fx->dwFillColor), 1, 0);
                    return DD_OK;
                }
                if (kind != SurfKind::Memory || PfCompressed(pf)) return DDERR_UNSUPPORTED;
                std::lock_guard<std::mutex> lock(root->mutex);
                if (locked) return DDERR_SURFACEBUSY;
                uint32_t bpp = PfBytesPerPixel(pf);
                // The fill value is already in the surface's format, so its low bytes are stored
                // as they are: two for RGB565, one index for PAL8.
                for (int32_t y = dr.top; y < dr.bottom; ++y)
                    for (int32_t x = dr.left; x < dr.right; ++x)
                        std::memcpy(&data[size_t(y) * pitch + size_t(x) * bpp], &fx->dwFillColor, bpp);
                root->dirty = true;
                return DD_OK;
            }
            if (!src) return DDERR_INVALIDPARAMS;
            RECT sr = srcRect ? *srcRect : RECT{0, 0, int32_t(src->width), int32_t(src->height)};
            if (!RectInside(sr, src->width, src->height)) return DDERR_INVALIDRECT;
            // A blit from the back buffer to the primary is how windowed programs show a frame, so
            // it ends in Present.
            if (kind == SurfKind::Primary && src->kind == SurfKind::Back) {
                if (HRESULT hr = core->Usable()) return hr;
                RECT whole{0, 0, int32_t(width), int32_t(height)};
                bool same =
                    std::memcmp(&sr, &whole, sizeof sr) == 0 && std::memcmp(&dr, &whole, sizeof dr) == 0;
                // With both rectangles covering the full size the frame is shown as it stands;
                // otherwise the region is first moved or scaled into place.
                if (!same) core->CopyRegion(sr, dr);
                core->Present();
                return DD_OK;
            }
            if (kind != SurfKind::Memory || src->kind != SurfKind::Memory) return DDERR_UNSUPPORTED;
            // Two levels of one chain share a mutex, and the scoped_lock below must not be given
            // the same mutex twice.
            if (src->root == root) {
                std::lock_guard<std::mutex> lock(root->mutex);
                if (locked || src->locked) return DDERR_SURFACEBUSY;
                // A copy within one level is refused, even when the rectangles do not overlap.
                if (src == this) return DDERR_UNSUPPORTED;
                HRESULT hr = CopyMemory(*this, dr, *src, sr);
                root->dirty = true;
                return hr;
            }
            // scoped_lock takes both mutexes without deadlock when another thread blits the
            // opposite way at the same time.
            std::scoped_lock lock(root->mutex, src->root->mutex);
            if (locked || src->locked) return DDERR_SURFACEBUSY;
            HRESULT hr = CopyMemory(*this, dr, *src, sr);
            root->dirty = true;
            return hr;
        });
}

// Shows the back buffer, like a full blit to the primary. The target surface argument is ignored.
HRESULT Surface::Flip(IDirectDrawSurface7*, uint32_t flags) {
    return Traced(
        "Flip", [&] { return Fmt("Flip %s flags=%u", Label().c_str(), flags); },
        [&]() -> HRESULT {
            if (kind != SurfKind::Primary) return DDERR_UNSUPPORTED;
            if (HRESULT hr = core->Usable()) return hr;
            core->Present();
            return DD_OK;
        });
}

HRESULT Surface::SetPalette(IDirectDrawPalette7* paletteIface) {
    Palette* p = paletteIface ? dynamic_cast<Palette*>(paletteIface) : nullptr;
    return Traced(
        "SetPalette", [&] { return Fmt("SetPalette %s Palette %u", Label().c_str(), p ? p->id : 0); },
        [&]() -> HRESULT {
            // Tells a foreign object from a plain null, which is allowed and detaches the palette.
            if (paletteIface && !p) return DDERR_INVALIDOBJECT;
            if (kind != SurfKind::Memory || pf != Pf::PAL8) return DDERR_NOTPALETTIZED;
            std::lock_guard<std::mutex> lock(root->mutex);
            // AddRef comes before Release: setting the palette that is already attached could
            // otherwise destroy it in between.
            if (p) p->AddRef();
            if (root->palette) root->palette->Release();
            root->palette = p;
            // Needed besides the version test in Bind, since the new palette may happen to have
            // the same version number as the one uploaded last.
            root->dirty = true;
            return DD_OK;
        });
}

// The reference is added under the mutex, so SetPalette cannot release the palette between the
// read and the AddRef. The caller owns that reference.
HRESULT Surface::GetPalette(IDirectDrawPalette7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(root->mutex);
    *out = root->palette;
    if (!root->palette) return DDERR_NOPALETTEATTACHED;
    root->palette->AddRef();
    return DD_OK;
}

// Surfaces without a core, as CreateMemory leaves them, keep their pixels in system memory and
// report DD_OK.
HRESULT Surface::IsLost() {
    return Traced(
        "IsLost", [&] { return Fmt("IsLost %s", Label().c_str()); },
        [&]() -> HRESULT { return core && core->dead ? DDERR_SURFACELOST : DD_OK; });
}

// Brings nothing back: with a dead core it fails with DDERR_WRONGMODE, otherwise there is nothing
// to restore.
HRESULT Surface::Restore() {
    return Traced(
        "Restore", [&] { return Fmt("Restore %s", Label().c_str()); },
        [&]() -> HRESULT { return core && core->dead ? DDERR_WRONGMODE : DD_OK; });
}

// Gives up the GL texture but keeps the pixels in `data`; the dirty flag makes a later Bind build
// it again.
void Surface::DropGL() {
    std::lock_guard<std::mutex> lock(root->mutex);
    if (root->glTexture) QueueTextureDelete(root->glTexture, root->glGeneration);
    root->glTexture = 0;
    root->dirty = true;
}

// Uses Bind's tests without any GL call: true means Bind would just bind the present texture, with
// nothing to create or upload. Keep the two in step. A locked level gives false even if an older
// texture could be drawn.
bool Surface::BoundAsIs(const Core& core) const {
    Surface* r = root;
    std::lock_guard<std::mutex> lock(r->mutex);
    const bool paletteChanged =
        r->pf == Pf::PAL8 && r->palette && r->palette->version.load() != r->uploadedPalette;
    return r->glTexture && r->glGeneration == core.generation && !r->dirty && !paletteChanged &&
           !r->AnyLevelLocked();
}

// Binds the chain's texture, creating and filling it when needed. Returns false, with nothing
// bound, when a level is locked and no texture exists yet.
bool Surface::Bind(Core& core) {
    Surface* r = root;
    std::lock_guard<std::mutex> lock(r->mutex);
    // The name is forgotten, not deleted: in the new context the same number may belong to another
    // texture. This must come before the locked case, which binds whatever name is left.
    if (r->glTexture && r->glGeneration != core.generation) r->glTexture = 0; // died with its context
    // Palette entries can change without the surface being told, so the version is compared with
    // the one last uploaded.
    bool paletteChanged = r->pf == Pf::PAL8 && r->palette && r->palette->version.load() != r->uploadedPalette;
    if (r->AnyLevelLocked()) {
        // Being filled: draw with what was uploaded before, if anything.
        if (!r->glTexture) return false;
        glBindTexture(GL_TEXTURE_2D, r->glTexture);
        return true;
    }
    if (!r->glTexture) {
        glGenTextures(1, &r->glTexture);
        r->glGeneration = core.generation;
        // A new texture object starts with GL's default parameters, so the values remembered from
        // an earlier one no longer hold.
        r->glWrapS = r->glWrapT = r->glMin = r->glMag = 0;
        r->glBase = -1;
        r->glAniso = -1;
        r->glBorderSet = false;
        r->dirty = true;
    }
    glBindTexture(GL_TEXTURE_2D, r->glTexture);
    // Upload works on whatever is bound to GL_TEXTURE_2D, so the bind above has to come first.
    if (r->dirty || paletteChanged) r->Upload(core);
    return true;
}

// Runs on the root, with its mutex held and its texture bound. It sends the whole chain, as
// changes are not tracked per level.
void Surface::Upload(Core& core) {
    // Stays zeroed when a PAL8 chain has no palette, so its texels are then decoded against zero
    // entries.
    PALETTEENTRY pal[256] = {};
    if (pf == Pf::PAL8 && palette) {
        palette->Copy(pal);
        uploadedPalette = palette->version.load();
    }
    // With row length 0, GL derives the row size from the width and rounds it up to 4 bytes. The
    // pitch must match that: 3 texels of RGB565 take 6 bytes and fill a row of 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<uint32_t> expanded;
    for (uint32_t i = 0; i < levels.size(); ++i) {
        Surface* l = levels[i];
        GLsizei w = GLsizei(l->width), h = GLsizei(l->height);
        bool compressed = PfCompressed(pf);
        // a software rasteriser samples the decoded texels many times faster, and they are the
        // same texels
        if (compressed && core.info.s3tc && !core.info.softwareRaster) {
            // DXT2 has the block layout of DXT3, and DXT4 that of DXT5; within each pair the
            // difference is premultiplied alpha, which GL does not need to know to decode them.
            GLenum f = pf == Pf::DXT1                       ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                       : (pf == Pf::DXT2 || pf == Pf::DXT3) ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                            : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            core.fn.CompressedTexImage2D(GL_TEXTURE_2D, GLint(i), f, w, h, 0, GLsizei(l->data.size()),
                                         l->data.data());
        } else if (compressed || pf == Pf::PAL8) {
            // The buffer is reused from level to level; the first is the largest, so later ones
            // need no new allocation.
            expanded.resize(size_t(w) * size_t(h));
            DecodeLevel(pf, l->data.data(), l->pitch, l->width, l->height, expanded.data(), pal);
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         expanded.data());
        } else {
            GLFormat f = GLFormatOf(pf);
            glTexImage2D(GL_TEXTURE_2D, GLint(i), f.internal, w, h, 0, f.format, f.type, l->data.data());
        }
    }
    // A chain may stop before 1x1, and GL would treat it as incomplete under mipmap filtering. For
    // 128x128 with 5 levels, ending at 8x8, the limit becomes 4.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
    dirty = false;
    if (Recording())
        RecordEvent(
            Fmt("Upload %s %ux%u %s levels=%zu", Label().c_str(), width, height, PfName(pf), levels.size()));
}

} // namespace d3d7impl
