#include "app/options_argument.hpp"

#include "export/document_json.hpp"

backend::Result<chartOptionsArgument> chartOptionsArgument::readJSON(const nlohmann::json& value) {
    auto options = backend::ChartOptionsJSON(value);
    if (!options)
        return backend::fail(options.error());
    return chartOptionsArgument{*options};
}
