/*
 * Shapes chart symbols once with Pango, then draws them many times through cairo. The constructor
 * turns symbols into glyph positions measured from a centre point and collects the fonts they use.
 * After that, add() queues a symbol at a page position, either as text in a batch for its font and
 * colour or as a reference to a reusable drawing, and nothing reaches the page until flush().
 * Batches and drawings both keep black at even and white at odd indices. Fonts, shapes and
 * finished drawings outlive a flush, while the queues start empty again.
 */
#include "glyphs.hpp"

#include <algorithm>

namespace pattern {

namespace {

// Ink is in Pango units, measured from the layout's top-left corner, so it must be divided by
// PANGO_SCALE before it is mixed with cairo coordinates.
struct shaped {
    PangoPtr<PangoLayout> Layout;
    PangoRectangle Ink{};
};

// The absolute size is in device units, so the font resolution does not scale it as it would a
// size in points.
shaped shapeText(PangoContext* context, const std::string& text, double size) {
    shaped out{PangoPtr<PangoLayout>(pango_layout_new(context))};
    PangoPtr<PangoFontDescription> font(pango_font_description_from_string(patternFont));
    pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
    pango_layout_set_font_description(out.Layout.get(), font.get());
    pango_layout_set_text(out.Layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_get_extents(out.Layout.get(), &out.Ink, nullptr);
    return out;
}

}  // namespace

// Shapes are stored in the order of `symbols`, and an empty symbol still gets one, so the index
// passed to add() is the symbol's place in that list.
SymbolGlyphs::SymbolGlyphs(const Typesetter& text, const std::vector<std::string>& symbols,
                           double size, double maxInk) {
    for (const std::string& symbol : symbols) {
        double used = size;
        shaped s = shapeText(text.context(), symbol, size);
        // A wide or tall symbol (a pair of characters, a long arrow) is shrunk to fit the box.
        const double inkMax =
            std::max(s.Ink.width, s.Ink.height) / static_cast<double>(PANGO_SCALE);
        if (inkMax > maxInk) {
            // Ink grows about in step with font size: at size 10 with ink 12 and a limit of 8, the
            // symbol is shaped again at 10 * 8 / 12, about 6.7.
            used = size * maxInk / inkMax;
            s = shapeText(text.context(), symbol, used);
        }
        const double centreX = (s.Ink.x + s.Ink.width / 2.0) / PANGO_SCALE;
        // Across, each symbol's own ink is centred. Down, every symbol of one size shares the
        // middle of the capitals, so that a row of squares is one line of text in the file
        // (a few bytes a symbol instead of a position each).
        const shaped capital = shapeText(text.context(), "H", used);
        const double centreY = (capital.Ink.y + capital.Ink.height / 2.0) / PANGO_SCALE;
        const double baseline =
            static_cast<double>(pango_layout_get_baseline(s.Layout.get())) / PANGO_SCALE;

        shape out;
        // The line and its runs belong to the layout, so `s` has to stay alive and unchanged
        // throughout the loop below.
        PangoLayoutLine* line = pango_layout_get_line_readonly(s.Layout.get(), 0);
        double penX = 0;
        for (GSList* run = line ? line->runs : nullptr; run != nullptr; run = run->next) {
            auto* item = static_cast<PangoGlyphItem*>(run->data);
            PangoFont* font = item->item->analysis.font;
            auto known = std::find_if(fonts_.begin(), fonts_.end(),
                                      [&](const auto& f) { return f.get() == font; });
            if (known == fonts_.end()) {
                // The extra reference keeps the font alive once the layout is gone; glyphs then
                // name it by its index in fonts_.
                fonts_.emplace_back(PANGO_FONT(g_object_ref(font)));
                known = fonts_.end() - 1;
            }
            const auto fontIndex = static_cast<std::size_t>(known - fonts_.begin());
            const PangoGlyphString* glyphs = item->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& info = glyphs->glyphs[i];
                // The characters of this glyph's cluster, so that the file's text is the symbol.
                const int start = glyphs->log_clusters[i];
                // Cluster offsets are bytes from the start of the run. With offsets 0, 0, 3 and a
                // run of 4 bytes, the first glyph takes bytes 0 to 3, the second gets no text
                // because it shares that cluster, and the third takes the last byte.
                int end = item->item->length;
                for (int j = i + 1; j < glyphs->num_glyphs; ++j) {
                    if (glyphs->log_clusters[j] != start) {
                        end = glyphs->log_clusters[j];
                        break;
                    }
                }
                glyph g;
                g.Font = fontIndex;
                g.Index = info.glyph;
                g.X = penX + static_cast<double>(info.geometry.x_offset) / PANGO_SCALE - centreX;
                g.Y =
                    baseline + static_cast<double>(info.geometry.y_offset) / PANGO_SCALE - centreY;
                if (i == 0 || start != glyphs->log_clusters[i - 1])
                    g.Text = symbol.substr(static_cast<std::size_t>(item->item->offset + start),
                                           static_cast<std::size_t>(end - start));
                penX += static_cast<double>(info.geometry.width) / PANGO_SCALE;
                out.Glyphs.push_back(std::move(g));
            }
        }
        shapes_.push_back(std::move(out));
    }
    // These sizes need the complete font and shape lists, so they are set only after the loop: two
    // slots, black and white, for each entry.
    batches_.resize(fonts_.size() * 2);
    outlines_.resize(shapes_.size() * 2);
    // Ink can sit off centre vertically, being aligned on the capitals, so the box reaches the
    // larger of the two sizes in each direction from the origin.
    box_ = 2 * std::max(size, maxInk);
    for (const auto& font : fonts_) {
        cairo_scaled_font_t* scaled =
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font.get()));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        unsigned long space = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, " ", 1, &glyphs, &count, nullptr,
                                             nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count == 1)
            space = glyphs[0].index;
        cairo_glyph_free(glyphs);
        spaces_.push_back(space);
    }
}

// (x, y) is where the symbol's centre goes. Outlined symbols are queued as drawings and add no
// characters to the page's text; the others are appended in call order, which becomes the order of
// that text.
void SymbolGlyphs::add(std::size_t index, double x, double y, bool white, bool outline) {
    const std::size_t colour = white ? 1 : 0;
    if (outline) {
        // Index and colour share one number: symbol 3 in white is stored as 7, which flush()
        // splits into 7 / 2 = 3 and 7 % 2 = 1.
        placed_.push_back({index * 2 + colour, x, y});
        return;
    }
    bool first = true;
    for (const glyph& g : shapes_[index].Glyphs) {
        batch& b = batches_[g.Font * 2 + colour];
        // Only a symbol's first glyph is preceded by a space, and not in an empty batch: "A" then
        // "B" gives the text "A B" in three clusters of one byte and one glyph.
        if (first && !b.Glyphs.empty()) {
            // The space sits where the symbol starts; it has no ink, only its character.
            b.Glyphs.push_back({spaces_[g.Font], x + g.X, y + g.Y});
            b.Clusters.push_back({1, 1});
            b.Text += ' ';
        }
        first = false;
        b.Glyphs.push_back({g.Index, x + g.X, y + g.Y});
        if (g.Text.empty()) {
            // A glyph sharing the previous one's characters joins its cluster.
            if (b.Clusters.empty())
                b.Clusters.push_back({0, 1});
            else
                ++b.Clusters.back().num_glyphs;
        } else {
            b.Clusters.push_back({static_cast<int>(g.Text.size()), 1});
            b.Text += g.Text;
        }
    }
}

// The symbol's glyphs as a filled path on a recording surface centred on the ink: the PDF keeps
// it as one drawing that every repeat of the symbol refers to.
cairo_surface_t* SymbolGlyphs::outline(std::size_t index, bool white) {
    SurfacePtr& made = outlines_[index * 2 + (white ? 1 : 0)];
    if (made)
        return made.get();
    // The origin lies in the middle of the extents, so painting the surface at a position puts the
    // symbol's centre there.
    const cairo_rectangle_t extents{-box_ / 2, -box_ / 2, box_, box_};
    made.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    CairoPtr cr(cairo_create(made.get()));
    // A scaled font applies to a whole glyph call, so glyphs are grouped by font; their paths add
    // up and are filled together at the end.
    for (std::size_t font = 0; font < fonts_.size(); ++font) {
        std::vector<cairo_glyph_t> glyphs;
        for (const glyph& g : shapes_[index].Glyphs) {
            if (g.Font == font)
                glyphs.push_back({g.Index, g.X, g.Y});
        }
        if (glyphs.empty())
            continue;
        cairo_set_scaled_font(
            cr.get(), pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(fonts_[font].get())));
        cairo_glyph_path(cr.get(), glyphs.data(), static_cast<int>(glyphs.size()));
    }
    const double level = white ? 1.0 : 0.0;
    cairo_set_source_rgb(cr.get(), level, level, level);
    cairo_fill(cr.get());
    return made.get();
}

// Drawings are painted first and text batches after them. The context's source and font are left
// changed, so callers set their own colour afterwards.
void SymbolGlyphs::flush(cairo_t* cr) {
    for (const placed& p : placed_) {
        cairo_set_source_surface(cr, outline(p.Outline / 2, p.Outline % 2 == 1), p.X, p.Y);
        cairo_paint(cr);
    }
    placed_.clear();
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        batch& b = batches_[i];
        if (b.Glyphs.empty())
            continue;
        cairo_scaled_font_t* font =
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(fonts_[i / 2].get()));
        cairo_set_scaled_font(cr, font);
        const double level = i % 2 == 1 ? 1.0 : 0.0;
        cairo_set_source_rgb(cr, level, level, level);
        // Cairo requires the clusters' byte and glyph counts to add up to the text length and the
        // glyph count, which is why add() extends all three lists together.
        cairo_show_text_glyphs(cr, b.Text.data(), static_cast<int>(b.Text.size()), b.Glyphs.data(),
                               static_cast<int>(b.Glyphs.size()), b.Clusters.data(),
                               static_cast<int>(b.Clusters.size()),
                               static_cast<cairo_text_cluster_flags_t>(0));
        // Emptied so that the next page does not repeat these symbols.
        b.Glyphs.clear();
        b.Clusters.clear();
        b.Text.clear();
    }
}

}  // namespace pattern
