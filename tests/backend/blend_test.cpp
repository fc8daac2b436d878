/*
 * Checks blends of two threads from the single mix up to whole charts. Hand-worked mixes come
 * first, then the numbering of the candidates, in which the threads precede their pairs. The
 * matcher's fast search is next held against a scan of the full candidate list, with and without a
 * starting hint. Last, charts are stitched from generated pictures with and without blends, and
 * their summed colour differences compared. The matcher tests share one matcher, and the random
 * engines have fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "colour/blend.hpp"
#include "colour/dmc_full.hpp"
#include "colour/thread_match.hpp"
#include "decode/decode.hpp"
#include "pictures.hpp"
#include "stitch_chart.hpp"

#include "chart_decode.hpp"

namespace {

using backend::ChartOptions;
using backend::Matching;
using backend::rgb8;
using backend::stitchColor;
using backend::threadIndex;
using backend::threadMatcher;
using backend::ThreadRange;

// Worked by hand through the sRGB curve: each component to linear light, the mean, and back.
// Black and white mix to 0.5 linear, which is 187.5 in sRGB, not the 127.5 of a plain average.
TEST(Blend, MixesTheTwoStrandsInLinearLight) {
    struct row {
        rgb8 First, Second, Mix;
    };
    const row rows[] = {
        {{0, 0, 0}, {255, 255, 255}, {188, 188, 188}},
        {{255, 0, 0}, {0, 0, 255}, {188, 0, 188}},
        // 100 -> 0.12744, 200 -> 0.57758: mean 0.35251 -> 160; 150 -> 0.30499, 100: 0.21622
        // -> 128; 200, 50 -> 0.03190: 0.30474 -> 150.
        {{100, 150, 200}, {200, 100, 50}, {160, 128, 150}},
    };
    // Both orders are tried because a pair is listed only once among the candidates, so its colour
    // must not depend on which strand comes first.
    for (const row& r : rows) {
        EXPECT_EQ(backend::blendColor(r.First, r.Second), r.Mix);
        EXPECT_EQ(backend::blendColor(r.Second, r.First), r.Mix);
    }
}

// Built at the first call and kept, so the tests that use it lay out the many pairs only once.
const threadMatcher& blendsOfTheFullRange() {
    static const threadMatcher matcher(backend::dmcFullPalette, Matching::Perceptual, true);
    return matcher;
}

TEST(Blend, TheCandidatesAreTheThreadsThenEveryPairOnce) {
    const threadMatcher& m = blendsOfTheFullRange();
    const std::size_t n = backend::fullPaletteSize;
    ASSERT_EQ(m.threadCount(), n);
    // n threads and n(n - 1)/2 pairs: four threads would give 4 + 6 = 10 candidates, with index 4
    // the pair (0, 1) and index 9 the pair (2, 3). A plain thread is reported as a pair of itself.
    ASSERT_EQ(m.size(), n + n * (n - 1) / 2);
    EXPECT_EQ(m.strands(5), (backend::strandPair{5, 5}));
    EXPECT_EQ(m.strands(static_cast<threadIndex>(n)), (backend::strandPair{0, 1}));
    EXPECT_EQ(m.strands(static_cast<threadIndex>(m.size() - 1)),
              (backend::strandPair{static_cast<std::uint16_t>(n - 2),
                                   static_cast<std::uint16_t>(n - 1)}));
    // An index well inside the pairs, where an error in turning an index into its two strands
    // would show as a colour that differs from their mix.
    const auto pair = m.strands(static_cast<threadIndex>(n + 1000));
    const auto& a = m.thread(pair.First);
    const auto& b = m.thread(pair.Second);
    EXPECT_EQ(m.color(static_cast<threadIndex>(n + 1000)),
              backend::blendColor({a.R, a.G, a.B}, {b.R, b.G, b.B}));
}

// A stitch of exactly a blend's colour takes that blend, unless an earlier candidate shows the
// very same colour (the tie goes to it, a thread before any blend).
TEST(Blend, AStitchOfABlendsColourTakesThatBlend) {
    const threadMatcher& m = blendsOfTheFullRange();
    std::mt19937 random(19);
    // Starts at the thread count, so only blends are drawn, and ends at the last index because the
    // distribution includes both bounds.
    std::uniform_int_distribution<threadIndex> blend(static_cast<threadIndex>(m.threadCount()),
                                                     static_cast<threadIndex>(m.size() - 1));
    int taken = 0;
    for (int i = 0; i < 300; ++i) {
        const threadIndex k = blend(random);
        const rgb8 mix = m.color(k);
        const threadIndex found = m.nearest(backend::stitchColorOf(mix.R, mix.G, mix.B));
        // The drawn blend itself is at difference zero, so whatever is found must show the same
        // colour. Ties go to the lowest index, hence `found` may be below `k` but not above it.
        ASSERT_EQ(m.color(found), mix) << k;
        ASSERT_LE(found, k);
        if (found == k) {
            ++taken;
        } else {
            // An earlier winner must be a different pair or a thread; the same pair at two indices
            // would mean the candidates hold a duplicate.
            EXPECT_FALSE(m.strands(found).blend() && m.strands(found) == m.strands(k));
        }
    }
    // At most 49 of the 300 draws may lose to an earlier candidate of the same colour. Without
    // this floor the test could pass with hardly any blend returned as itself.
    EXPECT_GT(taken, 250);
}

// Random colours, and colours a few steps from a candidate's, where the nearest candidates lie
// closest together and the search's bounds are at their tightest.
TEST(Blend, TheSearchFindsWhatAFullScanOfThreadsAndPairsFinds) {
    const threadMatcher& m = blendsOfTheFullRange();
    std::mt19937 random(23);
    std::uniform_int_distribution<int> byte(0, 255), step(-3, 3);
    std::uniform_int_distribution<threadIndex> any(0, static_cast<threadIndex>(m.size() - 1));
    std::vector<threadIndex> some;
    // A sparse subset in ascending order, for `nearestOf`. It holds plain threads as well as
    // pairs.
    for (threadIndex k = 0; k < m.size(); k += 37) {
        some.push_back(k);
    }
    // The sum is an int and is clamped before it is narrowed: 254 + 3 gives 255, where a byte
    // would wrap to 1.
    auto near = [&](std::uint8_t value) {
        return static_cast<std::uint8_t>(std::clamp(value + step(random), 0, 255));
    };
    std::vector<stitchColor> colors;
    for (int i = 0; i < 120; ++i) {
        colors.push_back(backend::stitchColorOf(byte(random), byte(random), byte(random)));
    }
    for (int i = 0; i < 80; ++i) {
        const rgb8 c = m.color(any(random));
        colors.push_back(backend::stitchColorOf(near(c.R), near(c.G), near(c.B)));
    }
    threadIndex previous = threadMatcher::noHint;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const stitchColor& c = colors[i];
        // The reference scan replaces its best only on a strictly smaller difference, so the
        // earliest of equal candidates wins, the same tie rule the search must follow.
        threadIndex best = 0, bestOfSome = some.front();
        double bestDifference = m.difference(c, 0);
        for (threadIndex k = 1; k < m.size(); ++k) {
            if (const double d = m.difference(c, k); d < bestDifference) {
                bestDifference = d;
                best = k;
            }
        }
        for (const threadIndex k : some) {
            if (m.difference(c, k) < m.difference(c, bestOfSome)) {
                bestOfSome = k;
            }
        }
        // A hint may only change the speed of the search, not its answer. It is tried with none,
        // with a random candidate that is usually far off, and with the previous colour's result,
        // which is `noHint` in the first round.
        ASSERT_EQ(m.nearest(c), best) << i;
        ASSERT_EQ(m.nearest(c, any(random)), best) << i;
        ASSERT_EQ(m.nearest(c, previous), best) << i;
        ASSERT_EQ(m.nearestOf(c, some), bestOfSome) << i;
        previous = best;
    }
}

// Every chart with blends is matched against one layout of the candidates, kept for the process.
TEST(Blend, TheSharedCandidatesAreTheFullRangeWithBlends) {
    const threadMatcher& shared = backend::fullRangeWithBlends();
    // Compares addresses, not contents: a second call must return the same object instead of
    // building another.
    EXPECT_EQ(&shared, &backend::fullRangeWithBlends());
    const threadMatcher& m = blendsOfTheFullRange();
    ASSERT_EQ(shared.size(), m.size());
    EXPECT_EQ(shared.matching(), Matching::Perceptual);
    for (threadIndex k = 0; k < m.size(); k += 101) {
        ASSERT_EQ(shared.color(k), m.color(k)) << k;
        ASSERT_EQ(shared.strands(k), m.strands(k)) << k;
    }
}

// Photo-like pictures: soft gradients between a few colours, with grain.
void writeGeneratedPicture(const std::string& path, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::normal_distribution<double> grain(0, 6);
    const std::uint32_t width = 90, height = 60;
    std::array<std::array<double, 3>, 4> corners{};
    for (auto& corner : corners) {
        corner = {double(byte(random)), double(byte(random)), double(byte(random))};
    }
    testpics::PngImage png;
    png.Width = width;
    png.Height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Both run from 0 to 1 inclusive, since the divisor is the last index: x = 89 gives u
            // = 1. The four weights below add up to 1, so each corner pixel has its own corner's
            // colour before grain, and the middle is an even mix.
            const double u = x / double(width - 1), v = y / double(height - 1);
            for (int c = 0; c < 3; ++c) {
                const double value = (1 - u) * (1 - v) * corners[0][c] +
                                     u * (1 - v) * corners[1][c] + (1 - u) * v * corners[2][c] +
                                     u * v * corners[3][c];
                // Clamped before the cast, because grain can push a value below 0 or above 255.
                // The cast then drops the fraction.
                png.Samples.push_back(
                    static_cast<std::uint16_t>(std::clamp(value + grain(random), 0.0, 255.0)));
            }
        }
    }
    testpics::writePNG(path, png);
}

// Summed CIEDE2000 from each stitch's colour (as matching sees it) to its candidate's colour.
double chartDifference(const backend::SampledPicture& picture,
                       const backend::stitchedChart& chart) {
    double sum = 0;
    for (std::size_t i = 0; i < chart.Rows.size(); ++i) {
        // `Rows` has one candidate index per stitch, and the picture three bytes per stitch in the
        // same order. The picture must therefore be decoded at the chart's width and with its
        // sampling. Indices are read through the chart's own matcher, since they have meaning only
        // there.
        const std::uint8_t* px = &picture.RGB[3 * i];
        sum +=
            chart.Matcher->difference(backend::stitchColorOf(px[0], px[1], px[2]), chart.Rows[i]);
    }
    return sum;
}

TEST(Blend, ALimitWithBlendsIsNeverWorseThanWithout) {
    testpics::TempDir dir;
    ChartOptions plain{ThreadRange::Full, Matching::Perceptual, false};
    ChartOptions blended = plain;
    blended.Blends = true;
    int better = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::string photo = dir.file("generated" + std::to_string(seed) + ".png");
        writeGeneratedPicture(photo, seed);
        // Decoded once per photo at the same 60 stitches as the charts, so both sums are measured
        // from the same colours.
        const auto picture = backend::decodeForChart(photo, 60, backend::Sampling::Area);
        ASSERT_TRUE(picture);
        for (const std::int64_t limit : {3, 8, 24}) {
            const auto without = backend::stitchChart(photo, 60, limit, plain);
            const auto with = backend::stitchChart(photo, 60, limit, blended);
            ASSERT_TRUE(without && with);
            // Counts distinct candidates, so a blend takes one place of the limit although it uses
            // two threads.
            std::set<threadIndex> entries(with->Rows.begin(), with->Rows.end());
            EXPECT_LE(entries.size(), static_cast<std::size_t>(limit));
            const double a = chartDifference(*picture, *without);
            const double b = chartDifference(*picture, *with);
            // The tiny relative margin absorbs rounding in the sums when both charts are equally
            // good.
            EXPECT_LE(b, a * (1 + 1e-12)) << "seed " << seed << " limit " << limit;
            better += b < a;
        }
    }
    // Blends are not only never worse: on most of these pictures they are better.
    EXPECT_GE(better, 6);
}

TEST(Blend, OnlyWithTheFullRangeAndPerceptualMatching) {
    testpics::TempDir dir;
    const std::string photo = dir.file("generated.png");
    writeGeneratedPicture(photo, 1);
    // Each set of options breaks just one of the two conditions, so both checks are exercised
    // separately.
    for (const ChartOptions options :
         {ChartOptions{ThreadRange::Basic, Matching::Perceptual, false, true},
          ChartOptions{ThreadRange::Full, Matching::RGB, false, true}}) {
        const auto chart = backend::stitchChart(photo, 20, 0, options);
        ASSERT_FALSE(chart);
        EXPECT_EQ(chart.error().Message,
                  "image: blends need the full range of threads and perceptual matching");
    }
}

}  // namespace
