// The one pipeline: a photo into a chart of candidates, the basic chart one preset of it.
//
// Perceptual matching averages each stitch's whole footprint in linear light and matches the
// mean, as 8-bit sRGB, by CIEDE2000; the colour limit then keeps the threads that leave the chart
// closest in the same difference, and clean-up absorbs confetti and merges threads of a few
// stitches. A chart of a photo has far fewer distinct 8-bit colours than stitches (a 200 x 300
// chart a few thousand), so each colour is converted, matched and weighed once.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "basic_chart.hpp"
#include "chart/cleanup.hpp"
#include "chart_decode.hpp"
#include "colour/thread_match.hpp"
#include "core/parallel.hpp"
#include "stitch_chart.hpp"
#include "thread_reduce.hpp"

namespace backend {

namespace {

// Threads with fewer stitches than this are merged away by clean-up.
constexpr std::int64_t rareMinimum = 10;
// The most differences the colour limit's search works out (candidates x colours), about 15 ms
// of work. Beyond it, colours one level apart are weighed together: on photos that leaves the
// chart's error as it was (within 0.01 dE00), while the search would otherwise take as long as
// the rest of the conversion.
constexpr std::size_t reductionBudget = 250'000;

// Runs two jobs that need nothing of each other at once when a helper is free (else one after
// the other). An exception of either is thrown again once both have ended.
template <class First, class Second>
void bothAtOnce(First first, Second second) {
    inBandsOf(2, 2, [&](std::size_t from, std::size_t to) {
        for (std::size_t job = from; job < to; ++job) {
            if (job == 0) {
                first();
            } else {
                second();
            }
        }
    });
}

// The stitches' colours, each distinct colour once and in ascending order of its 24-bit RGB
// value, with how many stitches have it and which colour each stitch has. A stitch whose
// footprint is mostly transparent is bare fabric: it has no colour here, so neither the colour
// limit nor clean-up counts it.
struct distinctColors {
    std::vector<stitchColor> Colors;
    std::vector<std::int64_t> Counts;
    std::vector<std::uint32_t> Of;  // per stitch, an index into Colors, or bareColor
};
constexpr std::uint32_t bareColor = UINT32_MAX;

distinctColors distinctColorsOf(const SampledPicture& picture) {
    const std::size_t count = picture.RGB.size() / 3;
    const bool transparent = !picture.Coverage.empty();
    std::vector<std::uint64_t> keyed;  // RGB value above, stitch index below
    keyed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (transparent && picture.Coverage[i] < 0.5f) {
            continue;
        }
        const std::uint8_t* px = &picture.RGB[3 * i];
        const std::uint64_t key = std::uint64_t{px[0]} << 16 | std::uint64_t{px[1]} << 8 | px[2];
        keyed.push_back(key << 32 | i);
    }
    std::sort(keyed.begin(), keyed.end());
    distinctColors distinct;
    distinct.Of.assign(count, bareColor);
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(keyed[i] >> 32);
        if (i == 0 || key != static_cast<std::uint32_t>(keyed[i - 1] >> 32)) {
            stitchColor c;
            c.R = static_cast<std::uint8_t>(key >> 16);
            c.G = static_cast<std::uint8_t>(key >> 8);
            c.B = static_cast<std::uint8_t>(key);
            distinct.Colors.push_back(c);
            distinct.Counts.push_back(0);
        }
        ++distinct.Counts.back();
        distinct.Of[keyed[i] & 0xffffffffu] =
            static_cast<std::uint32_t>(distinct.Colors.size() - 1);
    }
    inBands(distinct.Colors.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            stitchColor& c = distinct.Colors[i];
            c.Perceived = labFromRGB(c.R, c.G, c.B);
        }
    });
    return distinct;
}

// The distinct colours as the colour limit's search weighs them: each with its stitches, or,
// when there are too many to weigh one by one, grouped by coarser steps with their mean colour.
weightedColors weigh(const distinctColors& distinct, std::size_t candidates) {
    const std::vector<stitchColor>& colors = distinct.Colors;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed(colors.size());
    for (int shift = 0;; ++shift) {
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const stitchColor& c = colors[i];
            keyed[i] = {std::uint32_t{c.R} >> shift << 16 | std::uint32_t{c.G} >> shift << 8 |
                            std::uint32_t{c.B} >> shift,
                        static_cast<std::uint32_t>(i)};
        }
        if (shift > 0) {
            std::sort(keyed.begin(), keyed.end());
        }
        std::size_t groups = 0;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            groups += i == 0 || keyed[i].first != keyed[i - 1].first;
        }
        if (groups * candidates <= reductionBudget || shift >= 5) {
            break;
        }
    }
    weightedColors weighed;
    for (std::size_t i = 0; i < keyed.size();) {
        std::size_t end = i;
        double r = 0, g = 0, b = 0, l = 0, a = 0, bb = 0, n = 0;
        for (; end < keyed.size() && keyed[end].first == keyed[i].first; ++end) {
            const stitchColor& c = colors[keyed[end].second];
            const double w = static_cast<double>(distinct.Counts[keyed[end].second]);
            r += w * c.R;
            g += w * c.G;
            b += w * c.B;
            l += w * c.Perceived.L;
            a += w * c.Perceived.a;
            bb += w * c.Perceived.b;
            n += w;
        }
        stitchColor mean;
        mean.R = static_cast<std::uint8_t>(r / n + 0.5);
        mean.G = static_cast<std::uint8_t>(g / n + 0.5);
        mean.B = static_cast<std::uint8_t>(b / n + 0.5);
        mean.Perceived = {l / n, a / n, bb / n};
        weighed.Colors.push_back(mean);
        weighed.Weights.push_back(n);
        i = end;
    }
    return weighed;
}

// Each distinct colour's nearest candidate of `matcher`. Neighbours in RGB order are near in
// colour, so each band's previous match is a good hint.
std::vector<threadIndex> nearestOfEach(const threadMatcher& matcher,
                                       const distinctColors& distinct) {
    std::vector<threadIndex> matched(distinct.Colors.size());
    inBands(matched.size(), [&](std::size_t first, std::size_t last) {
        threadIndex previous = threadMatcher::noHint;
        for (std::size_t i = first; i < last; ++i) {
            matched[i] = previous = matcher.nearest(distinct.Colors[i], previous);
        }
    });
    return matched;
}

// The candidates `matched` uses, ascending, with how many stitches each holds.
struct usedCandidates {
    std::vector<threadIndex> Candidates;
    std::vector<std::int64_t> Stitches;
};

usedCandidates usedBy(const distinctColors& distinct, std::span<const threadIndex> matched,
                      std::size_t candidates) {
    std::vector<std::int64_t> counts(candidates, 0);
    for (std::size_t i = 0; i < matched.size(); ++i) {
        counts[matched[i]] += distinct.Counts[i];
    }
    usedCandidates used;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] > 0) {
            used.Candidates.push_back(static_cast<threadIndex>(k));
            used.Stitches.push_back(counts[k]);
        }
    }
    return used;
}

// Moves every colour whose candidate `kept` lacks to the nearest kept one. A colour on a kept
// candidate stays: its candidate is the nearest of all, so of the kept too.
void keepOnly(const threadMatcher& matcher, const distinctColors& distinct,
              std::span<const threadIndex> kept, std::vector<threadIndex>& matched) {
    inBands(matched.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            if (!std::binary_search(kept.begin(), kept.end(), matched[i])) {
                matched[i] = matcher.nearestOf(distinct.Colors[i], kept);
            }
        }
    });
}

// The colour limit over the candidates `matched` uses.
void limitColors(const threadMatcher& matcher, const distinctColors& distinct, std::size_t limit,
                 std::vector<threadIndex>& matched) {
    const usedCandidates used = usedBy(distinct, matched, matcher.size());
    if (limit >= used.Candidates.size()) {
        return;
    }
    const auto kept = chooseKeptThreads(matcher, weigh(distinct, used.Candidates.size()),
                                        used.Candidates, used.Stitches, limit);
    keepOnly(matcher, distinct, kept, matched);
}

// The chart the same options give without blends, before and after its colour limit. Its
// candidates are the blends' matcher's first ones, so the indices mean the same.
struct plainChart {
    std::vector<threadIndex> Unlimited, Limited;
};

plainChart plainChartOf(std::span<const DMCColor> threads, Matching matching,
                        const distinctColors& distinct, std::size_t limit) {
    const threadMatcher singles(threads, matching);
    plainChart plain;
    plain.Unlimited = nearestOfEach(singles, distinct);
    plain.Limited = plain.Unlimited;
    if (limit > 0) {
        limitColors(singles, distinct, limit, plain.Limited);
    }
    return plain;
}

}  // namespace

Result<stitchedChart> stitchChart(const std::string& path, std::int64_t width,
                                  std::int64_t colorLimit, const ChartOptions& options) try {
    const bool perceptual = options.Match == Matching::Perceptual;
    // Blends fill the gaps between close threads; among the basic 40, or by RGB distance, the
    // nearest "blend" is mostly a mix of two far-apart threads that no stitcher would thread.
    if (options.Blends && (options.Threads != ThreadRange::Full || !perceptual)) {
        return fail("image: blends need the full range of threads and perceptual matching");
    }
    const bool blends = options.Blends;
    if (options == ChartOptions{}) {
        auto picture = decodeForChart(path, width, Sampling::Centre);
        if (!picture) {
            return std::unexpected(picture.error());
        }
        return basicChartOf(*picture, width, colorLimit);
    }
    // Perceptual matching weighs each footprint by its alpha, so a mostly transparent one is
    // bare fabric; the basic rule composites onto black, as it always has.
    const Sampling sampling = perceptual ? Sampling::AreaByAlpha : Sampling::Centre;
    Result<SampledPicture> picture;
    stitchedChart stitched;
    if (blends) {
        // The blends' candidates, when this process has not laid them out yet, take about as
        // long as the photo takes to decode, and neither needs the other.
        bothAtOnce([&] { picture = decodeForChart(path, width, sampling); },
                   [&] {
                       stitched.Matcher = std::shared_ptr<const threadMatcher>(
                           std::shared_ptr<void>(), &fullRangeWithBlends());
                   });
    } else {
        picture = decodeForChart(path, width, sampling);
        if (picture) {
            stitched.Matcher =
                std::make_shared<const threadMatcher>(threadsOf(options.Threads), options.Match);
        }
    }
    if (!picture) {
        return std::unexpected(picture.error());
    }
    stitched.Width = width;  // as asked, also when the chart has no rows and nothing was sampled
    stitched.Height = picture->Height;
    const threadMatcher& matcher = *stitched.Matcher;
    const distinctColors distinct = distinctColorsOf(*picture);
    std::vector<threadIndex> matched;
    if (blends) {
        const std::size_t limit = colorLimit > 0 ? static_cast<std::size_t>(colorLimit) : 0;
        const plainChart plain =
            plainChartOf(threadsOf(options.Threads), options.Match, distinct, limit);
        const weightedColors weighed = weigh(
            distinct, usedBy(distinct, plain.Unlimited, matcher.threadCount()).Candidates.size());
        matched = chooseWithBlends(
            matcher, {distinct.Colors, distinct.Counts, weighed, plain.Unlimited, plain.Limited},
            limit);
    } else {
        matched = nearestOfEach(matcher, distinct);
        if (colorLimit > 0) {
            limitColors(matcher, distinct, static_cast<std::size_t>(colorLimit), matched);
        }
    }
    std::vector<threadIndex>& rows = stitched.Rows;
    rows.resize(distinct.Of.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = distinct.Of[i] == bareColor ? noThread : matched[distinct.Of[i]];
    }
    if (options.Cleanup) {
        std::vector<stitchColor> colors(rows.size());
        for (std::size_t i = 0; i < colors.size(); ++i) {
            if (distinct.Of[i] != bareColor) {
                colors[i] = distinct.Colors[distinct.Of[i]];
            }
        }
        absorbIsolated(matcher, colors, rows, picture->Width, absorbLimit(options.Match));
        absorbConfetti(matcher, colors, rows, picture->Width, absorbLimit(options.Match));
        mergeRare(matcher, colors, rows, rareMinimum);
    }
    std::vector<bool> used(matcher.size(), false);
    for (const threadIndex k : rows) {
        if (k != noThread) {
            used[k] = true;
        }
    }
    for (std::size_t k = 0; k < used.size(); ++k) {
        if (used[k]) {
            stitched.Listed.push_back(static_cast<threadIndex>(k));
        }
    }
    return stitched;
} catch (const std::bad_alloc&) {
    return fail("image: not enough memory for the chart", ErrorCode::TooLarge);
}

}  // namespace backend
