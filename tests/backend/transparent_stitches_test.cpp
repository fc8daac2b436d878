// Transparent pictures: with perceptual matching (the window's Full DMC) a stitch whose footprint
// is mostly transparent is bare fabric, and a partly transparent one keeps the colour of what is
// there, not of what lies hidden under alpha 0; the basic rule composites onto black as ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "chart/cleanup.hpp"
#include "chart/document.hpp"
#include "core/fileio.hpp"
#include "core/srgb.hpp"
#include "decode/decode.hpp"
#include "export/chart_json.hpp"
#include "export/document_json.hpp"
#include "export/export.hpp"
#include "export/oxs.hpp"
#include "export/text_chart.hpp"
#include "pictures.hpp"

namespace {

using backend::ChartDocument;
using backend::ChartOptions;
using backend::Matching;
using backend::noStitch;
using backend::ThreadRange;
using testpics::PngKind;

const ChartOptions fullDMC{ThreadRange::Full, Matching::Perceptual, false};
const ChartOptions fullDMCCleanedUp{ThreadRange::Full, Matching::Perceptual, true};
const ChartOptions fullDMCBlended{ThreadRange::Full, Matching::Perceptual, true, true};

struct rgba {
    std::uint16_t R, G, B, A;
};

// A PNG of `kind` from straight colours: grey kinds take R, palette pictures get one entry per
// distinct colour, keyed kinds (Grey and RGB without alpha) make alpha-0 pixels the key colour.
testpics::PngImage pictureOf(std::uint32_t width, std::uint32_t height, PngKind kind, int depth,
                             const std::vector<rgba>& pixels) {
    testpics::PngImage pic{.Width = width, .Height = height, .Kind = kind, .BitDepth = depth};
    for (const rgba& p : pixels) {
        switch (kind) {
            case PngKind::Grey:
                pic.Samples.push_back(p.R);
                if (p.A == 0) {
                    pic.TransparentKey = {p.R};
                }
                break;
            case PngKind::GreyAlpha:
                pic.Samples.insert(pic.Samples.end(), {p.R, p.A});
                break;
            case PngKind::RGB:
                pic.Samples.insert(pic.Samples.end(), {p.R, p.G, p.B});
                if (p.A == 0) {
                    pic.TransparentKey = {p.R, p.G, p.B};
                }
                break;
            case PngKind::RGBA:
                pic.Samples.insert(pic.Samples.end(), {p.R, p.G, p.B, p.A});
                break;
            case PngKind::Palette: {
                const testpics::PngColor entry{
                    static_cast<std::uint8_t>(p.R), static_cast<std::uint8_t>(p.G),
                    static_cast<std::uint8_t>(p.B), static_cast<std::uint8_t>(p.A)};
                auto found = std::find_if(pic.Palette.begin(), pic.Palette.end(), [&](auto& e) {
                    return e.R == entry.R && e.G == entry.G && e.B == entry.B && e.A == entry.A;
                });
                if (found == pic.Palette.end()) {
                    pic.Palette.push_back(entry);
                    found = pic.Palette.end() - 1;
                }
                pic.Samples.push_back(static_cast<std::uint16_t>(found - pic.Palette.begin()));
                break;
            }
        }
    }
    return pic;
}

// The codes of a document's palette, in order.
std::vector<std::string> codesOf(const ChartDocument& chart) {
    std::vector<std::string> codes;
    for (const auto& entry : chart.Palette) {
        codes.push_back(entry.Floss.Code);
    }
    return codes;
}

// The left half of a 20 x 10 picture is an opaque colour, the right half is transparent over a
// loud green (or the transparent key). At 10 stitches wide every stitch's footprint is 2 x 2.
TEST(TransparentStitches, BareFabricWithPerceptualMatchingAndBlackInTheBasicChart) {
    struct Case {
        const char* Name;
        PngKind Kind;
        int Depth;
        bool Interlaced;
    };
    const Case cases[] = {
        {"rgba", PngKind::RGBA, 8, false},
        {"rgba16", PngKind::RGBA, 16, false},
        {"rgba-adam7", PngKind::RGBA, 8, true},
        {"grey-alpha", PngKind::GreyAlpha, 8, false},
        {"grey-alpha16", PngKind::GreyAlpha, 16, false},
        {"palette-trns", PngKind::Palette, 8, false},
        {"palette-trns4", PngKind::Palette, 4, false},
        {"rgb-key", PngKind::RGB, 8, false},
        {"rgb16-key", PngKind::RGB, 16, false},
        {"grey-key", PngKind::Grey, 8, false},
    };
    testpics::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool grey = c.Kind == PngKind::Grey || c.Kind == PngKind::GreyAlpha;
        const std::uint16_t scale = c.Depth == 16 ? 257 : 1;
        auto at = [&](std::uint16_t r, std::uint16_t g, std::uint16_t b, std::uint16_t a) {
            return rgba{
                static_cast<std::uint16_t>(r * scale), static_cast<std::uint16_t>(g * scale),
                static_cast<std::uint16_t>(b * scale), static_cast<std::uint16_t>(a * scale)};
        };
        const rgba shown = grey ? at(150, 150, 150, 255) : at(190, 60, 70, 255);
        const rgba hidden = grey ? at(250, 250, 250, 0) : at(0, 250, 0, 0);
        std::vector<rgba> pixels, opaque;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                pixels.push_back(x < 10 ? shown : hidden);
                opaque.push_back(shown);
            }
        }
        auto pic = pictureOf(20, 10, c.Kind, c.Depth, pixels);
        pic.Interlaced = c.Interlaced;
        const std::string path = dir.file(std::string(c.Name) + ".png");
        testpics::writePNG(path, pic);
        const std::string plain = dir.file("opaque.png");
        testpics::writePNG(plain, pictureOf(20, 10, PngKind::RGBA, c.Depth == 16 ? 16 : 8, opaque));

        for (const auto& options : {fullDMC, fullDMCCleanedUp, fullDMCBlended}) {
            const auto chart = backend::MakeChart(path, 10, 24, options);
            ASSERT_TRUE(chart);
            ASSERT_EQ(chart->Height, 5);
            for (std::size_t i = 0; i < chart->Cells.size(); ++i) {
                EXPECT_EQ(chart->Cells[i] == noStitch, i % 10 >= 5) << "stitch " << i;
            }
            // The shown half's thread alone, the one it takes in an opaque picture.
            const auto whole = backend::MakeChart(plain, 10, 24, options);
            ASSERT_TRUE(whole);
            EXPECT_EQ(codesOf(*chart), codesOf(*whole));
            ASSERT_EQ(chart->Palette.size(), 1u);
        }

        // The basic chart, and every chart matched by the pixel under the stitch's centre:
        // transparent is black, as it always was.
        for (const auto& options :
             {ChartOptions{}, ChartOptions{ThreadRange::Basic, Matching::RGB, true},
              ChartOptions{ThreadRange::Full, Matching::RGB, false}}) {
            const auto chart = backend::MakeChart(path, 10, 24, options);
            ASSERT_TRUE(chart);
            for (std::size_t i = 0; i < chart->Cells.size(); ++i) {
                ASSERT_NE(chart->Cells[i], noStitch);
                if (i % 10 >= 5) {
                    EXPECT_EQ(chart->Palette[chart->Cells[i]].Floss.Code, "310") << i;
                }
            }
        }
        const auto basic = backend::ProcessImage(path, 10, 24);
        ASSERT_TRUE(basic);
        EXPECT_EQ(basic->Pixels[0][9], "#000000");
    }
}

// Each stitch of one picture covers a 2 x 2 footprint of white with the alphas of one case: half
// the footprint's alpha or more is a stitch, less is bare fabric.
TEST(TransparentStitches, HalfCoveredIsAStitchAndLessIsBare) {
    struct Case {
        std::uint16_t Alpha[4];
        bool Stitch;
    };
    const Case eight[] = {
        {{255, 255, 0, 0}, true},       // exactly half
        {{255, 254, 0, 0}, false},      // a step below half
        {{128, 128, 128, 128}, true},   // 128/255 is just over half
        {{127, 127, 127, 127}, false},  // 127/255 just under
        {{255, 255, 255, 0}, true},    {{255, 0, 0, 0}, false},
        {{0, 0, 0, 0}, false},         {{255, 255, 255, 255}, true},
    };
    const Case sixteen[] = {
        {{65535, 65535, 0, 0}, true},
        {{32768, 32768, 32768, 32768}, true},   // half or more stays half or more in 8 bits
        {{32767, 32767, 32767, 32767}, false},  // under half
        {{65535, 0, 0, 0}, false},
    };
    struct Table {
        int Depth;
        std::span<const Case> Cases;
    };
    testpics::TempDir dir;
    for (const Table& table : {Table{8, eight}, Table{16, sixteen}}) {
        SCOPED_TRACE(table.Depth);
        const std::uint16_t white = table.Depth == 16 ? 65535 : 255;
        const auto n = static_cast<std::uint32_t>(table.Cases.size());
        std::vector<rgba> pixels(std::size_t{4} * n);
        for (std::uint32_t s = 0; s < n; ++s) {
            for (int k = 0; k < 4; ++k) {
                // Footprint pixel k of stitch s: row k / 2, column 2s + k % 2.
                pixels[(k / 2) * 2 * n + 2 * s + k % 2] =
                    rgba{white, white, white, table.Cases[s].Alpha[k]};
            }
        }
        const std::string path = dir.file("half.png");
        testpics::writePNG(path, pictureOf(2 * n, 2, PngKind::RGBA, table.Depth, pixels));
        const auto chart = backend::MakeChart(path, n, 0, fullDMC);
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->Height, 1);
        for (std::uint32_t s = 0; s < n; ++s) {
            EXPECT_EQ(chart->Cells[s] != noStitch, table.Cases[s].Stitch) << "stitch " << s;
        }
    }
}

// A stitch's colour is the mean of its pixels weighted by their alpha: what lies under a
// transparent pixel adds nothing, however loud.
TEST(TransparentStitches, AStitchTakesTheColourThatIsThereNotWhatAlphaHides) {
    struct Case {
        const char* Name;
        std::vector<rgba> Footprint;  // 2 x 2, row by row
        std::uint8_t R, G, B;         // the stitch's mean colour
        double Coverage;
    };
    const Case cases[] = {
        {"half hidden green",
         {{200, 40, 40, 255}, {0, 255, 0, 0}, {200, 40, 40, 255}, {0, 255, 0, 0}},
         200,
         40,
         40,
         0.5},
        {"veiled white",
         {{255, 255, 255, 160}, {255, 255, 255, 160}, {255, 255, 255, 160}, {255, 255, 255, 160}},
         255,
         255,
         255,
         160.0 / 255},
        // Red at 255 and blue at 85 weigh three to one in linear light.
        {"weighted",
         {{255, 0, 0, 255}, {0, 0, 255, 85}, {255, 0, 0, 255}, {0, 0, 255, 85}},
         backend::byteFromLinear(0.75),
         0,
         backend::byteFromLinear(0.25),
         680.0 / 1020},
        {"nothing there",
         {{9, 9, 9, 0}, {250, 0, 0, 0}, {0, 250, 0, 0}, {0, 0, 250, 0}},
         0,
         0,
         0,
         0.0},
    };
    testpics::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.file("stitch.png");
        testpics::writePNG(path, pictureOf(2, 2, PngKind::RGBA, 8, c.Footprint));
        backend::FilePtr file(std::fopen(path.c_str(), "rb"));
        const auto one = backend::decodeSampled(
            file.get(),
            [](backend::PictureSize) {
                return backend::PictureSize{1, 1};
            },
            backend::Sampling::AreaByAlpha);
        ASSERT_TRUE(one);
        EXPECT_EQ(one->RGB, (std::vector<std::uint8_t>{c.R, c.G, c.B}));
        ASSERT_EQ(one->Coverage.size(), 1u);
        EXPECT_NEAR(one->Coverage[0], c.Coverage, 1e-6);
    }

    // Enlarged, each stitch lies within one pixel: its own colour, however transparent.
    const std::vector<rgba> four = {
        {200, 40, 40, 255}, {0, 255, 0, 0}, {255, 255, 255, 160}, {0, 0, 255, 85}};
    testpics::writePNG(dir.file("four.png"), pictureOf(2, 2, PngKind::RGBA, 8, four));
    backend::FilePtr file(std::fopen(dir.file("four.png").c_str(), "rb"));
    const auto enlarged = backend::decodeSampled(
        file.get(),
        [](backend::PictureSize) {
            return backend::PictureSize{4, 4};
        },
        backend::Sampling::AreaByAlpha);
    ASSERT_TRUE(enlarged);
    ASSERT_EQ(enlarged->Coverage.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const rgba& p = four[(i / 8) * 2 + (i % 4) / 2];
        SCOPED_TRACE(i);
        EXPECT_NEAR(enlarged->Coverage[i], p.A / 255.0, 1e-6);
        const std::vector<std::uint8_t> own =
            p.A == 0 ? std::vector<std::uint8_t>{0, 0, 0}
                     : std::vector<std::uint8_t>{static_cast<std::uint8_t>(p.R),
                                                 static_cast<std::uint8_t>(p.G),
                                                 static_cast<std::uint8_t>(p.B)};
        EXPECT_EQ(std::vector<std::uint8_t>(enlarged->RGB.begin() + 3 * i,
                                            enlarged->RGB.begin() + 3 * i + 3),
                  own);
    }

    // In a chart: a stitch three quarters red, a quarter transparent over green, is the red's
    // thread; an opaque picture samples exactly as Area does and has no coverage to weigh.
    std::vector<rgba> partly(16, rgba{200, 40, 40, 255}), red(16, rgba{200, 40, 40, 255});
    partly[0] = partly[6] = partly[9] = partly[15] = rgba{0, 255, 0, 0};
    testpics::writePNG(dir.file("partly.png"), pictureOf(4, 4, PngKind::RGBA, 8, partly));
    testpics::writePNG(dir.file("red.png"), pictureOf(4, 4, PngKind::RGB, 8, red));
    const auto chart = backend::ProcessImageWith(dir.file("partly.png"), 2, 0, fullDMC);
    const auto plain = backend::ProcessImageWith(dir.file("red.png"), 2, 0, fullDMC);
    ASSERT_TRUE(chart && plain);
    EXPECT_EQ(chart->Pixels, plain->Pixels);
    EXPECT_EQ(backend::ChartJSON(*chart), backend::ChartJSON(*plain));

    // Pictures that cannot be transparent (an RGB PNG, any JPEG) sample exactly as Area does.
    testpics::writeAsymmetricPNG(dir.file("photo.png"), 37, 23);
    testpics::writeJPEG(dir.file("photo.jpg"),
                        {.Width = 37, .Height = 23, .Samples = testpics::asymmetricRGB(37, 23)});
    for (const char* name : {"photo.png", "photo.jpg"}) {
        SCOPED_TRACE(name);
        auto sampled = [&](backend::Sampling sampling) {
            backend::FilePtr file(std::fopen(dir.file(name).c_str(), "rb"));
            return backend::decodeSampled(
                file.get(),
                [](backend::PictureSize) {
                    return backend::PictureSize{10, 6};
                },
                sampling);
        };
        const auto area = sampled(backend::Sampling::Area);
        const auto byAlpha = sampled(backend::Sampling::AreaByAlpha);
        ASSERT_TRUE(area && byAlpha);
        EXPECT_EQ(byAlpha->RGB, area->RGB);
        EXPECT_EQ(byAlpha->Linear, area->Linear);
        EXPECT_TRUE(byAlpha->Coverage.empty());
    }
}

// Bare fabric is no colour: the colour limit never spends a thread on it, and clean-up neither
// fills a hole nor moves a stitch into bare fabric.
TEST(TransparentStitches, TheColourLimitAndCleanUpLeaveBareFabricAlone) {
    // Columns of red, blue and a transparent third over black: black would be the commonest
    // colour if transparent stitches counted.
    std::vector<rgba> bands;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 30; ++x) {
            bands.push_back(x < 8    ? rgba{200, 30, 30, 255}
                            : x < 16 ? rgba{30, 30, 200, 255}
                                     : rgba{0, 0, 0, 0});
        }
    }
    testpics::TempDir dir;
    testpics::writePNG(dir.file("bands.png"), pictureOf(30, 10, PngKind::RGBA, 8, bands));
    const auto limited = backend::MakeChart(dir.file("bands.png"), 30, 2, fullDMC);
    const auto unlimited = backend::MakeChart(dir.file("bands.png"), 30, 0, fullDMC);
    ASSERT_TRUE(limited && unlimited);
    EXPECT_EQ(codesOf(*limited), codesOf(*unlimited));
    EXPECT_EQ(limited->Palette.size(), 2u);
    for (const auto& code : codesOf(*limited)) {
        EXPECT_NE(code, "310");
    }
    EXPECT_EQ(limited->Cells, unlimited->Cells);

    // A field of one colour with a one-stitch hole and a bare border; inside the border, one
    // stitch of a near colour that clean-up absorbs. 12 x 12 stitches, one pixel each.
    std::vector<rgba> field;
    std::vector<bool> bare;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool border = x == 0 || y == 0 || x == 11 || y == 11, hole = x == 5 && y == 5;
            bare.push_back(border || hole);
            field.push_back(border || hole     ? rgba{0, 0, 0, 0}
                            : x == 8 && y == 3 ? rgba{120, 150, 110, 255}
                                               : rgba{110, 140, 100, 255});
        }
    }
    testpics::writePNG(dir.file("field.png"), pictureOf(12, 12, PngKind::RGBA, 8, field));
    const auto cleaned = backend::MakeChart(dir.file("field.png"), 12, 0, fullDMCCleanedUp);
    ASSERT_TRUE(cleaned);
    ASSERT_EQ(cleaned->Palette.size(), 1u);
    for (std::size_t i = 0; i < bare.size(); ++i) {
        EXPECT_EQ(cleaned->Cells[i], bare[i] ? noStitch : 0) << "stitch " << i;
    }

    // Confetti is counted among stitches: a stitch with only bare fabric around is none, and bare
    // fabric itself never is.
    constexpr backend::threadIndex none = backend::noThread;
    struct Counted {
        std::vector<backend::threadIndex> Rows;  // 3 x 3
        std::int64_t Isolated;
    };
    const Counted counted[] = {
        {{none, none, none, none, 1, none, none, none, none}, 0},
        {{none, none, none, none, 1, none, none, none, 2}, 2},
        {{none, none, none, none, none, none, none, none, none}, 0},
        {{1, 1, none, 1, 1, none, none, none, 2}, 1},
    };
    for (const auto& c : counted) {
        EXPECT_EQ(backend::isolatedStitches(c.Rows, 3), c.Isolated);
    }
}

// A picture with nothing in it is a chart of bare fabric at its full size: no threads, and
// every save writes it as it is (the JPEG a grid of fabric, the chart file its size alone).
TEST(TransparentStitches, AFullyTransparentPictureIsAChartOfBareFabric) {
    testpics::TempDir dir;
    const std::string path = dir.file("clear.png");
    testpics::writePNG(
        path, pictureOf(20, 10, PngKind::RGBA, 8, std::vector<rgba>(200, {40, 80, 120, 0})));
    for (const auto& options : {fullDMC, fullDMCCleanedUp, fullDMCBlended}) {
        const auto chart = backend::MakeChart(path, 10, 2, options);
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->Width, 10);
        EXPECT_EQ(chart->Height, 5);
        EXPECT_TRUE(chart->Palette.empty());
        EXPECT_EQ(chart->Cells, std::vector<std::int32_t>(50, noStitch));
    }
    const auto image = backend::ProcessImageWith(path, 10, 2, fullDMC);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->DMCList.empty());
    EXPECT_EQ(image->Pixels,
              std::vector<std::vector<std::string>>(5, std::vector<std::string>(10)));

    const auto chart = backend::MakeChart(path, 10, 2, fullDMC);
    EXPECT_NE(backend::DocumentJSON(*chart).find(R"("Palette":[],"Cells":[-1,-1,)"),
              std::string::npos);
    ASSERT_TRUE(backend::SaveChartJPG(dir.file("clear.jpg"), *chart, 10));
    const auto jpeg = testpics::readJPEG(dir.file("clear.jpg"));
    EXPECT_GT(jpeg.Width, 10u * 10);
    EXPECT_GT(jpeg.RGB[3 * (5 * jpeg.Width + 5)], 235);  // fabric inside the first square
    ASSERT_TRUE(backend::SaveOXS(dir.file("clear.oxs"), *chart, {}));
    const auto back = backend::ReadOXS(dir.file("clear.oxs"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Cells, chart->Cells);
    EXPECT_TRUE(back->Palette.empty());

    // The basic chart keeps its black.
    const auto basic = backend::MakeChart(path, 10, 2, ChartOptions{});
    ASSERT_TRUE(basic);
    EXPECT_EQ(codesOf(*basic), std::vector<std::string>{"310"});
}

}  // namespace
