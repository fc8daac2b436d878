// A lexer of just enough XML to count each start tag's attributes, in one pass over the bytes.
#include "oxs_attribute_count.hpp"

#include <algorithm>

#include "core/chart_document.hpp"

namespace backend {

// The first element with more attributes or namespace declarations than a chart file may give
// one element, found before libxml2 reads the file: its checks of both take time growing with the
// square of their number. Empty when every element is within the limits, or the text is not
// well-formed enough to tell (the parser then says what is wrong).
std::optional<std::string> attributeLimitError(std::string_view text) {
    std::int64_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto skipTo = [&](std::string_view end) {
        const std::size_t found = text.find(end, i);
        const std::size_t stop = found == std::string_view::npos ? n : found + end.size();
        line += std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                           text.begin() + static_cast<std::ptrdiff_t>(stop), '\n');
        i = stop;
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        line += std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                           text.begin() + static_cast<std::ptrdiff_t>(open), '\n');
        i = open + 1;
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("!--")) {
            skipTo("-->");
            continue;
        }
        if (rest.starts_with("![CDATA[")) {
            skipTo("]]>");
            continue;
        }
        if (rest.starts_with("?")) {
            skipTo("?>");
            continue;
        }
        if (rest.starts_with("!")) {
            return std::nullopt;  // a DTD, which the parser refuses where it starts
        }
        if (rest.starts_with("/")) {
            skipTo(">");
            continue;
        }
        const std::int64_t tagLine = line;
        const std::size_t nameStart = i;
        while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '/') {
            ++i;
        }
        const std::string_view name = text.substr(nameStart, i - nameStart);
        std::size_t attributes = 0, declarations = 0;
        while (i < n) {
            while (i < n && isSpace(text[i])) {
                line += text[i] == '\n';
                ++i;
            }
            if (i >= n || text[i] == '>' || text[i] == '/') {
                break;
            }
            const std::size_t attributeStart = i;
            while (i < n && text[i] != '=' && !isSpace(text[i]) && text[i] != '>') {
                ++i;
            }
            const std::string_view attribute = text.substr(attributeStart, i - attributeStart);
            if (attribute == "xmlns" || attribute.starts_with("xmlns:")) {
                if (++declarations > maxNamespaceDeclarations) {
                    return "chart: line " + std::to_string(tagLine) + ": <" + std::string(name) +
                           ">: an element declares at most " +
                           std::to_string(maxNamespaceDeclarations) + " namespaces";
                }
            } else if (++attributes > maxElementAttributes) {
                return "chart: line " + std::to_string(tagLine) + ": <" + std::string(name) +
                       ">: an element has at most " + std::to_string(maxElementAttributes) +
                       " attributes";
            }
            while (i < n && isSpace(text[i])) {
                line += text[i] == '\n';
                ++i;
            }
            if (i >= n || text[i] != '=') {
                return std::nullopt;
            }
            ++i;
            while (i < n && isSpace(text[i])) {
                line += text[i] == '\n';
                ++i;
            }
            if (i >= n || (text[i] != '"' && text[i] != '\'')) {
                return std::nullopt;
            }
            const char quote = text[i++];
            const std::size_t close = text.find(quote, i);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            line += std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                               text.begin() + static_cast<std::ptrdiff_t>(close), '\n');
            i = close + 1;
        }
    }
    return std::nullopt;
}

}  // namespace backend
