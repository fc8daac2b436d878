#pragma once
// The stitcher's chart as one record: the threads it uses, which of them each stitch takes, its
// title, designer and copyright, and how it was made. Everything the program writes (the page's
// JSON, the JPEG, the PDF pattern, the chart file) is made from this one record, and a chart
// file read back gives it again. Colours are numbers here; "#rrggbb" texts exist only in JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chart_limits.hpp"
#include "core/chart_options.hpp"

namespace backend {

// One thread of a maker's range. DMC codes are "310", "BLANC", "B5200"; other makers keep their
// own ("Anchor" "403").
struct Thread {
    std::string Brand = "DMC";
    std::string Code;
    std::string Name;
    std::uint8_t R = 0, G = 0, B = 0;

    friend bool operator==(const Thread&, const Thread&) = default;
};

// One entry of the chart's palette, one symbol on the pattern: one thread, or a blend (one strand
// each of two threads in the needle), whose colour is their mix (entryColor).
struct PaletteEntry {
    Thread Floss;
    std::optional<Thread> Blend;  // a blend's second thread

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// A cell that is left as bare fabric.
inline constexpr std::int32_t noStitch = -1;

// How a chart was made from a photo. Photo is empty for a chart that was not (one drawn or
// opened from another program's file).
struct ChartOrigin {
    std::string Photo;  // the photo's path as it was given (only its file name is ever written)
    std::int64_t Width = 0;
    std::int64_t ColorLimit = 0;
    ChartOptions Options;

    friend bool operator==(const ChartOrigin&, const ChartOrigin&) = default;
};

// What another program wrote that Tramelia keeps without drawing (part stitches, backstitches,
// knots and beads, comment boxes): the children of one section exactly as they were written,
// to be written back unchanged.
struct KeptSection {
    std::string Name;        // "partstitches", "backstitches", "ornaments_inc_knots_and_beads",
                             // "commentboxes"
    std::int64_t Count = 0;  // its elements
    std::string XML;         // the elements, serialised

    friend bool operator==(const KeptSection&, const KeptSection&) = default;
};

struct ChartDocument {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<PaletteEntry> Palette;
    std::vector<std::int32_t>
        Cells;  // Height * Width, row-major: an index into Palette or noStitch
    std::string Title;
    std::string Designer;
    std::string Copyright;
    ChartOrigin Origin;
    std::vector<KeptSection> Kept;  // sections with at least one element, in a chart file's order

    friend bool operator==(const ChartDocument&, const ChartDocument&) = default;
};

// `document` without the palette entries no cell takes (threads left without stitches after
// edits), the others in their order and the cells renumbered to match; everything else as it
// was. Cells must be indices into the palette or noStitch.
ChartDocument withoutUnusedEntries(const ChartDocument& document);

}  // namespace backend
