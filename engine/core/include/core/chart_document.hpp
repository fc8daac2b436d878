#pragma once
// The stitcher's chart as one record: the threads it uses, which of them each stitch of every kind
// takes (full crosses in cells; part stitches, lines, knots and beads in lists of their own), the
// fabric, its title, designer and copyright, and how it was made. Everything the program writes
// (the page's JSON, the JPEG, the PDF pattern, the chart file) is made from this one record, and a
// chart file read back gives it again. Colours are numbers here; "#rrggbb" texts exist only in
// JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/chart_limits.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"

namespace backend {

// An attribute kept exactly as a file wrote it (its value decoded from XML's references).
struct Attribute {
    std::string Name, Value;

    friend bool operator==(const Attribute&, const Attribute&) = default;
};
using Attributes = std::vector<Attribute>;

// A point of the chart, in stitches from its top-left corner: square (x, y) covers
// [x, x+1] x [y, y+1]. Lines, knots and beads sit on the half-stitch grid (corners at whole
// numbers, edge midpoints and centres at halves), but a file may hold any fraction and keeps it.
struct ChartPoint {
    double X = 0, Y = 0;

    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// HalfForward is '/' (bottom-left to top-right), HalfBackward '\' (top-left to bottom-right).
// Quarter: one leg from Corner to the square's centre. ThreeQuarter: the half that does not
// pass through Corner plus the quarter leg from Corner to the centre. Petite: a small full cross
// in the quarter square at Corner.
enum class PartShape : std::uint8_t { HalfForward, HalfBackward, Quarter, ThreeQuarter, Petite };
enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

// The element a stitch was read from, so that it is written back in the same form; Own for one
// Tramelia made, written as Tramelia writes it.
enum class ElementForm : std::uint8_t { Own, PartStitch, Object };

struct PartStitch {
    std::int32_t X = 0, Y = 0;  // the square
    PartShape Shape = PartShape::HalfForward;
    Corner At = Corner::TopLeft;  // unused by halves
    std::int32_t Entry = 0;       // palette index
    Attributes Extra{};           // what the file wrote that these fields do not say (marked, ...)
    ElementForm Form = ElementForm::Own;

    friend bool operator==(const PartStitch&, const PartStitch&) = default;
};

enum class LineKind : std::uint8_t { Backstitch, Straight };
struct StitchLine {
    ChartPoint From, To;
    std::int32_t Entry = 0;
    LineKind Kind = LineKind::Backstitch;
    Attributes Extra{};

    friend bool operator==(const StitchLine&, const StitchLine&) = default;
};

enum class PointKind : std::uint8_t { Knot, Bead };
struct StitchPoint {
    ChartPoint At;
    std::int32_t Entry = 0;
    PointKind Kind = PointKind::Knot;
    std::string Type{};  // as the file names it: "knot", "bead", "bead3mm", ...
    Attributes Extra{};

    friend bool operator==(const StitchPoint&, const StitchPoint&) = default;
};

// The cloth the chart is stitched on (a chart file's palette item 0).
struct Fabric {
    std::uint8_t R = 255, G = 255, B = 255;
    std::string Name{}, Kind{};  // "cloth", "Aida"
    double Count = 0;            // stitches per inch; 0 when the file does not say
    Attributes Extra{};

    friend bool operator==(const Fabric&, const Fabric&) = default;
};

// A full stitch's attributes beyond its square and thread (marked, ...), as a file wrote them;
// written back while the square keeps a stitch.
struct StitchExtra {
    std::int32_t X = 0, Y = 0;
    Attributes Extra{};

    friend bool operator==(const StitchExtra&, const StitchExtra&) = default;
};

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
    std::optional<Thread> Blend;   // a blend's second thread
    std::int32_t Strands = 0;      // cross-stitch strands; 0 = not said (2 assumed in print)
    std::int32_t LineStrands = 0;  // backstitch strands; 0 = not said (1 assumed in print)
    Attributes Extra{};  // what a file wrote of the thread (printcolor, bscolor, CMYK, symbol,
                         // fontname, locked, ... and its number as written), empty for a thread
                         // Tramelia chose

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

// What another program wrote that Tramelia keeps without drawing (elements of the stitch
// sections it cannot place, comment boxes, sections it does not know): the children of one
// section exactly as they were written, to be written back unchanged.
struct KeptSection {
    std::string Name;        // "partstitches", "backstitches", "ornaments_inc_knots_and_beads",
                             // "commentboxes", or any other section's name
    std::int64_t Count = 0;  // its elements
    std::string XML;         // the elements (and comments, text between them), serialised
    Attributes Extra{};      // the section element's own attributes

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
    std::vector<PartStitch> Parts{};
    std::vector<StitchLine> Lines{};
    std::vector<StitchPoint> Points{};
    Fabric Cloth{};
    std::vector<StitchExtra> StitchExtras{};
    Attributes Properties{};  // a chart file's <properties> as written; empty for Tramelia's own
    Attributes Root{};        // the <chart> element's own attributes and namespaces

    friend bool operator==(const ChartDocument&, const ChartDocument&) = default;
};

// `document` without the palette entries no stitch of any kind takes (threads left without
// stitches after edits), the others in their order and every reference (cells, parts, lines,
// points) renumbered to match; everything else as it was. References must be indices into the
// palette (cells may be noStitch).
ChartDocument withoutUnusedEntries(const ChartDocument& document);

// A document checkChartFile accepted: whole (checkChartForm) and within the chart limits, so that
// every writer can write it as it is. The window's saves read the page's document into one and
// hand it on, and the writers that take one do not ask again. Made only by checkedChart (and kept
// by withoutUnusedEntries, which leaves a checked chart checked); it cannot be changed.
class CheckedChart {
  public:
    const ChartDocument& operator*() const { return document_; }
    const ChartDocument* operator->() const { return &document_; }
    // The document itself, for a caller that goes on to change it unchecked.
    ChartDocument release() && { return std::move(document_); }

  private:
    explicit CheckedChart(ChartDocument document) : document_(std::move(document)) {}
    friend Result<CheckedChart> checkedChart(ChartDocument document);
    friend CheckedChart withoutUnusedEntries(const CheckedChart& chart);

    ChartDocument document_;
};

// `document` checked by checkChartFile, its errors as they are.
Result<CheckedChart> checkedChart(ChartDocument document);

// withoutUnusedEntries of a checked chart, still checked: dropping entries no stitch takes and
// renumbering the rest leaves every reference within the palette and the file no larger.
CheckedChart withoutUnusedEntries(const CheckedChart& chart);

// The largest palette item number (the first entry's is 1, the cloth's 0) the elements of a kept
// stitch section (partstitches, backstitches, ornaments_inc_knots_and_beads) name; 0 when they
// name none or the section holds no stitches. Empty when an index is not a whole number. The
// section's XML must be well-formed.
std::optional<std::int64_t> largestKeptIndex(const KeptSection& section);

}  // namespace backend
