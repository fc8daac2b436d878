/*
 * Finds bound operations by object and method name and runs them, and supplies small text helpers:
 * wording for the kind of a JSON value, quoting as a JSON string, and a UTF-8 check. callBound
 * joins lookup and call on the caller's thread, and an unknown name becomes an error result.
 * Nothing here keeps state of its own.
 */
#include "shell/bind.hpp"
#include "core/excerpt.hpp"

#include <glib.h>

#include <algorithm>

namespace shell {

namespace detail {

std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

}  // namespace detail

std::string jsonString(std::string_view text) {
    bool plain = std::ranges::all_of(text, [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    // One control byte, quote, backslash or byte from 0x80 up sends the whole text through the
    // JSON library, which replaces invalid UTF-8 here instead of throwing.
    if (!plain) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

bool isUTF8(std::string_view text) {
    // A NUL byte also gives false, although it is valid UTF-8.
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

// The result points into `objects`, so it holds only while that vector and its Methods stay
// unchanged; null when nothing matches.
const BoundMethod* findBound(const std::vector<BoundObject>& objects, std::string_view object,
                             std::string_view method) {
    for (const auto& bound : objects) {
        if (bound.Name != object)
            continue;
        for (const auto& m : bound.Methods) {
            if (m.Name == method)
                return &m;
        }
    }
    return nullptr;
}

CallResult callBound(const std::vector<BoundObject>& objects, std::string_view object,
                     std::string_view method, const nlohmann::json& arguments) {
    if (const BoundMethod* m = findBound(objects, object, method))
        return m->Call(arguments);
    return backend::fail("no bound operation " +
                         backend::excerpt(std::string(object) + "." + std::string(method)));
}

}  // namespace shell
