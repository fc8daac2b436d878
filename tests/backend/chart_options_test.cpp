/*
 * Checks how picture colours become threads, from single colours up to whole charts. The lower
 * tests feed hand-made or seeded colours to the thread matcher, to the choice of which threads to
 * keep and to the cleanup passes, and compare the results with brute force or with a simpler rule.
 * The upper tests write small PNG files and run ProcessImageWith over the options. Throughout,
 * Rows holds one thread index per stitch and Colors the stitch's own colour at the same position,
 * and the cleanup passes change Rows in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "chart/cleanup.hpp"
#include "colour/dmc_full.hpp"
#include "colour/thread_match.hpp"
#include "export/text_chart.hpp"
#include "pictures.hpp"
#include "thread_reduce.hpp"

namespace {

using backend::ChartOptions;
using backend::Matching;
using backend::stitchColor;
using backend::threadMatcher;
using backend::ThreadRange;

constexpr ChartOptions fullPerceptual{ThreadRange::Full, Matching::Perceptual, false};

// The reference the pruned search is measured against. The strict comparison keeps the earlier
// candidate on a tie, so with candidates in ascending order the lowest index wins, and the fast
// search has to settle ties the same way. The list must not be empty, as its first entry is the
// starting point.
backend::threadIndex bruteNearest(const threadMatcher& m, const stitchColor& c,
                                  const std::vector<backend::threadIndex>& candidates) {
    backend::threadIndex best = candidates.front();
    double bestDifference = m.difference(c, best);
    for (const backend::threadIndex k : candidates) {
        const double d = m.difference(c, k);
        if (d < bestDifference) {
            bestDifference = d;
            best = k;
        }
    }
    return best;
}

TEST(ThreadMatcher, ThePrunedSearchFindsWhatTryingEveryThreadFinds) {
    // A fixed seed makes the generator repeat its sequence, so a failure can be run again; the
    // index printed with it tells which of the 3000 colours it was.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const auto range : {ThreadRange::Basic, ThreadRange::Full}) {
        for (const auto match : {Matching::RGB, Matching::Perceptual}) {
            const threadMatcher m(backend::threadsOf(range), match);
            std::vector<backend::threadIndex> all(m.size()), some;
            for (std::size_t k = 0; k < m.size(); ++k) {
                all[k] = static_cast<backend::threadIndex>(k);
                // The subset takes indices 3, 10, 17 and so on, about a seventh of the range. For
                // most colours the best thread overall is then missing, and nearestOf has to find
                // the best of those left.
                if (k % 7 == 3) {
                    some.push_back(static_cast<backend::threadIndex>(k));
                }
            }
            std::uniform_int_distribution<std::size_t> thread(0, m.size() - 1);
            for (int i = 0; i < 3000; ++i) {
                const auto c = backend::stitchColorOf(byte(random), byte(random), byte(random));
                const backend::threadIndex nearest = bruteNearest(m, c, all);
                ASSERT_EQ(m.nearest(c), nearest) << i;
                // A hint, near or far, only changes where the search starts.
                const auto hint = static_cast<backend::threadIndex>(thread(random));
                // The hint is a random thread, so it is usually a poor one. A search that trusted
                // it too far, or that let it win a tie, would differ from the brute-force answer
                // here.
                ASSERT_EQ(m.nearest(c, hint), nearest) << i << " hint " << hint;
                ASSERT_EQ(m.nearestOf(c, some), bruteNearest(m, c, some)) << i;
            }
            // Every thread's own colour finds that thread.
            for (std::size_t k = 0; k < m.size(); ++k) {
                const auto& t = m.thread(k);
                // This holds only while no two threads of a range share a colour, since the
                // matcher can return just one index for a given colour. Adding such a thread to a
                // palette would fail here.
                EXPECT_EQ(m.nearest(backend::stitchColorOf(t.R, t.G, t.B)), k) << t.ID;
            }
        }
    }
    // RGB matching over the basic range is the basic rule, ties included.
    const threadMatcher basic(backend::dmcPalette, Matching::RGB);
    EXPECT_EQ(basic.thread(basic.nearest(backend::stitchColorOf(220, 220, 220))).ID, "762");
    EXPECT_EQ(basic.thread(basic.nearest(backend::stitchColorOf(255, 0, 0))).ID, "606");
}

// Photo-like stitch colours: a few smooth gradients with noise.
std::vector<stitchColor> generatedStitches(unsigned seed, std::size_t count) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 12);
    std::uniform_real_distribution<double> unit(0, 1);
    // Five random base colours stand in for the objects of a photo; each stitch below is a
    // brighter or darker, noisy version of one of them.
    std::vector<std::array<double, 3>> centres(5);
    for (auto& c : centres) {
        c = {unit(random) * 255, unit(random) * 255, unit(random) * 255};
    }
    std::vector<stitchColor> stitches;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& c = centres[random() % centres.size()];
        const double t = unit(random);
        auto channel = [&](double v) {
            // One t serves all three channels, so it scales the brightness by 0.6 to 1.2 and
            // roughly keeps the hue, while the noise is drawn for each channel. With v = 200 and t
            // = 0.5 the value lies around 180. With v = 250 and t = 0.9 it would be about 285, so
            // the clamp is needed before the cast: converting an out-of-range double to a byte is
            // undefined.
            return static_cast<std::uint8_t>(
                std::clamp(v * (0.6 + 0.6 * t) + noise(random), 0.0, 255.0));
        };
        stitches.push_back(backend::stitchColorOf(channel(c[0]), channel(c[1]), channel(c[2])));
    }
    return stitches;
}

// Keeping the most frequent threads is the obvious simple rule, so it serves as the baseline: over
// the same colours, the chosen set may not have a larger keptTotal than that one.
TEST(ThreadReduction, NeverWorseThanKeepingTheMostFrequentThreads) {
    for (const auto range : {ThreadRange::Basic, ThreadRange::Full}) {
        const threadMatcher m(backend::threadsOf(range), Matching::Perceptual);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const auto stitches = generatedStitches(seed, 3000);
            backend::weightedColors colors;
            std::vector<std::int64_t> counts(m.size(), 0);
            for (const auto& s : stitches) {
                // Every stitch is entered as a colour of weight 1, with equal colours left
                // unmerged, so the weights add up to the number of stitches.
                colors.Colors.push_back(s);
                colors.Weights.push_back(1);
                ++counts[m.nearest(s)];
            }
            std::vector<backend::threadIndex> used;
            std::vector<std::int64_t> held;
            // `used` and `held` are parallel lists: held[i] is the number of stitches nearest to
            // thread used[i]. Walking the counts in order leaves `used` ascending and without
            // threads that have no stitches.
            for (std::size_t k = 0; k < counts.size(); ++k) {
                if (counts[k] > 0) {
                    used.push_back(static_cast<backend::threadIndex>(k));
                    held.push_back(counts[k]);
                }
            }
            for (const std::size_t keep : {2u, 5u, 12u, 24u}) {
                const auto kept = backend::chooseKeptThreads(m, colors, used, held, keep);
                // Asking for more threads than the picture uses gives all the used ones and no
                // fillers, hence the minimum of the two.
                ASSERT_EQ(kept.size(), std::min(keep, used.size()));
                ASSERT_TRUE(std::is_sorted(kept.begin(), kept.end()));
                std::vector<std::size_t> order(used.size());
                std::iota(order.begin(), order.end(), std::size_t{0});
                // Positions are sorted instead of the threads, so that `used` and `held` stay
                // matched. The stable sort leaves equally frequent threads in index order, which
                // makes the baseline the same on every run.
                std::stable_sort(order.begin(), order.end(),
                                 [&](std::size_t a, std::size_t b) { return held[a] > held[b]; });
                std::vector<backend::threadIndex> frequent;
                // The baseline takes as many threads as were really kept, so both totals come from
                // sets of equal size.
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    frequent.push_back(used[order[i]]);
                }
                // The factor leaves room for rounding: when both rules lead to the same quality,
                // sums added up in another order may differ in their last digits.
                EXPECT_LE(backend::keptTotal(m, colors, kept),
                          backend::keptTotal(m, colors, frequent) * (1 + 1e-12))
                    << "seed " << seed << " keep " << keep;
            }
        }
    }
}

// A field of one thread around the middle stitch, as rows and colours.
struct field {
    // Rows and Colors are stored row by row, so the stitch at x, y has the index y * 7 + x, and
    // the hand-written indices in the tests below depend on this width.
    std::int64_t Width = 7;
    std::vector<backend::threadIndex> Rows;
    std::vector<stitchColor> Colors;
};

field fieldOf(const threadMatcher& m, backend::threadIndex around, backend::threadIndex middle,
              stitchColor middleColor) {
    field f;
    const auto& t = m.thread(around);
    f.Rows.assign(49, around);
    f.Colors.assign(49, backend::stitchColorOf(t.R, t.G, t.B));
    // Index 24 is 3 * 7 + 3, the centre of the 7 × 7 field, with a full ring of eight neighbours.
    // Its thread and its colour are given separately, so a test can set a stitch whose colour does
    // not match the thread it carries.
    f.Rows[24] = middle;
    f.Colors[24] = middleColor;
    return f;
}

TEST(Cleanup, AnIsolatedStitchIsAbsorbedAndALineStays) {
    const threadMatcher m(backend::dmcFullPalette, Matching::Perceptual);
    // The threads are looked up by colour instead of by number, so the tests do not depend on
    // where a thread stands in the palette.
    const backend::threadIndex grey = m.nearest(backend::stitchColorOf(128, 128, 128));
    const backend::threadIndex lighter = m.nearest(backend::stitchColorOf(150, 150, 150));
    const backend::threadIndex red = m.nearest(backend::stitchColorOf(220, 20, 30));
    const double limit = backend::absorbLimit(Matching::Perceptual);
    // If both greys matched the same thread, the field would contain no odd stitch and the checks
    // below would say nothing about absorbing.
    ASSERT_NE(grey, lighter);

    // A slightly lighter stitch in a grey field: absorbed at little cost.
    const auto& l = m.thread(lighter);
    field near = fieldOf(m, grey, lighter, backend::stitchColorOf(l.R, l.G, l.B));
    EXPECT_EQ(backend::isolatedStitches(near.Rows, near.Width), 1);
    // The return value is the number of stitches changed. The count of isolated stitches before
    // and after shows that the same stitch was found, changed and then no longer isolated.
    EXPECT_EQ(backend::absorbIsolated(m, near.Colors, near.Rows, near.Width, limit), 1);
    EXPECT_EQ(near.Rows[24], grey);
    EXPECT_EQ(backend::isolatedStitches(near.Rows, near.Width), 0);

    // A red stitch in the grey field is a detail, not noise: it stays.
    const auto& r = m.thread(red);
    field detail = fieldOf(m, grey, red, backend::stitchColorOf(r.R, r.G, r.B));
    // The surroundings are the same as before and only the colour differs, so it is the cost limit
    // that decides here and not the shape.
    EXPECT_EQ(backend::absorbIsolated(m, detail.Colors, detail.Rows, detail.Width, limit), 0);
    EXPECT_EQ(detail.Rows[24], red);

    // A line one stitch wide of the lighter thread across the field: every stitch has two like
    // neighbours, so none is isolated and the line stays whole, even at no cost limit.
    field line = fieldOf(m, grey, lighter, backend::stitchColorOf(l.R, l.G, l.B));
    // Row 3 covers the indices 21 to 27, including the centre that fieldOf has already set to the
    // lighter thread.
    for (std::int64_t x = 0; x < 7; ++x) {
        line.Rows[static_cast<std::size_t>(3 * 7 + x)] = lighter;
        line.Colors[static_cast<std::size_t>(3 * 7 + x)] = backend::stitchColorOf(l.R, l.G, l.B);
    }
    const auto before = line.Rows;
    // A limit of 1e9 rules out cost as a reason for leaving a stitch alone, so a result of 0 shows
    // that the line was spared for its shape.
    EXPECT_EQ(backend::absorbIsolated(m, line.Colors, line.Rows, line.Width, 1e9), 0);
    EXPECT_EQ(line.Rows, before);

    // A diagonal pair: each has one like neighbour, so neither is isolated.
    field pair = fieldOf(m, grey, lighter, backend::stitchColorOf(l.R, l.G, l.B));
    // Index 16 is x 2, y 2, which touches the centre at x 3, y 3 only by a corner. Diagonal
    // contact therefore counts as company; with only the four side neighbours, both stitches would
    // be isolated.
    pair.Rows[16] = lighter;
    EXPECT_EQ(backend::isolatedStitches(pair.Rows, pair.Width), 0);
    EXPECT_EQ(backend::absorbIsolated(m, pair.Colors, pair.Rows, pair.Width, 1e9), 0);
}

TEST(Cleanup, ConfettiAmongMixedNeighboursJoinsTheCheapestOfThem) {
    const threadMatcher m(backend::dmcFullPalette, Matching::Perceptual);
    const auto colorOf = [&](backend::threadIndex k) {
        const auto& t = m.thread(k);
        return backend::stitchColorOf(t.R, t.G, t.B);
    };
    const backend::threadIndex grey = m.nearest(backend::stitchColorOf(128, 128, 128));
    const backend::threadIndex lighter = m.nearest(backend::stitchColorOf(150, 150, 150));
    const backend::threadIndex darker = m.nearest(backend::stitchColorOf(100, 100, 100));
    const backend::threadIndex red = m.nearest(backend::stitchColorOf(220, 20, 30));
    const double limit = backend::absorbLimit(Matching::Perceptual);
    // The middle stitch's own colour lies between grey and the lighter thread, nearer the latter.
    field mixed = fieldOf(m, darker, grey, backend::stitchColorOf(141, 141, 141));
    mixed.Rows[32] = lighter;  // after the middle stitch, which it keeps company once joined
    mixed.Colors[32] = colorOf(lighter);
    mixed.Rows[30] = red;
    mixed.Colors[30] = colorOf(red);
    // The centre sees darker, lighter and red stitches, and the two at its lower corners see the
    // grey centre among the darker ones. No odd stitch has neighbours of a single thread, and
    // absorbIsolated leaves all three alone; absorbConfetti is the pass that deals with such mixed
    // surroundings.
    EXPECT_EQ(backend::absorbIsolated(m, mixed.Colors, mixed.Rows, mixed.Width, limit), 0);
    // Only a lower bound is given for the number of changes; the three checks that follow fix the
    // result. Once the centre has become lighter, the stitch at index 32 has a like neighbour and
    // is no longer confetti, so it stays.
    EXPECT_GE(backend::absorbConfetti(m, mixed.Colors, mixed.Rows, mixed.Width, limit), 1);
    EXPECT_EQ(mixed.Rows[24], lighter);
    EXPECT_EQ(mixed.Rows[32], lighter);
    EXPECT_EQ(mixed.Rows[30], red) << "too far from its neighbours to be absorbed";

    // A line one stitch wide is never confetti.
    field line = fieldOf(m, grey, red, colorOf(red));
    // The line is column 2, the indices 2, 9, 16 and so on up to 44, so it does not pass over the
    // centre.
    for (std::int64_t y = 0; y < 7; ++y) {
        line.Rows[static_cast<std::size_t>(y * 7 + 2)] = lighter;
        line.Colors[static_cast<std::size_t>(y * 7 + 2)] = colorOf(lighter);
    }
    // fieldOf put a red stitch in the centre, beside the line. It is set back to grey because
    // under a limit of 1e9 it would be absorbed and the expected count of 0 would fail.
    line.Rows[24] = grey;
    line.Colors[24] = colorOf(grey);
    const auto before = line.Rows;
    EXPECT_EQ(backend::absorbConfetti(m, line.Colors, line.Rows, line.Width, 1e9), 0);
    EXPECT_EQ(line.Rows, before);
}

// mergeRare takes no width, so unlike the two passes above it ignores where stitches lie and looks
// only at how many each thread has and at their colours.
TEST(Cleanup, ThreadsOfFewStitchesMergeIntoTheNearestKeptThread) {
    const threadMatcher m(backend::dmcFullPalette, Matching::Perceptual);
    const backend::threadIndex grey = m.nearest(backend::stitchColorOf(128, 128, 128));
    const backend::threadIndex blue = m.nearest(backend::stitchColorOf(30, 60, 160));
    const backend::threadIndex navy = m.nearest(backend::stitchColorOf(20, 40, 110));
    // The 60 stitches end up as 12 blue, 3 navy and 45 grey. With a minimum of 10, navy is the
    // only thread that has to go, and blue and grey are the possible targets.
    std::vector<backend::threadIndex> rows(60, grey);
    std::vector<stitchColor> colors(60, backend::stitchColorOf(128, 128, 128));
    for (std::size_t i = 0; i < 12; ++i) {
        rows[i] = blue;
        colors[i] = backend::stitchColorOf(30, 60, 160);
    }
    for (std::size_t i = 12; i < 15; ++i) {  // three navy stitches: too few to buy a skein
        rows[i] = navy;
        colors[i] = backend::stitchColorOf(20, 40, 110);
    }
    EXPECT_EQ(backend::mergeRare(m, colors, rows, 10), 3);
    for (std::size_t i = 12; i < 15; ++i) {
        EXPECT_EQ(rows[i], blue) << "the kept thread nearest to its colour, not the commonest";
    }
    // The grey count is still 45, so no navy stitch went to the commonest thread and no grey
    // stitch was moved.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), grey), 45);
    // With no thread at the minimum, the commonest stays and takes everything.
    std::vector<backend::threadIndex> few{grey, grey, blue};
    std::vector<stitchColor> fewColors(3, backend::stitchColorOf(128, 128, 128));
    EXPECT_EQ(backend::mergeRare(m, fewColors, few, 10), 1);
    EXPECT_EQ(few, (std::vector<backend::threadIndex>{grey, grey, grey}));
}

std::string writePhotoPNG(const testpics::TempDir& dir, const std::string& name, std::uint32_t w,
                          std::uint32_t h, unsigned seed) {
    // One generated colour becomes one pixel, in row order. Widening `w` first makes the product a
    // std::size_t, so it is not worked out in 32 bits.
    const auto stitches = generatedStitches(seed, std::size_t{w} * h);
    testpics::PngImage pic{.Width = w, .Height = h, .Kind = testpics::PngKind::RGB};
    for (const auto& s : stitches) {
        pic.Samples.insert(pic.Samples.end(), {s.R, s.G, s.B});
    }
    const auto path = dir.file(name);
    testpics::writePNG(path, pic);
    return path;
}

// ProcessImage and ProcessImageWith have to agree to the last pixel when the options are left at
// their defaults, including the order of the thread list. A default changed in ChartOptions would
// show up here.
TEST(ProcessImageWith, DefaultOptionsGiveTheBasicChartExactly) {
    testpics::TempDir dir;
    const auto path = writePhotoPNG(dir, "photo.png", 90, 60, 3);
    for (const std::int64_t limit : {0, 3, 24}) {
        const auto basic = backend::ProcessImage(path, 30, limit);
        const auto with = backend::ProcessImageWith(path, 30, limit, ChartOptions{});
        ASSERT_TRUE(basic && with);
        EXPECT_EQ(with->Pixels, basic->Pixels);
        EXPECT_EQ(with->DMCList, basic->DMCList);
    }
    // The engine's errors are the same ones.
    EXPECT_EQ(backend::ProcessImageWith(path, -1, 0, fullPerceptual).error().Message,
              "width must not be negative");
    EXPECT_EQ(
        backend::ProcessImageWith(dir.file("none.png"), 10, 0, fullPerceptual).error().Message,
        "open " + dir.file("none.png") + ": No such file or directory");
}

// Two ranges, two matchings, cleanup on and off and two limits make 16 charts of one picture. The
// checks are those that have to hold whatever the options, so a new option can be added as another
// loop.
TEST(ProcessImageWith, ChartsOfEveryChoiceKeepTheChartsInvariants) {
    testpics::TempDir dir;
    const auto path = writePhotoPNG(dir, "photo.png", 120, 80, 5);
    for (const auto range : {ThreadRange::Basic, ThreadRange::Full}) {
        for (const auto match : {Matching::RGB, Matching::Perceptual}) {
            for (const bool cleanup : {false, true}) {
                for (const std::int64_t limit : {0, 6}) {
                    const ChartOptions options{range, match, cleanup};
                    const auto chart = backend::ProcessImageWith(path, 40, limit, options);
                    ASSERT_TRUE(chart) << chart.error().Message;
                    // The height follows the picture's shape and is rounded down: 40 * 80 / 120 is
                    // 26.67, which gives 26 rows.
                    ASSERT_EQ(chart->Height, 26);
                    std::set<std::string> grid, listed;
                    for (const auto& row : chart->Pixels) {
                        ASSERT_EQ(row.size(), 40u);
                        grid.insert(row.begin(), row.end());
                    }
                    const auto threads = backend::threadsOf(range);
                    for (const auto& c : chart->DMCList) {
                        listed.insert(std::string(c.Hex));
                        EXPECT_NE(std::find(threads.begin(), threads.end(), c), threads.end());
                    }
                    // Comparing the sets checks both directions: no colour in the grid is missing
                    // from the list, and no thread is listed that the grid does not use. The
                    // second could break if cleanup removed a thread's last stitch without
                    // updating the list.
                    EXPECT_EQ(grid, listed);
                    // A limit of 0 means no limit, so the size of the list is checked only for the
                    // limit of 6.
                    if (limit > 0) {
                        EXPECT_LE(chart->DMCList.size(), 6u);
                    }
                }
            }
        }
    }
}

TEST(ProcessImageWith, PerceptualChartsTakeTheMixOfACheckerboard) {
    testpics::TempDir dir;
    testpics::PngImage pic{.Width = 60, .Height = 60, .Kind = testpics::PngKind::RGB};
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 0; x < 60; ++x) {
            // Reducing 60 pixels to 15 stitches gives each stitch a block of 4 × 4 pixels, eight
            // red and eight blue. Every block has the same mean, which is why the chart is
            // expected to use exactly one thread.
            const bool red = (x + y) % 2;
            pic.Samples.insert(pic.Samples.end(), {static_cast<std::uint16_t>(red ? 230 : 20),
                                                   static_cast<std::uint16_t>(red ? 20 : 40),
                                                   static_cast<std::uint16_t>(red ? 30 : 200)});
        }
    }
    testpics::writePNG(dir.file("checker.png"), pic);
    const auto chart = backend::ProcessImageWith(dir.file("checker.png"), 15, 0, fullPerceptual);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->DMCList.size(), 1u);
    // Red and blue light mixed half and half: a purple, not the red or the blue.
    const threadMatcher m(backend::dmcFullPalette, Matching::Perceptual);
    const auto& red = m.thread(m.nearest(backend::stitchColorOf(230, 20, 30)));
    const auto& blue = m.thread(m.nearest(backend::stitchColorOf(20, 40, 200)));
    const auto& mix = chart->DMCList[0];
    EXPECT_NE(mix, red);
    EXPECT_NE(mix, blue);
    // The average is taken in linear light and not on the stored bytes, and the difference is
    // large. On the standard sRGB curve, the red channel's 230 and 20 mix to about 169, while
    // averaging the bytes would give 125 and could lead to another thread.
    auto half = [](std::uint8_t p, std::uint8_t q) {
        return (backend::linearFromByte(p) + backend::linearFromByte(q)) / 2.0;
    };
    // The mean is matched as the 8-bit sRGB colour nearest to it.
    const stitchColor mixed = backend::stitchColorOf(backend::byteFromLinear(half(230, 20)),
                                                     backend::byteFromLinear(half(20, 40)),
                                                     backend::byteFromLinear(half(30, 200)));
    EXPECT_EQ(mix, m.thread(m.nearest(mixed)));
    // The basic chart samples one pixel: red or blue.
    const auto basic = backend::ProcessImage(dir.file("checker.png"), 15, 0);
    ASSERT_TRUE(basic);
    for (const auto& c : basic->DMCList) {
        // The red has little blue in it and the blue little red, so either passes. A mixture would
        // have both channels above 100 and fail, which shows that the basic chart did no
        // averaging.
        EXPECT_TRUE(c.R < 100 || c.B < 100) << c.ID;
    }
}

// The picture is 20 pixels wide and so is the chart, so each pixel becomes one stitch and the
// pixel positions below can be used directly as Pixels[y][x].
TEST(ProcessImageWith, CleanupAbsorbsASpeckAndKeepsALine) {
    testpics::TempDir dir;
    testpics::PngImage pic{.Width = 20, .Height = 20, .Kind = testpics::PngKind::RGB};
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            std::uint16_t v = 128;
            if (x == 5 && y == 5) {
                v = 150;  // a speck
            }
            if (y == 14) {
                v = 40;  // a dark line one stitch high
            }
            pic.Samples.insert(pic.Samples.end(), {v, v, v});
        }
    }
    testpics::writePNG(dir.file("speck.png"), pic);
    ChartOptions options = fullPerceptual;
    const auto plain = backend::ProcessImageWith(dir.file("speck.png"), 20, 0, options);
    // Cleanup is the only setting that differs between the two charts, so any difference between
    // them comes from it.
    options.Cleanup = true;
    const auto clean = backend::ProcessImageWith(dir.file("speck.png"), 20, 0, options);
    ASSERT_TRUE(plain && clean);
    // The speck has to be visible without cleanup; if 150 and 128 matched the same thread, the
    // next check would pass without cleanup doing anything.
    EXPECT_NE(plain->Pixels[5][5], plain->Pixels[0][0]);
    EXPECT_EQ(clean->Pixels[5][5], clean->Pixels[0][0]);
    EXPECT_EQ(clean->Pixels[14], plain->Pixels[14]);
    EXPECT_NE(clean->Pixels[14][3], clean->Pixels[0][0]);
    // Grey and the dark line remain, which means that the speck's thread left the list along with
    // its only stitch.
    EXPECT_EQ(clean->DMCList.size(), 2u);
}

}  // namespace
