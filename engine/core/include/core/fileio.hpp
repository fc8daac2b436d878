#pragma once
// Small helpers around the system's file calls: the texts of their errors and owners for FILE*
// and file descriptors.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace backend {

// The system's reason for errno value `err`, e.g. "No such file or directory". Thread-safe.
std::string systemReason(int err);

// "<operation> <path>: <reason>", the form every file error of the engine takes; the path is
// quoted as excerpt() does.
std::string fileError(const char* operation, const std::string& path, int err);

struct fileCloser {
    void operator()(std::FILE* file) const noexcept {
        if (file != nullptr) {
            std::fclose(file);  // the file was only read; an error while closing changes nothing
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, fileCloser>;

// A file descriptor closed on every way out; -1 holds nothing.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);  // only read from, or the error was taken before
    }
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Hands the descriptor over to a new owner (fdopen, say).
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace backend
