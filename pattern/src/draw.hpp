#pragma once
// The pattern's pages, drawn on one cairo PDF context. Internal to the pattern module; the
// drawing thread only. Every text comes from the document's Words.

#include <string>
#include <vector>

#include "glyphs.hpp"
#include "pattern/key.hpp"
#include "pattern/layout.hpp"
#include "pattern/pattern.hpp"
#include "pattern/text.hpp"
#include "words.hpp"

namespace pattern {

struct Document {
    cairo_t* Cr = nullptr;
    Typesetter* Text = nullptr;
    SymbolGlyphs* GridSymbols = nullptr;  // sized for the chart pages' squares
    SymbolGlyphs* KeySymbols = nullptr;   // sized for the key's squares
    SymbolGlyphs* PartSymbols = nullptr;  // sized for a part stitch's share of a square
    // Each key row's line pattern for black and white (its place among the backstitch threads),
    // -1 for a row without lines.
    std::vector<int> LinePatterns;
    const Key* Threads = nullptr;
    const GridLayout* Layout = nullptr;
    const Words* Say = nullptr;
    Style Look = Style::Color;
    Paper Sheet = Paper::A4;
    PaperSize Upright;  // the cover's and the key's sheet
    std::string Title;
    std::string Designer;
    std::string Copyright;
    // Pages: the cover and the key's (known before the first is ended), all of them, and those
    // ended so far; every foot numbers its page as the file counts it.
    int FrontPages = 0;
    int TotalPages = 0;
    int PagesDone = 0;
};

// "Title · Designer · © Copyright", leaving out what is empty: every page's foot.
std::string creditText(const Document& doc);

// The credits (creditText) right-aligned at `right`, their last line's foot at `bottom`, within
// `room`: on one line at `size` when it fits, else over two smaller lines; nothing when the room
// is too small for any text.
void drawFootCredit(Document& doc, double right, double bottom, double room, double size);

// The page map drawn in the box at (left, top), `width` x `height`, as small as it needs to be:
// the chart's outline cut into its pages, page `filled` (1-based; 0 for none) filled.
void pageLocator(Document& doc, double left, double top, double width, double height, int filled);

// The cover (title, picture, sizes, page map, the key's start) and as many key pages as the
// key needs; each page is ended with cairo_show_page.
void drawCoverAndKey(Document& doc);

// One chart page, ended with cairo_show_page.
void drawGridPage(Document& doc, const GridPage& page);

// Fills the squares of `columns` x `rows` with their threads' colours, `size` points each, the
// first at (left, top): one rectangle per run of equal squares in a row, one fill per thread.
void fillSquares(Document& doc, Span columns, Span rows, double left, double top, double size);

// Sets `cr` to stroke row `row`'s lines on squares of `square` points: its thread's colour (black
// in black and white, with the row's dash pattern) at its strands' weight.
void lineStyle(Document& doc, std::uint32_t row, double square);

// Sets the colour of row `row`'s knots and beads (black in black and white).
void pointColour(Document& doc, std::uint32_t row);

// "1–56": a span as the stitcher counts it, from 1.
std::string spanText(const Span& span);

}  // namespace pattern
