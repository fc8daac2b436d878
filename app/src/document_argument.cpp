#include "document_argument.hpp"

#include "export/document_json.hpp"

backend::Result<backend::ChartDocument> readChartDocument(const nlohmann::json& value) {
    return backend::ReadDocumentJSON(value);
}
