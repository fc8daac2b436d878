#pragma once
// Where the chart goes on paper: one square size and one sheet direction for every chart page,
// the even split of the chart over the fewest pages, and the bands around each page's grid.
// Plain arithmetic in PDF points; any thread.

#include <cstdint>
#include <vector>

#include "pattern/paper.hpp"

namespace pattern {

inline constexpr double pointsPerMm = 72.0 / 25.4;

// 3 mm squares: large enough for a symbol to be read at arm's length, small enough that a
// 200-stitch-wide chart takes four A4 pages across. They shrink, down to 2.5 mm, only where that
// saves a page.
inline constexpr double squareSize = 3.0 * pointsPerMm;
inline constexpr double smallestSquare = 2.5 * pointsPerMm;
// A chart that fits one page at 3 mm takes larger squares, up to 6 mm, so that it fills the page
// rather than a corner of it.
inline constexpr double largestSquare = 6.0 * pointsPerMm;
// Most printers cannot print the outer 5 mm; 12 mm keeps the numbers clear of a binder's holes.
inline constexpr double pageMargin = 12.0 * pointsPerMm;
// Above and below the grid: the column numbers next to it, the centre arrow outside them.
inline constexpr double columnBand = 6.0 * pointsPerMm;
// Left and right of the grid: row numbers up to four digits, the centre arrow outside them.
inline constexpr double rowBand = 9.0 * pointsPerMm;
inline constexpr double footerHeight = 6.0 * pointsPerMm;
// Columns (rows) of the page to the left (above) repeated, shaded, at the start of the next.
inline constexpr std::int64_t overlapStitches = 2;

// A run of columns or rows, zero-based.
struct Span {
    std::int64_t First = 0;
    std::int64_t Count = 0;
    std::int64_t end() const { return First + Count; }
};

struct GridPage {
    int Number = 0;       // 1-based, in reading order
    Span Columns;         // the columns this page brings
    Span Rows;            // the rows this page brings
    Span ShownColumns;    // Columns plus the repeated ones of the page to the left
    Span ShownRows;       // Rows plus the repeated ones of the page above
    double GridLeft = 0;  // top-left corner of the first shown square, points from the top-left
    double GridTop = 0;
};

struct GridLayout {
    PaperSize Sheet;         // the chart pages' sheet, turned when Landscape
    bool Landscape = false;  // the cover and the key stay upright whatever this says
    double Square = squareSize;
    std::int64_t ColumnsPerPage = 0;  // shown squares that fit across
    std::int64_t RowsPerPage = 0;
    std::vector<Span> ColumnSpans;  // own columns of each page column, left to right
    std::vector<Span> RowSpans;     // own rows of each page row, top to bottom
    std::vector<GridPage> Pages;    // left to right, then top to bottom
};

// The pages of a `width` x `height` chart (both at least 1) on `paper`: the fewest pages with
// squares of 2.5 to 3 mm, on the sheet upright, or turned when that saves a page; with that many
// pages, the largest squares that fit, up to 3 mm, or up to 6 mm on a chart of one page. Columns
// and rows are shared out evenly.
GridLayout layoutGrid(Paper paper, std::int64_t width, std::int64_t height);

// The least number of chart pages any layout can give: 2.5 mm squares, the better direction.
std::size_t leastGridPages(Paper paper, std::int64_t width, std::int64_t height);

// How many pages `total` stitches need at `capacity` shown stitches a page, every page after the
// first repeating `overlapStitches`. Capacity must exceed the overlap.
std::int64_t pagesFor(std::int64_t total, std::int64_t capacity);

// `total` stitches shared out over `pages` pages (at least 1) so that the pages' shown stitches
// (their own plus the `overlapStitches` repeated on every page after the first) differ by at
// most one, the larger ones first.
std::vector<Span> splitSpans(std::int64_t total, std::int64_t pages);

}  // namespace pattern
