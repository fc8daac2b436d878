#pragma once
// How large a chart may be, in one record shared by everything that reads or writes one: the
// chart file's reader and writer, the page's document check and the command line's options. A
// chart within these limits is written and read back; one beyond them is refused before any
// file is made, with the limit named. Larger would be no embroidery anyone stitches, and every
// reader and writer stays fast and small within them. Pure data and checks; any thread.

#include <cstddef>
#include <cstdint>

#include "core/error.hpp"
#include "core/input_file.hpp"

namespace backend {

struct ChartDocument;

struct ChartLimits {
    std::int64_t Side = 1000;                         // a chart's width and height, in stitches
    std::size_t Entries = 1000;                       // palette entries (threads and blends)
    std::int64_t FileBytes = std::int64_t{64} << 20;  // a chart file, read or written
    std::size_t KeptSections = 64;  // a file's sections kept as they were, its own and others'
    // Elements besides the full stitches (at most Side x Side of them): part stitches, lines,
    // knots and beads, and the elements of kept sections, all kinds together.
    std::int64_t Elements = 1'000'000;
    std::size_t TextBytes = 4096;         // a title, a designer, a copyright line, a thread's name
    std::int64_t ColorLimit = 1'000'000;  // the colour limit a chart records, either sign
    // An XML element's attributes and namespace declarations: libxml2's checks of both grow with
    // the square of their number, so a file with more is refused before it is parsed far.
    std::size_t ElementAttributes = 256;
    std::size_t NamespaceDeclarations = 64;
};

// The limits the program uses.
inline constexpr ChartLimits chartLimits{};

// The same, by the names the chart file's reader and the document's reader have long used.
inline constexpr std::int64_t maxChartSide = chartLimits.Side;
inline constexpr std::size_t maxPaletteEntries = chartLimits.Entries;
inline constexpr std::size_t maxTextBytes = chartLimits.TextBytes;
inline constexpr std::int64_t maxChartElements = chartLimits.Elements;
inline constexpr std::size_t maxElementAttributes = chartLimits.ElementAttributes;
inline constexpr std::size_t maxKeptSections = chartLimits.KeptSections;
inline constexpr std::size_t maxNamespaceDeclarations = chartLimits.NamespaceDeclarations;

// A chart file as the input file opener reads it: at most limits.FileBytes, a larger one refused
// with "chart: the file is larger than 64 MB".
InputKind chartFileInput(const ChartLimits& limits = chartLimits);

// Whether `document` is a whole chart, of any size: what every writer and the pattern need to
// draw it. Errors: "chart: the chart is empty", "chart: the chart's cells do not match its size"
// (not Width x Height of them), "chart: the stitch at x 3, y 4 names no thread of the palette",
// "chart: a part stitch, line, knot or bead names no thread of the palette", "chart: a part
// stitch, line, knot or bead lies outside the chart" (a part stitch's square off the chart, a
// line's end, knot or bead beyond its edges).
Status checkChartForm(const ChartDocument& document);

// Whether `document` is a whole chart within `limits`. Errors, each starting with "chart: ":
// "a chart is at most 1000 × 1000 stitches, not 1001 × 3", checkChartForm's, "a chart has at
// most 1000 palette entries, not 1001", a text's fault (core/chart_text.hpp,
// naming the field as the page's document does: "Title", "Palette[2].Name",
// "Palette[2].Blend.ID"), "Palette[2].ID ends in a blend's mark \"[+]\"", "Origin.Photo has no
// file name", "Origin.Width must be from 0 to 1000, not 1001", "Origin.ColorLimit must be from
// -1000000 to 1000000, not 1000001", "a chart keeps at most 64 sections, not 65", "a chart holds at
// most 1000000 stitches besides its full crosses and kept elements, not 1000001". Limits passed are
// TooLarge.
Status checkChart(const ChartDocument& document, const ChartLimits& limits = chartLimits);

// At most the size of the chart file Tramelia writes of `document`: what it surely holds (every
// text at its own length, every element at the fewest bytes its tag takes, kept sections as they
// are). A chart past the file size by this count is refused before anything is written; the
// writer refuses the rest as its text grows past the limit, before the file is kept.
std::int64_t chartFileBytesAtLeast(const ChartDocument& document);

// checkChart, and the file it makes within limits.FileBytes as far as chartFileBytesAtLeast
// tells: "chart: the chart file would take at least 125.9 MB, more than the 64 MB a chart file
// may have".
Status checkChartFile(const ChartDocument& document, const ChartLimits& limits = chartLimits);

}  // namespace backend
