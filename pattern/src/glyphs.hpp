#pragma once
// The threads' symbols as glyphs, shaped once by Pango and then placed by the thousand: every
// square's symbol is queued and a whole page's symbols are drawn with a few
// cairo_show_text_glyphs calls, which keep each glyph's character so that the file's text reads
// back as the symbols. An invisible space goes between two symbols, so that a reader that splits
// text into words (a viewer's search, a pattern-reading app) finds one word a square. Symbols
// that repeat a neighbouring page's squares are drawn as outlines instead, not text, so that
// each stitch is in the file's text once; each symbol's outline is drawn once in the file and
// placed wherever it repeats. One per document, on the drawing thread.

#include <cstddef>
#include <string>
#include <vector>

#include "pattern/handles.hpp"
#include "pattern/text.hpp"

namespace pattern {

class SymbolGlyphs {
  public:
    // Shapes each of `symbols` at `size` points, smaller where its ink would not fit a square of
    // `maxInk` points.
    SymbolGlyphs(const Typesetter& text, const std::vector<std::string>& symbols, double size,
                 double maxInk);

    // Queues symbol `index` with its ink centred on (x, y), white or black; as text, or as a
    // drawn outline when `outline`.
    void add(std::size_t index, double x, double y, bool white, bool outline = false);
    // Draws everything queued on `cr` and empties the queue.
    void flush(cairo_t* cr);

  private:
    struct glyph {
        std::size_t Font = 0;  // into fonts_
        unsigned long Index = 0;
        double X = 0;  // from the ink's centre
        double Y = 0;
        std::string Text;  // the characters this glyph shows
    };
    struct shape {
        std::vector<glyph> Glyphs;
    };
    struct batch {
        std::vector<cairo_glyph_t> Glyphs;
        std::vector<cairo_text_cluster_t> Clusters;
        std::string Text;
    };

    struct placed {
        std::size_t Outline;  // into outlines_
        double X, Y;
    };
    cairo_surface_t* outline(std::size_t index, bool white);

    std::vector<PangoPtr<PangoFont>> fonts_;  // in order of first use, so files come out alike
    std::vector<unsigned long> spaces_;       // each font's space glyph
    std::vector<shape> shapes_;
    std::vector<batch> batches_;        // two per font: black, then white
    double box_ = 0;                    // the side of the square an outline is drawn in
    std::vector<SurfacePtr> outlines_;  // two per symbol, black then white, made when first used
    std::vector<placed> placed_;
};

}  // namespace pattern
