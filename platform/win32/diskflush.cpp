#include "platform/win32/diskflush.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

std::atomic<DiskStep> g_fail{DiskStep::None};
thread_local int t_lastError = 0;

bool Failed(int error) {
    t_lastError = error;
    return false;
}

bool Fails(DiskStep step) {
    DiskStep expected = step;
    if (!g_fail.compare_exchange_strong(expected, DiskStep::None)) return false;
    t_lastError = EIO;
    return true;
}

bool FlushDescriptor(int fd) {
    if (Fails(DiskStep::Flush)) return false;
    return ::fsync(fd) == 0 || Failed(errno);
}

bool CloseDescriptor(int fd) {
    // a close after a failed step still gives the descriptor back
    const bool failed = Fails(DiskStep::Close);
    return (::close(fd) == 0 || Failed(errno)) && !failed;
}

} // namespace

bool WriteWholeFile(const std::string& hostPath, const void* data, std::size_t size) {
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Failed(errno);
    bool ok = !Fails(DiskStep::Write);
    const char* p = static_cast<const char*>(data);
    std::size_t left = ok ? size : 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = Failed(n < 0 ? errno : ENOSPC);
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
    if (fd < 0) return Failed(errno);
    const bool ok = FlushDescriptor(fd);
    return CloseDescriptor(fd) && ok;
}

bool FlushDirectory(const std::string& hostDir) {
    const int fd = ::open(hostDir.empty() ? "." : hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failed(errno);
    const bool ok = FlushDescriptor(fd);
    return CloseDescriptor(fd) && ok;
}

int LastDiskError() {
    return t_lastError;
}

void FailNextDiskStep(DiskStep step) {
    g_fail = step;
}

} // namespace win32
