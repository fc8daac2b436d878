#pragma once
// What an error text may quote of what it received: a path, an option's value, an argument. A
// stitcher needs enough to recognise it, and a hostile caller must not get megabytes back. Pure;
// any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

// The most characters of a received text an error quotes.
inline constexpr std::size_t excerptCharacters = 100;

// `text` itself when it has at most excerptCharacters characters, else its first
// excerptCharacters characters followed by "…". Characters are UTF-8 sequences; a byte that
// starts none counts as one, so a cut never splits a character in two.
inline std::string excerpt(std::string_view text) {
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (characters == excerptCharacters)
            return std::string(text.substr(0, i)) + "…";
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::size_t j = 1;
        while (j < length && i + j < text.size() &&
               (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80)
            ++j;
        i += j;
        ++characters;
    }
    return std::string(text);
}

}  // namespace backend
