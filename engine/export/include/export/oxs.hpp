#pragma once
// The chart file: OXS, the open XML form that pattern programs exchange charts in. A `chart`
// root with `properties`, `palette` (item 0 the cloth, then one item per thread), `fullstitches`
// and the sections of what Tramelia does not draw (`partstitches`, `backstitches`,
// `ornaments_inc_knots_and_beads`, `commentboxes`), which are kept as they were and written back
// unchanged. How Tramelia made the chart goes in attributes of `properties` that other programs
// ignore. Synchronous; keeps nothing between calls; any thread, several at once.

#include <span>
#include <string>
#include <string_view>

#include "core/chart_document.hpp"
#include "core/error.hpp"

namespace backend {

// The largest chart file read, in bytes.
inline constexpr std::int64_t maxChartFileBytes = chartLimits.FileBytes;

// Reads the chart file at `path`, opened as every input file is (core/input_file.hpp: a FIFO or
// a device is refused at once). Nothing is kept from a file that is refused. Errors: the open
// or read error ("open <path>: <reason>", "open <path>: not a regular file"), checkChart's for a
// chart beyond the chart limits, and texts starting with "chart: " that say what is
// wrong and where ("... (line N)"): a file over 64 MB, text that is not UTF-8 or not well-formed
// XML, a DTD (entities are never expanded and nothing is ever fetched), a root other than
// <chart>, a chart larger than 1000 x 1000 stitches, a palette of more than 1000 threads, a
// number or colour that cannot be read, a stitch outside the chart or naming no thread of the
// palette, two stitches at one position.
Result<ChartDocument> ReadOXS(const std::string& path);

// The same for a file's bytes.
Result<ChartDocument> ParseOXS(std::string_view bytes);

// Checks a kept section's elements as they come back from the page: a section a chart keeps,
// well-formed XML under the same rules as a file, `Count` elements. Errors: "chart: \"<name>\"
// is not a section a chart keeps", "chart: the kept <name> elements are not well-formed XML",
// "chart: <name> holds N elements, not M".
Status checkKeptSection(const KeptSection& section);

// The chart file's text. `symbols` holds each palette entry's symbol (as the PDF pattern gives
// it); an entry without one gets none.
std::string OXSText(const ChartDocument& document, std::span<const std::string> symbols);

// Writes the chart file to `path`: complete or not at all, an existing file untouched on failure.
// A chart beyond the chart limits (core/chart_limits.hpp: checkChartFile) is refused before the
// file is made. Errors: checkChartFile's ("chart: the chart is empty", ...), "open <path>:
// <reason>", "write <path>: <reason>".
Status SaveOXS(const std::string& path, const ChartDocument& document,
               std::span<const std::string> symbols);

}  // namespace backend
