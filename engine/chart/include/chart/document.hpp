#pragma once
// The chart of a photo as the stitcher's document, and the document in the chart form of the
// page's first operations (the command line's JSON). Any thread; keeps nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "chart/processor.hpp"
#include "colour/blend.hpp"
#include "core/chart_document.hpp"
#include "core/error.hpp"

namespace backend {

// The chart ProcessImageWith makes of the photo at `path`, as a document (its bare stitches
// noStitch): its palette in the order of the chart's DMCList, titled with the photo's file name,
// with how it was made. With blends, the threads used in table order, then the blends (made as
// ProcessImageWith would make them). The same errors as ProcessImageWith.
Result<ChartDocument> MakeChart(const std::string& path, std::int64_t width,
                                std::int64_t colorLimit, const ChartOptions& options);

// `chart` as a document: one palette entry per listed thread, in DMCList's order; a cell whose
// text no listed thread has is left without a stitch.
ChartDocument documentOf(const ProcessedImage& chart);

// The document in the older chart form: a no-stitch cell is an empty text, every entry listed in
// palette order with its code ("310", as for a code without maker; "Anchor 403" for another
// maker; "310+413" and both names for a blend, with the mix's colour). The views of
// Image.DMCList point into Texts and into the document, which must outlive the Image.
struct documentImage {
    std::vector<std::string> Texts;
    std::vector<std::string> Names;  // of each entry
    ProcessedImage Image;
};
documentImage imageOf(const ChartDocument& document);

// The colour an entry shows: its thread's, or a blend's mix of its two threads.
rgb8 entryColor(const PaletteEntry& entry);

// "#rrggbb" in lower case.
std::string hexText(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace backend
