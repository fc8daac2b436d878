#pragma once
// The chart of a photo as the stitcher's document. Any thread; keeps nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "colour/blend.hpp"
#include "core/chart_document.hpp"
#include "core/error.hpp"

namespace backend {

// The chart of the photo at `path` as a document (its bare stitches noStitch), made by the one
// pipeline with `options` (the basic chart with the default ones): its palette in the order the
// chart lists its threads (table order, or the order a basic chart's colour limit kept them;
// with blends, the threads used in table order, then the blends), titled with the photo's file
// name, with how it was made. Errors: "width must not be negative" (before the file is opened),
// the open error of openPicture ("open <path>: <reason>"), "image: unknown format", the
// decoder's own message, a refusal of a picture without width or of a chart beyond 2^22
// stitches, "image: blends need the full range of threads and perceptual matching", "image: not
// enough memory for the chart".
Result<ChartDocument> MakeChart(const std::string& path, std::int64_t width,
                                std::int64_t colorLimit, const ChartOptions& options);

// The colour an entry shows: its thread's, or a blend's mix of its two threads.
rgb8 entryColor(const PaletteEntry& entry);

// "#rrggbb" in lower case.
std::string hexText(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace backend
