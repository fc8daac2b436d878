// The chart pages: squares, symbols, the counting grid, numbers, centre arrows and the foot.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "draw.hpp"

namespace pattern {

namespace {

constexpr double thinLine = 0.3;
constexpr double thickLine = 0.9;
constexpr double borderLine = 1.8;
constexpr double numberSize = 6.0;
constexpr double footSize = 7.5;
constexpr double arrowSize = 1.8 * pointsPerMm;

// Lines 0..count of a span, each at its global number, through `draw(number, offset)`.
template <class Draw>
void forEachLine(const Span& shown, double square, Draw&& draw) {
    for (std::int64_t n = shown.First; n <= shown.end(); ++n)
        draw(n, static_cast<double>(n - shown.First) * square);
}

// Over dark fills a black ten-line would vanish, so there it turns light; the chart's edge
// keeps its black and gains a light line inside it.
constexpr double lightLine = 0.92;
constexpr double lightEdge = 0.7;

// The stretches of one counting line, each as long as a square, in runs of one shade: the
// squares on both sides dark (or the one side, at the chart's edge) give a light run.
struct lineRuns {
    std::vector<double> Dark, Light;  // from, to along the line, in pairs
};

lineRuns runsAlong(const Document& doc, bool vertical, std::int64_t n, const Span& along,
                   double square) {
    const Key& key = *doc.Threads;
    const std::int64_t across = vertical ? key.Width : key.Height;
    lineRuns runs;
    const auto darkAt = [&](std::int64_t line, std::int64_t i) {
        const std::int64_t column = vertical ? line : i;
        const std::int64_t row = vertical ? i : line;
        const std::uint32_t cell = key.Cells[static_cast<std::size_t>(row * key.Width + column)];
        return cell != bareCell && key.Threads[cell].WhiteSymbol;  // bare fabric is light
    };
    bool previous = false;
    for (std::int64_t i = along.First; i < along.end(); ++i) {
        bool light = doc.Look == Style::Color;
        if (light && n > 0)
            light = darkAt(n - 1, i);
        if (light && n < across)
            light = darkAt(n, i);
        std::vector<double>& into = light ? runs.Light : runs.Dark;
        const double from = static_cast<double>(i - along.First) * square;
        if (i > along.First && light == previous)
            into.back() = from + square;
        else
            into.insert(into.end(), {from, from + square});
        previous = light;
    }
    return runs;
}

void gridLines(Document& doc, const GridPage& page) {
    cairo_t* cr = doc.Cr;
    const double square = doc.Layout->Square;
    const double left = page.GridLeft;
    const double top = page.GridTop;
    const double width = static_cast<double>(page.ShownColumns.Count) * square;
    const double height = static_cast<double>(page.ShownRows.Count) * square;
    const std::int64_t chartWidth = doc.Threads->Width;
    const std::int64_t chartHeight = doc.Threads->Height;
    // kind: 0 thin, 1 every tenth, 2 the chart's edge
    const auto kindOf = [](std::int64_t n, std::int64_t last) {
        if (n == 0 || n == last)
            return 2;
        return n % 10 == 0 ? 1 : 0;
    };
    const double widths[] = {thinLine, thickLine, borderLine};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    bool any = false;
    forEachLine(page.ShownColumns, square, [&](std::int64_t n, double x) {
        if (kindOf(n, chartWidth) == 0) {
            cairo_move_to(cr, left + x, top);
            cairo_line_to(cr, left + x, top + height);
            any = true;
        }
    });
    forEachLine(page.ShownRows, square, [&](std::int64_t n, double y) {
        if (kindOf(n, chartHeight) == 0) {
            cairo_move_to(cr, left, top + y);
            cairo_line_to(cr, left + width, top + y);
            any = true;
        }
    });
    if (any) {
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_set_line_width(cr, thinLine);
        cairo_stroke(cr);
    }
    // The heavy lines in two passes, black then light, so that the file holds two strokes a
    // kind however the fills alternate. The chart's edge stays black against the paper outside
    // it and takes a light edge on its inner side over dark squares instead.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int kind = 1; kind < 3; ++kind) {
        const bool edge = kind == 2;
        for (const bool lightPass : {false, true}) {
            bool drawn = false;
            // `inward`: the side of the chart the line's squares are on, for the light edge.
            const auto lay = [&](const std::vector<double>& spans, double fixed, bool vertical,
                                 double inward) {
                // Runs reach half a line's width past their squares, so that crossing lines
                // meet without a notch.
                const double reach = lightPass && edge ? 0 : widths[kind] / 2;
                const double at =
                    lightPass && edge ? fixed + inward * (borderLine + lightEdge) / 2 : fixed;
                for (std::size_t i = 0; i < spans.size(); i += 2) {
                    if (vertical) {
                        cairo_move_to(cr, at, top + spans[i] - reach);
                        cairo_line_to(cr, at, top + spans[i + 1] + reach);
                    } else {
                        cairo_move_to(cr, left + spans[i] - reach, at);
                        cairo_line_to(cr, left + spans[i + 1] + reach, at);
                    }
                    drawn = true;
                }
            };
            const auto pick = [&](const lineRuns& runs) {
                if (lightPass)
                    return runs.Light;
                if (!edge)
                    return runs.Dark;
                std::vector<double> all = runs.Dark;
                all.insert(all.end(), runs.Light.begin(), runs.Light.end());
                return all;
            };
            forEachLine(page.ShownColumns, square, [&](std::int64_t n, double x) {
                if (kindOf(n, chartWidth) != kind)
                    return;
                lay(pick(runsAlong(doc, true, n, page.ShownRows, square)), left + x, true,
                    n == 0 ? 1 : -1);
            });
            forEachLine(page.ShownRows, square, [&](std::int64_t n, double y) {
                if (kindOf(n, chartHeight) != kind)
                    return;
                lay(pick(runsAlong(doc, false, n, page.ShownColumns, square)), top + y, false,
                    n == 0 ? 1 : -1);
            });
            if (!drawn)
                continue;
            const double level = lightPass ? lightLine : 0.0;
            cairo_set_source_rgb(cr, level, level, level);
            cairo_set_line_width(cr, lightPass && edge ? lightEdge : widths[kind]);
            cairo_stroke(cr);
        }
    }
}

void numbers(Document& doc, const GridPage& page) {
    cairo_t* cr = doc.Cr;
    Typesetter& text = *doc.Text;
    const double square = doc.Layout->Square;
    const double left = page.GridLeft;
    const double top = page.GridTop;
    const double right = left + static_cast<double>(page.ShownColumns.Count) * square;
    const double bottom = top + static_cast<double>(page.ShownRows.Count) * square;
    const double gap = 0.8 * pointsPerMm;
    const double half = text.height(numberSize) / 2;
    cairo_set_source_rgb(cr, 0, 0, 0);
    forEachLine(page.ShownColumns, square, [&](std::int64_t n, double x) {
        if (n == 0 || n % 10 != 0)
            return;
        const std::string label = std::to_string(n);
        text.drawCentredAt(label, left + x, top - gap - half, numberSize, Align::Centre);
        text.drawCentredAt(label, left + x, bottom + gap + half, numberSize, Align::Centre);
    });
    forEachLine(page.ShownRows, square, [&](std::int64_t n, double y) {
        if (n == 0 || n % 10 != 0)
            return;
        const std::string label = std::to_string(n);
        text.drawCentredAt(label, left - gap, top + y, numberSize, Align::Right);
        text.drawCentredAt(label, right + gap, top + y, numberSize, Align::Left);
    });
}

// A filled triangle with its tip at (x, y), pointing along (dx, dy).
void arrow(cairo_t* cr, double x, double y, double dx, double dy) {
    const double back = arrowSize;
    const double side = arrowSize * 0.55;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - dx * back - dy * side, y - dy * back + dx * side);
    cairo_line_to(cr, x - dx * back + dy * side, y - dy * back - dx * side);
    cairo_close_path(cr);
}

void centreArrows(Document& doc, const GridPage& page) {
    cairo_t* cr = doc.Cr;
    const double square = doc.Layout->Square;
    const double left = page.GridLeft;
    const double top = page.GridTop;
    const double right = left + static_cast<double>(page.ShownColumns.Count) * square;
    const double bottom = top + static_cast<double>(page.ShownRows.Count) * square;
    // The middle of the chart: a line between two stitches for an even count, the middle of the
    // centre stitch for an odd one.
    const double middleColumn = static_cast<double>(doc.Threads->Width) / 2;
    const double middleRow = static_cast<double>(doc.Threads->Height) / 2;
    const double clear = columnBand - arrowSize - 0.2 * pointsPerMm;
    const double sideClear = rowBand - arrowSize - 0.2 * pointsPerMm;
    bool any = false;
    if (middleColumn >= static_cast<double>(page.ShownColumns.First) &&
        middleColumn <= static_cast<double>(page.ShownColumns.end())) {
        const double x =
            left + (middleColumn - static_cast<double>(page.ShownColumns.First)) * square;
        arrow(cr, x, top - clear, 0, 1);
        arrow(cr, x, bottom + clear, 0, -1);
        any = true;
    }
    if (middleRow >= static_cast<double>(page.ShownRows.First) &&
        middleRow <= static_cast<double>(page.ShownRows.end())) {
        const double y = top + (middleRow - static_cast<double>(page.ShownRows.First)) * square;
        arrow(cr, left - sideClear, y, 1, 0);
        arrow(cr, right + sideClear, y, -1, 0);
        any = true;
    }
    if (any) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }
}

struct overlap {
    double Columns, Rows;  // the repeated squares' width at the left and height at the top
    double Width, Height;  // the whole shown grid
};

overlap overlapOf(const GridPage& page, double square) {
    return {static_cast<double>(page.Columns.First - page.ShownColumns.First) * square,
            static_cast<double>(page.Rows.First - page.ShownRows.First) * square,
            static_cast<double>(page.ShownColumns.Count) * square,
            static_cast<double>(page.ShownRows.Count) * square};
}

// The repeated columns and rows of the neighbouring pages, under a grey veil that keeps their
// symbols readable.
void shadeOverlap(Document& doc, const GridPage& page) {
    cairo_t* cr = doc.Cr;
    const auto [repeatedColumns, repeatedRows, width, height] = overlapOf(page, doc.Layout->Square);
    if (repeatedColumns > 0)
        cairo_rectangle(cr, page.GridLeft, page.GridTop + repeatedRows, repeatedColumns,
                        height - repeatedRows);
    if (repeatedRows > 0)
        cairo_rectangle(cr, page.GridLeft, page.GridTop, width, repeatedRows);
    if (repeatedColumns > 0 || repeatedRows > 0) {
        cairo_set_source_rgba(cr, 0.45, 0.45, 0.45, 0.45);
        cairo_fill(cr);
    }
}

// A dashed line where the repeated squares end and the page's own begin: the line to lay on the
// neighbouring page's last stitches.
void overlapEdge(Document& doc, const GridPage& page) {
    cairo_t* cr = doc.Cr;
    const auto [repeatedColumns, repeatedRows, width, height] = overlapOf(page, doc.Layout->Square);
    if (repeatedColumns > 0) {
        cairo_move_to(cr, page.GridLeft + repeatedColumns, page.GridTop);
        cairo_line_to(cr, page.GridLeft + repeatedColumns, page.GridTop + height);
    }
    if (repeatedRows > 0) {
        cairo_move_to(cr, page.GridLeft, page.GridTop + repeatedRows);
        cairo_line_to(cr, page.GridLeft + width, page.GridTop + repeatedRows);
    }
    if (repeatedColumns > 0 || repeatedRows > 0) {
        const double dash[] = {3.0, 2.0};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.4);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void symbols(Document& doc, const GridPage& page) {
    const Key& key = *doc.Threads;
    const double square = doc.Layout->Square;
    for (std::int64_t r = page.ShownRows.First; r < page.ShownRows.end(); ++r) {
        const double y =
            page.GridTop + (static_cast<double>(r - page.ShownRows.First) + 0.5) * square;
        for (std::int64_t c = page.ShownColumns.First; c < page.ShownColumns.end(); ++c) {
            const std::uint32_t thread = key.Cells[static_cast<std::size_t>(r * key.Width + c)];
            if (thread == bareCell)
                continue;
            const double x =
                page.GridLeft + (static_cast<double>(c - page.ShownColumns.First) + 0.5) * square;
            const bool white = doc.Look == Style::Color && key.Threads[thread].WhiteSymbol;
            const bool repeated = c < page.Columns.First || r < page.Rows.First;
            doc.GridSymbols->add(thread, x, y, white, repeated);
        }
    }
    doc.GridSymbols->flush(doc.Cr);
}

// A square's corner's quarter: its top-left and its centre.
struct quarter {
    double Left, Top;
};

quarter quarterAt(backend::Corner corner, double left, double top, double half) {
    const bool right =
        corner == backend::Corner::TopRight || corner == backend::Corner::BottomRight;
    const bool bottom =
        corner == backend::Corner::BottomLeft || corner == backend::Corner::BottomRight;
    return {left + (right ? half : 0), top + (bottom ? half : 0)};
}

// The part of the square a part stitch covers, as a path: a band along the half's diagonal, the
// quarter square of a quarter or petite stitch, three quarters of a three-quarter stitch. Returns
// where its symbol goes.
std::pair<double, double> partPath(cairo_t* cr, const backend::PartStitch& part, double left,
                                   double top, double s) {
    const double half = s / 2;
    const double band = 0.3 * s;
    switch (part.Shape) {
        case backend::PartShape::HalfForward:
            cairo_move_to(cr, left, top + s);
            cairo_line_to(cr, left, top + s - band);
            cairo_line_to(cr, left + s - band, top);
            cairo_line_to(cr, left + s, top);
            cairo_line_to(cr, left + s, top + band);
            cairo_line_to(cr, left + band, top + s);
            cairo_close_path(cr);
            return {left + half, top + half};
        case backend::PartShape::HalfBackward:
            cairo_move_to(cr, left, top);
            cairo_line_to(cr, left + band, top);
            cairo_line_to(cr, left + s, top + s - band);
            cairo_line_to(cr, left + s, top + s);
            cairo_line_to(cr, left + s - band, top + s);
            cairo_line_to(cr, left, top + band);
            cairo_close_path(cr);
            return {left + half, top + half};
        case backend::PartShape::ThreeQuarter: {
            for (const backend::Corner c :
                 {backend::Corner::TopLeft, backend::Corner::TopRight, backend::Corner::BottomLeft,
                  backend::Corner::BottomRight}) {
                // Every quarter but the one across from the stitch's corner.
                const bool across =
                    static_cast<int>(c) + static_cast<int>(part.At) == 3;  // TL-BR, TR-BL
                if (!across) {
                    const quarter q = quarterAt(c, left, top, half);
                    cairo_rectangle(cr, q.Left, q.Top, half, half);
                }
            }
            const quarter q = quarterAt(part.At, left, top, half);
            return {q.Left + half / 2, q.Top + half / 2};
        }
        case backend::PartShape::Quarter:
        case backend::PartShape::Petite:
            break;
    }
    const quarter q = quarterAt(part.At, left, top, half);
    cairo_rectangle(cr, q.Left, q.Top, half, half);
    return {q.Left + half / 2, q.Top + half / 2};
}

bool onPage(const GridPage& page, double x0, double y0, double x1, double y1) {
    return std::max(x0, x1) >= static_cast<double>(page.ShownColumns.First) &&
           std::min(x0, x1) <= static_cast<double>(page.ShownColumns.end()) &&
           std::max(y0, y1) >= static_cast<double>(page.ShownRows.First) &&
           std::min(y0, y1) <= static_cast<double>(page.ShownRows.end());
}

// Part stitches: the part of the square in the thread's colour (outlined in black and white),
// their symbols smaller.
void partStitches(Document& doc, const GridPage& page) {
    const Key& key = *doc.Threads;
    if (key.Parts.empty())
        return;
    cairo_t* cr = doc.Cr;
    const double square = doc.Layout->Square;
    for (const KeyPart& part : key.Parts) {
        const auto& p = part.Stitch;
        if (p.X < page.ShownColumns.First || p.X >= page.ShownColumns.end() ||
            p.Y < page.ShownRows.First || p.Y >= page.ShownRows.end())
            continue;
        const double left =
            page.GridLeft + static_cast<double>(p.X - page.ShownColumns.First) * square;
        const double top = page.GridTop + static_cast<double>(p.Y - page.ShownRows.First) * square;
        const KeyThread& thread = key.Threads[part.Row];
        const auto [x, y] = partPath(cr, p, left, top, square);
        if (doc.Look == Style::Color) {
            cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
            cairo_fill(cr);
        } else {
            cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
            cairo_set_line_width(cr, thinLine);
            cairo_stroke(cr);
        }
        const bool repeated = p.X < page.Columns.First || p.Y < page.Rows.First;
        doc.PartSymbols->add(part.Row, x, y, doc.Look == Style::Color && thread.WhiteSymbol,
                             repeated);
    }
    doc.PartSymbols->flush(cr);
}

// Backstitch and straight stitches over everything else on the grid, one stroke a thread.
void lineStitches(Document& doc, const GridPage& page) {
    const Key& key = *doc.Threads;
    if (key.Lines.empty())
        return;
    cairo_t* cr = doc.Cr;
    const double square = doc.Layout->Square;
    const double x0 = page.GridLeft - static_cast<double>(page.ShownColumns.First) * square;
    const double y0 = page.GridTop - static_cast<double>(page.ShownRows.First) * square;
    cairo_save(cr);
    cairo_rectangle(cr, page.GridLeft, page.GridTop,
                    static_cast<double>(page.ShownColumns.Count) * square,
                    static_cast<double>(page.ShownRows.Count) * square);
    cairo_clip(cr);
    std::vector<std::vector<const backend::StitchLine*>> byRow(key.Threads.size());
    for (const KeyLineStitch& l : key.Lines) {
        if (onPage(page, l.Line.From.X, l.Line.From.Y, l.Line.To.X, l.Line.To.Y))
            byRow[l.Row].push_back(&l.Line);
    }
    for (std::uint32_t row = 0; row < byRow.size(); ++row) {
        if (byRow[row].empty())
            continue;
        for (const backend::StitchLine* line : byRow[row]) {
            cairo_move_to(cr, x0 + line->From.X * square, y0 + line->From.Y * square);
            cairo_line_to(cr, x0 + line->To.X * square, y0 + line->To.Y * square);
        }
        lineStyle(doc, row, square);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// French knots as dots and beads as rings, on the grid's points.
void pointStitches(Document& doc, const GridPage& page) {
    const Key& key = *doc.Threads;
    if (key.Points.empty())
        return;
    cairo_t* cr = doc.Cr;
    const double square = doc.Layout->Square;
    const double x0 = page.GridLeft - static_cast<double>(page.ShownColumns.First) * square;
    const double y0 = page.GridTop - static_cast<double>(page.ShownRows.First) * square;
    for (const KeyPoint& p : key.Points) {
        const auto& at = p.Point.At;
        if (!onPage(page, at.X, at.Y, at.X, at.Y))
            continue;
        const double x = x0 + at.X * square;
        const double y = y0 + at.Y * square;
        pointColour(doc, p.Row);
        if (p.Point.Kind == backend::PointKind::Knot) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 0.22 * square, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 0.3 * square, 0, 2 * M_PI);
            cairo_set_line_width(cr, 0.12 * square);
            cairo_stroke(cr);
        }
    }
}

// The page's place in the chart in words at the left, in a small page map at the right, and
// the title and credits between them.
void foot(Document& doc, const GridPage& page) {
    const PaperSize sheet = doc.Layout->Sheet;
    const double y = sheet.Height - pageMargin - doc.Text->height(footSize);
    const std::string where =
        pageFootText(*doc.Say, doc.PagesDone + 1, doc.TotalPages, page.Number,
                     doc.Layout->Pages.size(), spanText(page.Columns), spanText(page.Rows));
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    doc.Text->draw(where, pageMargin, y, footSize);
    const double used = doc.Text->width(where, footSize);
    const double mapHeight = footerHeight - 1 * pointsPerMm;
    const double mapWidth = 3 * mapHeight;
    const double mapTop = sheet.Height - pageMargin - mapHeight;
    pageLocator(doc, sheet.Width - pageMargin - mapWidth, mapTop, mapWidth, mapHeight, page.Number);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    const double right = sheet.Width - pageMargin - mapWidth - 4 * pointsPerMm;
    const double room = right - pageMargin - used - 6 * pointsPerMm;
    drawFootCredit(doc, right, sheet.Height - pageMargin, room, footSize);
}

}  // namespace

void lineStyle(Document& doc, std::uint32_t row, double square) {
    cairo_t* cr = doc.Cr;
    const KeyThread& thread = doc.Threads->Threads[row];
    // A strand's weight grows with the square, so a 6 mm chart's lines keep their look.
    const double width =
        square * (0.15 + 0.08 * static_cast<double>(std::min(thread.LineStrands, 6) - 1));
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (doc.Look == Style::Color) {
        cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Patterns that tell threads apart without colour: solid, dashed, dotted, dash and dot, long
    // dashes, short dashes; past six, the patterns repeat at another weight.
    const int pattern = row < doc.LinePatterns.size() ? std::max(doc.LinePatterns[row], 0) : 0;
    const double u = square;
    const std::vector<std::vector<double>> dashes = {{},
                                                     {0.6 * u, 0.35 * u},
                                                     {0.01, 0.3 * u},
                                                     {0.6 * u, 0.25 * u, 0.01, 0.25 * u},
                                                     {1.2 * u, 0.35 * u},
                                                     {0.25 * u, 0.25 * u}};
    const auto& dash = dashes[static_cast<std::size_t>(pattern) % dashes.size()];
    if (pattern >= static_cast<int>(dashes.size()))
        cairo_set_line_width(cr, width * (1 + 0.5 * (pattern / static_cast<int>(dashes.size()))));
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
}

void pointColour(Document& doc, std::uint32_t row) {
    const KeyThread& thread = doc.Threads->Threads[row];
    if (doc.Look == Style::Color)
        cairo_set_source_rgb(doc.Cr, thread.R, thread.G, thread.B);
    else
        cairo_set_source_rgb(doc.Cr, 0, 0, 0);
}

void drawFootCredit(Document& doc, double right, double bottom, double room, double size) {
    if (room < 10 * pointsPerMm)
        return;
    Typesetter& text = *doc.Text;
    const std::string credit = creditText(doc);
    if (text.width(credit, size) <= room + 0.01) {
        text.draw(credit, right, bottom - text.height(size), size, Align::Right);
        return;
    }
    // Two lines fit the foot's band at a smaller size; only past them is a credit cut.
    const double smaller = size * 0.8;
    const double height = text.wrappedHeight(credit, smaller, room, 2);
    text.drawWrapped(credit, right, bottom - height, smaller, room, 2, Align::Right);
}

std::string creditText(const Document& doc) {
    std::string text = doc.Title;
    if (!doc.Designer.empty())
        text += " · " + doc.Designer;
    if (!doc.Copyright.empty())
        text += " · © " + doc.Copyright;
    return text;
}

void pageLocator(Document& doc, double left, double top, double width, double height, int filled) {
    const Key& key = *doc.Threads;
    const GridLayout& layout = *doc.Layout;
    cairo_t* cr = doc.Cr;
    const double scale =
        std::min(width / static_cast<double>(key.Width), height / static_cast<double>(key.Height));
    // At the right of its box, so that it lines up with the page's right margin.
    const double x0 = left + width - static_cast<double>(key.Width) * scale;
    cairo_set_line_width(cr, 0.4);
    for (const GridPage& page : layout.Pages) {
        cairo_rectangle(cr, x0 + static_cast<double>(page.Columns.First) * scale,
                        top + static_cast<double>(page.Rows.First) * scale,
                        static_cast<double>(page.Columns.Count) * scale,
                        static_cast<double>(page.Rows.Count) * scale);
        if (page.Number == filled) {
            cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
}

std::string spanText(const Span& span) {
    if (span.Count == 1)
        return std::to_string(span.First + 1);
    return std::to_string(span.First + 1) + "–" + std::to_string(span.end());
}

void fillSquares(Document& doc, Span columns, Span rows, double left, double top, double size) {
    const Key& key = *doc.Threads;
    cairo_t* cr = doc.Cr;
    // Each run is one stroke as wide as a square along the row's middle: four numbers in the
    // file where a rectangle takes eight, which halves the file and the time to write it.
    // x0, x1, y per run; the last list holds the bare squares, drawn in the paper's white.
    std::vector<std::vector<double>> runs(key.Threads.size() + 1);
    for (std::int64_t r = rows.First; r < rows.end(); ++r) {
        const std::uint32_t* row = key.Cells.data() + r * key.Width;
        const double y = top + (static_cast<double>(r - rows.First) + 0.5) * size;
        std::int64_t c = columns.First;
        while (c < columns.end()) {
            const std::uint32_t thread =
                row[c] == bareCell ? static_cast<std::uint32_t>(key.Threads.size()) : row[c];
            std::int64_t end = c + 1;
            while (end < columns.end() && row[end] == row[c])
                ++end;
            runs[thread].insert(runs[thread].end(),
                                {left + static_cast<double>(c - columns.First) * size,
                                 left + static_cast<double>(end - columns.First) * size, y});
            c = end;
        }
    }
    // The thread with the most runs is laid as one rectangle under the others, which then cover
    // its gaps: a background sky or wall costs one rectangle instead of thousands of runs.
    std::size_t ground = 0;
    for (std::size_t t = 1; t < runs.size(); ++t) {
        if (runs[t].size() > runs[ground].size())
            ground = t;
    }
    const auto colourOf = [&](std::size_t t) {
        if (t == key.Threads.size())
            cairo_set_source_rgb(cr, key.Cloth.R / 255.0, key.Cloth.G / 255.0, key.Cloth.B / 255.0);
        else
            cairo_set_source_rgb(cr, key.Threads[t].R, key.Threads[t].G, key.Threads[t].B);
    };
    if (!runs[ground].empty()) {
        cairo_rectangle(cr, left, top, static_cast<double>(columns.Count) * size,
                        static_cast<double>(rows.Count) * size);
        colourOf(ground);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, size);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (std::size_t t = 0; t < runs.size(); ++t) {
        if (runs[t].empty() || t == ground)
            continue;
        for (std::size_t i = 0; i < runs[t].size(); i += 3) {
            cairo_move_to(cr, runs[t][i], runs[t][i + 2]);
            cairo_line_to(cr, runs[t][i + 1], runs[t][i + 2]);
        }
        colourOf(t);
        cairo_stroke(cr);
    }
}

void drawGridPage(Document& doc, const GridPage& page) {
    if (doc.Look == Style::Color)
        fillSquares(doc, page.ShownColumns, page.ShownRows, page.GridLeft, page.GridTop,
                    doc.Layout->Square);
    partStitches(doc, page);
    shadeOverlap(doc, page);
    symbols(doc, page);
    gridLines(doc, page);
    overlapEdge(doc, page);
    // Lines and points lie over the squares and the grid, under nothing.
    lineStitches(doc, page);
    pointStitches(doc, page);
    cairo_set_dash(doc.Cr, nullptr, 0, 0);
    numbers(doc, page);
    centreArrows(doc, page);
    foot(doc, page);
    cairo_show_page(doc.Cr);
    ++doc.PagesDone;
}

}  // namespace pattern
