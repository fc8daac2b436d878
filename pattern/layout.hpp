#pragma once
// Where the chart goes on paper: one square size on every page, the split of the chart into
// pages, and the bands around each page's grid. Plain arithmetic in PDF points; any thread.

#include <cstdint>
#include <vector>

#include "paper.hpp"

namespace pattern {

inline constexpr double pointsPerMm = 72.0 / 25.4;

// 3 mm squares: large enough for a symbol to be read at arm's length, small enough that a
// 200-stitch-wide chart takes four A4 pages across.
inline constexpr double squareSize = 3.0 * pointsPerMm;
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
    PaperSize Sheet;
    std::int64_t ColumnsPerPage = 0;  // shown squares that fit across
    std::int64_t RowsPerPage = 0;
    std::vector<Span> ColumnSpans;  // own columns of each page column, left to right
    std::vector<Span> RowSpans;     // own rows of each page row, top to bottom
    std::vector<GridPage> Pages;    // left to right, then top to bottom
};

// The pages of a `width` x `height` chart (both at least 1) on `paper`.
GridLayout layoutGrid(Paper paper, std::int64_t width, std::int64_t height);

// `total` stitches cut into runs of `capacity` shown stitches each, every run after the first
// starting with `overlapStitches` repeated ones. Capacity must exceed the overlap.
std::vector<Span> splitSpans(std::int64_t total, std::int64_t capacity);

}  // namespace pattern
