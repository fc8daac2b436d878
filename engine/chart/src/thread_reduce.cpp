/*
 * Applies the shared kept-set search to a matcher's candidates: the matcher's difference is
 * wrapped in a reductionDifferences, which is then either searched for the set to keep or summed
 * over a given set. The search speaks in positions within the candidate list, turned back into
 * thread indices only at the end.
 */
#include "thread_reduce.hpp"

#include <algorithm>
#include <numeric>

#include "reduction.hpp"

namespace backend {

namespace {

// The matcher's difference from each colour to each candidate: dear enough (CIEDE2000 for
// perceptual matching) to be worked out over the cores.
reductionDifferences differencesOf(const threadMatcher& matcher, const weightedColors& colors,
                                   std::span<const threadIndex> candidates) {
    // The callbacks hold references and a span, not copies, so the matcher, colours and candidate
    // storage must outlive the returned object.
    return reductionDifferences(
        candidates.size(), colors.Colors.size(),
        [&matcher, &colors, candidates](std::size_t k, double* out) {
            for (std::size_t j = 0; j < colors.Colors.size(); ++j) {
                out[j] = matcher.difference(colors.Colors[j], candidates[k]);
            }
        },
        [&matcher, &colors, candidates](std::size_t k, std::size_t j) {
            return matcher.difference(colors.Colors[j], candidates[k]);
        },
        true);
}

}  // namespace

// Entry k of `stitches` must belong to entry k of `candidates`, since both are read by the same
// position.
std::vector<threadIndex> chooseKeptThreads(const threadMatcher& matcher,
                                           const weightedColors& colors,
                                           std::span<const threadIndex> candidates,
                                           std::span<const std::int64_t> stitches,
                                           std::size_t keep) {
    const reductionDifferences differences = differencesOf(matcher, colors, candidates);
    // Ties go to the earlier thread; up to 16 rounds of exchanges.
    const reductionSearch search{differences, colors.Weights, stitches, reductionTies::EarlierFirst,
                                 16};
    std::vector<threadIndex> kept;
    for (const std::size_t k : chooseKeptPositions(search, keep)) {
        kept.push_back(candidates[k]);
    }
    // Exchanges leave the slots in no useful order, so the result is sorted by thread index.
    std::sort(kept.begin(), kept.end());
    return kept;
}

double keptTotal(const threadMatcher& matcher, const weightedColors& colors,
                 std::span<const threadIndex> kept) {
    const reductionDifferences differences = differencesOf(matcher, colors, kept);
    std::vector<std::size_t> all(kept.size());
    // Here the kept threads are themselves the candidates, so three of them give positions 0, 1,
    // 2.
    std::iota(all.begin(), all.end(), std::size_t{0});
    return reductionTotal(differences, colors.Weights, all);
}

}  // namespace backend
