#pragma once
// JSON numbers and string literals, shared by the chart's JSON and the document's.

#include <cstdint>
#include <string>
#include <string_view>

namespace backend {

void appendJSONNumber(std::string& out, std::int64_t value);
// Quotes, backslashes and control characters escaped; other bytes, UTF-8 included, as they are.
void appendJSONString(std::string& out, std::string_view text);

// {"ID":…,"Name":…,"Hex":…,"R":…,"G":…,"B":…, without the closing brace: a thread as both the
// chart's list and the document's palette begin it, the document adding fields of its own.
void appendThreadFields(std::string& out, std::string_view id, std::string_view name,
                        std::string_view hex, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// "[", each item as appendItem(out, item) writes it with commas between, "]": every list the
// writers make goes through here, so none writes its commas its own way.
template <typename Items, typename AppendItem>
void appendJSONList(std::string& out, const Items& items, AppendItem appendItem) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        appendItem(out, item);
    }
    out.push_back(']');
}

}  // namespace backend
