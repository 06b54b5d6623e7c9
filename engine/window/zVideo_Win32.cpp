// The mode list and mode switching of the window layer's display part.
#include "engine/window/zVideo_Win32.h"

#include "engine/window/zWin32.h"
#include "platform/win32/thread.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Offers a list of windowed display modes, switches to the one that fits a request and keeps the
// pixels in a memory buffer. vidSetModeEx stores the caller's options and filter, which shape the
// list each time BuildModeList makes it anew. vidSetMode takes the first entry that passes
// Matches, drops the old buffer, allocates the next and derives the color layout from its masks.
// vidGetDIBBits then hands out the buffer until the display is closed. All of this lives in plain
// globals, so calls must not overlap.
int vidOnlyFullScreen = 0, vidHideMenu = 0, vidDisableMenuKeys = 0, vidDisableAltEnter = 0,
    vidAllowReboot = 0;
int vidAllowMinimizeWindow = 0, vidShowBitDepths = 0, vidEnableBitDepths = 0, vidWindowStretch = 0,
    vidFreeStretch = 0;
zTVidModeFilter vidModeFilter = nullptr;
zTVidSetModeFunc winSetVideoMode = nullptr;
static zTVidToggleFunc vidToggle = nullptr;

static VIDMODE NoMode() {
    VIDMODE m;
    m.kind = VIDMODE_NONE;
    return m;
}
VIDMODE VideoModeCur;
// Kind NONE until a mode is set, so the first vidSetMode does not find the same kind.
VIDMODE VideoHwModeCur = NoMode();
int VideoW = 0, VideoH = 0, VideoBPP = 0;
std::uint32_t VideoRMask = 0, VideoGMask = 0, VideoBMask = 0;
int VideoRPos = 0, VideoGPos = 0, VideoBPos = 0, VideoRSize = 0, VideoGSize = 0, VideoBSize = 0,
    VideoRGBSize = 0;
// A set of VID_BUSY flags, each raised and cleared by its own step, so closing the display inside
// a mode change leaves the outer flag standing.
int vidBusyMode = 0;

namespace {

std::vector<VIDMODE> g_modes; // kept sorted
std::vector<std::uint8_t> g_dib;
int g_dibPitch = 0;
bool g_display = false;

const int kDefSize[8][2] = {{320, 200}, {320, 240}, {400, 300}, {512, 384},
                            {640, 400}, {640, 480}, {800, 600}, {1024, 768}};

// Eight sizes at three depths give up to 24 modes. With vidOnlyFullScreen set the list stays
// empty, since windowed modes are all it holds.
void BuildModeList() {
    g_modes.clear();
    g_modes.reserve(16);
    if (!vidOnlyFullScreen) {
        for (int bpp : {8, 16, 32})
            for (const auto& s : kDefSize) {
                VIDMODE m;
                m.width = static_cast<std::uint32_t>(s[0]);
                m.height = static_cast<std::uint32_t>(s[1]);
                m.bpp = static_cast<std::uint8_t>(bpp);
                m.kind = VIDMODE_DIB;
                // The filter sees a mode before its color masks are filled in; CreateDIBSection
                // does that for the chosen mode.
                if (!vidModeFilter || vidModeFilter(m)) g_modes.push_back(m);
            }
    }
    // The order decides what vidSetMode picks, as it takes the first match: deeper color goes
    // before larger area, so an unfiltered list starts with 1024x768 at 32 bits.
    std::stable_sort(g_modes.begin(), g_modes.end(), [](const VIDMODE& a, const VIDMODE& b) {
        if (a.kind != b.kind) return a.kind > b.kind;
        if (a.bpp != b.bpp) return a.bpp > b.bpp;
        return std::uint64_t(a.width) * a.height > std::uint64_t(b.width) * b.height;
    });
}

// Zero in width, height or bpp means any value. A request for width 640 alone accepts both 640x400
// and 640x480 at every depth.
bool Matches(const VIDMODE& req, const VIDMODE& m) {
    const bool kind = req.kind == VIDMODE_ANY ||
                      (req.kind == VIDMODE_ANY_WINDOWED && m.kind == VIDMODE_DIB) ||
                      (req.kind == VIDMODE_ANY_FULLSCREEN && m.kind == VIDMODE_DDRAW) || req.kind == m.kind;
    if (!kind) return false;
    if (req.hardware == 1 && !m.hardware) return false;
    if (req.width && req.width != m.width) return false;
    if (req.height && req.height != m.height) return false;
    if (req.bpp && req.bpp != m.bpp) return false;
    if (req.maskFlag &&
        (req.redMask != m.redMask || req.greenMask != m.greenMask || req.blueMask != m.blueMask))
        return false;
    return true;
}

// Finds the lowest set bit and the length of the unbroken run from there: 0x07E0 gives pos 5 and
// size 6.
void MaskShape(std::uint32_t mask, int& pos, int& size) {
    pos = 0;
    size = 0;
    // Without this the search for a set bit would never find one and would shift past the width of
    // the type.
    if (!mask) return;
    while (!(mask & (1u << pos)))
        ++pos;
    // The bound of 32 keeps the shift valid for a mask that reaches the top bit.
    while (pos + size < 32 && (mask & (1u << (pos + size))))
        ++size;
}

// Reads VideoBPP and VideoHwModeCur, so both must be set before the call. At 8 bits or less the
// pixels have no color masks and all values become 0.
void DerivePixelFormat() {
    if (VideoBPP <= 8) {
        VideoRMask = VideoGMask = VideoBMask = 0;
        VideoRPos = VideoGPos = VideoBPos = VideoRSize = VideoGSize = VideoBSize = VideoRGBSize = 0;
        return;
    }
    VideoRMask = VideoHwModeCur.redMask;
    VideoGMask = VideoHwModeCur.greenMask;
    VideoBMask = VideoHwModeCur.blueMask;
    MaskShape(VideoRMask, VideoRPos, VideoRSize);
    MaskShape(VideoGMask, VideoGPos, VideoGSize);
    MaskShape(VideoBMask, VideoBPos, VideoBSize);
    // Packs the three sizes as hex digits: 5, 6 and 5 bits give 1280 + 96 + 5 = 1381, which is
    // 0x565.
    VideoRGBSize = VideoRSize * 256 + VideoGSize * 16 + VideoBSize;
}

// Writes the color masks into m, so the caller must copy m to VideoHwModeCur only afterwards.
void CreateDIBSection(VIDMODE& m) {
    if (m.bpp == 16) {
        m.redMask = 0xF800;
        m.greenMask = 0x07E0;
        m.blueMask = 0x001F;
    } else if (m.bpp == 32) {
        m.redMask = 0xFF0000;
        m.greenMask = 0xFF00;
        m.blueMask = 0xFF;
    }
    // Rounds the row up to a multiple of four pixels, so 1022 becomes 1024. Callers must step rows
    // by the pitch, which is 2560 bytes for 640 pixels at 32 bits.
    const std::size_t width = (static_cast<std::size_t>(m.width) + 3) & ~std::size_t(3);
    g_dibPitch = static_cast<int>(width * (m.bpp / 8));
    // Surfaces lie below one another in a single buffer; a count of 0 is taken as 1.
    const std::size_t rows = static_cast<std::size_t>(m.height) * (m.surfaces ? m.surfaces : 1);
    try {
        g_dib.assign(static_cast<std::size_t>(g_dibPitch) * rows, 0);
    } catch (...) {
        sysHardExit("Could not create DIBSection");
        return;
    }
    g_display = true;
}

} // namespace

const char* vidGetKindName(int kind) {
    switch (kind) {
    case VIDMODE_ANY:
        return "Any compatible mode";
    case VIDMODE_ANY_WINDOWED:
        return "Any windowed mode";
    case VIDMODE_ANY_FULLSCREEN:
        return "Any fullscreen mode";
    case VIDMODE_DIB:
        return "Window (DIB)";
    case VIDMODE_DDRAW:
        return "DirectDraw";
    default:
        return "";
    }
}

int vidSetModeEx(const VIDEO_INFO& info) {
    vidOnlyFullScreen = info.onlyFullScreen;
    vidHideMenu = info.hideMenu;
    vidDisableMenuKeys = info.disableMenuKeys;
    vidDisableAltEnter = info.disableAltEnter;
    vidAllowReboot = info.allowReboot;
    vidAllowMinimizeWindow = info.allowMinimizeWindow;
    vidShowBitDepths = info.showBitDepths;
    vidEnableBitDepths = info.enableBitDepths;
    vidWindowStretch = info.windowStretch;
    vidFreeStretch = info.windowStretch == 1 ? 1 : 0;
    vidToggle = info.toggle;
    vidModeFilter = info.modeFilter;
    winSetVideoMode = info.setVideoMode;
    // Comes after the assignments because it reads vidOnlyFullScreen and vidModeFilter.
    BuildModeList();
    winCalcSizes();
    winResizeMainWindow();
    return 1;
}

// Copies up to capacity matches and returns their number. A null request accepts every mode, and a
// null out only counts, still no further than capacity.
int vidGetModeList(const VIDMODE* request, VIDMODE* out, int capacity) {
    BuildModeList();
    int n = 0;
    for (const VIDMODE& m : g_modes) {
        if (n >= capacity) break;
        if (request && !Matches(*request, m)) continue;
        if (out) out[n] = m;
        ++n;
    }
    return n;
}

int vidGetNumModes() {
    BuildModeList();
    return static_cast<int>(g_modes.size());
}

int vidSetMode(const VIDMODE& request) {
    vidBusyMode |= VID_BUSY_MODECHANGE;
    VIDMODE chosen;
    // Looking for a match before anything is closed means a request that fits nothing returns 0
    // with the current display untouched.
    if (vidGetModeList(&request, &chosen, 1) != 1) {
        vidBusyMode &= ~VID_BUSY_MODECHANGE;
        return 0;
    }
    if (request.hardware == 0) {
        chosen.surfaces = 1;
        chosen.backBuffers = chosen.kind == VIDMODE_DDRAW ? 2 : 0;
    } else {
        chosen.surfaces = request.surfaces;
        chosen.backBuffers = request.backBuffers;
    }
    VideoW = static_cast<int>(request.width);
    VideoH = static_cast<int>(request.height);
    VideoBPP = request.bpp;
    VideoModeCur = request;
    // Compared before VideoHwModeCur is overwritten below.
    const bool sameKind = VideoHwModeCur.kind == chosen.kind;
    vidCloseDisplay(sameKind ? 1 : 0);
    if (chosen.kind == VIDMODE_DIB) {
        CreateDIBSection(chosen);
        VideoHwModeCur = chosen;
        winResizeMainWindow();
        sysSetWindowMode(0, 1);
    } else {
        VideoHwModeCur = chosen;
    }
    DerivePixelFormat();
    SetForegroundWindowEx(hWndApp);
    vidBusyMode &= ~VID_BUSY_MODECHANGE;
    return 1;
}

// The flag stops a nested call from closing twice, and without a display there is nothing to do.
// Pointers from vidGetDIBBits are invalid afterwards.
void vidCloseDisplay(int) {
    if ((vidBusyMode & VID_BUSY_CLOSING) || !g_display) return;
    vidBusyMode |= VID_BUSY_CLOSING;
    g_dib.clear();
    // clear alone would keep the memory reserved.
    g_dib.shrink_to_fit();
    g_dibPitch = 0;
    g_display = false;
    vidBusyMode &= ~VID_BUSY_CLOSING;
}

// With wait set, the call returns only once the window is no longer minimized or is gone, or a
// restore or quit message arrives; it sleeps 2 ms whenever no message is there.
void vidMinimize(int wait) {
    if (!hWndApp) return;
    vidBusyMode |= VID_BUSY_MINIMIZE;
    win32::ShowAppWindow(hWndApp, win32::WindowShow::Minimize);
    vidBusyMode &= ~VID_BUSY_MINIMIZE;
    if (wait) {
        // until the window is restored (or gone); messages meanwhile are left queued
        while (hWndApp && win32::IsAppWindow(hWndApp) && win32::IsWindowMinimized(hWndApp)) {
            win32::MSG msg;
            if (!win32::PeekMessage(&msg, hWndApp, true))
                win32::Sleep(2);
            else if (msg.message == win32::WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == win32::SC_RESTORE)
                break;
            else if (msg.message == win32::WM_QUIT)
                break;
        }
        vidBusyMode |= VID_BUSY_RESTORE;
        vidBusyMode &= ~VID_BUSY_RESTORE;
    }
}

bool vidLostFocus() {
    return false;
}

// The pitch is written even without a display and is 0 then, while the returned pointer is null.
const void* vidGetDIBBits(int* pitch) {
    if (pitch) *pitch = g_dibPitch;
    return g_display ? g_dib.data() : nullptr;
}

void vidReset() {
    vidCloseDisplay(0);
    VideoModeCur = VIDMODE();
    VideoHwModeCur = NoMode();
    VideoW = VideoH = VideoBPP = 0;
    // With VideoBPP now 0 this clears the masks, positions and sizes.
    DerivePixelFormat();
    vidBusyMode = 0;
    vidResetFrames();
}
