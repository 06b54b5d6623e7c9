#pragma once
// The file-name wildcard shared by the volumes and the engine's file layer, so both match a
// pattern the same way.

#include <string_view>

namespace vdfs {

// Windows-style wildcard ("*" any run, "?" one character) over texts the caller has already
// upper-cased; "*.*" matches every name, also one without a dot. Pure; any thread.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace vdfs
