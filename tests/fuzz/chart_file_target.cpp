// Fuzz target: any bytes as a chart file. A file that is read gives a whole chart (every cell an
// index of its palette or bare) within the chart limits, and that chart written (no smaller than
// what the limits count of it) and read again is the same chart.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/chart_limits.hpp"
#include "export/oxs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read =
        backend::ParseOXS(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        if (!read.error().Message.starts_with("chart: ")) {
            std::abort();
        }
        return 0;
    }
    const auto& chart = *read;
    if (chart.Cells.size() != static_cast<std::size_t>(chart.Width * chart.Height)) {
        std::abort();
    }
    for (const std::int32_t cell : chart.Cells) {
        if (cell < backend::noStitch || cell >= static_cast<std::int64_t>(chart.Palette.size())) {
            std::abort();
        }
    }
    if (!backend::checkChart(chart)) {
        std::abort();
    }
    const std::string written = backend::OXSText(chart, {});
    if (static_cast<std::int64_t>(written.size()) < backend::chartFileBytesAtLeast(chart)) {
        std::abort();
    }
    const auto again = backend::ParseOXS(written);
    if (!again || *again != chart) {
        std::abort();
    }
    return 0;
}
