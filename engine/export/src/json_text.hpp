#pragma once
// JSON numbers and string literals, shared by the chart's JSON and the document's.

#include <cstdint>
#include <string>
#include <string_view>

namespace backend {

void appendJSONNumber(std::string& out, std::int64_t value);
// Quotes, backslashes and control characters escaped; other bytes, UTF-8 included, as they are.
void appendJSONString(std::string& out, std::string_view text);

}  // namespace backend
