#pragma once
// Stand-in for writing files that must survive a crash or a power cut (the Win32 side writes,
// then FlushFileBuffers, then closes): every step is checked, and the data and the directory
// entry reach the disk before a caller renames a file over an older one. Thread-safe, except
// the fault injection of the tests.

#include <cstddef>
#include <string>

namespace win32 {

// Creates or truncates the host file, writes the bytes, flushes them to the disk and closes
// it; false when any of these fails (the file may then hold anything).
bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size);
// Flushes what was written to a closed host file to the disk; false when that fails.
bool FlushFile(const std::string& hostPath);
// Flushes the entries of a host directory (a rename in it) to the disk; false when that fails.
bool FlushDirectory(const std::string& hostDir);

// The error number (errno's) of the last step of this thread that failed; EIO for one the
// tests made fail.
int LastDiskError();

// Tests: makes the next step of that kind fail as a full or broken disk would.
enum class DiskStep { None, Write, Flush, Close };
void FailNextDiskStep(DiskStep step);

} // namespace win32
