// The export: a chart into a printable JPEG with a counting grid.
//
// The picture goes to the encoder band by band: all rows through one cell row are the same, and
// so are all rows of one line, so at most one cell row and one line row are ever held. The file
// appears complete or not at all: it is written under a temporary name in the target's folder and
// renamed over the target at the end, so a failure never destroys the stitcher's existing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <vector>

#include "canvas.hpp"
#include "fileio.hpp"
#include "jpeg_writer.hpp"
#include "processor.hpp"

namespace backend {

namespace {

// JPEG allows 65535 pixels a side, but the encoder stops at 65500; anything wider is refused
// alike, before any file is made.
constexpr std::int64_t maxCanvasSide = 65500;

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

// A temporary file beside the target; removed when dropped unless it was renamed into place.
class tempFile {
  public:
    ~tempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!name_.empty()) {
            ::unlink(name_.c_str());
        }
    }

    // Errors are those of the target's open: the stitcher asked for `target`, not for our name.
    Status create(const std::string& target) {
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string pattern = folder + "." + base + ".XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            return fail(fileError("open", target, errno));
        }
        name_ = pattern;
        return {};
    }

    int fd() const { return fd_; }

    Status commit(const std::string& target, mode_t mode) {
        if (::fchmod(fd_, mode) != 0) {
            return fail(fileError("chmod", target, errno));
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            return fail(fileError("close", target, errno));
        }
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            return fail(fileError("rename", target, errno));
        }
        name_.clear();
        return {};
    }

  private:
    int fd_ = -1;
    std::string name_;
};

// What the target allows before anything is written: a folder or a file we may not write gives the
// error an open of the target would give. Returns the mode the finished file gets: an existing
// file keeps its own, a new one gets 0666 reduced by the umask.
Result<mode_t> checkTarget(const std::string& target) {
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

// Hands the canvas rows to the encoder: the line rows and the current cell row are each painted
// once and handed out as often as they repeat.
class rowFeeder {
  public:
    rowFeeder(const canvasCells& cells, std::int64_t cellSize, std::int64_t width)
        : cells_(cells),
          cellSize_(cellSize),
          thin_(width * 3),
          thick_(width * 3),
          cellRow_(width * 3) {
        paintRow(cells, 0, cellSize, thin_);  // line 0 is thin
        for (std::size_t i = 0; i < thick_.size(); i += 3) {
            thick_[i] = thickLineColor[0];
            thick_[i + 1] = thickLineColor[1];
            thick_[i + 2] = thickLineColor[2];
        }
    }

    int operator()(std::uint8_t** rows, int capacity) {
        for (int i = 0; i < capacity; ++i, ++y_) {
            const canvasSpot spot = spotAt(y_, cellSize_);
            if (spot.IsLine) {
                rows[i] = spot.LineColor == thickLineColor ? thick_.data() : thin_.data();
                continue;
            }
            if (spot.Cell != paintedRow_) {
                if (i > 0) {
                    return i;  // earlier rows of this batch may still point at the old cell row
                }
                paintCellRow(cells_, spot.Cell, cellSize_, cellRow_);
                paintedRow_ = spot.Cell;
            }
            rows[i] = cellRow_.data();
        }
        return capacity;
    }

  private:
    const canvasCells& cells_;
    std::int64_t cellSize_;
    std::vector<std::uint8_t> thin_, thick_, cellRow_;
    std::int64_t y_ = 0;
    std::int64_t paintedRow_ = -1;
};

}  // namespace

Status SaveToJPG(const std::string& path, const ProcessedImage& chart, std::int64_t cellSize) try {
    if (cellSize < 1) {
        return fail("jpeg: cell size must be at least 1");
    }
    const std::int64_t width = std::max<std::int64_t>(chart.Width, 0);
    const std::int64_t height = std::max<std::int64_t>(chart.Height, 0);
    // Checked before the products are formed, so no size can overflow.
    if (width > maxCanvasSide || height > maxCanvasSide || cellSize > maxCanvasSide ||
        canvasExtent(width, cellSize) > maxCanvasSide ||
        canvasExtent(height, cellSize) > maxCanvasSide) {
        return fail("jpeg: image is too large to encode");
    }
    const std::int64_t canvasWidth = canvasExtent(width, cellSize);
    const std::int64_t canvasHeight = canvasExtent(height, cellSize);

    const canvasCells cells = cellsOf(chart);
    // A link is followed, as writing through it in place would: the file it names is replaced and
    // the link stays.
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
    tempFile file;
    if (auto created = file.create(target); !created) {
        return created;
    }
    rowFeeder feeder(cells, cellSize, canvasWidth);
    if (auto written = writeJPEG(file.fd(), path, canvasWidth, canvasHeight, std::ref(feeder));
        !written) {
        return written;
    }
    return file.commit(target, *mode);
} catch (const std::bad_alloc&) {
    return fail("jpeg: not enough memory for the picture");
}

}  // namespace backend
