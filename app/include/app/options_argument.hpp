#pragma once
// The chart options argument as the page sends it: {"threads": "basic"|"full", "match": "rgb"|
// "perceptual", "cleanup": true|false, "blends": true|false}. A missing key keeps the basic
// default; an unknown key or a wrong value is refused with the reason, e.g. `unknown option
// "colour"`.

#include <nlohmann/json.hpp>
#include <string>

#include "core/chart_options.hpp"
#include "core/error.hpp"

struct chartOptionsArgument {
    backend::ChartOptions Value;
    static backend::Result<chartOptionsArgument> readJSON(const nlohmann::json& value);
};
