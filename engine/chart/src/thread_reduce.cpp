/*
 * Picks the threads a chart keeps under a colour limit and, with blends, what each distinct colour
 * finally takes. The search works on positions in the candidate list, fed with the matcher's
 * differences; its answers are turned back into thread indices and sorted. The choice with blends
 * first settles the threads, then offers them and their blends to every colour, cuts the blends if
 * the entries are too many, and last weighs a limited result against the chart made without
 * blends.
 */
#include "thread_reduce.hpp"

#include <algorithm>
#include <numeric>

#include "core/parallel.hpp"
#include "reduction.hpp"

namespace backend {

namespace {

// The matcher's difference from each colour to each candidate: dear enough (CIEDE2000 for
// perceptual matching) to be worked out over the cores.
reductionDifferences differencesOf(const threadMatcher& matcher, const weightedColors& colors,
                                   std::span<const threadIndex> candidates) {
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

std::vector<threadIndex> chooseKeptThreads(const threadMatcher& matcher,
                                           const weightedColors& colors,
                                           std::span<const threadIndex> candidates,
                                           std::span<const std::int64_t> stitches, std::size_t keep,
                                           reductionRule rule) {
    const reductionDifferences differences = differencesOf(matcher, colors, candidates);
    const auto search = reductionSearch::of(differences, colors.Weights, stitches, rule);
    std::vector<threadIndex> kept;
    // The search answers with positions in candidates, so each is mapped back to its thread row.
    for (const std::size_t k : chooseKeptPositions(search, keep)) {
        kept.push_back(candidates[k]);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<threadIndex> chooseKeptThreadsWithBlends(const threadMatcher& matcher,
                                                     const weightedColors& colors,
                                                     std::span<const threadIndex> candidates,
                                                     std::span<const std::int64_t> stitches,
                                                     std::size_t keep) {
    const reductionDifferences differences = differencesOf(matcher, colors, candidates);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<threadIndex> blends;
    // pairs holds positions in candidates while blends holds the matcher's indices, and the two
    // grow together so that blends[p] is the blend of pairs[p]. For candidates {4, 9, 17} where
    // only 9 and 17 may blend, the one pair is (1, 2).
    for (std::size_t a = 0; a < candidates.size(); ++a) {
        for (std::size_t b = a + 1; b < candidates.size(); ++b) {
            if (const threadIndex k = matcher.blendOf(candidates[a], candidates[b]);
                k != threadMatcher::noHint) {
                pairs.emplace_back(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
                blends.push_back(k);
            }
        }
    }
    const reductionPairs offered(
        candidates.size(), colors.Colors.size(), std::move(pairs),
        [&matcher, &colors, &blends](std::size_t p, float* out) {
            // The margin is added here so that the search ranks blends as nearestOf will later;
            // without it, threads could be kept for blends no colour then takes. A blend at 2.0
            // counts as 5.0 and loses to a thread at 4.5.
            for (std::size_t j = 0; j < colors.Colors.size(); ++j) {
                out[j] = static_cast<float>(matcher.difference(colors.Colors[j], blends[p]) +
                                            blendMargin);
            }
        });
    const auto search =
        reductionSearch::of(differences, colors.Weights, stitches, matchedChartRule, &offered);
    std::vector<threadIndex> kept;
    for (const std::size_t k : chooseKeptPositions(search, keep)) {
        kept.push_back(candidates[k]);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

namespace {

// What each of `colors` takes of `candidates` (ascending), as nearestOf chooses; over the cores.
std::vector<threadIndex> choiceOfEach(const threadMatcher& matcher,
                                      std::span<const stitchColor> colors,
                                      std::span<const threadIndex> candidates) {
    // Sized before the bands start, so each index writes its own slot and the vector never
    // reallocates meanwhile.
    std::vector<threadIndex> chosen(colors.size());
    inBands(colors.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            chosen[i] = matcher.nearestOf(colors[i], candidates);
        }
    });
    return chosen;
}

// The candidates `chosen` takes, ascending, with the stitches of each.
std::vector<std::pair<threadIndex, std::int64_t>> takenBy(std::span<const threadIndex> chosen,
                                                          std::span<const std::int64_t> counts) {
    std::vector<std::pair<threadIndex, std::int64_t>> taken;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        taken.emplace_back(chosen[i], counts[i]);
    }
    // Sorting brings equal candidates together, and the loop folds each run into one entry in
    // place; out never passes i, so nothing unread is overwritten. Chosen {7, 3, 7} with counts
    // {5, 2, 1} sorts to (3, 2), (7, 1), (7, 5) and ends as (3, 2), (7, 6).
    std::sort(taken.begin(), taken.end());
    std::size_t out = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (out > 0 && taken[out - 1].first == taken[i].first) {
            taken[out - 1].second += taken[i].second;
        } else {
            taken[out++] = taken[i];
        }
    }
    taken.resize(out);
    return taken;
}

}  // namespace

std::vector<threadIndex> chooseWithBlends(const threadMatcher& matcher, const blendedChoice& chart,
                                          std::size_t limit) {
    std::vector<threadIndex> threads;
    std::vector<std::int64_t> stitches;
    for (const auto& [k, held] : takenBy(chart.Plain, chart.Counts)) {
        threads.push_back(k);
        stitches.push_back(held);
    }
    // With 30 threads in use, a limit of 24 cuts them, while 0 or 30 leaves them as they are.
    const bool limited = limit > 0 && limit < threads.size();
    if (limited) {
        threads = chooseKeptThreadsWithBlends(matcher, chart.Weighed, threads, stitches, limit);
    }
    std::vector<threadIndex> offered = matcher.withBlendsOf(threads);
    std::vector<threadIndex> chosen = choiceOfEach(matcher, chart.Colors, offered);
    const auto taken = takenBy(chosen, chart.Counts);
    if (taken.size() > blendedChartEntries) {
        // The blends most stitches take, ties to the earlier; the threads all stay on offer.
        std::vector<std::pair<std::int64_t, threadIndex>> blends;
        for (const auto& [k, held] : taken) {
            if (matcher.strands(k).blend()) {
                // The count is negated so that an ascending sort puts the most used blend first
                // and, among equals, the lower index.
                blends.emplace_back(-held, k);
            }
        }
        std::sort(blends.begin(), blends.end());
        // Room beside every kept thread, as a colour whose blend goes may fall back on any.
        const std::size_t room =
            blendedChartEntries - std::min(blendedChartEntries, threads.size());
        // The min in room keeps the unsigned subtraction from wrapping when there are more threads
        // than entries: 24 threads leave 376 places, 420 leave none. The min here keeps resize
        // from padding the list.
        blends.resize(std::min(blends.size(), room));
        offered = threads;
        for (const auto& [held, k] : blends) {
            offered.push_back(k);
        }
        // The blends were appended by use, and nearestOf needs its candidates ascending.
        std::sort(offered.begin(), offered.end());
        chosen = choiceOfEach(matcher, chart.Colors, offered);
    }
    if (!limited) {
        return chosen;
    }
    auto total = [&](std::span<const threadIndex> of) {
        double sum = 0;
        for (std::size_t i = 0; i < of.size(); ++i) {
            // The plain difference, without blendMargin, measures both charts alike; of must
            // follow the order of chart.Colors.
            sum +=
                static_cast<double>(chart.Counts[i]) * matcher.difference(chart.Colors[i], of[i]);
        }
        return sum;
    };
    // On equal totals the chart without blends wins.
    if (total(chosen) < total(chart.PlainLimited)) {
        return chosen;
    }
    return {chart.PlainLimited.begin(), chart.PlainLimited.end()};
}

double keptTotal(const threadMatcher& matcher, const weightedColors& colors,
                 std::span<const threadIndex> kept) {
    const reductionDifferences differences = differencesOf(matcher, colors, kept);
    // The differences cover the kept threads alone, so every position counts as kept.
    std::vector<std::size_t> all(kept.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return reductionTotal(differences, colors.Weights, all);
}

}  // namespace backend
