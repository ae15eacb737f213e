#include "FullDisk.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// The C library's write functions, defined again here: the test executable's definitions come first for every
// library the process loads (SQLite and Qt among them). While the disk is full, a write that would take a regular
// file past its end fails with ENOSPC.
namespace {

std::atomic<bool> g_full { false };

template<typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True when bytes written at offset (-1: the file's own offset) would need room the file does not hold.
bool needsRoom(int fd, off64_t offset, size_t bytes)
{
    if (!g_full.load(std::memory_order_relaxed) || bytes == 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (offset < 0)
        offset = (fcntl(fd, F_GETFL) & O_APPEND) ? info.st_size : lseek(fd, 0, SEEK_CUR);
    return offset < 0 || offset + off64_t(bytes) > info.st_size;
}

size_t total(const struct iovec* iov, int count)
{
    size_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += iov[i].iov_len;
    return bytes;
}

ssize_t refuse()
{
    errno = ENOSPC;
    return -1;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return needsRoom(fd, -1, count) ? refuse() : next(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return needsRoom(fd, offset, count) ? refuse() : next(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return needsRoom(fd, offset, count) ? refuse() : next(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return needsRoom(fd, -1, total(iov, count)) ? refuse() : next(fd, iov, count);
}

int posix_fallocate(int fd, off_t offset, off_t length)
{
    static const auto next = real<int (*)(int, off_t, off_t)>("posix_fallocate");
    return needsRoom(fd, offset, size_t(length)) ? ENOSPC : next(fd, offset, length);
}

int posix_fallocate64(int fd, off64_t offset, off64_t length)
{
    static const auto next = real<int (*)(int, off64_t, off64_t)>("posix_fallocate64");
    return needsRoom(fd, offset, size_t(length)) ? ENOSPC : next(fd, offset, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static const auto next = real<int (*)(int, int, off_t, off_t)>("fallocate");
    return needsRoom(fd, offset, size_t(length)) ? int(refuse()) : next(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    static const auto next = real<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    return needsRoom(fd, offset, size_t(length)) ? int(refuse()) : next(fd, mode, offset, length);
}

} // extern "C"

FullDisk::FullDisk()
{
    g_full = true;
    m_full = true;
}

FullDisk::~FullDisk()
{
    free();
}

void FullDisk::free()
{
    if (m_full)
        g_full = false;
    m_full = false;
}
