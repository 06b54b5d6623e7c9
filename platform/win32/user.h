#pragma once
// Stand-in for the user-name query: the login name of the process's user, as the environment
// gives it. Thread-safe.

#include <string>

namespace win32 {

// "" when the environment names no user. The text is as given: callers that put it into a
// file name or a text line clean it themselves.
std::string GetUserName();

} // namespace win32
