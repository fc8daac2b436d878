#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string_view>

#include "chart/cleanup.hpp"
#include "colour/blend.hpp"
#include "colour/dmc_full.hpp"
#include "colour/thread_match.hpp"
#include "decode/decode.hpp"
#include "pictures.hpp"
#include "stitch_chart.hpp"
#include "thread_reduce.hpp"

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

backend::Lab labOfThread(const threadMatcher& m, std::size_t row) {
    const auto& t = m.thread(row);
    return backend::labFromRGB(t.R, t.G, t.B);
}

std::size_t rowOf(const threadMatcher& m, std::string_view id) {
    for (std::size_t row = 0; row < m.threadCount(); ++row) {
        if (m.thread(row).ID == id) {
            return row;
        }
    }
    ADD_FAILURE() << "no thread " << id;
    return 0;
}

// The blends are every pair of threads at most blendPairLimit apart, each once, after the
// threads; no pair further apart is a blend, so no stitch can ever take one.
TEST(Blend, TheCandidatesAreTheThreadsThenEveryNeighbouringPairOnce) {
    const threadMatcher& m = blendsOfTheFullRange();
    const std::size_t n = backend::fullPaletteSize;
    ASSERT_EQ(m.threadCount(), n);
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool near =
                backend::ciede2000(labOfThread(m, i), labOfThread(m, j)) <= backend::blendPairLimit;
            const threadIndex k = m.blendOf(i, j);
            ASSERT_EQ(k != threadMatcher::noHint, near) << i << " " << j;
            ASSERT_EQ(m.blendOf(j, i), k);
            if (near) {
                // In order of the first thread, then the second.
                ASSERT_EQ(k, n + pairs) << i << " " << j;
                ASSERT_EQ(m.strands(k), (backend::strandPair{static_cast<std::uint16_t>(i),
                                                             static_cast<std::uint16_t>(j)}));
                ++pairs;
            }
        }
        ASSERT_EQ(m.blendOf(i, i), threadMatcher::noHint);
    }
    ASSERT_EQ(m.size(), n + pairs);
    // About one pair in seven of the range: neighbouring shades.
    EXPECT_GT(pairs, 10'000u);
    EXPECT_LT(pairs, 25'000u);
    EXPECT_EQ(m.strands(5), (backend::strandPair{5, 5}));
    const auto pair = m.strands(static_cast<threadIndex>(n + 1000));
    const auto& a = m.thread(pair.First);
    const auto& b = m.thread(pair.Second);
    EXPECT_EQ(m.color(static_cast<threadIndex>(n + 1000)),
              backend::blendColor({a.R, a.G, a.B}, {b.R, b.G, b.B}));
    // Navy and white mix to a fine mid blue from afar, and to a tweed up close: never a blend.
    EXPECT_EQ(m.blendOf(rowOf(m, "158"), rowOf(m, "3865")), threadMatcher::noHint);
    const std::vector<threadIndex> farApart{static_cast<threadIndex>(rowOf(m, "158")),
                                            static_cast<threadIndex>(rowOf(m, "3865"))};
    EXPECT_EQ(m.withBlendsOf(farApart), farApart);
}

// What a stitch takes where a blend is on offer: a colour exactly between two neighbouring shades
// takes their blend; a colour a single thread comes within the margin of takes the thread. Over
// the mixes of many blends of the whole range, each is taken as a blend exactly when no single
// thread of the range lies within blendMargin of it.
TEST(Blend, ABlendIsTakenOnlyWhereItBeatsEverySingleThreadByTheMargin) {
    const threadMatcher& m = blendsOfTheFullRange();
    struct pairCase {
        const char* First;
        const char* Second;
    };
    // Two violets, two blue greys, two dark blues, all between 12 and 17 apart, whose mix no
    // thread of the range comes within 4 of.
    for (const pairCase& c :
         {pairCase{"155", "3042"}, pairCase{"160", "452"}, pairCase{"158", "820"}}) {
        const std::size_t a = rowOf(m, c.First), b = rowOf(m, c.Second);
        const threadIndex blend = m.blendOf(a, b);
        ASSERT_NE(blend, threadMatcher::noHint) << c.First << " + " << c.Second;
        const rgb8 mix = m.color(blend);
        const stitchColor between = backend::stitchColorOf(mix.R, mix.G, mix.B);
        const std::vector<threadIndex> two{static_cast<threadIndex>(a),
                                           static_cast<threadIndex>(b)};
        EXPECT_EQ(m.nearestOf(between, m.withBlendsOf(two)), blend) << c.First;
        // Both threads' own colours take the threads.
        for (const std::size_t row : {a, b}) {
            const auto& t = m.thread(row);
            EXPECT_EQ(m.nearestOf(backend::stitchColorOf(t.R, t.G, t.B), m.withBlendsOf(two)), row);
        }
    }
    std::vector<threadIndex> all(m.size());
    for (threadIndex k = 0; k < m.size(); ++k) {
        all[k] = k;
    }
    int blends = 0, singles = 0;
    for (threadIndex k = static_cast<threadIndex>(m.threadCount()); k < m.size(); k += 53) {
        const rgb8 mix = m.color(k);
        const stitchColor c = backend::stitchColorOf(mix.R, mix.G, mix.B);
        double single = m.difference(c, 0);
        for (threadIndex t = 1; t < m.threadCount(); ++t) {
            single = std::min(single, m.difference(c, t));
        }
        const threadIndex taken = m.nearestOf(c, all);
        if (single <= backend::blendMargin) {
            ASSERT_FALSE(m.strands(taken).blend()) << k << ": a thread lies " << single << " away";
            ASSERT_EQ(m.difference(c, taken), single);
            ++singles;
        } else {
            ASSERT_TRUE(m.strands(taken).blend()) << k << ": the nearest thread is " << single;
            ASSERT_LE(m.difference(c, taken) + backend::blendMargin, single);
            ++blends;
        }
    }
    // Both kinds are well represented.
    EXPECT_GT(blends, 30);
    EXPECT_GT(singles, 30);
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
    for (threadIndex k = 0; k < m.size(); k += 37) {
        some.push_back(k);
    }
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
        threadIndex best = 0, bestOfSome = some.front();
        double bestDifference = m.difference(c, 0);
        for (threadIndex k = 1; k < m.size(); ++k) {
            if (const double d = m.difference(c, k); d < bestDifference) {
                bestDifference = d;
                best = k;
            }
        }
        // nearestOf weighs a blend blendMargin further.
        auto weighed = [&](threadIndex k) {
            return m.difference(c, k) + (m.strands(k).blend() ? backend::blendMargin : 0.0);
        };
        for (const threadIndex k : some) {
            if (weighed(k) < weighed(bestOfSome)) {
                bestOfSome = k;
            }
        }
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

// A flat area of one thread's own colour on the left, and on the right a smooth gradient, without
// grain, between the colours of two neighbouring violets.
void writeFlatAndGradient(const std::string& path) {
    const threadMatcher& m = blendsOfTheFullRange();
    const auto& flat = m.thread(rowOf(m, "160"));
    const auto& from = m.thread(rowOf(m, "155"));
    const auto& to = m.thread(rowOf(m, "3042"));
    const std::uint32_t width = 90, height = 60;
    testpics::PngImage png;
    png.Width = width;
    png.Height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (x < width / 2) {
                png.Samples.insert(png.Samples.end(), {flat.R, flat.G, flat.B});
                continue;
            }
            const double u = (x - width / 2) / double(width / 2 - 1);
            for (const auto& [a, b] :
                 {std::pair{from.R, to.R}, std::pair{from.G, to.G}, std::pair{from.B, to.B}}) {
                png.Samples.push_back(static_cast<std::uint16_t>(std::lround((1 - u) * a + u * b)));
            }
        }
    }
    testpics::writePNG(path, png);
}

std::uint64_t digestOf(const std::vector<threadIndex>& rows) {
    std::uint64_t h = 14695981039346656037ull;
    for (const threadIndex k : rows) {
        h = (h ^ k) * 1099511628211ull;
    }
    return h;
}

// Photos made by code, gradients with grain and a flat area beside a gradient, at several limits.
// With blends the limit counts the threads to buy, a blend using two of them; without a limit the
// blends come from the threads the chart without blends uses; every blend joins two neighbouring
// shades; the flat area stays one single thread; a limited chart is never further from the photo
// than without blends, and mostly nearer. The chart without blends is the one it always was (its
// rows' digests were taken before blends knew the limit).
TEST(Blend, TheLimitCountsThreadsToBuyAndBlendsNeverMakeTheChartWorse) {
    testpics::TempDir dir;
    ChartOptions plain{ThreadRange::Full, Matching::Perceptual, false};
    ChartOptions blended = plain;
    blended.Blends = true;
    std::vector<std::string> photos;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        photos.push_back(dir.file("generated" + std::to_string(seed) + ".png"));
        writeGeneratedPicture(photos.back(), seed);
    }
    const std::string flat = dir.file("flat.png");
    writeFlatAndGradient(flat);
    photos.push_back(flat);
    const std::int64_t limits[] = {0, 3, 8, 24};
    const std::uint64_t plainDigests[5][4] = {
        {0xb3949f37465e1e3dull, 0xda58adf457602c76ull, 0xfeaabdecff0e8fbeull,
         0x2a39b19757b76f59ull},
        {0x7bc994702f406048ull, 0x56c65f13a32ae40bull, 0x8f5d8a771eddfcd4ull,
         0xb91c1721ef347c96ull},
        {0x1af6b28e97bf4233ull, 0x3d7224221fb3f8c0ull, 0x9f8f2adc1ac5b68cull,
         0xbc080fe7470be136ull},
        {0x1bc271810f38198cull, 0xa795cfff405c3616ull, 0x155759712025014eull,
         0x8ccf7a81e6a1c324ull},
        {0x9c2bec9023410415ull, 0x9c2bec9023410415ull, 0x9c2bec9023410415ull,
         0x9c2bec9023410415ull},
    };
    int better = 0, limited = 0;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const std::string& photo = photos[p];
        const auto picture = backend::decodeForChart(photo, 60, backend::Sampling::Area);
        ASSERT_TRUE(picture);
        for (std::size_t l = 0; l < std::size(limits); ++l) {
            const std::int64_t limit = limits[l];
            const std::string where = photo + " limit " + std::to_string(limit);
            const auto without = backend::stitchChart(photo, 60, limit, plain);
            const auto with = backend::stitchChart(photo, 60, limit, blended);
            ASSERT_TRUE(without && with);
            EXPECT_EQ(digestOf(without->Rows), plainDigests[p][l]) << where;
            const threadMatcher& m = *with->Matcher;
            std::set<std::size_t> threads, entries(with->Rows.begin(), with->Rows.end());
            for (const std::size_t k : entries) {
                const backend::strandPair pair = m.strands(static_cast<threadIndex>(k));
                threads.insert(pair.First);
                threads.insert(pair.Second);
                EXPECT_LE(
                    backend::ciede2000(labOfThread(m, pair.First), labOfThread(m, pair.Second)),
                    backend::blendPairLimit)
                    << where;
            }
            const std::set<std::size_t> threadsWithout(without->Rows.begin(), without->Rows.end());
            if (limit > 0) {
                EXPECT_LE(threads.size(), static_cast<std::size_t>(limit)) << where;
                const double a = chartDifference(*picture, *without);
                const double b = chartDifference(*picture, *with);
                EXPECT_LE(b, a * (1 + 1e-12)) << where;
                better += b < a;
                ++limited;
            } else {
                EXPECT_TRUE(std::includes(threadsWithout.begin(), threadsWithout.end(),
                                          threads.begin(), threads.end()))
                    << where;
                EXPECT_LE(entries.size(), backend::blendedChartEntries);
            }
            if (photo == flat) {
                // Blends where the shades change, one single thread over the flat half.
                std::set<threadIndex> onFlat;
                std::size_t blendedStitches = 0;
                for (std::int64_t y = 0; y < with->Height; ++y) {
                    for (std::int64_t x = 0; x < with->Width; ++x) {
                        const threadIndex k = with->Rows[y * with->Width + x];
                        if (x < with->Width / 2 - 1) {
                            onFlat.insert(k);
                        }
                        blendedStitches += m.strands(k).blend();
                    }
                }
                ASSERT_EQ(onFlat.size(), 1u) << where;
                EXPECT_FALSE(m.strands(*onFlat.begin()).blend()) << where;
                if (limit == 0 || limit >= 8) {
                    EXPECT_GT(blendedStitches, 0u) << where;
                }
            }
        }
    }
    // Blends are not only never worse: on most of these pictures they are better.
    EXPECT_GE(better, limited * 2 / 3);
}

// Clean-up treats a blend as any entry: a field of a blend absorbs a stray thread, a stray blend
// in a field of a thread joins the thread, and a blend of a few stitches merges into the nearest
// entry that stays.
TEST(Blend, CleanupTreatsABlendAsAnyEntry) {
    const threadMatcher& m = backend::fullRangeWithBlends();
    const std::size_t a = rowOf(m, "155"), b = rowOf(m, "3042");
    const threadIndex blend = m.blendOf(a, b);
    ASSERT_NE(blend, threadMatcher::noHint);
    auto colourOf = [&](threadIndex k) {
        const rgb8 c = m.color(k);
        return backend::stitchColorOf(c.R, c.G, c.B);
    };
    for (const auto& [field, stray] : {std::pair{blend, static_cast<threadIndex>(a)},
                                       std::pair{static_cast<threadIndex>(a), blend}}) {
        std::vector<threadIndex> rows(25, field);
        rows[12] = stray;
        // The stray stitch's own colour lies between the two: the field costs it little.
        std::vector<stitchColor> colours(25, colourOf(field));
        const rgb8 between = backend::blendColor(m.color(field), m.color(stray));
        colours[12] = backend::stitchColorOf(between.R, between.G, between.B);
        EXPECT_EQ(backend::absorbIsolated(m, colours, rows, 5,
                                          backend::absorbLimit(Matching::Perceptual)),
                  1);
        EXPECT_EQ(rows[12], field);
    }
    std::vector<threadIndex> rows;
    std::vector<stitchColor> colours;
    for (const auto& [k, count] :
         {std::pair{static_cast<threadIndex>(a), 20}, std::pair{static_cast<threadIndex>(b), 20},
          std::pair{blend, 3}}) {
        rows.insert(rows.end(), count, k);
        colours.insert(colours.end(), count, colourOf(k));
    }
    EXPECT_EQ(backend::mergeRare(m, colours, rows, 10), 3);
    const std::set<threadIndex> left(rows.begin(), rows.end());
    EXPECT_EQ(left,
              (std::set<threadIndex>{static_cast<threadIndex>(a), static_cast<threadIndex>(b)}));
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
