#pragma once
// The page service's own idea of a request and a response: plain values, no GLib, so the service
// and its handlers can be exercised without a display. Any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

struct Request {
    std::string Method = "GET";  // upper case, as the web view sends it
    std::string Path = "/";      // still percent-encoded, as it appears in the address
    std::string Query;           // the raw text after "?", without it; empty when absent
};

struct Response {
    int Status = 0;  // 0: not written by the handler; the service makes it 200
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;  // bytes

    // Case-insensitive header look-up.
    std::optional<std::string> header(std::string_view name) const;
    void setHeader(std::string_view name, std::string value);
    void removeHeader(std::string_view name);
};

// A handler answers every request it is given; it never throws. Called on a worker thread.
using Handler = std::function<Response(const Request&)>;

// Splits "scheme://host/path?query#fragment" into the request's path and query, both kept
// percent-encoded; the fragment is dropped.
Request requestFromAddress(std::string method, std::string_view address);

// "%41" -> "A"; "+" stays "+" (paths). `nullopt` when an escape is malformed ("%4", "%zz").
std::optional<std::string> percentDecode(std::string_view text);

// The first value of `name` in an "a=1&b=2" query, decoded as a form value ("+" is a blank);
// `nullopt` when the parameter is missing or its value cannot be decoded.
std::optional<std::string> queryValue(std::string_view query, std::string_view name);

// The failure form of the host's handlers: the text and a line feed, typed as plain UTF-8 text
// that must not be sniffed, with no length header.
Response errorResponse(int status, std::string_view text);

}  // namespace shell
