#include "charts/chart_pattern.hpp"

#include "chart/document.hpp"

namespace charts {

backend::Status checkPrintable(const backend::ChartDocument& document) {
    // The key does not yet list a blend's two threads and their skeins: rather no pattern than
    // one she would shop wrongly from.
    for (const backend::PaletteEntry& entry : document.Palette) {
        if (entry.Blend) {
            return backend::fail(
                "pattern: a chart with blends cannot be printed as a pattern yet; save it as a "
                "chart file or a JPEG");
        }
    }
    return {};
}

backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look) {
    if (auto printable = checkPrintable(document); !printable) {
        return printable;
    }
    look.Title = document.Title;
    look.Designer = document.Designer;
    look.Copyright = document.Copyright;
    if (!document.Origin.Photo.empty()) {
        look.CreationDate = pattern::photoDate(document.Origin.Photo);
    }
    const backend::documentImage image = backend::imageOf(document);
    return pattern::SavePattern(path, image.Image, look);
}

}  // namespace charts
