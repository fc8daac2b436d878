#pragma once
// JPEG decoding into a sampled raster with libjpeg-turbo: baseline, progressive, greyscale, RGB
// and CMYK/YCCK (Adobe's inverted CMYK too), turned upright by the EXIF orientation. Only the row
// groups that some stitch reads go through the inverse transform and colour conversion.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/error.hpp"
#include "core/picture_limits.hpp"
#include "decode/picture.hpp"

namespace backend {

// Decodes `file`, whose first `headSize` bytes were already read into `head` (they start with
// the SOI marker FF D8). Any libjpeg error or warning about the data is an error carrying
// libjpeg's own message. Any thread; keeps nothing. A large sequential picture in a regular
// file is decoded by two decoders at once, the second on a helper thread reading the bottom
// rows with pread; both have ended when this returns.
Result<SampledPicture> decodeJPEG(std::FILE* file, const std::uint8_t* head, std::size_t headSize,
                                  const ChooseSize& chooseSize, Sampling sampling,
                                  const PictureLimits& limits);

}  // namespace backend
