#pragma once
// The document as the page sends it back to be saved (the form of export/document_json.hpp),
// read and checked whole before anything is written: sizes, every cell's index, the palette's
// colours and texts, how it was made, the kept sections of the chart file. Errors start with
// "chart: " and say which field is wrong, e.g. `chart: Cells[12] is 7, but the palette has 5
// entries`.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "core/chart_document.hpp"

std::expected<backend::ChartDocument, std::string> readChartDocument(const nlohmann::json& value);
