// Every kind of stitch in the pattern: part stitches, backstitch, knots and beads drawn on the
// chart pages and listed in their keys, the threads used only for them in what to buy, and the
// cover naming the kinds and the fabric; read back with poppler.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"
#include "readback.hpp"

namespace {

const backend::Thread grey{"DMC", "415", "Pearl Gray", 211, 211, 214};
const backend::Thread red{"DMC", "321", "Red", 199, 43, 59};
const backend::Thread blue{"DMC", "820", "Very Dark Royal Blue", 14, 54, 92};
const backend::Thread yellow{"DMC", "444", "Dark Lemon", 255, 214, 0};
const backend::Thread bead{"Mill Hill", "00423", "Glass Seed Bead", 240, 240, 240};

// 30 x 20: grey crosses on the left half, red part stitches of every shape, a blue backstitch
// 26 stitches long along the line between rows 10 and 11 (blue has no cross of its own), three
// yellow knots and two beads, on a tinted Aida.
backend::ChartDocument everyKind() {
    backend::ChartDocument d;
    d.Width = 30;
    d.Height = 20;
    d.Title = "Every kind";
    for (const auto& thread : {grey, red, blue, yellow, bead})
        d.Palette.push_back({thread, std::nullopt});
    d.Palette[2].LineStrands = 2;
    d.Cells.assign(30 * 20, backend::noStitch);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 12; ++x)
            d.Cells[static_cast<std::size_t>(y * 30 + x)] = 0;
    using backend::Corner;
    using backend::PartShape;
    const std::pair<PartShape, Corner> shapes[] = {{PartShape::HalfForward, Corner::TopLeft},
                                                   {PartShape::HalfBackward, Corner::TopLeft},
                                                   {PartShape::Quarter, Corner::TopRight},
                                                   {PartShape::ThreeQuarter, Corner::BottomLeft},
                                                   {PartShape::Petite, Corner::BottomRight}};
    int x = 14;
    for (const auto& [shape, corner] : shapes)
        d.Parts.push_back({x++, 3, shape, corner, 1});
    d.Lines.push_back({{2, 10}, {20, 10}, 2});
    d.Lines.push_back({{20, 10}, {28, 10}, 2});
    for (const double kx : {15.5, 17.5, 19.5})
        d.Points.push_back({{kx, 15.5}, 3, backend::PointKind::Knot, "knot"});
    for (const double bx : {22.0, 24.0})
        d.Points.push_back({{bx, 16}, 4, backend::PointKind::Bead, "bead"});
    d.Cloth = {232, 212, 192, "cloth", "Aida", 14};
    return d;
}

std::string layoutText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return readback::run("pdftotext -layout -f " + n + " -l " + n + " " + readback::quoted(pdf) +
                         " -");
}

bool hasLine(const std::string& text, const std::string& pattern) {
    const std::regex line(pattern);
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        if (std::regex_search(l, line))
            return true;
    }
    return false;
}

TEST(PatternKinds, EveryKindInItsKeyWhatToBuyAndTheCover) {
    const auto document = everyKind();
    const pattern::Key key = pattern::buildKey(document);
    ASSERT_EQ(key.Threads.size(), 5u);
    const auto row = [&](std::size_t entry) { return key.Threads[key.EntryRows[entry]]; };
    EXPECT_EQ(row(1).Parts, 5);
    EXPECT_EQ(row(2).Stitches, 0);
    EXPECT_DOUBLE_EQ(row(2).LineLength, 26);
    EXPECT_EQ(row(2).Symbol, "");  // a line needs no symbol
    // Half stitches on the chart: "/" and "\\" would read as more of them.
    for (const auto& thread : key.Threads) {
        EXPECT_NE(thread.Symbol, "/");
        EXPECT_NE(thread.Symbol, "\\");
    }
    auto noHalves = document;
    noHalves.Parts.erase(noHalves.Parts.begin(), noHalves.Parts.begin() + 2);
    const pattern::Key plain = pattern::buildKey(noHalves);
    EXPECT_EQ(plain.Threads[plain.EntryRows[0]].Symbol, "/") << "the busiest thread's";
    EXPECT_EQ(row(3).Knots, 3);
    EXPECT_EQ(row(4).Beads, 2);
    // 26 stitches of two strands, front and back, half again: 2 x 26 x 25.4 / 14 x 2 x 1.5.
    EXPECT_NEAR(pattern::lineStrandMm(26, 2), 283.03, 0.01);
    EXPECT_EQ(pattern::skeinsForThread(0, 48000, 0), 1);
    EXPECT_EQ(pattern::skeinsForThread(0, 48001, 0), 2);
    EXPECT_EQ(pattern::skeinsForThread(2 * 1826, 0, 0), pattern::skeinsFor(1826));

    testpics::TempDir dir;
    struct language {
        pattern::Language Lang;
        std::string Backstitch, Knots, Beads, Buy, Kinds, Fabric, Never;
    } languages[] = {
        {pattern::Language::English, "Backstitch", "French knots", "Beads", "Threads to buy",
         "This chart holds full cross stitches, part stitches",
         "Fabric: cloth, Aida, 14.0 count, "
         "colour #e8d4c0",
         "Each square is one full cross stitch"},
        {pattern::Language::Portuguese, "Ponto atrás", "Nós franceses", "Miçangas",
         "Linhas a comprar", "Este gráfico tem pontos cruz inteiros, pontos parciais",
         "Tecido: cloth, Aida, 14,0 pontos/polegada, cor #e8d4c0", "Cada quadrado é um ponto"},
    };
    for (const auto& l : languages) {
        pattern::PatternOptions options;
        options.Title = document.Title;
        options.Lang = l.Lang;
        const std::string pdf = dir.file(std::string(pattern::languageCode(l.Lang)) + ".pdf");
        ASSERT_TRUE(pattern::SaveDocumentPattern(pdf, document, options));
        const std::string cover = layoutText(pdf, 1);
        const std::string flat = readback::pageText(pdf, 1);
        EXPECT_NE(flat.find(l.Kinds), std::string::npos) << flat;
        EXPECT_NE(flat.find(l.Fabric), std::string::npos) << flat;
        EXPECT_EQ(flat.find(l.Never), std::string::npos);
        // Each kind's table with its rows: the line's thread, strands and length; the counts.
        const auto backstitch = cover.substr(cover.find("\n" + l.Backstitch + "\n"));
        EXPECT_TRUE(hasLine(backstitch, R"(DMC\s+820\s+Very Dark Royal Blue\s+2\s+26[.,]0\s*$)"))
            << backstitch;
        EXPECT_TRUE(hasLine(cover.substr(cover.find("\n" + l.Knots + "\n")),
                            R"(DMC\s+444\s+Dark Lemon\s+3\s*$)"))
            << cover;
        EXPECT_TRUE(hasLine(cover.substr(cover.find("\n" + l.Beads + "\n")),
                            R"(Mill Hill\s+00423\s+Glass Seed Bead\s+2\s*$)"))
            << cover;
        // The blue used only for backstitch is bought: its length, one skein.
        const auto buy = cover.substr(cover.find(l.Buy));
        EXPECT_TRUE(hasLine(buy, R"(DMC\s+820\s+Very Dark Royal Blue\s+26[.,]0\s+0\s+0\s+1\s*$)"))
            << buy;
        EXPECT_TRUE(hasLine(buy, R"(DMC\s+321\s+Red\s+0[.,]0\s+5\s+0\s+1\s*$)")) << buy;
    }
}

// The chart page's pixels along the backstitch are its thread's colour (black in black and
// white), over the grey squares and the bare fabric alike; the bare squares are the fabric's.
TEST(PatternKinds, TheBackstitchLiesOverTheSquaresInItsColour) {
    const auto document = everyKind();
    const auto layout = pattern::layoutGrid(pattern::Paper::A4, 30, 20);
    ASSERT_EQ(layout.Pages.size(), 1u);
    const auto& page = layout.Pages[0];
    testpics::TempDir dir;
    for (const auto look : {pattern::Style::Color, pattern::Style::BlackWhite}) {
        pattern::PatternOptions options;
        options.Look = look;
        const std::string pdf = dir.file("kinds.pdf");
        ASSERT_TRUE(pattern::SaveDocumentPattern(pdf, document, options));
        constexpr int dpi = 150;
        int width = 0, height = 0;
        const auto rgb = readback::render(pdf, readback::pageCount(pdf), dpi, width, height);
        ASSERT_FALSE(rgb.empty());
        const auto at = [&](double x, double y) {
            const auto px =
                static_cast<std::size_t>((page.GridLeft + x * layout.Square) * dpi / 72.0);
            const auto py =
                static_cast<std::size_t>((page.GridTop + y * layout.Square) * dpi / 72.0);
            const std::size_t i = (py * static_cast<std::size_t>(width) + px) * 3;
            return std::array<int, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
        };
        const std::array<int, 3> line = look == pattern::Style::Color
                                            ? std::array<int, 3>{14, 54, 92}
                                            : std::array<int, 3>{0, 0, 0};
        // Solid in colour; in black and white the first thread's pattern is solid too.
        for (double x = 2.25; x < 28; x += 0.5) {
            const auto p = at(x, 10);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[static_cast<std::size_t>(c)], line[static_cast<std::size_t>(c)], 40)
                    << "at " << x << (look == pattern::Style::Color ? " colour" : " b&w");
        }
        if (look == pattern::Style::Color) {
            const auto bare = at(25.2, 3.2);
            EXPECT_NEAR(bare[0], 232, 6);
            EXPECT_NEAR(bare[1], 212, 6);
            EXPECT_NEAR(bare[2], 192, 6);
            const auto knot = at(17.5, 15.5);  // a knot's dot in its colour
            EXPECT_NEAR(knot[0], 255, 30);
            EXPECT_NEAR(knot[1], 214, 30);
            EXPECT_LT(knot[2], 60);
        }
    }
}

// A chart of full crosses keeps the sentence that says so.
TEST(PatternKinds, FullCrossesOnlyKeepTheirSentence) {
    auto document = everyKind();
    document.Parts.clear();
    document.Lines.clear();
    document.Points.clear();
    document.Cloth = {};
    testpics::TempDir dir;
    pattern::PatternOptions options;
    const std::string pdf = dir.file("full.pdf");
    ASSERT_TRUE(pattern::SaveDocumentPattern(pdf, document, options));
    const std::string cover = readback::pageText(pdf, 1);
    EXPECT_NE(cover.find("Each square is one full cross stitch"), std::string::npos);
    EXPECT_EQ(cover.find("Fabric: "), std::string::npos);
    EXPECT_EQ(cover.find("Threads to buy"), std::string::npos);
}

}  // namespace
