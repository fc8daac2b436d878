// Fuzz target: a picture file through the whole conversion, address and undefined-behaviour
// checks on. The first byte chooses the chart's width (1 to 64 stitches); the second the colour
// limit (its low four bits), the chart options (the next three: the full thread range,
// perceptual matching of whole footprints, clean-up) and, when its top bit is set, a stream that
// cannot be read twice (as from a pipe) instead of a regular file; the rest is the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/chart_options.hpp"
#include "core/fileio.hpp"
#include "decode/decode.hpp"
#include "export/text_chart.hpp"

namespace {

// One in-memory regular file for every run, opened by path as the conversion opens photos.
int memoryFile() {
    static const int fd = ::memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0) {
        std::abort();
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::int64_t width = 1 + data[0] % 64;
    const std::int64_t colorLimit = data[1] & 0x0F;
    const bool stream = (data[1] & 0x80) != 0;
    backend::ChartOptions options;
    options.Threads =
        (data[1] & 0x10) != 0 ? backend::ThreadRange::Full : backend::ThreadRange::Basic;
    options.Match = (data[1] & 0x20) != 0 ? backend::Matching::Perceptual : backend::Matching::RGB;
    options.Cleanup = (data[1] & 0x40) != 0;
    data += 2;
    size -= 2;
    if (stream) {
        backend::FilePtr file(::fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
        if (!file) {
            return 0;
        }
        (void)backend::decodeSampled(file.get(), [width](backend::PictureSize source) {
            return backend::PictureSize{width, 1 + source.Height % 64};
        });
        return 0;
    }
    const int fd = memoryFile();
    if (::ftruncate(fd, 0) != 0 ||
        (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        std::abort();
    }
    (void)backend::ProcessImageWith("/proc/self/fd/" + std::to_string(fd), width, colorLimit,
                                    options);
    return 0;
}
