#pragma once
// PNG decoding into a sampled raster with libpng: every colour type and bit depth, palette and
// single-colour transparency, Adam7 interlacing. Every row is inflated and unfiltered (each row
// depends on the one before), but only sampled pixels are converted and kept.

#include <cstdio>

#include "core/error.hpp"
#include "core/picture_limits.hpp"
#include "decode/picture.hpp"

namespace backend {

// Decodes `file`, whose 8-byte PNG signature was already read. Damaged data is an error with
// libpng's own message. Any thread; keeps nothing. A non-interlaced picture is inflated on the
// calling thread while one helper thread undoes the row filters (decode_png_rows).
Result<SampledPicture> decodePNG(std::FILE* file, const ChooseSize& chooseSize, Sampling sampling,
                                 const PictureLimits& limits);

}  // namespace backend
