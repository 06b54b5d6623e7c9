#pragma once
// Stand-in for the clipboard: plain text through SDL when a video driver is up, else kept in the
// process. When the environment names a file in KORVAD_CLIPBOARD_FILE, every text put on the
// clipboard is also written there (replacing it), so that what a process that has ended put on
// the clipboard can still be read (tests, headless runs). Thread-safe.
#include <string>

namespace win32 {

// Replaces the clipboard's text; false when nothing could hold it.
bool SetClipboardText(const std::string& text);
// The clipboard's text; false when it holds none.
bool GetClipboardText(std::string& text);

} // namespace win32
