#include "charts/chart_pattern.hpp"

#include <utility>

namespace charts {

namespace {

// The document's own title, credits and photo's date over `look`'s.
pattern::PatternOptions withDocumentsWords(const backend::ChartDocument& document,
                                           pattern::PatternOptions look) {
    look.Title = document.Title;
    if (look.Source.empty()) {
        look.Source = document.Origin.Photo;
    }
    look.Designer = document.Designer;
    look.Copyright = document.Copyright;
    if (!document.Origin.Photo.empty()) {
        look.CreationDate = pattern::photoDate(document.Origin.Photo);
    }
    return look;
}

}  // namespace

backend::Status saveChartPattern(const std::string& path, const backend::ChartDocument& document,
                                 pattern::PatternOptions look) {
    // The pattern checks the document before anything is read or written.
    return pattern::SaveDocumentPattern(path, document,
                                        withDocumentsWords(document, std::move(look)));
}

backend::Status saveChartPattern(const std::string& path, const backend::CheckedChart& chart,
                                 pattern::PatternOptions look) {
    return pattern::SaveDocumentPattern(path, chart, withDocumentsWords(*chart, std::move(look)));
}

}  // namespace charts
