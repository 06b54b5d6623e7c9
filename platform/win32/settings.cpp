/*
 * Answers registry-style reads from a text file of sections and, for one processor key, from
 * /proc/cpuinfo. The string query asks the settings file first through Lookup and turns to the
 * processor values only when that finds nothing; the number query parses what the string query
 * returned. Files are opened and scanned anew for each query, so an edit shows at the next read.
 * The one piece of shared state is the path override, and its mutex is released before a file is
 * read.
 */
#include "platform/win32/settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace win32 {

namespace {

std::mutex g_lock;
std::string g_file;

// Written in the form KeyOf produces (upper case, backslashes, no outer separators) because it is
// compared with KeyOf's result directly; any other spelling would never match.
const char kCpuKey[] = "HARDWARE\\DESCRIPTION\\SYSTEM\\CENTRALPROCESSOR\\0";

// Changes ASCII letters only, whatever the locale; the bytes of UTF-8 text pass through.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Strips "\r" too, so files with Windows line ends read the same. Text of blanks alone gives an
// empty string.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "/" and "\" both separate; no leading or trailing separators; upper case.
std::string KeyOf(const std::string& key) {
    // "/Software/Game/" and "software\game" both become "SOFTWARE\GAME".
    std::string k;
    for (char c : key)
        k += (c == '/') ? '\\' : c;
    while (!k.empty() && k.front() == '\\')
        k.erase(k.begin());
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return Upper(k);
}

std::string DefaultFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset. Without HOME the path starts at the
    // current directory.
    if (xdg && *xdg) return std::string(xdg) + "/korvad/settings.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/korvad/settings.ini";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty text, so callers find no entries instead of
    // getting an error.
    if (!in) return std::string();
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds key/name in the settings file; keyOnly: only whether the key has a section.
bool Lookup(const std::string& key, const std::string& name, std::string* value, bool keyOnly) {
    std::string file;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // DefaultFile is called directly, since GetSettingsFile would lock the same non-recursive
        // mutex a second time.
        file = g_file.empty() ? DefaultFile() : g_file;
    }
    std::istringstream in(ReadAll(file));
    std::string line, want = KeyOf(key), wantName = Upper(name);
    bool inKey = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            // Worked out again at each header, so a key whose section appears twice is searched in
            // both places.
            inKey = KeyOf(t.substr(1, t.size() - 2)) == want;
            if (inKey && keyOnly) return true;
            continue;
        }
        if (!inKey || keyOnly) continue;
        // Splits at the first '=', so a value may hold more of them: "args=a=b" gives "a=b". Of
        // duplicate names the first in the file wins.
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        if (Upper(Trim(t.substr(0, eq))) == wantName) {
            if (value) *value = Trim(t.substr(eq + 1));
            return true;
        }
    }
    return false;
}

bool CpuValue(const std::string& name, std::string& value) {
    std::string vendor, model;
    std::uint32_t mhz = 0;
    if (!ParseCpuInfo(ReadAll("/proc/cpuinfo"), vendor, mhz, model)) return false;
    std::string n = Upper(name);
    if (n == "~MHZ")
        value = std::to_string(mhz);
    else if (n == "VENDORIDENTIFIER")
        value = vendor;
    else if (n == "PROCESSORNAMESTRING")
        value = model;
    else
        return false;
    return true;
}

} // namespace

void SetSettingsFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_file = path;
}

std::string GetSettingsFile() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_file.empty() ? DefaultFile() : g_file;
}

bool ParseCpuInfo(const std::string& text, std::string& vendor, std::uint32_t& mhz, std::string& model) {
    std::istringstream in(text);
    std::string line;
    bool haveVendor = false, haveMhz = false, haveModel = false;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (haveVendor) break; // first processor only
            continue;
        }
        std::string key = Trim(line.substr(0, colon));
        std::string val = Trim(line.substr(colon + 1));
        if (key == "vendor_id" && !haveVendor) {
            vendor = val;
            haveVendor = true;
        } else if (key == "cpu MHz" && !haveMhz) {
            // Rounds to the nearest whole number: "2893.437" gives 2893 and "2893.5" gives 2894.
            mhz = static_cast<std::uint32_t>(std::strtod(val.c_str(), nullptr) + 0.5);
            haveMhz = true;
        } else if (key == "model name" && !haveModel) {
            model = val;
            haveModel = true;
        }
    }
    // A missing clock line gives 0, while vendor and model keep the caller's text when their lines
    // are missing.
    if (!haveMhz) mhz = 0;
    return haveVendor;
}

bool RegKeyExists(const std::string& key) {
    if (KeyOf(key) == kCpuKey) {
        std::string vendor, model;
        std::uint32_t mhz;
        return ParseCpuInfo(ReadAll("/proc/cpuinfo"), vendor, mhz, model);
    }
    return Lookup(key, "", nullptr, true);
}

bool RegQueryValueString(const std::string& key, const std::string& name, std::string& value) {
    // a value in the settings file wins over the system's answer
    if (Lookup(key, name, &value, false)) return true;
    if (KeyOf(key) == kCpuKey) return CpuValue(name, value);
    return false;
}

bool RegQueryValueDword(const std::string& key, const std::string& name, std::uint32_t& value) {
    std::string text;
    if (!RegQueryValueString(key, name, text) || text.empty()) return false;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "16" and "0x10" both give 16, and a leading 0 alone
    // means octal.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (end == text.c_str()) return false;
    // Text after the digits is ignored and the low 32 bits are kept, so "-1" gives 4294967295.
    value = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace win32
