/*
 * Asks the win32 wrappers for memory, processor and operating system and keeps the answers in the
 * object's public fields. AnalyseNow runs the queries in turn into locals and copies each result
 * only on success, so a failed one leaves its field untouched. The two logging flags belong to the
 * process, not the object, so a later object stays silent about a fault already reported.
 */
#include "engine/base/zSysInfo.h"

#include "engine/base/zError.h"
#include "platform/win32/memstatus.h"
#include "platform/win32/settings.h"
#include "platform/win32/sysinfo.h"

namespace {

const char* const kCpuKey = "Hardware\\Description\\System\\CentralProcessor\\0";
// the presets are recomputed from every options page; a machine that cannot tell says so once
bool g_cpuFaultLogged = false;
bool g_memFaultLogged = false;

} // namespace

void zCSystemInfo::S_ResetFaultsLogged() {
    g_cpuFaultLogged = false;
    g_memFaultLogged = false;
}

bool zCSystemInfo::QueryMemory(std::uint64_t& total, std::uint64_t& avail) {
    win32::MemoryStatus status;
    // A total of zero counts as failure too; both outputs are written only past this test.
    if (!win32::GlobalMemoryStatus(status) || status.totalPhys == 0) return false;
    total = status.totalPhys;
    avail = status.availPhys;
    return true;
}

bool zCSystemInfo::QueryProcessor(std::uint32_t& mhz, zSTRING& vendor) {
    if (!win32::RegKeyExists(kCpuKey)) return false;
    std::uint32_t value = 0;
    if (!win32::RegQueryValueDword(kCpuKey, "~MHz", value) || value == 0) return false;
    mhz = value;
    std::string name;
    // The vendor is optional: without it the query still succeeds on the speed alone and leaves
    // the caller's string as it was.
    if (win32::RegQueryValueString(kCpuKey, "VendorIdentifier", name)) vendor = zSTRING(name.c_str());
    return true;
}

bool zCSystemInfo::QueryOperatingSystem(zSTRING& name) {
    win32::OSVERSIONINFO info;
    if (!win32::GetVersionEx(&info)) return false;
    // Platform NT with version 5.1 gives "Windows NT 5.1".
    name = zSTRING(info.platformId == win32::VER_PLATFORM_WIN32_NT ? "Windows NT " : "Windows ") +
           zSTRING(static_cast<int>(info.majorVersion)) + "." + zSTRING(static_cast<int>(info.minorVersion));
    return true;
}

void zCSystemInfo::AnalyseNow() {
    std::uint64_t total = 0, avail = 0;
    if (QueryMemory(total, avail)) {
        memTotalBytes = total;
        memAvailBytes = avail;
    } else if (!g_memFaultLogged) {
        g_memFaultLogged = true;
        zERR_FAULT("B: SYS: Failed to analyse memory");
    }
    std::uint32_t mhz = 0;
    zSTRING vendor;
    if (QueryProcessor(mhz, vendor)) {
        cpuMHz = mhz;
        cpuVendor = vendor;
    } else if (!g_cpuFaultLogged) {
        g_cpuFaultLogged = true;
        zERR_FAULT("B: SYS: Failed to analyse CPU");
    }
    zSTRING os;
    // Unlike memory and processor, a failure here or below is not logged.
    if (QueryOperatingSystem(os)) osName = os;
    std::uint64_t tex = 0;
    if (QueryTextureMemory(tex)) texMemBytes = tex;
}
