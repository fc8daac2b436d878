/*
 * Maps page addresses to files under a resource root and builds the responses. Serving
 * (servePageFile) and the navigation check (isPageAddress) both go through pageResourcePath, so
 * they agree on which paths are acceptable. servePageFile declines with nullopt, while
 * serveFallback returns a response in every case. File contents come from PageFiles::Files when it
 * is set, otherwise from the embedded resources.
 */
#include "shell/page_service.hpp"

#include <gio/gio.h>

#include "gobject_ptr.hpp"
#include "shell/mime.hpp"

namespace shell {

namespace {

// A page path that stays inside the root: no "." or ".." segments, no empty segment, no NUL.
bool isPlainPath(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return false;
    if (path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 1;
    // `<=` gives a trailing slash one more round: for "/a/" start reaches 3, the size, and the
    // empty segment there is refused.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> pageResourcePath(std::string_view path, std::string_view root) {
    // Decoded before the check, so "%2e%2e" is judged as ".." and "%2F" as a separator.
    auto decoded = percentDecode(path);
    if (!decoded)
        return std::nullopt;
    // Must precede isPlainPath, which refuses a bare "/" for its empty segment.
    if (*decoded == "/")
        *decoded = "/index.html";
    if (!isPlainPath(*decoded))
        return std::nullopt;
    return std::string(root) + *decoded;
}

bool isPageAddress(std::string_view address, std::string_view origin, std::string_view root,
                   const std::function<bool(const std::string& resourcePath)>& exists) {
    if (!address.starts_with(origin))
        return false;
    auto rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
        return false;
    auto resource = pageResourcePath(requestFromAddress("GET", address).Path, root);
    return resource && exists(*resource);
}

std::optional<Response> servePageFile(const Request& request, std::string_view root,
                                      const FileLookup& lookup) {
    if (request.Method != "GET")
        return std::nullopt;
    auto resourcePath = pageResourcePath(request.Path, root);
    if (!resourcePath)
        return std::nullopt;
    auto body = lookup(*resourcePath);
    if (!body)
        return std::nullopt;
    Response response;
    response.Status = 200;
    std::string type = typeByExtension(*resourcePath);
    response.setHeader("Content-Type", type.empty() ? sniffContentType(*body) : type);
    // Tested on the header, not the extension, so a body sniffed as HTML gets the policy too.
    if (response.header("Content-Type")->starts_with("text/html")) {
        response.setHeader("Content-Security-Policy", std::string(pagePolicy));
    }
    // Moved last, because sniffing above still reads it.
    response.Body = std::move(*body);
    return response;
}

Response serveFallback(const Request& request, const Handler& fallback) {
    Response response = fallback ? fallback(request) : errorResponse(404, "404 page not found");
    // A status of 0 is taken as not set by the handler.
    if (response.Status == 0)
        response.Status = 200;
    if (!response.header("Content-Type")) {
        response.setHeader("Content-Type", sniffContentType(response.Body));
    }
    return response;
}

std::optional<std::string> embeddedFile(const std::string& resourcePath) {
    BytesPtr bytes(
        g_resources_lookup_data(resourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!bytes)
        return std::nullopt;
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // GLib may return null for empty data, and a std::string must not be built from a null
    // pointer.
    return std::string(data ? data : "", size);
}

// Asks for the entry's details only, so nothing is copied.
bool hasEmbeddedFile(const std::string& resourcePath) {
    gsize size = 0;
    guint32 flags = 0;
    return g_resources_get_info(resourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, &flags,
                                nullptr);
}

std::optional<std::string> readPageFile(const PageFiles& pages, const std::string& resourcePath) {
    return pages.Files ? pages.Files(resourcePath) : embeddedFile(resourcePath);
}

bool hasPageFile(const PageFiles& pages, const std::string& resourcePath) {
    // With `Files` set, existence is found by fetching the file and dropping its contents.
    return pages.Files ? pages.Files(resourcePath).has_value() : hasEmbeddedFile(resourcePath);
}

}  // namespace shell
