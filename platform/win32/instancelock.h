#pragma once
// Stand-in for the single-instance lock: an flock'ed file "Lock_" + product name. The lock
// lives as long as the object (or the process); a crashed run leaves no stale lock.

#include <string>

namespace win32 {

class InstanceLock {
public:
    enum Result { Acquired, AlreadyRunning, Failed };

    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock "Lock_<product>" in dir (empty: $XDG_RUNTIME_DIR, else the temporary
    // directory). AlreadyRunning when another holder has it; Failed when the file cannot be
    // made (the caller then goes on without a lock).
    Result Acquire(const std::string& product, const std::string& dir = std::string());
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace win32
