#pragma once
// Content types for the page service: by file extension for the page's own files, and by the
// content sniffing of the WHATWG MIME Sniffing standard for handler bodies that come untyped.
// Pure functions, any thread.

#include <string>
#include <string_view>

namespace shell {

// "text/html; charset=utf-8" for "index.html", "image/png" for "logo.png", ...; empty when the
// extension is not one a built page uses.
std::string typeByExtension(std::string_view fileName);

// The type of a body from its first 512 bytes: image, audio/video, font and archive signatures,
// HTML/XML/PDF/PostScript markers, byte-order marks, and otherwise text versus binary.
std::string sniffContentType(std::string_view body);

}  // namespace shell
