/*
 * Shows one picture in a borderless SDL window whose pointer also serves as the flag that a splash
 * is open. ShowSplash closes an earlier window, opens a new one and copies the pixels once;
 * RemoveSplash destroys it and clears the pointer, so repeated calls do nothing.
 */
#include "platform/win32/splash.h"
#include "platform/win32/window_sdl.h"

#include <SDL.h>

namespace win32 {

namespace {

SDL_Window* g_splash = nullptr;

} // namespace

bool ShowSplash(const Pixmap& p) {
    RemoveSplash();
    if (p.width <= 0 || p.height <= 0) return false;
    if (!EnsureSdlVideo()) return false;
    g_splash = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, p.width, p.height,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
    if (!g_splash) return false;
    // Has to come before SDL_GetWindowSurface, which decides there how the surface is presented.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Surface* surface = SDL_GetWindowSurface(g_splash)) {
        // Source rows are width * 4 bytes apart. A failed copy still leaves the window open and
        // counts as shown.
        if (SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGB888, p.pixels.data(), p.width * 4,
                              surface->format->format, surface->pixels, surface->pitch) == 0)
            SDL_UpdateWindowSurface(g_splash);
    }
    return true;
}

void RemoveSplash() {
    if (!g_splash) return;
    SDL_DestroyWindow(g_splash);
    g_splash = nullptr;
}

bool IsSplashShown() {
    return g_splash != nullptr;
}

bool GetSplashRect(RECT* rect) {
    if (!g_splash || !rect) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(g_splash, &x, &y);
    SDL_GetWindowSize(g_splash, &w, &h);
    *rect = RECT{x, y, x + w, y + h};
    return true;
}

} // namespace win32
