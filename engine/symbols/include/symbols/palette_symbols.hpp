#pragma once
// The symbol of every palette entry of a chart document: the one the PDF pattern prints and the
// chart file names, made in one place for both. Any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/chart_document.hpp"

namespace backend {

// The stitches that carry an entry's symbol on the grid: its full crosses and part stitches
// (lines, knots and beads carry none).
std::vector<std::int64_t> symbolStitches(const ChartDocument& document);

// Each palette entry's symbol (assignSymbols over the entries with stitches in the key's order,
// their squares' neighbours as Touching sees them, "/" and "\\" kept off a chart with half
// stitches); "" for an entry without stitches. The
// document's cells must be palette indices or noStitch, its parts' entries palette indices.
std::vector<std::string> paletteSymbols(const ChartDocument& document);

}  // namespace backend
