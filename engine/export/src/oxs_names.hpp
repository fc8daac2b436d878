#pragma once
// What the chart file's reader and writer agree on: the sections kept unchanged, the attributes
// where Tramelia notes how it made a chart, and how a kept element's text is escaped.

#include <array>
#include <string>
#include <string_view>

namespace backend {

inline constexpr std::array<std::string_view, 4> keptSectionNames{
    "partstitches", "backstitches", "ornaments_inc_knots_and_beads", "commentboxes"};

inline bool isKeptSection(std::string_view name) {
    for (const auto kept : keptSectionNames) {
        if (kept == name) {
            return true;
        }
    }
    return false;
}

// Attributes of <properties> that other programs ignore.
inline constexpr const char* photoAttribute = "tramelia_photo";
inline constexpr const char* widthAttribute = "tramelia_width";
inline constexpr const char* colorsAttribute = "tramelia_colors";
inline constexpr std::string_view optionPrefix = "tramelia_";  // + the chart option's name

// `text` as XML character data (or, `inAttribute`, an attribute value in double quotes). Tabs and
// line breaks in attributes are written as references, so they read back as they were.
inline void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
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

}  // namespace backend
