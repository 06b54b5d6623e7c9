// The surface cache: top surfaces of removed textures kept for reuse by their exact description.
#include "engine/render/d3d/zRndD3D.h"
#include "engine/render/d3d/zRndD3D_Log.h"

// Each key leads to a slot with a queue of surfaces, oldest first. Next to the slots, a static
// ring records which slot each insertion went to, and a full cache uses it to find a surface to
// drop.
zCSurfaceCache_D3D global_surfaceCache;
zCSurfaceCache_D3D::zD3D_SlotHeader* zCSurfaceCache_D3D::xsc_listofsurfaces[zD3D_MAX_CACHED] = {};
int zCSurfaceCache_D3D::xsc_listposition = 0;

namespace {
// Ordered as CheckKey tests the fields, which is not the order of the key: width is key[3], height
// key[4] and mipmaps key[2].
const char* const kInWarnings[5] = {
    "X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->dynamic out of range !",
    "X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->pixelformat out of range !",
    "X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->width out of range !",
    "X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->height out of range !",
    "X: zCSurfaceCache_D3D :: CacheInSurface: slotindex->mipmaps out of range !",
};
const char* const kOutWarnings[5] = {
    "X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->dynamic out of range !",
    "X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->pixelformat out of range !",
    "X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->width out of range !",
    "X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->height out of range !",
    "X: zCSurfaceCache_D3D :: CacheOutSurface: slotindex->mipmaps out of range !",
};
} // namespace

// Forgets the insertion order only; cached surfaces and their counter are untouched.
void zCSurfaceCache_D3D::ResetSurfaceList() {
    for (auto& entry : xsc_listofsurfaces)
        entry = nullptr;
    xsc_listposition = 0;
}

// Must pass before SlotOf(key) is used as an index. Limits are exclusive, so a width index of 11
// passes and 12 fails. The first bad field warns and ends the check.
int zCSurfaceCache_D3D::CheckKey(const uint32_t key[5], const char* const warnings[5]) const {
    // Field order of the check: kind, pixel format, width, height, mip index.
    const struct {
        uint32_t value, limit;
        const char* warning;
    } fields[5] = {
        {key[0], 2, warnings[0]},  {key[1], 6, warnings[1]},  {key[3], 12, warnings[2]},
        {key[4], 12, warnings[3]}, {key[2], 12, warnings[4]},
    };
    for (const auto& f : fields) {
        if (f.value >= f.limit) {
            zD3D_Warn(f.warning);
            return 0;
        }
    }
    return 1;
}

// Removes the head of the queue, which is the slot's oldest surface. The node goes even if others
// still hold references to the surface. CacheInSurface calls it with the mutex held.
void zCSurfaceCache_D3D::XSC_KillLastSurfaceInSlot(int slot) {
    zD3D_SlotHeader& h = slots[slot];
    zD3D_SurfaceNode* node = h.first;
    if (!node) return;
    if (node->surface && node->surface->Release() > 0 && zerr.GetFilterLevel() >= 8)
        zD3D_Info(8, "X: Kill last surface in slot with RefCounter>0 !");
    h.first = node->next;
    if (!h.first) h.last = nullptr;
    delete node;
    xsc_cacheentryCounter--;
}

// On success the cache takes over the caller's reference, as no AddRef is made; on 0 it stays with
// the caller.
int zCSurfaceCache_D3D::CacheInSurface(IDirectDrawSurface7* surface, const uint32_t key[5]) {
    std::lock_guard<std::mutex> guard(mutex);
    if (xsc_cacheentryCounter >= zD3D_MAX_CACHED) {
        // The ring holds the slots of the last insertions, oldest at the position.
        for (int steps = 0; steps < zD3D_MAX_CACHED; steps++) {
            zD3D_SlotHeader* h = xsc_listofsurfaces[xsc_listposition];
            // Slots emptied by CacheOutSurface remain in the ring and are skipped. The search
            // covers one full turn at most.
            if (h && h->first) {
                XSC_KillLastSurfaceInSlot(int(h - slots));
                break;
            }
            xsc_listposition = (xsc_listposition + 1) % zD3D_MAX_CACHED;
        }
    }
    if (!surface || !CheckKey(key, kInWarnings)) return 0;
    zD3D_SlotHeader& h = slots[SlotOf(key)];
    auto* node = new zD3D_SurfaceNode{surface, zCRnd_D3D::xd3d_actFrameNumber, nullptr};
    if (h.last)
        h.last->next = node;
    else
        h.first = node;
    h.last = node;
    xsc_cacheentryCounter++;
    // After an eviction the position still points at the entry just used, so the new insertion
    // overwrites it.
    xsc_listofsurfaces[xsc_listposition] = &h;
    xsc_listposition = (xsc_listposition + 1) % zD3D_MAX_CACHED;
    return 1;
}

// Hands out the slot's oldest surface together with the cache's reference, so the caller must
// release it. A bad key or an empty slot gives null.
IDirectDrawSurface7* zCSurfaceCache_D3D::CacheOutSurface(const uint32_t key[5]) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!CheckKey(key, kOutWarnings)) return nullptr;
    zD3D_SlotHeader& h = slots[SlotOf(key)];
    zD3D_SurfaceNode* node = h.first;
    if (!node) return nullptr;
    h.first = node->next;
    if (!h.first) h.last = nullptr;
    IDirectDrawSurface7* surface = node->surface;
    delete node;
    if (--xsc_cacheentryCounter < 0)
        zD3D_Warn("X: zCSurfaceCache_D3D :: CacheOutSurface: xsc_cacheentryCounter < 0 !");
    return surface;
}

void zCSurfaceCache_D3D::XSC_ClearSlot(int slot) {
    zD3D_SlotHeader& h = slots[slot];
    while (zD3D_SurfaceNode* node = h.first) {
        if (node->surface && node->surface->Release() > 0)
            zD3D_Warn("X: zCSurfaceCache_D3D :: XSC_ClearSlot: Release returned with RefCounter>0 !");
        // The next node has to be read before this one is deleted.
        h.first = node->next;
        delete node;
        xsc_cacheentryCounter--;
    }
    h.first = h.last = nullptr;
}

void zCSurfaceCache_D3D::ClearCache() {
    // Held across all slots; XSC_ClearSlot must not lock it again, since std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> guard(mutex);
    for (int s = 0; s < zD3D_NUM_SLOTS; s++)
        if (slots[s].first) XSC_ClearSlot(s);
    if (xsc_cacheentryCounter != 0)
        zD3D_Warn("X: zCSurfaceCache_D3D :: ClearCache: xsc_cacheentryCounter!=0 after cache clearing !");
}
