/*
 * Answers the version and debugger queries from uname and /proc/self/status, and stops threads
 * with a real-time signal. SuspendThread signals the target, whose handler sets g_inPause and
 * sleeps in short steps until ResumeThread sets g_resume. Both flags belong to the whole process,
 * so the state they report is not tied to one handle.
 */
#include "platform/win32/sysinfo.h"

#include "platform/win32/thread.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/utsname.h>

namespace win32 {

bool GetVersionEx(OSVERSIONINFO* info) {
    if (!info) return false;
    info->majorVersion = 5;
    info->minorVersion = 1;
    info->platformId = VER_PLATFORM_WIN32_NT;
    info->buildNumber = 0;
    utsname u;
    if (uname(&u) == 0) {
        // "6.1.0-13-amd64": the patch level stands for the build
        unsigned a = 0, b = 0, c = 0;
        // Release "6.1.0-13" gives (6 * 100 + 1) * 100 + 0 = 60100. Parts that are absent count as
        // 0.
        if (std::sscanf(u.release, "%u.%u.%u", &a, &b, &c) >= 1) info->buildNumber = (a * 100 + b) * 100 + c;
    }
    return true;
}

bool IsDebuggerPresent() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The label is 10 characters long; the number behind it is 0 while nothing traces the
            // process.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    std::fclose(f);
    return tracer != 0;
}

void DebugBreak() {
    std::raise(SIGTRAP);
}

namespace {

// One suspension at a time per thread is enough for the window layer (the exit suspends the main
// thread once); the flag a suspended thread waits on is per process.
std::atomic<bool> g_resume{false};
std::atomic<bool> g_inPause{false};
std::once_flag g_installed;
int SuspendSignal() {
    return SIGRTMIN + 4;
}

void OnSuspend(int) {
    g_inPause.store(true);
    sigset_t none;
    sigemptyset(&none);
    while (!g_resume.load()) {
        timespec ts{0, 2000000};
        nanosleep(&ts, nullptr);
    }
    g_inPause.store(false);
}

} // namespace

ThreadHandle OpenCurrentThread() {
    ThreadHandle h;
    h.id = GetCurrentThreadId();
    // The id serves to recognise the calling thread, the native value is what pthread_kill needs.
    h.native = static_cast<unsigned long>(pthread_self());
    h.valid = true;
    return h;
}

bool SuspendThread(const ThreadHandle& thread) {
    if (!thread.valid || thread.id == GetCurrentThreadId()) return false;
    std::call_once(g_installed, [] {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = OnSuspend;
        sigemptyset(&sa.sa_mask);
        // Lets system calls that the signal interrupts carry on after the pause, where the system
        // can restart them.
        sa.sa_flags = SA_RESTART;
        sigaction(SuspendSignal(), &sa, nullptr);
    });
    if (g_inPause.load()) return true;
    // Cleared before the signal is sent, or the value left by the last ResumeThread would let the
    // handler return at once.
    g_resume.store(false);
    if (pthread_kill(static_cast<pthread_t>(thread.native), SuspendSignal()) != 0) return false;
    // the thread is stopped once its handler runs
    for (int i = 0; i < 5000 && !g_inPause.load(); ++i) {
        timespec ts{0, 1000000};
        nanosleep(&ts, nullptr);
    }
    // False when the handler has not reported within 5000 waits of 1 ms, about five seconds.
    return g_inPause.load();
}

bool ResumeThread(const ThreadHandle& thread) {
    if (!thread.valid) return false;
    // Returns without waiting; the handler sees the flag at its next check, about 2 ms later at
    // most on an idle system.
    g_resume.store(true);
    return true;
}

bool IsThreadSuspended(const ThreadHandle& thread) {
    return thread.valid && g_inPause.load();
}

} // namespace win32
