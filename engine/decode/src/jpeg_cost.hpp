#pragma once
// What a JPEG will cost to decode, decided before any decoding. A picture in several scans
// (progressive ones above all) keeps every coefficient in memory and passes over them once a
// scan, so its work grows with its size times its number of scans; the scans are counted by
// walking the file's markers, which reads the file once without decoding anything.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/error.hpp"
#include "core/picture_limits.hpp"

namespace backend {

// Reads up to `size` bytes into `out`; 0 at the end of the data or on a read error.
using byteSource = std::function<std::size_t(std::uint8_t* out, std::size_t size)>;

// The number of scans (SOS markers) of the JPEG that `read` yields from its SOI marker on, up
// to its EOI marker or the end of the data, whichever comes first; counting stops once past
// `most`. Damaged data gives some count, never an error: the decoder finds the damage.
std::uint64_t countJPEGScans(const byteSource& read, std::uint64_t most);

// Whether a width x height picture in `scans` scans may be decoded: "image: JPEG has too many
// scans (over 1000)", "image: JPEG is too costly to decode (W x H, S scans)", else success.
Status checkJPEGWork(std::int64_t width, std::int64_t height, std::uint64_t scans,
                     const PictureLimits& limits = pictureLimits);

}  // namespace backend
