#pragma once
// The thread key: which palette entries a chart uses, in catalogue order, with their symbols,
// stitch counts and skeins; the blends' two threads; every thread to buy with its skeins across
// its single and blended uses; and the finished sizes of the embroidery. Reads the chart
// document (or the engine's older chart form) only; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/chart_document.hpp"
#include "export/text_chart.hpp"

namespace pattern {

// One thread as the key names it and shows its colour.
struct KeyStrand {
    std::string Brand;           // "DMC", "Anchor"; empty for a stray colour
    std::string Code;            // "BLANC", "310", "B5200", "403"; a stray colour's hex text
    std::string Name;            // empty for a stray colour
    double R = 0, G = 0, B = 0;  // 0..1

    friend bool operator==(const KeyStrand&, const KeyStrand&) = default;
};

// One row of the key: one palette entry with stitches, one symbol.
struct KeyThread {
    std::string Brand = "DMC";     // the (first) thread's maker; empty for a stray colour
    std::string Code;              // "BLANC", "310", "B5200"; the colour's hex text for a stitch
                                   // whose colour the chart does not list; a blend's first code
    std::string Name;              // empty for a stray colour; a blend's first name
    bool Stray = false;            // a stitch colour the chart's list does not hold
    std::string Hex;               // "#rrggbb" of the colour shown
    double R = 0, G = 0, B = 0;    // 0..1, the colour shown: a blend's mix
    std::vector<KeyStrand> Blend;  // a blend's two threads, first then second; empty otherwise
    std::int64_t Stitches = 0;     // full crosses and part stitches
    std::int64_t Parts = 0;        // of which part stitches (half, quarter, three-quarter, petite)
    std::int64_t Halves = 0;       // the crosses' thread in half stitches: 2 a full, 1 a part
    double LineLength = 0;         // backstitch and straight stitches, in stitches
    std::int64_t Lines = 0;        // their segments
    std::int64_t Knots = 0, Beads = 0;
    std::int32_t LineStrands = 1;  // the backstitch's strands (1 when the file does not say)
    // The skeins of this row's thread for the whole chart, its blended and other kinds' uses
    // included; 0 for a blend, whose skeins are in its two threads' totals.
    std::int64_t Skeins = 0;
    std::string Symbol;
    bool WhiteSymbol = false;  // on its own colour, a white symbol contrasts more than a black
};

// A thread to buy: every thread the chart stitches, alone or in blends.
struct KeyPurchase {
    KeyStrand Thread;
    std::int64_t Alone = 0;    // stitches of the thread alone (two strands), part stitches included
    std::int64_t Blended = 0;  // stitches of blends holding it (one strand of it)
    std::int64_t Skeins = 0;   // skeinsForThread(Halves + Blended, LineMm, Knots)
    std::int64_t Halves = 0;   // the crosses' thread in half stitches
    double LineMm = 0;         // strand-millimetres of its backstitch (lineStrandMm)
    double LineLength = 0;     // its backstitch, in stitches
    std::int64_t Knots = 0;
};

// A part stitch, line, knot or bead with its palette entry's key row beside it.
struct KeyPart {
    backend::PartStitch Stitch;
    std::uint32_t Row = 0;
};
struct KeyLineStitch {
    backend::StitchLine Line;
    std::uint32_t Row = 0;
};
struct KeyPoint {
    backend::StitchPoint Point;
    std::uint32_t Row = 0;
};

struct Key {
    // DMC's BLANC, ECRU, numeric codes by number, then other codes; then other makers' threads
    // by maker in the same order; then the blends by their first and second threads.
    std::vector<KeyThread> Threads;
    std::vector<KeyPurchase> Purchases;  // each thread once, in the same order
    bool HasBlends = false;
    std::vector<KeyPart> Parts;
    std::vector<KeyLineStitch> Lines;
    std::vector<KeyPoint> Points;
    backend::Fabric Cloth;
    bool HasFull = false;      // any full cross
    bool HasStraight = false;  // any straight stitch among the lines
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<std::uint32_t> Cells;  // row-major, Width x Height: index into Threads, or
                                       // bareCell where nothing is stitched
    // Each palette entry's row in Threads, or bareCell for an entry without stitches.
    std::vector<std::uint32_t> EntryRows;
};

// A cell left as bare fabric (an empty text in the chart): drawn as an empty square, counted
// nowhere.
inline constexpr std::uint32_t bareCell = 0xffffffffu;

// Counts the stitches of every kind of every palette entry of `document` (its lines' lengths,
// its knots and beads), orders the entries and gives them their symbols (backend::paletteSymbols,
// which the chart file names too): one row per entry with stitches, so two entries of one colour
// keep two rows and two symbols. An entry without stitches of any kind is left out; one used only
// for lines, knots or beads has a row without a symbol. The document's cells must be indices into
// its palette or backend::noStitch.
Key buildKey(const backend::ChartDocument& document);

// `chart` as the document the pattern prints: one entry per listed thread in DMCList's order
// (matched by the hex text in any case, the first listing of a colour taking its stitches), then
// one brandless entry per colour the list does not hold, named by its hex text. An empty text is
// no stitch.
backend::ChartDocument printedDocument(const backend::ProcessedImage& chart);

// buildKey of printedDocument(chart).
Key buildKey(const backend::ProcessedImage& chart);

// The squares that have a neighbour (across, down or diagonally) of another thread whose symbol
// is of the same family: the squares a stitcher may misread.
std::int64_t lookAlikeNeighbours(const Key& key);

// Full cross stitches on 14-count Aida with two strands: each stitch takes its two diagonals on
// the front and two sides on the back, (2 * sqrt 2 + 2) / 14 inch = 8.76 mm, plus half again for
// starting, ending and carrying between stitches. A skein is 8 m of six strands, so 24 m of
// two-strand thread. Rounded up, at least 1.
std::int64_t skeinsFor(std::int64_t stitches);

// The same arithmetic for a thread counted in single strands: a stitch of two strands is two
// halves, a blended stitch (one strand of the thread beside one of another) one half.
// skeinsFor(n) == skeinsForHalves(2 * n).
std::int64_t skeinsForHalves(std::int64_t halves);

// Backstitch `length` stitches long with `strands` strands on 14-count Aida: along the front and
// as much again on the back, 2 x length / 14 inch of each strand, plus half again, in
// strand-millimetres.
double lineStrandMm(double length, std::int32_t strands);

// The skeins of a thread used for `halves` half crosses (as skeinsForHalves), backstitch of
// `lineMm` strand-millimetres and `knots` French knots (each 25 mm of two strands, plus half
// again): all of it over a skein's 8 m of six strands, 48,000 strand-millimetres, rounded up, at
// least 1. skeinsForThread(h, 0, 0) == skeinsForHalves(h).
std::int64_t skeinsForThread(std::int64_t halves, double lineMm, std::int64_t knots);

struct FinishedSize {
    std::string Fabric;  // "14-count Aida"
    double StitchesPerInch = 0;
    double WidthInches = 0;
    double HeightInches = 0;
};

// 11, 14, 16 and 18-count Aida and 28-count evenweave stitched over two threads.
std::vector<FinishedSize> finishedSizes(std::int64_t width, std::int64_t height);

}  // namespace pattern
