#pragma once
// Owners for GLib handles: a reference or an allocation is released exactly once, on every way
// out. Releasing a GObject must happen on the GUI thread when it is a GTK/WebKit object.

#include <glib-object.h>

#include <memory>

namespace shell {

struct objectUnref {
    void operator()(gpointer object) const noexcept {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, objectUnref>;

struct bytesUnref {
    void operator()(GBytes* bytes) const noexcept {
        if (bytes)
            g_bytes_unref(bytes);
    }
};
using BytesPtr = std::unique_ptr<GBytes, bytesUnref>;

struct errorFree {
    void operator()(GError* error) const noexcept {
        if (error)
            g_error_free(error);
    }
};
using ErrorPtr = std::unique_ptr<GError, errorFree>;

struct charsFree {
    void operator()(char* text) const noexcept { g_free(text); }
};
using CharsPtr = std::unique_ptr<char, charsFree>;

}  // namespace shell
