// The cover and the thread key: what a stitcher reads before the first stitch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "chart/document.hpp"
#include "draw.hpp"

namespace pattern {

namespace {

constexpr double titleSize = 16;
constexpr double headingSize = 10;
constexpr double bodySize = 8;
constexpr double smallSize = 7;
constexpr double mm = pointsPerMm;
constexpr double keyRow = 5.2 * mm;
constexpr double keySquare = 4.4 * mm;
constexpr double tightestKeyRow = keySquare + 0.3 * mm;
// A title, the credits and the cover's sentences break into lines rather than run off the page;
// only a text longer than this many lines is cut.
constexpr int titleLines = 4;
// Room around the embroidery for a hoop and for framing, on every side.
constexpr double cutMarginCm = 7.5;

struct Page {
    double Left = 0;
    double Right = 0;
    double Bottom = 0;  // lowest y the content may reach
    double Y = 0;       // next line's top
};

Page freshPage(const Document& doc) {
    const PaperSize sheet = doc.Upright;
    return {pageMargin, sheet.Width - pageMargin, sheet.Height - pageMargin - footerHeight,
            pageMargin};
}

// The whole chart, one pixel a stitch, scaled up without smoothing so that every stitch stays a
// sharp-edged square at any zoom. A picture rather than one rectangle a stitch: a 200 x 300
// chart would otherwise double the file and the time to write it for a thumbnail.
void picture(Document& doc, double left, double top, double boxWidth, double boxHeight) {
    const Key& key = *doc.Threads;
    const double size = std::min({boxWidth / static_cast<double>(key.Width),
                                  boxHeight / static_cast<double>(key.Height), squareSize});
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(key.Width),
                                                static_cast<int>(key.Height)));
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    if (data != nullptr) {
        std::vector<std::uint32_t> pixel;
        for (const KeyThread& t : key.Threads) {
            const auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::lround(v * 255));
            };
            pixel.push_back(0xff000000u | channel(t.R) << 16 | channel(t.G) << 8 | channel(t.B));
        }
        // Bare squares show the cloth.
        const std::uint32_t fabric = 0xff000000u | std::uint32_t{key.Cloth.R} << 16 |
                                     std::uint32_t{key.Cloth.G} << 8 | key.Cloth.B;
        for (std::int64_t r = 0; r < key.Height; ++r) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + r * stride);
            for (std::int64_t c = 0; c < key.Width; ++c) {
                const std::uint32_t cell = key.Cells[static_cast<std::size_t>(r * key.Width + c)];
                row[c] = cell == bareCell ? fabric : pixel[cell];
            }
        }
        cairo_surface_mark_dirty(image.get());
        cairo_save(doc.Cr);
        cairo_translate(doc.Cr, left, top);
        cairo_scale(doc.Cr, size, size);
        cairo_set_source_surface(doc.Cr, image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(doc.Cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(doc.Cr, 0, 0, static_cast<double>(key.Width),
                        static_cast<double>(key.Height));
        cairo_fill(doc.Cr);
        cairo_restore(doc.Cr);
    }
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
    double labelWidth = 0;
    for (const Span& rows : layout.RowSpans)
        labelWidth = std::max(labelWidth, text.width(spanText(rows), smallSize));
    labelWidth += 1.5 * mm;
    const double lineHeight = text.height(smallSize) + 0.5 * mm;
    double labelHeight = lineHeight;
    const auto scaleFor = [&](double labels) {
        return std::min((boxWidth - labelWidth) / static_cast<double>(key.Width),
                        (boxHeight - labels) / static_cast<double>(key.Height));
    };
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
        const double size = std::clamp(std::min(w, h) * 0.45, 4.0, 11.0);
        // The page's number as the file counts it, which a print dialog asks for.
        text.drawCentredAt(std::to_string(doc.FrontPages + page.Number), x + w / 2, y + h / 2, size,
                           Align::Centre);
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

// Totals, then for each fabric the finished size, the piece to cut and the strands to stitch with.
void planningTable(Document& doc, Page& page) {
    Typesetter& text = *doc.Text;
    const Words& say = *doc.Say;
    const Key& key = *doc.Threads;
    text.draw(say.Planning, page.Left, page.Y, headingSize);
    page.Y += text.height(headingSize) + 1 * mm;
    std::int64_t stitches = 0;
    std::int64_t skeins = 0;
    for (const KeyThread& thread : key.Threads)
        stitches += thread.Stitches;
    // Each thread once, its blended stitches counted in: the skeins to buy.
    for (const KeyPurchase& bought : key.Purchases)
        skeins += bought.Skeins;
    text.draw(totalsText(say, stitches, skeins), page.Left, page.Y, bodySize);
    page.Y += text.height(bodySize) + 1.5 * mm;
    const backend::Fabric& cloth = key.Cloth;
    const bool white = cloth.R == 255 && cloth.G == 255 && cloth.B == 255;
    if (!white || !cloth.Name.empty() || !cloth.Kind.empty() || cloth.Count > 0) {
        // The cloth the chart was made for, named as its file names it, and its colour.
        std::string fabric(say.FabricIs);
        for (const std::string* part : {&cloth.Name, &cloth.Kind}) {
            if (!part->empty())
                fabric += *part + ", ";
        }
        if (cloth.Count > 0)
            fabric += decimal(cloth.Count, say.Lang) + std::string(say.CountSuffix) + ", ";
        fabric += std::string(say.ColourIs) + backend::hexText(cloth.R, cloth.G, cloth.B);
        const double h = text.height(bodySize);
        cairo_rectangle(doc.Cr, page.Left, page.Y + 0.1 * h, 0.8 * h, 0.8 * h);
        cairo_set_source_rgb(doc.Cr, cloth.R / 255.0, cloth.G / 255.0, cloth.B / 255.0);
        cairo_fill_preserve(doc.Cr);
        cairo_set_source_rgb(doc.Cr, 0.55, 0.55, 0.55);
        cairo_set_line_width(doc.Cr, 0.4);
        cairo_stroke(doc.Cr);
        cairo_set_source_rgb(doc.Cr, 0, 0, 0);
        page.Y += text.drawWrapped(fabric, page.Left + h + 1 * mm, page.Y, bodySize,
                                   page.Right - page.Left - h - 1 * mm, titleLines) +
                  1.5 * mm;
    }

    const double row = text.height(bodySize) + 0.8 * mm;
    // Fabric | finished cm, in | to cut cm, in | strands: right edges of the number columns.
    const double finishedCm = page.Left + 82 * mm;
    const double finishedIn = page.Left + 108 * mm;
    const double cutCm = page.Left + 142 * mm;
    const double cutIn = page.Left + 168 * mm;
    const double strands = page.Right;
    text.draw(say.FabricHeader, page.Left, page.Y, smallSize);
    text.draw(say.FinishedHeader, finishedIn, page.Y, smallSize, Align::Right);
    text.draw(say.CutHeader, cutIn, page.Y, smallSize, Align::Right);
    text.draw(say.StrandsHeader, strands, page.Y, smallSize, Align::Right);
    page.Y += text.height(smallSize) + 0.8 * mm;
    const auto sizes = finishedSizes(key.Width, key.Height);
    const auto pair = [&](double a, double b, const char* unit) {
        return decimal(a, say.Lang) + " × " + decimal(b, say.Lang) + " " + unit;
    };
    const std::string inches(say.Inches);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const FinishedSize& size = sizes[i];
        const double margin = 2 * cutMarginCm / 2.54;  // both sides, in inches
        text.draw(say.Fabrics[i], page.Left, page.Y, bodySize);
        text.draw(pair(size.WidthInches * 2.54, size.HeightInches * 2.54, "cm"), finishedCm, page.Y,
                  bodySize, Align::Right);
        text.draw(pair(size.WidthInches, size.HeightInches, inches.c_str()), finishedIn, page.Y,
                  bodySize, Align::Right);
        text.draw(pair(size.WidthInches * 2.54 + 2 * cutMarginCm,
                       size.HeightInches * 2.54 + 2 * cutMarginCm, "cm"),
                  cutCm, page.Y, bodySize, Align::Right);
        text.draw(pair(size.WidthInches + margin, size.HeightInches + margin, inches.c_str()),
                  cutIn, page.Y, bodySize, Align::Right);
        text.draw(say.Strands[i], strands, page.Y, bodySize, Align::Right);
        page.Y += row;
    }
    page.Y += text.drawWrapped(say.CutNote, page.Left, page.Y + 0.5 * mm, smallSize,
                               page.Right - page.Left, titleLines) +
              1.5 * mm;
}

// A bar exactly 5 cm long with a tick at every centimetre, and the words to check it by.
void scaleBar(Document& doc, Page& page) {
    cairo_t* cr = doc.Cr;
    const double length = 50 * mm;
    const double y = page.Y + 1.5 * mm;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, page.Left, y, length, 1.2 * mm);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.5);
    for (int cm = 0; cm <= 5; ++cm) {
        const double x = page.Left + cm * 10 * mm;
        cairo_move_to(cr, x, y - 1.2 * mm);
        cairo_line_to(cr, x, y + 2.4 * mm);
    }
    cairo_stroke(cr);
    doc.Text->drawCentredAt(doc.Say->ScaleCheck, page.Left + length + 4 * mm, y + 0.6 * mm,
                            smallSize, Align::Left);
    page.Y = y + 4 * mm;
}

// What a key row names in the thread column: the maker (one for a blend of one maker's
// threads) and the code, or both threads' codes joined.
std::string brandText(const KeyThread& row) {
    if (row.Blend.empty())
        return row.Brand;
    return row.Blend[0].Brand == row.Blend[1].Brand ? row.Blend[0].Brand : std::string();
}

std::string codeText(const KeyThread& row) {
    if (row.Blend.empty())
        return row.Code;
    if (row.Blend[0].Brand == row.Blend[1].Brand)
        return row.Blend[0].Code + " + " + row.Blend[1].Code;
    return row.Blend[0].Brand + " " + row.Blend[0].Code + " + " + row.Blend[1].Brand + " " +
           row.Blend[1].Code;
}

std::string threadText(const KeyStrand& strand) {
    return strand.Brand.empty() ? strand.Code : strand.Brand + " " + strand.Code;
}

struct keyColumns {
    double Symbol, Swatch, Brand, Code, Name, NameWidth, Stitches, Skeins;
    double InBlends;  // the threads to buy: stitches in blends, right edge
};

// Where the code and the name start, from the page's left edge: DMC's three letters and its
// codes fit the usual places; a longer maker (at most 40 mm, cut beyond) or a blend's two codes
// push the columns after it to the right, so that nothing runs into the next column.
struct keyOffsets {
    double Code = 37 * mm;
    double Name = 52 * mm;
    double BrandWidth = 40 * mm;
};

keyOffsets offsetsFor(Document& doc) {
    keyOffsets o;
    Typesetter& text = *doc.Text;
    double brand = 0;
    double code = 0;
    const auto measure = [&](const std::string& maker, const std::string& number) {
        brand = std::max(brand, std::min(o.BrandWidth, text.width(maker, bodySize)));
        code = std::max(code, text.width(number, bodySize));
    };
    for (const KeyThread& row : doc.Threads->Threads)
        measure(brandText(row), codeText(row));
    for (const KeyPurchase& bought : doc.Threads->Purchases)
        measure(bought.Thread.Brand, bought.Thread.Code);
    o.Code = std::max(o.Code, 27 * mm + brand + 2.5 * mm);
    o.Name = std::max(o.Name, o.Code + code + 3 * mm);
    return o;
}

// Fixed positions on every key page, so that the key reads back as a table.
keyColumns columnsFor(const Page& page, const keyOffsets& offsets) {
    keyColumns c{};
    c.Symbol = page.Left;
    c.Swatch = page.Left + 11 * mm;
    c.Brand = page.Left + 27 * mm;
    c.Code = page.Left + offsets.Code;
    c.Name = page.Left + offsets.Name;
    c.Skeins = page.Right;
    c.Stitches = page.Right - 20 * mm;
    c.InBlends = page.Right - 20 * mm;
    c.NameWidth = c.Stitches - 20 * mm - c.Name;
    return c;
}

double keyHeaderHeight(Document& doc) {
    return doc.Text->height(headingSize) + 1 * mm + doc.Text->height(smallSize) + 1 * mm;
}

// A name longer than its column goes on to a second line, and a third; only a name longer than
// that (a file's name of hundreds of characters) is cut.
constexpr int nameLines = 3;

// A hair of slack: a column made as wide as its widest text must not break that text.
double slack(double room) {
    return std::max(room, 1.0) + 0.01;
}

// `line` from `x`, its middle at `y`, broken into lines within `room`.
void drawFitted(Typesetter& text, const std::string& line, double x, double y, double room) {
    text.drawWrappedCentredAt(line, x, y, bodySize, slack(room), nameLines);
}

int linesIn(Typesetter& text, const std::string& line, double room) {
    return text.lineCount(line, bodySize, slack(room), nameLines);
}

// The key's square for row `index`: its colour (a blend's mix) and its symbol.
void symbolSquare(Document& doc, std::size_t index, double left, double middle) {
    cairo_t* cr = doc.Cr;
    const KeyThread& thread = doc.Threads->Threads[index];
    const double squareTop = middle - keySquare / 2;
    if (doc.Look == Style::Color) {
        cairo_rectangle(cr, left, squareTop, keySquare, keySquare);
        cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
        cairo_fill(cr);
    }
    doc.KeySymbols->add(index, left + keySquare / 2, middle,
                        doc.Look == Style::Color && thread.WhiteSymbol);
}

// A swatch of one or two threads side by side, outlined.
void swatch(Document& doc, const std::vector<KeyStrand>& strands, double left, double top) {
    cairo_t* cr = doc.Cr;
    const double part = 12 * mm / static_cast<double>(strands.size());
    for (std::size_t i = 0; i < strands.size(); ++i) {
        cairo_rectangle(cr, left + static_cast<double>(i) * part, top, part, keySquare);
        cairo_set_source_rgb(cr, strands[i].R, strands[i].G, strands[i].B);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, left, top, 12 * mm, keySquare);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 0.4);
    cairo_stroke(cr);
}

// A table of the key pages: its heading, its column heads and its rows.
struct keyTable {
    std::string_view Heading, Continued;
    std::size_t Rows = 0;
    std::function<void(Page&)> Header;                    // the column heads
    std::function<void(Page&, std::size_t, double)> Row;  // row, height
    std::function<int(std::size_t)> Lines;                // the lines row i's names take
    std::vector<int> LineCounts{};                        // Lines of every row, measured once
};

// A row's height: the usual one, a line more for each line its names wrap onto.
double rowHeightOf(Document& doc, const keyTable& table, std::size_t row, double rowHeight) {
    const int lines = row < table.LineCounts.size() ? table.LineCounts[row] : 1;
    return rowHeight + static_cast<double>(lines - 1) * doc.Text->height(bodySize);
}

void tableHeading(Document& doc, Page& page, std::string_view heading) {
    doc.Text->draw(heading, page.Left, page.Y, headingSize);
    page.Y += doc.Text->height(headingSize) + 1 * mm;
}

// One cell of a table's header row: its word, where it stands and which way it aligns there.
struct headerCell {
    std::string_view Text;
    double X;
    Align Along = Align::Left;
};

// A table's header row in small type, the page's line moved below it.
void headerRow(Document& doc, Page& page, std::initializer_list<headerCell> cells) {
    for (const headerCell& cell : cells) {
        if (!cell.Text.empty()) {
            doc.Text->draw(cell.Text, cell.X, page.Y, smallSize, cell.Along);
        }
    }
    page.Y += doc.Text->height(smallSize) + 1 * mm;
}

void keyHeader(Document& doc, Page& page, const keyOffsets& offsets) {
    const Words& say = *doc.Say;
    const keyColumns c = columnsFor(page, offsets);
    headerRow(doc, page,
              {{say.SymbolHeader, c.Symbol},
               {say.ColourHeader, c.Swatch},
               {say.ThreadHeader, c.Brand},
               {say.NameHeader, c.Name},
               {say.StitchesHeader, c.Stitches, Align::Right},
               {say.SkeinsHeader, c.Skeins, Align::Right}});
}

// The room of a key row's name and maker, the lines its names take.
double brandRoom(const keyOffsets& offsets) {
    return offsets.Code - 27 * mm - 2.5 * mm;
}

// "1 + 1 strands" always shows on a blend's row; the two names take the room before it.
double blendStrandsRight(const keyColumns& c) {
    return c.Stitches - 14 * mm;
}

double keyNameRoom(Document& doc, const keyColumns& c, const KeyThread& thread) {
    if (thread.Blend.empty())
        return c.Stitches - 16 * mm - c.Name;
    return blendStrandsRight(c) - doc.Text->width(doc.Say->BlendStrands, smallSize) - 3 * mm -
           c.Name;
}

std::string keyName(const Document& doc, const KeyThread& thread) {
    if (!thread.Blend.empty())
        return thread.Blend[0].Name + " + " + thread.Blend[1].Name;
    return thread.Stray ? std::string(doc.Say->StrayName) : thread.Name;
}

int keyLineLines(Document& doc, const Page& page, std::size_t index, const keyOffsets& offsets) {
    const KeyThread& thread = doc.Threads->Threads[index];
    const keyColumns c = columnsFor(page, offsets);
    int lines = linesIn(*doc.Text, keyName(doc, thread), keyNameRoom(doc, c, thread));
    if (thread.Blend.empty() && !thread.Stray)
        lines = std::max(lines, linesIn(*doc.Text, thread.Brand, brandRoom(offsets)));
    return lines;
}

void keyLine(Document& doc, Page& page, std::size_t index, double rowHeight,
             const keyOffsets& offsets) {
    cairo_t* cr = doc.Cr;
    Typesetter& text = *doc.Text;
    const KeyThread& thread = doc.Threads->Threads[index];
    const keyColumns c = columnsFor(page, offsets);
    const double middle = page.Y + rowHeight / 2;
    const double squareTop = middle - keySquare / 2;
    // The square as it looks on the chart pages, only larger.
    symbolSquare(doc, index, c.Symbol, middle);
    if (!thread.Blend.empty()) {
        cairo_rectangle(cr, c.Symbol, squareTop, keySquare, keySquare);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_set_line_width(cr, 0.4);
        cairo_stroke(cr);
        swatch(doc, thread.Blend, c.Swatch, squareTop);
        cairo_set_source_rgb(cr, 0, 0, 0);
        text.drawCentredAt(brandText(thread), c.Brand, middle, bodySize, Align::Left);
        text.drawCentredAt(codeText(thread), c.Code, middle, bodySize, Align::Left);
        text.drawCentredAt(doc.Say->BlendStrands, blendStrandsRight(c), middle, smallSize,
                           Align::Right);
        drawFitted(text, keyName(doc, thread), c.Name, middle, keyNameRoom(doc, c, thread));
        text.drawCentredAt(std::to_string(thread.Stitches), c.Stitches, middle, bodySize,
                           Align::Right);
        page.Y += rowHeight;
        return;
    }
    cairo_rectangle(cr, c.Symbol, squareTop, keySquare, keySquare);
    cairo_rectangle(cr, c.Swatch, squareTop, 12 * mm, keySquare);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 0.4);
    cairo_stroke_preserve(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, c.Swatch, squareTop, 12 * mm, keySquare);
    cairo_set_source_rgb(cr, thread.R, thread.G, thread.B);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!thread.Stray)
        drawFitted(text, thread.Brand, c.Brand, middle, brandRoom(offsets));
    text.drawCentredAt(thread.Code, c.Code, middle, bodySize, Align::Left);
    drawFitted(text, keyName(doc, thread), c.Name, middle, keyNameRoom(doc, c, thread));
    text.drawCentredAt(std::to_string(thread.Stitches), c.Stitches, middle, bodySize, Align::Right);
    text.drawCentredAt(std::to_string(thread.Skeins), c.Skeins, middle, bodySize, Align::Right);
    page.Y += rowHeight;
}

// The blend table, in the form pattern-reading apps look for: symbol, first thread, second.
struct blendColumns {
    double Symbol, First, FirstName, Second, SecondName, Right;
};

// The width of the blend table's code columns: its widest thread or heading, measured once.
double blendCodeWidth(Document& doc) {
    double code = 16 * mm;
    for (const std::string_view header : {doc.Say->FirstThreadHeader, doc.Say->SecondThreadHeader})
        code = std::max(code, doc.Text->width(header, smallSize) + 3 * mm);
    for (const KeyThread& row : doc.Threads->Threads) {
        for (const KeyStrand& strand : row.Blend)
            code = std::max(code, doc.Text->width(threadText(strand), bodySize) + 3 * mm);
    }
    return code;
}

blendColumns blendColumnsFor(const Page& page, double code) {
    blendColumns c{};
    c.Symbol = page.Left;
    c.First = page.Left + 11 * mm;
    c.FirstName = c.First + code;
    c.Second = c.First + (page.Right - c.First) / 2;
    c.SecondName = c.Second + code;
    c.Right = page.Right;
    return c;
}

void blendHeader(Document& doc, Page& page, double code) {
    const Words& say = *doc.Say;
    const blendColumns c = blendColumnsFor(page, code);
    headerRow(doc, page,
              {{say.SymbolHeader, c.Symbol},
               {say.FirstThreadHeader, c.First},
               {say.NameHeader, c.FirstName},
               {say.SecondThreadHeader, c.Second},
               {say.NameHeader, c.SecondName}});
}

void blendLine(Document& doc, Page& page, std::size_t index, double rowHeight, double code) {
    Typesetter& text = *doc.Text;
    const KeyThread& blend = doc.Threads->Threads[index];
    const blendColumns c = blendColumnsFor(page, code);
    const double middle = page.Y + rowHeight / 2;
    symbolSquare(doc, index, c.Symbol, middle);
    cairo_rectangle(doc.Cr, c.Symbol, middle - keySquare / 2, keySquare, keySquare);
    cairo_set_source_rgb(doc.Cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(doc.Cr, 0.4);
    cairo_stroke(doc.Cr);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    text.drawCentredAt(threadText(blend.Blend[0]), c.First, middle, bodySize, Align::Left);
    drawFitted(text, blend.Blend[0].Name, c.FirstName, middle, c.Second - 3 * mm - c.FirstName);
    text.drawCentredAt(threadText(blend.Blend[1]), c.Second, middle, bodySize, Align::Left);
    drawFitted(text, blend.Blend[1].Name, c.SecondName, middle, c.Right - c.SecondName);
    page.Y += rowHeight;
}

int blendLineLines(Document& doc, const Page& page, std::size_t index, double code) {
    const KeyThread& blend = doc.Threads->Threads[index];
    const blendColumns c = blendColumnsFor(page, code);
    return std::max(linesIn(*doc.Text, blend.Blend[0].Name, c.Second - 3 * mm - c.FirstName),
                    linesIn(*doc.Text, blend.Blend[1].Name, c.Right - c.SecondName));
}

// The threads to buy make room for a backstitch column when the chart has lines.
double purchaseNameRoom(const Document& doc, const keyColumns& c) {
    return c.InBlends - (doc.Threads->Lines.empty() ? 38 : 66) * mm - c.Name;
}

void purchaseHeader(Document& doc, Page& page, const keyOffsets& offsets) {
    const Words& say = *doc.Say;
    const keyColumns c = columnsFor(page, offsets);
    const std::string_view backstitch = doc.Threads->Lines.empty() ? "" : say.Backstitch;
    headerRow(doc, page,
              {{say.ColourHeader, c.Symbol},
               {say.ThreadHeader, c.Brand},
               {say.NameHeader, c.Name},
               {say.StitchesHeader, c.InBlends - 22 * mm, Align::Right},
               {say.InBlendsHeader, c.InBlends, Align::Right},
               {backstitch, c.InBlends - 44 * mm, Align::Right},
               {say.SkeinsHeader, c.Skeins, Align::Right}});
}

void purchaseLine(Document& doc, Page& page, std::size_t index, double rowHeight,
                  const keyOffsets& offsets) {
    Typesetter& text = *doc.Text;
    const KeyPurchase& bought = doc.Threads->Purchases[index];
    const keyColumns c = columnsFor(page, offsets);
    const double middle = page.Y + rowHeight / 2;
    swatch(doc, {bought.Thread}, c.Symbol, middle - keySquare / 2);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    drawFitted(text, bought.Thread.Brand, c.Brand, middle, brandRoom(offsets));
    text.drawCentredAt(bought.Thread.Code, c.Code, middle, bodySize, Align::Left);
    drawFitted(text, bought.Thread.Name, c.Name, middle, purchaseNameRoom(doc, c));
    if (!doc.Threads->Lines.empty())
        text.drawCentredAt(decimal(bought.LineLength, doc.Say->Lang), c.InBlends - 44 * mm, middle,
                           bodySize, Align::Right);
    text.drawCentredAt(std::to_string(bought.Alone), c.InBlends - 22 * mm, middle, bodySize,
                       Align::Right);
    text.drawCentredAt(std::to_string(bought.Blended), c.InBlends, middle, bodySize, Align::Right);
    text.drawCentredAt(std::to_string(bought.Skeins), c.Skeins, middle, bodySize, Align::Right);
    page.Y += rowHeight;
}

int purchaseLineLines(Document& doc, const Page& page, std::size_t index,
                      const keyOffsets& offsets) {
    const KeyPurchase& bought = doc.Threads->Purchases[index];
    const keyColumns c = columnsFor(page, offsets);
    return std::max(linesIn(*doc.Text, bought.Thread.Brand, brandRoom(offsets)),
                    linesIn(*doc.Text, bought.Thread.Name, purchaseNameRoom(doc, c)));
}

// The key's tables: the thread key, and for a chart with blends the blend table and the
// threads to buy.
bool otherKinds(const Key& key);

// A row of the backstitch, knot or bead tables: its sample (a line, a dot, a ring), the thread,
// its name, then the numbers at the right.
void sampleOf(Document& doc, std::uint32_t row, int kind, double left, double middle) {
    cairo_t* cr = doc.Cr;
    if (kind == 0) {
        cairo_move_to(cr, left, middle);
        cairo_line_to(cr, left + 12 * mm, middle);
        lineStyle(doc, row, squareSize);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    pointColour(doc, row);
    cairo_new_sub_path(cr);
    if (kind == 1) {
        cairo_arc(cr, left + keySquare / 2, middle, 0.22 * keySquare, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        cairo_arc(cr, left + keySquare / 2, middle, 0.3 * keySquare, 0, 2 * M_PI);
        cairo_set_line_width(cr, 0.12 * keySquare);
        cairo_stroke(cr);
    }
}

double kindNameRoom(const keyColumns& c) {
    return c.Stitches - 24 * mm - c.Name;
}

void kindHeader(Document& doc, Page& page, const keyOffsets& offsets, int kind) {
    const Words& say = *doc.Say;
    const keyColumns c = columnsFor(page, offsets);
    const bool lines = kind == 0;
    headerRow(doc, page,
              {{lines       ? say.LineHeader
                : kind == 1 ? say.KnotHeader
                            : say.BeadHeader,
                c.Symbol},
               {say.ThreadHeader, c.Brand},
               {say.NameHeader, c.Name},
               {lines ? say.StrandsHeader : "", c.Stitches - 20 * mm, Align::Right},
               {lines ? say.LengthHeader : say.CountHeader, c.Stitches, Align::Right}});
}

void kindLine(Document& doc, Page& page, std::uint32_t row, double rowHeight,
              const keyOffsets& offsets, int kind) {
    Typesetter& text = *doc.Text;
    const KeyThread& thread = doc.Threads->Threads[row];
    const keyColumns c = columnsFor(page, offsets);
    const double middle = page.Y + rowHeight / 2;
    sampleOf(doc, row, kind, c.Symbol, middle);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    if (!thread.Stray)
        drawFitted(text, brandText(thread), c.Brand, middle, brandRoom(offsets));
    text.drawCentredAt(codeText(thread), c.Code, middle, bodySize, Align::Left);
    drawFitted(text, keyName(doc, thread), c.Name, middle, kindNameRoom(c));
    if (kind == 0) {
        text.drawCentredAt(std::to_string(thread.LineStrands), c.Stitches - 20 * mm, middle,
                           bodySize, Align::Right);
        text.drawCentredAt(decimal(thread.LineLength, doc.Say->Lang), c.Stitches, middle, bodySize,
                           Align::Right);
    } else {
        text.drawCentredAt(std::to_string(kind == 1 ? thread.Knots : thread.Beads), c.Stitches,
                           middle, bodySize, Align::Right);
    }
    page.Y += rowHeight;
}

int kindLineLines(Document& doc, std::uint32_t row, const keyOffsets& offsets) {
    const KeyThread& thread = doc.Threads->Threads[row];
    const keyColumns c = columnsFor(freshPage(doc), offsets);
    return std::max(linesIn(*doc.Text, keyName(doc, thread), kindNameRoom(c)),
                    thread.Stray ? 1 : linesIn(*doc.Text, brandText(thread), brandRoom(offsets)));
}

// The key's tables: the thread key of the crosses, the blend table, a table for each other kind
// present, and the threads to buy when blends or other kinds share threads.
std::vector<keyTable> keyTables(Document& doc, const keyOffsets& offsets) {
    const Key& key = *doc.Threads;
    const Words& say = *doc.Say;
    std::vector<keyTable> tables;
    std::vector<std::uint32_t> crosses, blends, lines, knots, beads;
    for (std::uint32_t i = 0; i < key.Threads.size(); ++i) {
        const KeyThread& t = key.Threads[i];
        if (t.Stitches > 0)
            crosses.push_back(i);
        if (t.Stitches > 0 && !t.Blend.empty())
            blends.push_back(i);
        if (t.Lines > 0)
            lines.push_back(i);
        if (t.Knots > 0)
            knots.push_back(i);
        if (t.Beads > 0)
            beads.push_back(i);
    }
    if (!crosses.empty() || (lines.empty() && knots.empty() && beads.empty())) {
        tables.push_back({say.Key, say.KeyContinued, crosses.size(),
                          [&doc, offsets](Page& page) { keyHeader(doc, page, offsets); },
                          [&doc, offsets, crosses](Page& page, std::size_t i, double height) {
                              keyLine(doc, page, crosses[i], height, offsets);
                          },
                          [&doc, offsets, crosses](std::size_t i) {
                              return keyLineLines(doc, freshPage(doc), crosses[i], offsets);
                          }});
    }
    if (key.HasBlends && !blends.empty()) {
        const double code = blendCodeWidth(doc);
        tables.push_back({say.Blends, say.BlendsContinued, blends.size(),
                          [&doc, code](Page& page) { blendHeader(doc, page, code); },
                          [&doc, blends, code](Page& page, std::size_t i, double height) {
                              blendLine(doc, page, blends[i], height, code);
                          },
                          [&doc, blends, code](std::size_t i) {
                              return blendLineLines(doc, freshPage(doc), blends[i], code);
                          }});
    }
    const struct {
        std::string_view Heading, Continued;
        const std::vector<std::uint32_t>& Rows;
        int Kind;
    } kinds[] = {{say.Backstitch, say.BackstitchContinued, lines, 0},
                 {say.Knots, say.KnotsContinued, knots, 1},
                 {say.Beads, say.BeadsContinued, beads, 2}};
    for (const auto& k : kinds) {
        if (k.Rows.empty())
            continue;
        const int kind = k.Kind;
        tables.push_back(
            {k.Heading, k.Continued, k.Rows.size(),
             [&doc, offsets, kind](Page& page) { kindHeader(doc, page, offsets, kind); },
             [&doc, offsets, kind, rows = k.Rows](Page& page, std::size_t i, double height) {
                 kindLine(doc, page, rows[i], height, offsets, kind);
             },
             [&doc, offsets, rows = k.Rows](std::size_t i) {
                 return kindLineLines(doc, rows[i], offsets);
             }});
    }
    if (key.HasBlends || otherKinds(key)) {
        tables.push_back({say.Purchases, say.PurchasesContinued, key.Purchases.size(),
                          [&doc, offsets](Page& page) { purchaseHeader(doc, page, offsets); },
                          [&doc, offsets](Page& page, std::size_t i, double height) {
                              purchaseLine(doc, page, i, height, offsets);
                          },
                          [&doc, offsets](std::size_t i) {
                              return purchaseLineLines(doc, freshPage(doc), i, offsets);
                          }});
    }
    for (keyTable& table : tables) {
        for (std::size_t i = 0; i < table.Rows; ++i)
            table.LineCounts.push_back(table.Lines ? table.Lines(i) : 1);
    }
    return tables;
}

// The cover's sentences on reading the chart pages.
std::vector<std::string> coverNotes(const Document& doc) {
    const Key& key = *doc.Threads;
    Kinds kinds;
    kinds.Full = key.HasFull;
    kinds.Parts = !key.Parts.empty();
    for (const KeyLineStitch& line : key.Lines)
        (line.Line.Kind == backend::LineKind::Straight ? kinds.Straight : kinds.Backstitch) = true;
    for (const KeyPoint& point : key.Points)
        (point.Point.Kind == backend::PointKind::Knot ? kinds.Knots : kinds.Beads) = true;
    // The full-cross sentence stays for a chart of full crosses only.
    std::vector<std::string> notes = {kindsText(*doc.Say, kinds)};
    notes.insert(notes.end(), doc.Say->Notes.begin() + 1, doc.Say->Notes.end());
    return notes;
}

// Whether the chart has more than full crosses and part stitches: the threads to buy then list
// each thread with every use.
bool otherKinds(const Key& key) {
    return !key.Lines.empty() || std::any_of(key.Points.begin(), key.Points.end(), [](auto& p) {
        return p.Point.Kind == backend::PointKind::Knot;
    });
}

// The notes under the key: how skeins are counted, and with blends how to thread and count them.
std::vector<std::string_view> keyNotes(const Document& doc) {
    std::vector<std::string_view> notes = {doc.Say->SkeinsNote};
    if (doc.Threads->HasBlends)
        notes.insert(notes.end(), doc.Say->BlendNotes.begin(), doc.Say->BlendNotes.end());
    if (!doc.Threads->Lines.empty() || !doc.Threads->Points.empty())
        notes.push_back(doc.Say->LinesNote);
    return notes;
}

constexpr double tableGap = 4 * mm;

// The notes under the key, each broken into lines across the page: their height together.
double notesHeight(Document& doc, const Page& page) {
    double height = 0;
    const std::vector<std::string_view> notes = keyNotes(doc);
    for (const std::string_view note : notes)
        height += doc.Text->wrappedHeight(note, smallSize, page.Right - page.Left, nameLines * 2);
    return height + static_cast<double>(notes.size() - 1) * 0.4 * mm;
}

// The foot of the cover and the key pages: the page's number and what follows it at the left, the
// credits at the right, over two lines where one is not enough.
void keyFoot(Document& doc, std::string_view words) {
    const PaperSize sheet = doc.Upright;
    const double y = sheet.Height - pageMargin - doc.Text->height(smallSize);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    const std::string where = keyFootText(*doc.Say, doc.PagesDone + 1, doc.TotalPages, words);
    doc.Text->draw(where, pageMargin, y, smallSize);
    const double room =
        sheet.Width - 2 * pageMargin - doc.Text->width(where, smallSize) - 6 * pointsPerMm;
    drawFootCredit(doc, sheet.Width - pageMargin, sheet.Height - pageMargin, room, smallSize);
}

// How many pages the key takes from `top` on with rows `rowHeight` apart, its closing notes
// included: the drawing's own arithmetic, without drawing.
int keyPages(Document& doc, const std::vector<keyTable>& tables, const Page& fresh, double top,
             double rowHeight) {
    int pages = 1;
    double y = top;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (t > 0) {
            y += tableGap;
            if (y + keyHeaderHeight(doc) + rowHeight > fresh.Bottom) {
                ++pages;
                y = fresh.Y;
            }
        }
        y += keyHeaderHeight(doc);
        for (std::size_t i = 0; i < tables[t].Rows; ++i) {
            const double height = rowHeightOf(doc, tables[t], i, rowHeight);
            if (y + height > fresh.Bottom) {
                ++pages;
                y = fresh.Y + keyHeaderHeight(doc);
            }
            y += height;
        }
    }
    y += 1.5 * mm;
    if (y + notesHeight(doc, fresh) > fresh.Bottom)
        ++pages;
    return pages;
}

// The key's rows at their usual distance, or closer (never closer than the squares) when that
// keeps its last rows off a page of their own.
double keyRowHeight(Document& doc, const std::vector<keyTable>& tables, const Page& fresh,
                    double top) {
    const int usual = keyPages(doc, tables, fresh, top, keyRow);
    double chosen = keyRow;
    for (double h = keyRow - 0.1 * mm; h >= tightestKeyRow - 1e-9; h -= 0.1 * mm) {
        if (keyPages(doc, tables, fresh, top, h) < usual) {
            chosen = h;
            break;
        }
    }
    return chosen;
}

}  // namespace

void drawCoverAndKey(Document& doc) {
    Typesetter& text = *doc.Text;
    const Key& key = *doc.Threads;
    const Words& say = *doc.Say;
    Page page = freshPage(doc);
    const double across = page.Right - page.Left;
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    page.Y +=
        text.drawWrapped(doc.Title, page.Left, page.Y, titleSize, across, titleLines) + 1 * mm;
    std::string credits;
    if (!doc.Designer.empty())
        credits = std::string(say.DesignedBy) + doc.Designer;
    if (!doc.Copyright.empty())
        credits += (credits.empty() ? "© " : " · © ") + doc.Copyright;
    if (!credits.empty())
        page.Y +=
            text.drawWrapped(credits, page.Left, page.Y, bodySize, across, titleLines) + 1 * mm;
    Summary summary;
    summary.Width = key.Width;
    summary.Height = key.Height;
    summary.Threads = key.Threads.size();
    summary.ThreadsToBuy = key.HasBlends ? key.Purchases.size() : 0;
    summary.Pages = doc.Layout->Pages.size();
    summary.Sheet = doc.Sheet;
    summary.Colour = doc.Look == Style::Color;
    summary.Landscape = doc.Layout->Landscape;
    summary.SquareMm = doc.Layout->Square / mm;
    page.Y += text.drawWrapped(summaryText(say, summary), page.Left, page.Y, bodySize, across,
                               titleLines) +
              5 * mm;

    const double gap = 8 * mm;
    const double boxWidth = (page.Right - page.Left - gap) / 2;
    const double boxHeight = 64 * mm;
    text.draw(say.Picture, page.Left, page.Y, headingSize);
    text.draw(say.PageMap, page.Left + boxWidth + gap, page.Y, headingSize);
    page.Y += text.height(headingSize) + 1.5 * mm;
    picture(doc, page.Left, page.Y, boxWidth, boxHeight);
    const double mapTop = page.Y;
    page.Y += boxHeight + 5 * mm;

    planningTable(doc, page);
    for (const std::string& note : coverNotes(doc)) {
        page.Y += text.drawWrapped(note, page.Left, page.Y, smallSize, across, titleLines);
        page.Y += 0.4 * mm;
    }
    scaleBar(doc, page);
    page.Y += 4 * mm;

    const keyOffsets offsets = offsetsFor(doc);
    const std::vector<keyTable> tables = keyTables(doc, offsets);
    const double rowHeight = keyRowHeight(doc, tables, freshPage(doc), page.Y);
    // Every page's foot numbers it as the file does, so the key's pages are counted first.
    doc.FrontPages = keyPages(doc, tables, freshPage(doc), page.Y, rowHeight);
    doc.TotalPages = doc.FrontPages + static_cast<int>(doc.Layout->Pages.size());
    pageMap(doc, page.Left + boxWidth + gap, mapTop, boxWidth, boxHeight);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    const auto endPage = [&](std::string_view words) {
        keyFoot(doc, words);
        cairo_show_page(doc.Cr);
        ++doc.PagesDone;
        page = freshPage(doc);
    };
    const auto nextPage = [&] {
        doc.KeySymbols->flush(doc.Cr);
        endPage(say.KeyContinues);
    };
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const keyTable& table = tables[t];
        if (t > 0) {
            page.Y += tableGap;
            if (page.Y + keyHeaderHeight(doc) + rowHeight > page.Bottom)
                nextPage();
            cairo_set_source_rgb(doc.Cr, 0, 0, 0);
        }
        tableHeading(doc, page, table.Heading);
        table.Header(page);
        for (std::size_t i = 0; i < table.Rows; ++i) {
            const double height = rowHeightOf(doc, table, i, rowHeight);
            if (page.Y + height > page.Bottom) {
                nextPage();
                tableHeading(doc, page, table.Continued);
                table.Header(page);
            }
            table.Row(page, i, height);
        }
    }
    doc.KeySymbols->flush(doc.Cr);
    page.Y += 1.5 * mm;
    if (page.Y + notesHeight(doc, page) > page.Bottom)
        endPage(say.KeyContinues);
    cairo_set_source_rgb(doc.Cr, 0, 0, 0);
    for (const std::string_view note : keyNotes(doc)) {
        page.Y += text.drawWrapped(note, page.Left, page.Y, smallSize, across, nameLines * 2);
        page.Y += 0.4 * mm;
    }
    endPage(say.Key);
}

}  // namespace pattern
