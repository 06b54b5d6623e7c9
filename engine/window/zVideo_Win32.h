#pragma once
// The window layer's display part: the sorted list of window modes, switching the main window to
// a mode, the pixel-format globals that the 2D graphics read, and the frame-rate counter the
// renderer feeds. Only the window kind backed by a memory bitmap (DIB window) exists; the
// exclusive full-screen kind is the renderer's own. Main thread, except vidSetFrameReady and
// vidGetFPSRate, which are safe from the render thread too.
#include <cstdint>

enum : std::uint8_t {
    VIDMODE_ANY = 0,
    VIDMODE_ANY_WINDOWED = 1,
    VIDMODE_ANY_FULLSCREEN = 2,
    VIDMODE_DIB = 4,
    VIDMODE_DDRAW = 5,
    VIDMODE_NONE = 0xFF, // no mode set yet
};

struct VIDMODE {
    std::uint32_t marker = 0;
    std::uint32_t width = 0; // 0 in a request: any
    std::uint32_t height = 0;
    std::uint8_t bpp = 0; // 0 in a request: any
    std::uint32_t maskFlag = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint8_t kind = VIDMODE_ANY;
    std::uint8_t hardware = 0;
    std::uint8_t backBuffers = 0;
    std::uint8_t surfaces = 0;
    std::uint8_t reserved[24] = {};
};

typedef void (*zTVidToggleFunc)();
typedef int (*zTVidModeFilter)(const VIDMODE& mode);
typedef void (*zTVidSetModeFunc)(const VIDMODE& mode);

struct VIDEO_INFO {
    std::int32_t onlyFullScreen = 0;
    std::int32_t hideMenu = 0;
    std::int32_t disableMenuKeys = 0;
    std::int32_t disableAltEnter = 0;
    std::int32_t allowReboot = 0;
    std::int32_t allowMinimizeWindow = 0;
    std::int32_t showBitDepths = 0;
    std::int32_t enableBitDepths = 0;
    std::int32_t windowStretch = 0; // 0 fixed, 1 free, 2 and 3 whole multiples, 4 free, reported
    zTVidToggleFunc toggle = nullptr;
    zTVidModeFilter modeFilter = nullptr;
    zTVidSetModeFunc setVideoMode = nullptr;
};

// The installed VIDEO_INFO's words.
extern int vidOnlyFullScreen, vidHideMenu, vidDisableMenuKeys, vidDisableAltEnter, vidAllowReboot;
extern int vidAllowMinimizeWindow, vidShowBitDepths, vidEnableBitDepths, vidWindowStretch, vidFreeStretch;
extern zTVidModeFilter vidModeFilter;
extern zTVidSetModeFunc winSetVideoMode;

// The requested mode, the mode chosen for it (kind VIDMODE_NONE at start), the window-size mode.
extern VIDMODE VideoModeCur, VideoHwModeCur;
extern int VideoW, VideoH, VideoBPP;
// Pixel format of the current mode (all zero at 8 bits); RGBSize 0x565 or 0x888.
extern std::uint32_t VideoRMask, VideoGMask, VideoBMask;
extern int VideoRPos, VideoGPos, VideoBPos, VideoRSize, VideoGSize, VideoBSize, VideoRGBSize;

enum : int { VID_BUSY_MINIMIZE = 1, VID_BUSY_RESTORE = 2, VID_BUSY_MODECHANGE = 4, VID_BUSY_CLOSING = 8 };
extern int vidBusyMode;

// The names of the display kinds ("Window (DIB)" ...); "" for an unknown kind.
const char* vidGetKindName(int kind);

// Installs the behaviour, rebuilds the mode list, recomputes the frames and resizes the window.
int vidSetModeEx(const VIDEO_INFO& info);
// Copies the modes that match the request (null: all) in list order; returns how many.
int vidGetModeList(const VIDMODE* request, VIDMODE* out, int capacity);
int vidGetNumModes();
// 1 when a mode was set, 0 when none matched.
int vidSetMode(const VIDMODE& request);
// Releases the current display (resizing: a mode of the same kind follows).
void vidCloseDisplay(int resizing);
void vidMinimize(int wait);
bool vidLostFocus();
// The memory bitmap of the current DIB mode (null without one): rows top-down, pitch in bytes.
const void* vidGetDIBBits(int* pitch);

// Records a frame (the renderer calls it at the start of each frame). Any thread.
void vidSetFrameReady();
// Frames in the last second, at most 256. Any thread.
int vidGetFPSRate();
// The clock of the frame counter (tests inject one); null restores sysGetTime. Main thread.
using zTVidClock = std::uint32_t (*)();
void vidSetClock(zTVidClock clock);
// Forgets the recorded frames (tests); vidReset also the mode state.
void vidResetFrames();
void vidReset();
