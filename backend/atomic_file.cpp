#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include "fileio.hpp"

namespace backend {

namespace {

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
        return fail(fileError("open", target, ENOENT));
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return fail(fileError("open", target, errno));
        }
        return static_cast<mode_t>(0666 & ~currentUmask());
    }
    if (S_ISDIR(info.st_mode)) {
        return fail(fileError("open", target, EISDIR));
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return fail(fileError("open", target, errno));
    }
    return static_cast<mode_t>(info.st_mode & 07777);
}

}  // namespace

Result<AtomicFile> AtomicFile::create(const std::string& path) {
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const auto mode = checkTarget(target);
    if (!mode) {
        return std::unexpected(mode.error());
    }
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(fileError("open", target, errno));
    }
    return AtomicFile(fd, std::move(pattern), std::move(target), *mode);
}

AtomicFile::AtomicFile(int fd, std::string temporary, std::string target, mode_t mode)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)), mode_(mode) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      mode_(other.mode_) {}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

Status AtomicFile::commit() {
    if (::fchmod(fd_, mode_) != 0) {
        return fail(fileError("chmod", target_, errno));
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return fail(fileError("close", target_, errno));
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return fail(fileError("rename", target_, errno));
    }
    temporary_.clear();
    return {};
}

}  // namespace backend
