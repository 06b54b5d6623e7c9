/*
 * Maps backslash-separated, case-insensitive virtual paths onto a host directory tree and does
 * file and directory work through them. A name is split by ParseLocked, given its real spelling by
 * HostLocked from cached directory listings, and then passed to stdio, std::filesystem or the
 * win32 helpers. Root, current directory, listing cache and volume count are shared by the process
 * in one FsState behind a recursive mutex. zFILE holds the path, zFILE_FILE adds a stdio stream,
 * and zFILE_VDFS reads from volumes when the host has no such file. Code that removes or renames
 * entries has to drop the cached listings, since a cached hit is not checked against the disk.
 * Failed writes leave their reason in a per-thread error that zDiskLastWriteError turns into text.
 */
#include "engine/base/zDisk.h"

#include "engine/base/zError.h"
#include "platform/vdfs/vdfs.h"
#include "platform/vdfs/wildcard.h"
#include "platform/win32/diskflush.h"
#include "platform/win32/timer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

// While this is empty no operation is disturbed. When set, it gets the operation and the host
// path, and a non-zero result is taken as an errno value.
std::function<int(zTDiskOp op, const std::string& hostPath)> zDiskTestFault;

zSTRING zFILE::s_virtPathString("\\");
zSTRING zFILE_VDFS::s_volumeDirString("\\DATA\\");

namespace {

// ---- file-system state ------------------------------------------------------------------

struct DirListing {
    // A case-sensitive host can hold "Foo.txt" and "FOO.TXT" side by side; both then stand under
    // the key "FOO.TXT".
    std::unordered_map<std::string, std::vector<std::string>> byUpper; // upper name -> real names
};

struct FsState {
    // Recursive because holders call functions that lock again, such as the two DirectFileAccess
    // overloads.
    std::recursive_mutex lock;
    std::string hostRoot; // absolute, without trailing separator (except "/")
    // Starts and ends with a backslash; ParseLocked puts a relative name straight behind it.
    std::string curDir = "\\";
    // Nesting depth of direct access. Volumes are left out of lookups while it is above zero.
    int directCount = 0;
    // The current directory at the moment direct access was first switched on, put back when the
    // depth returns to zero.
    std::string directSavedDir;
    // Keyed by the host directory without a trailing slash (except "/"). Invalidation has to use
    // the same spelling or it misses the entry.
    std::unordered_map<std::string, DirListing> cache;
    // Zero turns volume lookups off altogether.
    int numVolumes = 0;
};

// A local static is built on first use, so file objects constructed during static initialisation
// already find it ready.
FsState& Fs() {
    static FsState state;
    return state;
}

// Changes ASCII letters only and ignores the locale; other bytes keep their value, so umlauts
// compare case-sensitively.
std::string UpperOf(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The caller holds the lock. Without an explicit root the working directory is taken once and
// kept, so a later change of the process directory does not move the root.
const std::string& HostRootLocked(FsState& f) {
    if (f.hostRoot.empty()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        f.hostRoot = ec ? std::string("/") : cwd.string();
    }
    return f.hostRoot;
}

// The root "/" already ends in a slash; adding another would give a spelling that parent_path()
// does not produce, and the cache keys would differ.
std::string JoinHost(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// A directory that is missing or cannot be read gives an empty listing, which is cached as well.
// The returned reference points into the cache and is good only until that entry is dropped or
// replaced.
const DirListing& ReadListing(FsState& f, const std::string& hostDir) {
    // Bounds the memory used. It is done before the new entry goes in, so the reference returned
    // below stays valid.
    if (f.cache.size() > 4096) f.cache.clear();
    DirListing listing;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        listing.byUpper[UpperOf(name)].push_back(name);
    }
    // Directory order is arbitrary; sorting makes the choice between names that differ only in
    // case repeatable.
    for (auto& [key, names] : listing.byUpper)
        std::sort(names.begin(), names.end());
    return f.cache[hostDir] = std::move(listing);
}

// The real name of component comp in hostDir, or empty when there is none.
std::string RealName(FsState& f, const std::string& hostDir, const std::string& comp) {
    std::string upper = UpperOf(comp);
    // A miss in a cached listing is checked once more against the disk, because files can appear
    // without passing through this code. A hit is returned without reading again, which is why
    // deletions and renames have to invalidate.
    for (int pass = 0; pass < 2; ++pass) {
        auto it = f.cache.find(hostDir);
        bool fresh = false;
        const DirListing* l;
        if (it == f.cache.end() || pass == 1) {
            l = &ReadListing(f, hostDir);
            fresh = true;
        } else {
            l = &it->second;
        }
        auto hit = l->byUpper.find(upper);
        if (hit != l->byUpper.end() && !hit->second.empty()) {
            // An exact spelling wins, otherwise the first in sort order. With "README" and
            // "Readme" on disk, "Readme" finds itself, while "readme" finds "README".
            for (const std::string& n : hit->second)
                if (n == comp) return n;
            return hit->second.front();
        }
        if (fresh) break; // just read: a miss is real
    }
    return std::string();
}

void Invalidate(FsState& f, const std::string& hostDir) {
    f.cache.erase(hostDir);
}

// For use after an entry was created, renamed or removed: its name is kept in the listing of the
// parent, not in one of its own.
void InvalidateParent(const std::string& hostPath) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    fs::path p(hostPath);
    Invalidate(f, p.parent_path().string());
}

// ---- faults ---------------------------------------------------------------------------------

thread_local std::error_code t_lastWriteError;

// Returns false so that callers can write "return Failed(ec)". An empty code is stored as an I/O
// error, so a failure is not left without a reason.
bool Failed(std::error_code ec) {
    t_lastWriteError = ec ? ec : std::make_error_code(std::errc::io_error);
    return false;
}

// Some calls fail without setting errno; zero becomes EIO instead of reading as success.
bool FailedErrno(int error) {
    return Failed(std::error_code(error ? error : EIO, std::generic_category()));
}

// The test seam's word on an operation: non-zero makes it fail with that error.
int Injected(zTDiskOp op, const std::string& host) {
    if (!zDiskTestFault) return 0;
    const int error = zDiskTestFault(op, host);
    // Recorded here, so the caller only has to return its own failure value.
    if (error) FailedErrno(error);
    return error;
}

// Puts a finished temporary in place: its data on the disk first (unless the writer put them
// there), then the rename, then the directory entry on the disk. False (nothing renamed) when
// the data cannot be flushed.
bool PutInPlace(const std::string& tmp, const std::string& host, bool onDisk = false) {
    if (!onDisk) {
        if (Injected(zTDiskOp::Sync, tmp)) return false;
        if (!win32::FlushFile(tmp)) return FailedErrno(win32::LastDiskError());
    }
    std::error_code ec;
    if (Injected(zTDiskOp::Rename, host))
        ec = t_lastWriteError;
    else
        fs::rename(tmp, host, ec);
    // The rename takes a name out of one directory and puts it into another, so both listings are
    // stale. FileMove can pass two different directories.
    InvalidateParent(tmp);
    InvalidateParent(host);
    if (ec) return Failed(ec);
    // the new content is in place; a directory that cannot be flushed only loses durability
    const std::string dir = fs::path(host).parent_path().string();
    if (Injected(zTDiskOp::DirSync, dir) || !win32::FlushDirectory(dir))
        zerr.Warning("B: FILE: the directory of " + zSTRING(host) + " could not be flushed to the disk");
    return true;
}

// Writes the bytes beside the host file and renames them over it; removes the temporary when
// anything fails. A temporary left by an earlier crash is overwritten.
bool ReplaceHostFile(const std::string& host, const void* data, std::size_t size) {
    // Lies in the same directory, and so on the same file system, which rename() needs. "a.ini"
    // becomes "a.ini.tmp~", a suffix that IsWriteTemporary recognises, so Dir_Copy skips
    // leftovers.
    std::string tmp = host + ".tmp~";
    std::error_code ec;
    // only a file: anything else in its way makes the write fail
    if (fs::is_directory(fs::symlink_status(tmp, ec)))
        return Failed(std::make_error_code(std::errc::is_a_directory));
    // Removes a leftover link itself rather than its target, so the write starts with nothing
    // under this name. A missing temporary is no error.
    fs::remove(tmp, ec);
    bool written = !Injected(zTDiskOp::Write, tmp);
    if (written && !win32::WriteWholeFile(tmp, data, size)) written = FailedErrno(win32::LastDiskError());
    // the writer flushed the data to the disk itself
    if (!written || !PutInPlace(tmp, host, true)) {
        fs::remove(tmp, ec);
        // The temporary lies beside the host file, so this one call covers both names.
        InvalidateParent(host);
        return false;
    }
    return true;
}

// ---- virtual paths -----------------------------------------------------------------------

struct VPath {
    // Kept for display only: HostLocked does not look at it, so "C:\X" and "D:\X" are the same
    // host file.
    std::string drive;              // "C" or ""
    std::vector<std::string> comps; // directory components, then the file (when not a dir path)
    // When false, comps holds at least one name and comps.back() is the file.
    bool isDir = false;
};

// Works on text alone, without touching the disk; the caller holds the lock because curDir is
// read. With curDir "\A\B\" the name "..\c.txt" becomes "\A\B\..\c.txt", where ".." takes B away
// again and leaves the components A and c.txt.
VPath ParseLocked(FsState& f, const std::string& raw) {
    std::string s = raw;
    for (char& c : s)
        if (c == '/') c = '\\';
    VPath v;
    bool rooted = false;
    // A drive letter roots the path even without a separator: "c:file" is "\file", not a file in
    // the current directory.
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) {
        v.drive = UpperOf(s.substr(0, 1));
        s = s.substr(2);
        rooted = true;
    }
    if (!s.empty() && s[0] == '\\') rooted = true;
    // An empty name turns into curDir itself and so counts as a directory.
    if (!rooted) s = f.curDir + s;
    v.isDir = s.empty() || s.back() == '\\';
    std::string cur;
    auto flush = [&] {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // At the root there is nothing to take away and ".." is dropped, so the components
            // cannot lead above the root.
            if (!v.comps.empty()) v.comps.pop_back();
        } else {
            v.comps.push_back(cur);
        }
        cur.clear();
    };
    for (char c : s) {
        if (c == '\\')
            flush();
        else
            cur += c;
    }
    // Has to be taken before the last flush(), which clears cur. "\A\.." names a directory
    // although no separator ends it.
    bool lastWasDots = cur == "." || cur == "..";
    flush();
    if (lastWasDots) v.isDir = true;
    // Keeps comps.back() valid for file paths; DirString, FullString and SetPath rely on it.
    if (v.comps.empty()) v.isDir = true;
    return v;
}

// For a file the last component is left out: A and B.TXT give "\A\" as a file path, but
// "\A\B.TXT\" as a directory path. The result begins and ends with a backslash.
std::string DirString(const VPath& v) {
    std::string d = "\\";
    std::size_t n = v.isDir ? v.comps.size() : v.comps.size() - 1;
    for (std::size_t i = 0; i < n; ++i)
        d += v.comps[i] + "\\";
    return d;
}

std::string FullString(const VPath& v) {
    std::string s = DirString(v);
    if (!v.isDir) s += v.comps.back();
    return s;
}

// Takes the real spelling of each component as long as it exists; from the first missing one on,
// the wanted spelling is used without further lookups. With root "/g" and a folder "Data" on disk,
// "\data\new\x.txt" gives "/g/Data/new/x.txt", so new files get the name the caller wrote.
std::string HostLocked(FsState& f, const VPath& v) {
    std::string host = HostRootLocked(f);
    bool exists = true;
    for (const std::string& comp : v.comps) {
        std::string real = exists ? RealName(f, host, comp) : std::string();
        if (real.empty()) exists = false;
        host = JoinHost(host, real.empty() ? comp : real);
    }
    return host;
}

// The lock covers parsing and lookup only. The result is a string of its own, so the disk work
// that follows runs unlocked.
std::string HostOf(const std::string& name) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return HostLocked(f, ParseLocked(f, name));
}

std::int64_t ToUnixSeconds(fs::file_time_type t) {
    // The epoch of file_clock is up to the library, so the time has to pass through the system
    // clock to count from 1970.
    auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

// Entries of a host directory in upper-case name order.
std::vector<fs::directory_entry> SortedEntries(const std::string& hostDir) {
    // The whole directory is read before anything is handed out, so callers may delete or create
    // files while they walk the result. An unreadable directory gives an empty list.
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(*it);
    std::sort(out.begin(), out.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return UpperOf(a.path().filename().string()) < UpperOf(b.path().filename().string());
    });
    return out;
}

// Adds the owner's write permission first, for files marked read-only. Its own error is
// overwritten by that of remove(), which alone decides. Removing something that is already gone
// returns false.
bool MakeWritableAndRemove(const fs::path& p) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    return fs::remove(p, ec) && !ec;
}

// Splits a search name into its parts, upper case; the last is the file name.
std::vector<std::string> SearchParts(const zSTRING& name) {
    // "Textures/a.tga" gives "TEXTURES" and "A.TGA". A name of nothing but separators or dots
    // standing for the directory gives no parts, which SearchFile has to reject because SearchTree
    // takes want.back().
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name.View()) {
        if (c == '\\' || c == '/') {
            if (!cur.empty() && cur != ".") parts.push_back(UpperOf(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() && cur != ".") parts.push_back(UpperOf(cur));
    return parts;
}

// Depth-first search below hostDir (virtual vdir, with trailing "\"). Files of a directory come
// before its subdirectories, both in name order.
bool SearchTree(const std::string& hostDir, const std::string& vdir, const std::vector<std::string>& want,
                bool recursive, int depth, std::string& found) {
    std::vector<fs::directory_entry> entries = SortedEntries(hostDir);
    for (const auto& e : entries) {
        std::error_code ec;
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        // the file part may hold "*" and "?" ("NAME.*")
        if (!vdfs::WildcardMatch(want.back(), UpperOf(name))) continue;
        // directory parts of the wanted name must end the found directory
        std::string full = UpperOf(vdir);
        // The leading backslash makes whole components match. For "A\B.TGA" the tail is "\A\",
        // which ends "\DATA\A\" but not "\DATA\XA\". A name without directory parts leaves just
        // "\", which fits any directory.
        std::string tail;
        for (std::size_t i = 0; i + 1 < want.size(); ++i)
            tail += "\\" + want[i];
        tail += "\\";
        if (full.size() >= tail.size() && full.compare(full.size() - tail.size(), tail.size(), tail) == 0) {
            found = vdir + name;
            return true;
        }
    }
    // The depth bound keeps a very deep tree from using up the stack.
    if (!recursive || depth > 64) return false;
    for (const auto& e : entries) {
        std::error_code ec;
        if (e.is_symlink(ec) || !e.is_directory(ec)) continue; // links could loop
        std::string name = e.path().filename().string();
        // vdir grows by the real names, so the path found keeps the spelling on disk. The first
        // hit ends the whole search.
        if (SearchTree(e.path().string(), vdir + name + "\\", want, true, depth + 1, found)) return true;
    }
    return false;
}

} // namespace

// ---- zDATE --------------------------------------------------------------------------------

zDATE zDATE::FromTime(std::int64_t secondsSince1970) {
    zDATE d;
    // Zero stands for "no time known" and gives a default date instead of the first day of 1970.
    if (secondsSince1970 == 0) return d;
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    // Converts to local time, into a buffer of our own, which keeps concurrent calls apart.
    if (!localtime_r(&t, &tm)) return d;
    // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January 2024.
    d.year = static_cast<std::uint32_t>(tm.tm_year + 1900);
    d.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    d.day = static_cast<std::uint16_t>(tm.tm_mday);
    d.hour = static_cast<std::uint16_t>(tm.tm_hour);
    d.minute = static_cast<std::uint16_t>(tm.tm_min);
    d.second = static_cast<std::uint16_t>(tm.tm_sec);
    return d;
}

bool operator==(const zDATE& a, const zDATE& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

bool operator<(const zDATE& a, const zDATE& b) {
    // The first field that differs decides, from the largest unit down.
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    if (a.day != b.day) return a.day < b.day;
    if (a.hour != b.hour) return a.hour < b.hour;
    if (a.minute != b.minute) return a.minute < b.minute;
    return a.second < b.second;
}

// ---- zFILE: paths -------------------------------------------------------------------------

zFILE::zFILE() {
    ClearPath();
}

zFILE::zFILE(const zSTRING& path) {
    // The derived parts do not exist yet during construction, so this class's own version is the
    // one that runs.
    zFILE::SetPath(path);
}

zFILE::~zFILE() = default;

void zFILE::ClearPath() {
    m_drive.Clear();
    m_dir = "\\";
    m_file.Clear();
}

// The current directory is worked in here, once: a later SetCurrentDirectory does not move a path
// already set. The spelling is kept, and the path need not exist.
bool zFILE::SetPath(const zSTRING& path) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    VPath v = ParseLocked(f, path.ToStdString());
    m_drive = zSTRING(v.drive);
    m_dir = zSTRING(DirString(v));
    m_file = v.isDir ? zSTRING() : zSTRING(v.comps.back());
    return true;
}

// The path as the caller spelled it. Disk operations use this one, because a new file takes its
// name from it; the getters below return upper case instead.
zSTRING zFILE::GetSpelledPath() const {
    zSTRING s;
    if (!m_drive.IsEmpty()) s = m_drive + ":";
    return s + m_dir + m_file;
}

zSTRING zFILE::GetFullPath() const {
    return zSTRING(GetSpelledPath()).Upper();
}

zSTRING zFILE::GetDirectoryPath() const {
    zSTRING s;
    if (!m_drive.IsEmpty()) s = m_drive + ":";
    return (s + m_dir).Upper();
}

zSTRING zFILE::GetDir() const {
    // A copy is turned to upper case, so the member keeps its spelling.
    return zSTRING(m_dir).Upper();
}

zSTRING zFILE::GetDrive() const {
    return zSTRING(m_drive).Upper();
}

zSTRING zFILE::GetFile() const {
    return zSTRING(m_file).Upper();
}

// The last dot separates name and extension: "A.B.TXT" gives "A.B", and ".cfg" gives an empty
// name.
zSTRING zFILE::GetFilename() const {
    int dot = -1;
    for (int i = 0; i < m_file.Length(); ++i)
        if (m_file[i] == '.') dot = i;
    return (dot < 0 ? zSTRING(m_file) : m_file.Copied(0, static_cast<unsigned long>(dot))).Upper();
}

// Returned without the dot. A name with no dot and one that ends in a dot both give an empty
// extension.
zSTRING zFILE::GetExt() const {
    int dot = -1;
    for (int i = 0; i < m_file.Length(); ++i)
        if (m_file[i] == '.') dot = i;
    return dot < 0 ? zSTRING() : m_file.Copied(static_cast<unsigned int>(dot + 1)).Upper();
}

// Takes the drive from the new directory too, so a directory without one clears the drive. An
// empty argument means the root.
bool zFILE::SetDir(const zSTRING& dir) {
    zSTRING d(dir);
    if (d.IsEmpty() || (d[d.Length() - 1] != '\\' && d[d.Length() - 1] != '/')) d += '\\';
    // SetPath on a directory empties m_file, so the name is put aside and restored.
    zSTRING file = m_file;
    SetPath(d);
    m_file = file;
    return true;
}

// Keeps what follows the last separator: "x\y.txt" sets "y.txt" and leaves the directory as it
// was.
bool zFILE::SetFile(const zSTRING& file) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : file.View()) {
        if (c == '\\' || c == '/')
            cur.clear();
        else
            cur += c;
    }
    m_file = zSTRING(cur);
    return true;
}

// The old extension stays, dot included: "A.TXT" with the new name "B" becomes "B.TXT".
bool zFILE::SetFilename(const zSTRING& name) {
    zSTRING ext;
    int dot = -1;
    for (int i = 0; i < m_file.Length(); ++i)
        if (m_file[i] == '.') dot = i;
    if (dot >= 0) ext = m_file.Copied(static_cast<unsigned int>(dot));
    return SetFile(name + ext);
}

bool zFILE::SetExt(const zSTRING& ext) {
    zSTRING e(ext);
    // "bak" and ".bak" mean the same. An empty extension takes the dot away as well.
    while (!e.IsEmpty() && e[0] == '.')
        e.Delete(0, 1);
    int dot = -1;
    for (int i = 0; i < m_file.Length(); ++i)
        if (m_file[i] == '.') dot = i;
    zSTRING base = dot < 0 ? zSTRING(m_file) : m_file.Copied(0, static_cast<unsigned long>(dot));
    m_file = e.IsEmpty() ? base : base + "." + e;
    return true;
}

// ---- zFILE: generic operations --------------------------------------------------------------

bool zFILE::Exists() {
    std::error_code ec;
    // A directory counts as existing too, and an error while looking reads as "not there".
    return fs::exists(HostOf(GetSpelledPath().ToStdString()), ec);
}

int zFILE::Open(const zSTRING& path, bool writeMode) {
    SetPath(path);
    return Open(writeMode);
}

int zFILE::Create(const zSTRING& path) {
    SetPath(path);
    return Create();
}

// Goes through the byte Read, so it works for any derived source. An empty line returns zFILE_OK
// with an empty string; zFILE_ERR_EOF comes only when not a single byte was left.
int zFILE::Read(zSTRING& line) {
    std::string s;
    char c;
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        s += c;
        if (c == '\n') break;
    }
    // Takes off the whole run of line-end characters: "ab\r\r\n" gives "ab".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    line = zSTRING(s);
    return any ? zFILE_OK : zFILE_ERR_EOF;
}

long zFILE::Write(const zSTRING& text) {
    return Write(text.ToChar(), text.Length());
}

// Searches from the current position on, line by line, so text that spans two lines is not found.
// After a hit the position is behind the matching line.
int zFILE::SeekText(const zSTRING& text) {
    zSTRING line;
    while (!Eof()) {
        if (Read(line) != zFILE_OK) break;
        if (line.Search(0, text) >= 0) return zFILE_OK;
    }
    return zFILE_ERR_NOT_FOUND;
}

int zFILE::SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive) {
    std::vector<std::string> want = SearchParts(name);
    if (want.empty()) return zFILE_ERR_NOT_FOUND;
    std::string vdir, hostDir;
    {
        // The lock is held just long enough to resolve the start directory; the walk over the disk
        // can be long and runs without it.
        FsState& f = Fs();
        std::lock_guard<std::recursive_mutex> guard(f.lock);
        std::string d = dir.ToStdString();
        if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
        VPath v = ParseLocked(f, d);
        vdir = DirString(v);
        hostDir = HostLocked(f, v);
    }
    std::string found;
    if (!SearchTree(hostDir, vdir, want, recursive, 0, found)) return zFILE_ERR_NOT_FOUND;
    // found begins with a backslash, so the current directory plays no part. Without a hit the old
    // path stays.
    SetPath(zSTRING(found));
    return zFILE_OK;
}

bool zFILE::FileCopy(const zSTRING& dest, bool overwrite) {
    // The source is opened through the volumes as well, so this can also unpack a volume entry;
    // the copy is always a host file.
    zFILE_VDFS src(GetSpelledPath());
    if (src.Open(false) != zFILE_OK) return false;
    std::string data;
    long size = src.Size();
    // An empty source skips the read and still makes an empty copy, as writing 0 bytes returns the
    // expected 0.
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        if (src.Read(data.data(), size) != size) return false;
    }
    src.Close();
    zFILE_FILE dst(dest);
    if (!overwrite && dst.Exists()) return false;
    if (dst.Create() != zFILE_OK) return false;
    bool ok = dst.Write(data.data(), static_cast<long>(data.size())) == static_cast<long>(data.size());
    // Close() stands first so that it runs even after a failed write. Buffered bytes may reach the
    // disk only there, so its result counts too.
    ok = dst.Close() == zFILE_OK && ok;
    // the copy reaches the disk before anything that relies on it (a rename of its directory)
    const std::string host = HostOf(dst.GetSpelledPath().ToStdString());
    // FailedErrno returns false, so its negation is true: it sits in the condition to record the
    // error and let the branch run.
    if (ok &&
        (Injected(zTDiskOp::Sync, host) || (!win32::FlushFile(host) && !FailedErrno(win32::LastDiskError()))))
        ok = false;
    return ok;
}

bool zFILE::FileDelete() {
    std::string host = HostOf(GetSpelledPath().ToStdString());
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link is seen and removed as itself. A
    // file already gone counts as deleted, while a directory is refused.
    fs::file_status st = fs::symlink_status(host, ec);
    if (ec || !fs::exists(st)) return true;
    if (fs::is_directory(st)) return false;
    bool ok = MakeWritableAndRemove(host);
    InvalidateParent(host);
    return ok;
}

// A rename on the host that first flushes the source to the disk, and replaces an existing
// destination file. rename() does not cross file systems, so both paths have to be on the same
// one.
bool zFILE::FileMove(const zSTRING& dest) {
    if (IsDirectoryPath()) return false;
    std::string from = HostOf(GetSpelledPath().ToStdString());
    std::string to = HostOf(dest.ToStdString());
    std::error_code ec;
    if (fs::is_directory(to, ec)) return Failed(std::make_error_code(std::errc::is_a_directory));
    return PutInPlace(from, to);
}

namespace {
// Creates a host directory with its parents and forgets the cached listings on the way.
bool CreateHostDirectories(const std::string& host) {
    std::error_code ec;
    // An existing directory is a success before the test seam is asked.
    if (fs::is_directory(host, ec)) return true;
    if (Injected(zTDiskOp::DirCreate, host)) return false;
    fs::create_directories(host, ec);
    // No return here: some of the parents may already have been made, so their listings have to be
    // dropped either way. The check at the end decides the result.
    if (ec) Failed(ec);
    {
        FsState& f = Fs();
        std::lock_guard<std::recursive_mutex> guard(f.lock);
        // every level may be new
        for (fs::path p(host); !p.empty() && p != p.root_path(); p = p.parent_path())
            Invalidate(f, p.string());
    }
    return fs::is_directory(host, ec);
}
} // namespace

bool zFILE::DirCreate() {
    return CreateHostDirectories(HostOf(GetSpelledPath().ToStdString()));
}

bool zFILE::ParentDirCreate() {
    // Create() makes no missing folders, so a writer calls this first.
    fs::path host(HostOf(GetSpelledPath().ToStdString()));
    return CreateHostDirectories(host.parent_path().string());
}

// ---- zFILE: the file system -------------------------------------------------------------------

bool zFILE::SetRootDirectory(const zSTRING& hostDir) {
    std::error_code ec;
    // Made absolute at once, so a later change of the process directory does not matter.
    fs::path p = fs::absolute(fs::path(hostDir.ToStdString()), ec);
    if (ec) return false;
    std::string root = p.lexically_normal().string();
    // Without the trailing slash the keys built from the root equal what parent_path() gives for
    // its files. The root "/" itself stays.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    // The current directory, the direct-access depth and the cached listings all belong to the old
    // root and start afresh. The new root is set even when it is no directory; the result tells.
    f.hostRoot = root;
    f.curDir = "\\";
    f.directCount = 0;
    f.cache.clear();
    return fs::is_directory(root, ec);
}

zSTRING zFILE::GetRootDirectory() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return zSTRING(HostRootLocked(f));
}

// Whether the directory exists is not checked. A relative one starts from the present one: in
// "\A\", "B" leads to "\A\B\". An empty name changes nothing, and a drive is dropped.
bool zFILE::SetCurrentDirectory(const zSTRING& dir) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    std::string d = dir.ToStdString();
    if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
    VPath v = ParseLocked(f, d);
    f.curDir = DirString(v);
    return true;
}

zSTRING zFILE::GetCurrentDirectory() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return zSTRING(f.curDir);
}

// Pure text work: "." and ".." are resolved, but spelling is kept, a drive is dropped and the disk
// is not asked.
zSTRING zFILE::MakeFullPath(const zSTRING& name) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return zSTRING(FullString(ParseLocked(f, name.ToStdString())));
}

zSTRING zFILE::ToHostPath(const zSTRING& name) {
    return zSTRING(HostOf(name.ToStdString()));
}

bool zFILE::WriteReplacing(const zSTRING& name, const void* data, std::size_t size) {
    // For content that is complete in memory. It goes to a temporary first, so a failed write
    // leaves the old file in place.
    return ReplaceHostFile(HostOf(name.ToStdString()), data, size);
}

// The same for content produced piece by piece: the callback gets the open temporary and returns
// false to give up. Missing parent folders are made first and stay even when the write fails.
bool zFILE::WriteReplacing(const zSTRING& name, const std::function<bool(zFILE& aside)>& write) {
    zFILE_FILE file(name + ".tmp~");
    bool ok = file.ParentDirCreate() && file.Create() == zFILE_OK && write(file);
    // The callback may have closed the file itself. Otherwise the close has to succeed before the
    // move, since it can be the point where buffered data fails.
    if (file.IsOpened() && file.Close() != zFILE_OK) ok = false;
    if (ok && file.FileMove(name)) return true;
    file.FileDelete();
    return false;
}

// Calls nest and the result is the state before the call. On, on, off, off takes the depth through
// 1, 2, 1, 0; the current directory is saved at the first and restored at the last. An "off" too
// many is ignored.
bool zFILE::DirectFileAccess(bool on) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    bool previous = f.directCount > 0;
    if (on) {
        if (f.directCount++ == 0) f.directSavedDir = f.curDir;
    } else if (f.directCount > 0 && --f.directCount == 0) {
        f.curDir = f.directSavedDir;
    }
    return previous;
}

bool zFILE::DirectFileAccess(bool on, zSTRING& path) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    bool previous = DirectFileAccess(on);
    // path is rewritten from a virtual to a host path when switching on, and left alone when
    // switching off.
    if (on) path = zSTRING(HostLocked(f, ParseLocked(f, path.ToStdString())));
    return previous;
}

bool zFILE::IsDirectFileAccess() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return f.directCount > 0;
}

int zFILE::FindFiles(const zSTRING& pattern, zCArray<zTFileFindData>& found) {
    std::string hostDir, mask;
    {
        FsState& f = Fs();
        std::lock_guard<std::recursive_mutex> guard(f.lock);
        VPath v = ParseLocked(f, pattern.ToStdString());
        // "\DATA\" lists everything in the folder, while "\DATA\*.TXT" is split into folder and
        // mask. Wildcards therefore work in the last component only.
        if (v.isDir) {
            mask = "*";
        } else {
            mask = UpperOf(v.comps.back());
            v.comps.pop_back();
            v.isDir = true;
        }
        hostDir = HostLocked(f, v);
    }
    int n = 0;
    for (const auto& e : SortedEntries(hostDir)) {
        std::string name = e.path().filename().string();
        if (!vdfs::WildcardMatch(mask, UpperOf(name))) continue;
        std::error_code ec;
        zTFileFindData d;
        d.name = zSTRING(name);
        d.isDir = e.is_directory(ec);
        d.size = d.isDir ? 0 : static_cast<std::int64_t>(e.file_size(ec));
        auto t = e.last_write_time(ec);
        // A time that cannot be read becomes 0, which FromTime takes as "no time known".
        d.time_write = ec ? 0 : ToUnixSeconds(t);
        // Added behind what the array already holds; the return value counts only the new ones.
        found.InsertEnd(d);
        ++n;
    }
    return n;
}

// Needed after files were removed or renamed behind this code's back. Added files are found
// without it, as RealName reads again after a miss.
void zFILE::FlushDirectoryCache() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    f.cache.clear();
}

// ---- zFILE_FILE ---------------------------------------------------------------------------------

zFILE_FILE::zFILE_FILE() = default;

zFILE_FILE::zFILE_FILE(const zSTRING& path) : zFILE(path) {}

zFILE_FILE::~zFILE_FILE() {
    // An error of this last write-out is lost, so a writer that cares calls Close() and looks at
    // its result.
    if (m_fp) std::fclose(m_fp);
}

bool zFILE_FILE::SetPath(const zSTRING& path) {
    // The open stream belongs to the old path, and Close() may still ask for that path, so it has
    // to come before the change.
    if (IsOpened()) Close();
    return zFILE::SetPath(path);
}

int zFILE_FILE::Open(bool writeMode) {
    if (m_fp) Close();
    if (IsDirectoryPath()) return zFILE_ERR_OPEN;
    std::string host = HostOf(GetSpelledPath().ToStdString());
    m_eof = false;
    m_write = writeMode;
    if (!writeMode) {
        m_fp = std::fopen(host.c_str(), "rb");
    } else {
        // Opens for changing in place: the content is kept and the position is at the start.
        // Create() is the call that empties a file.
        m_fp = std::fopen(host.c_str(), "r+b");
        std::error_code ex;
        // create only what is missing: an existing file that does not open stays untouched
        if (!m_fp && !fs::exists(fs::symlink_status(host, ex))) {
            m_fp = std::fopen(host.c_str(), "w+b");
            if (m_fp) InvalidateParent(host);
        }
    }
    std::error_code ec;
    // On POSIX systems opening a directory for reading can succeed and fail only at the first
    // read, so it is turned away here.
    if (m_fp && fs::is_directory(host, ec)) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
    return m_fp ? zFILE_OK : (writeMode ? zFILE_ERR_OPEN : zFILE_ERR_NOT_FOUND);
}

// Empties an existing file right away. For content that has to survive a failure, WriteReplacing
// is the way.
int zFILE_FILE::Create() {
    if (m_fp) Close();
    if (IsDirectoryPath()) return zFILE_ERR_OPEN;
    std::string host = HostOf(GetSpelledPath().ToStdString());
    m_eof = false;
    m_write = true;
    if (Injected(zTDiskOp::Create, host)) return zFILE_ERR_OPEN;
    m_fp = std::fopen(host.c_str(), "w+b");
    if (!m_fp) FailedErrno(errno);
    if (m_fp) InvalidateParent(host);
    return m_fp ? zFILE_OK : zFILE_ERR_OPEN;
}

int zFILE_FILE::Close() {
    if (!m_fp) return zFILE_ERR_NOT_OPEN;
    // zDiskTestFault is tested first so that the path lookup in HostOf is spared when no test hook
    // is set.
    const bool failed =
        m_write && zDiskTestFault && Injected(zTDiskOp::Close, HostOf(GetSpelledPath().ToStdString()));
    // The stream is closed even when a fault was injected, and it is gone even when fclose fails,
    // so m_fp is cleared in each case.
    int r = std::fclose(m_fp);
    if (r != 0) FailedErrno(errno);
    m_fp = nullptr;
    m_eof = false;
    return r == 0 && !failed ? zFILE_OK : zFILE_ERR_WRITE;
}

// Moves to the end once; it is not an append mode, and a later Seek leads away again.
int zFILE_FILE::Append() {
    if (!m_fp) return zFILE_ERR_NOT_OPEN;
    m_eof = false;
    return std::fseek(m_fp, 0, SEEK_END) == 0 ? zFILE_OK : zFILE_ERR_SEEK;
}

int zFILE_FILE::Reset() {
    if (!m_fp) return zFILE_ERR_NOT_OPEN;
    m_eof = false;
    return std::fseek(m_fp, 0, SEEK_SET) == 0 ? zFILE_OK : zFILE_ERR_SEEK;
}

bool zFILE_FILE::Eof() {
    return !m_fp || m_eof;
}

long zFILE_FILE::Size() {
    // Not opened: asked of the file system, and a missing file gives 0, just like an empty one.
    if (!m_fp) {
        std::error_code ec;
        auto n = fs::file_size(HostOf(GetSpelledPath().ToStdString()), ec);
        return ec ? 0 : static_cast<long>(n);
    }
    long pos = std::ftell(m_fp);
    // Seeking writes out what is buffered, so the size includes bytes just written. The old
    // position is restored and m_eof stays untouched.
    std::fseek(m_fp, 0, SEEK_END);
    long size = std::ftell(m_fp);
    std::fseek(m_fp, pos, SEEK_SET);
    return size;
}

long zFILE_FILE::Pos() {
    return m_fp ? std::ftell(m_fp) : 0;
}

int zFILE_FILE::Seek(long pos) {
    if (!m_fp) return zFILE_ERR_NOT_OPEN;
    m_eof = false;
    // a seek writes out what is buffered: its failure is often the write's
    if (std::fseek(m_fp, pos, SEEK_SET) == 0) return zFILE_OK;
    FailedErrno(errno);
    return zFILE_ERR_SEEK;
}

// Eof() turns true with the last byte, not with the first failing read: reading 10 bytes of a
// 10-byte file already sets it. A read error also gives a short count and sets it.
long zFILE_FILE::Read(void* buffer, long bytes) {
    if (!m_fp || bytes <= 0) return 0;
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(bytes), m_fp);
    if (got < static_cast<std::size_t>(bytes)) {
        m_eof = true;
    } else {
        // a read that ends exactly at the end has met it too
        int c = std::getc(m_fp);
        if (c == EOF)
            m_eof = true;
        else
            std::ungetc(c, m_fp);
    }
    // reading and writing one stream needs a position call between them
    if (m_write) std::fseek(m_fp, 0, SEEK_CUR);
    return static_cast<long>(got);
}

int zFILE_FILE::Read(zSTRING& line) {
    line.Clear();
    if (!m_fp) return zFILE_ERR_NOT_OPEN;
    std::string s;
    int c;
    bool any = false;
    while ((c = std::getc(m_fp)) != EOF) {
        any = true;
        s += static_cast<char>(c);
        if (c == '\n') break;
    }
    // Any other way out of the loop is a line end. The look-ahead below then makes Eof() true
    // right after the last line, so a loop on !Eof() does not get one empty line too many.
    if (c == EOF) {
        m_eof = true;
    } else {
        int next = std::getc(m_fp);
        if (next == EOF)
            m_eof = true;
        else
            std::ungetc(next, m_fp);
    }
    if (m_write) std::fseek(m_fp, 0, SEEK_CUR);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    line = zSTRING(s);
    return any ? zFILE_OK : zFILE_ERR_EOF;
}

// Returns what stdio accepted, not what is on the disk; a full disk may show only at a later
// Seek() or Close().
long zFILE_FILE::Write(const void* buffer, long bytes) {
    if (!m_fp || bytes <= 0) return 0;
    if (zDiskTestFault && Injected(zTDiskOp::Write, HostOf(GetSpelledPath().ToStdString()))) return 0;
    std::size_t put = std::fwrite(buffer, 1, static_cast<std::size_t>(bytes), m_fp);
    if (put != static_cast<std::size_t>(bytes)) FailedErrno(errno);
    return static_cast<long>(put);
}

int zFILE_FILE::GetStats(zFILE_STATS& stats) {
    std::string host = HostOf(GetSpelledPath().ToStdString());
    std::int64_t created = 0, accessed = 0, written = 0;
    if (!win32::GetFileTimes(host.c_str(), &created, &accessed, &written)) return zFILE_ERR_NOT_FOUND;
    std::error_code ec;
    auto size = fs::file_size(host, ec);
    // Filled in a local first, so the caller's record is unchanged when the file is not found.
    zFILE_STATS s;
    s.accessDate = zDATE::FromTime(accessed);
    s.createDate = zDATE::FromTime(created);
    s.modifyDate = zDATE::FromTime(written);
    // The field has 32 bits: a file of 3221225472 bytes is reported as 2147483647.
    s.size = ec ? 0 : static_cast<std::int32_t>(std::min<std::uintmax_t>(size, 0x7FFFFFFF));
    stats = s;
    return zFILE_OK;
}

zSTRING zFILE_FILE::SetCurrentDir() {
    // The current directory ends in a backslash, so the file name becomes empty.
    SetPath(zFILE::GetCurrentDirectory());
    return GetFullPath();
}

// Replaces len bytes from start on with the text. With "abcdef", start 2, len 3 and text "X" the
// result is "abXf"; len 0 inserts, and an empty text cuts out.
int zFILE_FILE::UpdateBlock(const zSTRING& text, int start, int len) {
    // The file is replaced by a rename, and an open stream would go on with the old one.
    if (IsOpened()) return zFILE_ERR_GENERAL;
    std::string host = HostOf(GetSpelledPath().ToStdString());
    std::ifstream in(host, std::ios::binary);
    if (!in) return zFILE_ERR_NOT_FOUND;
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return zFILE_ERR_READ;
    in.close();
    // Values out of range are pulled in rather than refused: start -5 counts as 0. The limit of
    // len depends on from, so this comes first.
    std::size_t from = static_cast<std::size_t>(std::clamp(start, 0, static_cast<int>(old.size())));
    std::size_t cut = static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(old.size() - from)));
    std::string fresh = old.substr(0, from) + text.ToStdString() + old.substr(from + cut);
    if (zerr.GetFilterLevel() >= 3)
        zERR_MESSAGE(3, 0,
                     "B: zDSK: Updating Source (" + zSTRING(static_cast<int>(fresh.size())) +
                         " bytes): " + GetFullPath());

    zFILE_FILE bak(GetSpelledPath());
    // "X.D" is kept as "X.bak" in the same folder; a backup from an earlier call is overwritten.
    bak.SetExt("bak");
    std::string bakHost = HostOf(bak.GetSpelledPath().ToStdString());
    if (!ReplaceHostFile(bakHost, old.data(), old.size())) return zFILE_ERR_WRITE; // no backup, no rewrite
    return ReplaceHostFile(host, fresh.data(), fresh.size()) ? zFILE_OK : zFILE_ERR_WRITE;
}

// ---- zFILE_VDFS ---------------------------------------------------------------------------------

struct zFILE_VDFS::VolumeData {
    // The whole entry is in memory and the volume handle is already closed, so reading needs no
    // library call. pos stays between 0 and the size.
    std::vector<unsigned char> bytes;
    long pos = 0;
    bool eof = false;
};

zFILE_VDFS::zFILE_VDFS() = default;

zFILE_VDFS::zFILE_VDFS(const zSTRING& path) : zFILE_FILE(path) {}

zFILE_VDFS::~zFILE_VDFS() {
    delete m_vol;
}

namespace {

// A snapshot: the lock is released before the caller acts on the answer.
bool VolumesUsable() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return f.numVolumes > 0 && f.directCount == 0;
}

} // namespace

bool zFILE_VDFS::Exists() {
    // The host file comes first, as in Open, Size and GetStats, so a loose file hides the volume
    // entry of the same path.
    if (zFILE::Exists()) return true;
    return VolumesUsable() && vdf_fexists(GetSpelledPath().ToChar()) != 0;
}

int zFILE_VDFS::Open(bool writeMode) {
    // Drops what was loaded before; otherwise the other methods would go on using the old m_vol.
    Close();
    int r = zFILE_FILE::Open(writeMode);
    if (r == zFILE_OK || writeMode || !VolumesUsable() || IsDirectoryPath()) return r;
    long h = vdf_fopen(GetSpelledPath().ToChar());
    if (h <= 0) {
        char why[512];
        long code = vdf_getlasterror(why, sizeof why);
        if (code != 2) zerr.Fault(zSTRING("B: VDFS: ") + why); // a damaged entry, not a missing one
        return zFILE_ERR_NOT_FOUND;
    }
    auto* v = new VolumeData;
    long size = vdf_ffilesize(h);
    v->bytes.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    long got = size > 0 ? vdf_fread(h, v->bytes.data(), size) : 0;
    vdf_fclose(h);
    // A partly read entry is not handed out. A negative size ends here too, because got is then 0.
    if (got != size) {
        delete v;
        return zFILE_ERR_READ;
    }
    m_vol = v;
    return zFILE_OK;
}

int zFILE_VDFS::Create() {
    Close();
    return zFILE_FILE::Create();
}

int zFILE_VDFS::Close() {
    // Stream and volume data are not open together, as m_vol is set only after the host file
    // failed to open; so this can return without the base Close().
    if (m_vol) {
        delete m_vol;
        m_vol = nullptr;
        return zFILE_OK;
    }
    return zFILE_FILE::Close();
}

int zFILE_VDFS::Append() {
    if (m_vol) return zFILE_ERR_NOT_OPEN; // volumes are read only
    return zFILE_FILE::Append();
}

int zFILE_VDFS::Reset() {
    if (!m_vol) return zFILE_FILE::Reset();
    m_vol->pos = 0;
    m_vol->eof = false;
    return zFILE_OK;
}

bool zFILE_VDFS::Eof() {
    return m_vol ? m_vol->eof : zFILE_FILE::Eof();
}

long zFILE_VDFS::Size() {
    if (m_vol) return static_cast<long>(m_vol->bytes.size());
    // Asks without opening, in the same order as Open: host file first, then volumes. An entry
    // found in neither gives the base class's answer for a missing file.
    if (!m_fp && !zFILE::Exists() && VolumesUsable()) {
        long h = vdf_fopen(GetSpelledPath().ToChar());
        if (h > 0) {
            long n = vdf_ffilesize(h);
            vdf_fclose(h);
            return n;
        }
    }
    return zFILE_FILE::Size();
}

long zFILE_VDFS::Pos() {
    return m_vol ? m_vol->pos : zFILE_FILE::Pos();
}

int zFILE_VDFS::Seek(long pos) {
    if (!m_vol) return zFILE_FILE::Seek(pos);
    // The end itself is a valid position. Eof() is false there until a read is tried, as with a
    // host file after a seek.
    if (pos < 0 || pos > static_cast<long>(m_vol->bytes.size())) return zFILE_ERR_SEEK;
    m_vol->pos = pos;
    m_vol->eof = false;
    return zFILE_OK;
}

long zFILE_VDFS::Read(void* buffer, long bytes) {
    if (!m_vol) return zFILE_FILE::Read(buffer, bytes);
    if (bytes <= 0) return 0;
    long avail = static_cast<long>(m_vol->bytes.size()) - m_vol->pos;
    long n = std::min(bytes, avail);
    if (n > 0) std::copy_n(m_vol->bytes.data() + m_vol->pos, n, static_cast<unsigned char*>(buffer));
    m_vol->pos += n;
    // Set together with the last byte, to match zFILE_FILE::Read.
    if (m_vol->pos >= static_cast<long>(m_vol->bytes.size())) m_vol->eof = true;
    return n;
}

int zFILE_VDFS::Read(zSTRING& line) {
    if (!m_vol) return zFILE_FILE::Read(line);
    const auto& b = m_vol->bytes;
    std::size_t from = static_cast<std::size_t>(m_vol->pos), to = from;
    while (to < b.size() && b[to] != '\n')
        ++to;
    // Taken before the line end is trimmed. With "ab\r\ncd" at position 0, to is 3 and next is 4;
    // trimming then brings to down to 2, so the line is "ab" and reading goes on at "cd".
    std::size_t next = to < b.size() ? to + 1 : to;
    while (to > from && (b[to - 1] == '\r' || b[to - 1] == '\n'))
        --to;
    line = zSTRING(reinterpret_cast<const char*>(b.data()) + from, to - from);
    bool any = next > from;
    m_vol->pos = static_cast<long>(next);
    if (next >= b.size()) m_vol->eof = true;
    return any ? zFILE_OK : zFILE_ERR_EOF;
}

long zFILE_VDFS::Write(const void* buffer, long bytes) {
    // Volume entries are read only; 0 tells the caller that nothing was written.
    if (m_vol) return 0;
    return zFILE_FILE::Write(buffer, bytes);
}

int zFILE_VDFS::GetStats(zFILE_STATS& stats) {
    if (zFILE_FILE::GetStats(stats) == zFILE_OK) return zFILE_OK;
    if (!VolumesUsable()) return zFILE_ERR_NOT_FOUND;
    long find = vdf_findopen(GetSpelledPath().ToChar());
    vdf_finddata d{};
    // The search result may be a directory, which has no file record to give.
    bool found = find > 0 && vdf_findnext(find, &d) == 1 && !d.isDir;
    if (find > 0) vdf_findclose(find);
    if (!found) return zFILE_ERR_NOT_FOUND;
    zFILE_STATS s;
    s.modifyDate = zDATE::FromTime(d.time);
    // The find record supplies one time, so it serves for all three.
    s.accessDate = s.modifyDate;
    s.createDate = s.modifyDate;
    s.size = static_cast<std::int32_t>(std::min<long long>(d.size, 0x7FFFFFFF));
    stats = s;
    return zFILE_OK;
}

int zFILE_VDFS::SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive) {
    // The whole host tree is searched before the volumes, so even a deep host match wins over a
    // volume entry close to the start.
    if (zFILE::SearchFile(name, dir, recursive) == zFILE_OK) return zFILE_OK;
    if (!VolumesUsable()) return zFILE_ERR_NOT_FOUND;
    zSTRING d(dir);
    if (d.IsEmpty() || (d[d.Length() - 1] != '\\' && d[d.Length() - 1] != '/')) d += '\\';
    // The volume library gets a full path, with the current directory already worked in.
    zSTRING start = MakeFullPath(d);
    char found[1024];
    if (!vdf_searchfile(name.ToChar(), start.ToChar(), recursive ? 1 : 0, found, sizeof found))
        return zFILE_ERR_NOT_FOUND;
    SetPath(zSTRING(found));
    return zFILE_OK;
}

namespace {

// Handed to vdf_initall, so trouble with a single volume shows in the log.
void ReportVolume(const char* message, void*) {
    zerr.Fault(zSTRING("B: VDFS: ") + message);
}

} // namespace

bool zFILE_VDFS::InitFileSystem() {
    // Closes volumes from an earlier call, so this can be called again, for example after the root
    // has changed.
    DeinitFileSystem();
    std::string host = HostOf(s_volumeDirString.ToStdString());
    std::error_code ec;
    // Without a volume folder the library is not asked at all.
    long n = fs::is_directory(host, ec) ? vdf_initall(host.c_str(), ReportVolume, nullptr) : 0;
    if (n <= 0) {
        // no volume: the library closes again and every file comes from the directories
        vdf_exitall();
        n = 0;
    }
    {
        FsState& f = Fs();
        std::lock_guard<std::recursive_mutex> guard(f.lock);
        // Set only after the library is ready, since a count above zero lets other calls go to the
        // volumes.
        f.numVolumes = static_cast<int>(n);
    }
    zERR_MESSAGE(3, 0, "B: VDFS: " + zSTRING(static_cast<int>(n)) + " volume(s) in " + zSTRING(host));
    return true;
}

// A second call does nothing. The count is set to 0 before the library closes, so lookups that
// start from then on stay away from the volumes.
void zFILE_VDFS::DeinitFileSystem() {
    {
        FsState& f = Fs();
        std::lock_guard<std::recursive_mutex> guard(f.lock);
        if (f.numVolumes == 0) return;
        f.numVolumes = 0;
    }
    vdf_exitall();
}

int zFILE_VDFS::GetNumVolumes() {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    return f.numVolumes;
}

// ---- zPATH ----------------------------------------------------------------------------------------

zPATH::zPATH() : m_file(new zFILE_VDFS) {}

// The object is owned and serves as path holder: parsing follows zFILE, and SearchFile covers host
// folders and volumes alike. No file is opened.
zPATH::zPATH(const zSTRING& path) : m_file(new zFILE_VDFS(path)) {}

zPATH::~zPATH() {
    delete m_file;
}

void zPATH::SetPath(const zSTRING& path) {
    m_file->SetPath(path);
}

int zPATH::SearchFile(const zSTRING& name, const zSTRING& dir, bool recursive) {
    return m_file->SearchFile(name, dir, recursive);
}

zSTRING zPATH::GetPath() const {
    return m_file->GetFullPath();
}
zSTRING zPATH::GetDirectoryPath() const {
    return m_file->GetDirectoryPath();
}
zSTRING zPATH::GetDir() const {
    return m_file->GetDir();
}
zSTRING zPATH::GetDrive() const {
    return m_file->GetDrive();
}
zSTRING zPATH::GetFile() const {
    return m_file->GetFile();
}
zSTRING zPATH::GetFilename() const {
    return m_file->GetFilename();
}
zSTRING zPATH::GetExt() const {
    return m_file->GetExt();
}

// ---- directory helpers ----------------------------------------------------------------------------

namespace {

// The added separator makes the last component a folder. An empty name means the root here, not
// the current directory, which matters for Dir_Clear and Dir_Remove.
std::string DirHost(const zSTRING& dir) {
    std::string d = dir.ToStdString();
    if (d.empty() || (d.back() != '\\' && d.back() != '/')) d += '\\';
    return HostOf(d);
}

// There has to be a name before the suffix: "a.tmp~" matches, ".tmp~" alone does not.
bool IsWriteTemporary(const std::string& name) {
    return name.size() > 5 && UpperOf(name.substr(name.size() - 5)) == ".TMP~";
}

// Goes upwards: drops the listing of host and of each folder above it.
void InvalidateTree(const std::string& host) {
    FsState& f = Fs();
    std::lock_guard<std::recursive_mutex> guard(f.lock);
    // The parent of the root is the root itself, so without that test the loop would not end.
    for (fs::path p(host); !p.empty() && p != p.root_path(); p = p.parent_path())
        Invalidate(f, p.string());
}

} // namespace

// Makes the folder if needed, then removes the matching files directly in it. Subfolders and links
// stay. A file that cannot be removed does not stop the rest, but makes the result false.
bool Dir_Clear(const zSTRING& dir, const zSTRING& mask) {
    std::string host = DirHost(dir);
    if (!CreateHostDirectories(host)) {
        zerr.Warning("B: FILE: the folder " + zSTRING(host) + " could not be made: " + zDiskLastWriteError());
        return false;
    }
    InvalidateTree(host);
    std::string m = UpperOf(mask.IsEmpty() ? std::string("*.*") : mask.ToStdString());
    bool ok = true;
    for (const auto& e : SortedEntries(host)) {
        std::error_code fec;
        if (e.is_symlink(fec) || !e.is_regular_file(fec)) continue;
        if (!vdfs::WildcardMatch(m, UpperOf(e.path().filename().string()))) continue;
        // The helper tells only that it failed, so a permission error is recorded as the reason.
        if (!MakeWritableAndRemove(e.path())) ok = FailedErrno(EACCES);
    }
    Invalidate(Fs(), host);
    return ok;
}

// Not recursive: only files directly in the source are copied, and the target loses its own files
// first. The first failure stops the copy and leaves the target incomplete, so the caller has to
// heed the result.
bool Dir_Copy(const zSTRING& source, const zSTRING& target) {
    std::string src = DirHost(source);
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        // a missing source must not cost the target its files
        fs::create_directories(src, ec);
        InvalidateTree(src);
        return false;
    }
    bool ok = Dir_Clear(target, "*.*");
    if (!ok) return false;
    // Resolved after Dir_Clear, which may just have made the folder.
    std::string dst = DirHost(target);
    for (const auto& e : SortedEntries(src)) {
        std::error_code fec;
        if (!e.is_regular_file(fec)) continue;
        const std::string name = e.path().filename().string();
        // the half of a write a crash left is no file of the directory
        if (IsWriteTemporary(name)) continue;
        const std::string to = (fs::path(dst) / name).string();
        if (Injected(zTDiskOp::Copy, to)) {
            ok = false;
            break;
        }
        fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing, fec);
        if (fec) {
            ok = Failed(fec);
            break;
        }
        // Each copy is flushed before the next begins. This covers the file data; the names in the
        // folder are flushed by Dir_Sync.
        if (Injected(zTDiskOp::Sync, to) || (!win32::FlushFile(to) && !FailedErrno(win32::LastDiskError()))) {
            ok = false;
            break;
        }
    }
    Invalidate(Fs(), dst);
    return ok;
}

bool Dir_Move(const zSTRING& from, const zSTRING& to) {
    const std::string a = DirHost(from), b = DirHost(to);
    std::error_code ec;
    // An injected error takes the place of the rename, and the rest runs as after a real failure.
    if (Injected(zTDiskOp::DirRename, b))
        ec = t_lastWriteError;
    else
        fs::rename(a, b, ec);
    InvalidateTree(a);
    InvalidateTree(b);
    // True without an error; otherwise Failed records the reason and gives false.
    return !ec || Failed(ec);
}

bool Dir_Remove(const zSTRING& dir) {
    const std::string host = DirHost(dir);
    std::error_code ec;
    // A folder that is not there counts as removed. Links are not followed, so a dangling one is
    // still found.
    if (!fs::exists(fs::symlink_status(host, ec))) return true;
    if (Injected(zTDiskOp::DirRemove, host)) return false;
    fs::remove_all(host, ec);
    // Done before the error is looked at, because part of the tree may be gone even then.
    InvalidateTree(host);
    if (ec) return Failed(ec);
    return !fs::exists(fs::symlink_status(host, ec));
}

bool Dir_Sync(const zSTRING& dir) {
    const std::string host = DirHost(dir);
    if (Injected(zTDiskOp::DirSync, host)) return false;
    // The right side records the error and returns false.
    return win32::FlushDirectory(host) || FailedErrno(win32::LastDiskError());
}

zSTRING zDiskLastWriteError() {
    // The reason is kept per thread, so this has to be asked on the thread that failed. A later
    // success does not clear it; zDiskClearWriteError does, and belongs before the work whose
    // outcome is to be told.
    const std::error_code ec = t_lastWriteError;
    if (!ec) return zSTRING();
    if (ec == std::errc::no_space_on_device) return "the disk is full";
#ifdef EDQUOT
    // std::errc has no name for an exceeded quota, so the raw number is compared where the
    // platform has one.
    if (ec.value() == EDQUOT) return "the disk is full (the quota is used up)";
#endif
    if (ec == std::errc::io_error) return "the disk could not be written (an I/O error)";
    if (ec == std::errc::read_only_file_system) return "the disk is read-only";
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return "the folder is read-only (no permission to write)";
    if (ec == std::errc::file_too_large) return "a file is too large for the disk";
    if (ec == std::errc::is_a_directory) return "a folder stands where a file belongs";
    if (ec == std::errc::too_many_files_open) return "too many files are open";
    return zSTRING(ec.message().c_str());
}

void zDiskClearWriteError() {
    t_lastWriteError.clear();
}

// ---- zCScanDir -------------------------------------------------------------------------------------

zCScanDirFileHandler::zCScanDirFileHandler() = default;
zCScanDirFileHandler::~zCScanDirFileHandler() = default;

// Stored in the form GetExt returns, upper case without a dot: ".tga" and "tga" both become "TGA",
// and the second is skipped as a duplicate.
void zCScanDirFileHandler::RegisterFileType(const zSTRING& ext) {
    zSTRING e(ext);
    while (!e.IsEmpty() && e[0] == '.')
        e.Delete(0, 1);
    e.Upper();
    if (extList.Search(e) < 0) extList.InsertEnd(e);
}

bool zCScanDirFileHandler::CanHandleFile(const zSTRING& fileName) const {
    // Serves only to split the name; no file is opened.
    zFILE_FILE f;
    f.SetFile(fileName);
    return extList.Search(f.GetExt()) >= 0;
}

void zCScanDirFileHandler::AddMessage(const zSTRING& text) {
    msgList.InsertEnd(text);
}

zCScanDir::zCScanDir() = default;
zCScanDir::~zCScanDir() = default;

void zCScanDir::RegisterFileHandler(zCScanDirFileHandler* handler, const zSTRING& name) {
    // A handler registered twice would get each file twice. The second call is ignored and the
    // first name stays. The pointer is used during scans, so the handler has to live that long.
    if (!handler || handlers.Search(handler) >= 0) return;
    handler->SetName(name);
    handlers.InsertEnd(handler);
}

// Returns the number of handler calls, not of files. An empty directory name scans from the root.
int zCScanDir::Scan(const zSTRING& dir) {
    zSTRING d(dir);
    if (d.IsEmpty() || (d[d.Length() - 1] != '\\' && d[d.Length() - 1] != '/')) d += '\\';
    return ScanDir(zFILE::MakeFullPath(d), 0);
}

int zCScanDir::ScanDir(const zSTRING& dir, int depth) {
    // Bounds the recursion; folders deeper than that add nothing to the count.
    if (depth > 64) return 0;
    int handled = 0;
    std::string host = HostOf(dir.ToStdString());
    // The list is complete before handlers run, so files they create in this folder are not
    // visited in this pass.
    std::vector<fs::directory_entry> entries = SortedEntries(host);
    for (const auto& e : entries) {
        std::error_code ec;
        if (!e.is_regular_file(ec)) continue;
        zTFileFindData data;
        data.name = zSTRING(e.path().filename().string());
        data.size = static_cast<std::int64_t>(e.file_size(ec));
        auto t = e.last_write_time(ec);
        data.time_write = ec ? 0 : ToUnixSeconds(t);
        zSTRING upper = zSTRING(data.name).Upper();
        zSTRING upperDir = zSTRING(dir).Upper();
        // Each handler is asked, so a file that two of them accept counts twice. They get name and
        // folder in upper case, while data.name keeps the spelling on disk.
        for (zCScanDirFileHandler* h : handlers) {
            if (!h->CanHandleFile(upper)) continue;
            h->HandleFile(upper, upperDir, data);
            ++handled;
        }
    }
    for (const auto& e : entries) {
        std::error_code ec;
        // Linked folders are left out, as a link to a parent would lead in circles.
        if (e.is_symlink(ec) || !e.is_directory(ec)) continue;
        handled += ScanDir(dir + zSTRING(e.path().filename().string()) + "\\", depth + 1);
    }
    return handled;
}
