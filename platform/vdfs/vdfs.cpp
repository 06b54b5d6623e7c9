/*
 * Presents the ZIP volumes of one directory as a single read-only file tree with case-insensitive
 * names, and serves file reads and name searches through numbered handles. vdf_initall opens the
 * volumes in sorted order and indexes their entries into g_files and g_dirs, which the lookups
 * then use. vdf_fopen unpacks a whole entry into memory, so later reads and seeks touch only that
 * copy and not the archive. g_lock guards the shared tables, while each volume has its own lock
 * for its zip_t. Both vdf_initall and vdf_exitall drop all open handles.
 */
#include "platform/vdfs/vdfs.h"
#include "platform/vdfs/wildcard.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// 1,073,741,824 bytes; ReadEntry refuses a larger entry before it opens it.
constexpr long long kMaxEntryBytes = 1ll << 30;

// Shared by g_volumes, the index entries and a vdf_fopen in progress; the archive closes when the
// last of them lets go. zip_discard closes it without writing anything back.
struct Volume {
    std::string path;
    zip_t* zip = nullptr;
    std::mutex lock; // a zip_t is not thread-safe
    ~Volume() {
        if (zip) zip_discard(zip);
    }
};

struct Entry {
    std::shared_ptr<Volume> volume;
    zip_uint64_t index = 0;
    std::string spelled; // "DIR/Sub/Name.ext" as in the volume
    long long size = 0;
    long long time = 0;
};

// A whole unpacked file. pos stays within 0..data.size(): vdf_fseek clamps it and vdf_fread moves
// it by no more than what is left.
struct OpenFile {
    std::vector<unsigned char> data;
    long pos = 0;
};

// The matches as they stood when the search was opened; next is the index of the item to hand out.
struct Find {
    std::vector<vdf_finddata> items;
    std::size_t next = 0;
};

std::mutex g_lock;
std::vector<std::shared_ptr<Volume>> g_volumes;
std::map<std::string, Entry> g_files;      // upper-case key "DIR/SUB/NAME.EXT"
std::map<std::string, std::string> g_dirs; // upper-case key -> spelled
std::map<long, OpenFile> g_open;
std::map<long, Find> g_finds;
// Files and searches draw from the same counter, and closing the volumes does not reset it, so a
// handle kept from before a new vdf_initall does not match a newer one.
long g_nextHandle = 1;
std::string g_volumeDir;

// Each thread sees its own last failure. Apart from vdf_initall, a successful call leaves the
// earlier code and text in place.
thread_local long t_errorCode = 0;
thread_local std::string t_errorText;

enum : long {
    kErrNone = 0,
    kErrNotInit = 1,
    kErrNotFound = 2,
    kErrBadHandle = 3,
    kErrRead = 4,
    kErrTooBig = 5,
    kErrDir = 6
};

void SetError(long code, std::string text) {
    t_errorCode = code;
    t_errorText = std::move(text);
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 names, pass
// unchanged and so must match exactly.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperOf(const std::string& s) {
    std::string u(s);
    for (char& c : u)
        c = Upper(c);
    return u;
}

// Splits at "/" and "\", drops empty and "." parts. ".." goes one up (never above the root)
// unless `refuseDotDot`, which makes the name invalid.
bool Components(const char* name, std::vector<std::string>& out, bool refuseDotDot) {
    // Without refuseDotDot, "a//./b/../c" gives the parts a and c.
    out.clear();
    std::string cur;
    auto flush = [&]() -> bool {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            if (refuseDotDot) return false;
            if (!out.empty()) out.pop_back();
        } else {
            out.push_back(cur);
        }
        cur.clear();
        return true;
    };
    for (const char* p = name ? name : ""; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush()) return false;
        } else {
            cur += *p;
        }
    }
    // The last part has no separator after it, so it is still pending here.
    return flush();
}

// Joins the first n parts with "/"; n beyond the end takes them all.
std::string Join(const std::vector<std::string>& parts, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && i < parts.size(); ++i) {
        if (i) s += '/';
        s += parts[i];
    }
    return s;
}

// Gives the form used as map key: "dir\sub/../File.txt" becomes "DIR/FILE.TXT". A null name gives
// the empty key, which stands for the root.
std::string KeyOf(const char* name) {
    std::vector<std::string> parts;
    Components(name, parts, false);
    return UpperOf(Join(parts, parts.size()));
}

// A key without a slash lies in the root, whose key is the empty string.
std::string ParentOf(const std::string& key) {
    std::size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

std::string LastOf(const std::string& key) {
    std::size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

void Report(vdf_reportfn report, void* user, const std::string& text) {
    if (report) report(text.c_str(), user);
}

std::string ZipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

// The caller holds g_lock. A volume that vdf_fopen is still reading stays open until that read
// lets go of its entry.
void CloseAllLocked() {
    g_open.clear();
    g_finds.clear();
    g_files.clear();
    g_dirs.clear();
    g_volumes.clear();
    g_volumeDir.clear();
}

// Adds each leading path: for parts A, B, C and a count of 2 it adds "A" and "A/B". emplace keeps
// the first spelling when volumes differ in case.
void AddDirs(const std::vector<std::string>& parts, std::size_t count) {
    for (std::size_t i = 1; i <= count; ++i) {
        std::string spelled = Join(parts, i);
        g_dirs.emplace(UpperOf(spelled), spelled);
    }
}

// Runs under g_lock from vdf_initall. An entry that cannot be used is reported and skipped; the
// rest of the volume still counts.
void IndexVolume(const std::shared_ptr<Volume>& vol, vdf_reportfn report, void* user) {
    zip_int64_t n = zip_get_num_entries(vol->zip, 0);
    std::vector<std::string> parts;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(vol->zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            Report(report, user, vol->path + ": entry " + std::to_string(i) + " unreadable, skipped");
            continue;
        }
        std::string rawName = st.name;
        if (!Components(st.name, parts, true)) {
            Report(report, user, vol->path + ": entry \"" + rawName + "\" leaves the root, skipped");
            continue;
        }
        // Names such as "/" or "./" leave no parts and would otherwise get the root's empty key.
        if (parts.empty()) continue;
        // ZIP archives mark a directory by a trailing slash. Indexing these entries makes empty
        // directories visible too.
        bool isDir = !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\');
        if (isDir) {
            AddDirs(parts, parts.size());
            continue;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            Report(report, user, vol->path + ": entry \"" + rawName + "\" is encrypted, skipped");
            continue;
        }
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
            Report(report, user,
                   vol->path + ": entry \"" + rawName + "\" uses an unknown compression, skipped");
            continue;
        }
        // An archive need not hold entries for its directories, so the parents of each file are
        // added from its path.
        AddDirs(parts, parts.size() - 1);
        Entry e;
        e.volume = vol;
        e.index = static_cast<zip_uint64_t>(i);
        e.spelled = Join(parts, parts.size());
        // Without a recorded size the entry counts as 0 bytes, and ReadEntry then rejects it if it
        // does hold data.
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<long long>(st.size) : 0;
        e.time = (st.valid & ZIP_STAT_MTIME) ? static_cast<long long>(st.mtime) : 0;
        g_files[UpperOf(e.spelled)] = std::move(e); // a later volume overrides
    }
}

// Reads a whole entry, bounded by its declared size; false with the reason on any fault.
bool ReadEntry(const Entry& e, std::vector<unsigned char>& out, std::string& why) {
    if (e.size > kMaxEntryBytes) {
        why = "entry larger than 1 GiB";
        return false;
    }
    // Held for the whole read, since the zip_file_t works through the volume's zip_t. Reads from
    // different volumes can still run side by side.
    std::lock_guard<std::mutex> guard(e.volume->lock);
    zip_file_t* f = zip_fopen_index(e.volume->zip, e.index, 0);
    if (!f) {
        why = zip_strerror(e.volume->zip);
        return false;
    }
    out.clear();
    const std::size_t want = static_cast<std::size_t>(e.size);
    bool ok = true;
    while (out.size() < want) {
        // Grows the buffer by at most 1 MiB a step, so memory follows the bytes that really arrive
        // and not the declared size; 2.5 MiB takes steps of 1, 1 and 0.5.
        std::size_t chunk = std::min<std::size_t>(want - out.size(), 1 << 20);
        std::size_t at = out.size();
        out.resize(at + chunk);
        zip_int64_t got = zip_fread(f, out.data() + at, chunk);
        if (got < 0) {
            why = zip_file_strerror(f);
            ok = false;
            break;
        }
        // Cuts the buffer back to what was read; after a short read the loop goes on from there.
        out.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            why = "entry is truncated";
            ok = false;
            break;
        }
    }
    if (ok) {
        // reading past the end makes the library check the CRC
        unsigned char extra;
        zip_int64_t more = zip_fread(f, &extra, 1);
        if (more < 0) {
            why = zip_file_strerror(f);
            ok = false;
        } else if (more > 0) {
            why = "entry is longer than its recorded size";
            ok = false;
        }
    }
    zip_fclose(f);
    // A failed read hands back no partial data.
    if (!ok) out.clear();
    return ok;
}

// Copies at most size - 1 bytes and ends them with a nul: "ABCDE" into 4 bytes gives "ABC". A null
// buffer or a size below 1 writes nothing.
void CopyOut(char* dst, long size, const std::string& src) {
    if (!dst || size <= 0) return;
    std::size_t n = std::min<std::size_t>(src.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

} // namespace

// Returns the number of volumes opened, or -1 when the directory cannot be read. The report
// callback runs while g_lock is held, and the mutex is not recursive, so the callback must not
// call back into functions that take it.
long vdf_initall(const char* volumeDir, vdf_reportfn report, void* user) {
    namespace fs = std::filesystem;
    std::lock_guard<std::mutex> guard(g_lock);
    CloseAllLocked();
    SetError(kErrNone, "");
    std::error_code ec;
    std::vector<fs::path> zips;
    fs::directory_iterator it(volumeDir ? volumeDir : "", ec);
    if (ec) {
        SetError(kErrDir, std::string("volume directory not readable: ") + (volumeDir ? volumeDir : ""));
        return -1;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while listing ends the scan; the archives found so far are still opened.
        if (ec) break;
        const fs::path& p = it->path();
        if (UpperOf(p.extension().string()) != ".ZIP") continue;
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        zips.push_back(p);
    }
    // Directory order is unspecified, and a later volume overrides an earlier one. Sorting by
    // upper-case file name makes the winner the same on each run: B.zip overrides a.zip.
    std::sort(zips.begin(), zips.end(), [](const fs::path& a, const fs::path& b) {
        return UpperOf(a.filename().string()) < UpperOf(b.filename().string());
    });
    g_volumeDir = volumeDir ? volumeDir : "";
    for (const fs::path& p : zips) {
        int err = 0;
        // ZIP_CHECKCONS adds libzip's consistency checks on opening, and an archive that fails
        // them is refused.
        zip_t* z = zip_open(p.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!z) {
            std::string text = p.string() + ": volume refused: " + ZipErrorText(err);
            // Stays as the last error even though the call goes on and returns a count.
            SetError(kErrRead, text);
            Report(report, user, text);
            continue;
        }
        auto vol = std::make_shared<Volume>();
        vol->path = p.string();
        vol->zip = z;
        g_volumes.push_back(vol);
        IndexVolume(vol, report, user);
    }
    return static_cast<long>(g_volumes.size());
}

void vdf_exitall() {
    std::lock_guard<std::mutex> guard(g_lock);
    CloseAllLocked();
}

// Looks the entry up under g_lock, unpacks it without that lock and takes it again to store the
// result, so a long read does not hold up other calls on the tables.
long vdf_fopen(const char* name) {
    Entry e;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Also the case when vdf_initall succeeded but found no usable archive.
        if (g_volumes.empty()) {
            SetError(kErrNotInit, "no volume open");
            return -1;
        }
        auto it = g_files.find(KeyOf(name));
        if (it == g_files.end()) {
            SetError(kErrNotFound, std::string("not in any volume: ") + (name ? name : ""));
            return -1;
        }
        // The copy holds a reference to the volume, which keeps the archive open if vdf_exitall
        // runs during the read.
        e = it->second;
    }
    OpenFile file;
    std::string why;
    if (!ReadEntry(e, file.data, why)) {
        // The code is picked by comparing the text, so this string must stay identical to the one
        // ReadEntry sets.
        SetError(why == "entry larger than 1 GiB" ? kErrTooBig : kErrRead,
                 e.volume->path + ": " + e.spelled + ": " + why);
        return -1;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    long h = g_nextHandle++;
    g_open.emplace(h, std::move(file));
    return h;
}

long vdf_fclose(long handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_open.erase(handle) ? 0 : -1;
}

// Returns the bytes copied, fewer near the end and 0 at it: at position 8 of a 10-byte file, a
// request for 5 gives 2.
long vdf_fread(long handle, void* buffer, long size) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_open.find(handle);
    // A negative size is reported with the same error as an unknown handle.
    if (it == g_open.end() || size < 0) {
        SetError(kErrBadHandle, "bad handle");
        return -1;
    }
    OpenFile& f = it->second;
    long avail = static_cast<long>(f.data.size()) - f.pos;
    long n = std::min(size, avail < 0 ? 0 : avail);
    if (n > 0) std::memcpy(buffer, f.data.data() + f.pos, static_cast<std::size_t>(n));
    f.pos += n;
    return n;
}

// A position outside the file is clamped and not refused: in a 100-byte file 150 becomes 100 and
// -5 becomes 0.
long vdf_fseek(long handle, long pos) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_open.find(handle);
    if (it == g_open.end()) return -1;
    long size = static_cast<long>(it->second.data.size());
    it->second.pos = std::clamp(pos, 0l, size);
    return 0;
}

long vdf_ftell(long handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_open.find(handle);
    return it == g_open.end() ? -1 : it->second.pos;
}

long vdf_ffilesize(long handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_open.find(handle);
    return it == g_open.end() ? -1 : static_cast<long>(it->second.data.size());
}

// 1 for a file, 2 for a directory, 0 for neither; a name that is both counts as a file.
long vdf_fexists(const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::string key = KeyOf(name);
    if (g_files.count(key)) return 1;
    // The empty key is the root, which is not in g_dirs and exists as soon as a volume is open.
    if (key.empty() ? !g_volumes.empty() : g_dirs.count(key) != 0) return 2;
    return 0;
}

// Returns the full length even when the buffer is too small, so a caller can tell that the text
// was cut.
long vdf_getdir(char* buffer, long size) {
    std::lock_guard<std::mutex> guard(g_lock);
    CopyOut(buffer, size, g_volumeDir);
    return static_cast<long>(g_volumeDir.size());
}

// Only the last part of the pattern is a mask; the parts before it name the directory literally,
// and just its direct children are matched. An empty pattern still gives a valid handle, with no
// items.
long vdf_findopen(const char* pattern) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> parts;
    Components(pattern, parts, false);
    Find find;
    if (!parts.empty()) {
        std::string mask = UpperOf(parts.back());
        std::string dir = UpperOf(Join(parts, parts.size() - 1));
        auto add = [&](const std::string& key, const std::string& spelled, bool isDir, long long size,
                       long long time) {
            if (ParentOf(key) != dir || !vdfs::WildcardMatch(mask, LastOf(key))) return;
            vdf_finddata d{};
            CopyOut(d.name, sizeof d.name, LastOf(spelled));
            d.size = size;
            d.time = time;
            d.isDir = isDir ? 1 : 0;
            find.items.push_back(d);
        };
        // Directories come first, then files, each group in the order of its upper-case keys.
        for (const auto& [key, spelled] : g_dirs)
            add(key, spelled, true, 0, 0);
        for (const auto& [key, e] : g_files)
            add(key, e.spelled, false, e.size, e.time);
    }
    long h = g_nextHandle++;
    g_finds.emplace(h, std::move(find));
    return h;
}

// 0 means the end of the list, an unknown handle or a null data pointer alike.
long vdf_findnext(long find, vdf_finddata* data) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_finds.find(find);
    if (it == g_finds.end() || !data) return 0;
    if (it->second.next >= it->second.items.size()) return 0;
    *data = it->second.items[it->second.next++];
    return 1;
}

long vdf_findclose(long find) {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_finds.erase(find) ? 0 : -1;
}

// Finds the first file, in key order, whose path ends with the given name, and writes its path
// with backslashes and a leading one. Returns 1 when found, else 0; an empty startDir searches
// from the root.
long vdf_searchfile(const char* name, const char* startDir, long recursive, char* fullPath, long size) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> want;
    Components(name, want, false);
    if (want.empty()) return 0;
    std::string start = KeyOf(startDir);
    std::string tail = UpperOf(Join(want, want.size()));
    for (const auto& [key, e] : g_files) {
        // The added slash keeps a start of "DATA" from taking in "DATA2/A.TXT".
        if (!start.empty() && key.compare(0, start.size() + 1, start + "/") != 0) continue;
        if (!recursive && ParentOf(key) != start) continue;
        // the name's parts must be the found path's last parts
        if (key.size() < tail.size() || key.compare(key.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        // The match must begin at a path part: "SUB/A.TXT" fits "DIR/SUB/A.TXT" but not
        // "DIR/XSUB/A.TXT".
        if (key.size() > tail.size() && key[key.size() - tail.size() - 1] != '/') continue;
        std::string out = "\\" + e.spelled;
        for (char& c : out)
            if (c == '/') c = '\\';
        CopyOut(fullPath, size, out);
        return 1;
    }
    return 0;
}

// Needs no lock, as both values belong to the calling thread; reading them does not clear them.
long vdf_getlasterror(char* text, long size) {
    CopyOut(text, size, t_errorText);
    return t_errorCode;
}
