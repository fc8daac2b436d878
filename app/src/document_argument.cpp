#include "document_argument.hpp"

#include "export/document_json.hpp"

backend::Result<backend::CheckedChart> readChartDocument(const nlohmann::json& value) {
    return backend::ReadCheckedDocumentJSON(value);
}
