/*
 * Turns a chart's part stitches, lines and points into shapes measured in canvas pixels, then
 * paints them over the canvas one pixel row at a time. The constructor does the whole conversion:
 * it places each shape on the grid that canvasExtent measures, gives it a colour and a range of
 * rows, and files its index under every band of rows it touches. After that, covers and paint read
 * only the band holding row y, not the document. Painting leaves pixels outside the shapes as they
 * were, so the row must already hold what lies underneath.
 */
#include "canvas_kinds.hpp"

#include <algorithm>
#include <cmath>

#include "chart/document.hpp"

namespace backend {

namespace {

// Grid line `i`'s middle in canvas pixels: line 0 is pixel 0, every tenth line is three pixels.
double lineMiddle(std::int64_t i, std::int64_t cellSize) {
    if (i <= 0) {
        return 0.5;
    }
    const double first = static_cast<double>(i * (cellSize + 1) + 2 * ((i - 1) / 10));
    return first + (i % 10 == 0 ? 1.5 : 0.5);
}

// A chart coordinate (in stitches, any fraction) in canvas pixels.
double pixelOf(double v, std::int64_t cellSize) {
    // Whole coordinates fall on a line's middle, and fractions run evenly between two neighbouring
    // middles, thick or thin. With cells of 20, 0.5 gives 0.5 + 0.5 * 21 = 11.
    const double whole = std::floor(v);
    const auto i = static_cast<std::int64_t>(whole);
    const double a = lineMiddle(i, cellSize);
    return v == whole ? a : a + (v - whole) * (lineMiddle(i + 1, cellSize) - a);
}

// The index is not checked here, so entry must lie inside the palette; noStitch is not allowed.
rgbColor colourOf(const ChartDocument& document, std::int32_t entry) {
    const rgb8 shown = entryColor(document.Palette[static_cast<std::size_t>(entry)]);
    return {shown.R, shown.G, shown.B};
}

// The distance from (x, y) to the segment from (x0, y0) to (x1, y1).
double toSegment(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = dx * dx + dy * dy;
    // Clamping t to the segment gives it round ends; a segment without length is measured as a
    // single point, which avoids dividing by zero.
    const double t =
        length == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

}  // namespace

// The order of the three loops is the order of painting: parts lowest, then lines, then points.
canvasKinds::canvasKinds(const ChartDocument& document, std::int64_t cellSize) {
    const auto cell = static_cast<double>(cellSize);
    const auto at = [&](double v) { return pixelOf(v, cellSize); };
    for (const PartStitch& part : document.Parts) {
        const double left = at(part.X), top = at(part.Y);
        const double right = at(part.X + 1), bottom = at(part.Y + 1);
        const double midX = (left + right) / 2, midY = (top + bottom) / 2;
        const rgbColor colour = colourOf(document, part.Entry);
        const auto quarterBox = [&](Corner c) {
            const bool r = c == Corner::TopRight || c == Corner::BottomRight;
            const bool b = c == Corner::BottomLeft || c == Corner::BottomRight;
            shape s;
            s.Form = form::box;
            s.Colour = colour;
            s.X0 = r ? midX : left;
            s.X1 = r ? right : midX;
            s.Y0 = b ? midY : top;
            s.Y1 = b ? bottom : midY;
            shapes_.push_back(s);
        };
        switch (part.Shape) {
            case PartShape::HalfForward:
            case PartShape::HalfBackward: {
                shape s;
                s.Form = form::band;
                s.Colour = colour;
                s.X0 = left;
                s.Y0 = top;
                s.X1 = right;
                s.Y1 = bottom;
                // The band's full width, 6 pixels for cells of 20. Both directions store the same
                // box, and paint picks the diagonal from Backward.
                s.Size = 0.3 * cell;
                s.Backward = part.Shape == PartShape::HalfBackward;
                shapes_.push_back(s);
                break;
            }
            case PartShape::ThreeQuarter:
                for (const Corner c :
                     {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight}) {
                    // Relies on the Corner values of opposite corners adding up to 3.
                    if (static_cast<int>(c) + static_cast<int>(part.At) != 3) {
                        quarterBox(c);  // every quarter but the one across from its corner
                    }
                }
                break;
            case PartShape::Quarter:
            case PartShape::Petite:
                quarterBox(part.At);
                break;
        }
    }
    for (const StitchLine& line : document.Lines) {
        const PaletteEntry& entry = document.Palette[static_cast<std::size_t>(line.Entry)];
        // A LineStrands of 0 means the count is unknown and is drawn as one strand.
        const int strands = std::clamp(entry.LineStrands > 0 ? entry.LineStrands : 1, 1, 6);
        shape s;
        s.Form = form::line;
        s.Colour = colourOf(document, line.Entry);
        s.X0 = at(line.From.X);
        s.Y0 = at(line.From.Y);
        s.X1 = at(line.To.X);
        s.Y1 = at(line.To.Y);
        // Full width again: with cells of 20, one strand gives 3 pixels, two give 4.6 and six give
        // 11. The minimum of 2 keeps lines visible on small cells.
        s.Size = std::max(2.0, cell * (0.15 + 0.08 * (strands - 1)));
        shapes_.push_back(s);
    }
    for (const StitchPoint& point : document.Points) {
        shape s;
        s.Form = point.Kind == PointKind::Knot ? form::disc : form::ring;
        s.Colour = colourOf(document, point.Entry);
        s.X0 = at(point.At.X);
        s.Y0 = at(point.At.Y);
        s.Size = point.Kind == PointKind::Knot ? 0.22 * cell : 0.3 * cell;
        shapes_.push_back(s);
    }
    for (shape& s : shapes_) {
        double top = std::min(s.Y0, s.Y1), bottom = std::max(s.Y0, s.Y1);
        if (s.Form == form::line || s.Form == form::ring) {
            top -= s.Size;
            bottom += s.Size;
        }
        // Points set only X0 and Y0, so their rows are worked out afresh from the centre. The
        // extra tenth of a cell makes room for the ring's thickness outside its radius: with cells
        // of 20 it reaches 7.2 pixels, and 8 are allowed.
        if (s.Form == form::disc || s.Form == form::ring) {
            top = s.Y0 - s.Size - cell * 0.1;
            bottom = s.Y0 + s.Size + cell * 0.1;
        }
        s.Top = static_cast<std::int64_t>(std::floor(top));
        s.Bottom = static_cast<std::int64_t>(std::ceil(bottom));
    }
    const std::int64_t rows = canvasExtent(document.Height, cellSize);
    bands_.resize(static_cast<std::size_t>(rows / bandRows + 1));
    for (std::uint32_t i = 0; i < shapes_.size(); ++i) {
        shape& s = shapes_[i];
        // Keeps the band numbers below inside bands_. Indices are added in rising order, so each
        // band keeps the painting order.
        s.Top = std::clamp<std::int64_t>(s.Top, 0, rows - 1);
        s.Bottom = std::clamp<std::int64_t>(s.Bottom, 0, rows - 1);
        for (std::int64_t band = s.Top / bandRows; band <= s.Bottom / bandRows; ++band) {
            bands_[static_cast<std::size_t>(band)].push_back(i);
        }
    }
}

// True means only that some shape's row range includes y, and paint may still change nothing;
// false means paint would leave the row as it is.
bool canvasKinds::covers(std::int64_t y) const {
    const auto band = static_cast<std::size_t>(y / bandRows);
    if (y < 0 || band >= bands_.size()) {
        return false;
    }
    return std::any_of(bands_[band].begin(), bands_[band].end(), [&](std::uint32_t i) {
        return shapes_[i].Top <= y && y <= shapes_[i].Bottom;
    });
}

void canvasKinds::paint(std::int64_t y, std::span<std::uint8_t> row) const {
    const auto width = static_cast<std::int64_t>(row.size() / 3);
    const double py = static_cast<double>(y) + 0.5;
    const auto band = static_cast<std::size_t>(y / bandRows);
    if (y < 0 || band >= bands_.size()) {
        return;
    }
    // In the document's order, so that a later stitch lies over an earlier one, as drawn.
    const std::vector<std::uint32_t>& here = bands_[band];
    const auto put = [&](std::int64_t x, const rgbColor& c) {
        // Needed because the ranges tested below carry margins that can run past either end of the
        // row.
        if (x >= 0 && x < width) {
            std::copy(c.begin(), c.end(), row.begin() + 3 * x);
        }
    };
    for (const std::uint32_t i : here) {
        const shape& s = shapes_[i];
        if (y < s.Top || y > s.Bottom) {
            continue;
        }
        double from = 0, to = 0;  // the pixels whose middles to test
        switch (s.Form) {
            case form::box:
                if (py < s.Y0 || py >= s.Y1) {
                    continue;
                }
                from = s.X0;
                to = s.X1;
                // Starts at the first pixel whose middle is at or after the left edge and stops
                // before the right one, so neighbouring quarters never share a pixel. In the first
                // cell of size 20, split at 11, the left half takes pixels 0 to 10 and the right
                // half 11 to 20.
                for (auto x = static_cast<std::int64_t>(std::ceil(from - 0.5));
                     static_cast<double>(x) + 0.5 < to; ++x) {
                    put(x, s.Colour);
                }
                continue;
            case form::band:
                if (py < s.Y0 || py >= s.Y1) {
                    continue;
                }
                from = s.X0;
                to = s.X1;
                break;
            case form::line: {
                from = std::min(s.X0, s.X1) - s.Size;
                to = std::max(s.X0, s.X1) + s.Size;
                // Only near where the line crosses this row: within its width of the line
                // through both ends, so a long diagonal costs its width a row, not the canvas's.
                const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
                // A level line keeps its full range, since the division by dy below would fail.
                if (std::abs(dy) > 1e-9) {
                    const double reach = s.Size * std::hypot(dx, dy) / 2;
                    const double a = s.X0 + ((py - s.Y0) * dx - reach) / dy;
                    const double b = s.X0 + ((py - s.Y0) * dx + reach) / dy;
                    from = std::max(from, std::min(a, b) - 1);
                    to = std::min(to, std::max(a, b) + 1);
                }
                break;
            }
            case form::disc:
            case form::ring:
                from = s.X0 - s.Size - 2;
                to = s.X0 + s.Size + 2;
                break;
        }
        for (auto x = static_cast<std::int64_t>(std::floor(from)); static_cast<double>(x) < to;
             ++x) {
            const double px = static_cast<double>(x) + 0.5;
            bool inside = false;
            switch (s.Form) {
                case form::band: {
                    // Along the diagonal from bottom-left to top-right ('/') or top-left to
                    // bottom-right ('\'), within half the band's width of it.
                    const double y0 = s.Backward ? s.Y0 : s.Y1;
                    const double y1 = s.Backward ? s.Y1 : s.Y0;
                    // The limits on px, with the check on py above, cut the band's round ends off
                    // at the cell's edges.
                    inside = px >= s.X0 && px < s.X1 &&
                             toSegment(px, py, s.X0, y0, s.X1, y1) <= s.Size / 2;
                    break;
                }
                case form::line:
                    inside = toSegment(px, py, s.X0, s.Y0, s.X1, s.Y1) <= s.Size / 2;
                    break;
                case form::disc:
                    inside = std::hypot(px - s.X0, py - s.Y0) <= s.Size;
                    break;
                case form::ring: {
                    const double d = std::hypot(px - s.X0, py - s.Y0);
                    // Size is 0.3 of a cell, so this is 0.06 of a cell to each side of the radius,
                    // 1.2 pixels for cells of 20, and at least 1.
                    const double half = std::max(1.0, 0.06 * s.Size / 0.3);
                    inside = std::abs(d - s.Size) <= half;
                    break;
                }
                // Boxes are painted in the first switch and never get here.
                case form::box:
                    break;
            }
            if (inside) {
                put(x, s.Colour);
            }
        }
    }
}

}  // namespace backend
