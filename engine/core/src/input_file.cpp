#include "core/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/excerpt.hpp"

namespace backend {

namespace {

std::string tooLarge(const std::string& path, const InputKind& kind) {
    return kind.TooLarge(excerpt(path));
}

// An open descriptor and what it is, or the refusal. The open itself never waits: a FIFO
// without a writer would block a plain open, and a path may turn into one between a look and
// the open, so the check is made on what was opened.
Result<std::pair<FileDescriptor, std::uint64_t>> openRegular(const std::string& path,
                                                             const InputKind& kind) {
    if (path.find('\0') != std::string::npos)
        return fail("open: the path holds a NUL character");
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return failFile("open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failFile("read", path, errno);
    if (S_ISDIR(info.st_mode))
        return failFile("open", path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return fail("open " + excerpt(path) + ": not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kind.MaxBytes)
        return fail(tooLarge(path, kind), ErrorCode::TooLarge);
    // A regular file never blocks; the flag goes so that stdio reads it as any file.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return std::pair{std::move(fd), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

Result<FilePtr> openInputFile(const std::string& path, const InputKind& kind) {
    auto opened = openRegular(path, kind);
    if (!opened)
        return std::unexpected(opened.error());
    FilePtr file(::fdopen(opened->first.get(), "rb"));
    if (!file)
        return failFile("open", path, errno);
    opened->first.release();
    return file;
}

Result<std::string> readInputFile(const std::string& path, const InputKind& kind) {
    auto opened = openRegular(path, kind);
    if (!opened)
        return std::unexpected(opened.error());
    const int fd = opened->first.get();
    std::string bytes(static_cast<std::size_t>(opened->second), '\0');
    std::size_t filled = 0;
    const std::size_t most = static_cast<std::size_t>(kind.MaxBytes);
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > most)
                return fail(tooLarge(path, kind), ErrorCode::TooLarge);
            // The file may have grown since: look for more, a little at a time.
            bytes.resize(std::min(bytes.size() + (1 << 16), most + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failFile("read", path, errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace backend
