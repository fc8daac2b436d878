// The cover and the thread key: what a stitcher reads before the first stitch.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "draw.hpp"

namespace pattern {

namespace {

constexpr double titleSize = 16;
constexpr double headingSize = 10;
constexpr double bodySize = 8;
constexpr double smallSize = 7;
constexpr double mm = pointsPerMm;
// Rows are 0.8 mm taller than the square, which keyLine centres in its row, so the squares of
// neighbouring rows stay that far apart.
constexpr double keyRow = 5.2 * mm;
constexpr double keySquare = 4.4 * mm;

// One decimal with a point whatever the process's locale: the pattern is written in English, and
// the window runs in the stitcher's locale, where the point may be a comma.
std::string decimal(double value) {
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // A number too long for the buffer makes to_chars report an error instead of writing past the
    // end; "?" is then printed in its place.
    return error == std::errc{} ? std::string(text, end) : std::string("?");
}

// The place reached on the page being filled. The text and key steps draw at Y and move it down by
// what they used; Bottom tells the key when to start another page.
struct Page {
    double Left = 0;
    double Right = 0;
    double Bottom = 0;  // lowest y the content may reach
    double Y = 0;       // next line's top
};

// Bottom keeps footerHeight free above the lower margin, the strip at whose foot keyFoot writes
// its line.
Page freshPage(const Document& doc) {
    const PaperSize sheet = doc.Layout->Sheet;
    return {pageMargin, sheet.Width - pageMargin, sheet.Height - pageMargin - footerHeight,
            pageMargin};
}

// The whole chart, one pixel a stitch, scaled up without smoothing so that every stitch stays a
// sharp-edged square at any zoom. A picture rather than one rectangle a stitch: a 200 x 300
// chart would otherwise double the file and the time to write it for a thumbnail.
void picture(Document& doc, double left, double top, double boxWidth, double boxHeight) {
    const Key& key = *doc.Threads;
    // Points per stitch: the largest size that fits the box both ways, but never above squareSize,
    // so a small chart leaves part of its box empty instead of being blown up.
    const double size = std::min({boxWidth / static_cast<double>(key.Width),
                                  boxHeight / static_cast<double>(key.Height), squareSize});
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(key.Width),
                                                static_cast<int>(key.Height)));
    // cairo asks for a flush before a surface's pixels are touched directly, and for mark_dirty
    // afterwards, so that it does not go on using what it knew of the old contents.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // A surface that cairo could not create has null data. The picture is then left out and only
    // its frame is drawn.
    if (data != nullptr) {
        std::vector<std::uint32_t> pixel;
        for (const KeyThread& t : key.Threads) {
            // Turns a 0 to 1 component into 0 to 255, rounding to the nearest: 0.5 gives 127.5 and
            // so 128. A component outside that range would spill into its neighbours' bits below.
            const auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::lround(v * 255));
            };
            pixel.push_back(0xff000000u | channel(t.R) << 16 | channel(t.G) << 8 | channel(t.B));
        }
        for (std::int64_t r = 0; r < key.Height; ++r) {
            // The stride counts bytes, so it is applied to the byte pointer before the cast to
            // 32-bit pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(data + r * stride);
            for (std::int64_t c = 0; c < key.Width; ++c) {
                const std::uint32_t cell = key.Cells[static_cast<std::size_t>(r * key.Width + c)];
                // A cell is an index into the key's threads, and pixel holds one colour for each
                // in the same order. Any value other than bareCell must therefore be below the
                // thread count; bare fabric is white.
                row[c] = cell == bareCell ? 0xffffffffu : pixel[cell];
            }
        }
        cairo_surface_mark_dirty(image.get());
        cairo_save(doc.Cr);
        // Moving before scaling keeps left and top in points. After the scaling one unit is one
        // stitch, which is why the rectangle below is given in stitches.
        cairo_translate(doc.Cr, left, top);
        cairo_scale(doc.Cr, size, size);
        cairo_set_source_surface(doc.Cr, image.get(), 0, 0);
        // The filter belongs to the source pattern, which cairo_set_source_surface has just made
        // anew, so it can only be set after that call.
        cairo_pattern_set_filter(cairo_get_source(doc.Cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(doc.Cr, 0, 0, static_cast<double>(key.Width),
                        static_cast<double>(key.Height));
        cairo_fill(doc.Cr);
        cairo_restore(doc.Cr);
    }
    // Drawn after the restore, so the line width is half a point and not half a stitch.
    cairo_rectangle(doc.Cr, left, top, static_cast<double>(key.Width) * size,
                    static_cast<double>(key.Height) * size);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    cairo_set_line_width(doc.Cr, 0.5);
    cairo_stroke(doc.Cr);
}

// The chart's outline with every chart page as a numbered rectangle of the columns and rows it
// brings, the column ranges above and the row ranges at the left.
void pageMap(Document& doc, double left, double top, double boxWidth, double boxHeight) {
    const Key& key = *doc.Threads;
    const GridLayout& layout = *doc.Layout;
    Typesetter& text = *doc.Text;
    cairo_t* cr = doc.Cr;
    // The widest row range sets the strip kept free at the left; the 1.5 mm added is the gap
    // between the ranges and the map.
    double labelWidth = 0;
    for (const Span& rows : layout.RowSpans)
        labelWidth = std::max(labelWidth, text.width(spanText(rows), smallSize));
    labelWidth += 1.5 * mm;
    const double lineHeight = text.height(smallSize) + 0.5 * mm;
    double labelHeight = lineHeight;
    // Points per stitch once the row ranges have taken their width and the column ranges the
    // height `labels`; the tighter direction decides, so the chart keeps its proportions.
    const auto scaleFor = [&](double labels) {
        return std::min((boxWidth - labelWidth) / static_cast<double>(key.Width),
                        (boxHeight - labels) / static_cast<double>(key.Height));
    };
    // Tried with one line of column ranges: 40 columns at 1.5 points leave 60 points of room, and
    // a range that needs more, with 1 mm to spare, sends them all to two lines. The second line
    // can only lower the scale, so a range too wide here stays too wide and the choice need not be
    // made again.
    bool staggered = false;
    for (const Span& columns : layout.ColumnSpans) {
        const double room = static_cast<double>(columns.Count) * scaleFor(labelHeight);
        if (text.width(spanText(columns), smallSize) + 1 * mm > room)
            staggered = true;
    }
    if (staggered)
        labelHeight = 2 * lineHeight;
    const double scale = scaleFor(labelHeight);
    const double x0 = left + labelWidth;
    const double y0 = top + labelHeight;
    cairo_rectangle(cr, x0, y0, static_cast<double>(key.Width) * scale,
                    static_cast<double>(key.Height) * scale);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.6);
    for (const GridPage& page : layout.Pages) {
        const double x = x0 + static_cast<double>(page.Columns.First) * scale;
        const double y = y0 + static_cast<double>(page.Rows.First) * scale;
        const double w = static_cast<double>(page.Columns.Count) * scale;
        const double h = static_cast<double>(page.Rows.Count) * scale;
        cairo_rectangle(cr, x, y, w, h);
        cairo_stroke(cr);
        // The page number takes 45% of the rectangle's shorter side, within 4 to 11 points: a side
        // of 20 gives 9, while a side of 30 would give 13.5 and is held at 11.
        const double size = std::clamp(std::min(w, h) * 0.45, 4.0, 11.0);
        text.drawCentredAt(std::to_string(page.Number), x + w / 2, y + h / 2, size, Align::Centre);
    }
    for (std::size_t i = 0; i < layout.ColumnSpans.size(); ++i) {
        const Span& columns = layout.ColumnSpans[i];
        const double middle =
            x0 +
            (static_cast<double>(columns.First) + static_cast<double>(columns.Count) / 2) * scale;
        // Ranges too wide for their pages take turns on two lines, so neighbours never meet.
        const double y = staggered && i % 2 == 0 ? top : top + labelHeight - lineHeight;
        text.draw(spanText(columns), middle, y, smallSize, Align::Centre);
    }
    for (const Span& rows : layout.RowSpans) {
        const double middle =
            y0 + (static_cast<double>(rows.First) + static_cast<double>(rows.Count) / 2) * scale;
        text.drawCentredAt(spanText(rows), x0 - 1.5 * mm, middle, smallSize, Align::Right);
    }
}

// Leaves page.Y below the last row and returns that same height. The centimetres are worked out
// from the unrounded inches, so 5.5 in is 13.97 cm and prints as 14.0.
double sizesTable(Document& doc, Page& page) {
    Typesetter& text = *doc.Text;
    text.draw("Finished size", page.Left, page.Y, headingSize);
    page.Y += text.height(headingSize) + 1 * mm;
    const double row = text.height(bodySize) + 0.8 * mm;
    for (const FinishedSize& size : finishedSizes(doc.Threads->Width, doc.Threads->Height)) {
        text.draw(size.Fabric, page.Left, page.Y, bodySize);
        text.draw(
            decimal(size.WidthInches * 2.54) + " × " + decimal(size.HeightInches * 2.54) + " cm",
            page.Left + 75 * mm, page.Y, bodySize, Align::Right);
        text.draw(decimal(size.WidthInches) + " × " + decimal(size.HeightInches) + " in",
                  page.Left + 105 * mm, page.Y, bodySize, Align::Right);
        page.Y += row;
    }
    return page.Y;
}

// Symbol, Swatch, Code and Name are left edges; Stitches and Skeins are the right edges at which
// their numbers end.
struct keyColumns {
    double Symbol, Swatch, Code, Name, NameWidth, Stitches, Skeins;
};

// keyHeader and keyLine both take their positions from here, so the headings stand over their
// columns on every key page.
keyColumns columnsFor(const Page& page) {
    keyColumns c{};
    c.Symbol = page.Left;
    c.Swatch = page.Left + 11 * mm;
    c.Code = page.Left + 27 * mm;
    c.Name = page.Left + 42 * mm;
    c.Skeins = page.Right;
    c.Stitches = page.Right - 20 * mm;
    c.NameWidth = c.Stitches - 20 * mm - c.Name;
    return c;
}

void keyHeader(Document& doc, Page& page, const char* heading) {
    Typesetter& text = *doc.Text;
    const keyColumns c = columnsFor(page);
    text.draw(heading, page.Left, page.Y, headingSize);
    page.Y += text.height(headingSize) + 1 * mm;
    text.draw("Symbol", c.Symbol, page.Y, smallSize);
    text.draw("Colour", c.Swatch, page.Y, smallSize);
    text.draw("DMC", c.Code, page.Y, smallSize);
    text.draw("Name", c.Name, page.Y, smallSize);
    text.draw("Stitches", c.Stitches, page.Y, smallSize, Align::Right);
    text.draw("Skeins", c.Skeins, page.Y, smallSize, Align::Right);
    page.Y += text.height(smallSize) + 1 * mm;
}

// Draws one row at page.Y and moves past it without checking for room: drawCoverAndKey does that
// first.
void keyLine(Document& doc, Page& page, std::size_t index) {
    cairo_t* cr = doc.Cr;
    Typesetter& text = *doc.Text;
    const KeyThread& thread = doc.Threads->Threads[index];
    const keyColumns c = columnsFor(page);
    const double middle = page.Y + keyRow / 2;
    const double squareTop = middle - keySquare / 2;
    // The square as it looks on the chart pages, only larger.
    if (doc.Look == Style::Color) {
        cairo_rectangle(cr, c.Symbol, squareTop, keySquare, keySquare);
        cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
        cairo_fill(cr);
    }
    // A white symbol is asked for only in the colour style; in the other the square is left
    // unfilled, and white would vanish on the paper. add is given no cairo context:
    // drawCoverAndKey passes that to flush before it ends the page.
    doc.KeySymbols->add(index, c.Symbol + keySquare / 2, middle,
                        doc.Look == Style::Color && thread.WhiteSymbol);
    cairo_rectangle(cr, c.Symbol, squareTop, keySquare, keySquare);
    cairo_rectangle(cr, c.Swatch, squareTop, 12 * mm, keySquare);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 0.4);
    cairo_stroke_preserve(cr);
    cairo_new_path(cr);
    // Filled in both styles, so a pattern with symbols only still shows the thread's colour. The
    // fill comes after the outline and covers its inner half, leaving 0.2 points of grey around
    // the swatch.
    cairo_rectangle(cr, c.Swatch, squareTop, 12 * mm, keySquare);
    cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text.drawCentredAt(thread.Code, c.Code, middle, bodySize, Align::Left);
    text.drawCentredAt(thread.Name, c.Name, middle, bodySize, Align::Left);
    text.drawCentredAt(std::to_string(thread.Stitches), c.Stitches, middle, bodySize, Align::Right);
    text.drawCentredAt(std::to_string(thread.Skeins), c.Skeins, middle, bodySize, Align::Right);
    page.Y += keyRow;
}

// Placed from the sheet's lower edge, whatever page.Y has reached. The title is given half the
// width between the margins, which leaves the left half to `words`.
void keyFoot(Document& doc, const char* words) {
    const PaperSize sheet = doc.Layout->Sheet;
    const double y = sheet.Height - pageMargin - doc.Text->height(smallSize);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    doc.Text->draw(words, pageMargin, y, smallSize);
    doc.Text->draw(doc.Title, sheet.Width - pageMargin, y, smallSize, Align::Right,
                   sheet.Width / 2 - pageMargin);
}

}  // namespace

// Works down the cover with page.Y as the running height, then lets the key spill onto further
// pages. The last page is ended here too, so the caller starts on a fresh one.
void drawCoverAndKey(Document& doc) {
    Typesetter& text = *doc.Text;
    const Key& key = *doc.Threads;
    Page page = freshPage(doc);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    text.draw(doc.Title, page.Left, page.Y, titleSize, Align::Left, page.Right - page.Left);
    page.Y += text.height(titleSize) + 1 * mm;
    const std::size_t pages = doc.Layout->Pages.size();
    // Counts choose their own wording: one thread and four pages read "1 thread · 4 chart pages
    // on".
    const std::string summary =
        std::to_string(key.Width) + " × " + std::to_string(key.Height) + " stitches · " +
        std::to_string(key.Threads.size()) +
        (key.Threads.size() == 1 ? " thread · " : " threads · ") + std::to_string(pages) +
        (pages == 1 ? " chart page on " : " chart pages on ") + std::string(paperName(doc.Sheet)) +
        (doc.Look == Style::Color ? " · colour and symbols" : " · symbols only");
    text.draw(summary, page.Left, page.Y, bodySize);
    page.Y += text.height(bodySize) + 5 * mm;

    const double gap = 8 * mm;
    const double boxWidth = (page.Right - page.Left - gap) / 2;
    const double boxHeight = 70 * mm;
    text.draw("Picture", page.Left, page.Y, headingSize);
    text.draw("Page map", page.Left + boxWidth + gap, page.Y, headingSize);
    page.Y += text.height(headingSize) + 1.5 * mm;
    picture(doc, page.Left, page.Y, boxWidth, boxHeight);
    pageMap(doc, page.Left + boxWidth + gap, page.Y, boxWidth, boxHeight);
    // picture and pageMap take their place by value and leave page.Y alone, so the full height of
    // the box is added here, even where a drawing came out smaller.
    page.Y += boxHeight + 5 * mm;

    sizesTable(doc, page);
    page.Y += 1.5 * mm;
    const char* notes[] = {
        "Each square is one full cross stitch; its symbol names the thread in the key below.",
        "Arrows at the edges of the chart pages mark the centre column and row; start there.",
        "Shaded squares at the top and left of a chart page repeat the page above or before it.",
    };
    for (const char* note : notes) {
        text.draw(note, page.Left, page.Y, smallSize);
        page.Y += text.height(smallSize) + 0.4 * mm;
    }
    page.Y += 4 * mm;

    keyHeader(doc, page, "Thread key");
    for (std::size_t i = 0; i < key.Threads.size(); ++i) {
        // Checked before the row is drawn, so no row is split between two pages.
        if (page.Y + keyRow > page.Bottom) {
            // The flush has to come before cairo_show_page, or the symbols gathered for this
            // page's rows would end up on the next one.
            doc.KeySymbols->flush(doc.Cr);
            keyFoot(doc, "Thread key continues overleaf");
            cairo_show_page(doc.Cr);
            // Puts Y back at the top margin; the headings are then repeated, so each key page can
            // be read by itself.
            page = freshPage(doc);
            keyHeader(doc, page, "Thread key (continued)");
        }
        keyLine(doc, page, i);
    }
    doc.KeySymbols->flush(doc.Cr);
    page.Y += 1.5 * mm;
    // Without room for a line of the closing note, the note goes to a page of its own. The symbols
    // were flushed just above, so this page can be ended at once.
    if (page.Y + doc.Text->height(smallSize) > page.Bottom) {
        keyFoot(doc, "Thread key continues overleaf");
        cairo_show_page(doc.Cr);
        page = freshPage(doc);
    }
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    text.draw(
        "Skeins: 8 m six-strand skeins for full crosses on 14-count Aida with two strands, "
        "with half again for starting, ending and travelling; at least one.",
        page.Left, page.Y, smallSize, Align::Left, page.Right - page.Left);
    keyFoot(doc, "Thread key");
    cairo_show_page(doc.Cr);
}

}  // namespace pattern
