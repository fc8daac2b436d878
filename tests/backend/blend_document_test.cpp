// Blends in the chart document and everything written from it: the chart file in both of the
// forms pattern programs write blends in, the page's JSON, the JPEG, and a photo's chart whose
// colour only a blend matches.
#include <gtest/gtest.h>

#include <regex>

#include "chart/document.hpp"
#include "chart_meaning.hpp"
#include "colour/blend.hpp"
#include "export/canvas.hpp"
#include "export/document_json.hpp"
#include "export/oxs.hpp"
#include "pictures.hpp"

namespace {

using backend::ChartDocument;
using backend::noStitch;
using backend::Thread;

const Thread blue{"DMC", "158", "Medium Very Dark Cornflower Blue", 76, 82, 110};
const Thread white{"DMC", "3865", "Winter White", 249, 247, 241};
const Thread grey{"DMC", "413", "Dark Pewter Gray", 86, 86, 86};

// A thread, a blend of two threads and bare fabric.
ChartDocument blendedChart() {
    ChartDocument chart;
    chart.Width = 3;
    chart.Height = 2;
    chart.Palette = {{grey, std::nullopt}, {blue, white}};
    chart.Cells = {0, 1, 1, noStitch, 1, 0};
    chart.Title = "Céu";
    return chart;
}

TEST(BlendedChart, AnEntrysColourIsItsThreadsMix) {
    const ChartDocument chart = blendedChart();
    EXPECT_EQ(backend::entryColor(chart.Palette[0]), (backend::rgb8{86, 86, 86}));
    EXPECT_EQ(backend::entryColor(chart.Palette[1]),
              backend::blendColor({76, 82, 110}, {249, 247, 241}));
}

TEST(BlendedChart, ChartFileInBothFormsReadsBackTheSameBlend) {
    const ChartDocument chart = blendedChart();
    const std::vector<std::string> symbols{"x", "+"};
    const std::string text = backend::OXSText(chart, symbols);
    const backend::rgb8 mix = backend::entryColor(chart.Palette[1]);
    char mixText[7];
    std::snprintf(mixText, sizeof mixText, "%02X%02X%02X", mix.R, mix.G, mix.B);
    // The first thread's number marked "[+]", both names, the mix as its colour, the second
    // thread's colour as blendcolor, and one child per strand.
    EXPECT_NE(text.find(std::string(R"(number="DMC 158 [+]" name="Medium Very Dark Cornflower )"
                                    R"(Blue + Winter White" color=")") +
                        mixText + R"(" printcolor=")" + mixText + R"(" blendcolor="F9F7F1")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<blend number="DMC 158" name="Medium Very Dark Cornflower Blue" )"
                        R"(color="4C526E" strands="1"/>)"),
              std::string::npos);
    EXPECT_NE(text.find(R"(<blend number="DMC 3865" name="Winter White" color="F9F7F1" )"
                        R"(strands="1"/>)"),
              std::string::npos);
    EXPECT_NE(text.find(R"(number="DMC 413" name="Dark Pewter Gray" color="565656" )"
                        R"(printcolor="565656" blendcolor="nil")"),
              std::string::npos);

    const auto read = backend::ParseOXS(text);
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_EQ(testpics::meaningOf(read->Palette), testpics::meaningOf(chart.Palette));
    EXPECT_EQ(read->Cells, chart.Cells);
    EXPECT_EQ(backend::OXSText(*read, symbols), text);

    // Programs that mark a blend by its attributes alone: the codes and colours still name it.
    const std::string bare = std::regex_replace(text, std::regex("<blend [^>]*/>"), "");
    ASSERT_EQ(bare.find("<blend "), std::string::npos);
    const auto attributesOnly = backend::ParseOXS(bare);
    ASSERT_TRUE(attributesOnly) << attributesOnly.error().Message;
    EXPECT_EQ(testpics::meaningOf(attributesOnly->Palette), testpics::meaningOf(chart.Palette));

    // Strands of their own win over the attributes, whoever made them; a third is refused.
    std::string anchor = text;
    anchor.replace(anchor.find(R"(<blend number="DMC 3865" name="Winter White")"),
                   std::string(R"(<blend number="DMC 3865" name="Winter White")").size(),
                   R"(<blend number="Anchor 1" name="White")");
    const auto other = backend::ParseOXS(anchor);
    ASSERT_TRUE(other) << other.error().Message;
    EXPECT_EQ(other->Palette[1].Blend, (Thread{"Anchor", "1", "White", 249, 247, 241}));
    std::string three = text;
    three.insert(
        three.find("</palette_item>") != std::string::npos ? three.find("</palette_item>") : 0,
        R"(<blend number="DMC 310" name="Black" color="000000" strands="1"/>)");
    const auto refused = backend::ParseOXS(three);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().Message.find("a blend has two threads"), std::string::npos)
        << refused.error().Message;
}

TEST(BlendedChart, ThePagesJSONCarriesBothThreadsAndTheMix) {
    const std::string json = backend::DocumentJSON(blendedChart());
    const backend::rgb8 mix = backend::entryColor(blendedChart().Palette[1]);
    const std::string mixHex = backend::hexText(mix.R, mix.G, mix.B);
    EXPECT_NE(json.find(R"({"ID":"158","Name":"Medium Very Dark Cornflower Blue","Hex":"#4c526e",)"
                        R"("R":76,"G":82,"B":110,"Brand":"DMC","Blend":{"ID":"3865",)"
                        R"("Name":"Winter White","Hex":"#f9f7f1","R":249,"G":247,"B":241,)"
                        R"("Brand":"DMC"},"MixHex":")" +
                        mixHex + R"("})"),
              std::string::npos)
        << json;
}

TEST(BlendedChart, TheJPEGShowsTheMix) {
    const ChartDocument chart = blendedChart();
    const backend::canvasCells cells = backend::cellsOf(chart);
    const backend::rgb8 mix = backend::entryColor(chart.Palette[1]);
    EXPECT_EQ(cells.Colors[1], (backend::rgbColor{mix.R, mix.G, mix.B}));
    EXPECT_EQ(cells.Colors[0], (backend::rgbColor{86, 86, 86}));
}

// A photo of two neighbouring violets with their mix between them, which no single thread comes
// near: the chart takes the two threads and, between them, their blend; without blends the
// middle is a thread.
TEST(BlendedChart, APhotoOfABlendsColourMakesThatBlend) {
    testpics::TempDir dir;
    const backend::rgb8 violet{152, 145, 182}, antique{183, 157, 167};  // DMC 155 and 3042
    const backend::rgb8 mix = backend::blendColor(violet, antique);
    testpics::PngImage png;
    png.Width = 12;
    png.Height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) {
            const backend::rgb8 c = x < 4 ? violet : x < 8 ? mix : antique;
            png.Samples.insert(png.Samples.end(), {c.R, c.G, c.B});
        }
    }
    const std::string photo = dir.file("mix.png");
    testpics::writePNG(photo, png);
    backend::ChartOptions options{backend::ThreadRange::Full, backend::Matching::Perceptual, false,
                                  true};
    const auto document = backend::MakeChart(photo, 12, 0, options);
    ASSERT_TRUE(document) << document.error().Message;
    ASSERT_EQ(document->Palette.size(), 3u);
    EXPECT_EQ(document->Palette[0].Floss.Code, "155");
    EXPECT_EQ(document->Palette[1].Floss.Code, "3042");
    const backend::PaletteEntry& blend = document->Palette[2];
    ASSERT_TRUE(blend.Blend);
    EXPECT_EQ(blend.Floss.Code, "155");
    EXPECT_EQ(blend.Blend->Code, "3042");
    EXPECT_EQ(backend::entryColor(blend), mix);
    EXPECT_EQ(document->Cells[5], 2);
    EXPECT_TRUE(document->Origin.Options.Blends);
    options.Blends = false;
    const auto plain = backend::MakeChart(photo, 12, 0, options);
    ASSERT_TRUE(plain);
    for (const backend::PaletteEntry& entry : plain->Palette) {
        EXPECT_FALSE(entry.Blend);
    }
}

}  // namespace
