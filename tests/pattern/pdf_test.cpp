// The written PDF, read back with poppler as a viewer or a printer would see it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/pattern.hpp"
#include "pattern/symbols.hpp"
#include "pictures.hpp"
#include "readback.hpp"

namespace {

using pattern::Paper;

std::string save(const testpics::TempDir& dir, const backend::ProcessedImage& chart,
                 Paper paper = Paper::A4, pattern::Style style = pattern::Style::Color,
                 const std::string& name = "chart.pdf") {
    pattern::PatternOptions options;
    options.Title = "garden.jpg";
    options.Sheet = paper;
    options.Look = style;
    const std::string path = dir.file(name);
    const auto saved = pattern::SavePattern(path, chart, options);
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().Message);
    return path;
}

// The number of pages before the chart pages: the cover and the key's continuations.
int frontPages(const std::vector<readback::Page>& pages, std::size_t gridPages) {
    return static_cast<int>(pages.size() - gridPages);
}

TEST(PatternPdf, PagesOnEveryPaper) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(200, 300, 40);
    const std::map<Paper, std::string> sizes = {{Paper::A4, "595.276 x 841.89 pts (A4)"},
                                                {Paper::A3, "841.89 x 1190.55 pts (A3)"},
                                                {Paper::Letter, "612 x 792 pts (letter)"}};
    for (const auto& [paper, size] : sizes) {
        const auto pdf = save(dir, chart, paper);
        const std::string info = readback::run("pdfinfo -l 99 " + readback::quoted(pdf));
        const auto layout = pattern::layoutGrid(paper, 200, 300);
        const int pages = readback::pageCount(pdf);
        // Every page is the chosen sheet, portrait.
        int sheets = 0;
        for (std::size_t at = info.find(size); at != std::string::npos;
             at = info.find(size, at + 1))
            ++sheets;
        EXPECT_EQ(sheets, pages) << info;
        // A cover, the key's continuation when 40 lines do not fit, then the chart pages.
        const int front = pages - static_cast<int>(layout.Pages.size());
        EXPECT_GE(front, 1);
        EXPECT_LE(front, 2);
        EXPECT_EQ(readback::pageText(pdf, 2).find("Thread key (continued)") != std::string::npos,
                  front == 2);
        const std::string first = readback::pageText(pdf, front + 1);
        EXPECT_NE(first.find("Chart page 1 of " + std::to_string(layout.Pages.size())),
                  std::string::npos);
    }
}

TEST(PatternPdf, KeyListsEveryThreadOnceAndTheSymbolsMatchTheSquares) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(200, 300, 40);
    const auto pdf = save(dir, chart);
    const auto key = pattern::buildKey(chart);
    const auto layout = pattern::layoutGrid(Paper::A4, 200, 300);
    const auto pages = readback::words(pdf);
    const int front = frontPages(pages, layout.Pages.size());

    const auto lines =
        readback::keyLines(std::vector<readback::Page>(pages.begin(), pages.begin() + front));
    ASSERT_EQ(lines.size(), key.Threads.size());
    std::map<std::string, std::string> symbolOf;  // code -> symbol
    std::int64_t total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Code, key.Threads[i].Code);  // catalogue order, each once
        EXPECT_EQ(lines[i].Stitches, key.Threads[i].Stitches);
        EXPECT_EQ(lines[i].Skeins, pattern::skeinsFor(lines[i].Stitches));
        EXPECT_TRUE(symbolOf.emplace(lines[i].Code, lines[i].Symbol).second);
        total += lines[i].Stitches;
    }
    EXPECT_EQ(total, 200 * 300);
    std::set<std::string> distinct;
    for (const auto& [code, symbol] : symbolOf)
        distinct.insert(symbol);
    EXPECT_EQ(distinct.size(), symbolOf.size());

    // Every shown square holds exactly one symbol, the key's symbol for its thread.
    for (const auto& page : layout.Pages) {
        const auto& words = pages[static_cast<std::size_t>(front + page.Number - 1)].Words;
        std::map<std::pair<std::int64_t, std::int64_t>, std::string> found;
        std::vector<readback::Word> symbols;
        for (const auto& w : words)
            for (const auto& c : readback::characters(w))
                symbols.push_back(c);
        for (const auto& w : symbols) {
            const double gx = (w.x() - page.GridLeft) / pattern::squareSize;
            const double gy = (w.y() - page.GridTop) / pattern::squareSize;
            if (gx < 0 || gy < 0 || gx >= static_cast<double>(page.ShownColumns.Count) ||
                gy >= static_cast<double>(page.ShownRows.Count))
                continue;
            const auto at = std::make_pair(page.ShownRows.First + static_cast<std::int64_t>(gy),
                                           page.ShownColumns.First + static_cast<std::int64_t>(gx));
            EXPECT_TRUE(found.emplace(at, w.Text).second)
                << "two symbols in one square on page " << page.Number;
        }
        ASSERT_EQ(found.size(),
                  static_cast<std::size_t>(page.ShownColumns.Count * page.ShownRows.Count))
            << "page " << page.Number;
        for (const auto& [at, symbol] : found) {
            const auto& thread =
                key.Threads[key.Cells[static_cast<std::size_t>(at.first * 200 + at.second)]];
            ASSERT_EQ(symbol, symbolOf[thread.Code])
                << "row " << at.first + 1 << " column " << at.second + 1;
        }
    }
}

TEST(PatternPdf, FootersAndPageMapCoverEveryColumnAndRowOnce) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(130, 190, 12);
    const auto pdf = save(dir, chart, Paper::Letter);
    const auto layout = pattern::layoutGrid(Paper::Letter, 130, 190);
    const int front = readback::pageCount(pdf) - static_cast<int>(layout.Pages.size());
    static const std::regex footRe(
        R"(Chart page (\d+) of (\d+) · columns (\d+)(?:–(\d+))?, rows (\d+)(?:–(\d+))?)");
    std::vector<int> covered(130 * 190, 0);
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        const std::string text = readback::pageText(pdf, front + static_cast<int>(i) + 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, footRe)) << text.substr(text.size() - 200);
        EXPECT_EQ(std::stoul(m[1]), i + 1);
        EXPECT_EQ(std::stoul(m[2]), layout.Pages.size());
        const int c0 = std::stoi(m[3]), c1 = m[4].matched ? std::stoi(m[4]) : c0;
        const int r0 = std::stoi(m[5]), r1 = m[6].matched ? std::stoi(m[6]) : r0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++covered[static_cast<std::size_t>((r - 1) * 130 + c - 1)];
    }
    for (int n : covered)
        ASSERT_EQ(n, 1);

    // The cover's page map: every page number and every column and row range, which the
    // footers' ranges are.
    const auto pages = readback::words(pdf);
    const auto& cover = pages[0].Words;
    std::multiset<std::string> coverWords;
    for (const auto& w : cover)
        coverWords.insert(w.Text);
    for (const auto& page : layout.Pages)
        EXPECT_TRUE(coverWords.contains(std::to_string(page.Number)));
    for (const auto& spans : {layout.ColumnSpans, layout.RowSpans}) {
        std::int64_t next = 0;
        for (const auto& span : spans) {
            EXPECT_EQ(span.First, next);
            next = span.end();
            const std::string range =
                std::to_string(span.First + 1) + "–" + std::to_string(span.end());
            EXPECT_TRUE(coverWords.contains(range)) << range;
        }
    }
}

TEST(PatternPdf, CoverGivesSizeAndFinishedSizes) {
    testpics::TempDir dir;
    const auto pdf = save(dir, readback::generatedChart(200, 300, 40));
    const std::string cover = readback::pageText(pdf, 1);
    for (const char* expected :
         {"garden.jpg", "200 × 300 stitches", "40 threads",
          // 200 / 11 = 18.18 in, 300 / 11 = 27.27 in
          "11-count Aida", "46.2 × 69.3 cm", "18.2 × 27.3 in", "14-count Aida", "36.3 × 54.4 cm",
          "14.3 × 21.4 in", "16-count Aida", "31.8 × 47.6 cm", "12.5 × 18.8 in", "18-count Aida",
          "28.2 × 42.3 cm", "11.1 × 16.7 in", "28-count evenweave over two", "Thread key"})
        EXPECT_NE(cover.find(expected), std::string::npos) << expected;
}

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
    const auto lines = readback::keyLines({pages[0]});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Code, std::string(backend::dmcPalette[0].ID));
    EXPECT_EQ(lines[0].Stitches, 1);
    EXPECT_EQ(lines[0].Skeins, 1);
    EXPECT_EQ(lines[0].Symbol, pattern::symbolList()[0]);
    EXPECT_NE(readback::pageText(pdf, 2).find("Chart page 1 of 1 · columns 1, rows 1"),
              std::string::npos);
    EXPECT_NE(readback::pageText(pdf, 1).find("1 × 1 stitches"), std::string::npos);
}

// Share of sampled pixels whose red, green and blue differ by more than a few levels.
double colouredShare(const std::vector<std::uint8_t>& rgb) {
    std::size_t coloured = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (std::max({r, g, b}) - std::min({r, g, b}) > 6)
            ++coloured;
    }
    return static_cast<double>(coloured) / static_cast<double>(rgb.size() / 3);
}

TEST(PatternPdf, BlackAndWhiteChartPagesHaveNoColour) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(120, 90, 24);
    const auto bw = save(dir, chart, Paper::A4, pattern::Style::BlackWhite, "bw.pdf");
    const auto colour = save(dir, chart, Paper::A4, pattern::Style::Color, "colour.pdf");
    const auto layout = pattern::layoutGrid(Paper::A4, 120, 90);
    ASSERT_EQ(readback::pageCount(bw), readback::pageCount(colour));
    const int front = readback::pageCount(bw) - static_cast<int>(layout.Pages.size());
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        int width = 0, height = 0;
        const int number = front + static_cast<int>(i) + 1;
        EXPECT_EQ(colouredShare(readback::render(bw, number, 30, width, height)), 0.0)
            << "page " << number;
        EXPECT_GT(colouredShare(readback::render(colour, number, 30, width, height)), 0.0)
            << "page " << number;
    }
    // The same symbols in both: only the fills differ.
    const auto symbolsOf = [&](const std::string& pdf) {
        std::multiset<std::string> all;
        const auto pages = readback::words(pdf);
        for (const auto& w : pages[static_cast<std::size_t>(front)].Words)
            for (const auto& c : readback::characters(w))
                all.insert(c.Text);
        return all;
    };
    EXPECT_EQ(symbolsOf(bw), symbolsOf(colour));
}

TEST(PatternPdf, OneEmbeddedFontAndTheSameBytesEveryTime) {
    testpics::TempDir dir;
    const auto chart = readback::generatedChart(90, 70, 30);
    const auto a = save(dir, chart, Paper::A4, pattern::Style::Color, "a.pdf");
    const auto b = save(dir, chart, Paper::A4, pattern::Style::Color, "b.pdf");
    EXPECT_EQ(testpics::readFile(a), testpics::readFile(b));
    const std::string fonts = readback::run("pdffonts " + readback::quoted(a));
    static const std::regex fontRe(R"(\n([A-Z]{6})\+(\S+)\s)");
    int count = 0;
    for (std::sregex_iterator it(fonts.begin(), fonts.end(), fontRe), end; it != end; ++it) {
        EXPECT_EQ((*it)[2].str(), "DejaVuSans") << fonts;
        ++count;
    }
    EXPECT_GE(count, 1) << fonts;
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
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        pattern::PatternOptions options;
        const auto saved =
            pattern::SavePattern(target, readback::generatedChart(200, 300, 40), options);
        _exit(!saved && saved.error().Message.starts_with("write " + target + ": ") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto kept = testpics::readFile(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the stitcher's earlier pattern");
    std::size_t files = 0;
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

    backend::ProcessedImage empty;
    EXPECT_EQ(pattern::SavePattern(target, empty, {}).error().Message,
              "pattern: the chart is empty");
}

}  // namespace
