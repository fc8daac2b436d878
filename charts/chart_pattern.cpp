#include "charts/chart_pattern.hpp"

#include "chart/document.hpp"

namespace charts {

backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look) {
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
