#pragma once
// The thread key: which palette entries a chart uses, in catalogue order, with their symbols,
// stitch counts and skeins; the blends' two threads; every thread to buy with its skeins across
// its single and blended uses; and the finished sizes of the embroidery. Reads the chart
// document (or the engine's older chart form) only; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "chart/processor.hpp"
#include "core/chart_document.hpp"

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
    std::int64_t Stitches = 0;
    // The skeins of this row's thread for the whole chart, its blended uses included; 0 for a
    // blend, whose skeins are in its two threads' totals.
    std::int64_t Skeins = 0;
    std::string Symbol;
    bool WhiteSymbol = false;  // on its own colour, a white symbol contrasts more than a black
};

// A thread to buy: every thread the chart stitches, alone or in blends.
struct KeyPurchase {
    KeyStrand Thread;
    std::int64_t Alone = 0;    // stitches of the thread alone (two strands)
    std::int64_t Blended = 0;  // stitches of blends holding it (one strand of it)
    std::int64_t Skeins = 0;   // skeinsForHalves(2 * Alone + Blended)
};

struct Key {
    // DMC's BLANC, ECRU, numeric codes by number, then other codes; then other makers' threads
    // by maker in the same order; then the blends by their first and second threads.
    std::vector<KeyThread> Threads;
    std::vector<KeyPurchase> Purchases;  // each thread once, in the same order
    bool HasBlends = false;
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

// Counts the stitches of every palette entry of `document`, orders the entries and gives out the
// symbols (assignSymbols), most stitches first: one row per entry with stitches, so two entries
// of one colour keep two rows and two symbols. An entry without stitches is left out. The
// document's cells must be indices into its palette or backend::noStitch.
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

// True when code `a` comes before `b` in the key.
bool codeBefore(const std::string& a, const std::string& b);

// Full cross stitches on 14-count Aida with two strands: each stitch takes its two diagonals on
// the front and two sides on the back, (2 * sqrt 2 + 2) / 14 inch = 8.76 mm, plus half again for
// starting, ending and carrying between stitches. A skein is 8 m of six strands, so 24 m of
// two-strand thread. Rounded up, at least 1.
std::int64_t skeinsFor(std::int64_t stitches);

// The same arithmetic for a thread counted in single strands: a stitch of two strands is two
// halves, a blended stitch (one strand of the thread beside one of another) one half.
// skeinsFor(n) == skeinsForHalves(2 * n).
std::int64_t skeinsForHalves(std::int64_t halves);

struct FinishedSize {
    std::string Fabric;  // "14-count Aida"
    double StitchesPerInch = 0;
    double WidthInches = 0;
    double HeightInches = 0;
};

// 11, 14, 16 and 18-count Aida and 28-count evenweave stitched over two threads.
std::vector<FinishedSize> finishedSizes(std::int64_t width, std::int64_t height);

}  // namespace pattern
