// The conversion with options: the basic chart unless the options ask for more.
//
// Perceptual matching averages each stitch's whole footprint in linear light and matches the
// mean by CIEDE2000; the colour limit then keeps the threads that leave the chart closest in the
// same difference, and clean-up absorbs confetti and merges threads of a few stitches.
#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

#include "chart_decode.hpp"
#include "cleanup.hpp"
#include "processor.hpp"
#include "thread_match.hpp"
#include "thread_reduce.hpp"

namespace backend {

namespace {

constexpr int workerCount = 8;
// Threads with fewer stitches than this are merged away by clean-up.
constexpr std::int64_t rareMinimum = 10;
// The most differences the colour limit's search works out (candidates x colours).
constexpr std::size_t reductionBudget = 3'000'000;

// Runs work(first, last) over the stitches in eight bands, and waits for all of them.
template <class Work>
void inBands(std::size_t count, Work work) {
    const std::size_t band = (count + workerCount - 1) / workerCount;
    std::vector<std::jthread> workers;
    for (int i = 0; i < workerCount; ++i) {
        const std::size_t first = std::min(count, i * band);
        const std::size_t last = std::min(count, first + band);
        workers.emplace_back([&work, first, last] { work(first, last); });
    }
}

std::vector<stitchColor> stitchColors(const SampledPicture& picture) {
    const std::size_t count = picture.RGB.size() / 3;
    std::vector<stitchColor> colors(count);
    inBands(count, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const std::uint8_t* px = &picture.RGB[3 * i];
            colors[i].R = px[0];
            colors[i].G = px[1];
            colors[i].B = px[2];
            colors[i].Perceived = picture.Linear.empty() ? labFromRGB(px[0], px[1], px[2])
                                                         : labFromLinear(picture.Linear[3 * i],
                                                                         picture.Linear[3 * i + 1],
                                                                         picture.Linear[3 * i + 2]);
        }
    });
    return colors;
}

// The stitch colours grouped by their 8-bit value, or by coarser steps when there are too many
// groups for the search to weigh; a group counts with its stitches and its mean colour.
weightedColors weigh(std::span<const stitchColor> colors, std::size_t candidates) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed(colors.size());
    for (int shift = 0;; ++shift) {
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const stitchColor& c = colors[i];
            keyed[i] = {std::uint32_t{c.R} >> shift << 16 | std::uint32_t{c.G} >> shift << 8 |
                            std::uint32_t{c.B} >> shift,
                        static_cast<std::uint32_t>(i)};
        }
        std::sort(keyed.begin(), keyed.end());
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
        double r = 0, g = 0, b = 0, l = 0, a = 0, bb = 0;
        for (; end < keyed.size() && keyed[end].first == keyed[i].first; ++end) {
            const stitchColor& c = colors[keyed[end].second];
            r += c.R;
            g += c.G;
            b += c.B;
            l += c.Perceived.L;
            a += c.Perceived.a;
            bb += c.Perceived.b;
        }
        const double n = static_cast<double>(end - i);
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
    const std::vector<stitchColor> colors = stitchColors(*picture);
    std::vector<std::uint16_t> rows(colors.size());
    inBands(colors.size(), [&](std::size_t first, std::size_t last) {
        std::uint16_t previous = threadMatcher::noHint;
        for (std::size_t i = first; i < last; ++i) {
            rows[i] = previous = matcher.nearest(colors[i], previous);
        }
    });

    std::vector<std::int64_t> counts(matcher.size(), 0);
    for (const std::uint16_t r : rows) {
        ++counts[r];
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
        const auto kept = chooseKeptThreads(matcher, weigh(colors, used.size()), used, stitches,
                                            static_cast<std::size_t>(colorLimit));
        // A stitch on a kept thread stays: its thread is the nearest of all, so of the kept too.
        inBands(rows.size(), [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                if (!std::binary_search(kept.begin(), kept.end(), rows[i])) {
                    rows[i] = matcher.nearestOf(colors[i], kept);
                }
            }
        });
    }
    if (options.Cleanup) {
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
