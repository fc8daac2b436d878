#pragma once
// The page service: the built-in page files first, then the host's fallback handler. Plain
// request-in, response-out functions; the web view adaptor (scheme_service.hpp) sits on top.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/http.hpp"

namespace shell {

// Reads one page file by its full resource path; `nullopt` when there is no such file.
using FileLookup = std::function<std::optional<std::string>(const std::string& resourcePath)>;

// The page tree and the handler for whatever it cannot answer. The files below Root are the only
// documents the window shows and the only ones its bridge answers.
struct PageFiles {
    std::string Root;  // resource folder holding index.html, e.g. "/frontend/dist"
    Handler Fallback;  // may be empty: then every miss is "404 page not found"
    // Where the files below Root are read: empty for the GResources linked into the program
    // (embeddedFile); a window that serves a page of its own making (a bench) gives its reader.
    // Called on the GUI thread.
    FileLookup Files = {};
};

// The page document's content security policy: scripts, styles, fonts and requests only from the
// page's own origin (pictures also as data: URLs), so nothing remote is ever loaded into the
// window even if a page text carried an address.
inline constexpr std::string_view pagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; media-src 'self'; "
    "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";

// The resource path a request path names among the page files below `root` ("/" is
// index.html); `nullopt` when the path is malformed or has ".", ".." or empty segments.
std::optional<std::string> pageResourcePath(std::string_view path, std::string_view root);

// Whether `address` names one of the page's own files at `origin` ("/", "/index.html",
// "/assets/…"; a query or fragment is allowed), for which `exists` says yes. Never anything the
// fallback handler answers, so never "/image": the window shows no other document.
bool isPageAddress(std::string_view address, std::string_view origin, std::string_view root,
                   const std::function<bool(const std::string& resourcePath)>& exists);

// The page-file half, cheap enough for the GUI thread: a GET whose path names a page file ("/"
// is index.html) gets that file, typed by its extension; anything else gives `nullopt` and goes
// to `serveFallback`.
std::optional<Response> servePageFile(const Request& request, std::string_view root,
                                      const FileLookup& lookup);

// The fallback half, on a worker thread: the handler's answer, completed with status 200 when it
// wrote none and a sniffed Content-Type when it set none.
Response serveFallback(const Request& request, const Handler& fallback);

// The GResource files linked into this program (any thread).
std::optional<std::string> embeddedFile(const std::string& resourcePath);
bool hasEmbeddedFile(const std::string& resourcePath);

// One file of `pages` (through its Files, or embedded when it has none), and whether it exists.
std::optional<std::string> readPageFile(const PageFiles& pages, const std::string& resourcePath);
bool hasPageFile(const PageFiles& pages, const std::string& resourcePath);

}  // namespace shell
