/*
 * Gives each palette entry that has stitches a symbol. The stitches are counted per entry, unused
 * entries are dropped and the rest are sorted by entryBefore and numbered as rows. assignSymbols
 * works on those rows alone, with Touching telling it which of them lie side by side. The symbols
 * are then carried back from rows to entries, so the result is indexed like the palette.
 */
#include "symbols/palette_symbols.hpp"

#include <algorithm>

#include "symbols/assignment.hpp"
#include "symbols/thread_order.hpp"
#include "symbols/touching.hpp"

namespace backend {

std::vector<std::int64_t> symbolStitches(const ChartDocument& document) {
    std::vector<std::int64_t> counts(document.Palette.size(), 0);
    for (const std::int32_t cell : document.Cells) {
        if (cell != noStitch) {
            ++counts[static_cast<std::size_t>(cell)];
        }
    }
    for (const PartStitch& part : document.Parts) {
        ++counts[static_cast<std::size_t>(part.Entry)];
    }
    return counts;
}

std::vector<std::string> paletteSymbols(const ChartDocument& document) {
    const std::vector<std::int64_t> counts = symbolStitches(document);
    // The entries with stitches in the key's order, which breaks ties between equal counts.
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entryBefore(document.Palette[a], document.Palette[b]);
    });
    // Lies above every row number, so Touching lets such a square meet nothing.
    constexpr std::uint32_t bare = 0xffffffffu;
    std::vector<std::uint32_t> rowOf(counts.size(), bare);
    std::vector<std::int64_t> stitches;
    stitches.reserve(order.size());
    // With counts {5, 0, 9} and entry 2 before entry 0 in the key's order, rowOf becomes {1, bare,
    // 0} and stitches {9, 5}.
    for (std::uint32_t row = 0; row < order.size(); ++row) {
        rowOf[order[row]] = row;
        stitches.push_back(counts[order[row]]);
    }
    std::vector<std::uint32_t> cells;
    cells.reserve(document.Cells.size());
    for (const std::int32_t cell : document.Cells) {
        cells.push_back(cell == noStitch ? bare : rowOf[static_cast<std::size_t>(cell)]);
    }
    const bool halves = std::any_of(document.Parts.begin(), document.Parts.end(), [](auto& p) {
        return p.Shape == PartShape::HalfForward || p.Shape == PartShape::HalfBackward;
    });
    const std::vector<std::string> byRow = assignSymbols(
        stitches, Touching(cells, document.Width, document.Height, order.size()), halves);
    // An entry without stitches has no row and keeps an empty string.
    std::vector<std::string> symbols(counts.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        symbols[order[row]] = byRow[row];
    }
    return symbols;
}

}  // namespace backend
