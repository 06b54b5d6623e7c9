#pragma once
// Stand-in for the crash-report library: catches the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), hands the fault to one filter function and describes it as text: the fault
// reason, the registers and the stack trace. Everything a filter may call from here is
// async-signal-safe: no allocation, no stdio, no locks.

#include <cstddef>
#include <cstdint>

namespace crash {

// One fault: signal, fault address, processor context and the frames captured at the fault.
struct CrashContext;

// Runs on the faulting thread, inside the signal handler. When it returns, the handler that was
// installed before (or the default action) ends the process. Faults on other threads wait.
using CrashFilter = void (*)(const CrashContext* context);

// Installs the filter for the fatal signals, or with null puts the previous handlers back.
// Also sets up an alternate signal stack for the calling thread (so a stack overflow is still
// reported) and warms up the unwinder. Call from normal code, not from a handler.
bool SetCrashHandlerFilter(CrashFilter filter);
CrashFilter GetCrashHandlerFilter();

// A fixed buffer that only appends, for building lines inside a signal handler.
struct LineBuffer {
    char text[1024];
    std::size_t len = 0;
    LineBuffer() { text[0] = 0; }
    LineBuffer& Add(const char* s);
    LineBuffer& Add(const char* s, std::size_t n);
    LineBuffer& Dec(long long v);
    // "0x" and at least `digits` hex digits.
    LineBuffer& Hex(std::uint64_t v, int digits = 1);
    void Clear() {
        len = 0;
        text[0] = 0;
    }
};

// The case's short name ("Access Violation", "Divide by Zero" ...) of the signal and its code.
const char* GetShortName(const CrashContext* context);
int GetSignalNumber(const CrashContext* context);
// True when the fault happened inside the filter of an earlier fault on the same thread: the
// filter then runs once more and should skip whatever failed (a third fault ends at once).
bool IsNestedFault(const CrashContext* context);

// The fault's processor state and addresses, for dialogs that lay the registers out themselves.
struct CrashRegisters {
    std::uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp, rip;
    std::uint16_t cs, ds, es, fs, gs, ss;
    std::uint64_t accessAddress; // the address a memory fault touched (0 for other faults)
    int accessWrite;             // 1 write, 0 read, -1 unknown
    int signal;
    int code;           // the signal's si_code
    bool stackOverflow; // a memory fault just below the stack pointer
};
// False (out zeroed) when the context carries no processor state.
bool GetRegisters(const CrashContext* context, CrashRegisters& out);

// Each writes one 0-terminated line into buf (cut to size) and returns buf.
// "caused an access violation (SIGSEGV) at address 0x... by attempting to "read" from address 0x...".
const char* GetFaultReason(const CrashContext* context, char* buf, std::size_t size);
// General registers of the faulting thread, "RAX=0x... RBX=0x... ... RIP=0x...".
const char* GetRegisterString(const CrashContext* context, char* buf, std::size_t size);
// Frames from the faulting instruction outwards; null once there are no more.
const char* GetFirstStackTraceString(const CrashContext* context, char* buf, std::size_t size);
const char* GetNextStackTraceString(const CrashContext* context, char* buf, std::size_t size);

// The stack of the calling thread outside a fault (assertions), innermost first.
struct StackTrace {
    void* frames[64];
    int count = 0;
};
// Skips the first `skip` frames above the caller (0: the caller's own frame comes first).
void CaptureStackTrace(StackTrace& trace, int skip);
// One frame as "#n module+0xoffset [0xaddress]" (async-signal-safe).
const char* FormatStackFrame(int index, void* address, char* buf, std::size_t size);

// The executable's file name without directory ("korvad"); known once a filter was installed
// or after the first call.
const char* ProgramName();

// Appending writer for report files, usable inside the handler.
class ReportWriter {
public:
    ReportWriter() = default;
    ~ReportWriter() { Close(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Creates the file (or appends to it); false when it cannot be opened.
    bool Open(const char* path, bool append);
    // Standard error as the target (never closed).
    void OpenStandardError();
    bool IsOpen() const { return m_fd >= 0; }
    void Text(const char* s);
    // The text and a line feed.
    void Line(const char* s = "");
    void Close();
    // The executable mappings of /proc/self/maps, one module a line: "start-end offset path".
    void Modules();

private:
    int m_fd = -1;
    bool m_owned = false;
};

// Handing a fault to another program, all async-signal-safe. An owner-only file, created anew,
// never through a link; -1 when it cannot be created.
int CreateHandOverFile(const char* path);
// Writes all n bytes (retrying interrupted writes); stops at the first failure.
void WriteAll(int fd, const char* s, std::size_t n);
void CloseFile(int fd);
void RemoveFile(const char* path);
unsigned long GetProcessId();
// Starts program with argv (null-terminated) and waits for it to end; false when it could not
// be started.
bool RunAndWait(const char* program, char* const argv[]);
// Ends the process at once with code, without running exit handlers.
[[noreturn]] void ExitNow(int code);

} // namespace crash
