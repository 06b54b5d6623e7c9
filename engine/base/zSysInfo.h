#pragma once
// zCSystemInfo: what the machine offers, as the game's performance presets weigh it: the
// processor's speed and vendor, the physical memory, the operating system and the texture
// memory of the graphics device. A fresh object holds the defaults of a modest machine; each
// value stays at its default when its query fails. Created for one use on the main thread.
#include "engine/base/zstring.h"

#include <cstdint>

class zCSystemInfo {
public:
    // Defaults: 555 MHz, 0x7B00000 bytes of memory, 0x2100000 bytes of texture memory.
    zCSystemInfo() = default;
    virtual ~zCSystemInfo() = default;

    // Fills memory, processor, operating system and texture memory from the system. A failed
    // processor or memory query logs a fault (once per process) and keeps the default.
    virtual void AnalyseNow();

    std::uint32_t cpuMHz = 555;
    zSTRING cpuVendor;
    std::uint64_t memTotalBytes = 0x7B00000;
    std::uint64_t memAvailBytes = 0x7B00000;
    zSTRING osName;
    std::uint64_t texMemBytes = 0x2100000;

protected:
    // The queries AnalyseNow makes; false when the value is unknown. Overridden by tests and by
    // the game's information, which asks the renderer for the texture memory.
    virtual bool QueryMemory(std::uint64_t& total, std::uint64_t& avail);
    virtual bool QueryProcessor(std::uint32_t& mhz, zSTRING& vendor);
    virtual bool QueryOperatingSystem(zSTRING& name);
    virtual bool QueryTextureMemory(std::uint64_t& /*bytes*/) { return false; }
    // Forgets that the query faults were logged (tests).
    static void S_ResetFaultsLogged();
};
