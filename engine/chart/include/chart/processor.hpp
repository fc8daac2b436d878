#pragma once
// The conversion: a picture file becomes a chart. Synchronous, keeps nothing between calls and
// may run on any thread, several at once.

#include <cstdint>
#include <string>
#include <vector>

#include "colour/colors.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"

namespace backend {

// The chart: one "#rrggbb" text per stitch, rows from the top, and the thread colours to list.
struct ProcessedImage {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<std::vector<std::string>> Pixels;  // Height rows of Width texts
    std::vector<DMCColor> DMCList;                 // each colour at most once, in no fixed order
};

// Decodes the PNG or JPEG at `path`, resizes it to `width` stitches (the height keeps the
// proportions), matches every stitch to the palette and, when 0 < colorLimit < colours used,
// cuts the chart to the `colorLimit` colours that keep it closest to the photo, moving every
// other stitch to the nearest kept colour. Errors: "width must not be negative" (before the file
// is opened), the open error of openPicture ("open <path>: <reason>"; a FIFO, device or folder
// is refused at once, a file over 256 MB too), "image: unknown format", the decoder's
// own message, or a refusal of a picture without width or of a chart beyond 2^22 stitches.
Result<ProcessedImage> ProcessImage(const std::string& path, std::int64_t width,
                                    std::int64_t colorLimit);

// ProcessImage with a choice of threads, matching and clean-up. The default options give exactly
// what ProcessImage gives; the same errors. With perceptual matching a stitch whose footprint is
// less than half covered (its mean alpha below one half) is bare fabric: an empty text, no
// colour of DMCList, and nothing the colour limit or clean-up counts; a picture with nothing
// in it gives a chart of its full size without threads.
Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options);

}  // namespace backend
