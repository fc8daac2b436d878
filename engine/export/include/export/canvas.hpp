#pragma once
// The exported chart's picture, described row by row so the encoder can take it band by band
// without the whole canvas ever being held: squares of the cell size, a one-pixel grey line
// between stitches and a three-pixel black line after every tenth stitch (line 0, the left and
// top edge, is grey). Pure functions; any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/chart_document.hpp"

namespace backend {

using rgbColor = std::array<std::uint8_t, 3>;

inline constexpr rgbColor canvasWhite{255, 255, 255};
inline constexpr rgbColor thinLineColor{180, 180, 180};
inline constexpr rgbColor thickLineColor{0, 0, 0};

// Pixels along one axis for `count` stitches: count * (cellSize + 1) + 2 * floor(count / 10) + 1.
std::int64_t canvasExtent(std::int64_t count, std::int64_t cellSize);

// The colour a cell text paints: "#rrggbb" (either case); a pair that is not two hexadecimal
// digits counts as 0. Any text that is not 7 bytes starting with "#" leaves the square white.
rgbColor cellColor(std::string_view text);

// The chart's cells as colours, ready for drawing.
struct canvasCells {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<rgbColor> Colors;  // Height * Width, row-major
};
// The document's cells; a cell without a stitch shows the fabric's colour (white by default).
canvasCells cellsOf(const ChartDocument& document);

// What covers a row of the canvas (or, the same along x, a column).
struct canvasSpot {
    bool IsLine = false;
    rgbColor LineColor{};   // when IsLine
    std::int64_t Cell = 0;  // the cell row (or column) otherwise
};
canvasSpot spotAt(std::int64_t position, std::int64_t cellSize);

// The canvas row through cell row `cellRow`: W pixels of RGB, cells and vertical lines.
void paintCellRow(const canvasCells& cells, std::int64_t cellRow, std::int64_t cellSize,
                  std::span<std::uint8_t> out);

}  // namespace backend
