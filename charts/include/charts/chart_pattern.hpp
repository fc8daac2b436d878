#pragma once
// The document as the printed PDF pattern. Synchronous; keeps nothing; any thread.

#include <string>

#include "core/chart_document.hpp"
#include "core/error.hpp"
#include "pattern/pattern.hpp"

namespace charts {

// Whether the pattern can print `document`, asked before a dialog: pattern::checkDocument.
backend::Status checkPrintable(const backend::ChartDocument& document);

// Writes the pattern of `document` with `look`'s paper, style and language, with the document's
// title, designer and copyright, dated from the photo it was made of (the default date for a chart
// of no photo), so a chart just made from a photo gives the photo-based pattern byte for byte.
backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look);

}  // namespace charts
