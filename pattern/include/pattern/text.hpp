#pragma once
// Text on the pattern's pages through Pango, all in the one font the symbols use (DejaVu Sans),
// so that the file embeds a single font. One Typesetter per document, on the drawing thread.

#include <string_view>

#include "pattern/handles.hpp"

namespace pattern {

inline constexpr const char* patternFont = "DejaVu Sans";

// Whether the font system gives DejaVu Sans itself for patternFont. Without it Pango would fall
// back to some other font, or to none at all, and the pattern would come out with other shapes
// for its symbols, or blank. Any thread.
bool patternFontInstalled();

enum class Align { Left, Centre, Right };

class Typesetter {
  public:
    // Text for `cr`, whose user units are PDF points. Makes a font map of its own, so documents
    // drawn on several threads at once share nothing.
    explicit Typesetter(cairo_t* cr);

    // Draws one line of `text` at `size` points. `x` is its left edge, centre or right edge as
    // `align` says, `y` the top of the line. Longer than `maxWidth` (when above 0): cut with "…".
    void draw(std::string_view text, double x, double y, double size, Align align = Align::Left,
              double maxWidth = 0);
    // Same, with the line's ink centred vertically on `y`.
    void drawCentredAt(std::string_view text, double x, double y, double size, Align align,
                       double maxWidth = 0);

    // Draws `text` broken into lines at word boundaries (inside a word only where a word alone
    // is wider) within `width`, the block's top at `y`, its lines aligned as `align` says from
    // `x`. At most `maxLines` lines: only a text longer than that is cut, with "…". Returns the
    // block's height.
    double drawWrapped(std::string_view text, double x, double y, double size, double width,
                       int maxLines, Align align = Align::Left);
    // Same, the block's middle at `y`.
    void drawWrappedCentredAt(std::string_view text, double x, double y, double size, double width,
                              int maxLines, Align align = Align::Left);
    // How many lines drawWrapped takes, and its height.
    int lineCount(std::string_view text, double size, double width, int maxLines);
    double wrappedHeight(std::string_view text, double size, double width, int maxLines);

    // The line's width and height in points.
    double width(std::string_view text, double size);
    double height(double size);

    PangoContext* context() const { return context_.get(); }

  private:
    void setUp(std::string_view text, double size, double maxWidth);
    void setUpWrapped(std::string_view text, double size, double width, int maxLines);
    double alignedLeft(double x, double width, Align align) const;

    cairo_t* cr_;
    PangoPtr<PangoFontMap> fontMap_;
    PangoPtr<PangoContext> context_;
    PangoPtr<PangoLayout> layout_;
    PangoPtr<PangoFontDescription> font_;
};

}  // namespace pattern
