#pragma once
// The document as the printed PDF pattern. Synchronous; keeps nothing; any thread.

#include <string>

#include "core/chart_document.hpp"
#include "core/error.hpp"
#include "pattern/pattern.hpp"

namespace charts {

// Writes the pattern of `document` with `look`'s paper, style and language, with the document's
// title, designer and copyright, dated from the photo it was made of (the default date for a chart
// of no photo), so a chart just made from a photo gives the photo-based pattern byte for byte.
// Errors: those of pattern::SaveDocumentPattern, which checks the document first.
backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look);
// The same for a chart already checked (the window's document), which is not checked again.
backend::Status saveChartPattern(const std::string& path, const backend::CheckedChart& chart,
                                 pattern::PatternOptions look);

}  // namespace charts
