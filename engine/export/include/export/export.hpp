#pragma once
// The printable JPEG: a chart drawn as coloured squares with a counting grid and written to a
// file. Synchronous, keeps nothing between calls; any thread, several at once.

#include <cstdint>
#include <string>

#include "core/chart_document.hpp"
#include "core/error.hpp"
#include "export/text_chart.hpp"

namespace backend {

// Writes `chart` to `path` as a baseline JPEG of quality 95: squares of `cellSize` pixels, thin
// grey lines between stitches, thick black lines after every tenth. The file appears complete or
// not at all; an existing file is left untouched on failure. Errors: "open <path>: <reason>",
// "write <path>: <reason>", "jpeg: image is too large to encode" (a side of 65501 pixels or
// more, before any file is made), "jpeg: cell size must be at least 1".
Status SaveToJPG(const std::string& path, const ProcessedImage& chart, std::int64_t cellSize);

// The document as SaveToJPG draws a chart, a cell without a stitch a square of the fabric's
// colour (white by default) inside the grid; part stitches fill the part of their square they
// cover, backstitch and straight stitches are lines over the squares and the grid in their
// thread's colour and strands' weight, knots dots and beads rings on the grid's points. A chart
// made from a photo gives the bytes SaveToJPG gives for the photo's chart. The same
// errors; the document must be whole (its cells Width * Height indices of its palette).
Status SaveChartJPG(const std::string& path, const ChartDocument& document, std::int64_t cellSize);

// The cell size an export uses for the one asked for: below 5 pixels the squares would print
// unreadably small, so anything less (the page never asks for it) becomes 20.
std::int64_t printableCellSize(std::int64_t asked);

}  // namespace backend
