#pragma once
// Stand-in for the registry values the engine reads: a small settings file of "[key path]"
// lines with "name=value" lines below them (key paths and names without regard to case), and
// the processor key "Hardware\Description\System\CentralProcessor\0" ("~MHz",
// "VendorIdentifier", "ProcessorNameString") taken from /proc/cpuinfo. Thread-safe.

#include <cstdint>
#include <string>

namespace win32 {

// The settings file; empty restores the default ($XDG_CONFIG_HOME or ~/.config, then
// "korvad/settings.ini").
void SetSettingsFile(const std::string& path);
std::string GetSettingsFile();

// Whether the key opens (the processor key opens when /proc/cpuinfo is readable).
bool RegKeyExists(const std::string& key);
bool RegQueryValueString(const std::string& key, const std::string& name, std::string& value);
// A decimal or 0x-hex value.
bool RegQueryValueDword(const std::string& key, const std::string& name, std::uint32_t& value);

// The processor values from the text of a cpuinfo file; false without a "vendor_id" line.
bool ParseCpuInfo(const std::string& text, std::string& vendor, std::uint32_t& mhz, std::string& model);

} // namespace win32
