#include "jpeg_cost.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace backend {

namespace {

class markerWalk {
  public:
    explicit markerWalk(const byteSource& read) : read(read), buffer(64 * 1024) {}

    bool next(std::uint8_t& byte) {
        if (at == end && !refill()) {
            return false;
        }
        byte = buffer[at++];
        return true;
    }

    bool skip(std::size_t count) {
        while (count > 0) {
            if (at == end && !refill()) {
                return false;
            }
            const std::size_t n = std::min(count, end - at);
            at += n;
            count -= n;
        }
        return true;
    }

    // Moves past the next FF byte; false at the end of the data.
    bool toMarkerPrefix() {
        for (;;) {
            if (at == end && !refill()) {
                return false;
            }
            const void* found = std::memchr(buffer.data() + at, 0xFF, end - at);
            if (found != nullptr) {
                at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) -
                                              buffer.data()) +
                     1;
                return true;
            }
            at = end;
        }
    }

  private:
    bool refill() {
        at = 0;
        end = read(buffer.data(), buffer.size());
        return end > 0;
    }

    const byteSource& read;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0, end = 0;
};

constexpr std::uint8_t markerSOS = 0xDA, markerEOI = 0xD9, markerSOI = 0xD8;

bool isRestart(std::uint8_t code) {
    return code >= 0xD0 && code <= 0xD7;
}

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::uint64_t countJPEGScans(const byteSource& read, std::uint64_t most) {
    markerWalk walk(read);
    std::uint8_t first = 0, second = 0;
    if (!walk.next(first) || !walk.next(second) || first != 0xFF || second != markerSOI) {
        return 0;
    }
    std::uint64_t scans = 0;
    // Segments are skipped by their length, so a search for FF only ever runs through
    // entropy-coded data (or stray bytes), where FF 00 is a data byte and restart markers
    // belong to the scan.
    while (scans <= most && walk.toMarkerPrefix()) {
        std::uint8_t code = 0xFF;
        while (code == 0xFF) {  // fill bytes
            if (!walk.next(code)) {
                return scans;
            }
        }
        if (code < 0xC0 || isRestart(code) || code == markerSOI) {
            continue;
        }
        if (code == markerEOI) {
            return scans;
        }
        std::uint8_t high = 0, low = 0;
        if (!walk.next(high) || !walk.next(low)) {
            return scans;
        }
        const std::size_t length = std::size_t{high} << 8 | low;
        if (length < 2 || !walk.skip(length - 2)) {
            return scans;
        }
        scans += code == markerSOS ? 1 : 0;
    }
    return scans;
}

// Real progressive files have about ten scans; thousands of tiny scans only burn time. Scans
// times pixels: a photo of 24 megapixels may have over 150 scans, one at the largest size a
// progressive picture may have in memory about 20; beyond the limit a decode takes seconds.
Status checkJPEGWork(std::int64_t width, std::int64_t height, std::uint64_t scans,
                     const PictureLimits& limits) {
    if (scans > limits.JPEGScans) {
        return fail(
            "image: JPEG has too many scans (over " + std::to_string(limits.JPEGScans) + ")",
            ErrorCode::TooLarge);
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (scans > 1 && pixels > limits.JPEGScanPixels / scans) {
        return fail("image: JPEG is too costly to decode (" + sizeText(width, height) + ", " +
                        std::to_string(scans) + " scans)",
                    ErrorCode::TooLarge);
    }
    return {};
}

}  // namespace backend
