#pragma once
// Clean-up of a finished chart, for stitchers who do not want confetti: single stitches of a
// thread scattered in a field of another, and threads bought for a handful of stitches.
// `rows` holds the thread of each stitch (row-major, `width` a row), `colors` each stitch's own
// colour; the matcher's difference (CIEDE2000 or RGB distance) says what a change costs. A row
// may hold a blend: clean-up treats it as any entry, weighed by the colour its strands mix to, so
// it only ever moves stitches to entries the chart already has and never adds a thread to buy.
// Pure functions of their arguments; any thread.
//
// A stitch left as bare fabric holds noThread. Clean-up never changes it and never takes it for
// a thread: bare fabric is no field to absorb into, and no stitch moves into a bare area.

#include <cstdint>
#include <limits>
#include <span>

#include "colour/thread_match.hpp"

namespace backend {

// The row value of bare fabric: no candidate of any matcher.
inline constexpr threadIndex noThread = std::numeric_limits<threadIndex>::max();

// The most a stitch's difference may grow when it is absorbed by its surroundings: a step a
// stitcher barely sees among the field around it.
double absorbLimit(Matching match);

// A stitch whose eight neighbours all hold one thread that is not its own takes that thread,
// when that adds at most `limit` to its difference from its own colour. Stitches on the chart's
// edge (fewer than eight neighbours) stay. Every decision is taken on the chart as it was, so a
// line one stitch wide, whose stitches each have two like neighbours, stays whole. Returns how
// many stitches changed.
std::int64_t absorbIsolated(const threadMatcher& matcher, std::span<const stitchColor> colors,
                            std::span<threadIndex> rows, std::int64_t width, double limit);

// Confetti where the neighbours do not agree: a stitch none of whose neighbours (eight, fewer on
// the edge) holds its thread takes the neighbours' thread that adds least to its difference,
// when that is at most `limit`; of two that add the same, the one more neighbours hold. Goes
// row by row from the top over the chart as it changes, so a stitch that joined its neighbour
// is not left alone again by that neighbour. A line one stitch wide is never isolated and stays.
std::int64_t absorbConfetti(const threadMatcher& matcher, std::span<const stitchColor> colors,
                            std::span<threadIndex> rows, std::int64_t width, double limit);

// Threads held by fewer than `minimum` stitches are dropped: each of their stitches takes the
// nearest thread (to its own colour) of those that keep at least `minimum` stitches. When no
// thread has that many, the thread with most stitches stays. Returns how many stitches changed.
std::int64_t mergeRare(const threadMatcher& matcher, std::span<const stitchColor> colors,
                       std::span<threadIndex> rows, std::int64_t minimum);

// Stitches none of whose neighbours (the eight around it, fewer on the edge) holds its thread;
// bare neighbours are left out, and a stitch with only bare neighbours is not counted.
std::int64_t isolatedStitches(std::span<const threadIndex> rows, std::int64_t width);

}  // namespace backend
