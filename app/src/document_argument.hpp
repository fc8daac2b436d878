#pragma once
// The document as the page sends it back to be saved (the form of export/document_json.hpp),
// read and checked whole before anything is written: sizes, every cell's index, the palette's
// colours and texts, how it was made, the kept sections of the chart file. Errors start with
// "chart: " and say which field is wrong, e.g. `chart: Cells[12] is 7, but the palette has 5
// entries`. A palette entry's "Symbol" (sent to the page for its symbol views) may come back
// with it and is passed over: the PDF works out its symbols from the chart as it is.

#include <nlohmann/json.hpp>

#include "core/chart_document.hpp"
#include "core/error.hpp"

backend::Result<backend::ChartDocument> readChartDocument(const nlohmann::json& value);
