// Cells left as bare fabric: empty squares on the chart pages, in no count of the key.
#include <gtest/gtest.h>

#include "pattern/key.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"
#include "readback.hpp"

namespace {

const backend::DMCColor& thread(std::string_view code) {
    for (const auto& color : backend::dmcPalette)
        if (color.ID == code)
            return color;
    throw std::logic_error("no such thread");
}

// Three columns by two rows: 321 red at both ends of the top row, 310 black below its middle,
// the other three cells bare.
backend::ProcessedImage chartWithBareCells() {
    const std::string red(thread("321").Hex), black(thread("310").Hex);
    backend::ProcessedImage chart;
    chart.Width = 3;
    chart.Height = 2;
    chart.Pixels = {{red, "", red}, {"", black, ""}};
    chart.DMCList = {thread("321"), thread("310")};
    return chart;
}

TEST(BareCells, TheKeyCountsOnlyStitches) {
    const pattern::Key key = pattern::buildKey(chartWithBareCells());
    ASSERT_EQ(key.Threads.size(), 2u);
    EXPECT_EQ(key.Threads[0].Code, "310");
    EXPECT_EQ(key.Threads[0].Stitches, 1);
    EXPECT_EQ(key.Threads[1].Code, "321");
    EXPECT_EQ(key.Threads[1].Stitches, 2);
    const auto bare = pattern::bareCell;
    EXPECT_EQ(key.Cells, (std::vector<std::uint32_t>{1, bare, 1, bare, 0, bare}));
}

TEST(BareCells, ThePdfLeavesTheirSquaresEmptyAndWhite) {
    testpics::TempDir dir;
    const std::string pdf = dir.file("bare.pdf");
    ASSERT_TRUE(pattern::SavePattern(pdf, chartWithBareCells(), {}));
    const auto pages = readback::words(pdf);
    const auto lines = readback::keyLines({pages[0]});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Stitches + lines[1].Stitches, 3);

    // The chart page: three symbols, one per stitch, none on the bare squares.
    const int last = readback::pageCount(pdf);
    std::vector<readback::Word> symbols;
    for (const auto& word : pages.back().Words) {
        if (word.Text == lines[0].Symbol || word.Text == lines[1].Symbol)
            symbols.push_back(word);
    }
    ASSERT_EQ(symbols.size(), 3u);
    // Rendered, the bare square between the two red ones is white.
    int width = 0, height = 0;
    const auto rgb = readback::render(pdf, last, 72, width, height);
    const readback::Word* left = nullptr;
    const readback::Word* right = nullptr;
    for (const auto& s : symbols) {
        if (!left || s.x() < left->x())
            left = &s;
        if (!right || s.x() > right->x())
            right = &s;
    }
    const int x = static_cast<int>((left->x() + right->x()) / 2);
    const int y = static_cast<int>(left->y());
    const std::uint8_t* middle = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    EXPECT_GT(middle[0], 240);
    EXPECT_GT(middle[1], 240);
    EXPECT_GT(middle[2], 240);
    // while the stitched squares are filled with 321's red.
    std::size_t red = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        red += rgb[i] > 150 && rgb[i + 1] < 80 && rgb[i + 2] < 90;
    EXPECT_GT(red, 20u);
}

}  // namespace
