#pragma once
// The first half of every conversion: open the picture, decode it and sample it at the chart's
// size (the width asked for, the height that keeps the proportions). Shared by the basic chart
// and the chart made with options. Any thread; keeps nothing.

#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "decode/decode.hpp"

namespace backend {

// Errors, in this order: "width must not be negative" (before the file is opened), the open
// error (openPicture's: regular files only, never waiting), the decoder's, "image: the picture has
// no width", or a chart beyond 2^22 stitches. The file is closed on every way out.
Result<SampledPicture> decodeForChart(const std::string& path, std::int64_t width,
                                      Sampling sampling);

}  // namespace backend
