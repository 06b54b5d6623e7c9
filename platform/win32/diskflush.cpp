#include "platform/win32/diskflush.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

std::atomic<DiskStep> g_fail{DiskStep::None};

bool Fails(DiskStep step) {
    DiskStep expected = step;
    return g_fail.compare_exchange_strong(expected, DiskStep::None);
}

bool FlushDescriptor(int fd) {
    if (Fails(DiskStep::Flush)) return false;
    return ::fsync(fd) == 0;
}

bool CloseDescriptor(int fd) {
    // a close after a failed step still gives the descriptor back
    const bool failed = Fails(DiskStep::Close);
    return ::close(fd) == 0 && !failed;
}

} // namespace

bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size) {
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = !Fails(DiskStep::Write);
    const char* p = static_cast<const char*>(data);
    std::size_t left = ok ? size : 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && FlushDescriptor(fd);
    return CloseDescriptor(fd) && ok;
}

bool FlushFile(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = FlushDescriptor(fd);
    return CloseDescriptor(fd) && ok;
}

bool FlushDirectory(const std::string& hostDir) {
    const int fd = ::open(hostDir.empty() ? "." : hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = FlushDescriptor(fd);
    return CloseDescriptor(fd) && ok;
}

void FailNextDiskStep(DiskStep step) {
    g_fail = step;
}

} // namespace win32
