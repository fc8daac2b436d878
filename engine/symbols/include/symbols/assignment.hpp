#pragma once
// Each thread's symbol from its stitches and its neighbours. Any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/touching.hpp"

namespace backend {

// Ranks threads by stitches, most first; equal counts keep the order in which they are given
// (the key's order), so the same chart always gets the same symbols. Returns each thread's rank.
std::vector<std::size_t> rankByStitches(const std::vector<std::int64_t>& stitches);

// Each thread's symbol. The most used threads choose first and take the plainest symbols still
// free; while the chart has fewer threads than there are families, every thread has a family of
// its own, and a thread passes over a symbol of the same outline (circle, square, triangle...) as
// a thread it touches a lot for one of the next few. With more threads, a thread takes the first
// symbol whose family no thread it touches holds; "/" and "\" never go to two threads that
// touch. The symbols that read as lines (readsAsLines) go only to threads with at most one
// stitch in a hundred of the chart's: a field of them would look like more grid lines. The same
// stitches and neighbours always give the same symbols. Time and memory grow with the threads and
// the pairs that touch.
// On a chart with half stitches, "/" and "\" (`halfStitches`), which read as half stitches, go
// to no thread.
std::vector<std::string> assignSymbols(const std::vector<std::int64_t>& stitches,
                                       const Touching& touching, bool halfStitches = false);

}  // namespace backend
