#pragma once
// The thread key: which threads a chart uses, in catalogue order, with their symbols, stitch
// counts and skeins, and the finished sizes of the embroidery. Reads the engine's chart only;
// any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "chart/processor.hpp"

namespace pattern {

struct KeyThread {
    std::string Code;    // "BLANC", "310", "B5200"; the colour's hex text for a stitch whose
                         // colour the chart does not list
    std::string Name;    // empty for a stray colour
    bool Stray = false;  // a stitch colour the chart's list does not hold
    std::string Hex;     // "#rrggbb"
    double R = 0, G = 0, B = 0;  // 0..1
    std::int64_t Stitches = 0;
    std::int64_t Skeins = 0;
    std::string Symbol;
    bool WhiteSymbol = false;  // on its own colour, a white symbol contrasts more than a black
};

struct Key {
    std::vector<KeyThread> Threads;  // BLANC, ECRU, numeric codes by number, then other codes
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<std::uint32_t> Cells;  // row-major, Width x Height: index into Threads, or
                                       // bareCell where nothing is stitched
};

// A cell left as bare fabric (an empty text in the chart): drawn as an empty square, counted
// nowhere.
inline constexpr std::uint32_t bareCell = 0xffffffffu;

// Counts the stitches of every colour of `chart` (matched to `DMCList` by the hex text, in any
// case), orders the threads and gives out the symbols (assignSymbols), most stitches first. A
// listed thread without stitches is left out.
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

struct FinishedSize {
    std::string Fabric;  // "14-count Aida"
    double StitchesPerInch = 0;
    double WidthInches = 0;
    double HeightInches = 0;
};

// 11, 14, 16 and 18-count Aida and 28-count evenweave stitched over two threads.
std::vector<FinishedSize> finishedSizes(std::int64_t width, std::int64_t height);

}  // namespace pattern
