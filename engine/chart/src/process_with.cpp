// The conversion with options: the basic chart unless the options ask for more.
//
// Perceptual matching averages each stitch's whole footprint in linear light and matches the
// mean, as 8-bit sRGB, by CIEDE2000; the colour limit then keeps the threads that leave the chart
// closest in the same difference, and clean-up absorbs confetti and merges threads of a few
// stitches. A chart of a photo has far fewer distinct 8-bit colours than stitches (a 200 x 300
// chart a few thousand), so each colour is converted, matched and weighed once.
#include <algorithm>
#include <new>
#include <system_error>

#include "chart/cleanup.hpp"
#include "chart/processor.hpp"
#include "chart_decode.hpp"
#include "colour/thread_match.hpp"
#include "core/parallel.hpp"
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

// The stitches' colours, each distinct colour once and in ascending order of its 24-bit RGB
// value, with how many stitches have it and which colour each stitch has.
struct distinctColors {
    std::vector<stitchColor> Colors;
    std::vector<std::int64_t> Counts;
    std::vector<std::uint32_t> Of;  // per stitch, an index into Colors
};

distinctColors distinctColorsOf(const SampledPicture& picture) {
    const std::size_t count = picture.RGB.size() / 3;
    std::vector<std::uint64_t> keyed(count);  // RGB value above, stitch index below
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* px = &picture.RGB[3 * i];
        const std::uint64_t key = std::uint64_t{px[0]} << 16 | std::uint64_t{px[1]} << 8 | px[2];
        keyed[i] = key << 32 | i;
    }
    std::sort(keyed.begin(), keyed.end());
    distinctColors distinct;
    distinct.Of.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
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

ProcessedImage chartOf(const SampledPicture& picture, const threadMatcher& matcher,
                       std::span<const std::uint16_t> rows) {
    ProcessedImage chart;
    chart.Width = picture.Width;
    chart.Height = picture.Height;
    chart.Pixels.resize(static_cast<std::size_t>(chart.Height));
    std::vector<bool> used(matcher.size(), false);
    for (std::int64_t y = 0; y < chart.Height; ++y) {
        auto& row = chart.Pixels[static_cast<std::size_t>(y)];
        row.reserve(static_cast<std::size_t>(chart.Width));
        for (std::int64_t x = 0; x < chart.Width; ++x) {
            const std::uint16_t k = rows[static_cast<std::size_t>(y * chart.Width + x)];
            row.emplace_back(matcher.thread(k).Hex);
            used[k] = true;
        }
    }
    for (std::size_t k = 0; k < used.size(); ++k) {
        if (used[k]) {
            chart.DMCList.push_back(matcher.thread(k));
        }
    }
    return chart;
}

}  // namespace

Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options) try {
    if (options == ChartOptions{}) {
        return ProcessImage(path, width, colorLimit);
    }
    const bool perceptual = options.Match == Matching::Perceptual;
    auto picture = decodeForChart(path, width, perceptual ? Sampling::Area : Sampling::Centre);
    if (!picture) {
        return std::unexpected(picture.error());
    }
    const threadMatcher matcher(threadsOf(options.Threads), options.Match);
    const distinctColors distinct = distinctColorsOf(*picture);
    // Neighbours in RGB order are near in colour, so each band's previous match is a good hint.
    std::vector<std::uint16_t> matched(distinct.Colors.size());
    inBands(matched.size(), [&](std::size_t first, std::size_t last) {
        std::uint16_t previous = threadMatcher::noHint;
        for (std::size_t i = first; i < last; ++i) {
            matched[i] = previous = matcher.nearest(distinct.Colors[i], previous);
        }
    });

    std::vector<std::int64_t> counts(matcher.size(), 0);
    for (std::size_t i = 0; i < matched.size(); ++i) {
        counts[matched[i]] += distinct.Counts[i];
    }
    std::vector<std::uint16_t> used;
    std::vector<std::int64_t> stitches;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] > 0) {
            used.push_back(static_cast<std::uint16_t>(k));
            stitches.push_back(counts[k]);
        }
    }
    if (colorLimit > 0 && static_cast<std::uint64_t>(colorLimit) < used.size()) {
        const auto kept = chooseKeptThreads(matcher, weigh(distinct, used.size()), used, stitches,
                                            static_cast<std::size_t>(colorLimit));
        // A colour on a kept thread stays: its thread is the nearest of all, so of the kept too.
        inBands(matched.size(), [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                if (!std::binary_search(kept.begin(), kept.end(), matched[i])) {
                    matched[i] = matcher.nearestOf(distinct.Colors[i], kept);
                }
            }
        });
    }
    std::vector<std::uint16_t> rows(distinct.Of.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = matched[distinct.Of[i]];
    }
    if (options.Cleanup) {
        std::vector<stitchColor> colors(rows.size());
        for (std::size_t i = 0; i < colors.size(); ++i) {
            colors[i] = distinct.Colors[distinct.Of[i]];
        }
        absorbIsolated(matcher, colors, rows, picture->Width, absorbLimit(options.Match));
        absorbConfetti(matcher, colors, rows, picture->Width, absorbLimit(options.Match));
        mergeRare(matcher, colors, rows, rareMinimum);
    }
    return chartOf(*picture, matcher, rows);
} catch (const std::bad_alloc&) {
    return fail("image: not enough memory for the chart");
} catch (const std::system_error& e) {
    return fail(std::string("image: cannot start the conversion workers: ") + e.what());
}

}  // namespace backend
