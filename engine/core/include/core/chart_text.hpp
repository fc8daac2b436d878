#pragma once
// The texts a chart carries into its files (title, designer, copyright, a thread's maker, code
// and name), checked where they enter: the page's document, a chart file read, the command
// line. A chart file is XML, and XML holds no control character but tab, line feed and carriage
// return, and no non-character (U+FFFE, U+FFFF, U+FDD0 to U+FDEF, the last two of every plane);
// the PDF takes only valid UTF-8. Pure; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/chart_limits.hpp"
#include "core/error.hpp"

namespace backend {

// What is wrong with `text` as a chart's text, to follow its field's name, or nullopt when
// nothing is: "is longer than 4096 bytes" (more than `maxBytes`), "is not valid UTF-8", "holds a
// NUL character", "holds the control character U+001B", "holds U+FFFE, which is not a
// character".
std::optional<std::string> chartTextFault(std::string_view text,
                                          std::size_t maxBytes = chartLimits.TextBytes);

// The same as an error, "chart: <field> <fault>", e.g. "chart: Palette[2].Name holds the control
// character U+0007".
Status checkChartText(std::string_view field, std::string_view text,
                      std::size_t maxBytes = chartLimits.TextBytes);

// A name from the system (a photo's file name) as a chart's text: valid UTF-8 where it was, and
// U+FFFD in place of each byte that starts no UTF-8 character (as the window's notices show such
// a name) and of each character a chart's text may not hold. Never fails.
std::string nameAsText(std::string_view name);

}  // namespace backend
