// The written PDF, read back with poppler as a viewer or a printer would see it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "colour/colors.hpp"
#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"
#include "readback.hpp"
#include "symbols/symbol_set.hpp"

namespace {

using pattern::Paper;

// The path comes back whether or not the write worked, so callers go on to read it. The default
// name is the same at each call: a second save into one directory aims at the same path, and a
// test that compares two files has to pass a name for each.
std::string save(const testpics::TempDir& dir, const backend::ProcessedImage& chart,
                 Paper paper = Paper::A4, pattern::Style style = pattern::Style::Color,
                 const std::string& name = "chart.pdf",
                 pattern::Language language = pattern::Language::English) {
    pattern::PatternOptions options;
    options.Title = "garden.jpg";
    options.Sheet = paper;
    options.Look = style;
    options.Lang = language;
    const std::string path = dir.file(name);
    const auto saved = pattern::SavePattern(path, chart, options);
    // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so
    // compiles only in a void function.
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().Message);
    return path;
}

// The number of pages before the chart pages: the cover and the key's continuations.
int frontPages(const std::vector<readback::Page>& pages, std::size_t gridPages) {
    // Relies on the chart pages standing last in the file. The subtraction is unsigned, so `pages`
    // must hold at least `gridPages` entries. The result is an int so that it can be added to page
    // numbers.
    return static_cast<int>(pages.size() - gridPages);
}

TEST(PatternPdf, PagesOnEveryPaper) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(200, 300, 40);
    // The upright size, then the turned one, exactly as pdfinfo prints them. For A4, 297 mm x 72 /
    // 25.4 = 841.8898 points, which appears as 841.89.
    const std::map<Paper, std::pair<std::string, std::string>> sizes = {
        {Paper::A4, {"595.276 x 841.89 pts (A4)", "841.89 x 595.276 pts (A4)"}},
        {Paper::A3, {"841.89 x 1190.55 pts (A3)", "1190.55 x 841.89 pts (A3)"}},
        {Paper::Letter, {"612 x 792 pts (letter)", "792 x 612 pts (letter)"}}};
    for (const auto& [paper, size] : sizes) {
        const auto pdf = save(dir, chart, paper);
        // Without a page range pdfinfo gives the size of the first page only. With `-l 99` it
        // prints one size line for each page up to the last, and those lines are what `count`
        // counts.
        const std::string info = readback::run("pdfinfo -l 99 " + readback::quoted(pdf));
        const auto layout = pattern::layoutGrid(paper, 200, 300);
        const int pages = readback::pageCount(pdf);
        // The cover and the key upright on the chosen sheet, the chart pages as the layout
        // turned them.
        const auto count = [&](const std::string& text) {
            int n = 0;
            for (std::size_t at = info.find(text); at != std::string::npos;
                 at = info.find(text, at + 1))
                ++n;
            return n;
        };
        const int turned = count(size.second);
        // The two orientations together have to account for the whole file, so a single page of
        // another size makes the sum fall short.
        EXPECT_EQ(count(size.first) + turned, pages) << info;
        // Landscape is one flag for the whole layout: either all the chart pages are turned or
        // none is, and the front pages never are.
        EXPECT_EQ(turned, layout.Landscape ? static_cast<int>(layout.Pages.size()) : 0) << info;
        // A cover, the key's continuation when 40 lines do not fit, then the chart pages.
        const int front = pages - static_cast<int>(layout.Pages.size());
        EXPECT_GE(front, 1);
        EXPECT_LE(front, 2);
        // Page 2 is either the key's continuation or the first chart page. Comparing the two
        // conditions checks both directions: the heading is there when front is 2 and absent when
        // front is 1.
        EXPECT_EQ(readback::pageText(pdf, 2).find("Thread key (continued)") != std::string::npos,
                  front == 2);
        // Numbered as the file counts its pages, which a print dialog asks for.
        const std::string first = readback::pageText(pdf, front + 1);
        // Two counts run side by side in this footer. With two front pages, the first chart page
        // reads "Page 3 of N" but "chart part 1 of M", where M leaves the front pages out.
        EXPECT_NE(first.find("Page " + std::to_string(front + 1) + " of " + std::to_string(pages) +
                             " — chart part 1 of " + std::to_string(layout.Pages.size())),
                  std::string::npos)
            << first;
        for (int page = 1; page <= front; ++page)
            EXPECT_NE(readback::pageText(pdf, page).find("Page " + std::to_string(page) + " of " +
                                                         std::to_string(pages) + " · Thread key"),
                      std::string::npos)
                << "page " << page;
    }
}

// Works in two steps: the key printed on the front pages is read into `symbolOf`, then each word
// on the chart pages is placed in its square and compared with the symbol printed for that
// square's thread. Both sides come from the written file, while buildKey says which thread belongs
// where.
TEST(PatternPdf, KeyListsEveryThreadOnceAndTheSymbolsMatchTheSquares) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(200, 300, 40);
    const auto pdf = save(dir, chart);
    const auto key = pattern::buildKey(chart);
    const auto layout = pattern::layoutGrid(Paper::A4, 200, 300);
    const auto pages = readback::words(pdf);
    const int front = frontPages(pages, layout.Pages.size());

    // Only the front pages are handed over, so that symbols and numbers on the chart pages cannot
    // be taken for lines of the key.
    const auto lines =
        readback::keyLines(std::vector<readback::Page>(pages.begin(), pages.begin() + front));
    // Fatal, because the loop below uses the same index for the printed lines and for key.Threads.
    ASSERT_EQ(lines.size(), key.Threads.size());
    std::map<std::string, std::string> symbolOf;  // code -> symbol
    std::int64_t total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Brand, "DMC");               // a word of its own, at its column
        EXPECT_EQ(lines[i].Code, key.Threads[i].Code);  // catalogue order, each once
        EXPECT_EQ(lines[i].Stitches, key.Threads[i].Stitches);
        EXPECT_EQ(lines[i].Skeins, pattern::skeinsFor(lines[i].Stitches));
        // emplace reports false when the code is already in the map, so a thread printed twice
        // fails here.
        EXPECT_TRUE(symbolOf.emplace(lines[i].Code, lines[i].Symbol).second);
        total += lines[i].Stitches;
    }
    // Each square of the generated chart is one stitch, so the printed counts must add up to
    // 60000.
    EXPECT_EQ(total, 200 * 300);
    std::set<std::string> distinct;
    for (const auto& [code, symbol] : symbolOf)
        distinct.insert(symbol);
    // The set drops repeats, so the sizes agree only when no two threads share a symbol.
    EXPECT_EQ(distinct.size(), symbolOf.size());

    // Every square a page brings holds exactly one word, the key's symbol for its thread, inside
    // the square; the repeated squares of the neighbouring pages hold none, so a reading app
    // counts each stitch once.
    const double square = layout.Square;
    for (const auto& page : layout.Pages) {
        // page.Number counts chart pages from 1 while the vector counts all pages from 0. With two
        // front pages, chart page 1 is at index 2 + 1 - 1 = 2, the third page of the file.
        const auto& words = pages[static_cast<std::size_t>(front + page.Number - 1)].Words;
        std::map<std::pair<std::int64_t, std::int64_t>, std::string> found;
        for (const auto& w : words) {
            // The centre of the word's box, measured in squares from the grid's top-left corner:
            // 2.5 is the middle of the third shown column. Using the centre keeps a box that is
            // slightly off from being counted in the neighbouring square.
            const double gx = (w.x() - page.GridLeft) / square;
            const double gy = (w.y() - page.GridTop) / square;
            // Drops the words outside the grid, such as the footer. It has to come before the
            // casts below, which cut towards zero: -0.3 would become 0 and land in the first
            // square.
            if (gx < 0 || gy < 0 || gx >= static_cast<double>(page.ShownColumns.Count) ||
                gy >= static_cast<double>(page.ShownRows.Count))
                continue;
            const auto at = std::make_pair(page.ShownRows.First + static_cast<std::int64_t>(gy),
                                           page.ShownColumns.First + static_cast<std::int64_t>(gx));
            // The shown range can begin before the page's own rows, since it includes those
            // repeated from a neighbouring page. A word placed there would be read twice across
            // the file.
            EXPECT_GE(at.first, page.Rows.First)
                << "text in a repeated square, page " << page.Number;
            EXPECT_GE(at.second, page.Columns.First)
                << "text in a repeated square, page " << page.Number;
            EXPECT_LT(w.XMax - w.XMin, square) << w.Text << " spills over its square";
            EXPECT_TRUE(found.emplace(at, w.Text).second)
                << "two words in one square on page " << page.Number;
        }
        // `found` has one entry for each occupied square, so too small a count means a square
        // without its symbol. Too large a count means text in a repeated square, also past the
        // last own row or column, which the two checks above do not look at.
        ASSERT_EQ(found.size(), static_cast<std::size_t>(page.Columns.Count * page.Rows.Count))
            << "page " << page.Number;
        for (const auto& [at, symbol] : found) {
            // Cells runs row by row over the chart's 200 columns, so row 2, column 5, both from 0,
            // is cell 405. The 200 must match the width given to generatedChart.
            const auto& thread =
                key.Threads[key.Cells[static_cast<std::size_t>(at.first * 200 + at.second)]];
            // Fatal so that one misplaced row does not print thousands of failures. A code missing
            // from the key would yield an empty string here and fail the comparison as well.
            ASSERT_EQ(symbol, symbolOf[thread.Code])
                << "row " << at.first + 1 << " column " << at.second + 1;
        }
    }
}

// Takes the ranges from the printed footers, not from the layout, and tallies them over the whole
// chart. That proves the printed pages can be pieced together without gaps or overlaps.
TEST(PatternPdf, FootersAndPageMapCoverEveryColumnAndRowOnce) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(130, 190, 12);
    const auto pdf = save(dir, chart, Paper::Letter);
    const auto layout = pattern::layoutGrid(Paper::Letter, 130, 190);
    const int front = readback::pageCount(pdf) - static_cast<int>(layout.Pages.size());
    const int pageTotal = readback::pageCount(pdf);
    // The end of each range is optional, because a page one column or one row wide prints a single
    // number, as in "columns 1, rows 1". Groups 6 and 8 are then unmatched, and the code below
    // takes the start as the end.
    static const std::regex footRe(
        R"(Page (\d+) of (\d+) — chart part (\d+) of (\d+) · columns (\d+)(?:–(\d+))?, rows (\d+)(?:–(\d+))?)");
    std::vector<int> covered(130 * 190, 0);
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        const std::string text = readback::pageText(pdf, front + static_cast<int>(i) + 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, footRe)) << text.substr(text.size() - 200);
        EXPECT_EQ(std::stoi(m[1]), front + static_cast<int>(i) + 1);
        EXPECT_EQ(std::stoi(m[2]), pageTotal);
        EXPECT_EQ(std::stoul(m[3]), i + 1);
        EXPECT_EQ(std::stoul(m[4]), layout.Pages.size());
        const int c0 = std::stoi(m[5]), c1 = m[6].matched ? std::stoi(m[6]) : c0;
        const int r0 = std::stoi(m[7]), r1 = m[8].matched ? std::stoi(m[8]) : r0;
        // The printed ranges count from 1 and include both ends, hence the two subtractions in the
        // index: row 2, column 1 is entry (2 - 1) x 130 + 1 - 1 = 130.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++covered[static_cast<std::size_t>((r - 1) * 130 + c - 1)];
    }
    // A 0 is a square that no footer mentions, a 2 a square that two pages claim.
    for (int n : covered)
        ASSERT_EQ(n, 1);

    // The cover's page map: every chart page's number as the file counts it, and every column
    // and row range, which the footers' ranges are.
    const auto pages = readback::words(pdf);
    const auto& cover = pages[0].Words;
    // Whole words are compared, so page number 3 is not found inside a number such as 130, as it
    // would be by a search of the page's text.
    std::multiset<std::string> coverWords;
    for (const auto& w : cover)
        coverWords.insert(w.Text);
    for (const auto& page : layout.Pages)
        EXPECT_TRUE(coverWords.contains(std::to_string(front + page.Number))) << page.Number;
    for (const auto& spans : {layout.ColumnSpans, layout.RowSpans}) {
        std::int64_t next = 0;
        for (const auto& span : spans) {
            // Spans count from 0 and end() is one past the last, so each must start where the one
            // before it stopped. In print only the start moves: First 0 with end 60 becomes
            // "1–60".
            EXPECT_EQ(span.First, next);
            next = span.end();
            const std::string range =
                std::to_string(span.First + 1) + "–" + std::to_string(span.end());
            EXPECT_TRUE(coverWords.contains(range)) << range;
        }
    }
}

// The cover's texts and the chart pages' foot, in each language: every text of the file is in
// the language asked for, and the numbers are written that language's way.
TEST(PatternPdf, CoverPlansTheProjectInEitherLanguage) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(200, 300, 40);
    const auto key = pattern::buildKey(chart);
    std::int64_t skeins = 0;
    for (const auto& thread : key.Threads)
        skeins += thread.Skeins;
    const std::string total = std::to_string(skeins);
    // What one language's file must and must not hold: Cover is looked for on page 1, Foot on the
    // first chart page, and Never must be missing from each page. The sizes follow from the count:
    // 200 / 11 = 18.18 in is 46.2 cm, with 15 cm more 61.2 cm, which is 24.1 in.
    struct row {
        pattern::Language Lang;
        std::vector<std::string> Cover, Foot, Never;
    } rows[] = {
        {pattern::Language::English,
         {"garden.jpg", "200 × 300 stitches", "40 threads",
          "Total: 60000 stitches, " + total + " skeins",
          // 200 / 11 = 18.18 in, 300 / 11 = 27.27 in; to cut: 15 cm more each way
          "11-count Aida", "46.2 × 69.3 cm", "18.2 × 27.3 in", "61.2 × 84.3 cm", "24.1 × 33.2 in",
          "14-count Aida", "36.3 × 54.4 cm", "14.3 × 21.4 in", "16-count Aida", "31.8 × 47.6 cm",
          "12.5 × 18.8 in", "18-count Aida", "28.2 × 42.3 cm", "11.1 × 16.7 in", "1 or 2",
          "28-count evenweave over two", "Fabric to cut", "Strands", "Thread key",
          "Check: this bar is 5 cm long when printed at actual size"},
         {"— chart part 1 of "},
         {"pontos", "Legenda", "Página"}},
        {pattern::Language::Portuguese,
         {"garden.jpg", "200 × 300 pontos", "40 cores", "Total: 60000 pontos, " + total + " meadas",
          "Aida 11", "46,2 × 69,3 cm", "18,2 × 27,3 pol", "61,2 × 84,3 cm", "24,1 × 33,2 pol",
          "1 ou 2", "Tecido a cortar", "Fios", "Legenda das linhas",
          "Confira: esta barra mede 5 cm quando impressa em tamanho real"},
         {"— parte 1 de "},
         {"stitches", "Thread key", "Chart page", "chart part", "46.2"}},
    };
    const auto layout = pattern::layoutGrid(Paper::A4, 200, 300);
    for (const auto& r : rows) {
        const std::string name = std::string(pattern::languageCode(r.Lang)) + ".pdf";
        const auto pdf = save(dir, chart, Paper::A4, pattern::Style::Color, name, r.Lang);
        const int pages = readback::pageCount(pdf);
        const std::string cover = readback::pageText(pdf, 1);
        for (const auto& expected : r.Cover)
            EXPECT_NE(cover.find(expected), std::string::npos) << name << ": " << expected;
        const std::string first =
            readback::pageText(pdf, pages - static_cast<int>(layout.Pages.size()) + 1);
        for (const auto& expected : r.Foot)
            EXPECT_NE(first.find(expected), std::string::npos) << name << ": " << expected;
        // A text left untranslated could turn up on any page, so the whole file is searched. The
        // "46.2" in the Portuguese row catches a number written with a decimal point where that
        // language has a comma.
        for (int page = 1; page <= pages; ++page) {
            const std::string text = readback::pageText(pdf, page);
            for (const auto& never : r.Never)
                EXPECT_EQ(text.find(never), std::string::npos)
                    << name << " page " << page << ": " << never;
        }
    }
}

// The chart's credits on the cover and at the foot of every page; the file's name when it has
// no title.
TEST(PatternPdf, CreditsOnEveryPage) {
    testpics::TempDir dir;
    pattern::PatternOptions options;
    options.Title = "Harbour at dusk";
    options.Designer = "Ana Lima";
    options.Copyright = "2026 Ana Lima";
    const std::string pdf = dir.file("credits.pdf");
    ASSERT_TRUE(pattern::SavePattern(pdf, readback::generatedChart(150, 150, 12), options));
    const int pages = readback::pageCount(pdf);
    // Makes sure the loop below sees at least two pages besides the cover. On a shorter file it
    // would prove little about "every page".
    ASSERT_GT(pages, 2);
    EXPECT_NE(readback::pageText(pdf, 1).find("Designed by Ana Lima · © 2026 Ana Lima"),
              std::string::npos);
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(
            readback::pageText(pdf, page).find("Harbour at dusk · Ana Lima · © 2026 Ana Lima"),
            std::string::npos)
            << "page " << page;

    // Without a title: the source's name (a photo's or a chart file's), else a plain word in
    // the pattern's language; never the output's own name.
    struct untitled {
        std::string Source;
        pattern::Language Lang;
        std::string Title;
    } untitledRows[] = {
        {"/home/ana/photos/harbour.jpg", pattern::Language::English, "harbour.jpg"},
        {"rose.oxs", pattern::Language::Portuguese, "rose.oxs"},
        {"", pattern::Language::English, "Cross-stitch pattern"},
        {"", pattern::Language::Portuguese, "Gráfico de ponto cruz"},
    };
    for (const auto& r : untitledRows) {
        pattern::PatternOptions look;
        look.Source = r.Source;
        look.Lang = r.Lang;
        // A name that is in none of the expected titles, so finding it on a page can only mean
        // that the output path was used as a title.
        const std::string output = dir.file("my_pattern.pdf");
        ASSERT_TRUE(pattern::SavePattern(output, readback::generatedChart(20, 20, 3), look));
        const std::string cover = readback::pageText(output, 1);
        // rfind with position 0 matches only at the very start, so the title has to be the first
        // text on the cover and not merely somewhere on it.
        EXPECT_EQ(cover.rfind(r.Title, 0), 0u) << cover.substr(0, 80);
        EXPECT_NE(readback::pageText(output, 2).find(r.Title), std::string::npos);
        const std::string info = readback::run("pdfinfo " + readback::quoted(output));
        // Checks the document's metadata, which viewers may show in place of the file's name. The
        // newline at the end makes the title the whole of the field, with nothing after it.
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +" + r.Title + "\n"))) << info;
        for (int page = 1; page <= 2; ++page)
            EXPECT_EQ(readback::pageText(output, page).find("my_pattern"), std::string::npos);
    }
}

// A 7 x 7 chart fills its page with 6 mm squares: its symbols stand 6 mm apart on the chart
// page, and the cover says so.
TEST(PatternPdf, ASmallChartTakesLargeSquares) {
    testpics::TempDir dir;
    const auto pdf = save(dir, readback::generatedChart(7, 7, 3));
    const auto pages = readback::words(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // Every square's symbol inside its own 6 mm square of the layout's grid.
    const auto layout = pattern::layoutGrid(Paper::A4, 7, 7);
    // Worked out from the 6 mm and not taken from the layout, so the positions below are measured
    // against the promised size. The next line then ties the layout to it.
    const double square = 6 * pattern::pointsPerMm;
    ASSERT_NEAR(layout.Square, square, 1e-6);
    const auto& page = layout.Pages[0];
    std::set<std::pair<int, int>> squares;
    for (const auto& w : pages[1].Words) {
        const double gx = (w.x() - page.GridLeft) / square;
        const double gy = (w.y() - page.GridTop) / square;
        if (gx < 0 || gy < 0 || gx >= 7 || gy >= 7)
            continue;
        // The fraction is the position within the square: 3.5 gives 0.5, dead centre, and anything
        // from 0.3 to 0.7 passes.
        EXPECT_NEAR(gx - std::floor(gx), 0.5, 0.2) << w.Text;  // about the square's middle
        EXPECT_NEAR(gy - std::floor(gy), 0.5, 0.2) << w.Text;
        squares.insert({static_cast<int>(gx), static_cast<int>(gy)});
    }
    // The set ignores repeats, so 49 entries mean that each of the 7 x 7 squares holds a symbol.
    EXPECT_EQ(squares.size(), 49u);
    // The grid spans 42 mm of the page's width.
    EXPECT_NEAR(static_cast<double>(page.ShownColumns.Count) * layout.Square,
                42 * pattern::pointsPerMm, 1e-6);
    EXPECT_NE(readback::pageText(pdf, 1).find("squares of 6.0 mm"), std::string::npos);
}

// The smallest chart there can be, built by hand: one row with one hex colour, and that colour's
// thread in the list. It reaches the singular cases, with one key line, one chart page, and ranges
// printed as a single number.
TEST(PatternPdf, OneStitchChart) {
    testpics::TempDir dir;
    backend::ProcessedImage chart;
    chart.Width = 1;
    chart.Height = 1;
    chart.Pixels = {{std::string(backend::dmcPalette[0].Hex)}};
    chart.DMCList = {backend::dmcPalette[0]};
    const auto pdf = save(dir, chart);
    EXPECT_EQ(readback::pageCount(pdf), 2);
    const auto pages = readback::words(pdf);
    // Only the cover is searched for key lines, since the two pages counted above leave no room
    // for a continuation.
    const auto lines = readback::keyLines({pages[0]});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Code, std::string(backend::dmcPalette[0].ID));
    EXPECT_EQ(lines[0].Stitches, 1);
    EXPECT_EQ(lines[0].Skeins, 1);
    EXPECT_EQ(lines[0].Symbol, backend::symbolList()[0]);
    EXPECT_EQ(lines[0].Brand, "DMC");
    EXPECT_NE(
        readback::pageText(pdf, 2).find("Page 2 of 2 — chart part 1 of 1 · columns 1, rows 1"),
        std::string::npos);
    EXPECT_NE(readback::pageText(pdf, 1).find("1 × 1 stitches"), std::string::npos);
}

// Share of sampled pixels whose red, green and blue differ by more than a few levels.
double colouredShare(const std::vector<std::uint8_t>& rgb) {
    // Greys have equal channels, so the smooth edges of black text do not count. A pixel of 120,
    // 120, 127 has a spread of 7 and counts, while 126 in place of 127 does not.
    std::size_t coloured = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (std::max({r, g, b}) - std::min({r, g, b}) > 6)
            ++coloured;
    }
    // An empty picture gives 0 / 0, which is not a number. It compares false with everything, so a
    // page that did not render fails both the "no colour" and the "some colour" check.
    return static_cast<double>(coloured) / static_cast<double>(rgb.size() / 3);
}

TEST(PatternPdf, BlackAndWhiteChartPagesHaveNoColour) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(120, 90, 24);
    const auto bw = save(dir, chart, Paper::A4, pattern::Style::BlackWhite, "bw.pdf");
    const auto colour = save(dir, chart, Paper::A4, pattern::Style::Color, "colour.pdf");
    const auto layout = pattern::layoutGrid(Paper::A4, 120, 90);
    // Fatal, because `front` is worked out from the black and white file and then used to find
    // pages in both.
    ASSERT_EQ(readback::pageCount(bw), readback::pageCount(colour));
    const int front = readback::pageCount(bw) - static_cast<int>(layout.Pages.size());
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        int width = 0, height = 0;
        const int number = front + static_cast<int>(i) + 1;
        EXPECT_EQ(colouredShare(readback::render(bw, number, 30, width, height)), 0.0)
            << "page " << number;
        // The control for the check above: the same measure at the same 30 dpi does find colour
        // where there is some, so the 0.0 is not merely the result of a coarse rendering.
        EXPECT_GT(colouredShare(readback::render(colour, number, 30, width, height)), 0.0)
            << "page " << number;
    }
    // The same symbols in both: only the fills differ.
    const auto symbolsOf = [&](const std::string& pdf) {
        // A multiset compares how often each word occurs without regard to the order poppler
        // returns them in. Index `front` is the first chart page, the only one compared here.
        std::multiset<std::string> all;
        const auto pages = readback::words(pdf);
        for (const auto& w : pages[static_cast<std::size_t>(front)].Words)
            all.insert(w.Text);
        return all;
    };
    EXPECT_EQ(symbolsOf(bw), symbolsOf(colour));
}

// The symbols read back from the chart pages, square by square: no square has a neighbour,
// across, down or diagonally, of another thread whose symbol is of the same family, on charts of
// many close threads that touch each other everywhere.
TEST(PatternPdf, NoLookAlikeSymbolsSideBySide) {
    testpics::TempDir dir;
    for (const int threads : {30, 60, 76}) {
        const auto chart = readback::closeThreadsChart(120, 100, threads);
        const auto pdf = save(dir, chart, Paper::A4, pattern::Style::BlackWhite,
                              "close" + std::to_string(threads) + ".pdf");
        const auto layout = pattern::layoutGrid(Paper::A4, 120, 100);
        const auto pages = readback::words(pdf);
        const int front = frontPages(pages, layout.Pages.size());
        // Keyed by row and column of the whole chart, not of the page, so that squares on either
        // side of a page break are compared as neighbours too.
        std::map<std::pair<std::int64_t, std::int64_t>, std::string> symbolAt;
        for (const auto& page : layout.Pages) {
            for (const auto& w : pages[static_cast<std::size_t>(front + page.Number - 1)].Words) {
                const double gx = (w.x() - page.GridLeft) / layout.Square;
                const double gy = (w.y() - page.GridTop) / layout.Square;
                if (gx < 0 || gy < 0 || gx >= static_cast<double>(page.ShownColumns.Count) ||
                    gy >= static_cast<double>(page.ShownRows.Count))
                    continue;
                symbolAt[{page.ShownRows.First + static_cast<std::int64_t>(gy),
                          page.ShownColumns.First + static_cast<std::int64_t>(gx)}] = w.Text;
            }
        }
        // A square without a symbol would be passed over silently below, so the full 12000 are
        // required first.
        ASSERT_EQ(symbolAt.size(), 120u * 100u) << threads;
        std::set<std::string> used;
        int alike = 0;
        for (const auto& [at, symbol] : symbolAt) {
            used.insert(symbol);
            // Right, down-left, down and down-right are enough to meet each touching pair once.
            // The squares at (3,4) and (4,3), for example, are compared from (3,4) by the step {1,
            // -1}, and the other four directions would only repeat pairs.
            for (const auto& [dr, dc] : {std::pair{0, 1}, {1, -1}, {1, 0}, {1, 1}}) {
                const auto other = symbolAt.find({at.first + dr, at.second + dc});
                if (other == symbolAt.end() || other->second == symbol)
                    continue;
                const auto family = backend::familyOf(symbol);
                // Symbols for which familyOf gives ownFamily are left out: two of them share that
                // value without counting as alike.
                alike += family != backend::ownFamily && family == backend::familyOf(other->second)
                             ? 1
                             : 0;
            }
        }
        // Shows that all the threads reached the pages, each with a symbol of its own. With fewer
        // in use the chart would be an easier case than the one meant.
        EXPECT_EQ(used.size(), static_cast<std::size_t>(threads));
        EXPECT_EQ(alike, 0) << threads << " threads";
    }
}

// The heavy lines over black (310) squares: light where both sides are black, so a dark
// background keeps its landmarks; black over light fills, and everywhere in black and white.
TEST(PatternPdf, TenLinesShowOnDarkFills) {
    testpics::TempDir dir;
    backend::ProcessedImage chart;
    chart.Width = 30;
    chart.Height = 30;
    const backend::DMCColor* b310 = nullptr;
    const backend::DMCColor* blanc = nullptr;
    // Taken by reference, because the pointers set here are used after the loop. With a copy they
    // would point to a variable that is gone.
    for (const auto& c : backend::dmcPalette) {
        if (c.ID == "310")
            b310 = &c;
        if (c.ID == "BLANC")
            blanc = &c;
    }
    ASSERT_TRUE(b310 && blanc);
    // Black on the left half, white on the right.
    for (int r = 0; r < 30; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 30; ++c)
            row.emplace_back(c < 15 ? b310->Hex : blanc->Hex);
        chart.Pixels.push_back(row);
    }
    chart.DMCList = {*blanc, *b310};
    const auto layout = pattern::layoutGrid(Paper::A4, 30, 30);
    // With a single page, the tenth and twentieth lines can be found by counting squares from this
    // page's grid corner.
    ASSERT_EQ(layout.Pages.size(), 1u);
    const auto& page = layout.Pages[0];
    constexpr int dpi = 150;
    // Layout positions are in points, 72 to the inch, so at 150 dpi one point is about 2.08
    // pixels.
    const double pixel = dpi / 72.0;
    struct row {
        pattern::Style Look;
        bool LightOverBlack;
    } rows[] = {{pattern::Style::Color, true}, {pattern::Style::BlackWhite, false}};
    for (const auto& r : rows) {
        // Both looks are saved under the default name, so each file has to be rendered before the
        // next turn of the loop.
        const auto pdf = save(dir, chart, Paper::A4, r.Look);
        int width = 0, height = 0;
        const auto rgb = readback::render(pdf, readback::pageCount(pdf), dpi, width, height);
        ASSERT_FALSE(rgb.empty());
        // Takes a position in points from the page's top-left and returns the red sample of the
        // pixel there, from 0 for black to 255 for white. One channel is enough for black, white
        // and grey.
        const auto level = [&](double x, double y) {
            const auto px = static_cast<std::size_t>(x * pixel);
            const auto py = static_cast<std::size_t>(y * pixel);
            return rgb[(py * static_cast<std::size_t>(width) + px) * 3];
        };
        // Along the tenth column's line, halfway down a square, through the black half and the
        // white half of the chart (row 5 and row 25 cross it likewise).
        const double x10 = page.GridLeft + 10 * layout.Square;
        const double x20 = page.GridLeft + 20 * layout.Square;
        // None of these rows begins at a multiple of ten, and 0.3 of a square further down the
        // sample is clear of the horizontal lines too. It therefore meets only the vertical line
        // under test.
        for (const int squareRow : {3, 6, 17}) {
            const double y = page.GridTop + (squareRow + 0.3) * layout.Square;
            if (r.LightOverBlack) {
                EXPECT_GT(level(x10, y), 200) << "a light line over 310, row " << squareRow;
                // Near the square's corner, clear of its symbol.
                EXPECT_LT(level(x10 - 0.12 * layout.Square,
                                page.GridTop + (squareRow + 0.12) * layout.Square),
                          60)
                    << "the fill beside it is black";
            } else {
                EXPECT_LT(level(x10, y), 80) << "black in black and white, row " << squareRow;
            }
            EXPECT_LT(level(x20, y), 80) << "black over white, row " << squareRow;
        }
    }
}

// The key's last rows are kept off a page of their own by closing the rows up a little: no key
// page holds a single line, or the closing note alone.
TEST(PatternPdf, NoKeyPageForALastFewRows) {
    testpics::TempDir dir;
    std::set<int> frontCounts;
    // The layout depends on the paper and the chart's size, not on the number of threads, so one
    // serves for the whole loop.
    const auto layout = pattern::layoutGrid(Paper::A4, 90, 60);
    for (int threads = 12; threads <= 40; threads += 2) {
        const auto chart = readback::generatedChart(90, 60, threads);
        const auto pdf = save(dir, chart, Paper::A4, pattern::Style::Color,
                              "key" + std::to_string(threads) + ".pdf");
        const auto pages = readback::words(pdf);
        const int front = frontPages(pages, layout.Pages.size());
        frontCounts.insert(front);
        std::size_t listed = 0;
        for (int p = 0; p < front; ++p) {
            const auto lines = readback::keyLines({pages[static_cast<std::size_t>(p)]});
            listed += lines.size();
            // The cover is exempt. On a continuation page, a count of 0 would be the closing note
            // by itself and 1 a lone last thread.
            if (p > 0) {
                EXPECT_GE(lines.size(), 2u) << threads << " threads, key page " << p + 1;
            }
        }
        // Splitting the key between pages must neither lose a line nor print one twice.
        EXPECT_EQ(listed, static_cast<std::size_t>(threads));
    }
    // Guards the loop itself: if all the keys fitted on the cover, the check on continuation pages
    // would never run and the test would pass without proving anything.
    EXPECT_EQ(frontCounts, (std::set<int>{1, 2})) << "the range crosses a page turn";
}

TEST(PatternPdf, OneEmbeddedFontAndTheSameBytesEveryTime) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(90, 70, 30);
    const auto a = save(dir, chart, Paper::A4, pattern::Style::Color, "a.pdf");
    const auto b = save(dir, chart, Paper::A4, pattern::Style::Color, "b.pdf");
    // Anything that differs between two writes, such as a random identifier or the output's own
    // name, would show here.
    EXPECT_EQ(testpics::readFile(a), testpics::readFile(b));
    const std::string fonts = readback::run("pdffonts " + readback::quoted(a));
    // An embedded subset is listed with a tag of six capitals and a plus sign before the font's
    // name. The leading newline ties the match to the start of a line, and group 2 is the name
    // without its tag.
    static const std::regex fontRe(R"(\n([A-Z]{6})\+(\S+)\s)");
    int count = 0;
    for (std::sregex_iterator it(fonts.begin(), fonts.end(), fontRe), end; it != end; ++it) {
        EXPECT_EQ((*it)[2].str(), "DejaVuSans") << fonts;
        ++count;
    }
    EXPECT_GE(count, 1) << fonts;
    // pdffonts prints yes or no for embedding, for subsetting and for the Unicode map, so one "no"
    // in any of these columns fails. Reading the symbols back as text depends on the Unicode map.
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every font embedded\n" << fonts;
}

TEST(PatternPdf, FailedWriteKeepsTheExistingFile) {
    testpics::TempDir dir;
    const std::string target = dir.file("keep.pdf");
    {
        std::FILE* f = std::fopen(target.c_str(), "wb");
        std::fputs("the stitcher's earlier pattern", f);
        std::fclose(f);
    }
    // A file-size limit makes the write fail part-way, as a full disk would.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write return an error, and SavePattern gets the chance to report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        pattern::PatternOptions options;
        const auto saved =
            pattern::SavePattern(target, readback::generatedChart(200, 300, 40), options);
        // _exit leaves at once: no destructors run, so the child's copy of `dir` does nothing to
        // the directory, and output buffered before the fork is not written twice. The status is 0
        // only when saving failed with the expected message.
        _exit(!saved && saved.error().Message.starts_with("write " + target + ": ") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Both halves are needed: a child killed by a signal has no exit status to trust, so WIFEXITED
    // comes first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto kept = testpics::readFile(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the stitcher's earlier pattern");
    std::size_t files = 0;
    // The earlier pattern is the only file put here, so a second entry would be something the
    // failed save left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file left";

    // A folder that does not exist: the open error, nothing made.
    const auto missing = dir.file("no/such/folder/p.pdf");
    const auto saved =
        pattern::SavePattern(missing, readback::generatedChart(5, 5, 3), pattern::PatternOptions{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message, "open " + missing + ": No such file or directory");

    // A default chart has no squares at all. It is refused with a message of its own that names no
    // path, unlike the open and write errors above.
    backend::ProcessedImage empty;
    EXPECT_EQ(pattern::SavePattern(target, empty, {}).error().Message,
              "pattern: the chart is empty");
}

}  // namespace
