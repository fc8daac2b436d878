#pragma once
// The colour limit of a chart made with options: which threads to keep so that the chart stays
// as close to the photo as it can in the matcher's own difference (CIEDE2000 for perceptual
// matching), and never further than keeping the threads most stitches hold. Pure functions of
// their arguments; any thread (the differences are worked out on a few helper threads). The
// search itself is the one of reduction.hpp.

#include <cstdint>
#include <span>
#include <vector>

#include "colour/thread_match.hpp"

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
// the same way, are taken instead when they end up lower.
std::vector<threadIndex> chooseKeptThreads(const threadMatcher& matcher,
                                           const weightedColors& colors,
                                           std::span<const threadIndex> candidates,
                                           std::span<const std::int64_t> stitches,
                                           std::size_t keep);

// Summed weight * difference from every colour to its nearest thread of `kept`.
double keptTotal(const threadMatcher& matcher, const weightedColors& colors,
                 std::span<const threadIndex> kept);

}  // namespace backend
