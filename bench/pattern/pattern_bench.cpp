// How the printed pattern serves a stitcher, on real photos and on a table of chart sizes:
//
//   pattern_bench PHOTO...
//
// For every photo at 80 and 150 stitches with 24, 50 and 100 threads (the full range, matched
// perceptually, as the window's "Full DMC" makes them): the squares that have a neighbour of
// another thread whose symbol is of the same family (a turned or mirrored twin), with the
// symbols given out by stitches alone in the list's former order beside the symbols the pattern
// gives; the threads of more than one stitch in a hundred given a symbol that reads as lines,
// before and after; and the chart pages on A4 beside the least possible. Then, for chart sizes from
// 10 x 10 to 200 x 300 on A4, A3 and US Letter, the pages the layout takes beside the least
// possible with 2.5 mm squares, either way up, and a two-stitch overlap. Targets are printed
// beside.
#include <cstdio>
#include <string>
#include <vector>

#include "export/text_chart.hpp"
#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "symbols/assignment.hpp"
#include "symbols/symbol_set.hpp"

namespace {

// The symbol list as it was before families: plainest first, by stitches alone.
const char* const formerOrder[] = {
    "/", "+", "\\", "|", "=", "○", "□", "△", "X", "◇", "▽", "#", "●", "■", "▲", "◆", "▼", "★", "☆",
    "◀", "▶", "◁",  "▷", "◐", "◑", "◒", "◓", "◧", "◨", "◩", "◪", "▣", "◈", "◉", "⊕", "⊗", "⊞", "⊠",
    "⊟", "⊖", "⊘",  "♠", "♣", "♥", "♤", "♧", "♡", "✱", "%", "&", "@", "?", "!", "$", "<", ">", "^",
    "~", "÷", "±",  "§", "¶", "∞", "√", "£", "€", "←", "↑", "→", "↓", "↔", "↕", "↖", "↗", "↘", "↙",
    "A", "B", "C",  "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "R", "S", "T", "U", "V",
    "W", "Y", "Z",  "3", "4", "7", "a", "b", "d", "e", "f", "h", "k", "m", "n", "r", "y", "α", "β",
    "δ", "λ", "μ",  "π", "σ", "Ω", "Φ", "Ψ", "Γ", "Σ", "Ж", "Я", "Ш", "Д", "Ю", "И", "Б"};

pattern::Key byStitchesAlone(pattern::Key key) {
    std::vector<std::int64_t> stitches;
    for (const auto& thread : key.Threads)
        stitches.push_back(thread.Stitches);
    const auto rank = backend::rankByStitches(stitches);
    constexpr std::size_t listed = sizeof formerOrder / sizeof formerOrder[0];
    for (std::size_t i = 0; i < key.Threads.size(); ++i)
        key.Threads[i].Symbol =
            rank[i] < listed ? formerOrder[rank[i]] : backend::symbolForRank(rank[i]);
    return key;
}

// The threads with more than one stitch in a hundred whose symbol reads as lines (| ! = #): the
// fields that would look like more grid lines.
std::int64_t linesOnFields(const pattern::Key& key) {
    std::int64_t total = 0, fields = 0;
    for (const auto& thread : key.Threads)
        total += thread.Stitches;
    for (const auto& thread : key.Threads) {
        if (thread.Stitches * 100 > total &&
            backend::readsAsLines(backend::familyOf(thread.Symbol)))
            ++fields;
    }
    return fields;
}

std::string name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

void photos(int count, char** paths) {
    std::printf(
        "Look-alike neighbours: squares beside a square of another thread whose symbol is "
        "of the same family\n(%zu families; target 0 wherever a chart has fewer threads "
        "than families). Pages: chart pages on A4 / least possible.\n\n",
        backend::familyCount());
    std::printf("%-18s %6s %8s %8s %10s %10s %12s %12s\n", "photo", "width", "limit", "threads",
                "before", "after", "pages/least", "lines b/a");
    std::int64_t missed = 0;
    std::int64_t extraPages = 0;
    std::int64_t lineFields = 0;
    for (int i = 0; i < count; ++i) {
        for (const std::int64_t width : {80, 150}) {
            for (const std::int64_t limit : {24, 50, 100}) {
                const backend::ChartOptions options{backend::ThreadRange::Full,
                                                    backend::Matching::Perceptual, false};
                const auto chart = backend::ProcessImageWith(paths[i], width, limit, options);
                if (!chart) {
                    std::printf("%s: %s\n", paths[i], chart.error().Message.c_str());
                    continue;
                }
                const auto key = pattern::buildKey(*chart);
                const std::int64_t before = pattern::lookAlikeNeighbours(byStitchesAlone(key));
                const std::int64_t after = pattern::lookAlikeNeighbours(key);
                const auto layout = pattern::layoutGrid(pattern::Paper::A4, key.Width, key.Height);
                const std::size_t least =
                    pattern::leastGridPages(pattern::Paper::A4, key.Width, key.Height);
                if (key.Threads.size() < backend::familyCount())
                    missed += after;
                extraPages += static_cast<std::int64_t>(layout.Pages.size() - least);
                const std::int64_t linesAfter = linesOnFields(key);
                lineFields += linesAfter;
                std::printf("%-18s %6lld %8lld %8zu %10lld %10lld %8zu/%-3zu %8lld/%lld\n",
                            name(paths[i]).c_str(), static_cast<long long>(width),
                            static_cast<long long>(limit), key.Threads.size(),
                            static_cast<long long>(before), static_cast<long long>(after),
                            layout.Pages.size(), least,
                            static_cast<long long>(linesOnFields(byStitchesAlone(key))),
                            static_cast<long long>(linesAfter));
            }
        }
    }
    std::printf(
        "\nlook-alike squares on charts with fewer threads than families: %lld "
        "(target 0)\npages above the least possible: %lld (target 0)\nthreads of more than 1%% "
        "of the stitches with | ! = or #: %lld (target 0)\n\n",
        static_cast<long long>(missed), static_cast<long long>(extraPages),
        static_cast<long long>(lineFields));
}

// The pages of the former layout: 3 mm squares on an upright sheet, cut from the top-left.
std::size_t uprightThreeMm(pattern::Paper paper, std::int64_t w, std::int64_t h) {
    const pattern::PaperSize sheet = pattern::paperSize(paper);
    const double across = sheet.Width - 2 * (pattern::pageMargin + pattern::rowBand);
    const double down =
        sheet.Height - 2 * (pattern::pageMargin + pattern::columnBand) - pattern::footerHeight;
    const auto fit = [](double room) {
        return static_cast<std::int64_t>(room / pattern::squareSize + 1e-9);
    };
    return static_cast<std::size_t>(pattern::pagesFor(w, fit(across)) *
                                    pattern::pagesFor(h, fit(down)));
}

void sizes() {
    std::printf(
        "Chart pages for sizes from 10 x 10 to 200 x 300: 3 mm upright as before > "
        "layout / least possible, square mm, u(pright) or l(andscape)\n");
    const std::pair<std::int64_t, std::int64_t> charts[] = {
        {10, 10},  {40, 60},   {60, 89},   {80, 80},   {100, 150}, {120, 90},
        {150, 93}, {150, 150}, {150, 225}, {200, 200}, {200, 300}, {300, 200}};
    const std::pair<pattern::Paper, const char*> papers[] = {
        {pattern::Paper::A4, "A4"}, {pattern::Paper::A3, "A3"}, {pattern::Paper::Letter, "Letter"}};
    std::printf("%-10s", "size");
    for (const auto& [paper, label] : papers)
        std::printf(" %22s", label);
    std::printf("\n");
    int above = 0;
    for (const auto& [w, h] : charts) {
        std::printf("%-10s", (std::to_string(w) + "x" + std::to_string(h)).c_str());
        for (const auto& [paper, label] : papers) {
            const auto layout = pattern::layoutGrid(paper, w, h);
            const std::size_t least = pattern::leastGridPages(paper, w, h);
            above += layout.Pages.size() > least ? 1 : 0;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%zu > %zu/%zu %.1f %c", uprightThreeMm(paper, w, h),
                          layout.Pages.size(), least, layout.Square / pattern::pointsPerMm,
                          layout.Landscape ? 'l' : 'u');
            std::printf(" %22s", cell);
        }
        std::printf("\n");
    }
    std::printf("sizes taking more pages than the least possible: %d (target 0)\n", above);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        photos(argc - 1, argv + 1);
    sizes();
    return 0;
}
