#pragma once
// Stand-in for the Win32 critical section: a recursive lock that can also be waited for with a
// time limit. Thread-safe by nature; the owner must be the thread that unlocks.

#include <mutex>

namespace win32 {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Waits without limit.
    void Enter() { m_lock.lock(); }
    // Waits at most timeoutMs (negative: without limit, 0: no wait); true when entered.
    bool Enter(int timeoutMs);
    void Leave() { m_lock.unlock(); }

private:
    std::recursive_timed_mutex m_lock;
};

} // namespace win32
