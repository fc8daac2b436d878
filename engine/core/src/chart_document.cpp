/*
 * Drops the palette entries that no cell uses: one pass marks the used ones, the next closes the
 * gaps, the last renumbers the cells.
 */
#include "core/chart_document.hpp"

namespace backend {

ChartDocument withoutUnusedEntries(const ChartDocument& document) {
    std::vector<bool> used(document.Palette.size(), false);
    for (const std::int32_t cell : document.Cells) {
        if (cell != noStitch) {
            used[static_cast<std::size_t>(cell)] = true;
        }
    }
    ChartDocument kept = document;
    kept.Palette.clear();
    // Old index to new: with entries 0 and 2 of three used it ends as 0, noStitch, 1.
    std::vector<std::int32_t> renumbered(document.Palette.size(), noStitch);
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        if (used[i]) {
            renumbered[i] = static_cast<std::int32_t>(kept.Palette.size());
            kept.Palette.push_back(document.Palette[i]);
        }
    }
    for (std::int32_t& cell : kept.Cells) {
        if (cell != noStitch) {
            cell = renumbered[static_cast<std::size_t>(cell)];
        }
    }
    return kept;
}

}  // namespace backend
