#pragma once
// Whole canvas rows of the exported chart, painted one at a time from the engine's description
// (spotAt, paintCellRow): the plain reference the tests and benchmarks compare the banded
// export with. The export itself never paints a row twice.

#include <algorithm>
#include <cstdint>
#include <span>

#include "export/canvas.hpp"

namespace testpics {

// First pixel of stitch `index` along an axis: 1 + index * (cellSize + 1) + 2 * floor(index / 10).
inline std::int64_t cellStart(std::int64_t index, std::int64_t cellSize) {
    return 1 + index * (cellSize + 1) + 2 * (index / 10);
}

// Canvas row y, W * 3 bytes: a horizontal line's colour across the whole width, or a cell row.
inline void paintRow(const backend::canvasCells& cells, std::int64_t y, std::int64_t cellSize,
                     std::span<std::uint8_t> out) {
    const backend::canvasSpot spot = backend::spotAt(y, cellSize);
    if (!spot.IsLine) {
        backend::paintCellRow(cells, spot.Cell, cellSize, out);
        return;
    }
    for (std::size_t i = 0; i + 3 <= out.size(); i += 3) {
        std::copy(spot.LineColor.begin(), spot.LineColor.end(), out.begin() + static_cast<long>(i));
    }
}

}  // namespace testpics
