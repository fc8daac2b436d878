// The pattern's arithmetic and choices, without drawing: pages, key order, skeins, symbols.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "pattern/handles.hpp"
#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/pattern.hpp"
#include "pattern/text.hpp"
#include "pictures.hpp"
#include "readback.hpp"
#include "symbols/assignment.hpp"
#include "symbols/symbol_set.hpp"
#include "symbols/thread_order.hpp"
#include "symbols/touching.hpp"

namespace {

using pattern::Span;

// Every page after the first shows two stitches of the page before it, so the pages together show
// Total + 2 * (Pages - 1). For 10 stitches on 4 pages that is 16, four a page: the first owns 4
// and the others 2 each, starting at 4, 6 and 8.
TEST(PatternLayout, SpansShareTheStitchesEvenlyAndRepeatTwo) {
    struct row {
        std::int64_t Total, Pages;
        std::vector<std::pair<std::int64_t, std::int64_t>> Own;  // first, count
    } rows[] = {
        {1, 1, {{0, 1}}},
        {56, 1, {{0, 56}}},
        // 59 shown: 30 and 29, the second repeating two
        {57, 2, {{0, 30}, {30, 27}}},
        // 206 shown: 52, 52, 51, 51
        {200, 4, {{0, 52}, {52, 50}, {102, 49}, {151, 49}}},
        {10, 4, {{0, 4}, {4, 2}, {6, 2}, {8, 2}}},
    };
    for (const auto& r : rows) {
        const auto spans = pattern::splitSpans(r.Total, r.Pages);
        // The sizes must agree before the loop, which indexes r.Own by the position in spans.
        ASSERT_EQ(spans.size(), r.Own.size()) << r.Total;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].First, r.Own[i].first) << r.Total << " span " << i;
            EXPECT_EQ(spans[i].Count, r.Own[i].second) << r.Total << " span " << i;
        }
    }
    // The fewest pages: the first holds the capacity, every later one two fewer of its own.
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> pages[] = {
        {1, 56, 1}, {56, 56, 1}, {57, 56, 2}, {110, 56, 2}, {111, 56, 3}, {200, 56, 4}};
    // With room for 56, two pages hold 56 + 54 = 110, so 111 is the first total to need a third.
    // Three hold 164 and four 218, which is why 200 takes four.
    for (const auto& [total, capacity, expected] : pages)
        EXPECT_EQ(pattern::pagesFor(total, capacity), expected) << total << " / " << capacity;
}

// The least number of pages any layout can give, worked out here on its own: 2.5 mm squares
// inside the margins and bands, the sheet either way up, two repeated stitches a page.
std::size_t leastPages(pattern::Paper paper, std::int64_t width, std::int64_t height) {
    using namespace pattern;
    // Both ways up are tried at the smallest square allowed, because smaller squares can only
    // lower the page count. The result is a bound that layoutGrid has to reach exactly.
    const PaperSize sheet = paperSize(paper);
    std::size_t least = 0;
    for (const auto& [across, down] :
         {std::pair{sheet.Width, sheet.Height}, std::pair{sheet.Height, sheet.Width}}) {
        // Rounds down to whole squares: a room of 168 mm gives 168 / 2.5 = 67.2, so 67. The tiny
        // addition keeps a room that is an exact multiple from losing a square to floating-point
        // rounding.
        const auto fit = [](double room) {
            return static_cast<std::int64_t>(room / (2.5 * pointsPerMm) + 1e-9);
        };
        // With a capacity of 67, a total of 150 runs through 67, 132 and 197 held stitches, so
        // three pages. The capacity has to be above 2, or held would not grow and the loop would
        // not end.
        const auto count = [](std::int64_t total, std::int64_t capacity) {
            std::int64_t pages = 1;
            for (std::int64_t held = capacity; held < total; held += capacity - 2)
                ++pages;
            return pages;
        };
        // The margins and bands are taken off both sides, the footer once and only from the
        // height. When the sheet is turned, the bands stay with their own direction and only the
        // paper's two sides change places.
        const auto pages = static_cast<std::size_t>(
            count(width, fit(across - 2 * (pageMargin + rowBand))) *
            count(height, fit(down - 2 * (pageMargin + columnBand) - footerHeight)));
        // Zero stands for "no orientation tried yet"; it cannot be a real result, since count
        // starts at one page.
        least = least == 0 ? pages : std::min(least, pages);
    }
    return least;
}

TEST(PatternLayout, TheFewestPagesOnEveryPaper) {
    // At 3 mm squares an upright A4 page holds 56 x 85, so 56 x 85 fills it and 57 x 86 is one too
    // many both ways. The 1 x 300 and 300 x 1 strips try a chart that is split in one direction
    // only.
    const std::pair<std::int64_t, std::int64_t> sizes[] = {
        {10, 10},  {1, 300},  {300, 1},   {56, 85},   {57, 86},   {60, 89},   {80, 80},  {100, 150},
        {120, 90}, {150, 93}, {150, 150}, {150, 225}, {200, 200}, {200, 300}, {300, 200}};
    for (const auto paper : {pattern::Paper::A4, pattern::Paper::A3, pattern::Paper::Letter}) {
        for (const auto& [width, height] : sizes) {
            const auto layout = pattern::layoutGrid(paper, width, height);
            const std::string what = std::string(pattern::paperName(paper)) + " " +
                                     std::to_string(width) + " x " + std::to_string(height);
            // The page count is held against two figures: the one worked out in this test, and the
            // library's own leastGridPages, which must agree with the layout it describes.
            EXPECT_EQ(layout.Pages.size(), leastPages(paper, width, height)) << what;
            EXPECT_EQ(layout.Pages.size(), pattern::leastGridPages(paper, width, height)) << what;
            // Squares of 2.5 to 3 mm, 3 mm whenever that takes no more pages upright; up to 6 mm
            // on a chart of one page.
            EXPECT_GE(layout.Square, 2.5 * pattern::pointsPerMm - 1e-9) << what;
            EXPECT_LE(
                layout.Square,
                (layout.Pages.size() == 1 ? pattern::largestSquare : pattern::squareSize) + 1e-9)
                << what;
            // The sheet comes back already turned, so its sides and the Landscape flag have to
            // tell the same story.
            EXPECT_EQ(layout.Sheet.Width > layout.Sheet.Height, layout.Landscape) << what;
            // Even: the pages' shown columns (rows) differ by at most one.
            for (const auto& spans : {layout.ColumnSpans, layout.RowSpans}) {
                // The starting values lie outside what a span can show, so the first span sets
                // both. A span's Count leaves out the two repeated stitches, which are added back
                // from the second span on: 57 on two pages gives 30 and 27 + 2 = 29.
                std::int64_t most = 0, fewest = 1 << 30;
                for (std::size_t i = 0; i < spans.size(); ++i) {
                    const std::int64_t shown = spans[i].Count + (i > 0 ? 2 : 0);
                    most = std::max(most, shown);
                    fewest = std::min(fewest, shown);
                }
                EXPECT_LE(most - fewest, 1) << what;
            }
        }
    }
    // The stitcher's cases: a 60 x 89 chart on one A4 page and 150 x 93 on three, where cutting
    // from the top-left took four and six.
    EXPECT_EQ(pattern::layoutGrid(pattern::Paper::A4, 60, 89).Pages.size(), 1u);
    // At 3 mm, 60 x 89 passes the 56 x 85 page both ways and takes 2 x 2 pages, and 150 x 93 takes
    // 3 x 2. At 2.5 mm the page holds 67 x 102, so the first fits on one and the second needs
    // three across and one down.
    EXPECT_EQ(pattern::layoutGrid(pattern::Paper::A4, 150, 93).Pages.size(), 3u);
    // A small chart fills its page: 6 mm squares, or as large as the page's width or height
    // allows. A4's grid room is 168 x 255 mm.
    const std::tuple<std::int64_t, std::int64_t, double> small[] = {
        {7, 7, 6.0}, {1, 1, 6.0}, {28, 20, 6.0}, {40, 60, 168.0 / 40}, {20, 60, 255.0 / 60}};
    // The tighter direction decides, up to 6 mm. For 40 x 60 the width allows 168 / 40 = 4.2 mm
    // and the height 255 / 60 = 4.25, so the width wins; for 20 x 60 the width would allow 8.4 and
    // the height wins. 28 x 20 reaches the limit exactly, as 168 / 28 = 6.
    for (const auto& [width, height, mm] : small) {
        const auto layout = pattern::layoutGrid(pattern::Paper::A4, width, height);
        EXPECT_NEAR(layout.Square, mm * pattern::pointsPerMm, 1e-6) << width << " x " << height;
        EXPECT_FALSE(layout.Landscape);
        EXPECT_EQ(layout.Pages.size(), 1u);
    }
}

TEST(PatternLayout, SquaresAndMarginsOnEveryPaper) {
    for (const auto paper : {pattern::Paper::A4, pattern::Paper::A3, pattern::Paper::Letter}) {
        const auto layout = pattern::layoutGrid(paper, 200, 300);
        EXPECT_GE(pattern::pageMargin, 10 * pattern::pointsPerMm);
        ASSERT_FALSE(layout.Pages.empty());
        // One counter a stitch, row by row. Rows and Columns are the stitches a page owns, without
        // the repeated ones, so each counter must end at one: zero would be a gap between pages,
        // two an overlap.
        std::vector<int> covered(200 * 300, 0);
        int number = 0;
        for (const auto& page : layout.Pages) {
            EXPECT_EQ(page.Number, ++number);
            // The shown grid and its bands stay inside the margins.
            const double right =
                page.GridLeft + static_cast<double>(page.ShownColumns.Count) * layout.Square;
            // The edges come from the shown counts, not the owned ones, since the repeated
            // stitches take up paper too.
            const double bottom =
                page.GridTop + static_cast<double>(page.ShownRows.Count) * layout.Square;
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
        // The second page has to start in the top row but further right. Pages ordered down the
        // columns would fail one of these two checks.
        EXPECT_GT(layout.Pages[1].Columns.First, 0);
    }
    // A3 holds more than A4, and a small chart takes one page.
    EXPECT_LT(pattern::layoutGrid(pattern::Paper::A3, 200, 300).Pages.size(),
              pattern::layoutGrid(pattern::Paper::A4, 200, 300).Pages.size());
    EXPECT_EQ(pattern::layoutGrid(pattern::Paper::A4, 1, 1).Pages.size(), 1u);
}

// A locale holding only `body` (its categories' definitions), compiled into `dir`: the machine
// may have no locale but C.
bool makeLocale(const testpics::TempDir& dir, const std::string& name, const std::string& body) {
    // Source and compiled locale share the temporary folder. Callers point LOCPATH at that folder,
    // which lets setlocale find the result under the plain name.
    const std::string source = dir.file(name + ".src");
    std::FILE* f = std::fopen(source.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs(body.c_str(), f);
    std::fclose(f);
    // -c makes localedef write its output in spite of warnings, which a source with a single
    // category brings about.
    const std::string command = "localedef -c -i " + readback::quoted(source) + " -f UTF-8 " +
                                readback::quoted(dir.file(name)) + " >/dev/null 2>&1";
    // Exit status 1 means warnings with the output still written, so it counts as success. The
    // result is looked for on disk as well, and a false return lets the callers skip their test on
    // a machine without localedef.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 && std::filesystem::exists(dir.file(name));
}

bool makePaperLocale(const testpics::TempDir& dir, const std::string& name, int width, int height) {
    // LC_PAPER takes whole millimetres, the height first here although the parameters give the
    // width first.
    return makeLocale(dir, name,
                      "LC_PAPER\nheight " + std::to_string(height) + "\nwidth " +
                          std::to_string(width) + "\nEND LC_PAPER\n");
}

TEST(PatternPaper, SizesKeepTheirPointInACommaLocale) {
    testpics::TempDir dir;
    if (!makeLocale(dir, "comma",
                    "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\n"
                    "END LC_NUMERIC\n"))
        GTEST_SKIP() << "localedef cannot make a locale here";
    // The C library reads LOCPATH when setlocale is called, so it has to be set before the locale
    // is asked for by name.
    setenv("LOCPATH", dir.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "comma"), nullptr);
    const std::string pdf = dir.file("p.pdf");
    // The pattern is written while the comma is in force. Only a bool is kept until the C locale
    // is back, so a failed save cannot stop the test with the comma still set for the tests after
    // it.
    const bool saved =
        pattern::SavePattern(pdf, readback::generatedChart(200, 300, 4), {}).has_value();
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    ASSERT_TRUE(saved);
    const std::string cover = readback::pageText(pdf, 1);
    // These are the sizes at 11 stitches an inch: 200 / 11 = 18.18 in or 46.18 cm, and 300 / 11 =
    // 27.27 in or 69.27 cm. A number printed through the locale would read "46,2" and not be
    // found.
    EXPECT_NE(cover.find("46.2 × 69.3 cm"), std::string::npos) << cover;
    EXPECT_NE(cover.find("18.2 × 27.3 in"), std::string::npos);
}

TEST(PatternPaper, SystemPaperFollowsTheLocalesPaper) {
    testpics::TempDir dir;
    if (!makePaperLocale(dir, "letter", 216, 279) || !makePaperLocale(dir, "a4", 210, 297))
        GTEST_SKIP() << "localedef cannot make a locale here";
    // LC_ALL overrides LC_PAPER, so it has to go while the test runs. Its text is copied first
    // because the environment's own storage may change after unsetenv; the pointer is then used
    // only to tell whether it was set.
    const char* keptAll = std::getenv("LC_ALL");
    const std::string all = keptAll ? keptAll : "";
    unsetenv("LC_ALL");
    setenv("LOCPATH", dir.path().c_str(), 1);
    setenv("LC_PAPER", "letter", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::Letter);
    setenv("LC_PAPER", "a4", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::A4);
    // A locale that cannot be loaded must give A4 and not an error.
    setenv("LC_PAPER", "no-such-locale", 1);
    EXPECT_EQ(pattern::systemPaper(), pattern::Paper::A4);
    unsetenv("LC_PAPER");
    unsetenv("LOCPATH");
    if (keptAll)
        setenv("LC_ALL", all.c_str(), 1);

    // Names are matched exactly, in lower case: "A4" is refused, and the message quotes the input
    // as it was given.
    EXPECT_EQ(pattern::parsePaper("letter").value(), pattern::Paper::Letter);
    EXPECT_EQ(pattern::parsePaper("A4").error().Message, "unknown paper \"A4\"");
}

// The window's page is Portuguese when the system's language tag starts with "pt"; the pattern
// mirrors that from the first of LC_ALL, LC_MESSAGES and LANG that is set.
TEST(PatternLanguage, TheWindowsChoiceFromTheEnvironment) {
    // The rows fix the order of precedence. "C" in LC_ALL gives English even with Portuguese in
    // both others, an empty value counts as not set and passes the choice on to LANG, and the
    // comparison minds case, so "PT_BR" stays English.
    struct row {
        const char *All, *Messages, *Lang;
        pattern::Language Expected;
    } rows[] = {
        {nullptr, nullptr, nullptr, pattern::Language::English},
        {nullptr, nullptr, "pt_BR.UTF-8", pattern::Language::Portuguese},
        {nullptr, nullptr, "pt", pattern::Language::Portuguese},
        {nullptr, nullptr, "en_GB.UTF-8", pattern::Language::English},
        {nullptr, "pt_PT.UTF-8", "en_US.UTF-8", pattern::Language::Portuguese},
        {"C", "pt_PT.UTF-8", "pt_BR.UTF-8", pattern::Language::English},
        {"", "", "pt_BR.UTF-8", pattern::Language::Portuguese},
        {nullptr, nullptr, "PT_BR", pattern::Language::English},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional tells a variable that was not set from one set to an empty string, so both can
    // be put back as they were. The strings are copies, as the loop below overwrites the
    // environment.
    std::vector<std::optional<std::string>> kept;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        kept.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const auto& r : rows) {
        const char* values[] = {r.All, r.Messages, r.Lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(pattern::systemLanguage(), r.Expected)
            << (r.All ? r.All : "-") << " " << (r.Messages ? r.Messages : "-") << " "
            << (r.Lang ? r.Lang : "-");
    }
    // The rows are checked with EXPECT, which carries on after a failure, so this restoring loop
    // is reached whatever the outcome.
    for (int i = 0; i < 3; ++i) {
        if (kept[static_cast<std::size_t>(i)])
            setenv(names[i], kept[static_cast<std::size_t>(i)]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_EQ(pattern::parseLanguage("pt").value(), pattern::Language::Portuguese);
    EXPECT_EQ(pattern::parseLanguage("en").value(), pattern::Language::English);
    EXPECT_EQ(pattern::parseLanguage("pt-BR").error().Message, "unknown language \"pt-BR\"");
}

TEST(PatternKey, CatalogueOrderSkeinsAndSizes) {
    std::vector<std::string> codes = {"B5200", "3865", "ECRU", "310", "BLANC", "01", "150", "S1"};
    std::sort(codes.begin(), codes.end(), backend::codeBefore);
    // Names without digits come first, then the plain numbers, then a letter with digits. Ordinary
    // string order would put BLANC and ECRU between B5200 and S1.
    EXPECT_EQ(codes, (std::vector<std::string>{"BLANC", "ECRU", "01", "150", "310", "3865", "B5200",
                                               "S1"}));

    // 24 m of two strands at 8.76 mm a stitch and half again: 1826 stitches a skein.
    const std::pair<std::int64_t, std::int64_t> skeins[] = {
        {0, 1}, {1, 1}, {1826, 1}, {1827, 2}, {3652, 2}, {3653, 3}, {60000, 33}};
    for (const auto& [stitches, expected] : skeins)
        EXPECT_EQ(pattern::skeinsFor(stitches), expected) << stitches;

    // At 14 a inch, 140 x 28 stitches make 10 x 2 inches. Stitching over two threads of a 28-count
    // fabric also gives 14 an inch, hence the same width in the last entry.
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
    // Only the pixels go to upper case; the thread list keeps its spelling. The copy must
    // therefore give the same seven threads, which fails if colours are compared as raw text.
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
        // The stitches of all threads must add up to the chart's 600 squares, so that no square is
        // lost or counted twice.
        std::int64_t total = 0;
        for (std::size_t i = 0; i < key.Threads.size(); ++i) {
            total += key.Threads[i].Stitches;
            if (i > 0) {
                EXPECT_TRUE(backend::codeBefore(key.Threads[i - 1].Code, key.Threads[i].Code));
            }
        }
        EXPECT_EQ(total, 30 * 20);
        // The busiest thread gets the first symbol; the next ones the plainest still free.
        std::vector<const pattern::KeyThread*> byUse;
        for (const auto& t : key.Threads)
            byUse.push_back(&t);
        // A stable sort leaves threads with equal counts in the key's own order, so the first
        // place does not change from run to run.
        std::stable_sort(byUse.begin(), byUse.end(),
                         [](auto* a, auto* b) { return a->Stitches > b->Stitches; });
        EXPECT_EQ(byUse[0]->Symbol, backend::symbolList()[0]);
        // Seven threads must find their symbols among the first fourteen, which leaves some room
        // to pass over one that suits badly. A symbol missing from the list gives the list's full
        // length and fails too.
        const auto list = backend::symbolList();
        for (const auto* t : byUse)
            EXPECT_LT(std::find(list.begin(), list.end(), t->Symbol) - list.begin(), 14)
                << t->Symbol;
        // Cells holds positions in Threads, row by row. The comparison is with the first chart for
        // both, so even the upper-case copy has to give each hex in its original spelling.
        for (std::int64_t r = 0; r < 20; ++r)
            for (std::int64_t c2 = 0; c2 < 30; ++c2)
                ASSERT_EQ(key.Threads[key.Cells[static_cast<std::size_t>(r * 30 + c2)]].Hex,
                          chart.Pixels[static_cast<std::size_t>(r)][static_cast<std::size_t>(c2)]);
    }
    // The same chart, the same symbols; a colour the chart does not list still gets a line.
    auto stray = chart;
    // This colour is in no listed thread, so it becomes an eighth line whose code is the hex
    // itself, placed after the catalogue codes.
    stray.Pixels[0][0] = "#123456";
    const auto key = pattern::buildKey(stray);
    ASSERT_EQ(key.Threads.size(), 8u);
    EXPECT_EQ(key.Threads.back().Code, "#123456");
    EXPECT_EQ(pattern::buildKey(chart).Threads[3].Symbol,
              pattern::buildKey(chart).Threads[3].Symbol);
}

// The families: every look-alike set the stitcher named is one family, each family's plainest
// member comes before any second member, and charts with fewer threads than families use one
// member a family; with more, "/" and "\\" never touch and touching threads avoid each other's
// families.
TEST(PatternSymbols, LookAlikesAreFamiliesAndKeptApart) {
    // Some sets share a member, which joins them: ⊞ stands with ⊠ and again with ⊟ and □, so all
    // four must be one family. The same happens with ↖, which ties the diagonal arrows to the
    // straight ones.
    const std::vector<std::vector<std::string_view>> alike = {{"◐", "◑", "◒", "◓"},
                                                              {"◧", "◨", "◩", "◪"},
                                                              {"▲", "▼", "▶", "◀"},
                                                              {"△", "▽", "▷", "◁"},
                                                              {"↖", "↗", "↙", "↘"},
                                                              {"⊕", "⊗"},
                                                              {"⊞", "⊠"},
                                                              {"/", "\\"},
                                                              {"N", "Z"},
                                                              {"M", "W"},
                                                              {"C", "U"},
                                                              {"<", ">", "^"},
                                                              // one stroke apart
                                                              {"⊞", "⊟", "□"},
                                                              {"⊕", "⊖", "○", "⊘", "Φ"},
                                                              {"+", "±"},
                                                              {"E", "F"},
                                                              {"P", "R"},
                                                              {"C", "G"},
                                                              {"V", "Y"},
                                                              {"n", "m"},
                                                              {"b", "h"},
                                                              {"←", "↔", "↕", "↖"}};
    for (const auto& set : alike) {
        for (const auto symbol : set) {
            // ownFamily is the answer for a symbol outside the families. Two such symbols would
            // compare equal, so this check must come with the next one for the equality to mean
            // anything.
            EXPECT_NE(backend::familyOf(symbol), backend::ownFamily) << symbol;
            EXPECT_EQ(backend::familyOf(symbol), backend::familyOf(set[0])) << symbol;
        }
    }
    const auto list = backend::symbolList();
    // The first familyCount() symbols must each bring a new family. One family appearing twice
    // among them would leave the set smaller than the count.
    std::set<std::size_t> leaders;
    for (std::size_t i = 0; i < backend::familyCount(); ++i)
        leaders.insert(backend::familyOf(list[i]));
    EXPECT_EQ(leaders.size(), backend::familyCount());
    EXPECT_EQ(backend::familyOf("AB"), backend::ownFamily);

    struct row {
        const char* Name;
        backend::ProcessedImage Chart;
    } rows[] = {
        {"40 close threads", readback::closeThreadsChart(90, 70, 40)},
        {"50 close threads", readback::closeThreadsChart(150, 100, 50)},
        {"63 close threads", readback::closeThreadsChart(150, 120, 63)},
        {"76 close threads", readback::closeThreadsChart(120, 100, 76)},
        {"100 close threads", readback::closeThreadsChart(150, 120, 100)},
        {"160 close threads", readback::closeThreadsChart(200, 160, 160)},
        {"40 threads in bands", readback::generatedChart(120, 90, 40)},
    };
    for (const auto& r : rows) {
        const auto key = pattern::buildKey(r.Chart);
        const std::size_t threads = key.Threads.size();
        std::set<std::size_t> families;
        std::set<std::string> symbols;
        for (const auto& thread : key.Threads) {
            families.insert(backend::familyOf(thread.Symbol));
            symbols.insert(thread.Symbol);
        }
        EXPECT_EQ(symbols.size(), threads) << r.Name;
        // One symbol a family is possible only while the families outnumber the threads. Larger
        // charts have to reuse families, and then only the checks on touching threads apply.
        if (threads < backend::familyCount()) {
            EXPECT_EQ(families.size(), threads) << r.Name << ": one symbol a family";
        }
        EXPECT_EQ(pattern::lookAlikeNeighbours(key), 0) << r.Name;
        // "/" and "\\" never on two threads that touch.
        const backend::Touching touching(key.Cells, key.Width, key.Height, threads);
        // The thread count, one past the last index, means the symbol is not in use; between() is
        // asked only when both symbols were found.
        std::size_t slash = threads, backslash = threads;
        for (std::size_t t = 0; t < threads; ++t) {
            slash = key.Threads[t].Symbol == "/" ? t : slash;
            backslash = key.Threads[t].Symbol == "\\" ? t : backslash;
        }
        if (slash < threads && backslash < threads) {
            EXPECT_EQ(touching.between(slash, backslash), 0) << r.Name;
        }
        // The same chart, the same symbols.
        const auto again = pattern::buildKey(r.Chart);
        for (std::size_t t = 0; t < threads; ++t)
            EXPECT_EQ(again.Threads[t].Symbol, key.Threads[t].Symbol) << r.Name;
    }
}

// Symbols that read as lines (| ! = #) never go to a thread that fills areas, where a field of
// them would look like more grid lines; threads of a few stitches still take them.
TEST(PatternSymbols, LinesOnlyForThreadsOfFewStitches) {
    struct row {
        const char* Name;
        int Bands, Rare;  // threads in wide bands, threads of ten scattered stitches
    } rows[] = {{"bands only", 12, 0}, {"bands and rare threads", 8, 12}, {"all bands", 40, 0}};
    for (const auto& r : rows) {
        auto chart = readback::generatedChart(80, 60, r.Bands);
        // Within a thread the rows step by 13 modulo 60, which repeats only after 60 steps, so its
        // ten squares are all different. A pixel has one colour, so each square is taken from the
        // band beneath it.
        for (int k = 0; k < r.Rare; ++k) {
            const auto& thread = backend::dmcPalette[static_cast<std::size_t>(r.Bands + k)];
            chart.DMCList.push_back(thread);
            for (int i = 0; i < 10; ++i)
                chart.Pixels[static_cast<std::size_t>((k * 7 + i * 13) % 60)]
                            [static_cast<std::size_t>((k * 11 + i * 29) % 80)] = thread.Hex;
        }
        const auto key = pattern::buildKey(chart);
        std::int64_t total = 0;
        for (const auto& thread : key.Threads)
            total += thread.Stitches;
        int lines = 0;
        for (const auto& thread : key.Threads) {
            if (!backend::readsAsLines(backend::familyOf(thread.Symbol)))
                continue;
            ++lines;
            // Multiplying by 100 compares with one percent in whole numbers. On 80 x 60 = 4800
            // squares the limit is 48 stitches, which a thread of ten stays well under.
            EXPECT_LE(thread.Stitches * 100, total) << r.Name << ": " << thread.Symbol;
        }
        // Without this, an assignment that gave up the line symbols altogether would pass the
        // check above.
        if (r.Rare > 0) {
            EXPECT_GT(lines, 0) << r.Name << ": the rare threads take the light line symbols";
        }
    }
}

TEST(PatternSymbols, AHundredDistinctGlyphsOfOneFont) {
    const auto list = backend::symbolList();
    EXPECT_GE(list.size(), 100u);
    std::set<std::string_view> unique(list.begin(), list.end());
    EXPECT_EQ(unique.size(), list.size());
    // Shapes a stitcher mixes up: O and 0, l and 1 and I.
    for (const char* confusing : {"O", "0", "o", "l", "1", "I", "Q", "x", "×", "•", "·"})
        EXPECT_FALSE(unique.contains(confusing)) << confusing;
    // Ranks beyond the list still get symbols of their own.
    std::set<std::string> extended;
    // These ranks run far past the end of the list, and a repeat anywhere, also between the list
    // and its extension, would make the set smaller than 900.
    for (std::size_t rank = 0; rank < 900; ++rank)
        extended.insert(backend::symbolForRank(rank));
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
        // A string_view need not end in a zero byte, so the length in bytes is passed along with
        // the text.
        pango_layout_set_text(layout.get(), symbol.data(), static_cast<int>(symbol.size()));
        // This count stays at zero when another font steps in for a missing glyph, so the font of
        // each run is looked at as well.
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0) << symbol;
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
        ASSERT_NE(line, nullptr);
        for (GSList* run = line->runs; run != nullptr; run = run->next) {
            auto* item = static_cast<PangoGlyphItem*>(run->data);
            // pango_font_describe returns a new description that the caller has to free, which the
            // pointer does on each turn. The line and its runs belong to the layout and are not
            // freed here.
            pattern::PangoPtr<PangoFontDescription> used(
                pango_font_describe(item->item->analysis.font));
            EXPECT_STREQ(pango_font_description_get_family(used.get()), "DejaVu Sans") << symbol;
        }
    }
}

}  // namespace
