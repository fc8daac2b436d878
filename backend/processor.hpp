#pragma once
// The chart engine's two operations: turning a picture file into a chart, and turning a chart
// into a printable JPEG with a counting grid. Both are synchronous, keep nothing between calls and
// may run on any thread, several at once.

#include <cstdint>
#include <string>
#include <vector>

#include "chart_options.hpp"
#include "colors.hpp"
#include "error.hpp"

namespace backend {

// The chart: one "#rrggbb" text per stitch, rows from the top, and the thread colours to list.
struct ProcessedImage {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<std::vector<std::string>> Pixels;  // Height rows of Width texts
    std::vector<DMCColor> DMCList;                 // each colour at most once, in no fixed order
};

// One entry of the colour reduction's list: a grid text and how many stitches hold it.
struct colorScore {
    std::string id;
    std::int64_t count = 0;
};

// Decodes the PNG or JPEG at `path`, resizes it to `width` stitches (the height keeps the
// proportions), matches every stitch to the palette and, when 0 < colorLimit < colours used,
// cuts the chart to the `colorLimit` colours that keep it closest to the photo, moving every
// other stitch to the nearest kept colour. Errors: "width must not be negative" (before the file
// is opened), the open error ("open <path>: <reason>"), "image: unknown format", the decoder's
// own message, or a refusal of a picture without width or of a chart beyond 2^22 stitches.
Result<ProcessedImage> ProcessImage(const std::string& path, std::int64_t width,
                                    std::int64_t colorLimit);

// ProcessImage with a choice of threads, matching and clean-up. The default options give exactly
// what ProcessImage gives; the same errors.
Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options);

// Writes `chart` to `path` as a baseline JPEG of quality 95: squares of `cellSize` pixels, thin
// grey lines between stitches, thick black lines after every tenth. The file appears complete or
// not at all; an existing file is left untouched on failure. Errors: "open <path>: <reason>",
// "write <path>: <reason>", "jpeg: image is too large to encode" (a side of 65501 pixels or
// more, before any file is made), "jpeg: cell size must be at least 1".
Status SaveToJPG(const std::string& path, const ProcessedImage& chart, std::int64_t cellSize);

// The cell size an export uses for the one asked for: below 5 pixels the squares would print
// unreadably small, so anything less (the page never asks for it) becomes 20.
std::int64_t printableCellSize(std::int64_t asked);

// The chart's JSON form: {"width":..,"height":..,"pixels":[[..]],"dmcList":[{"ID",..}]}.
std::string ChartJSON(const ProcessedImage& chart);

}  // namespace backend
