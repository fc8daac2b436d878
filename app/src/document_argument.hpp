#pragma once
// The document as the page sends it back to be saved (the form of export/document_json.hpp),
// read and checked whole before anything is written: sizes, every cell's index, the palette's
// colours and texts, how it was made, the kept sections of the chart file, all within the chart
// file's limits (core/chart_limits.hpp) and every text as a chart's text may be
// (core/chart_text.hpp), so that whatever is accepted can be saved as a chart file and read
// back. Errors start with
// "chart: " and say which field is wrong, e.g. `chart: Cells[12] is 7, but the palette has 5
// entries`.

#include <nlohmann/json.hpp>

#include "core/chart_document.hpp"
#include "core/error.hpp"

backend::Result<backend::ChartDocument> readChartDocument(const nlohmann::json& value);
