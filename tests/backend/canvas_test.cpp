/*
 * Pins the pixel geometry and colours of a chart's canvas. The main test draws sample charts whole
 * in memory and compares them, pixel by pixel, with rows that paintRow assembles through spotAt
 * and paintCellRow. The literal drawing has its own position formulas but takes its size from
 * canvasExtent and its cell colours from cellColor, so the later tests check those two against
 * fixed numbers.
 */
#include "export/canvas.hpp"
#include "canvas_rows.hpp"
#include "export/text_chart.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using backend::canvasExtent;
using backend::rgbColor;

// The canvas drawn the literal way, whole and in memory: white, then the vertical lines by number,
// then the horizontal lines over them, then the cells. The band renderer must give the same bytes.
std::vector<rgbColor> paintedCanvas(const backend::ProcessedImage& chart, std::int64_t cell) {
    const std::int64_t w = canvasExtent(chart.Width, cell), h = canvasExtent(chart.Height, cell);
    std::vector<rgbColor> canvas(w * h, rgbColor{255, 255, 255});
    auto fillRect = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        rgbColor color) {
        for (std::int64_t y = y0; y < y1; ++y) {
            for (std::int64_t x = x0; x < x1; ++x) {
                canvas[y * w + x] = color;
            }
        }
    };
    // The last term makes room for the lines after ten cells, 3 pixels wide instead of 1: with
    // cell 20, cell 9 starts at 190 and cell 10 at 1 + 210 + 2 = 213.
    auto start = [&](std::int64_t i) { return 1 + i * (cell + 1) + 2 * (i / 10); };
    auto lineAt = [&](std::int64_t i) { return i == 0 ? 0 : start(i - 1) + cell; };
    auto thick = [](std::int64_t i) { return i > 0 && i % 10 == 0; };
    const rgbColor grey{180, 180, 180}, black{0, 0, 0};
    for (std::int64_t i = 0; i <= chart.Width; ++i) {
        fillRect(lineAt(i), 0, lineAt(i) + (thick(i) ? 3 : 1), h, thick(i) ? black : grey);
    }
    // These must follow the vertical lines: at a crossing the horizontal colour wins, even grey
    // over black, because paintRow gives a line row one colour.
    for (std::int64_t i = 0; i <= chart.Height; ++i) {
        fillRect(0, lineAt(i), w, lineAt(i) + (thick(i) ? 3 : 1), thick(i) ? black : grey);
    }
    // Missing rows and cells keep the white of the initial fill, and the size checks stop a
    // shortened row from being read past its end.
    for (std::int64_t r = 0; r < chart.Height && r < std::ssize(chart.Pixels); ++r) {
        for (std::int64_t c = 0; c < chart.Width && c < std::ssize(chart.Pixels[r]); ++c) {
            const rgbColor color = backend::cellColor(chart.Pixels[r][c]);
            fillRect(start(c), start(r), start(c) + cell, start(r) + cell, color);
        }
    }
    return canvas;
}

backend::ProcessedImage patternChart(std::int64_t width, std::int64_t height) {
    backend::ProcessedImage chart{width, height, {}, {}};
    for (std::int64_t r = 0; r < height; ++r) {
        auto& row = chart.Pixels.emplace_back();
        for (std::int64_t c = 0; c < width; ++c) {
            // Steps of 7 down and 3 across pick a different palette entry for direct neighbours,
            // so a shifted or transposed cell shows up.
            row.emplace_back(backend::dmcPalette[(r * 7 + c * 3) % 40].Hex);
        }
    }
    return chart;
}

TEST(Canvas, BandRowsEqualTheLiteralDrawing) {
    struct Case {
        std::int64_t Width, Height, Cell;
    };
    const Case cases[] = {{12, 12, 20}, {10, 10, 20}, {25, 21, 1}, {31, 9, 5},
                          {0, 0, 7},    {7, 0, 3},    {0, 4, 3},   {20, 30, 2}};
    for (const auto& c : cases) {
        auto chart = patternChart(c.Width, c.Height);
        // The edits reach row 2 and column 2, so smaller charts, the empty ones among them, go
        // without.
        if (c.Height > 2 && c.Width > 2) {
            chart.Pixels[1][1] = "";         // white
            chart.Pixels[1][2] = "#zz00FF";  // (0, 0, 255)
            chart.Pixels[2].resize(1);       // a short row: the rest white
        }
        const auto expected = paintedCanvas(chart, c.Cell);
        const auto cells = backend::cellsOf(backend::drawnDocumentOf(chart));
        const std::int64_t w = canvasExtent(c.Width, c.Cell), h = canvasExtent(c.Height, c.Cell);
        // One buffer serves all rows, so a pixel that paintRow failed to set would keep the
        // previous row's colour.
        std::vector<std::uint8_t> row(w * 3);
        for (std::int64_t y = 0; y < h; ++y) {
            testpics::paintRow(cells, y, c.Cell, row);
            for (std::int64_t x = 0; x < w; ++x) {
                const rgbColor got{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
                ASSERT_EQ(got, expected[y * w + x])
                    << c.Width << "x" << c.Height << " cell " << c.Cell << " at " << x << "," << y;
            }
        }
    }
}

TEST(Canvas, WorkedExampleWidthTwelveCellTwenty) {
    EXPECT_EQ(canvasExtent(12, 20), 255);
    for (const std::int64_t x : {0, 21, 42, 63, 84, 105, 126, 147, 168, 189, 233, 254}) {
        const auto spot = backend::spotAt(x, 20);
        EXPECT_TRUE(spot.IsLine && spot.LineColor == backend::thinLineColor) << x;
    }
    for (const std::int64_t x : {210, 211, 212}) {
        const auto spot = backend::spotAt(x, 20);
        EXPECT_TRUE(spot.IsLine && spot.LineColor == backend::thickLineColor) << x;
    }
    struct Span {
        std::int64_t Cell, First, Last;
    };
    for (const auto& s :
         {Span{0, 1, 20}, Span{9, 190, 209}, Span{10, 213, 232}, Span{11, 234, 253}}) {
        EXPECT_EQ(testpics::cellStart(s.Cell, 20), s.First);
        for (std::int64_t x = s.First; x <= s.Last; ++x) {
            const auto spot = backend::spotAt(x, 20);
            EXPECT_FALSE(spot.IsLine) << x;
            EXPECT_EQ(spot.Cell, s.Cell) << x;
        }
    }
}

TEST(Canvas, Extents) {
    struct Case {
        std::int64_t Count, Cell, Extent;
    };
    // The extent is 1 + count * (cell + 1) + 2 * (count / 10): 80 cells of 43 give 1 + 3520 + 16 =
    // 3537, and no cells still leave the opening line, 1 pixel.
    const Case cases[] = {{80, 43, 3537},  {60, 43, 2653},  {80, 31, 2577},
                          {100, 31, 3221}, {10, 20, 213},   {12, 20, 255},
                          {0, 20, 1},      {200, 24, 5041}, {150, 24, 3781}};
    for (const auto& c : cases) {
        EXPECT_EQ(canvasExtent(c.Count, c.Cell), c.Extent) << c.Count << " at " << c.Cell;
    }
}

TEST(Canvas, CellTexts) {
    struct Case {
        const char* Text;
        rgbColor Color;
    };
    // A text that is not # and six characters is white. Otherwise each pair is read alone and a
    // bad pair counts as 0, so "#12zz34" keeps 0x12 and 0x34; signs, spaces and 0x are not
    // accepted as digits.
    const Case cases[] = {
        {"#FFA500", {255, 165, 0}},    {"#ffa500", {255, 165, 0}},   {"#0a0B0c", {10, 11, 12}},
        {"#zz0000", {0, 0, 0}},        {"#12zz34", {0x12, 0, 0x34}}, {"#1 2345", {0, 0x23, 0x45}},
        {"", {255, 255, 255}},         {"#fff", {255, 255, 255}},    {"#ffa50", {255, 255, 255}},
        {"#ffa5000", {255, 255, 255}}, {"ffa5000", {255, 255, 255}}, {"x000000", {255, 255, 255}},
        {"#+1-1ab", {0, 0, 0xab}},     {"#0x1234", {0, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backend::cellColor(c.Text), c.Color) << c.Text;
    }
}

}  // namespace
