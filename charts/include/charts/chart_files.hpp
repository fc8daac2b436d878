#pragma once
// A chart from where the stitcher keeps it, and the chart into the files she asks for: the one
// way the window and the command line both make a document and hand it to a writer. Synchronous;
// keeps nothing between calls; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/chart_document.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"

namespace charts {

// True when `path` names a chart file: it ends in ".oxs", in any case.
bool isChartFile(const std::string& path);

// The document in a chart file (backend::ReadOXS), or the chart of a photo (backend::MakeChart
// with the width, colour limit and options).
backend::Result<backend::ChartDocument> chartOf(const std::string& path, std::int64_t width,
                                                std::int64_t colorLimit,
                                                const backend::ChartOptions& options);

// The chart file, every thread with the symbol the PDF pattern gives it.
backend::Status saveChartFile(const std::string& path, const backend::ChartDocument& document);
// The same for a chart already checked, which is not checked again.
backend::Status saveChartFile(const std::string& path, const backend::CheckedChart& chart);

// The printable JPEG, at the cell size the export uses for `cellSize` (printableCellSize).
backend::Status saveChartImage(const std::string& path, const backend::ChartDocument& document,
                               std::int64_t cellSize);

// A file name for the chart's title: the title without a picture's extension, with the
// characters a file name cannot or should not hold (/, control characters, a leading dot)
// replaced by "_", at most 100 bytes, then `extension`; `fallback` when nothing is left.
std::string fileNameFor(const std::string& title, const std::string& extension,
                        const std::string& fallback);

}  // namespace charts
