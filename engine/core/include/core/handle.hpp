#pragma once
// The owners of every C handle in the program: a handle (a FILE*, a cairo surface, a GObject
// reference, a GError) or a file descriptor is released exactly once, on every way out. Owners
// move; they never copy.

#include <unistd.h>

#include <cerrno>

#include <memory>
#include <utility>

namespace backend {

// Calls `Release` on a non-null handle: the deleter of every HandlePtr.
template <auto Release>
struct releaseWith {
    template <class T>
    void operator()(T* handle) const noexcept {
        if (handle)
            Release(handle);
    }
};

// A handle of type T released by `Release`, e.g. HandlePtr<GUri, g_uri_unref>.
template <class T, auto Release>
using HandlePtr = std::unique_ptr<T, releaseWith<Release>>;

// A file descriptor closed on every way out. `close` closes it early and says whether the system
// reported an error (a written file's last error can show only there); afterwards the owner is
// empty.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // Hands the descriptor to another owner (fdopen, say); afterwards this owner is empty.
    int release() { return std::exchange(fd_, -1); }

    // Closes now; returns 0, or the errno of a failed close.
    int close() {
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0)
            return errno;
        return 0;
    }

  private:
    void reset() {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }
    int fd_ = -1;
};

}  // namespace backend
