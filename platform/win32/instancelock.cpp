#include "platform/win32/instancelock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32 {

InstanceLock::Result InstanceLock::Acquire(const std::string& product, const std::string& dir) {
    Release();
    std::string where = dir;
    if (where.empty()) {
        const char* run = std::getenv("XDG_RUNTIME_DIR");
        const char* tmp = std::getenv("TMPDIR");
        where = (run && *run) ? run : (tmp && *tmp) ? tmp : "/tmp";
    }
    // the product name goes into a file name: keep it to one path component
    std::string name = "Lock_";
    for (char c : product)
        name += (c == '/' || c == 0) ? '_' : c;
    m_path = where + "/" + name;
    int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? AlreadyRunning : Failed;
    }
    m_fd = fd;
    return Acquired;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}

} // namespace win32
