#pragma once
// How far the program goes for one picture, decided before any work: the file's size, the
// picture's size, and what a hostile file could make the decoders do. One record, so that every
// opener and decoder refuses the same pictures. Pure data; any thread.

#include <cstdint>

namespace backend {

struct PictureLimits {
    // The largest picture file read, whole or streamed: 256 MiB.
    std::uint64_t FileBytes = std::uint64_t{256} << 20;
    // The largest picture decoded, either side and in all.
    std::int64_t Side = 100000;
    std::int64_t Pixels = 400'000'000;
    // What a file may hold before its image data (text, colour profiles, previews): input that
    // goes on past this without reaching the picture is refused, so a pipe cannot keep a
    // decoder reading for ever.
    std::uint64_t HeaderBytes = std::uint64_t{64} << 20;
    // A JPEG in several scans is decoded again for each: at most this many scans, and scans
    // times pixels at most JPEGScanPixels (a photo of 24 megapixels may have over 150 scans).
    std::uint64_t JPEGScans = 1000;
    std::uint64_t JPEGScanPixels = 4'000'000'000;
    // The JPEG library's working memory, coefficients of a progressive picture included.
    std::int64_t JPEGMemory = std::int64_t{512} << 20;
};

// The limits the program uses.
inline constexpr PictureLimits pictureLimits{};

}  // namespace backend
