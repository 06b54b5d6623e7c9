/*
 * Takes the system's memory figures from meminfo text, one "key: number" line at a time, and turns
 * them into byte counts and a load percentage. Opening the file is kept apart from the parsing, so
 * the parser works on whatever text it is handed. Both paths clear the result before anything can
 * fail.
 */
#include "platform/win32/memstatus.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace win32 {

bool ParseMemInfo(const std::string& text, MemoryStatus& status) {
    status = MemoryStatus{};
    std::istringstream in(text);
    std::string line;
    std::uint64_t total = 0, avail = 0, free = 0, swapTotal = 0, swapFree = 0;
    bool haveTotal = false, haveAvail = false;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        // values are in kB
        std::uint64_t kb = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
        std::uint64_t bytes = kb * 1024;
        if (key == "MemTotal") {
            total = bytes;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            avail = bytes;
            haveAvail = true;
        } else if (key == "MemFree") {
            free = bytes;
        } else if (key == "SwapTotal") {
            swapTotal = bytes;
        } else if (key == "SwapFree") {
            swapFree = bytes;
        }
    }
    // status was zeroed on entry and is filled only below, so a failed parse leaves zeros and not
    // half the figures.
    if (!haveTotal) return false;
    if (!haveAvail) avail = free; // kernels before 3.14
    // The load subtracts avail from total in unsigned arithmetic; a larger avail would wrap round
    // to a huge number.
    if (avail > total) avail = total;
    if (swapFree > swapTotal) swapFree = swapTotal;
    status.totalPhys = total;
    status.availPhys = avail;
    status.totalPageFile = swapTotal;
    status.availPageFile = swapFree;
    status.totalVirtual = total + swapTotal;
    status.availVirtual = avail + swapFree;
    // Rounded down: total 8000 and avail 2000 give 6000 * 100 / 8000 = 75. A zero total gives 0
    // instead of a division by zero.
    status.memoryLoad = total ? static_cast<std::uint32_t>((total - avail) * 100 / total) : 0;
    return true;
}

bool GlobalMemoryStatus(MemoryStatus& status) {
    std::ifstream in("/proc/meminfo");
    if (!in) {
        status = MemoryStatus{};
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseMemInfo(text.str(), status);
}

} // namespace win32
