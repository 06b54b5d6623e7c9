/*
 * Keeps the options as an ordered list of lines plus sections that own their entries; the lines
 * point into the sections, so a load fills both and a save walks the lines. Typed reads go through
 * ReadValue and writes through Store, which holds the live and the saved text apart and runs the
 * change handlers. The directory table is a separate input: a small token reader feeds
 * ReadDirectoryTable, which fills the indexed paths or the lists kept by name. Init reads that
 * table before it points the log, the crash report and the volumes at the directories found there.
 */
#include "engine/base/zoption.h"

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

zCOption* zoptions = nullptr;

const char* const zOPT_SEC_INTERNAL = "INTERNAL";
const char* const zOPT_SEC_VIDEO = "VIDEO";
const char* const zOPT_SEC_SOUND = "SOUND";
const char* const zOPT_SEC_KEYS = "KEYS";
const char* const zOPT_SEC_ENGINE = "ENGINE";
const char* const ZOPT_VID_RES = "vidResIndex";
const char* const ZOPT_SND_SFX_VOL = "soundVolume";
const char* const ZOPT_SND_MUSIC_VOL = "musicVolume";

// A section owns its entries but has no destructor for them: Clear and RemoveEntry delete them, so
// deleting a section elsewhere must free entryList first.
class zCOptionSection {
public:
    zSTRING secName;   // as first spelled
    zSTRING upperName; // for matching
    zCArray<zCOptionEntry*> entryList;
};

// One line of the options file. m_lines owns the Line objects, while sec and entry are borrowed
// from m_sections. Save writes text for Raw and Section lines only; an Entry line is built from
// its entry, so changing text there has no effect.
struct zCOption::Line {
    enum Kind { Raw, Section, Entry } kind = Raw;
    zSTRING text; // Raw and Section lines as read
    zCOptionSection* sec = nullptr;
    zCOptionEntry* entry = nullptr;
};

namespace {

// 16 * 1,048,576 = 16,777,216 bytes, the limit for the options file and the directory table alike.
// A file of exactly this size is still read.
constexpr long kMaxOptionsFileBytes = 16l << 20;

// Pairs names with indices for both directions: DirIndexOf goes from name to index,
// CheckDirectories from index to name. The names must be upper case because the comparison is
// exact. A new index needs a row here, or the table's statement for it is kept by name only.
const struct {
    const char* name;
    int index;
} kDirNames[] = {
    {"DIR_SYSTEM", DIR_SYSTEM},
    {"DIR_EXECUTABLE", DIR_EXECUTABLE},
    {"DIR_CONFIG", DIR_CONFIG},
    {"DIR_DATA", DIR_DATA},
    {"DIR_ANIMS", DIR_ANIMS},
    {"DIR_CUTSCENES", DIR_CUTSCENES},
    {"DIR_OUTPUTUNITS", DIR_OUTPUTUNITS},
    {"DIR_MESHES", DIR_MESHES},
    {"DIR_SCRIPTS", DIR_SCRIPTS},
    {"DIR_SOUND", DIR_SOUND},
    {"DIR_VIDEO", DIR_VIDEO},
    {"DIR_MUSIC", DIR_MUSIC},
    {"DIR_TEX", DIR_TEX},
    {"DIR_TEX_DESKTOP", DIR_TEX_DESKTOP},
    {"DIR_WORLD", DIR_WORLD},
    {"DIR_PRESETS", DIR_PRESETS},
    {"DIR_SAVEGAMES", DIR_SAVEGAMES},
    {"DIR_COMPILED_ANIMS", DIR_COMPILED_ANIMS},
    {"DIR_COMPILED_MESHES", DIR_COMPILED_MESHES},
    {"DIR_COMPILED_SCRIPTS", DIR_COMPILED_SCRIPTS},
    {"DIR_COMPILED_TEXTURES", DIR_COMPILED_TEXTURES},
};

// The caller upper-cases the name first. -1 means that the name has no fixed index.
int DirIndexOf(const zSTRING& upperName) {
    for (const auto& d : kDirNames)
        if (upperName == d.name) return d.index;
    return -1;
}

// Strips blanks and tabs only. For "  a b " the scan ends with a = 2 and b = 5, which copies 3
// characters, "a b"; a text of blanks alone ends with a == b and gives "".
zSTRING Trimmed(const zSTRING& s) {
    int a = 0, b = s.Length();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.Copied(static_cast<unsigned int>(a), static_cast<unsigned long>(b - a));
}

// Upper works in place, so it is applied to a copy and the caller's spelling survives.
zSTRING UpperCopy(const zSTRING& s) {
    return zSTRING(s).Upper();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\DIR\" form: "/" becomes "\", rooted unless it has a drive, ends in "\".
zSTRING NormaliseDir(const zSTRING& raw) {
    // "data/x" becomes "\data\x\", "C:" becomes "C:\" and "" becomes "\". The leading backslash
    // goes in before the last character is looked at, so that d is never empty at that point.
    zSTRING d(raw);
    for (int i = 0; i < d.Length(); ++i)
        if (d[i] == '/') d[i] = '\\';
    bool drive = d.Length() >= 2 && d[1] == ':';
    if (!drive && (d.IsEmpty() || d[0] != '\\')) d.Insert(0, "\\");
    if (d[d.Length() - 1] != '\\') d += '\\';
    return d;
}

} // namespace

// ---- construction and state -------------------------------------------------------------------

zCOption::zCOption() = default;

zCOption::~zCOption() {
    Clear();
}

// Lines go first, since they only borrow sections and entries; each entry is then freed through
// its section. Pointers from GetEntry and all registered change handlers are gone afterwards. The
// command line, the directory table and m_refusedFile are left alone.
void zCOption::Clear() {
    for (Line* l : m_lines)
        delete l;
    m_lines.DeleteList();
    for (zCOptionSection* s : m_sections) {
        for (zCOptionEntry* e : s->entryList)
            delete e;
        delete s;
    }
    m_sections.DeleteList();
    m_bom = false;
}

// The command line is upper-cased here because FindSwitch compares against upper-cased names.
// Without a directory table to read, nothing else is set up. Errors elsewhere in the table make
// the result false but do not stop the setup; only an unusable DIR_SYSTEM returns before the log
// is redirected.
bool zCOption::Init(const zSTRING& cmdLine, bool readDirectoryTable) {
    m_cmdLine = cmdLine;
    m_cmdLine.Upper();
    if (!readDirectoryTable) return true;
    bool ok = ReadDirectoryTable("\\paths.d");
    // the log and the crash report live beside the options file: nowhere else
    if (!CheckDirectories({DIR_SYSTEM})) return false;
    zSTRING system = GetDirString(DIR_SYSTEM);
    zSTRING host = zFILE::ToHostPath(system.IsEmpty() ? zSTRING("\\") : system);
    zerr.SetLogDirectory(host);
    zCExceptionHandler::SetReportDirectory(host);
    // The volume directory keeps its earlier value when the table does not define DIR_DATA.
    if (!GetDirString(DIR_DATA).IsEmpty()) zFILE_VDFS::s_volumeDirString = GetDirString(DIR_DATA);
    return ok;
}

zCOptionSection* zCOption::FindSection(const zSTRING& sec) const {
    zSTRING upper = UpperCopy(sec);
    for (zCOptionSection* s : m_sections)
        if (s->upperName == upper) return s;
    return nullptr;
}

zCOptionSection* zCOption::GetOrAddSection(const zSTRING& sec) {
    if (zCOptionSection* s = FindSection(sec)) return s;
    auto* s = new zCOptionSection;
    // The spelling of the first caller is the one that gets written; later calls match through
    // upperName whatever their case.
    s->secName = sec;
    s->upperName = UpperCopy(sec);
    m_sections.InsertEnd(s);
    // a new section goes to the end, set off by a blank line
    if (m_lines.GetNum() > 0) {
        // If the list already ends in a blank line, no second one is added. A fresh Line is Raw
        // with empty text, which Save writes as an empty line.
        Line* last = m_lines[m_lines.GetNum() - 1];
        if (!(last->kind == Line::Raw && Trimmed(last->text).IsEmpty())) m_lines.InsertEnd(new Line{});
    }
    auto* header = new Line;
    header->kind = Line::Section;
    header->text = "[" + sec + "]";
    header->sec = s;
    m_lines.InsertEnd(header);
    return s;
}

zCOptionEntry* zCOption::FindEntry(const zSTRING& sec, const zSTRING& key) const {
    zCOptionSection* s = FindSection(sec);
    if (!s) return nullptr;
    for (zCOptionEntry* e : s->entryList)
        if (e->varName == key) return e;
    return nullptr;
}

zCOptionEntry* zCOption::GetEntry(const zSTRING& sec, const zSTRING& key) {
    return FindEntry(sec, key);
}

zCOptionEntry* zCOption::GetOrAddEntry(const zSTRING& sec, const zSTRING& key) {
    if (zCOptionEntry* e = FindEntry(sec, key)) return e;
    zCOptionSection* s = GetOrAddSection(sec);
    auto* e = new zCOptionEntry;
    e->varName = key;
    s->entryList.InsertEnd(e);
    // behind the section's last entry, else behind its header
    int at = -1;
    // Entry lines keep moving "at" forward, while a header counts only as long as nothing was
    // found. With the header at 0, entries at 1 and 2 and a blank line at 3, "at" ends as 2 and
    // the new line goes to 3, before the blank. Each section has a header line, so a position is
    // always found.
    for (int i = 0; i < m_lines.GetNum(); ++i) {
        Line* l = m_lines[i];
        if (l->sec == s && (l->kind == Line::Entry || (l->kind == Line::Section && at < 0))) at = i;
    }
    auto* line = new Line;
    line->kind = Line::Entry;
    line->sec = s;
    line->entry = e;
    m_lines.InsertAtPos(line, at + 1);
    return e;
}

bool zCOption::SetReadTemp(bool live) {
    bool old = m_readTemp;
    m_readTemp = live;
    return old;
}

// ---- stores and reads ----------------------------------------------------------------------------

void zCOption::Store(const zSTRING& sec, const zSTRING& key, const zSTRING& value, int temporary) {
    // The common path of all writes. A new entry starts with empty values and no handlers, so
    // storing into it notifies nobody.
    zCOptionEntry* e = GetOrAddEntry(sec, key);
    bool changed = false;
    if (e->varValueTemp != value) {
        e->varValueTemp = value;
        changed = true;
    }
    // A permanent write counts as a change if either value differs: with live "5" and saved "3",
    // writing "5" leaves the live text as it is but still runs the handlers.
    if (!temporary) {
        if (e->varValue != value) changed = true;
        e->varValue = value;
        e->hasSaved = true;
    }
    // Also ends recursion: a handler that writes the same value again comes back here with nothing
    // changed.
    if (!changed) return;
    // a handler may write options itself: walk a copy and stop when the entry goes away
    zCArray<zTOptionChangeHandler> handlers = e->ccbList;
    for (zTOptionChangeHandler h : handlers) {
        // Looks the entry up again instead of touching e, because the previous handler may have
        // removed it, and e would then point to freed memory.
        if (FindEntry(sec, key) != e) break;
        if (h && h(*e) == 1) break;
    }
}

// Reading is not passive: a missing or empty entry gets the default, which adds a line to the file
// at the next save and may run handlers.
zSTRING zCOption::ReadValue(const zSTRING& sec, const zSTRING& key, const zSTRING& def) {
    zCOptionEntry* e = FindEntry(sec, key);
    if (!e) {
        Store(sec, key, def, 0);
        return def;
    }
    const zSTRING& value = m_readTemp ? e->varValueTemp : e->varValue;
    if (!value.IsEmpty()) return value;
    // an empty value takes the default; a value that is set on the other side stays
    if (e->varValueTemp.IsEmpty() && (!e->hasSaved || e->varValue.IsEmpty())) {
        Store(sec, key, def, 0);
    } else if (m_readTemp) {
        Store(sec, key, def, 1);
    } else {
        // Set directly, since a permanent Store would overwrite the live value as well. No handler
        // runs, because the live text stays the same.
        e->varValue = def;
        e->hasSaved = true;
    }
    return def;
}

int zCOption::ReadBool(const zSTRING& sec, const zSTRING& key, int def) {
    zSTRING v = ReadValue(sec, key, def ? "1" : "0");
    // Only "1" and "true" in any case count as set; "2" or "yes" read as 0.
    return (v == "1" || UpperCopy(v) == "TRUE") ? 1 : 0;
}

int zCOption::ReadInt(const zSTRING& sec, const zSTRING& key, int def) {
    return static_cast<int>(ReadValue(sec, key, zSTRING(def)).ToInt());
}

std::uint32_t zCOption::ReadDWord(const zSTRING& sec, const zSTRING& key, std::uint32_t def) {
    zSTRING v = ReadValue(sec, key, zSTRING(def));
    // Parsed with 64 bits so that the upper half of the range survives: "4294967295" is kept
    // whole. "-1" wraps to the same number.
    return static_cast<std::uint32_t>(std::strtoll(v.ToChar(), nullptr, 10));
}

float zCOption::ReadReal(const zSTRING& sec, const zSTRING& key, float def) {
    return ReadValue(sec, key, zSTRING(def)).ToFloat();
}

zSTRING zCOption::ReadString(const zSTRING& sec, const zSTRING& key, const zSTRING& def) {
    return ReadValue(sec, key, def);
}

int zCOption::ReadRaw(const zSTRING& sec, const zSTRING& key, void*& buffer, const void* def, int defSize) {
    // Cleared first so that every early return leaves the caller with null and nothing to free.
    // Unlike the other reads, an existing but empty entry does not take the default; it gives 0
    // bytes.
    buffer = nullptr;
    if (!FindEntry(sec, key) && def && defSize > 0) WriteRaw(sec, key, def, defSize, 0);
    zCOptionEntry* e = FindEntry(sec, key);
    if (!e) return 0;
    const zSTRING& text = m_readTemp ? e->varValueTemp : e->varValue;
    int n = text.Length() / 2; // an odd last digit is dropped
    int count = 0;
    auto* bytes = n > 0 ? new unsigned char[static_cast<std::size_t>(n)] : nullptr;
    for (int i = 0; i < n; ++i) {
        // Two digits make a byte, high half first: "0aff" gives 0 * 16 + 10 = 10 and 15 * 16 + 15
        // = 255.
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        // A bad pair ends the reading but keeps what came before it: "0azz" returns one byte, and
        // the warning names byte 1.
        if (hi < 0 || lo < 0) {
            zerr.Warning("B: OPT: [" + sec + "] " + key + ": not a hex value after byte " + zSTRING(count));
            break;
        }
        bytes[count++] = static_cast<unsigned char>(hi * 16 + lo);
    }
    // With no valid byte the array is freed here and buffer stays null, so a returned count of 0
    // never comes with memory to release.
    if (count == 0) {
        delete[] bytes;
        return 0;
    }
    buffer = bytes;
    return count;
}

void zCOption::WriteBool(const zSTRING& sec, const zSTRING& key, int value, int temporary) {
    Store(sec, key, value ? "1" : "0", temporary);
}

void zCOption::WriteInt(const zSTRING& sec, const zSTRING& key, int value, int temporary) {
    Store(sec, key, zSTRING(value), temporary);
}

void zCOption::WriteDWord(const zSTRING& sec, const zSTRING& key, std::uint32_t value, int temporary) {
    Store(sec, key, zSTRING(value), temporary);
}

void zCOption::WriteReal(const zSTRING& sec, const zSTRING& key, float value, int temporary) {
    Store(sec, key, zSTRING(value), temporary);
}

void zCOption::WriteString(const zSTRING& sec, const zSTRING& key, const zSTRING& value, int temporary) {
    Store(sec, key, value, temporary);
}

void zCOption::WriteRaw(const zSTRING& sec, const zSTRING& key, const void* data, int size, int temporary) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const auto* p = static_cast<const unsigned char*>(data);
    // Null data or a size of 0 or less skips the loop and stores an empty text. A byte of 95 is
    // split into 5 and 15 and written as "5f".
    for (int i = 0; p && i < size; ++i) {
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 15];
    }
    Store(sec, key, zSTRING(text), temporary);
}

int zCOption::EntryExists(const zSTRING& sec, const zSTRING& key) const {
    return FindEntry(sec, key) ? 1 : 0;
}

int zCOption::SectionExists(const zSTRING& sec) const {
    return FindSection(sec) ? 1 : 0;
}

int zCOption::RemoveEntry(const zSTRING& sec, const zSTRING& key) {
    zCOptionSection* s = FindSection(sec);
    zCOptionEntry* e = FindEntry(sec, key);
    if (!s || !e) return 0;
    // The line is removed before the entry, since Save follows the line's entry pointer. An entry
    // has one line at most, so the search ends at the first hit. The section and its header stay
    // even when no entry is left.
    for (int i = 0; i < m_lines.GetNum(); ++i)
        if (m_lines[i]->entry == e) {
            delete m_lines[i];
            m_lines.RemoveOrderIndex(i);
            break;
        }
    s->entryList.RemoveOrder(e);
    delete e;
    return 1;
}

void zCOption::SetFlag(const zSTRING& sec, const zSTRING& key, int flag) {
    // Flags are only added, never taken away. An entry created here has no saved value, so Save
    // leaves it out until a permanent value is stored.
    GetOrAddEntry(sec, key)->varFlag |= flag;
}

void zCOption::InsertChangeHandler(const zSTRING& sec, const zSTRING& key, zTOptionChangeHandler handler) {
    // A null handler is ignored and does not create the entry. Handlers live in the entry, so they
    // have to be registered after Load, which deletes all entries.
    if (handler) GetOrAddEntry(sec, key)->ccbList.InsertEnd(handler);
}

// ---- file ----------------------------------------------------------------------------------------

bool zCOption::Load(const zSTRING& name) {
    // The old options are dropped before the file is looked at, so a failed load leaves them
    // empty. A missing file is not marked as refused, which lets a later Save create it.
    Clear();
    m_refusedFile.Clear();
    zSTRING host = zFILE::ToHostPath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host.ToStdString(), ec)) return false;
    auto size = std::filesystem::file_size(host.ToStdString(), ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxOptionsFileBytes)) {
        zerr.Fault("B: OPT: options file " + host +
                   " refused: larger than 16 MiB; it will not be overwritten");
        // Remembers the path for Save. The options are empty now, and saving them would replace
        // the user's file; the mark lasts until the next Load.
        m_refusedFile = host;
        return false;
    }
    std::ifstream in(host.ToStdString(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened has the fail bit set without the end bit. It is
    // refused like an oversized one, so its content is not replaced by empty options.
    if (!in.eof() && in.fail()) {
        zerr.Fault("B: OPT: options file " + host + " could not be read; it will not be overwritten");
        m_refusedFile = host;
        return false;
    }
    std::size_t pos = 0;
    // The UTF-8 byte order mark is skipped, since otherwise the first line would not start with
    // "[" and its section would be missed. m_bom makes Save write the mark back.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_bom = true;
        pos = 3;
    }
    zCOptionSection* current = nullptr;
    int lineNo = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        std::size_t end = nl == std::string::npos ? bytes.size() : nl;
        std::size_t cut = end;
        // Drops the "\r" of a CRLF pair. The test against pos keeps an empty line from looking at
        // the byte before its own start.
        if (cut > pos && bytes[cut - 1] == '\r') --cut;
        zSTRING text(bytes.data() + pos, cut - pos);
        // The last line may lack a line break. A break at the very end of the file does not
        // produce an extra empty line.
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        ++lineNo;

        auto* line = new Line;
        line->text = text;
        // Appended as Raw before it is understood, so each "continue" below that does not link it
        // leaves the line to be saved as it was.
        m_lines.InsertEnd(line);
        zSTRING t = Trimmed(text);
        if (t.IsEmpty() || t[0] == ';') continue;
        int close = t.Search(0, "]");
        // "[]" has its bracket at 1 and is not a header, nor is "[ ]", whose trimmed name is
        // empty. Text after the "]" is not part of the name but stays in the line.
        if (t[0] == '[' && close > 1) {
            zSTRING secName = Trimmed(t.Copied(1, static_cast<unsigned long>(close - 1)));
            if (!secName.IsEmpty()) {
                // A section that appears twice is one section with two header lines: the entries
                // of both blocks share a list, so duplicate keys are found across them.
                zCOptionSection* s = FindSection(secName);
                if (!s) {
                    s = new zCOptionSection;
                    s->secName = secName;
                    s->upperName = UpperCopy(secName);
                    m_sections.InsertEnd(s);
                }
                line->kind = Line::Section;
                line->sec = s;
                current = s;
                continue;
            }
        }
        // Splits at the first "=": "a=b=c" gives key "a" and value "b=c". A line starting with
        // "=", or an entry before the first section, stays Raw with a warning.
        int eq = t.Search(0, "=");
        zSTRING key = eq > 0 ? Trimmed(t.Copied(0, static_cast<unsigned long>(eq))) : zSTRING();
        if (!current || key.IsEmpty()) {
            zerr.Warning("B: OPT: " + name + "(" + zSTRING(lineNo) +
                         "): line not understood, kept as it is: " + t);
            continue;
        }
        zSTRING value = Trimmed(t.Copied(static_cast<unsigned int>(eq + 1)));
        zCOptionEntry* e = nullptr;
        for (zCOptionEntry* x : current->entryList)
            if (x->varName == key) e = x;
        if (e) {
            // the last of duplicate keys wins, at its own place
            for (int i = 0; i < m_lines.GetNum(); ++i)
                if (m_lines[i]->entry == e) {
                    delete m_lines[i];
                    m_lines.RemoveOrderIndex(i);
                    break;
                }
        } else {
            e = new zCOptionEntry;
            e->varName = key;
            current->entryList.InsertEnd(e);
        }
        // Both values start equal and no handler runs. The original line is kept with the value it
        // holds, so that Save can tell whether it still fits.
        e->varValue = value;
        e->varValueTemp = value;
        e->hasSaved = true;
        e->line = text;
        e->lineValue = value;
        line->kind = Line::Entry;
        line->sec = current;
        line->entry = e;
    }
    return true;
}

bool zCOption::Save(const zSTRING& name) {
    zSTRING host = zFILE::ToHostPath(name);
    if (!m_refusedFile.IsEmpty() && m_refusedFile == host) {
        zerr.Fault("B: OPT: options not saved: " + host + " was refused when loading");
        return false;
    }
    std::string out;
    if (m_bom) out += "\xEF\xBB\xBF";
    for (const Line* l : m_lines) {
        if (l->kind == Line::Entry) {
            const zCOptionEntry* e = l->entry;
            // A skipped entry leaves no trace, not even an empty line. hasSaved is false for
            // entries that were only written temporarily.
            if ((e->varFlag & ENTRY_DONT_SAVE) || !e->hasSaved) continue;
            // Compares values, not whether a write took place. "vol = 5" set to 6 is written as
            // "vol=6"; set back to 5 before a save, it comes out as "vol = 5" again. New entries
            // have no original line and take the short form.
            if (!e->line.IsEmpty() && e->varValue == e->lineValue)
                out += e->line.ToStdString();
            else
                out += (e->varName + "=" + e->varValue).ToStdString();
        } else {
            out += l->text.ToStdString();
        }
        out += "\r\n";
    }
    // The whole text is built in memory first, so the file is replaced in a single step.
    if (!zFILE::WriteReplacing(name, out.data(), out.size())) {
        zerr.Fault("B: OPT: options file " + host + " could not be written");
        return false;
    }
    return true;
}

// ---- command line ----------------------------------------------------------------------------------

int zCOption::FindSwitch(const zSTRING& name) const {
    if (name.IsEmpty()) return -1;
    zSTRING sw = "-" + UpperCopy(name);
    // Goes on after a partial match. Looking for "win" in "-WINDOW -WIN:2", the hit at 0 is
    // followed by "D" and rejected; the one at 8 has a blank before and a colon behind it and is
    // returned.
    for (int at = m_cmdLine.Search(0, sw); at >= 0; at = m_cmdLine.Search(at + 1, sw)) {
        char before = at > 0 ? m_cmdLine[at - 1] : ' ';
        char after = m_cmdLine[at + sw.Length()]; // a blank past the end
        bool startOk = before == ' ' || before == '\t';
        bool endOk = after == ' ' || after == '\t' || after == ':';
        if (startOk && endOk) return at;
    }
    return -1;
}

int zCOption::Parm(const zSTRING& name) const {
    return FindSwitch(name) >= 0 ? 1 : 0;
}

zSTRING zCOption::ParmValue(const zSTRING& name) const {
    int at = FindSwitch(name);
    if (at < 0) return zSTRING();
    // The 1 stands for the "-". In "-WIN:2" the colon is at 4 and the value runs from 5 to 6,
    // giving "2". A missing switch, one without a colon and one with nothing after it all give "",
    // so ask Parm to tell whether the switch is there.
    int from = at + 1 + name.Length();
    if (m_cmdLine[from] != ':') return zSTRING();
    ++from;
    int to = from;
    while (to < m_cmdLine.Length() && m_cmdLine[to] != ' ' && m_cmdLine[to] != '\t')
        ++to;
    return m_cmdLine.Copied(static_cast<unsigned int>(from), static_cast<unsigned long>(to - from));
}

int zCOption::ParmValueInt(const zSTRING& name) const {
    return static_cast<int>(ParmValue(name).ToInt());
}

// ---- directory table --------------------------------------------------------------------------------

zSTRING zCOption::GetDirString(int index) const {
    if (index < 0 || index >= DIR_MAX) return zSTRING();
    return m_dirs[index];
}

zSTRING zCOption::GetDirString(const zSTRING& name) const {
    zSTRING upper = UpperCopy(name);
    // Names with a fixed index are answered from m_dirs even when empty; the lists kept by name
    // serve only the others.
    int index = DirIndexOf(upper);
    if (index >= 0) return m_dirs[index];
    for (int i = 0; i < m_namedDirNames.GetNum(); ++i)
        if (m_namedDirNames[i] == upper) return m_namedDirPaths[i];
    return zSTRING();
}

void zCOption::SetDirString(int index, const zSTRING& path) {
    if (index < 0 || index >= DIR_MAX) return;
    // An empty path makes the directory undefined. Passed to NormaliseDir, it would become the
    // root "\" instead.
    m_dirs[index] = path.IsEmpty() ? zSTRING() : NormaliseDir(path);
}

bool zCOption::ChangeDir(int index) {
    zSTRING dir = GetDirString(index);
    if (dir.IsEmpty()) {
        zerr.Warning("B: OPT: ChangeDir: directory " + zSTRING(index) + " is not defined");
        return false;
    }
    return zFILE::SetCurrentDirectory(dir);
}

namespace {

// A reader of the directory table's script syntax: "const string NAME = "text";" statements,
// "//" and "/* */" comments. Strings know no escapes (paths use backslashes).
class zCDirTableReader {
public:
    // Holds references to the text and to the problem list, so both must outlive the reader; the
    // file name is copied.
    zCDirTableReader(const std::string& text, const zSTRING& file, zSTRING& problems)
        : m_text(text), m_file(file), m_problems(problems) {}

    enum Kind { End, Ident, String, Punct, Bad };
    struct Token {
        Kind kind;
        std::string text;
        int line;
    };

    // Returns the token with the line it starts on, and End again and again once the text is used
    // up. Any character that starts neither a name nor a string is a Punct of its own, so "12"
    // gives two tokens.
    Token Next() {
        SkipBlanks();
        Token t{End, "", m_line};
        if (m_pos >= m_text.size()) return t;
        char c = m_text[m_pos];
        if (IsIdentStart(c)) {
            std::size_t a = m_pos;
            while (m_pos < m_text.size() && IsIdent(m_text[m_pos]))
                ++m_pos;
            t.kind = Ident;
            t.text = m_text.substr(a, m_pos - a);
        } else if (c == '"') {
            std::size_t a = ++m_pos;
            // A string has to close on its own line. Stopping at the line break limits a forgotten
            // quote to one line and leaves the break to be counted by SkipBlanks.
            while (m_pos < m_text.size() && m_text[m_pos] != '"' && m_text[m_pos] != '\n')
                ++m_pos;
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                t.kind = Bad;
                t.text = "unterminated string";
                return t;
            }
            t.kind = String;
            t.text = m_text.substr(a, m_pos - a);
            ++m_pos;
        } else {
            t.kind = Punct;
            t.text = std::string(1, c);
            ++m_pos;
        }
        return t;
    }

    bool SkipBlanks() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                // Stops in front of the line break so that the branch above counts it.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                std::size_t close = m_text.find("*/", m_pos + 2);
                // The rest of the text is used up, so Next then returns End and needs no look at
                // the result. The error names the line where the comment opens.
                if (close == std::string::npos) {
                    Error(m_line, "unterminated comment");
                    m_pos = m_text.size();
                    return false;
                }
                for (std::size_t i = m_pos; i < close; ++i)
                    if (m_text[i] == '\n') ++m_line;
                m_pos = close + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Skips to behind the next ";".
    void Resync() {
        // Works on tokens, so a ";" inside a string or comment does not end the skipping. Do not
        // call it when the faulty token was itself the ";", or the following statement is lost
        // too.
        for (Token t = Next(); t.kind != End; t = Next())
            if (t.kind == Punct && t.text == ";") return;
    }

    void Error(int line, const std::string& what) {
        const zSTRING text = m_file + "(" + zSTRING(line) + "): " + zSTRING(what);
        zerr.Fault("B: OPT: " + text);
        m_problems += text + "\n";
        m_errors++;
    }

    int Errors() const { return m_errors; }

private:
    static bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsIdent(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

    const std::string& m_text;
    zSTRING m_file;
    zSTRING& m_problems;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_errors = 0;
};

// Changes ASCII letters only, which covers the keywords and names the reader accepts; both are
// thus matched in any case.
std::string UpperStd(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

bool zCOption::ReadDirectoryTable(const zSTRING& fileName) {
    zSTRING host = zFILE::ToHostPath(fileName);
    m_dirTableName = fileName;
    m_dirProblems.Clear();
    // Only the problem marks are reset. Paths from an earlier read or from SetDirString stay until
    // a statement replaces them.
    for (int& line : m_dirBadLine)
        line = 0;
    std::error_code ec;
    auto size = std::filesystem::file_size(host.ToStdString(), ec);
    if (ec) {
        zerr.Warning("B: OPT: directory table " + fileName + " not found (" + host + ")");
        m_dirProblems += "directory table " + fileName + " not found\n";
        return false;
    }
    if (size > static_cast<std::uintmax_t>(kMaxOptionsFileBytes)) {
        zerr.Fault("B: OPT: directory table " + host + " refused: larger than 16 MiB");
        return false;
    }
    std::ifstream in(host.ToStdString(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zCDirTableReader r(text, fileName, m_dirProblems);
    using T = zCDirTableReader;
    for (;;) {
        T::Token t = r.Next();
        if (t.kind == T::End) break;
        if (t.kind == T::Bad) {
            r.Error(t.line, t.text);
            r.Resync();
            continue;
        }
        if (t.kind != T::Ident || UpperStd(t.text) != "CONST") {
            r.Error(t.line, "expected \"const\", found \"" + t.text + "\"");
            if (!(t.kind == T::Punct && t.text == ";")) r.Resync();
            continue;
        }
        T::Token type = r.Next();
        if (type.kind != T::Ident || UpperStd(type.text) != "STRING") {
            // other constants may stand in the file; only strings name directories
            if (type.kind == T::Ident)
                zerr.Warning("B: OPT: " + fileName + "(" + zSTRING(type.line) +
                             "): only string constants are read");
            else
                r.Error(type.line, "expected a type after \"const\"");
            if (!(type.kind == T::Punct && type.text == ";")) r.Resync();
            continue;
        }
        // NAME = "text" ;  stop at the first token that does not fit
        T::Token name = r.Next(), eq{}, value{}, semi{};
        // Points to the first token that does not fit, or is null once the statement is complete.
        // For "const string DIR_DATA = 5;" the name and "=" pass and the value is no string, so
        // bad is the "5" and the message asks for a text in quotes.
        const T::Token* bad = &name;
        if (name.kind == T::Ident) {
            eq = r.Next();
            bad = &eq;
            if (eq.kind == T::Punct && eq.text == "=") {
                value = r.Next();
                bad = &value;
                if (value.kind == T::String) {
                    semi = r.Next();
                    bad = (semi.kind == T::Punct && semi.text == ";") ? nullptr : &semi;
                }
            }
        }
        if (bad) {
            std::string what = bad->kind == T::Bad ? bad->text
                               : bad == &value     ? "expected a text in quotes"
                                                   : "expected const string NAME = \"...\";";
            // an entry whose statement is broken counts as unusable, not as missing
            if (name.kind == T::Ident) {
                const std::string upperName = UpperStd(name.text);
                what = upperName + ": " + what;
                const int index = DirIndexOf(zSTRING(upperName));
                // Lets CheckDirectories name the line. A later correct statement for the same name
                // clears the mark again.
                if (index >= 0) m_dirBadLine[index] = bad->line;
            }
            r.Error(bad->line, what);
            if (!(bad->kind == T::Punct && bad->text == ";")) r.Resync();
            continue;
        }
        zSTRING upper = zSTRING(UpperStd(name.text));
        zSTRING path = NormaliseDir(zSTRING(value.text));
        int index = DirIndexOf(upper);
        if (index >= 0) {
            m_dirs[index] = path;
            m_dirBadLine[index] = 0;
            continue;
        }
        zerr.Warning("B: OPT: " + fileName + "(" + zSTRING(name.line) + "): " + upper +
                     " has no fixed index, kept by name");
        bool replaced = false;
        // The two lists run in parallel, so a name and its path share an index and must be added
        // together. As with indexed names, the last statement wins.
        for (int i = 0; i < m_namedDirNames.GetNum(); ++i)
            if (m_namedDirNames[i] == upper) {
                m_namedDirPaths[i] = path;
                replaced = true;
            }
        if (!replaced) {
            m_namedDirNames.InsertEnd(upper);
            m_namedDirPaths.InsertEnd(path);
        }
    }
    return r.Errors() == 0;
}

// Each problem goes both to the log and to the text shown to the user.
void zCOption::DirectoryProblem(const zSTRING& text) {
    zerr.Fault("B: OPT: " + text);
    m_dirProblems += text + "\n";
}

bool zCOption::CheckDirectories(std::initializer_list<int> needed) {
    const zSTRING table = m_dirTableName.IsEmpty() ? zSTRING("the directory table") : m_dirTableName;
    bool ok = true;
    // Goes through the whole list instead of stopping at the first problem, so that one run
    // reports them all.
    for (int index : needed) {
        if (index < 0 || index >= DIR_MAX) continue;
        zSTRING name = "directory " + zSTRING(index);
        for (const auto& d : kDirNames)
            if (d.index == index) name = d.name;
        // Tested before the path, because a broken statement may follow a good one: m_dirs then
        // still holds the earlier path, yet the entry is reported as unreadable.
        if (m_dirBadLine[index] > 0) {
            DirectoryProblem(
                table + "(" + zSTRING(m_dirBadLine[index]) + "): " + name +
                " could not be read; nothing is read from or written to another directory instead");
            ok = false;
        } else if (m_dirs[index].IsEmpty()) {
            DirectoryProblem(table + ": " + name +
                             " is missing; nothing is read from or written to another directory instead");
            ok = false;
        }
    }
    return ok;
}
