// The chart's JSON form, written by hand: the page draws from it on every slider change, so it is
// built in one pass into one string, keys in their fixed order, empty lists as [] and never null.
#include <charconv>
#include <string_view>

#include "export/chart_json.hpp"
#include "export/text_chart.hpp"
#include "json_text.hpp"

namespace backend {

namespace {

// std::to_chars ignores the locale, so no thousands separators can get in. The longest value,
// -9223372036854775808, takes 20 characters and fits the 24 of `buffer`. No terminating NUL is
// written, so the text is taken as the range up to `end`.
void appendNumber(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A JSON string literal: quotes, backslashes and control characters escaped; other bytes, UTF-8
// included, pass through as they are.
void appendString(std::string& out, std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.push_back('"');
    // `plainStart` is the first byte not yet copied. Plain bytes are copied as whole runs, when an
    // escape or the end of the text is reached: for a"b the quote at index 1 copies a, moves
    // `plainStart` to 2 and writes \", and the append after the loop copies b.
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text.substr(plainStart, i - plainStart));
        plainStart = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                out.append("\\u00");
                out.push_back(hexDigits[c >> 4]);
                out.push_back(hexDigits[c & 0xf]);
        }
    }
    out.append(text.substr(plainStart));
    out.push_back('"');
}

}  // namespace

// Leaves the object open after "B", so that a caller can add fields of its own; the caller must
// write the closing brace, as appendColor does at once.
void appendThreadFields(std::string& out, std::string_view id, std::string_view name,
                        std::string_view hex, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    out.append("{\"ID\":");
    appendString(out, id);
    out.append(",\"Name\":");
    appendString(out, name);
    out.append(",\"Hex\":");
    appendString(out, hex);
    out.append(",\"R\":");
    appendNumber(out, r);
    out.append(",\"G\":");
    appendNumber(out, g);
    out.append(",\"B\":");
    appendNumber(out, b);
}

namespace {

void appendColor(std::string& out, const DMCColor& color) {
    appendThreadFields(out, color.ID, color.Name, color.Hex, color.R, color.G, color.B);
    out.push_back('}');
}

}  // namespace

void appendJSONNumber(std::string& out, std::int64_t value) {
    appendNumber(out, value);
}

void appendJSONString(std::string& out, std::string_view text) {
    appendString(out, text);
}

std::string ChartJSON(const ProcessedImage& chart) {
    std::size_t cells = 0;
    for (const auto& row : chart.Pixels) {
        cells += row.size();
    }
    std::string out;
    // An estimate that spares regrowing the string: a quoted seven-character text and its comma
    // take 10 bytes, a row's brackets and comma 3. Longer content only makes the string grow.
    out.reserve(64 + cells * 10 + chart.Pixels.size() * 3 + chart.DMCList.size() * 96);
    out.append("{\"width\":");
    appendNumber(out, chart.Width);
    out.append(",\"height\":");
    appendNumber(out, chart.Height);
    out.append(",\"pixels\":");
    appendJSONList(out, chart.Pixels, [](std::string& o, const auto& row) {
        appendJSONList(o, row,
                       [](std::string& p, const std::string& hex) { appendString(p, hex); });
    });
    out.append(",\"dmcList\":");
    appendJSONList(out, chart.DMCList,
                   [](std::string& o, const auto& color) { appendColor(o, color); });
    out.push_back('}');
    return out;
}

}  // namespace backend
