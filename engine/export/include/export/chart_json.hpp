#pragma once
// The chart as the page receives it. Any thread.

#include <string>

#include "export/text_chart.hpp"

namespace backend {

// The chart's JSON form: {"width":..,"height":..,"pixels":[[..]],"dmcList":[{"ID",..}]}.
std::string ChartJSON(const ProcessedImage& chart);

}  // namespace backend
