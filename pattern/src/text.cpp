/*
 * Sets text with Pango and draws it on a cairo context, on one line or wrapped, anchored at its
 * left edge, middle or right edge. One layout object serves all the calls, so whatever measures or
 * draws first goes through setUp, directly or by way of setUpWrapped, to put its own text, size
 * and limits in place. Sizes and positions come in and go out in the context's units; Pango counts
 * in 1/PANGO_SCALE of them, and the conversion is done here. The font check stands apart, with a
 * font map of its own.
 */
#include "pattern/text.hpp"

#include <algorithm>

namespace pattern {

bool patternFontInstalled() {
    PangoPtr<PangoFontMap> fontMap(pango_cairo_font_map_new());
    PangoPtr<PangoContext> context(pango_font_map_create_context(fontMap.get()));
    PangoPtr<PangoFontDescription> wanted(pango_font_description_from_string(patternFont));
    PangoPtr<PangoFont> font(pango_font_map_load_font(fontMap.get(), context.get(), wanted.get()));
    // A font that loads proves little: Pango substitutes another family when the wanted one is
    // missing. The family actually found is therefore compared with the wanted name, whatever its
    // case.
    if (!font)
        return false;
    PangoPtr<PangoFontDescription> found(pango_font_describe(font.get()));
    const char* family = found ? pango_font_description_get_family(found.get()) : nullptr;
    return family != nullptr && g_ascii_strcasecmp(family, patternFont) == 0;
}

// Keeps cr without owning it, so the context must outlive this object. The font map has to be
// ready before the context made from it.
Typesetter::Typesetter(cairo_t* cr)
    : cr_(cr),
      fontMap_(pango_cairo_font_map_new()),
      context_(pango_font_map_create_context(fontMap_.get())),
      font_(pango_font_description_from_string(patternFont)) {
    // Outlines as drawn, not fitted to a screen's pixel grid: the file is printed at any size.
    FontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_.get(), options.get());
    // The context takes its options and cr's state before the layout is made from it; a later
    // change would need the layout to be told.
    pango_cairo_update_context(cr_, context_.get());
    layout_.reset(pango_layout_new(context_.get()));
}

// Starts each text from known limits, undoing what a wrapped text left in the shared layout. The
// length is passed in bytes, so the view needs no final null. A maxWidth of 0 or less means no
// limit.
void Typesetter::setUp(std::string_view text, double size, double maxWidth) {
    // An absolute size is not scaled by a screen resolution: 6.5 becomes 6656 Pango units. The
    // layout keeps its own copy of the description, so it is handed over again after the change.
    pango_font_description_set_absolute_size(font_.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(layout_.get(), font_.get());
    pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_height(layout_.get(), -1);
    pango_layout_set_alignment(layout_.get(), PANGO_ALIGN_LEFT);
    if (maxWidth > 0) {
        pango_layout_set_width(layout_.get(), static_cast<int>(maxWidth * PANGO_SCALE));
        // With the height at -1, the ellipsis holds a paragraph to one line instead of letting it
        // wrap.
        pango_layout_set_ellipsize(layout_.get(), PANGO_ELLIPSIZE_END);
    } else {
        pango_layout_set_width(layout_.get(), -1);
        pango_layout_set_ellipsize(layout_.get(), PANGO_ELLIPSIZE_NONE);
    }
}

void Typesetter::setUpWrapped(std::string_view text, double size, double width, int maxLines) {
    setUp(text, size, 0);
    // Replaces the unlimited width set up just above. The floor of 1 matters because Pango reads a
    // width of -1 as no wrapping at all.
    pango_layout_set_width(layout_.get(), static_cast<int>(std::max(width, 1.0) * PANGO_SCALE));
    // Breaks between words, and inside a word only when it is too long for a line by itself.
    pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
    // A negative height is a count of lines: only past them is the text cut.
    pango_layout_set_height(layout_.get(), -std::max(maxLines, 1));
    pango_layout_set_ellipsize(layout_.get(), PANGO_ELLIPSIZE_END);
}

// Here y is the top of the text's box and x its anchor. The height returned is that of the lines
// kept after any cut, so a caller can place what follows beneath.
double Typesetter::drawWrapped(std::string_view text, double x, double y, double size, double width,
                               int maxLines, Align align) {
    setUpWrapped(text, size, width, maxLines);
    pango_layout_set_alignment(layout_.get(), align == Align::Centre  ? PANGO_ALIGN_CENTER
                                              : align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                      : PANGO_ALIGN_LEFT);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    // The layout's box is `width` wide: its left edge follows the alignment's anchor.
    cairo_move_to(cr_, alignedLeft(x, width, align), y);
    pango_cairo_show_layout(cr_, layout_.get());
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

void Typesetter::drawWrappedCentredAt(std::string_view text, double x, double y, double size,
                                      double width, int maxLines, Align align) {
    const int lines = lineCount(text, size, width, maxLines);
    if (lines <= 1) {
        // One line keeps its ink on the middle, as every other one-line text of a row does.
        drawCentredAt(text, x, y, size, align);
        return;
    }
    // Several lines are centred by their whole box, not their ink: a box 30 high around y = 100
    // starts at 85.
    drawWrapped(text, x, y - wrappedHeight(text, size, width, maxLines) / 2, size, width, maxLines,
                align);
}

int Typesetter::lineCount(std::string_view text, double size, double width, int maxLines) {
    setUpWrapped(text, size, width, maxLines);
    return pango_layout_get_line_count(layout_.get());
}

double Typesetter::wrappedHeight(std::string_view text, double size, double width, int maxLines) {
    setUpWrapped(text, size, width, maxLines);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

// Turns an anchor into a left edge: with x = 300 and width 100, Centre gives 250, Right 200 and
// Left 300.
double Typesetter::alignedLeft(double x, double width, Align align) const {
    switch (align) {
        case Align::Centre:
            return x - width / 2;
        case Align::Right:
            return x - width;
        case Align::Left:
            break;
    }
    return x;
}

void Typesetter::draw(std::string_view text, double x, double y, double size, Align align,
                      double maxWidth) {
    setUp(text, size, maxWidth);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    // Measured after any ellipsis, so shortened text still ends at x when aligned right.
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    cairo_move_to(cr_, alignedLeft(x, w, align), y);
    pango_cairo_show_layout(cr_, layout_.get());
}

void Typesetter::drawCentredAt(std::string_view text, double x, double y, double size, Align align,
                               double maxWidth) {
    setUp(text, size, maxWidth);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), &ink, &logical);
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    // Ink is measured from the layout's top. If it starts 3 down and is 6 high, its middle is 6,
    // and for y = 100 the layout is drawn from 94.
    const double inkMiddle = (ink.y + ink.height / 2.0) / PANGO_SCALE;
    cairo_move_to(cr_, alignedLeft(x, w, align), y - inkMiddle);
    pango_cairo_show_layout(cr_, layout_.get());
}

double Typesetter::width(std::string_view text, double size) {
    setUp(text, size, 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

// The logical box follows the font's ascent and descent rather than the letters' ink, so a short
// sample gives the height of a line.
double Typesetter::height(double size) {
    setUp("Ag", size, 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    return static_cast<double>(logical.height) / PANGO_SCALE;
}

}  // namespace pattern
