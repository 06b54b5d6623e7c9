#pragma once
// zERROR: the log and error reporter, one global instance `zerr`. Thread-safe: the resource
// loader thread logs too.

#include "engine/base/zstring.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

enum zERROR_TYPE {
    zERR_TYPE_OK = 0,
    zERR_TYPE_INFO = 1,
    zERR_TYPE_WARN = 2,
    zERR_TYPE_FAULT = 3,
    zERR_TYPE_FATAL = 4
};

// Report flags.
enum : unsigned int {
    zERR_BEGIN = 1, // opens an indented block after the line
    zERR_END = 2    // closes a block before the line (an empty message only closes)
};

// Log targets.
enum : unsigned int {
    zERR_TARGET_SPY = 1, // the external viewer; on this platform: standard error
    zERR_TARGET_FILE = 2
};

class zERROR {
public:
    zERROR();
    ~zERROR();
    zERROR(const zERROR&) = delete;
    zERROR& operator=(const zERROR&) = delete;

    // Reads "-ZLOG:level,targets,authors" from the raw command line. Without a level only
    // fatal errors are logged.
    void Init(const zSTRING& rawCommandLine);

    // Writes one line when the filter lets it pass; a Fatal line then runs the exit handler.
    // Returns 1 when the line was written, else 0.
    int Report(zERROR_TYPE type, int id, const zSTRING& message, signed char level = 0, unsigned int flags = 0,
               int line = 0, const char* file = nullptr, const char* function = nullptr);

    int Message(const zSTRING& text) { return Report(zERR_TYPE_INFO, 0, text, 5); }
    int Warning(const zSTRING& text) { return Report(zERR_TYPE_WARN, 0, text, 0); }
    int Fault(const zSTRING& text) { return Report(zERR_TYPE_FAULT, 0, text, 0); }
    int Fatal(const zSTRING& text) { return Report(zERR_TYPE_FATAL, 0, text, 0); }
    // A dash line with an optional title, as an Info line of level 0, written whenever logging
    // is on (the author filter does not apply).
    void Separator(const zSTRING& title = zSTRING());

    // -1 lets only Fatal lines through; 0.. lets Warn/Fault/Fatal and Info lines up to it.
    void SetFilterLevel(int level);
    int GetFilterLevel() const { return filter_level; }
    // Author letters whose Info lines pass (upper case, A..Z).
    void SetFilterAuthors(const zSTRING& letters);
    zSTRING GetFilterAuthors() const;
    void SetTarget(unsigned int targets);
    unsigned int GetTarget() const { return m_targets; }
    zSTRING GetFilterFlagDescription() const;
    zSTRING GetTargetDescription() const;
    // Whether the viewer target is reachable (on this platform: whether it is switched on).
    bool SearchForSpy() const { return (m_targets & zERR_TARGET_SPY) != 0; }

    // The log file lives in this directory (beside the options file). Until it is set, lines
    // for the file are kept in memory; setting it writes them out.
    void SetLogDirectory(const zSTRING& dir);
    // Full path of the log file ("" before it is known).
    zSTRING GetLogFileName() const;
    // "errorlog_by_" + the sanitised user name + ".txt".
    static zSTRING LogFileBaseName();

    // Runs after a Fatal line is written. Starts as exit(1).
    void SetExitHandler(std::function<void()> handler);
    // Shows the "Error-Message" box for Fatal lines (and Fault lines while the level is above 0).
    // Starts as a write to standard error.
    void SetMessageBoxHandler(std::function<void(const zSTRING& title, const zSTRING& text)> handler);
    // Extra receiver of every written line (the console, tests).
    void SetLineListener(std::function<void(const zSTRING& line)> listener);

    int GetBlockDepth() const { return m_depth; }
    // Closes the file; later file lines are kept in memory again.
    void Shutdown();

    // The configured level; callers read it to skip building messages that would be dropped.
    signed char filter_level;

private:
    bool Passes(zERROR_TYPE type, const zSTRING& message, signed char level) const;
    zSTRING Format(zERROR_TYPE type, const zSTRING& message, signed char level, int line, const char* file) const;
    void Emit(const zSTRING& text);
    void OpenFile();

    mutable std::recursive_mutex m_lock;
    unsigned int m_targets;
    bool m_authors[26];
    int m_depth = 0;
    zSTRING m_logDir;
    std::FILE* m_file = nullptr;
    std::vector<zSTRING> m_pending; // file lines written before the directory was known
    std::function<void()> m_exit;
    std::function<void(const zSTRING&, const zSTRING&)> m_box;
    std::function<void(const zSTRING&)> m_listener;
};

extern zERROR zerr;

// The debug overlay's print, reset and clear: kept for callers, they do nothing.
inline void D_Print(const zSTRING& /*text*/, int /*channel*/ = 0) {}
inline void D_Reset() {}
inline void D_ClrWin() {}

// Report with the caller's source position.
#define zERR_MESSAGE(level, flags, text)                                                             \
    zerr.Report(zERR_TYPE_INFO, 0, (text), static_cast<signed char>(level), (flags), __LINE__, __FILE__, __func__)
#define zERR_WARNING(text) zerr.Report(zERR_TYPE_WARN, 0, (text), 0, 0, __LINE__, __FILE__, __func__)
#define zERR_FAULT(text) zerr.Report(zERR_TYPE_FAULT, 0, (text), 0, 0, __LINE__, __FILE__, __func__)
#define zERR_FATAL(text) zerr.Report(zERR_TYPE_FATAL, 0, (text), 0, 0, __LINE__, __FILE__, __func__)
