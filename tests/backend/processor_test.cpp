/*
 * Converts generated pictures into stitch charts and compares size, cells and thread list with
 * values worked out by hand or by a second formula. Picture builders fill samples in memory, the
 * test writes them to a temporary folder, and the path goes to the converter, whose result is
 * checked before it is dereferenced. Lossless pictures painted in exact palette colours let a cell
 * be traced back to one source pixel, while JPEGs serve where only shape or repeatability matters.
 * The grid and the thread list are reduced to sets of hex colours so that they can be compared
 * regardless of order.
 */
#include "export/text_chart.hpp"

#include <gtest/gtest.h>

#include <set>

#include "chart/document.hpp"
#include "export/chart_json.hpp"
#include "pictures.hpp"

namespace {

using backend::dmcPalette;
using backend::ProcessImage;

// Samples stay empty here: the caller must append width * height * channels values for the kind
// before the picture is written. Bit depth, filter and interlacing keep the struct's defaults.
testpics::PngImage pngOf(std::uint32_t width, std::uint32_t height, testpics::PngKind kind) {
    testpics::PngImage pic;
    pic.Width = width;
    pic.Height = height;
    pic.Kind = kind;
    return pic;
}

// Palette row shown by source pixel (x, y) of a "lattice" picture: each pixel holds a thread's
// own colour, different from its neighbours', so the cell tells which source pixel it sampled.
int latticeRow(std::uint32_t x, std::uint32_t y) {
    // A step right moves 7 rows and a step down 3, modulo 40, so adjacent pixels never share a
    // row. Pixel (5, 2) gives 35 + 6 = 41, which wraps to row 1.
    return (x * 7 + y * 3) % 40;
}

testpics::PngImage latticePNG(std::uint32_t width, std::uint32_t height) {
    testpics::PngImage pic = pngOf(width, height, testpics::PngKind::RGB);
    // Rows must be the outer loop, because the samples are stored row by row from the top-left.
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto& t = dmcPalette[latticeRow(x, y)];
            pic.Samples.insert(pic.Samples.end(), {t.R, t.G, t.B});
        }
    }
    return pic;
}

// The colour is stored with its alpha unmultiplied, four samples a pixel, so any premultiplying
// seen in a chart was done by the conversion.
testpics::PngImage flatPNG(std::uint32_t width, std::uint32_t height, testpics::PngColor color) {
    testpics::PngImage pic = pngOf(width, height, testpics::PngKind::RGBA);
    for (std::uint32_t i = 0; i < width * height; ++i) {
        pic.Samples.insert(pic.Samples.end(), {color.R, color.G, color.B, color.A});
    }
    return pic;
}

std::set<std::string> gridColors(const backend::ProcessedImage& chart) {
    std::set<std::string> colors;
    for (const auto& row : chart.Pixels) {
        colors.insert(row.begin(), row.end());
    }
    return colors;
}

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value.
std::set<std::string> listedColors(const backend::ProcessedImage& chart) {
    std::set<std::string> colors;
    for (const auto& color : chart.DMCList) {
        colors.insert(std::string(color.Hex));
        // The search compares whole palette entries, so a listed colour with the right hex but
        // another differing field would not be found.
        const auto found = std::find(dmcPalette.begin(), dmcPalette.end(), color);
        EXPECT_NE(found, dmcPalette.end()) << "a full copy of a palette row";
    }
    // The set drops repeats, so a colour listed twice makes it smaller than the list.
    EXPECT_EQ(colors.size(), chart.DMCList.size()) << "each colour once";
    return colors;
}

// A fatal failure here returns from this helper only; the calling test carries on.
void expectShape(const backend::ProcessedImage& chart) {
    ASSERT_EQ(std::ssize(chart.Pixels), chart.Height);
    for (const auto& row : chart.Pixels) {
        ASSERT_EQ(std::ssize(row), chart.Width);
    }
}

// Every cell holds the thread under the centre of its stitch, for reductions, enlargements and
// the picture's own size; the height follows the proportions, ratio first, truncated.
TEST(Conversion, SamplesTheSourcePixelUnderEachStitchCentre) {
    struct Case {
        std::uint32_t SourceWidth, SourceHeight;
        std::int64_t Width, Height;
    };
    // Heights are width * (source height / source width), cut down: 80 * 400 / 300 = 106.67 gives
    // 106. For 300 x 110 at width 150 the exact answer is 55, but the rounded ratio lands just
    // below it, hence 54. The last two cases give charts with no cells.
    const Case cases[] = {
        {400, 300, 80, 60}, {300, 400, 80, 106}, {300, 110, 150, 54}, {40, 30, 80, 60},
        {16, 12, 16, 12},   {97, 61, 23, 14},    {10, 9, 10, 9},      {10, 5, 10, 5},
        {200, 10, 10, 0},   {50, 50, 0, 0},
    };
    testpics::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.file("lattice.png");
        testpics::writePNG(path, latticePNG(c.SourceWidth, c.SourceHeight));
        // A limit of 0 keeps all colours, so no cell is moved to another thread and each still
        // shows the pixel it sampled.
        const auto chart = ProcessImage(path, c.Width, 0);
        ASSERT_TRUE(chart) << chart.error().Message;
        EXPECT_EQ(chart->Width, c.Width);
        // Fatal because the loops below index the grid by the expected height.
        ASSERT_EQ(chart->Height, c.Height) << c.SourceWidth << "x" << c.SourceHeight;
        expectShape(*chart);
        std::set<std::string> expectedColors;
        for (std::int64_t y = 0; y < c.Height; ++y) {
            for (std::int64_t x = 0; x < c.Width; ++x) {
                // The centre of stitch x lies at (x + 1/2) * source width / width; doubling both
                // parts keeps it in integers. From 400 to 80, stitch 0 gives 400 / 160 = 2, the
                // middle of pixels 0 to 4. From 40 to 80, stitches 0 and 1 both give pixel 0. An
                // empty chart never reaches these divisions.
                const auto sx =
                    static_cast<std::uint32_t>((2 * x + 1) * c.SourceWidth / (2 * c.Width));
                const auto sy =
                    static_cast<std::uint32_t>((2 * y + 1) * c.SourceHeight / (2 * c.Height));
                // A pixel that is exactly a palette colour has distance zero to its own thread, so
                // the expected hex needs no matching.
                const auto hex = std::string(dmcPalette[latticeRow(sx, sy)].Hex);
                ASSERT_EQ(chart->Pixels[y][x], hex) << "cell " << x << "," << y;
                expectedColors.insert(hex);
            }
        }
        EXPECT_EQ(listedColors(*chart), expectedColors);
    }
}

TEST(Conversion, JSONOfAnEmptyChart) {
    testpics::TempDir dir;
    const auto path = dir.file("wide.png");
    // At width 10 this picture has 10 * 10 / 200 = 0.5 of a row, which truncates to none.
    testpics::writePNG(path, latticePNG(200, 10));
    const auto thin = dir.file("thin.png");
    testpics::writePNG(thin, latticePNG(2000, 1));
    struct Case {
        std::string Path;
        std::int64_t Width;
    };
    // Every option set keeps the width asked for, as the basic chart does.
    backend::ChartOptions perceptual;
    perceptual.Match = backend::Matching::Perceptual;
    // Copied from the perceptual options, so it matches perceptually too; it is tried only through
    // MakeChart below.
    backend::ChartOptions blends = perceptual;
    blends.Threads = backend::ThreadRange::Full;
    blends.Blends = true;
    backend::ChartOptions cleanup;
    cleanup.Cleanup = true;
    // 1999 x 1 / 2000 is just below one row.
    for (const auto& [picture, width] : {Case{path, 0}, Case{path, 10}, Case{thin, 1999}}) {
        // The requested width survives although there are no rows, and both lists are written as
        // empty arrays, not left out.
        const std::string empty =
            R"({"width":)" + std::to_string(width) + R"(,"height":0,"pixels":[],"dmcList":[]})";
        const auto chart = ProcessImage(picture, width, 24);
        ASSERT_TRUE(chart);
        EXPECT_EQ(backend::ChartJSON(*chart), empty);
        for (const backend::ChartOptions& options : {perceptual, cleanup}) {
            const auto with = backend::ProcessImageWith(picture, width, 24, options);
            ASSERT_TRUE(with) << with.error().Message;
            EXPECT_EQ(backend::ChartJSON(*with), empty) << width;
        }
        for (const backend::ChartOptions& options : {backend::ChartOptions{}, blends}) {
            const auto document = backend::MakeChart(picture, width, 24, options);
            ASSERT_TRUE(document) << document.error().Message;
            EXPECT_EQ(document->Width, width);
            EXPECT_EQ(document->Height, 0);
            EXPECT_TRUE(document->Cells.empty());
        }
    }
}

TEST(Conversion, AlphaIsPremultiplied) {
    struct Case {
        testpics::PngColor Color;
        std::string Hex;
        std::string ID;
    };
    // Each channel becomes channel * alpha / 255, so white at alpha 128 turns into 128 and at
    // alpha 0 into black. Without that step all three cases would come out as BLANC.
    const Case cases[] = {
        {{255, 255, 255, 0}, "#000000", "310"},    // fully transparent: black
        {{255, 255, 255, 128}, "#8c8c8c", "414"},  // matched as (128, 128, 128)
        {{255, 255, 255, 255}, "#ffffff", "BLANC"},
    };
    testpics::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.file("alpha.png");
        testpics::writePNG(path, flatPNG(8, 8, c.Color));
        // The picture is one flat colour, so whichever pixels are sampled, the grid holds a single
        // thread.
        const auto chart = ProcessImage(path, 4, 24);
        ASSERT_TRUE(chart);
        EXPECT_EQ(gridColors(*chart), std::set<std::string>{c.Hex});
        ASSERT_EQ(chart->DMCList.size(), 1u);
        EXPECT_EQ(chart->DMCList[0].ID, c.ID);
    }
}

// A picture in stripes of five threads, three of them in wide stripes and two in narrow ones.
testpics::PngImage stripesPNG() {
    const int rows[] = {0, 2, 3, 19, 15};  // BLANC, 310, 666, 796, 703
    // The widths add up to 27, the picture's width; over four rows the threads cover 40, 32, 24, 8
    // and 4 pixels.
    const int widths[] = {10, 8, 6, 2, 1};
    testpics::PngImage pic = pngOf(27, 4, testpics::PngKind::RGB);
    for (int y = 0; y < 4; ++y) {
        for (int s = 0; s < 5; ++s) {
            for (int i = 0; i < widths[s]; ++i) {
                const auto& t = dmcPalette[rows[s]];
                pic.Samples.insert(pic.Samples.end(), {t.R, t.G, t.B});
            }
        }
    }
    return pic;
}

TEST(Conversion, ColourLimit) {
    struct Case {
        std::int64_t Limit;
        std::size_t Listed;
    };
    // Zero and negative limits mean no limit, and a limit at or above the five colours present
    // changes nothing; only 4, 2 and 1 force a reduction.
    const Case cases[] = {{0, 5}, {-3, 5}, {5, 5}, {24, 5}, {100, 5}, {4, 4}, {2, 2}, {1, 1}};
    testpics::TempDir dir;
    const auto path = dir.file("stripes.png");
    testpics::writePNG(path, stripesPNG());
    for (const auto& c : cases) {
        // Width 27 is the picture's own, so one stitch falls on each pixel and even the one-pixel
        // stripe reaches the chart.
        const auto chart = ProcessImage(path, 27, c.Limit);
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->Height, 4);
        expectShape(*chart);
        EXPECT_EQ(chart->DMCList.size(), c.Listed) << "limit " << c.Limit;
        // After a reduction the grid holds exactly the listed colours.
        EXPECT_EQ(gridColors(*chart), listedColors(*chart)) << "limit " << c.Limit;
    }
}

TEST(Conversion, RepeatedCallsGiveTheSameChart) {
    testpics::TempDir dir;
    const auto path = dir.file("photo.jpg");
    testpics::JpegSpec pic;
    pic.Width = 120;
    pic.Height = 90;
    pic.Samples = testpics::asymmetricRGB(120, 90);
    testpics::writeJPEG(path, pic);
    // Covers both paths: 0 leaves the matched threads alone, 6 caps the list and may send stitches
    // through the reduction.
    for (const std::int64_t limit : {0, 6}) {
        const auto first = ProcessImage(path, 37, limit);
        const auto second = ProcessImage(path, 37, limit);
        ASSERT_TRUE(first && second);
        // 37 * 90 / 120 = 27.75, truncated.
        EXPECT_EQ(first->Height, 27);
        EXPECT_EQ(first->Pixels, second->Pixels);
        EXPECT_EQ(listedColors(*first), listedColors(*second));
        EXPECT_EQ(gridColors(*first), listedColors(*first));
    }
}

// A photo taken with the camera turned converts upright: the height follows the upright shape.
TEST(Conversion, TurnedPhotoHeightFollowsTheUprightShape) {
    testpics::TempDir dir;
    struct Case {
        int Orientation;
        std::int64_t Height;
    };
    // Orientations 1 and 3 keep the stored 40 x 20, giving 10 * 20 / 40 = 5 rows. 6 and 8 are
    // quarter turns, so the upright picture is 20 x 40 and gives 10 * 40 / 20 = 20.
    for (const auto& c : {Case{1, 5}, Case{3, 5}, Case{6, 20}, Case{8, 20}}) {
        const auto path = dir.file("turned.jpg");
        testpics::JpegSpec pic;
        pic.Width = 40;
        pic.Height = 20;
        pic.Samples = testpics::asymmetricRGB(40, 20);
        pic.Orientation = c.Orientation;
        testpics::writeJPEG(path, pic);
        const auto chart = ProcessImage(path, 10, 0);
        ASSERT_TRUE(chart) << chart.error().Message;
        EXPECT_EQ(chart->Height, c.Height) << "orientation " << c.Orientation;
        expectShape(*chart);
    }
}

TEST(Conversion, Errors) {
    testpics::TempDir dir;
    const auto gif = dir.file("picture.gif");
    testpics::writeFile(gif, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    const auto text = dir.file("notes.png");
    // The name ends in .png but the content is plain text: the format is told by the bytes, not
    // the extension.
    testpics::writeFile(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    const auto empty = dir.file("empty.jpg");
    testpics::writeFile(empty, {});
    const auto missing = dir.file("missing.png");
    const auto tall = dir.file("tall.png");
    testpics::writePNG(tall, flatPNG(1, 30000, {1, 2, 3, 255}));
    struct Case {
        std::string Path;
        std::int64_t Width;
        std::string Message;
    };
    // The missing file with width -1 reports the width, so that check comes before the opening.
    // The tall picture at width 200 would need 200 * 30000 = 6000000 rows, far beyond the stitch
    // limit.
    const Case cases[] = {
        {gif, 80, "image: unknown format"},
        {text, 80, "image: unknown format"},
        {empty, 80, "image: unknown format"},
        {missing, 80, "open " + missing + ": No such file or directory"},
        // refused by the opener before anything is read, as a FIFO or a device is
        {dir.path().string(), 80, "open " + dir.path().string() + ": Is a directory"},
        {missing, -1, "width must not be negative"},
        {tall, 200, "image: the chart would have more than 4194304 stitches"},
    };
    for (const auto& c : cases) {
        const auto chart = ProcessImage(c.Path, c.Width, 24);
        ASSERT_FALSE(chart) << c.Path;
        EXPECT_EQ(chart.error().Message, c.Message);
    }
    // The same tall picture at a width that stays in bounds converts.
    const auto narrow = ProcessImage(tall, 2, 24);
    ASSERT_TRUE(narrow) << narrow.error().Message;
    // 2 * 30000 rows of two stitches make 120000, well under the limit: the product is bounded,
    // not the height alone.
    EXPECT_EQ(narrow->Height, 60000);
}

}  // namespace
