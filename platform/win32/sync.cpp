/*
 * Maps the time limit onto the timed mutex: negative blocks, zero tries once, positive waits up to
 * that many milliseconds.
 */
#include "platform/win32/sync.h"

#include <chrono>

namespace win32 {

bool CriticalSection::Enter(int timeoutMs) {
    if (timeoutMs < 0) {
        m_lock.lock();
        return true;
    }
    if (timeoutMs == 0) return m_lock.try_lock();
    return m_lock.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

} // namespace win32
