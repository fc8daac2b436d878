#pragma once
// What a chart file's elements may carry, checked before libxml2 reads the file: its checks of
// an element's attributes and namespace declarations take time growing with the square of their
// number. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace backend {

// The refusal of the first element with more than maxElementAttributes attributes ("chart: line
// N: <name>: an element has at most 256 attributes") or maxNamespaceDeclarations declarations
// ("chart: line N: <name>: an element declares at most 64 namespaces"). Empty when every element
// is within the limits, or the text is not well-formed enough to tell (the parser then says what
// is wrong).
std::optional<std::string> attributeLimitError(std::string_view text);

}  // namespace backend
