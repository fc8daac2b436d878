#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>

#include "core/excerpt.hpp"
#include "core/fileio.hpp"

namespace backend {

namespace {

// The temporary files not yet committed or removed. Never destroyed, since saving threads may
// still use it while the program ends.
struct registry {
    std::mutex mutex;
    std::set<std::string> live;
    bool closing = false;
};

registry& unfinished() {
    static auto* r = new registry;
    return *r;
}

// The process's file-creation mask, read without changing it (umask() alone cannot read it
// without setting it, which would race with other threads creating files).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    static std::mutex umaskLock;
    std::lock_guard lock(umaskLock);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// What the target allows before anything is written: a folder or a file we may not write gives the
// error an open of the target would give. Returns the mode the finished file gets: an existing
// file keeps its own, a new one gets 0666 reduced by the umask.
Result<mode_t> checkTarget(const std::string& target) {
    if (target.empty()) {
        return failFile("open", target, ENOENT);
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return failFile("open", target, errno);
        }
        return static_cast<mode_t>(0666 & ~currentUmask());
    }
    if (S_ISDIR(info.st_mode)) {
        return failFile("open", target, EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("open " + excerpt(target) + ": not a regular file");
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return failFile("open", target, errno);
    }
    return static_cast<mode_t>(info.st_mode & 07777);
}

}  // namespace

Result<AtomicFile> AtomicFile::create(const std::string& path) {
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved) {
            // Writing through a link to nothing would replace the link with a file of its own.
            return fail("open " + excerpt(path) + ": the link points to nothing (" +
                        systemReason(errno) + ")");
        }
        target = resolved;
        std::free(resolved);
    }
    const auto mode = checkTarget(target);
    if (!mode) {
        return std::unexpected(mode.error());
    }
    // A name of its own, short enough for any folder that accepts the target's name (up to 255
    // bytes); the target's own name plus a suffix would not fit beside a long one.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string pattern = folder + ".tramelia-XXXXXX";
    registry& r = unfinished();
    std::lock_guard lock(r.mutex);
    if (r.closing) {
        return fail("open " + excerpt(target) + ": the program is closing", ErrorCode::Cancelled);
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return failFile("open", target, errno);
    }
    r.live.insert(pattern);
    return AtomicFile(fd, std::move(pattern), std::move(target), *mode);
}

AtomicFile::AtomicFile(int fd, std::string temporary, std::string target, mode_t mode)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)), mode_(mode) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      mode_(other.mode_) {}

AtomicFile::~AtomicFile() {
    fd_.close();
    if (!temporary_.empty()) {
        registry& r = unfinished();
        std::lock_guard lock(r.mutex);
        if (r.live.erase(temporary_) > 0) {  // not removed by removeUnfinished already
            ::unlink(temporary_.c_str());
        }
    }
}

Status AtomicFile::commit() {
    if (::fchmod(fd_.get(), mode_) != 0) {
        return failFile("chmod", target_, errno);
    }
    // The data reaches the disk before the name does: a crash right after the rename must not
    // leave an empty or partial file under the stitcher's name.
    if (::fsync(fd_.get()) != 0) {
        return failFile("write", target_, errno);
    }
    if (const int err = fd_.close(); err != 0) {
        return failFile("close", target_, err);
    }
    {
        registry& r = unfinished();
        std::lock_guard lock(r.mutex);
        if (r.closing || r.live.erase(temporary_) == 0) {
            return fail("open " + excerpt(target_) + ": the program is closing",
                        ErrorCode::Cancelled);
        }
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            const int err = errno;
            r.live.insert(temporary_);  // still ours: the destructor removes it
            return failFile("rename", target_, err);
        }
    }
    temporary_.clear();
    // The rename itself reaches the disk with the folder; a failure here loses nothing written.
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    if (const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) {
        ::fsync(dir.get());
    }
    return {};
}

void AtomicFile::removeUnfinished() {
    registry& r = unfinished();
    std::lock_guard lock(r.mutex);
    r.closing = true;
    for (const auto& temporary : r.live) {
        ::unlink(temporary.c_str());
    }
    r.live.clear();
}

}  // namespace backend
