#pragma once
// The pattern's pages, drawn on one cairo PDF context. Internal to the pattern module; the
// drawing thread only.

#include <string>

#include "glyphs.hpp"
#include "key.hpp"
#include "layout.hpp"
#include "pattern.hpp"
#include "text.hpp"

namespace pattern {

struct Document {
    cairo_t* Cr = nullptr;
    Typesetter* Text = nullptr;
    SymbolGlyphs* GridSymbols = nullptr;  // sized for the chart pages' squares
    SymbolGlyphs* KeySymbols = nullptr;   // sized for the key's squares
    const Key* Threads = nullptr;
    const GridLayout* Layout = nullptr;
    Style Look = Style::Color;
    Paper Sheet = Paper::A4;
    std::string Title;
};

// The cover (title, picture, sizes, page map, the key's start) and as many key pages as the
// key needs; each page is ended with cairo_show_page.
void drawCoverAndKey(Document& doc);

// One chart page, ended with cairo_show_page.
void drawGridPage(Document& doc, const GridPage& page);

// Fills the squares of `columns` x `rows` with their threads' colours, `size` points each, the
// first at (left, top): one rectangle per run of equal squares in a row, one fill per thread.
void fillSquares(Document& doc, Span columns, Span rows, double left, double top, double size);

// "1–56": a span as the stitcher counts it, from 1.
std::string spanText(const Span& span);

}  // namespace pattern
