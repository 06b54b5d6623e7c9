#include "platform/win32/clipboard.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace win32 {
namespace {
std::mutex g_lock;
std::string g_text;
bool g_has = false;

// Written aside and renamed, so a reader never sees half a text.
void Mirror(const std::string& text) {
    const char* path = std::getenv("KORVAD_CLIPBOARD_FILE");
    if (!path || !*path) return;
    std::string aside = std::string(path) + ".part";
    std::FILE* f = std::fopen(aside.c_str(), "wb");
    if (!f) return;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::rename(aside.c_str(), path);
}
} // namespace

bool SetClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_text = text;
    g_has = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
    Mirror(text);
    return true;
}

bool GetClipboardText(std::string& text) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* s = SDL_GetClipboardText();
        if (s) {
            text = s;
            SDL_free(s);
            return true;
        }
    }
    if (!g_has) return false;
    text = g_text;
    return true;
}

} // namespace win32
