#pragma once
// SDL side of the window layer, for the other stand-ins in platform/ only (the Direct3D layer needs
// the SDL window to make its OpenGL context). Engine code includes window.h instead.
#include "platform/win32/window.h"
#include <SDL.h>

#include <vector>

namespace win32 {

// OpenGL pixel format a window's native surface carries (bits per channel and buffer).
struct WindowGLConfig {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 0;
    int depth = 24;
    int stencil = 0;
    bool operator==(const WindowGLConfig&) const = default;
};

// Starts SDL's video subsystem once per process (main thread). False with the reason in
// GetLastWindowError when no video driver is usable.
bool EnsureSdlVideo();

// The SDL window behind a handle (null for a stale handle), and the handle of an SDL window id.
SDL_Window* GetSdlWindow(HWND window);
HWND WindowFromSdlId(uint32_t id);
// The live windows, oldest first.
std::vector<HWND> LiveWindows();

// Sets SDL's OpenGL attributes to the config (2.1 compatibility profile, double-buffered) and makes
// the window's native surface carry it, re-creating the native window when its format differs (the
// handle stays the same). On failure the old native window is kept and false returned.
bool PrepareWindowForGL(HWND window, const WindowGLConfig& config);

} // namespace win32
