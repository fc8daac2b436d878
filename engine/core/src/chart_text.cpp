/*
 * Decides which text a chart may hold, decoding UTF-8 one character at a time. chartTextFault
 * stops at the first bad character, checkChartText turns its answer into an error naming the
 * field, and nameAsText replaces instead of refusing. Both ways share decodeAt and the same tests,
 * so a name from nameAsText can fail chartTextFault only by its length.
 */
#include "core/chart_text.hpp"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace backend {

namespace {

// Lies above U+10FFFF, so no decoded character can equal it.
constexpr std::uint32_t notDecoded = 0xFFFFFFFF;

// The character that starts at text[i] and its length in bytes, or notDecoded and 1 for a byte
// that starts no valid UTF-8 sequence (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, a sequence cut short).
std::pair<std::uint32_t, std::size_t> decodeAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        return {c, 1};
    }
    std::size_t length = 0;
    std::uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, least = 0x10000;
    } else {
        return {notDecoded, 1};
    }
    if (i + length > text.size()) {
        return {notDecoded, 1};
    }
    // Keeps the lead byte's own bits: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For E2
    // 82 AC it leaves 0x2, and the loop makes that 0x82, then 0x20AC.
    std::uint32_t code = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return {notDecoded, 1};
        }
        code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {notDecoded, 1};
    }
    return {code, length};
}

bool isControl(std::uint32_t code) {
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') ||
           (code >= 0x7F && code <= 0x9F);
}

bool isNonCharacter(std::uint32_t code) {
    // The mask drops the plane and the lowest bit, so the last two codes of each plane match, from
    // U+FFFE and U+FFFF to U+10FFFE and U+10FFFF.
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

std::string codeText(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

std::optional<std::string> chartTextFault(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) {
        // Faults are worded to follow a field's name, as in "chart: Title is longer than ...".
        return "is longer than " + std::to_string(maxBytes) + " bytes";
    }
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = decodeAt(text, i);
        if (code == notDecoded) {
            return "is not valid UTF-8";
        }
        // Tested before isControl, which also holds for 0, so that NUL gets its own message.
        if (code == 0) {
            return "holds a NUL character";
        }
        if (isControl(code)) {
            return "holds the control character " + codeText(code);
        }
        if (isNonCharacter(code)) {
            return "holds " + codeText(code) + ", which is not a character";
        }
        i += length;
    }
    return std::nullopt;
}

Status checkChartText(std::string_view field, std::string_view text, std::size_t maxBytes) {
    if (auto fault = chartTextFault(text, maxBytes)) {
        return fail("chart: " + std::string(field) + " " + *fault);
    }
    return {};
}

std::string nameAsText(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto [code, length] = decodeAt(name, i);
        if (code == notDecoded || code == 0 || isControl(code) || isNonCharacter(code)) {
            out += "\xEF\xBF\xBD";  // U+FFFD
        } else {
            out.append(name.substr(i, length));
        }
        // An undecodable byte moves on by 1, so a run of them gives one U+FFFD each: "a", FF, "b"
        // grows from 3 bytes to 5.
        i += length;
    }
    return out;
}

}  // namespace backend
