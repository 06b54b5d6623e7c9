/*
 * Filters, formats and writes the engine's log lines, and ends the program on a fatal message.
 * Report is the main path: it tracks block depth, asks Passes whether the line is wanted, and
 * hands the text from Format to Emit, which serves stderr, the log file and a listener. Init sets
 * the filter and the targets from the command line, while SetLogDirectory says where the file
 * goes. The two may come in either order, because file lines wait in m_pending until a file can be
 * opened. One recursive mutex guards the shared state, so a handler called under it may log again
 * from the same thread.
 */
#include "engine/base/zError.h"

#include "platform/win32/msgbox.h"
#include "platform/win32/user.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Constructed before every other static object, so class registrations and the like can log.
__attribute__((init_priority(101))) zERROR zerr;

namespace {

// Limits the indentation to 510 spaces, so blocks that are begun but never ended can't make lines
// grow without end.
constexpr int kMaxDepth = 255;

// Every prefix is six characters wide, which keeps the level column of Format aligned.
const char* TypePrefix(zERROR_TYPE type) {
    switch (type) {
    case zERR_TYPE_INFO: return "Info: ";
    case zERR_TYPE_WARN: return "Warn: ";
    case zERR_TYPE_FAULT: return "Fault:";
    case zERR_TYPE_FATAL: return "Fatal:";
    default: return "      ";
    }
}

// Only the colon in second place counts here; whether the first character is a letter is checked
// in Passes.
bool HasAuthorTag(const zSTRING& message) {
    return message.Length() >= 2 && message.ToChar()[1] == ':';
}

} // namespace

zERROR::zERROR() : filter_level(-1), m_targets(0) {
    for (bool& a : m_authors) a = true;
    m_exit = [] { std::exit(1); };
    // the player sees why the program ends, not only the log
    m_box = [](const zSTRING& title, const zSTRING& text) {
        win32::MessageBox(text.ToStdString(), title.ToStdString(),
                          win32::MB_OK | win32::MB_ICONERROR | win32::MB_TOPMOST);
    };
}

zERROR::~zERROR() { Shutdown(); }

// Example: "-zlog:5,SF,AB" gives level 5, both targets, and authors A and B. Without the switch
// only the level is reset; targets and authors stay as they were.
void zERROR::Init(const zSTRING& rawCommandLine) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // the switch is found without regard to case, like every engine switch
    zSTRING upper(rawCommandLine);
    upper.Upper();
    int at = upper.Search(0, "-ZLOG:");
    if (at < 0) {
        filter_level = -1;
        return;
    }
    zSTRING value = upper.Copied(static_cast<unsigned int>(at + 6));
    int blank = value.Search(0, " ");
    if (blank >= 0) value = value.Copied(0, static_cast<unsigned long>(blank));

    // three comma-separated words; an empty word keeps its default
    zSTRING words[3];
    int w = 0;
    // A third comma raises w to 3 and ends the loop, so further words are ignored and words[w]
    // stays in range.
    for (int i = 0; i < value.Length() && w < 3; ++i) {
        char c = value.ToChar()[i];
        if (c == ',') ++w;
        else words[w] += c;
    }
    bool haveLevel = !words[0].IsEmpty() && (std::isdigit(static_cast<unsigned char>(words[0].ToChar()[0])) ||
                                             words[0].ToChar()[0] == '-');
    SetFilterLevel(haveLevel ? static_cast<int>(words[0].ToInt()) : -1);

    if (!words[1].IsEmpty()) {
        unsigned int t = 0;
        if (words[1].Search(0, "S") >= 0) t |= zERR_TARGET_SPY;
        if (words[1].Search(0, "F") >= 0) t |= zERR_TARGET_FILE;
        // A word with neither S nor F gives 0, which turns both targets off; only a missing word
        // falls back to the file.
        m_targets = t;
    } else {
        m_targets = zERR_TARGET_FILE;
    }
    if (!words[2].IsEmpty()) SetFilterAuthors(words[2]);
}

// -1 lets only fatal messages through. The upper limit is what a signed char holds, so 200 becomes
// 127 instead of wrapping to a negative level.
void zERROR::SetFilterLevel(int level) {
    if (level < -1) level = -1;
    if (level > 127) level = 127;
    filter_level = static_cast<signed char>(level);
}

// Replaces the whole set: letters not named are switched off, and characters other than letters
// are skipped. "b,a" leaves just A and B on.
void zERROR::SetFilterAuthors(const zSTRING& letters) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (bool& a : m_authors) a = false;
    for (int i = 0; i < letters.Length(); ++i) {
        char c = letters.ToChar()[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') m_authors[c - 'A'] = true;
    }
}

zSTRING zERROR::GetFilterAuthors() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    zSTRING s;
    for (int i = 0; i < 26; ++i)
        if (m_authors[i]) s += static_cast<char>('A' + i);
    return s;
}

// Clearing the file bit stops the writing but leaves an open file open; setting it opens the file
// with the next line emitted.
void zERROR::SetTarget(unsigned int targets) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_targets = targets;
}

zSTRING zERROR::GetFilterFlagDescription() const {
    // the message types that pass
    if (filter_level < 0) return "Fatal";
    return "Info (level <= " + zSTRING(static_cast<int>(filter_level)) + ") Warn Fault Fatal";
}

zSTRING zERROR::GetTargetDescription() const {
    zSTRING s;
    if (m_targets & zERR_TARGET_SPY) s += "spy (stderr)";
    if (m_targets & zERR_TARGET_FILE) {
        if (!s.IsEmpty()) s += ", ";
        zSTRING name = GetLogFileName();
        // The full path is known only once a log directory is set; until then the bare file name
        // is shown.
        s += "file " + (name.IsEmpty() ? LogFileBaseName() : name);
    }
    return s.IsEmpty() ? zSTRING("none") : s;
}

// Works byte by byte and keeps at most 64 of them: "my user" gives "errorlog_by_my_user.txt".
zSTRING zERROR::LogFileBaseName() {
    const std::string user = win32::GetUserName();
    zSTRING name;
    // the user name ends up in a path: keep only characters that are safe in a file name
    for (const char* p = user.c_str(); *p && name.Length() < 64; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        name += ok ? c : '_';
    }
    if (name.IsEmpty()) name = "unknown";
    return "errorlog_by_" + name + ".txt";
}

// Closes the current file first, since OpenFile does nothing while one is open. Later lines go to
// the new directory; those already written are not carried over.
void zERROR::SetLogDirectory(const zSTRING& dir) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_logDir = dir;
    if (m_targets & zERR_TARGET_FILE) OpenFile();
}

zSTRING zERROR::GetLogFileName() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_logDir.IsEmpty()) return zSTRING();
    std::filesystem::path p(m_logDir.ToStdString());
    return zSTRING((p / LogFileBaseName().ToStdString()).string());
}

// Called with m_lock held. On each early return m_pending is kept, and Emit tries again with its
// next line for the file.
void zERROR::OpenFile() {
    if (m_file || m_logDir.IsEmpty()) return;
    std::error_code ec;
    std::filesystem::path dir(m_logDir.ToStdString());
    // never at a file-system root
    if (dir.empty() || dir == dir.root_path()) return;
    // The error code overload doesn't throw; a directory that could not be made shows up as a
    // failed fopen.
    std::filesystem::create_directories(dir, ec);
    // Mode "w" empties a log left there by an earlier run.
    m_file = std::fopen(GetLogFileName().ToChar(), "w");
    if (!m_file) return;
    // Lines logged before the file existed go in first, so the file keeps the order of the
    // messages.
    for (const zSTRING& line : m_pending) {
        std::fputs(line.ToChar(), m_file);
        std::fputc('\n', m_file);
    }
    m_pending.clear();
    std::fflush(m_file);
}

void zERROR::Shutdown() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // Without a directory OpenFile returns at once, so a line logged after this can't reopen the
    // file and truncate it.
    m_logDir.Clear();
}

void zERROR::SetExitHandler(std::function<void()> handler) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_exit = std::move(handler);
}

void zERROR::SetMessageBoxHandler(std::function<void(const zSTRING&, const zSTRING&)> handler) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_box = std::move(handler);
}

void zERROR::SetLineListener(std::function<void(const zSTRING&)> listener) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_listener = std::move(listener);
}

// The order of the tests matters: fatal passes even with logging off, warnings and faults pass at
// any level once it is on, and only info lines need an author tag, a low enough level and an
// enabled author.
bool zERROR::Passes(zERROR_TYPE type, const zSTRING& message, signed char level) const {
    if (type == zERR_TYPE_FATAL) return true;
    if (filter_level < 0) return false;
    if (type != zERR_TYPE_INFO) return true;
    if (!HasAuthorTag(message)) return false;
    if (level > filter_level) return false;
    char author = message.ToChar()[0];
    if (author >= 'a' && author <= 'z') author = static_cast<char>(author - 'a' + 'A');
    return author >= 'A' && author <= 'Z' && m_authors[author - 'A'];
}

zSTRING zERROR::Format(zERROR_TYPE type, const zSTRING& message, signed char level, int line,
                       const char* file) const {
    char head[16];
    std::snprintf(head, sizeof head, "%s%2d ", TypePrefix(type), static_cast<int>(level));
    zSTRING text(message);
    // The indentation goes behind the author tag, so the tags stay in one column at every depth.
    if (m_depth > 0) text.Insert(HasAuthorTag(text) ? 2 : 0, Spaces(2 * m_depth));
    zSTRING out = zSTRING(head) + text;
    if (file) {
        const char* base = file;
        for (const char* p = file; *p; ++p)
            if (*p == '/' || *p == '\\') base = p + 1;
        out += " .... <";
        out += base;
        out += ",#";
        out += zSTRING(line);
        out += ">";
    }
    return out;
}

void zERROR::Emit(const zSTRING& text) {
    if (m_targets & zERR_TARGET_SPY) {
        std::fputs(text.ToChar(), stderr);
        std::fputc('\n', stderr);
    }
    if (m_targets & zERR_TARGET_FILE) {
        OpenFile();
        if (m_file) {
            std::fputs(text.ToChar(), m_file);
            std::fputc('\n', m_file);
            // Flushed after each line, so the last messages are in the file even if the program
            // crashes right after.
            std::fflush(m_file);
        } else if (m_pending.size() < 10000) {
            m_pending.push_back(text);
        }
    }
    // The listener gets each emitted line, even when both targets are off.
    if (m_listener) m_listener(text);
}

// Returns 1 when the line was emitted and 0 when it was filtered out or only closed a block.
int zERROR::Report(zERROR_TYPE type, int /*id*/, const zSTRING& message, signed char level, unsigned int flags,
                   int line, const char* file, const char* /*function*/) {
    std::function<void()> onExit;
    int written = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // blocks follow the flags even when the line itself is filtered out
        if ((flags & zERR_END) && m_depth > 0) --m_depth;
        // An end flag with an empty message closes the block without writing a blank line.
        bool onlyClose = (flags & zERR_END) && message.IsEmpty();
        if (!onlyClose && Passes(type, message, level)) {
            Emit(Format(type, message, level, line, file));
            written = 1;
        }
        // Raised after the line is formatted, so the line that begins a block stands at the outer
        // depth, as does the one that ends it.
        if ((flags & zERR_BEGIN) && m_depth < kMaxDepth) ++m_depth;

        // Doesn't depend on the targets. Faults are logged from level 0 on, but bring up a box
        // only from level 1.
        bool box = type == zERR_TYPE_FATAL || (type == zERR_TYPE_FAULT && filter_level > 0);
        if (box && m_box) m_box(zSTRING("Error-Message"), message);
        // Copied here and run after the lock is released: std::exit doesn't unwind this frame, so
        // the mutex would stay locked for other threads that still log.
        if (type == zERR_TYPE_FATAL) onExit = m_exit;
    }
    // With an empty handler, or one that returns, Report comes back to its caller even after a
    // fatal message.
    if (onExit) onExit();
    return written;
}

// Both forms aim at 73 characters: the tag "X: " and 70 more, with a title set into the dashes.
void zERROR::Separator(const zSTRING& title) {
    zSTRING line = "X: ";
    if (title.IsEmpty()) {
        line += zSTRING(std::string(70, '-'));
    } else {
        line += "---------- " + title + " ";
        line.Align(zSTR_LEFT, 73, '-');
    }
    // written whenever logging is on, whatever the author filter says
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (filter_level >= 0) Emit(Format(zERR_TYPE_INFO, line, 0, 0, nullptr));
}
