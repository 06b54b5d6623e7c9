#include "platform/win32/msgbox.h"

#include <cstdio>
#include <mutex>

namespace win32 {

namespace {
std::mutex g_lock;
MessageBoxHandler g_handler;
} // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned int type) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
    }
    if (handler) return handler(text, caption, type);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // no one to ask: the first button of the box
    return (type & 0xF) == MB_RETRYCANCEL ? IDRETRY : IDOK;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

} // namespace win32
