#include "pattern/layout.hpp"

#include <algorithm>
#include <cmath>

namespace pattern {

namespace {

Span shown(const Span& own) {
    if (own.First == 0)
        return own;
    return {own.First - overlapStitches, own.Count + overlapStitches};
}

// The room for the grid on a sheet, inside the margins and the bands of numbers and arrows.
struct area {
    double Left, Top, Width, Height;
};

area gridArea(const PaperSize& sheet) {
    const double left = pageMargin + rowBand;
    const double top = pageMargin + columnBand;
    return {left, top, sheet.Width - 2 * left, sheet.Height - 2 * top - footerHeight};
}

std::int64_t capacity(double room, double square) {
    // A hair of tolerance so that a sheet holding exactly n squares is not rounded down.
    return static_cast<std::int64_t>(std::floor(room / square + 1e-9));
}

// The most shown stitches one of `pages` pages holds when `total` is shared out evenly.
std::int64_t widestShare(std::int64_t total, std::int64_t pages) {
    const std::int64_t shownTotal = total + overlapStitches * (pages - 1);
    return (shownTotal + pages - 1) / pages;
}

struct choice {
    bool Landscape = false;
    std::int64_t Across = 0, Down = 0;
    double Square = squareSize;
};

choice bestFor(const PaperSize& sheet, bool landscape, std::int64_t width, std::int64_t height) {
    const area room = gridArea(sheet);
    choice c;
    c.Landscape = landscape;
    c.Across = pagesFor(width, capacity(room.Width, smallestSquare));
    c.Down = pagesFor(height, capacity(room.Height, smallestSquare));
    // The largest square that still fits the widest page's columns and the tallest page's rows.
    const double largest = c.Across == 1 && c.Down == 1 ? largestSquare : squareSize;
    c.Square = std::min({largest, room.Width / static_cast<double>(widestShare(width, c.Across)),
                         room.Height / static_cast<double>(widestShare(height, c.Down))});
    return c;
}

PaperSize turned(const PaperSize& sheet, bool landscape) {
    return landscape ? PaperSize{sheet.Height, sheet.Width} : sheet;
}

}  // namespace

std::int64_t pagesFor(std::int64_t total, std::int64_t capacity) {
    if (total <= capacity)
        return 1;
    const std::int64_t more = capacity - overlapStitches;
    return 1 + (total - capacity + more - 1) / more;
}

std::vector<Span> splitSpans(std::int64_t total, std::int64_t pages) {
    const std::int64_t shownTotal = total + overlapStitches * (pages - 1);
    const std::int64_t base = shownTotal / pages;
    const std::int64_t larger = shownTotal % pages;
    std::vector<Span> spans;
    std::int64_t first = 0;
    for (std::int64_t i = 0; i < pages; ++i) {
        const std::int64_t shownCount = base + (i < larger ? 1 : 0);
        const std::int64_t own = i == 0 ? shownCount : shownCount - overlapStitches;
        spans.push_back({first, own});
        first += own;
    }
    return spans;
}

std::size_t leastGridPages(Paper paper, std::int64_t width, std::int64_t height) {
    const PaperSize sheet = paperSize(paper);
    std::size_t least = 0;
    for (const bool landscape : {false, true}) {
        const area room = gridArea(turned(sheet, landscape));
        const auto pages =
            static_cast<std::size_t>(pagesFor(width, capacity(room.Width, smallestSquare)) *
                                     pagesFor(height, capacity(room.Height, smallestSquare)));
        least = least == 0 ? pages : std::min(least, pages);
    }
    return least;
}

GridLayout layoutGrid(Paper paper, std::int64_t width, std::int64_t height) {
    const PaperSize sheet = paperSize(paper);
    const choice upright = bestFor(sheet, false, width, height);
    const choice across = bestFor(turned(sheet, true), true, width, height);
    const std::int64_t uprightPages = upright.Across * upright.Down;
    const std::int64_t acrossPages = across.Across * across.Down;
    // The sheet turns only when that saves a page: an upright sheet is what a stitcher expects.
    const bool turn = acrossPages < uprightPages;
    const choice& c = turn ? across : upright;

    GridLayout layout;
    layout.Landscape = c.Landscape;
    layout.Sheet = turned(sheet, c.Landscape);
    layout.Square = c.Square;
    const area room = gridArea(layout.Sheet);
    layout.ColumnsPerPage = capacity(room.Width, c.Square);
    layout.RowsPerPage = capacity(room.Height, c.Square);
    layout.ColumnSpans = splitSpans(width, c.Across);
    layout.RowSpans = splitSpans(height, c.Down);
    int number = 0;
    for (const Span& rows : layout.RowSpans) {
        for (const Span& columns : layout.ColumnSpans) {
            GridPage page;
            page.Number = ++number;
            page.Columns = columns;
            page.Rows = rows;
            page.ShownColumns = shown(columns);
            page.ShownRows = shown(rows);
            // Centred across, so that a narrow chart sits in the middle of its sheet.
            page.GridLeft =
                room.Left +
                (room.Width - static_cast<double>(page.ShownColumns.Count) * c.Square) / 2;
            page.GridTop = room.Top;
            layout.Pages.push_back(page);
        }
    }
    return layout;
}

}  // namespace pattern
