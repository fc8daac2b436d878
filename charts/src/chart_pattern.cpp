#include "charts/chart_pattern.hpp"

namespace charts {

backend::Status checkPrintable(const backend::ChartDocument& document) {
    return pattern::checkDocument(document);
}

backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look) {
    if (auto printable = checkPrintable(document); !printable) {
        return printable;
    }
    look.Title = document.Title;
    if (look.Source.empty()) {
        look.Source = document.Origin.Photo;
    }
    look.Designer = document.Designer;
    look.Copyright = document.Copyright;
    if (!document.Origin.Photo.empty()) {
        look.CreationDate = pattern::photoDate(document.Origin.Photo);
    }
    return pattern::SaveDocumentPattern(path, document, look);
}

}  // namespace charts
