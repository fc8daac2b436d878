#include "core/chart_document.hpp"

namespace backend {

namespace {

// Calls `visit` with every palette reference of every kind of stitch, cells left bare excluded.
template <typename Document, typename Visit>
void eachReference(Document& document, Visit visit) {
    for (auto& cell : document.Cells) {
        if (cell != noStitch) {
            visit(cell);
        }
    }
    for (auto& part : document.Parts) {
        visit(part.Entry);
    }
    for (auto& line : document.Lines) {
        visit(line.Entry);
    }
    for (auto& point : document.Points) {
        visit(point.Entry);
    }
}

}  // namespace

ChartDocument withoutUnusedEntries(const ChartDocument& document) {
    std::vector<bool> used(document.Palette.size(), false);
    eachReference(document,
                  [&](const std::int32_t entry) { used[static_cast<std::size_t>(entry)] = true; });
    ChartDocument kept = document;
    kept.Palette.clear();
    std::vector<std::int32_t> renumbered(document.Palette.size(), noStitch);
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        if (used[i]) {
            renumbered[i] = static_cast<std::int32_t>(kept.Palette.size());
            kept.Palette.push_back(document.Palette[i]);
        }
    }
    eachReference(
        kept, [&](std::int32_t& entry) { entry = renumbered[static_cast<std::size_t>(entry)]; });
    return kept;
}

}  // namespace backend
