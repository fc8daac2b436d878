#pragma once
// A file that appears complete or not at all: it is written under a hidden temporary name in the
// target's folder and renamed over the target only when complete, so a failed or abandoned save
// never destroys the stitcher's existing file. Any thread; one owner at a time.

#include <sys/types.h>

#include <string>

#include "error.hpp"

namespace backend {

class AtomicFile {
  public:
    // Checks that `path` may be written and creates the temporary file beside it. A link is
    // followed, as writing through it in place would: the file it names is replaced and the link
    // stays. Errors are those of the target's open ("open <path>: <reason>"): the stitcher asked
    // for `path`, not for our temporary name.
    static Result<AtomicFile> create(const std::string& path);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    ~AtomicFile();  // removes the temporary file unless it was committed

    // The temporary file's descriptor, to write the content to.
    int fd() const { return fd_; }

    // Gives the file the target's mode (an existing file keeps its own, a new one gets 0666 less
    // the umask) and renames it over the target.
    Status commit();

  private:
    AtomicFile(int fd, std::string temporary, std::string target, mode_t mode);

    int fd_ = -1;
    std::string temporary_;
    std::string target_;
    mode_t mode_ = 0;
};

}  // namespace backend
