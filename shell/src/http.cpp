/*
 * Works on HTTP messages held as plain values: header access on a Response, splitting an address
 * into a Request, and percent-decoding. Header names compare without regard to case.
 * requestFromAddress leaves Path and Query encoded, so an escaped '/' or '?' cannot move the
 * split; percentDecode and queryValue decode afterwards through the shared decode().
 */
#include "shell/http.hpp"

#include <algorithm>
#include <cctype>

namespace shell {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts matter: std::tolower is undefined for a negative char.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fails as a whole on a broken escape instead of passing it through. "%41" gives 4 * 16 + 1 = 65,
// an "A"; '+' becomes a blank only in query text.
std::optional<std::string> decode(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must exist: for "%4" at i = 0, 2 >= 2 refuses it.
            if (i + 2 >= text.size())
                return std::nullopt;
            int hi = hexDigit(text[i + 1]);
            int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

void Response::setHeader(std::string_view name, std::string value) {
    // Drops every entry of that name first, so the new value replaces them and goes to the end.
    removeHeader(name);
    Headers.emplace_back(std::string(name), std::move(value));
}

void Response::removeHeader(std::string_view name) {
    std::erase_if(Headers, [&](const auto& h) { return sameName(h.first, name); });
}

Request requestFromAddress(std::string method, std::string_view address) {
    Request request;
    request.Method = std::move(method);
    // The fragment goes first, so a '/' or '?' inside it is not taken for a path or query.
    address = address.substr(0, address.find('#'));
    auto authority = address.find("://");
    auto pathStart =
        authority == std::string_view::npos ? address.find('/') : address.find('/', authority + 3);
    auto queryStart = address.find('?');
    bool hasPath = pathStart != std::string_view::npos &&
                   (queryStart == std::string_view::npos || pathStart < queryStart);
    if (hasPath)
        request.Path = std::string(address.substr(pathStart, queryStart - pathStart));
    if (queryStart != std::string_view::npos)
        request.Query = std::string(address.substr(queryStart + 1));
    return request;
}

std::optional<std::string> percentDecode(std::string_view text) {
    return decode(text, false);
}

std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty())
            continue;
        auto eq = pair.find('=');
        auto key = decode(pair.substr(0, eq), true);
        if (!key || *key != name)
            continue;
        // A name without '=' is present with an empty value, unlike a missing name, which gives
        // nullopt.
        if (eq == std::string_view::npos)
            return std::string();
        // A pair that cannot be decoded is skipped, as if it were not there.
        if (auto value = decode(pair.substr(eq + 1), true))
            return value;
    }
    return std::nullopt;
}

Response errorResponse(int status, std::string_view text) {
    Response r;
    r.Status = status;
    r.setHeader("Content-Type", "text/plain; charset=utf-8");
    r.setHeader("X-Content-Type-Options", "nosniff");
    r.Body = std::string(text) + "\n";
    return r;
}

}  // namespace shell
