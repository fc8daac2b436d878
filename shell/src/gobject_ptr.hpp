#pragma once
// Owners for GLib handles (the program's one owner type, HandlePtr): a reference or an
// allocation is released exactly once, on every way out. Releasing a GObject must happen on the GUI
// thread when it is a GTK/WebKit object.

#include <glib-object.h>

#include <string>
#include <utility>

#include "core/handle.hpp"

namespace shell {

using backend::HandlePtr;

template <class T>
using ObjectPtr = HandlePtr<T, g_object_unref>;
using BytesPtr = HandlePtr<GBytes, g_bytes_unref>;
using ErrorPtr = HandlePtr<GError, g_error_free>;
using CharsPtr = HandlePtr<char, g_free>;

// A C++ value handed to a C callback as its user data, freed by the destroy notify GLib calls
// when the callback is disconnected or done. `give` moves the value to the heap; `of` reads it
// back inside the callback; `destroy` (or `closureDestroy` for signal connections) frees it.
template <class T>
struct CallbackData {
    static gpointer give(T value) { return new T(std::move(value)); }
    static T& of(gpointer data) { return *static_cast<T*>(data); }
    static void destroy(gpointer data) { delete static_cast<T*>(data); }
    static void closureDestroy(gpointer data, GClosure*) { destroy(data); }
};

// The bytes of `text` as a GBytes without copying them: the GBytes owns the string.
inline BytesPtr bytesOf(std::string text) {
    using box = CallbackData<std::string>;
    gpointer data = box::give(std::move(text));
    const std::string& owned = box::of(data);
    return BytesPtr(g_bytes_new_with_free_func(owned.data(), owned.size(), box::destroy, data));
}

}  // namespace shell
