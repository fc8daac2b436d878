#pragma once
// A file that appears complete or not at all: it is written under a short hidden temporary name
// (".tramelia-XXXXXX") in the target's folder, flushed to the disk and renamed over the target only
// when complete, so a failed or abandoned save never destroys the stitcher's existing file. Every
// temporary file not yet committed is known to one registry, so that the program can remove them
// all as it ends
// (`removeUnfinished`) whatever the saving threads are doing. Any thread; one owner at a time.

#include <sys/types.h>

#include <string>

#include "core/error.hpp"
#include "core/handle.hpp"

namespace backend {

class AtomicFile {
  public:
    // Checks that `path` may be written and creates the temporary file beside it. A link is
    // followed, as writing through it in place would: the file it names is replaced and the link
    // stays. Only a regular file is replaced: a folder, a FIFO, a device (/dev/null), a socket or
    // a link to nothing is refused with "open <path>: <reason>", the error of the target's open
    // (the stitcher asked for `path`, not for our temporary name). Refused too once
    // removeUnfinished has run: "open <path>: the program is closing".
    static Result<AtomicFile> create(const std::string& path);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    ~AtomicFile();  // removes the temporary file unless it was committed

    // The temporary file's descriptor, to write the content to.
    int fd() const { return fd_.get(); }

    // Gives the file the target's mode (an existing file keeps its own, a new one gets 0666 less
    // the umask), flushes it to the disk and renames it over the target, then flushes the
    // folder. Refused, with the target untouched, once removeUnfinished has run.
    Status commit();

    // Removes every temporary file that is not committed yet and refuses new ones and their
    // commits from then on. Called once as the program ends (the window closed, SIGINT or
    // SIGTERM); saves still running fail without leaving anything behind. Any thread.
    static void removeUnfinished();

  private:
    AtomicFile(int fd, std::string temporary, std::string target, mode_t mode);

    FileDescriptor fd_;
    std::string temporary_;
    std::string target_;
    mode_t mode_ = 0;
};

}  // namespace backend
