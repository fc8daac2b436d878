#pragma once
// Picture decoding for the conversion: PNG or JPEG, recognised by the first bytes alone, sampled
// nearest-neighbour straight into the small raster the chart needs, or averaged over each
// stitch's whole footprint. Rows stream through one at a time: only the source rows and columns
// that some stitch samples are kept, or the running sums of the footprints, so memory does not
// grow with the photo.

#include <cstdio>

#include "core/error.hpp"
#include "core/picture_limits.hpp"
#include "decode/picture.hpp"

namespace backend {

// Decodes the open `file` from its current position. A JPEG whose EXIF orientation says the
// camera was turned is sampled upright. Pictures and files beyond `limits` are refused before the
// work they would cost. Errors: "image: unknown format" for anything that is not PNG or JPEG,
// otherwise the decoder's own message; damaged data is always an error.
Result<SampledPicture> decodeSampled(std::FILE* file, const ChooseSize& chooseSize,
                                     Sampling sampling = Sampling::Centre,
                                     const PictureLimits& limits = pictureLimits);

}  // namespace backend
