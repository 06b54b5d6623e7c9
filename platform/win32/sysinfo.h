#pragma once
// Stand-in for the system queries of the window layer: the version (this system answers as the
// Windows NT family, version 5.1), whether a debugger is attached, and a real handle to a thread
// that another thread can suspend and resume. Thread-safe.
#include <cstdint>

namespace win32 {

enum : std::uint32_t { VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };

struct OSVERSIONINFO {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
};

// Always succeeds: NT family, 5.1, the build from the kernel's release number.
bool GetVersionEx(OSVERSIONINFO* info);
// True while a tracer (a debugger) is attached to the process.
bool IsDebuggerPresent();
// Raises a breakpoint trap (a debugger takes it; without one the process ends).
void DebugBreak();

// A thread that can be suspended from another thread. Made on the thread it names.
struct ThreadHandle {
    std::uint64_t id = 0; // GetCurrentThreadId of the named thread
    unsigned long native = 0;
    bool valid = false;
};
ThreadHandle OpenCurrentThread();
// Stops the thread at its next instruction until ResumeThread; false for the calling thread
// itself or a stale handle. Returns at once when it is suspended already.
bool SuspendThread(const ThreadHandle& thread);
bool ResumeThread(const ThreadHandle& thread);
// Whether the thread is suspended now (tests).
bool IsThreadSuspended(const ThreadHandle& thread);

} // namespace win32
