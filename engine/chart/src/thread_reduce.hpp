#pragma once
// The colour limit of a chart made with options: which threads to keep so that the chart stays
// as close to the photo as it can in the matcher's own difference (CIEDE2000 for perceptual
// matching), and never further than keeping the threads most stitches hold; with blends, which
// threads to keep so that they and their blends come closest, the limit counting threads to buy.
// Pure functions of their arguments; any thread (the differences are worked out on a few helper
// threads). The search itself is the one of reduction.hpp, with matchedChartRule unless told.

#include <cstdint>
#include <span>
#include <vector>

#include "colour/thread_match.hpp"
#include "reduction.hpp"

namespace backend {

// The stitch colours a reduction weighs: each distinct colour once, with how many stitches have
// it (or a cluster of near colours with its mean, when there are too many to weigh one by one).
struct weightedColors {
    std::vector<stitchColor> Colors;
    std::vector<double> Weights;
};

// `candidates`: the threads in use, ascending; `stitches`: how many stitches hold each. Returns
// at most `keep` of them, ascending: first a greedy choice (each time the thread that most lowers
// the summed difference from every colour to its nearest kept thread), then single exchanges of
// a kept thread for a dropped one while that lowers the sum; the most frequent threads, improved
// the same way, are taken instead when they end up lower. With basicChartRule, RGB matching over
// the basic 40 and every distinct colour weighed by its stitches (ascending 0xRRGGBB), the threads
// are those the basic chart keeps (reduce.hpp's chooseKept, which lists them in its own order).
std::vector<threadIndex> chooseKeptThreads(const threadMatcher& matcher,
                                           const weightedColors& colors,
                                           std::span<const threadIndex> candidates,
                                           std::span<const std::int64_t> stitches, std::size_t keep,
                                           reductionRule rule = matchedChartRule);

// The same choice with blends, `matcher` being one with blends and `candidates` threads: the
// search weighs, beside each kept thread, the blends of every two kept threads, each colour taking
// what nearestOf would take (a blend counted blendMargin further), and a blend counts nothing
// against `keep`. Returns at most `keep` threads, ascending.
std::vector<threadIndex> chooseKeptThreadsWithBlends(const threadMatcher& matcher,
                                                     const weightedColors& colors,
                                                     std::span<const threadIndex> candidates,
                                                     std::span<const std::int64_t> stitches,
                                                     std::size_t keep);

// The most entries (threads and blends) a chart with blends takes: a thread key a stitcher can
// still read, a few pages of the pattern.
inline constexpr std::size_t blendedChartEntries = 400;

// A chart's colours for the choice with blends: each distinct colour once, with its stitches,
// the same colours as the search weighs them, and what each colour takes in the chart the same
// options make without blends, before and after its limit.
struct blendedChoice {
    std::span<const stitchColor> Colors;
    std::span<const std::int64_t> Counts;
    const weightedColors& Weighed;
    std::span<const threadIndex> Plain, PlainLimited;
};

// What each colour takes in the chart with blends (`matcher` one with blends): the nearest of the
// kept threads and of their blends, a blend only where it earns its place (nearestOf). The kept
// threads are those the chart without blends uses or, when `limit` (0: none) is below their
// number, the `limit` of them chooseKeptThreadsWithBlends keeps. When the chart would take more
// than blendedChartEntries entries, only the blends most stitches take stay on offer, as many as
// fit beside all its kept threads. With a limit, the chart without blends (PlainLimited) is the
// answer instead when it comes out closer, so blends never make a limited chart worse.
std::vector<threadIndex> chooseWithBlends(const threadMatcher& matcher, const blendedChoice& chart,
                                          std::size_t limit);

// Summed weight * difference from every colour to its nearest thread of `kept`.
double keptTotal(const threadMatcher& matcher, const weightedColors& colors,
                 std::span<const threadIndex> kept);

}  // namespace backend
