// DirectDraw objects: display drivers and modes, the DirectDraw and Direct3D objects, palettes, the
// gamma control and vertex buffers.
#include "platform/d3d7/d3d7_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

namespace d3d7impl {
namespace {

// Both counters are raised before use, so ids start at 1. They name palettes and vertex buffers in
// the log, and being atomic they give two threads different ids.
std::atomic<uint32_t> g_paletteIds{0};
std::atomic<uint32_t> g_bufferIds{0};

// Copies what fits and always terminates: "abcdef" into 4 bytes becomes "abc". The size must be at
// least 1, since size - 1 would wrap around for 0.
void CopyText(char* dst, size_t size, const std::string& text) {
    size_t n = std::min(size - 1, text.size());
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// A null GUID means display 0. For an unknown GUID the result is false and *display is not
// written.
bool FindDisplay(const GUID* guid, uint32_t* display) {
    if (!guid) {
        *display = 0;
        return true;
    }
    // There is no table of GUIDs: each display's GUID is built again and compared, so this follows
    // any change in DisplayGuid.
    for (uint32_t i = 0; i < DisplayCount(); ++i)
        if (DisplayGuid(i) == *guid) {
            *display = i;
            return true;
        }
    return false;
}

// The ramp is kept in the core and not here, so two gamma controls of one context see the same
// ramp, and it outlasts the control that set it.
class GammaControl : public ComObject<IDirectDrawGammaControl> {
public:
    explicit GammaControl(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    HRESULT GetGammaRamp(uint32_t, DDGAMMARAMP* ramp) override {
        return Traced(
            "GetGammaRamp", [] { return std::string("GetGammaRamp"); },
            [&]() -> HRESULT {
                // The null check comes first, so a null pointer gives DDERR_INVALIDPARAMS even
                // when the context is gone.
                if (!ramp) return DDERR_INVALIDPARAMS;
                if (HRESULT hr = core_->Usable()) return hr;
                *ramp = core_->ramp;
                return DD_OK;
            });
    }
    HRESULT SetGammaRamp(uint32_t flags, const DDGAMMARAMP* ramp) override {
        return Traced(
            "SetGammaRamp",
            [&] {
                // Start, middle and end stand for the whole ramp in the log; the identity ramp
                // shows 0, 32896 and 65535.
                return ramp ? Fmt("SetGammaRamp flags=%u r[0]=%u r[128]=%u r[255]=%u", flags, ramp->red[0],
                                  ramp->red[128], ramp->red[255])
                            : std::string("SetGammaRamp null");
            },
            [&]() -> HRESULT {
                if (!ramp) return DDERR_INVALIDPARAMS;
                if (HRESULT hr = core_->Usable()) return hr;
                // Stored before SDL is asked, and the call succeeds either way; rampApplied alone
                // tells whether the display took it.
                core_->ramp = *ramp;
                // A display that refuses the ramp still keeps it, so it reads back as set.
                core_->rampApplied = SDL_SetWindowGammaRamp(win32::GetSdlWindow(core_->window), ramp->red,
                                                            ramp->green, ramp->blue) == 0;
                return DD_OK;
            });
    }

private:
    std::shared_ptr<Core> core_;
};

} // namespace

uint32_t DisplayCount() {
    // Starts SDL video itself if needed, so the DirectDraw entry points can count displays without
    // D3DXInitialize. A failure here, or an error from SDL below, counts as 0 displays.
    if (!win32::EnsureSdlVideo()) return 0;
    int n = SDL_GetNumVideoDisplays();
    return n > 0 ? uint32_t(n) : 0;
}

// The last two bytes hold the display index, high byte first: display 1 ends in 0, 1 and display
// 258 in 1, 2. The same index therefore gives the same GUID on each call, and FindDisplay depends
// on that.
GUID DisplayGuid(uint32_t display) {
    return GUID{0x6B6F7210,
                0x6469,
                0x0007,
                {0x4B, 0x56, 0x44, 0x49, 0x53, 0x50, uint8_t(display >> 8), uint8_t(display)}};
}

std::string DisplayDescription(uint32_t display) {
    const GLInfo& info = MachineGLInfo();
    std::string text = info.valid ? info.renderer : std::string("display without OpenGL 2.1");
    // The renderer name is the same for the whole machine, so with several displays the index is
    // appended to tell them apart, and SDL's name as well if it has one.
    if (DisplayCount() > 1) {
        const char* name = SDL_GetDisplayName(int(display));
        text += Fmt(" (display %u%s%s)", display, name ? ": " : "", name ? name : "");
    }
    return text;
}

// Collects distinct sizes with one refresh rate each in two parallel vectors, then lists every
// size at both colour depths. A push to one vector must be matched in the other, because the last
// loop reads them by the same index.
std::vector<DisplayMode> DisplayModes(uint32_t display) {
    std::vector<DisplayMode> modes;
    if (display >= DisplayCount()) return modes;
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> rates;
    int n = SDL_GetNumDisplayModes(int(display));
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        // A mode that cannot be read or has no area is skipped, and the rest are still listed.
        if (SDL_GetDisplayMode(int(display), i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        // The first entry of a size wins and its rate is kept: if 1920x1080 comes at 144 and then
        // at 60, it is listed once with 144.
        if (std::find(sizes.begin(), sizes.end(), std::make_pair(m.w, m.h)) != sizes.end()) continue;
        sizes.emplace_back(m.w, m.h);
        rates.push_back(m.refresh_rate);
    }
    if (sizes.empty()) { // drivers without a mode list (offscreen) still have a desktop
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(int(display), &m) == 0 && m.w > 0 && m.h > 0) {
            sizes.emplace_back(m.w, m.h);
            rates.push_back(m.refresh_rate);
        }
    }
    // A window takes any size: the classic sizes that fit the desktop are listed as well, so that
    // a program asking for one in a window gets a window of that size, whatever modes the display
    // has (Xvfb and many desktops list their own size alone).
    SDL_DisplayMode desktop{};
    // Nothing is added when no size was found at all, so a display without any mode keeps an empty
    // list.
    if (!sizes.empty() && SDL_GetDesktopDisplayMode(int(display), &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        static const std::pair<int, int> kClassic[] = {{640, 480},  {800, 600},   {1024, 768},
                                                       {1280, 960}, {1280, 1024}, {1600, 1200}};
        // Both sides must fit: on a 1366x768 desktop the first three sizes are added, while
        // 1280x960 is too tall. Sizes the display already listed are not repeated.
        for (const auto& size : kClassic)
            if (size.first <= desktop.w && size.second <= desktop.h &&
                std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                sizes.push_back(size);
                rates.push_back(desktop.refresh_rate);
            }
    }
    // Each size gives two neighbouring entries, 32 bits first. A negative rate becomes 0, as the
    // cast would otherwise turn it into a huge number.
    for (size_t i = 0; i < sizes.size(); ++i)
        for (uint32_t bpp : {32u, 16u})
            modes.push_back(
                {uint32_t(sizes[i].first), uint32_t(sizes[i].second), bpp, uint32_t(std::max(0, rates[i]))});
    return modes;
}

// ---- Palette ----

Palette::Palette(const PALETTEENTRY* entries) : id(++g_paletteIds) {
    // Copies the full table, so the caller must supply as many entries as entries_ holds.
    std::memcpy(entries_, entries, sizeof entries_);
}

HRESULT Palette::GetEntries(uint32_t, uint32_t start, uint32_t count, PALETTEENTRY* entries) {
    // Tested in two steps because start + count can wrap: 1 + 0xFFFFFFFF is 0 and would pass,
    // whereas 256 - 1 gives a limit of 255 and refuses it. Start 256 with count 0 is valid and
    // copies nothing.
    if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
    // The lock keeps a reader from seeing a table that SetEntries has half written.
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(entries, entries_ + start, count * sizeof(PALETTEENTRY));
    return DD_OK;
}

HRESULT Palette::SetEntries(uint32_t, uint32_t start, uint32_t count, const PALETTEENTRY* entries) {
    return Traced(
        "SetEntries", [&] { return Fmt("SetEntries Palette %u start=%u count=%u", id, start, count); },
        [&]() -> HRESULT {
            if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
            std::lock_guard<std::mutex> lock(mutex_);
            std::memcpy(entries_ + start, entries, count * sizeof(PALETTEENTRY));
            // Raised on each successful call, even for a count of 0 or unchanged colours; a user
            // that keeps its own copy can compare the number to see whether the copy is behind.
            version.fetch_add(1);
            return DD_OK;
        });
}

// Takes the whole table under one lock, so the copy is a single consistent state. Reading it in
// pieces through GetEntries would let a SetEntries in between mix two palettes.
void Palette::Copy(PALETTEENTRY out[256]) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(out, entries_, sizeof entries_);
}

// ---- DirectDraw ----

DirectDraw::DirectDraw(uint32_t d, std::shared_ptr<Core> c) : display(d), core(std::move(c)) {}

// Asking for IDirectDraw7 gives this object with one more reference. Asking for IDirect3D7 makes a
// separate object with its own count each time, tied to the same display and core. Any other
// interface leaves *out null.
HRESULT DirectDraw::QueryInterface(REFIID iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirectDraw7) {
        AddRef();
        *out = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    if (iid == IID_IDirect3D7) {
        *out = static_cast<IDirect3D7*>(new Direct3D(display, core));
        return DD_OK;
    }
    return DDERR_NOINTERFACE;
}

HRESULT DirectDraw::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* id, uint32_t flags) {
    return Traced(
        "GetDeviceIdentifier", [&] { return Fmt("GetDeviceIdentifier flags=%u", flags); },
        [&]() -> HRESULT {
            if (!id) return DDERR_INVALIDPARAMS;
            // Fields that are not filled in below read as 0.
            std::memset(id, 0, sizeof *id);
            const GLInfo& info = MachineGLInfo();
            const char* driver = SDL_GetCurrentVideoDriver();
            CopyText(id->szDriver, sizeof id->szDriver, Fmt("%s OpenGL", driver ? driver : "SDL"));
            CopyText(id->szDescription, sizeof id->szDescription, DisplayDescription(display));
            // The major version goes to the top 16 bits and the minor one to the next 16, so 4.6
            // becomes 0x0004000600000000. The 64-bit casts come before the shifts, which go past
            // the width of an int.
            id->liDriverVersion = uint64_t(uint16_t(info.major)) << 48 | uint64_t(uint16_t(info.minor)) << 32;
            id->dwVendorId = info.vendorId;
            id->guidDeviceIdentifier = DisplayGuid(display);
            return DD_OK;
        });
}

HRESULT DirectDraw::EnumDisplayModes(uint32_t flags, DDSURFACEDESC2* filter, void* context,
                                     LPDDENUMMODESCALLBACK2 callback) {
    return Traced(
        "EnumDisplayModes", [&] { return Fmt("EnumDisplayModes display=%u flags=%u", display, flags); },
        [&]() -> HRESULT {
            if (!callback) return DDERR_INVALIDPARAMS;
            // dwSize must match exactly, which shows that the caller filled in this version of the
            // structure before its other fields are read.
            if (filter && filter->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
            for (const DisplayMode& m : DisplayModes(display)) {
                if (filter) {
                    // A field of the filter counts only if its flag is set; a filter with no flags
                    // lets every mode through.
                    if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != m.width) continue;
                    if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != m.height) continue;
                    if ((filter->dwFlags & DDSD_PIXELFORMAT) &&
                        filter->ddpfPixelFormat.dwRGBBitCount != m.bpp)
                        continue;
                }
                // Built anew for each mode, so changes the callback makes to it do not reach the
                // next one.
                DDSURFACEDESC2 d{};
                d.dwSize = sizeof d;
                d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
                d.dwWidth = m.width;
                d.dwHeight = m.height;
                // Bytes per row: 640 pixels at 16 bits give 640 * 16 / 8 = 1280.
                d.lPitch = int32_t(m.width * m.bpp / 8);
                d.dwRefreshRate = m.refresh;
                d.ddpfPixelFormat = DDFromPf(m.bpp == 16 ? Pf::RGB565 : Pf::XRGB8888);
                // Cancelling ends the listing early, and the call still returns DD_OK.
                if (callback(&d, context) == DDENUMRET_CANCEL) break;
            }
            return DD_OK;
        });
}

HRESULT DirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
    return Traced(
        "GetCaps", [] { return std::string("GetCaps DirectDraw"); },
        [&]() -> HRESULT {
            if (!driverCaps && !emulationCaps) return DDERR_INVALIDPARAMS;
            // Both structures are checked before either is written, so a wrong size in the second
            // leaves the first untouched.
            if ((driverCaps && driverCaps->dwSize != sizeof(DDCAPS)) ||
                (emulationCaps && emulationCaps->dwSize != sizeof(DDCAPS)))
                return DDERR_INVALIDPARAMS;
            const GLInfo& info = MachineGLInfo();
            if (driverCaps) {
                *driverCaps = DDCAPS{};
                driverCaps->dwSize = sizeof(DDCAPS);
                driverCaps->dwCaps = DDCAPS_3D | DDCAPS_BLT;
                driverCaps->dwCaps2 = DDCAPS2_CANRENDERWINDOWED | DDCAPS2_PRIMARYGAMMA;
                // Total and free are the same number, since use is not tracked here;
                // GetAvailableVidMem reports them the same way.
                driverCaps->dwVidMemTotal = uint32_t(info.videoMemory);
                driverCaps->dwVidMemFree = uint32_t(info.videoMemory);
                driverCaps->ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_ZBUFFER |
                                             DDSCAPS_MIPMAP | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP;
            }
            if (emulationCaps) {
                *emulationCaps = DDCAPS{};
                emulationCaps->dwSize = sizeof(DDCAPS);
                // Emulation offers copying alone, with no 3D.
                emulationCaps->dwCaps = DDCAPS_BLT;
            }
            return DD_OK;
        });
}

HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS2*, uint32_t* total, uint32_t* free) {
    // Either pointer may be null, but not both.
    if (!total && !free) return DDERR_INVALIDPARAMS;
    uint32_t mem = uint32_t(MachineGLInfo().videoMemory);
    if (total) *total = mem;
    if (free) *free = mem;
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, uint32_t flags) {
    return Traced(
        "SetCooperativeLevel", [&] { return Fmt("SetCooperativeLevel flags=0x%X", flags); },
        [&]() -> HRESULT {
            bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
            // Exclusive mode needs the fullscreen flag and a window of this program. Without it a
            // null window is accepted, and the next check refuses a foreign one.
            if (exclusive && (!(flags & DDSCL_FULLSCREEN) || !win32::IsAppWindow(window)))
                return DDERR_INVALIDPARAMS;
            if (window && !win32::IsAppWindow(window)) return DDERR_INVALIDPARAMS;
            // The level is just remembered here; the window itself changes when SetDisplayMode is
            // called.
            coopWindow = window;
            coopFlags = flags;
            return DD_OK;
        });
}

HRESULT DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh,
                                   uint32_t) {
    return Traced(
        "SetDisplayMode",
        [&] { return Fmt("SetDisplayMode %ux%ux%u refresh=%u", width, height, bpp, refresh); },
        [&]() -> HRESULT {
            // SetCooperativeLevel with the exclusive flag must come first. The window is tested
            // again because it may have been closed since then.
            if (!(coopFlags & DDSCL_EXCLUSIVE) || !win32::IsAppWindow(coopWindow))
                return DDERR_NOEXCLUSIVEMODE;
            if ((bpp != 16 && bpp != 32) || width == 0 || height == 0) return DDERR_INVALIDMODE;
            // The colour depth is not passed to the window; it is kept below for GetDisplayMode to
            // report.
            if (!win32::SetWindowFullscreen(coopWindow, true, int(width), int(height), int(refresh))) {
                SetDetail(win32::GetLastWindowError());
                return DDERR_INVALIDMODE;
            }
            // Recorded after the window has changed, so a refused mode leaves the earlier one on
            // record.
            modeSet = true;
            modeWidth = width;
            modeHeight = height;
            modeBpp = bpp;
            modeRefresh = refresh;
            return DD_OK;
        });
}

HRESULT DirectDraw::RestoreDisplayMode() {
    return Traced(
        "RestoreDisplayMode", [] { return std::string("RestoreDisplayMode"); },
        [&]() -> HRESULT {
            // With no mode set, or with the window gone, there is nothing to undo and the call
            // still succeeds.
            if (modeSet && win32::IsAppWindow(coopWindow))
                win32::SetWindowFullscreen(coopWindow, false, 0, 0, 0);
            modeSet = false;
            return DD_OK;
        });
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* mode) {
    if (!mode || mode->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    uint32_t w = modeWidth, h = modeHeight, bpp = modeBpp, rate = modeRefresh;
    // Without a mode of its own the object reports the desktop, and gives it as 32 bits whatever
    // SDL's format is.
    if (!modeSet) {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(int(display), &m) != 0) return DDERR_GENERIC;
        w = uint32_t(m.w);
        h = uint32_t(m.h);
        bpp = 32;
        // SDL gives the rate as a signed number; a negative one is reported as 0 and not as a huge
        // unsigned value.
        rate = uint32_t(std::max(0, m.refresh_rate));
    }
    *mode = DDSURFACEDESC2{};
    mode->dwSize = sizeof(DDSURFACEDESC2);
    mode->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    mode->dwWidth = w;
    mode->dwHeight = h;
    mode->lPitch = int32_t(w * bpp / 8);
    mode->dwRefreshRate = rate;
    mode->ddpfPixelFormat = DDFromPf(bpp == 16 ? Pf::RGB565 : Pf::XRGB8888);
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) {
    // Kept outside the call body so that the label of the new surface can be recorded after Traced
    // has returned; it stays null when creation fails.
    Surface* made = nullptr;
    HRESULT result = Traced(
        "CreateSurface",
        [&] {
            if (!desc) return std::string("CreateSurface null");
            // The same default format as in the body, so the log names the format that will be
            // used.
            Pf pf = (desc->dwFlags & DDSD_PIXELFORMAT) ? PfFromDD(desc->ddpfPixelFormat) : Pf::XRGB8888;
            return Fmt("CreateSurface %ux%u %s levels=%u caps=0x%X caps2=0x%X", desc->dwWidth, desc->dwHeight,
                       PfName(pf), (desc->dwFlags & DDSD_MIPMAPCOUNT) ? desc->dwMipMapCount : 0,
                       desc->ddsCaps.dwCaps, desc->ddsCaps.dwCaps2);
        },
        [&]() -> HRESULT {
            if (!desc || !surface || outer || desc->dwSize != sizeof(DDSURFACEDESC2))
                return DDERR_INVALIDPARAMS;
            *surface = nullptr;
            // Without the caps flag the caps field is not read and the surface counts as a plain
            // offscreen one.
            DDSCAPS2 caps =
                (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps : DDSCAPS2{DDSCAPS_OFFSCREENPLAIN, 0, 0, 0};
            const uint32_t contextOnly = DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER | DDSCAPS_FRONTBUFFER |
                                         DDSCAPS_FLIP | DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE;
            // A single one of these bits is enough to refuse the call, even next to valid ones
            // such as texture.
            if (caps.dwCaps & contextOnly) {
                SetDetail("primary, back and depth buffers come from the utility context");
                return DDERR_INVALIDCAPS;
            }
            // Both flags are needed; a description with just one of them is refused.
            if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
                return DDERR_INVALIDPARAMS;
            uint32_t w = desc->dwWidth, h = desc->dwHeight;
            if (w == 0 || h == 0 || w > 16384 || h > 16384) return DDERR_INVALIDPARAMS;
            Pf pf = (desc->dwFlags & DDSD_PIXELFORMAT) ? PfFromDD(desc->ddpfPixelFormat) : Pf::XRGB8888;
            if (pf == Pf::None) return DDERR_INVALIDPIXELFORMAT;
            // Counts the levels of a full mipmap chain, down to 1x1. For 256x64, 256 >> 8 is 1 and
            // 256 >> 9 is 0, so full is 9. The size limit of 16384 ends the loop at 15, well
            // within a valid shift.
            uint32_t full = 1;
            while ((w >> full) || (h >> full))
                ++full;
            uint32_t levels = 1;
            if (caps.dwCaps & DDSCAPS_MIPMAP) {
                // A mipmap surface without a count gets the full chain. Without the mipmap cap a
                // count is ignored and there is one level.
                levels = (desc->dwFlags & DDSD_MIPMAPCOUNT) ? desc->dwMipMapCount : full;
                if (levels == 0 || levels > full) return DDERR_INVALIDPARAMS;
            }
            made = Surface::CreateMemory(pf, w, h, levels, caps);
            if (!made) return DDERR_OUTOFMEMORY;
            *surface = made;
            return DD_OK;
        });
    if (made && Recording()) RecordEvent(Fmt("  = %s", made->Label().c_str()));
    return result;
}

HRESULT DirectDraw::CreatePalette(uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette7** palette,
                                  IUnknown* outer) {
    return Traced(
        "CreatePalette", [&] { return Fmt("CreatePalette flags=0x%X", flags); },
        [&]() -> HRESULT {
            // Palettes are 8-bit, so that flag is required, and entries must point to a full table
            // because the constructor copies all of it.
            if (!entries || !palette || outer || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
            *palette = new Palette(entries);
            return DD_OK;
        });
}

HRESULT DirectDraw::WaitForVerticalBlank(uint32_t flags, void*) {
    return Traced(
        "WaitForVerticalBlank", [&] { return Fmt("WaitForVerticalBlank flags=%u", flags); },
        [&]() -> HRESULT {
            // An object made by DirectDrawCreateEx has no core, and a core may hold rate 0; both
            // cases fall through to asking the display, and then to 60.
            uint32_t rate = core ? core->refresh : 0;
            if (rate == 0) {
                SDL_DisplayMode m{};
                if (SDL_GetCurrentDisplayMode(int(display), &m) == 0 && m.refresh_rate > 0)
                    rate = uint32_t(m.refresh_rate);
            }
            if (rate == 0) rate = 60;
            using namespace std::chrono;
            // 60 Hz gives a period of about 16.67 ms.
            auto period = duration_cast<nanoseconds>(duration<double>(1.0 / double(rate)));
            auto now = steady_clock::now().time_since_epoch();
            // Sleeps to the next multiple of the period on the steady clock, so repeated calls
            // keep one common beat however long the work between them took. At 20 ms with a 16.67
            // ms period, 3.33 ms have passed and 13.33 remain. The remainder is smaller than the
            // period, so the wait is above zero even right on a beat.
            std::this_thread::sleep_for(period - now % period);
            return DD_OK;
        });
}

// ---- Direct3D ----

Direct3D::Direct3D(uint32_t d, std::shared_ptr<Core> c) : display(d), core(std::move(c)) {}

HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) {
    return Traced(
        "EnumDevices", [] { return std::string("EnumDevices"); },
        [&]() -> HRESULT {
            // A missing callback is an error even where the list would be empty.
            if (!callback) return DDERR_INVALIDPARAMS;
            const GLInfo& info = MachineGLInfo();
            if (!info.valid) return DD_OK; // nothing can draw here
            struct Entry {
                const char* description;
                const char* name;
                const GUID* guid;
                bool hardware, tnl;
            } entries[] = {{"Software rasterizer", "RGB Emulation", &IID_IDirect3DRGBDevice, false, false},
                           {"Hardware rasterizer", "Direct3D HAL", &IID_IDirect3DHALDevice, true, false},
                           {"Hardware transform and lighting", "Direct3D T&L HAL", &IID_IDirect3DTnLHalDevice,
                            true, true}};
            for (Entry& e : entries) {
                // All three devices take their capabilities from the same OpenGL information and
                // differ in the transform and lighting choice, the GUID and the rasterisation bit.
                D3DDEVICEDESC7 d = DeviceCaps(info, e.tnl);
                d.deviceGUID = *e.guid;
                // The software device is described like the plain hardware one, less the hardware
                // rasterisation bit.
                if (!e.hardware) d.dwDevCaps &= ~D3DDEVCAPS_HWRASTERIZATION;
                // Copied into strings because the callback takes writable text, and string
                // literals must not be written to.
                std::string description = e.description, name = e.name;
                if (callback(description.data(), name.data(), &d, context) == D3DENUMRET_CANCEL) break;
            }
            return DD_OK;
        });
}

HRESULT Direct3D::CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer,
                                     uint32_t flags) {
    // Set in the call body and read after it, so that the id of the new buffer can be recorded
    // once the call itself has been traced.
    VertexBuffer* made = nullptr;
    HRESULT hr = Traced(
        "CreateVertexBuffer",
        [&] {
            return desc ? Fmt("CreateVertexBuffer fvf=%s verts=%u caps=0x%X", FvfText(desc->dwFVF).c_str(),
                              desc->dwNumVertices, desc->dwCaps)
                        : std::string("CreateVertexBuffer null");
        },
        [&]() -> HRESULT {
            if (!desc || !buffer || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC) || flags != 0)
                return DDERR_INVALIDPARAMS;
            *buffer = nullptr;
            // A vertex size of 0 marks a format that cannot be used; it would also make an empty
            // buffer.
            if (D3DFVFVertexSize(desc->dwFVF) == 0) return D3DERR_INVALIDVERTEXFORMAT;
            // At most 65535 vertices, so the highest index is 65534 and fits in 16 bits.
            if (desc->dwNumVertices == 0 || desc->dwNumVertices > 65535) return DDERR_INVALIDPARAMS;
            // The optimized bit is dropped from the request because that state has its own flag,
            // which Optimize sets and GetVertexBufferDesc adds to the reported caps.
            made = new VertexBuffer(desc->dwFVF, desc->dwNumVertices, desc->dwCaps & ~D3DVBCAPS_OPTIMIZED);
            *buffer = made;
            return D3D_OK;
        });
    if (made && Recording()) RecordEvent(Fmt("  = VB %u", made->id));
    return hr;
}

HRESULT Direct3D::EvictManagedTextures() {
    return Traced(
        "EvictManagedTextures", [] { return std::string("EvictManagedTextures"); },
        [&]() -> HRESULT {
            ForEachTexture([](Surface* s) {
                // Surfaces without the managed flag are left as they are.
                if (s->caps.dwCaps2 & DDSCAPS2_TEXTUREMANAGE) s->DropGL();
            });
            return D3D_OK;
        });
}

// ---- Vertex buffer ----

VertexBuffer::VertexBuffer(uint32_t f, uint32_t n, uint32_t c)
    : id(++g_bufferIds), fvf(f), count(n), caps(c), stride(D3DFVFVertexSize(f)), data(size_t(n) * stride) {}

VertexBuffer::~VertexBuffer() {
    if (Recording()) RecordEvent(Fmt("Release VB %u", id));
    // The OpenGL buffer is queued for deletion together with its generation, because a new context
    // can reuse the same buffer number for something else.
    QueueBufferDelete(glBuffer, glGeneration);
}

HRESULT VertexBuffer::Lock(uint32_t flags, void** out, uint32_t* size) {
    return Traced(
        "Lock", [&] { return Fmt("Lock VB %u flags=%s", id, LockFlagsText(flags).c_str()); },
        [&]() -> HRESULT {
            if (!out) return DDERR_INVALIDPARAMS;
            *out = nullptr;
            // Optimizing is final: nothing here clears the flag, so such a buffer can no longer be
            // locked. *out is already null at this point.
            if (optimized) return D3DERR_VERTEXBUFFEROPTIMIZED;
            bool expected = false;
            // Test and set in one atomic step, so of two threads that lock at once one gets the
            // buffer and the other the error. Locks do not nest; a second one from the same thread
            // fails too.
            if (!locked.compare_exchange_strong(expected, true)) return D3DERR_VERTEXBUFFERLOCKED;
            *out = data.data();
            if (size) *size = uint32_t(data.size());
            return D3D_OK;
        });
}

HRESULT VertexBuffer::Unlock() {
    return Traced(
        "Unlock", [&] { return Fmt("Unlock VB %u", id); },
        [&]() -> HRESULT {
            bool expected = true;
            // The reverse exchange: unlocking a buffer that is not locked is an error and does not
            // raise the version.
            if (!locked.compare_exchange_strong(expected, false)) return DDERR_NOTLOCKED;
            version.fetch_add(1); // the buffer object's copy is behind until drawn again
            return D3D_OK;
        });
}

HRESULT VertexBuffer::Optimize(IDirect3DDevice7* device, uint32_t flags) {
    return Traced(
        "Optimize", [&] { return Fmt("Optimize VB %u flags=%u", id, flags); },
        [&]() -> HRESULT {
            if (!device) return DDERR_INVALIDPARAMS;
            // Refused while someone holds a pointer to the data. Otherwise the flag is all that
            // changes; the vertices stay as they are and the device is not used beyond the null
            // check.
            if (locked) return D3DERR_VERTEXBUFFERLOCKED;
            optimized = true;
            return D3D_OK;
        });
}

HRESULT VertexBuffer::GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) {
    if (!desc || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC)) return DDERR_INVALIDPARAMS;
    // The optimized bit is put together from the current flag, so it appears as soon as Optimize
    // has succeeded. dwSize stays as the caller set it.
    desc->dwCaps = caps | (optimized ? D3DVBCAPS_OPTIMIZED : 0);
    desc->dwFVF = fvf;
    desc->dwNumVertices = count;
    return D3D_OK;
}

// ---- Gamma control (made by the primary surface) ----
IDirectDrawGammaControl* MakeGammaControl(const std::shared_ptr<Core>& core) {
    return new GammaControl(core);
}

} // namespace d3d7impl

using namespace d3d7impl;

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, void* context, uint32_t flags) {
    return Traced(
        "DirectDrawEnumerateExA", [&] { return Fmt("DirectDrawEnumerateExA flags=0x%X", flags); },
        [&]() -> HRESULT {
            if (!callback) return DDERR_INVALIDPARAMS;
            uint32_t n = DisplayCount();
            if (n == 0) {
                SetDetail(win32::GetLastWindowError());
                return DDERR_NODIRECTDRAWHW;
            }
            // The strings are local and writable, as the callback takes non-const text; they are
            // gone once this call returns.
            std::string description = "Primary Display Driver", name = "display";
            // The primary display comes first with a null GUID, which DirectDrawCreateEx in turn
            // takes as display 0. A callback that returns false stops the listing, and that is
            // still a success.
            if (!callback(nullptr, description.data(), name.data(), context, nullptr)) return DD_OK;
            // With one display, or without the flag, the entry above is the whole list.
            if (!(flags & DDENUM_ATTACHEDSECONDARYDEVICES) || n < 2) return DD_OK;
            // Starts at 0, so display 0 is listed a second time, now with its own GUID: two
            // displays give three callbacks.
            for (uint32_t i = 0; i < n; ++i) {
                GUID guid = DisplayGuid(i);
                std::string d = DisplayDescription(i);
                const char* sdlName = SDL_GetDisplayName(int(i));
                std::string nm = sdlName ? sdlName : Fmt("display%u", i);
                // The monitor handle is the index plus one, so display 0 gets 1 and differs from
                // the null handle of the first entry.
                if (!callback(&guid, d.data(), nm.data(), context, reinterpret_cast<void*>(uintptr_t(i + 1))))
                    break;
            }
            return DD_OK;
        });
}

HRESULT DirectDrawCreateEx(GUID* guid, void** directDraw, REFIID iid, IUnknown* outer) {
    return Traced(
        "DirectDrawCreateEx", [&] { return Fmt("DirectDrawCreateEx guid=%s", guid ? "display" : "primary"); },
        [&]() -> HRESULT {
            // Aggregation is not supported, so an outer object is refused.
            if (!directDraw || outer) return DDERR_INVALIDPARAMS;
            *directDraw = nullptr;
            if (!(iid == IID_IDirectDraw7)) return DDERR_NOINTERFACE;
            if (DisplayCount() == 0) {
                SetDetail(win32::GetLastWindowError());
                return DDERR_NODIRECTDRAWHW;
            }
            uint32_t display = 0;
            // An unknown GUID is an invalid parameter and leaves *directDraw null. The object made
            // below has a null core, so its methods must cope without one, as WaitForVerticalBlank
            // does.
            if (!FindDisplay(guid, &display)) return DDERR_INVALIDPARAMS;
            *directDraw = static_cast<IDirectDraw7*>(new DirectDraw(display, nullptr));
            return DD_OK;
        });
}
