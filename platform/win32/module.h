#pragma once
// Stand-in for the module file name query: the full path of the running program file, as the
// process sees it. Thread-safe.

#include <string>

namespace win32 {

// The program file's full path ("/" separators); "" when it cannot be found or is longer than
// maxLength characters.
std::string GetModuleFileName(std::size_t maxLength = 260);

} // namespace win32
