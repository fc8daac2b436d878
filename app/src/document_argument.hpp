#pragma once
// The document as the page sends it back to be saved, read and checked whole before anything is
// written by the engine's one reader of its form (export/document_json.hpp), whose errors it
// answers unchanged, with the proof of its check for the writers: they start with "chart: " and say
// which field is wrong, e.g. `chart: Cells[12] is 7, but the palette has 5 entries (-1 for no
// stitch)`.

#include <nlohmann/json.hpp>

#include "core/chart_document.hpp"
#include "core/error.hpp"

backend::Result<backend::CheckedChart> readChartDocument(const nlohmann::json& value);
