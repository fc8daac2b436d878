#include "app/image_request.hpp"

#include <string>

#include "core/picture_file.hpp"
#include "core/signatures.hpp"
#include "shell/page_service.hpp"

shell::Response imageRequest(const shell::Request& request) {
    auto path = shell::percentDecode(request.Path);
    if (!path || *path != "/image")
        return shell::errorResponse(404, "404 page not found");
    auto file = shell::queryValue(request.Query, "path").value_or("");
    if (file.empty())
        return shell::errorResponse(404, "File not found");
    auto bytes = backend::readPicture(file);
    if (!bytes)
        return shell::errorResponse(404, "File not found");
    // Only pictures are served, typed by their signature and never sniffed into anything else,
    // under the page's policy: a document on disk never runs as our page.
    std::string type(backend::pictureType(*bytes));
    if (type.empty())
        return shell::errorResponse(415, "Not a PNG or JPEG picture");
    shell::Response response;
    response.setHeader("Content-Type", type);
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Content-Security-Policy", std::string(shell::pagePolicy));
    response.Body = std::move(*bytes);
    return response;
}
