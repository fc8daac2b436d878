// The pattern's arithmetic and choices, without drawing: pages, key order, skeins, symbols.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "pattern/handles.hpp"
#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/symbols.hpp"
#include "pattern/text.hpp"
#include "pictures.hpp"
#include "readback.hpp"

namespace {

using pattern::Span;

TEST(PatternLayout, SpansRepeatTwoStitchesAndCoverEveryOneOnce) {
    struct row {
        std::int64_t Total, Capacity;
        std::vector<std::pair<std::int64_t, std::int64_t>> Own;  // first, count
    } rows[] = {
        {1, 56, {{0, 1}}},
        {56, 56, {{0, 56}}},
        {57, 56, {{0, 56}, {56, 1}}},
        {200, 56, {{0, 56}, {56, 54}, {110, 54}, {164, 36}}},
        {10, 4, {{0, 4}, {4, 2}, {6, 2}, {8, 2}}},
    };
    for (const auto& r : rows) {
        const auto spans = pattern::splitSpans(r.Total, r.Capacity);
        ASSERT_EQ(spans.size(), r.Own.size()) << r.Total;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].First, r.Own[i].first) << r.Total << " span " << i;
            EXPECT_EQ(spans[i].Count, r.Own[i].second) << r.Total << " span " << i;
        }
    }
}

TEST(PatternLayout, SquaresAndMarginsOnEveryPaper) {
    for (const auto paper : {pattern::Paper::A4, pattern::Paper::A3, pattern::Paper::Letter}) {
        const auto layout = pattern::layoutGrid(paper, 200, 300);
        EXPECT_GE(pattern::squareSize, 2.5 * pattern::pointsPerMm);
        EXPECT_GE(pattern::pageMargin, 10 * pattern::pointsPerMm);
        ASSERT_FALSE(layout.Pages.empty());
        std::vector<int> covered(200 * 300, 0);
        int number = 0;
        for (const auto& page : layout.Pages) {
            EXPECT_EQ(page.Number, ++number);
            // The shown grid and its bands stay inside the margins.
            const double right =
                page.GridLeft + static_cast<double>(page.ShownColumns.Count) * pattern::squareSize;
            const double bottom =
                page.GridTop + static_cast<double>(page.ShownRows.Count) * pattern::squareSize;
            EXPECT_GE(page.GridLeft - pattern::rowBand, pattern::pageMargin - 1e-6);
            EXPECT_LE(right + pattern::rowBand, layout.Sheet.Width - pattern::pageMargin + 1e-6);
            EXPECT_LE(bottom + pattern::columnBand + pattern::footerHeight,
                      layout.Sheet.Height - pattern::pageMargin + 1e-6);
            EXPECT_LE(page.ShownColumns.Count, layout.ColumnsPerPage);
            EXPECT_LE(page.ShownRows.Count, layout.RowsPerPage);
            for (auto r = page.Rows.First; r < page.Rows.end(); ++r)
                for (auto c = page.Columns.First; c < page.Columns.end(); ++c)
                    ++covered[static_cast<std::size_t>(r * 200 + c)];
        }
        for (int n : covered)
            ASSERT_EQ(n, 1) << pattern::paperName(paper);
        // Reading order: left to right, then top to bottom.
        EXPECT_EQ(layout.Pages[1].Rows.First, 0);
        EXPECT_GT(layout.Pages[1].Columns.First, 0);
    }
    // A3 holds more than A4, and a small chart takes one page.
    EXPECT_LT(pattern::layoutGrid(pattern::Paper::A3, 200, 300).Pages.size(),
              pattern::layoutGrid(pattern::Paper::A4, 200, 300).Pages.size());
    EXPECT_EQ(pattern::layoutGrid(pattern::Paper::A4, 1, 1).Pages.size(), 1u);
}

// A locale holding only a paper size, compiled into `dir` (the machine may have no locale but C).
bool makePaperLocale(const testpics::TempDir& dir, const std::string& name, int width, int height) {
    const std::string source = dir.file(name + ".src");
    std::FILE* f = std::fopen(source.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fprintf(f, "LC_PAPER\nheight %d\nwidth %d\nEND LC_PAPER\n", height, width);
    std::fclose(f);
    const std::string command = "localedef -c -i " + readback::quoted(source) + " -f UTF-8 " +
                                readback::quoted(dir.file(name)) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 &&
           std::filesystem::exists(dir.file(name) + "/LC_PAPER");
}

TEST(PatternPaper, SystemPaperFollowsTheLocalesPaper) {
    testpics::TempDir dir;
    if (!makePaperLocale(dir, "letter", 216, 279) || !makePaperLocale(dir, "a4", 210, 297))
        GTEST_SKIP() << "localedef cannot make a locale here";
    const char* keptAll = std::getenv("LC_ALL");
    const std::string all = keptAll ? keptAll : "";
    unsetenv("LC_ALL");
    setenv("LOCPATH", dir.path().c_str(), 1);
    setenv("LC_PAPER", "letter", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::Letter);
    setenv("LC_PAPER", "a4", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::A4);
    setenv("LC_PAPER", "no-such-locale", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::A4);
    unsetenv("LC_PAPER");
    unsetenv("LOCPATH");
    if (keptAll)
        setenv("LC_ALL", all.c_str(), 1);

    EXPECT_EQ(pattern::parsePaper("letter").value(), pattern::Paper::Letter);
    EXPECT_EQ(pattern::parsePaper("A4").error().Message, "unknown paper \"A4\"");
}

TEST(PatternKey, CatalogueOrderSkeinsAndSizes) {
    std::vector<std::string> codes = {"B5200", "3865", "ECRU", "310", "BLANC", "01", "150", "S1"};
    std::sort(codes.begin(), codes.end(), pattern::codeBefore);
    EXPECT_EQ(codes, (std::vector<std::string>{"BLANC", "ECRU", "01", "150", "310", "3865", "B5200",
                                               "S1"}));

    // 24 m of two strands at 8.76 mm a stitch and half again: 1826 stitches a skein.
    const std::pair<std::int64_t, std::int64_t> skeins[] = {
        {0, 1}, {1, 1}, {1826, 1}, {1827, 2}, {3652, 2}, {3653, 3}, {60000, 33}};
    for (const auto& [stitches, expected] : skeins)
        EXPECT_EQ(pattern::skeinsFor(stitches), expected) << stitches;

    const auto sizes = pattern::finishedSizes(140, 28);
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[1].Fabric, "14-count Aida");
    EXPECT_DOUBLE_EQ(sizes[1].WidthInches, 10);
    EXPECT_DOUBLE_EQ(sizes[1].HeightInches, 2);
    EXPECT_EQ(sizes[4].Fabric, "28-count evenweave over two");
    EXPECT_DOUBLE_EQ(sizes[4].WidthInches, 10);
    EXPECT_DOUBLE_EQ(sizes[0].WidthInches, 140.0 / 11);
}

TEST(PatternKey, CountsMatchHexInAnyCaseAndSymbolsFollowUse) {
    const auto chart = readback::generatedChart(30, 20, 7);
    auto shouting = chart;
    for (auto& row : shouting.Pixels)
        for (auto& hex : row)
            for (char& c : hex)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    shouting.DMCList.push_back(backend::dmcPalette[30]);  // listed but unused: left out
    const backend::ProcessedImage* both[] = {&chart, &shouting};
    for (const backend::ProcessedImage* c : both) {
        const auto key = pattern::buildKey(*c);
        ASSERT_EQ(key.Threads.size(), 7u);
        std::int64_t total = 0;
        for (std::size_t i = 0; i < key.Threads.size(); ++i) {
            total += key.Threads[i].Stitches;
            if (i > 0) {
                EXPECT_TRUE(pattern::codeBefore(key.Threads[i - 1].Code, key.Threads[i].Code));
            }
        }
        EXPECT_EQ(total, 30 * 20);
        // The busiest thread gets the first symbol, the next the second.
        std::vector<const pattern::KeyThread*> byUse;
        for (const auto& t : key.Threads)
            byUse.push_back(&t);
        std::stable_sort(byUse.begin(), byUse.end(),
                         [](auto* a, auto* b) { return a->Stitches > b->Stitches; });
        EXPECT_EQ(byUse[0]->Symbol, pattern::symbolList()[0]);
        EXPECT_EQ(byUse[1]->Symbol, pattern::symbolList()[1]);
        for (std::int64_t r = 0; r < 20; ++r)
            for (std::int64_t c2 = 0; c2 < 30; ++c2)
                ASSERT_EQ(key.Threads[key.Cells[static_cast<std::size_t>(r * 30 + c2)]].Hex,
                          chart.Pixels[static_cast<std::size_t>(r)][static_cast<std::size_t>(c2)]);
    }
    // The same chart, the same symbols; a colour the chart does not list still gets a line.
    auto stray = chart;
    stray.Pixels[0][0] = "#123456";
    const auto key = pattern::buildKey(stray);
    ASSERT_EQ(key.Threads.size(), 8u);
    EXPECT_EQ(key.Threads.back().Code, "#123456");
    EXPECT_EQ(pattern::buildKey(chart).Threads[3].Symbol,
              pattern::buildKey(chart).Threads[3].Symbol);
}

TEST(PatternSymbols, AHundredDistinctGlyphsOfOneFont) {
    const auto list = pattern::symbolList();
    EXPECT_GE(list.size(), 100u);
    std::set<std::string_view> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), list.size());
    // Shapes a stitcher mixes up: O and 0, l and 1 and I.
    for (const char* confusing : {"O", "0", "o", "l", "1", "I", "Q", "x", "×", "•", "·"})
        EXPECT_FALSE(unique.contains(confusing)) << confusing;
    // Ranks beyond the list still get symbols of their own.
    std::set<std::string> extended;
    for (std::size_t rank = 0; rank < 900; ++rank)
        extended.insert(pattern::symbolForRank(rank));
    EXPECT_EQ(extended.size(), 900u);

    // Every symbol is drawn from DejaVu Sans itself, never from a fallback font.
    pattern::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10));
    pattern::CairoPtr cr(cairo_create(surface.get()));
    pattern::Typesetter text(cr.get());
    pattern::PangoPtr<PangoLayout> layout(pango_layout_new(text.context()));
    pattern::PangoPtr<PangoFontDescription> font(
        pango_font_description_from_string(pattern::patternFont));
    pango_layout_set_font_description(layout.get(), font.get());
    for (const auto symbol : list) {
        pango_layout_set_text(layout.get(), symbol.data(), static_cast<int>(symbol.size()));
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << symbol;
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
        ASSERT_NE(line, nullptr);
        for (GSList* run = line->runs; run != nullptr; run = run->next) {
            auto* item = static_cast<PangoGlyphItem*>(run->data);
            pattern::PangoPtr<PangoFontDescription> used(
                pango_font_describe(item->item->analysis.font));
            EXPECT_STREQ(pango_font_description_get_family(used.get()), "DejaVu Sans") << symbol;
        }
    }
}

}  // namespace
