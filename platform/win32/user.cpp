/*
 * Reads USER and, when that is unset or empty, LOGNAME, on each call.
 */
#include "platform/win32/user.h"

#include <cstdlib>

namespace win32 {

std::string GetUserName() {
    const char* user = std::getenv("USER");
    if (!user || !*user) user = std::getenv("LOGNAME");
    return user ? std::string(user) : std::string();
}

} // namespace win32
