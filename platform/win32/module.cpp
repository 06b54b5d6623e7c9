#include "platform/win32/module.h"

#include <unistd.h>

namespace win32 {

std::string GetModuleFileName(std::size_t maxLength) {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string s(path, static_cast<std::size_t>(n));
    // a cut path would name another directory
    if (s.size() > maxLength) return std::string();
    return s;
}

} // namespace win32
