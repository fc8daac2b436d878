// The JPEG of a chart document draws every kind of stitch: bare squares in the fabric's colour,
// part stitches over the part of their square, backstitch as a line over squares and grid, knots
// and beads on the grid's points; read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/chart_document.hpp"
#include "export/export.hpp"
#include "pictures.hpp"

namespace {

using backend::noStitch;

TEST(ChartJPEGKinds, EveryKindOnTheCanvasInItsThreadsColour) {
    backend::ChartDocument chart;
    chart.Width = 12;
    chart.Height = 8;
    chart.Palette = {{{"DMC", "415", "Pearl Gray", 211, 211, 214}, std::nullopt},
                     {{"DMC", "820", "Very Dark Royal Blue", 14, 54, 92}, std::nullopt},
                     {{"DMC", "321", "Red", 199, 43, 59}, std::nullopt},
                     {{"DMC", "444", "Dark Lemon", 255, 214, 0}, std::nullopt}};
    chart.Cells.assign(12 * 8, noStitch);
    for (int x = 0; x < 6; ++x)
        chart.Cells[static_cast<std::size_t>(2 * 12 + x)] = 0;  // grey crosses on row 2
    chart.Lines.push_back({{1, 3}, {11, 3}, 1});                // blue along grid line 3
    chart.Parts.push_back({9, 6, backend::PartShape::Quarter, backend::Corner::TopLeft, 2});
    chart.Points.push_back({{4, 6}, 3, backend::PointKind::Knot, "knot"});
    chart.Cloth = {232, 212, 192, "cloth", "Aida", 14};
    testpics::TempDir dir;
    const std::string path = dir.file("kinds.jpg");
    constexpr int cell = 20;
    ASSERT_TRUE(backend::SaveChartJPG(path, chart, cell));
    const auto picture = testpics::readJPEG(path);
    ASSERT_EQ(picture.Width, 12u * 21 + 2 + 1);
    // Square (x, y)'s first pixel, a line's middle pixel (line 10 is three pixels wide).
    const auto square = [](int i) { return 1 + i * (cell + 1) + 2 * (i / 10); };
    const auto line = [&](int i) { return square(i) - 1; };
    const auto near = [&](int x, int y, int r, int g, int b, const char* what) {
        const std::uint8_t* p = &picture.RGB[3 * (static_cast<std::size_t>(y) * picture.Width +
                                                  static_cast<std::size_t>(x))];
        EXPECT_LE(std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b), 45)
            << what << " at " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " "
            << int(p[2]);
    };
    near(square(8) + 10, square(1) + 10, 232, 212, 192, "bare fabric");
    near(square(2) + 10, square(2) + 10, 211, 211, 214, "a cross");
    for (int x = 2; x < 11; ++x) {
        near(square(x) + 10, line(3), 14, 54, 92, "the backstitch over the grid");
        // Three pixels wide: dark on both sides of the middle (the colour there is the JPEG's
        // halved chroma of the line and the fabric).
        for (const int off : {-1, 1}) {
            const std::uint8_t* p =
                &picture.RGB[3 * (static_cast<std::size_t>(line(3) + off) * picture.Width +
                                  static_cast<std::size_t>(square(x) + 10))];
            EXPECT_LT(p[0] + p[1] + p[2], 250) << "the backstitch's weight at " << x;
        }
    }
    near(square(5) + 10, line(3) + 8, 232, 212, 192, "beside the backstitch");
    near(square(9) + 5, square(6) + 5, 199, 43, 59, "the quarter stitch's quarter");
    near(square(9) + 15, square(6) + 15, 232, 212, 192, "the rest of its square");
    near(line(4), line(6), 255, 214, 0, "the knot on its grid point");
}

}  // namespace
