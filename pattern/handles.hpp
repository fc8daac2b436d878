#pragma once
// Owners for the cairo and Pango handles of one pattern: each is released exactly once, on every
// way out. The pattern's handles belong to the thread that draws it and never leave it.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace pattern {

struct cairoDestroy {
    void operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
    void operator()(cairo_font_options_t* options) const noexcept {
        cairo_font_options_destroy(options);
    }
};
using CairoPtr = std::unique_ptr<cairo_t, cairoDestroy>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, cairoDestroy>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, cairoDestroy>;

struct pangoUnref {
    void operator()(gpointer object) const noexcept {
        if (object)
            g_object_unref(object);
    }
    void operator()(PangoFontDescription* description) const noexcept {
        pango_font_description_free(description);
    }
};
template <class T>
using PangoPtr = std::unique_ptr<T, pangoUnref>;

}  // namespace pattern
