#pragma once
// The first operations' chart, a "#rrggbb" text per stitch, made at the edge from the document:
// the engine works on documents only, and this record exists for the operations that answer it
// (ProcessImage, ProcessImageWith, their JSON and the JPEG of such a chart). Synchronous, keeps
// nothing between calls; any thread, several at once.

#include <cstdint>
#include <string>
#include <vector>

#include "colour/colors.hpp"
#include "core/chart_document.hpp"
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

// The chart MakeChart makes of the PNG or JPEG at `path` with the basic options: resized to
// `width` stitches (the height keeps the proportions), every stitch matched to the palette and,
// when 0 < colorLimit < colours used, cut to the `colorLimit` colours that keep it closest to the
// photo, every other stitch moved to the nearest kept colour. Errors: "width must not be
// negative" (before the file is opened), the open error of openPicture ("open <path>: <reason>";
// a FIFO, device or folder is refused at once, a file over 256 MB too), "image: unknown format",
// the decoder's own message, or a refusal of a picture without width or of a chart beyond 2^22
// stitches.
Result<ProcessedImage> ProcessImage(const std::string& path, std::int64_t width,
                                    std::int64_t colorLimit);

// ProcessImage with a choice of threads, matching and clean-up. The default options give exactly
// what ProcessImage gives; the same errors. With perceptual matching a stitch whose footprint is
// less than half covered (its mean alpha below one half) is bare fabric: an empty text, no
// colour of DMCList, and nothing the colour limit or clean-up counts; a picture with nothing in
// it gives a chart of its full size without threads. Blends are refused ("image: a chart with
// blends is made as a document").
Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options);

// The document in this form: a no-stitch cell is an empty text, every entry listed in palette
// order with its code ("310", as for a code without maker; "Anchor 403" for another maker;
// "310+413" and both names for a blend, with the mix's colour) and its colour as "#rrggbb".
// DMCList's texts are the thread tables' own for their threads; any other entry's (a chart
// file's own names, a blend) are kept for the life of the process, once each, so the chart
// outlives the document.
ProcessedImage imageOf(const ChartDocument& document);

// A chart of this form as a document, as its JPEG draws it: every distinct text that is a colour
// ("#" and six characters; a pair that is not two hexadecimal digits counts as 0) one entry with
// no name, in the order the texts first occur; any other text, and a cell missing from a short
// row, no stitch. DMCList is not read.
ChartDocument drawnDocumentOf(const ProcessedImage& chart);

}  // namespace backend
