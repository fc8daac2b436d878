#pragma once
// The chart file: OXS, the open XML form that pattern programs exchange charts in. A `chart`
// root with `properties`, `palette` (item 0 the cloth, then one item per thread), `fullstitches`,
// `partstitches` (halves and three-quarters), `backstitches` (backstitches and straight
// stitches), `ornaments_inc_knots_and_beads` (knots, beads, quarters, petites) and
// `commentboxes`. Every stitch of a kind Tramelia draws that lies on the chart becomes one of the
// document's stitches; what the file wrote beside its fields (attributes, namespaces) stays with
// it. Elements it cannot place (off the chart, a direction or object type it does not know),
// comments, instructions and other programs' sections are kept as they were and written back
// unchanged, their namespaces carried onto them. How Tramelia made the chart goes in attributes
// of `properties` that other programs ignore. Synchronous; keeps nothing between calls; any
// thread, several at once.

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
// chart beyond the chart limits (core/chart_limits.hpp), and texts starting with "chart: " that say
// what is wrong and where ("chart: line N: <element>: ..."): a file over 64 MB, text that is not
// UTF-8 or not well-formed XML, a DTD (entities are never expanded and nothing is ever fetched), an
// element with more than 256 attributes or 64 namespace declarations (found before the XML is
// parsed), a root other than <chart>, a chart larger than 1000 x 1000 stitches, a palette of
// more than 1000 threads, more than 64 sections, a number, coordinate or colour that cannot be
// read ("x1 must be a number, not \"a\""), a thread number that is only a blend's mark "[+]", a
// full stitch outside the chart, a palette index of any element outside the palette, two full
// stitches at one position, a line of no length, more than 1,000,000 elements besides the full
// stitches.
Result<ChartDocument> ReadOXS(const std::string& path);

// The same for a file's bytes.
Result<ChartDocument> ParseOXS(std::string_view bytes);

// Checks a kept section as it comes back from the page: a section a chart keeps (any name but
// properties), its own attributes and its elements well-formed XML under the same rules as a
// file, `Count` elements, none that the chart writes from its own fields. Errors: "chart:
// \"<name>\" is not a section a chart keeps", "chart: the kept <name> elements are not
// well-formed XML", "chart: <name> holds N elements, not M", "chart: the kept <palette> elements
// hold a <palette_item>, which the chart writes from its own fields".
Status checkKeptSection(const KeptSection& section);

// The chart file's text. `symbols` holds each palette entry's symbol (as the PDF pattern gives
// it); an entry without one gets none.
std::string OXSText(const ChartDocument& document, std::span<const std::string> symbols);

// Writes the chart file to `path`: complete or not at all, an existing file untouched on failure.
// A chart beyond the chart limits (checkChartFile) is refused before the file is made, and a text
// that still grows past 64 MB is not kept. Errors: checkChartFile's ("chart: the chart is
// empty", ...), "open <path>: <reason>", "write <path>: <reason>", "chart: the chart file would
// be larger than 64 MB, more than any chart file read".
Status SaveOXS(const std::string& path, const ChartDocument& document,
               std::span<const std::string> symbols);

// The same two, every palette entry with the symbol the pattern prints for it (paletteSymbols in
// symbols/palette_symbols.hpp).
std::string OXSText(const ChartDocument& document);
Status SaveOXS(const std::string& path, const ChartDocument& document);
// SaveOXS of a chart already checked, which is not checked again.
Status SaveOXS(const std::string& path, const CheckedChart& chart);

}  // namespace backend
