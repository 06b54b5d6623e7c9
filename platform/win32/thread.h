#pragma once
// Stand-in for the Win32 thread calls the engine makes: starting and joining a thread, the
// calling thread's id and name, and sleeping. Backed by std::thread and POSIX.

#include <cstdint>
#include <functional>
#include <memory>

namespace win32 {

// A started thread. Joined by Join or by the destructor.
class Thread {
public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread named `name` (at most 15 characters are shown by the system).
    // False when a thread is running already or none can be made.
    bool Start(std::function<void()> body, const char* name);
    // Waits for the body to return; nothing when none runs.
    void Join();
    bool IsRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The system's id of the calling thread.
std::uint64_t GetCurrentThreadId();
// Names the calling thread for debuggers and crash reports.
void SetCurrentThreadName(const char* name);
// Gives up the processor for at least ms milliseconds (0: lets others run).
void Sleep(std::uint32_t ms);

} // namespace win32
