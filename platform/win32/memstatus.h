#pragma once
// Stand-in for the Win32 memory status, read from /proc/meminfo. Byte counts are 64-bit here.

#include <cstdint>
#include <string>

namespace win32 {

struct MemoryStatus {
    std::uint32_t memoryLoad = 0; // percent of physical memory in use
    std::uint64_t totalPhys = 0;  // bytes
    std::uint64_t availPhys = 0;
    std::uint64_t totalPageFile = 0; // swap
    std::uint64_t availPageFile = 0;
    std::uint64_t totalVirtual = 0; // physical + swap, what the process can get at most
    std::uint64_t availVirtual = 0;
};

// Fills status from the system; false (status zeroed) when /proc/meminfo cannot be read.
bool GlobalMemoryStatus(MemoryStatus& status);
// The same from the text of a meminfo file; false when it has no MemTotal line.
bool ParseMemInfo(const std::string& text, MemoryStatus& status);

} // namespace win32
