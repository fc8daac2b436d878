#pragma once
// Owners for the cairo and Pango handles of one pattern: each is released exactly once, on every
// way out. The pattern's handles belong to the thread that draws it and never leave it.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <type_traits>

#include "core/handle.hpp"

namespace pattern {

using CairoPtr = backend::HandlePtr<cairo_t, cairo_destroy>;
using SurfacePtr = backend::HandlePtr<cairo_surface_t, cairo_surface_destroy>;
using FontOptionsPtr = backend::HandlePtr<cairo_font_options_t, cairo_font_options_destroy>;
// Pango's objects are GObjects; a font description is a plain allocation of its own.
template <class T>
void pangoRelease(T* handle) {
    if constexpr (std::is_same_v<T, PangoFontDescription>)
        pango_font_description_free(handle);
    else
        g_object_unref(handle);
}
template <class T>
using PangoPtr = backend::HandlePtr<T, pangoRelease<T>>;

}  // namespace pattern
