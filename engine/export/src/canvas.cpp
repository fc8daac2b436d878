#include "export/canvas.hpp"

#include <charconv>

#include "chart/document.hpp"

namespace backend {

namespace {

// Two hex digits as a byte; 0 unless both are hex digits.
std::uint8_t hexPair(const char* digits) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
    // The end check rejects a half-read pair: "1G" parses as 1 but stops after one character, so
    // it gives 0.
    return error == std::errc{} && end == digits + 2 ? static_cast<std::uint8_t>(value) : 0;
}

// Line i (0 to count) after stitch i - 1: thick and black on every tenth from 10 on.
bool isThick(std::int64_t line) {
    // Without the test for 0 the chart's leading edge would count as a tenth line.
    return line > 0 && line % 10 == 0;
}

void fill(std::uint8_t* out, std::int64_t pixels, rgbColor color) {
    for (std::int64_t i = 0; i < pixels; ++i) {
        out[3 * i] = color[0];
        out[3 * i + 1] = color[1];
        out[3 * i + 2] = color[2];
    }
}

}  // namespace

// One leading pixel, then each stitch with its line, plus two more pixels for every tenth line: 12
// stitches of 20 pixels give 12 * 21 + 2 + 1 = 255. The export limits both arguments before
// calling, which keeps the product from overflowing.
std::int64_t canvasExtent(std::int64_t count, std::int64_t cellSize) {
    return count * (cellSize + 1) + 2 * (count / 10) + 1;
}

// Text of the wrong shape becomes white, but a bad digit pair inside "#RRGGBB" only zeroes its own
// channel.
rgbColor cellColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return canvasWhite;
    }
    return {hexPair(&text[1]), hexPair(&text[3]), hexPair(&text[5])};
}

canvasCells cellsOf(const ChartDocument& document) {
    canvasCells cells;
    cells.Width = document.Width;
    cells.Height = document.Height;
    // Bare squares show the cloth: white on a white fabric, as every chart before had.
    cells.Colors.assign(document.Cells.size(),
                        rgbColor{document.Cloth.R, document.Cloth.G, document.Cloth.B});
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        const std::int32_t index = document.Cells[i];
        if (index != noStitch) {
            const rgb8 shown = entryColor(document.Palette[static_cast<std::size_t>(index)]);
            cells.Colors[i] = {shown.R, shown.G, shown.B};
        }
    }
    return cells;
}

// With 20-pixel cells a block is 212 pixels: positions 1 to 20 are cell 0, 21 is a thin line, 210
// to 212 are the thick line, and 213 starts cell 10. There is no upper bound here, so the caller
// must keep position inside the canvas.
canvasSpot spotAt(std::int64_t position, std::int64_t cellSize) {
    if (position == 0) {
        return {true, thinLineColor, 0};
    }
    // A block of ten stitches spans 10 * (cellSize + 1) + 2 pixels, starting at pixel 1.
    const std::int64_t block = 10 * (cellSize + 1) + 2;
    const std::int64_t inBlock = (position - 1) % block;
    const std::int64_t firstCell = (position - 1) / block * 10;
    const std::int64_t step = cellSize + 1;
    if (inBlock >= 10 * step - 1) {
        return {true, thickLineColor, 0};  // the thick line closing the block
    }
    const std::int64_t cell = firstCell + inBlock / step;
    if (inBlock % step == cellSize) {
        return {true, isThick(cell + 1) ? thickLineColor : thinLineColor, 0};
    }
    return {false, {}, cell};
}

// `out` must hold three bytes for each of canvasExtent(cells.Width, cellSize) pixels.
void paintCellRow(const canvasCells& cells, std::int64_t cellRow, std::int64_t cellSize,
                  std::span<std::uint8_t> out) {
    std::uint8_t* p = out.data();
    fill(p, 1, thinLineColor);
    p += 3;
    const rgbColor* colors = cells.Colors.data() + cellRow * cells.Width;
    for (std::int64_t c = 0; c < cells.Width; ++c) {
        fill(p, cellSize, colors[c]);
        p += 3 * cellSize;
        const bool thick = isThick(c + 1);
        fill(p, thick ? 3 : 1, thick ? thickLineColor : thinLineColor);
        p += thick ? 9 : 3;
    }
}

}  // namespace backend
