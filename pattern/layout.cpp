/*
 * Splits a chart into page-sized runs of columns and rows and places each page's grid on the
 * sheet. layoutGrid works out how many squares fit, has splitSpans cut both directions, then pairs
 * every row run with every column run. Own spans cover each stitch once; shown spans add the
 * overlap.
 */
#include "layout.hpp"

#include <algorithm>
#include <cmath>

namespace pattern {

namespace {

Span shown(const Span& own) {
    if (own.First == 0)
        return own;
    // {56, 44} becomes {54, 46}: the start moves back and the end stays.
    return {own.First - overlapStitches, own.Count + overlapStitches};
}

}  // namespace

std::vector<Span> splitSpans(std::int64_t total, std::int64_t capacity) {
    std::vector<Span> spans;
    std::int64_t first = 0;
    while (first < total) {
        // Later runs leave room for the repeats: 130 stitches at capacity 56 give {0, 56}, {56,
        // 54}, {110, 20}. With no room left after the overlap, `first` would never advance.
        const std::int64_t room = first == 0 ? capacity : capacity - overlapStitches;
        const std::int64_t count = std::min(room, total - first);
        spans.push_back({first, count});
        first += count;
    }
    return spans;
}

GridLayout layoutGrid(Paper paper, std::int64_t width, std::int64_t height) {
    GridLayout layout;
    layout.Sheet = paperSize(paper);
    const double areaLeft = pageMargin + rowBand;
    const double areaTop = pageMargin + columnBand;
    const double areaWidth = layout.Sheet.Width - 2 * areaLeft;
    const double areaHeight = layout.Sheet.Height - 2 * areaTop - footerHeight;
    // A hair of tolerance so that a sheet holding exactly n squares is not rounded down.
    layout.ColumnsPerPage = static_cast<std::int64_t>(std::floor(areaWidth / squareSize + 1e-9));
    layout.RowsPerPage = static_cast<std::int64_t>(std::floor(areaHeight / squareSize + 1e-9));
    layout.ColumnSpans = splitSpans(width, layout.ColumnsPerPage);
    layout.RowSpans = splitSpans(height, layout.RowsPerPage);
    int number = 0;
    for (const Span& rows : layout.RowSpans) {
        for (const Span& columns : layout.ColumnSpans) {
            GridPage page;
            page.Number = ++number;
            page.Columns = columns;
            page.Rows = rows;
            page.ShownColumns = shown(columns);
            page.ShownRows = shown(rows);
            // Centred across, so that a narrow last page sits in the middle of its sheet.
            page.GridLeft =
                areaLeft +
                (areaWidth - static_cast<double>(page.ShownColumns.Count) * squareSize) / 2;
            page.GridTop = areaTop;
            layout.Pages.push_back(page);
        }
    }
    return layout;
}

}  // namespace pattern
