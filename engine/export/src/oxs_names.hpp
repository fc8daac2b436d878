#pragma once
// What the chart file's reader and writer agree on: the sections Tramelia writes, the attributes
// where it notes how it made a chart, how the stitch elements of other programs name each kind
// of stitch, and how text and numbers are written.

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart_document.hpp"

namespace backend {

// The sections every chart file Tramelia writes has, in this order.
inline constexpr std::string_view propertiesSection = "properties";
inline constexpr std::string_view paletteSection = "palette";
inline constexpr std::string_view fullSection = "fullstitches";
inline constexpr std::string_view partSection = "partstitches";
inline constexpr std::string_view lineSection = "backstitches";
inline constexpr std::string_view objectSection = "ornaments_inc_knots_and_beads";
inline constexpr std::string_view commentSection = "commentboxes";

// The sections written after the full stitches, whether or not the chart has anything in them.
inline constexpr std::array<std::string_view, 4> keptSectionNames{partSection, lineSection,
                                                                  objectSection, commentSection};

// Whether Tramelia writes a section of this name itself (a kept section of that name holds only
// the section's own attributes, and for stitch sections the elements it could not place).
inline bool isWrittenSection(std::string_view name) {
    if (name == propertiesSection || name == paletteSection || name == fullSection) {
        return true;
    }
    for (const auto kept : keptSectionNames) {
        if (kept == name) {
            return true;
        }
    }
    return false;
}

// Whether `name` may be written as an element's or attribute's name: letters, digits and
// "_-.:" (a name's start neither a digit nor "-.:"), characters beyond ASCII as they are.
inline bool isXMLName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
        if (!letter && (i == 0 || !other)) {
            return false;
        }
    }
    return name.front() != ':' && name.back() != ':';
}

// The sections whose elements name palette entries (palindex, palindex1, palindex2).
inline bool isStitchSection(std::string_view name) {
    return name == partSection || name == lineSection || name == objectSection;
}

// Attributes of <properties> that other programs ignore.
inline constexpr const char* photoAttribute = "tramelia_photo";
inline constexpr const char* widthAttribute = "tramelia_width";
inline constexpr const char* colorsAttribute = "tramelia_colors";
inline constexpr std::string_view optionPrefix = "tramelia_";  // + the chart option's name

// <partstitch direction>: 1 and 2 three-quarter stitches (1 along '\', 2 along '/'), 3 a
// forward half '/', 4 a backward half '\'. palindex1 names the stitch on the left of the
// diagonal, palindex2 the one on its right.
inline constexpr int partDirection(PartShape shape, Corner at) {
    if (shape == PartShape::HalfForward) {
        return 3;
    }
    if (shape == PartShape::HalfBackward) {
        return 4;
    }
    return at == Corner::BottomLeft || at == Corner::TopRight ? 1 : 2;
}

// Whether a three-quarter stitch at `at` is the one palindex1 names.
inline constexpr bool partOnLeft(Corner at) {
    return at == Corner::BottomLeft || at == Corner::TopLeft;
}

// The three-quarter stitch a <partstitch> of `direction` 1 or 2 gives on the left or right.
inline constexpr Corner threeQuarterCorner(int direction, bool left) {
    if (direction == 1) {
        return left ? Corner::BottomLeft : Corner::TopRight;
    }
    return left ? Corner::TopLeft : Corner::BottomRight;
}

inline constexpr bool cornerRight(Corner at) {
    return at == Corner::TopRight || at == Corner::BottomRight;
}
inline constexpr bool cornerBottom(Corner at) {
    return at == Corner::BottomLeft || at == Corner::BottomRight;
}

// <object objecttype>: the kinds of point and of part stitch an ornament names.
inline constexpr std::string_view quarterType = "quarter";  // petit="false": a quarter leg
inline constexpr std::string_view tentType = "tent";        // direction 1 '\', 2 '/'
inline constexpr std::string_view knotType = "knot";
inline bool isBeadType(std::string_view type) {
    return type.starts_with("bead");
}
// <backstitch objecttype>.
inline constexpr std::string_view backstitchType = "backstitch";
inline constexpr std::string_view straightType = "straightstitch";

// `text` as XML character data (or, `inAttribute`, an attribute value in double quotes), each
// character escaped once. In attributes the writer escapes what libxml2 escapes, and tabs and
// line breaks as references so that they read back as they were; in text '>' stays itself
// except where it would close "]]>", and a carriage return is a reference so it is not lost to
// the reader's line-end rule.
inline void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                if (inAttribute || (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')) {
                    out.append("&gt;");
                } else {
                    out.push_back('>');
                }
                break;
            case '"':
                out.append(inAttribute ? "&quot;" : "\"");
                break;
            case '\t':
                out.append(inAttribute ? "&#9;" : "\t");
                break;
            case '\n':
                out.append(inAttribute ? "&#10;" : "\n");
                break;
            case '\r':
                out.append("&#13;");
                break;
            default:
                out.push_back(c);
        }
    }
}

// ` name="value"`.
inline void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    appendEscaped(out, value, true);
    out.push_back('"');
}

inline void appendNumber(std::string& out, double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

inline void appendNumber(std::string& out, std::int64_t value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

inline void appendAttribute(std::string& out, std::string_view name, std::int64_t value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    appendNumber(out, value);
    out.push_back('"');
}

inline void appendAttribute(std::string& out, std::string_view name, double value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    appendNumber(out, value);
    out.push_back('"');
}

// A coordinate or a count as a file writes it: "14.5", "14,5" (a comma is some writers' decimal
// mark), "1e1"; nothing else, and nothing infinite or undefined.
inline std::optional<double> decimalNumber(std::string_view text) {
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer) {
        return std::nullopt;
    }
    std::size_t commas = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        buffer[i] = text[i] == ',' ? (++commas, '.') : text[i];
    }
    const char* first = buffer;
    const char* last = buffer + text.size();
    if (commas > 1 || *first == '+') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || !(value == value) || value > 1e300 ||
        value < -1e300) {
        return std::nullopt;
    }
    return value;
}

// The maker and code of a palette item's number: the code is its last word, however many spaces
// (or tabs, line breaks) stand before it, and the words before it are the maker (none for a bare
// code). A blend's number ends in the mark "[+]" after its first thread's code.
struct threadNumber {
    std::string Brand, Code;
    bool Marked = false;
};

inline threadNumber numberOf(std::string_view number) {
    threadNumber out;
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < number.size()) {
        const auto space = [&](std::size_t at) {
            return number[at] == ' ' || number[at] == '\t' || number[at] == '\n' ||
                   number[at] == '\r';
        };
        while (i < number.size() && space(i)) {
            ++i;
        }
        std::size_t end = i;
        while (end < number.size() && !space(end)) {
            ++end;
        }
        if (end > i) {
            words.push_back(number.substr(i, end - i));
        }
        i = end;
    }
    std::size_t count = words.size();
    if (count > 1 && words[count - 1] == "[+]") {
        out.Marked = true;
        --count;
    } else if (count > 0 && words[count - 1].size() > 3 && words[count - 1].ends_with("[+]")) {
        out.Marked = true;
        words[count - 1].remove_suffix(3);
    }
    if (count == 0) {
        return out;
    }
    out.Code = std::string(words[count - 1]);
    for (std::size_t w = 0; w + 1 < count; ++w) {
        if (!out.Brand.empty()) {
            out.Brand.push_back(' ');
        }
        out.Brand.append(words[w]);
    }
    return out;
}

// A colour as the writer writes it: "C8102E".
inline std::string colorText(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t c : {r, g, b}) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

// The number a thread is written with: "DMC 310", or the code alone for a thread without maker.
inline std::string numberText(const Thread& floss) {
    return floss.Brand.empty() ? floss.Code : floss.Brand + " " + floss.Code;
}

}  // namespace backend
