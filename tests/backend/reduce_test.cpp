#include "reduce.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <span>

#include "colour/colors.hpp"
#include "reduction.hpp"
#include "stitch_error.hpp"
#include "thread_reduce.hpp"

namespace {

using backend::dmcPalette;

int rowOf(std::string_view id) {
    for (int i = 0; i < static_cast<int>(dmcPalette.size()); ++i) {
        if (dmcPalette[i].ID == id)
            return i;
    }
    return -1;
}

// Stitches sampled at given colours, each matched to its nearest thread.
struct stitches {
    std::vector<std::uint8_t> RGB;
    std::vector<std::uint8_t> Rows;

    void add(int count, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int i = 0; i < count; ++i) {
            RGB.insert(RGB.end(), {r, g, b});
            Rows.push_back(static_cast<std::uint8_t>(backend::nearestPaletteIndex(r, g, b)));
        }
    }
};

// A face: a wide area of light skin, a smaller shadow and two tiny blue eyes. Keeping two colours
// by frequency loses the eyes; the coverage order keeps them.
TEST(Reduction, CoverageKeepsSmallFeaturesThatFrequencyLoses) {
    stitches face;
    face.add(100, 224, 189, 156);  // "437"
    face.add(10, 204, 156, 113);   // "436"
    face.add(3, 0, 61, 165);       // "796"
    const auto coverage = backend::orderByCoverage(face.RGB, face.Rows, 2);
    const auto frequency = backend::orderByFrequency(face.Rows);
    EXPECT_EQ(coverage, (std::vector<int>{rowOf("437"), rowOf("796"), rowOf("436")}));
    EXPECT_EQ(frequency, (std::vector<int>{rowOf("437"), rowOf("436"), rowOf("796")}));

    auto kept = [&](const std::vector<int>& order) {
        auto rows = face.Rows;
        backend::moveToKept(face.RGB, rows, std::vector<int>(order.begin(), order.begin() + 2));
        return testpics::meanStitchError(face.RGB, rows);
    };
    EXPECT_LT(kept(coverage), kept(frequency));
    const auto chosen = backend::chooseKept(face.RGB, face.Rows, 2);
    EXPECT_EQ(chosen, (std::vector<int>{rowOf("437"), rowOf("796")}));
}

TEST(Reduction, TiesGoToTheMoreFrequentThenTheEarlierRow) {
    // Two black and two white samples: any single thread of the two gives the same sum, so the
    // rows the stitches hold decide.
    std::vector<std::uint8_t> rgb = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    const int white = rowOf("BLANC"), black = rowOf("310");
    struct Case {
        std::vector<std::uint8_t> Rows;
        int First;
    };
    const Case cases[] = {
        {{std::uint8_t(white), std::uint8_t(white), std::uint8_t(white), std::uint8_t(black)},
         white},
        {{std::uint8_t(black), std::uint8_t(black), std::uint8_t(black), std::uint8_t(white)},
         black},
        {{std::uint8_t(black), std::uint8_t(black), std::uint8_t(white), std::uint8_t(white)},
         white},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backend::orderByCoverage(rgb, c.Rows, 1).front(), c.First);
    }
    EXPECT_EQ(backend::orderByFrequency(cases[2].Rows), (std::vector<int>{white, black}));
}

// The literal greedy choice over every stitch, one by one, against the histogram-based order.
// The summed distance from every stitch to its nearest thread of `kept`, stitch by stitch.
double literalTotal(const stitches& picture, const std::vector<int>& kept) {
    double sum = 0;
    for (std::size_t i = 0; i < picture.Rows.size(); ++i) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const int row : kept) {
            const auto& t = dmcPalette[row];
            nearest =
                std::min(nearest, backend::colorDistance(picture.RGB[3 * i], picture.RGB[3 * i + 1],
                                                         picture.RGB[3 * i + 2], t.R, t.G, t.B));
        }
        sum += nearest;
    }
    return sum;
}

// The greedy choice done literally, stitch by stitch: the first `keep` rows of the order.
std::vector<int> literalGreedy(const stitches& picture, std::size_t keep) {
    std::vector<int> used;
    for (int row = 0; row < 40; ++row) {
        if (std::find(picture.Rows.begin(), picture.Rows.end(), row) != picture.Rows.end()) {
            used.push_back(row);
        }
    }
    const std::size_t n = picture.Rows.size();
    auto distance = [&](std::size_t i, int row) {
        const auto& t = dmcPalette[row];
        return backend::colorDistance(picture.RGB[3 * i], picture.RGB[3 * i + 1],
                                      picture.RGB[3 * i + 2], t.R, t.G, t.B);
    };
    std::vector<int> chosen;
    std::vector<double> nearest(n, std::numeric_limits<double>::infinity());
    for (std::size_t step = 0; step < std::min(keep, used.size()); ++step) {
        int best = -1;
        double bestSum = 0;
        for (const int row : used) {
            if (std::find(chosen.begin(), chosen.end(), row) != chosen.end())
                continue;
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                sum += std::min(nearest[i], distance(i, row));
            }
            if (best < 0 || sum < bestSum - 1e-9) {
                best = row;
                bestSum = sum;
            }
        }
        chosen.push_back(best);
        for (std::size_t i = 0; i < n; ++i) {
            nearest[i] = std::min(nearest[i], distance(i, best));
        }
    }
    return chosen;
}

stitches randomStitches(std::mt19937& random, int colours, int mostRepeats) {
    stitches picture;
    std::uniform_int_distribution<int> channel(0, 255), repeat(1, mostRepeats);
    for (int i = 0; i < colours; ++i) {
        picture.add(repeat(random), channel(random), channel(random), channel(random));
    }
    return picture;
}

TEST(Reduction, CoverageOrderMatchesTheLiteralGreedyChoice) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const stitches picture = randomStitches(random, 150, 6);
        const std::size_t keep = 1 + round % 12;
        const auto order = backend::orderByCoverage(picture.RGB, picture.Rows, keep);
        const auto chosen = literalGreedy(picture, keep);
        ASSERT_EQ(std::vector<int>(order.begin(), order.begin() + chosen.size()), chosen)
            << "round " << round;
        // The rest of the used rows follow, each once.
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
        EXPECT_EQ(order.size(), backend::orderByFrequency(picture.Rows).size());
    }
}

// A chart with too many distinct colours to hold every distance works them out as it goes, with
// the same result.
TEST(Reduction, LargeChartsChooseAlike) {
    std::mt19937 random(5);
    const stitches picture = randomStitches(random, 140000, 1);
    const auto order = backend::orderByCoverage(picture.RGB, picture.Rows, 3);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), literalGreedy(picture, 3));
    const auto kept = backend::chooseKept(picture.RGB, picture.Rows, 3);
    const auto frequent = backend::orderByFrequency(picture.Rows);
    EXPECT_LE(literalTotal(picture, kept),
              literalTotal(picture, {frequent.begin(), frequent.begin() + 3}));
}

// The kept set is never worse than the greedy prefix or the most frequent colours, and no single
// exchange of a kept thread for a dropped one would lower the summed distance any further.
TEST(Reduction, KeptSetBeatsBothPlainChoicesAndCannotBeImprovedByOneExchange) {
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        stitches picture;
        std::uniform_int_distribution<int> channel(0, 255), repeat(1, 9);
        for (int i = 0; i < 120; ++i) {
            picture.add(repeat(random), channel(random), channel(random), channel(random));
        }
        const std::size_t keep = 1 + round % 10;
        const auto kept = backend::chooseKept(picture.RGB, picture.Rows, keep);
        ASSERT_EQ(kept.size(), keep);
        const auto greedy = backend::orderByCoverage(picture.RGB, picture.Rows, keep);
        const auto frequent = backend::orderByFrequency(picture.Rows);
        const double total = literalTotal(picture, kept);
        const double slack = 1e-6 * total;
        EXPECT_LE(total, literalTotal(picture, {greedy.begin(), greedy.begin() + keep}) + slack);
        EXPECT_LE(total,
                  literalTotal(picture, {frequent.begin(), frequent.begin() + keep}) + slack);
        for (std::size_t slot = 0; slot < keep; ++slot) {
            for (const int other : frequent) {
                if (std::find(kept.begin(), kept.end(), other) != kept.end())
                    continue;
                auto exchanged = kept;
                exchanged[slot] = other;
                ASSERT_GE(literalTotal(picture, exchanged), total - slack)
                    << "round " << round << ": " << kept[slot] << " for " << other;
            }
        }
        // Every kept thread is one the chart used.
        for (const int row : kept) {
            EXPECT_NE(std::find(frequent.begin(), frequent.end(), row), frequent.end());
        }
    }
}

TEST(Reduction, DroppedStitchesMoveToTheNearestKeptThread) {
    const int white = rowOf("BLANC"), black = rowOf("310"), light = rowOf("762"),
              pearl = rowOf("415"), steel = rowOf("414"), red = rowOf("666");
    struct Case {
        const char* Name;
        std::array<std::uint8_t, 3> Sampled;
        int Row;
        std::vector<int> Kept;
        int Expected;
    };
    const Case cases[] = {
        {"kept row stays", {128, 128, 128}, steel, {steel, white}, steel},
        {"grey goes to the nearer white", {128, 128, 128}, steel, {black, white}, white},
        {"dark grey goes to black", {127, 127, 127}, steel, {white, black}, black},
        {"equal distance: earlier palette row", {220, 220, 220}, red, {pearl, light}, light},
        {"by the sampled colour, not the dropped thread",
         {250, 250, 250},
         steel,
         {black, light},
         light},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> rows = {static_cast<std::uint8_t>(c.Row)};
        backend::moveToKept(c.Sampled, rows, c.Kept);
        EXPECT_EQ(rows[0], c.Expected) << c.Name;
    }
}

// The search on its own, with differences given as a table of numbers: colours and candidates on
// a line, the difference their distance.
struct lineSearch {
    std::vector<double> Colours, Weights, Candidates;
    std::vector<std::int64_t> Stitches;

    backend::reductionDifferences differences(std::size_t budget) const {
        return backend::reductionDifferences(
            Candidates.size(), Colours.size(),
            [this](std::size_t k, double* out) {
                for (std::size_t j = 0; j < Colours.size(); ++j) {
                    out[j] = std::abs(Colours[j] - Candidates[k]);
                }
            },
            [this](std::size_t k, std::size_t j) { return std::abs(Colours[j] - Candidates[k]); },
            false, budget);
    }
};

// Three colours at 0, 5 and 10, the outer two weighing twice as much. Alone, the thread at 5 is
// best; the greedy choice keeps it and then the one at 0, while the threads at 0 and 10 together
// are better, which one exchange finds. The plain choice (most stitches) is no better than greedy.
TEST(ReductionSearch, ExchangeRoundsAndTieRulesAreTheSearchsOwn) {
    const lineSearch line{{0, 5, 10}, {2, 1, 2}, {0, 5, 10}, {3, 2, 1}};
    const auto differences = line.differences(backend::reductionDifferences::defaultTableBudget);
    struct Case {
        const char* Name;
        backend::reductionTies Ties;
        int Rounds;
        std::vector<std::size_t> Kept;
    };
    const Case cases[] = {
        {"no exchange: the greedy choice", backend::reductionTies::EarlierFirst, 0, {1, 0}},
        {"one exchange undoes the middle", backend::reductionTies::EarlierFirst, 1, {2, 0}},
        {"as many rounds as it takes", backend::reductionTies::MoreStitchesFirst, 32, {2, 0}},
    };
    for (const auto& c : cases) {
        const backend::reductionSearch search{differences, line.Weights, line.Stitches, c.Ties,
                                              c.Rounds};
        EXPECT_EQ(backend::chooseKeptPositions(search, 2), c.Kept) << c.Name;
    }
    EXPECT_DOUBLE_EQ(
        backend::reductionTotal(differences, line.Weights, std::vector<std::size_t>{1, 0}), 10);
    EXPECT_DOUBLE_EQ(
        backend::reductionTotal(differences, line.Weights, std::vector<std::size_t>{2, 0}), 5);

    // Two threads equally far from one colour: the rule decides which comes first.
    const lineSearch tie{{5}, {1}, {0, 10}, {1, 4}};
    const auto tied = tie.differences(backend::reductionDifferences::defaultTableBudget);
    const std::pair<backend::reductionTies, std::size_t> rules[] = {
        {backend::reductionTies::EarlierFirst, 0}, {backend::reductionTies::MoreStitchesFirst, 1}};
    for (const auto& [rule, first] : rules) {
        const backend::reductionSearch search{tied, tie.Weights, tie.Stitches, rule, 16};
        EXPECT_EQ(backend::greedyOrder(search, 1).front(), first);
    }
}

// Whether the differences are kept in a table or worked out as needed changes nothing.
TEST(ReductionSearch, DifferencesWorkedOutAsNeededChooseAsTheTableDoes) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(0, 100);
    std::uniform_int_distribution<int> weight(1, 5);
    lineSearch line;
    for (int j = 0; j < 400; ++j) {
        line.Colours.push_back(place(random));
        line.Weights.push_back(weight(random));
    }
    for (int k = 0; k < 30; ++k) {
        line.Candidates.push_back(place(random));
        line.Stitches.push_back(weight(random));
    }
    const auto table = line.differences(backend::reductionDifferences::defaultTableBudget);
    const auto asNeeded = line.differences(0);
    for (const std::size_t keep : {1u, 4u, 9u}) {
        const backend::reductionSearch fromTable{table, line.Weights, line.Stitches,
                                                 backend::reductionTies::MoreStitchesFirst, 32};
        const backend::reductionSearch worked{asNeeded, line.Weights, line.Stitches,
                                              backend::reductionTies::MoreStitchesFirst, 32};
        EXPECT_EQ(backend::greedyOrder(worked, keep), backend::greedyOrder(fromTable, keep));
        EXPECT_EQ(backend::chooseKeptPositions(worked, keep),
                  backend::chooseKeptPositions(fromTable, keep));
    }
}

// Blends on a line: two candidates at most `reach` apart offer a blend at their midpoint, whose
// difference is its distance plus `margin`.
struct lineBlends {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs;
    std::vector<double> Middles;

    lineBlends(const lineSearch& line, double reach, double margin) {
        for (std::uint32_t a = 0; a < line.Candidates.size(); ++a) {
            for (std::uint32_t b = a + 1; b < line.Candidates.size(); ++b) {
                if (std::abs(line.Candidates[a] - line.Candidates[b]) <= reach) {
                    Pairs.emplace_back(a, b);
                    Middles.push_back((line.Candidates[a] + line.Candidates[b]) / 2);
                }
            }
        }
        Margin = margin;
    }
    double Margin = 0;

    backend::reductionPairs pairs(const lineSearch& line) const {
        return backend::reductionPairs(
            line.Candidates.size(), line.Colours.size(), Pairs, [&](std::size_t p, float* out) {
                for (std::size_t j = 0; j < line.Colours.size(); ++j) {
                    out[j] = static_cast<float>(std::abs(line.Colours[j] - Middles[p]) + Margin);
                }
            });
    }

    // Each colour at the nearest of the kept candidates and of the blends of two kept ones.
    double total(const lineSearch& line, std::span<const std::size_t> kept) const {
        double sum = 0;
        for (std::size_t j = 0; j < line.Colours.size(); ++j) {
            double best = std::numeric_limits<double>::infinity();
            for (const std::size_t k : kept) {
                best = std::min(best, std::abs(line.Colours[j] - line.Candidates[k]));
            }
            for (std::size_t p = 0; p < Pairs.size(); ++p) {
                if (std::find(kept.begin(), kept.end(), Pairs[p].first) != kept.end() &&
                    std::find(kept.begin(), kept.end(), Pairs[p].second) != kept.end()) {
                    best = std::min(best, static_cast<double>(static_cast<float>(
                                              std::abs(line.Colours[j] - Middles[p]) + Margin)));
                }
            }
            sum += line.Weights[j] * best;
        }
        return sum;
    }
};

// Colours at 0, 5 and 10 and candidates at 0, 5 and 10: with two to keep, the threads at 0 and
// 10 whose blend lies at 5 cover all three, where the threads alone leave a colour 5 away.
TEST(ReductionSearch, BlendsOfTwoKeptCandidatesCountNothingAgainstTheLimit) {
    const lineSearch line{{0, 5, 10}, {1, 3, 1}, {0, 5, 10}, {1, 3, 1}};
    const auto differences = line.differences(backend::reductionDifferences::defaultTableBudget);
    const lineBlends blends(line, 10, 0.5);
    const auto pairs = blends.pairs(line);
    const auto without = backend::reductionSearch::of(differences, line.Weights, line.Stitches,
                                                      backend::matchedChartRule);
    const auto with = backend::reductionSearch::of(differences, line.Weights, line.Stitches,
                                                   backend::matchedChartRule, &pairs);
    auto sorted = [](std::vector<std::size_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(backend::chooseKeptPositions(without, 2)), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(sorted(backend::chooseKeptPositions(with, 2)), (std::vector<std::size_t>{0, 2}));
    EXPECT_DOUBLE_EQ(
        backend::reductionTotal(differences, line.Weights, std::vector<std::size_t>{0, 2}, &pairs),
        1.5);
    // Too far apart to be blended, the two outer ones are no better than alone.
    const lineBlends near(line, 6, 0.5);
    const auto nearPairs = near.pairs(line);
    const auto withNear = backend::reductionSearch::of(differences, line.Weights, line.Stitches,
                                                       backend::matchedChartRule, &nearPairs);
    EXPECT_EQ(sorted(backend::chooseKeptPositions(withNear, 2)), (std::vector<std::size_t>{0, 1}));
}

// With blends on offer, the kept set is never worse than the most frequent candidates and no
// single exchange of a kept candidate for a dropped one lowers the sum, blends included: the
// exchanges' bookkeeping (what a colour falls back on when one of a blend's two goes) agrees with
// the sum worked out afresh.
TEST(ReductionSearch, WithBlendsNoSingleExchangeImprovesTheKeptSet) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(0, 100);
    std::uniform_int_distribution<int> weight(1, 6);
    for (int round = 0; round < 12; ++round) {
        lineSearch line;
        for (int j = 0; j < 150; ++j) {
            line.Colours.push_back(place(random));
            line.Weights.push_back(weight(random));
        }
        for (int k = 0; k < 18; ++k) {
            line.Candidates.push_back(place(random));
            line.Stitches.push_back(weight(random));
        }
        const auto differences =
            line.differences(backend::reductionDifferences::defaultTableBudget);
        const lineBlends blends(line, 25, 1.5);
        const auto pairs = blends.pairs(line);
        const std::size_t keep = 2 + round % 6;
        const auto search = backend::reductionSearch::of(differences, line.Weights, line.Stitches,
                                                         backend::matchedChartRule, &pairs);
        const auto kept = backend::chooseKeptPositions(search, keep);
        ASSERT_EQ(kept.size(), keep);
        const double total = blends.total(line, kept);
        EXPECT_NEAR(backend::reductionTotal(differences, line.Weights, kept, &pairs), total,
                    1e-9 * total);
        const double slack = 1e-6 * total;
        std::vector<std::size_t> frequent(line.Candidates.size());
        std::iota(frequent.begin(), frequent.end(), std::size_t{0});
        std::stable_sort(frequent.begin(), frequent.end(), [&](std::size_t a, std::size_t b) {
            return line.Stitches[a] > line.Stitches[b];
        });
        frequent.resize(keep);
        EXPECT_LE(total, blends.total(line, frequent) + slack) << "round " << round;
        for (std::size_t slot = 0; slot < keep; ++slot) {
            for (std::size_t other = 0; other < line.Candidates.size(); ++other) {
                if (std::find(kept.begin(), kept.end(), other) != kept.end()) {
                    continue;
                }
                auto exchanged = kept;
                exchanged[slot] = other;
                ASSERT_GE(blends.total(line, exchanged), total - slack)
                    << "round " << round << ": " << kept[slot] << " for " << other;
            }
        }
    }
}

// One search for every chart: the matcher's reduction with the basic chart's rule, over the basic
// 40 by RGB distance, keeps what the basic chart keeps, ties included (two black and two white
// samples, the rows the stitches hold deciding).
TEST(ReductionSearch, TheBasicRuleThroughTheMatcherKeepsWhatTheBasicChartKeeps) {
    const backend::threadMatcher matcher(backend::dmcPalette, backend::Matching::RGB);
    auto throughTheMatcher = [&](const std::vector<std::uint8_t>& rgb,
                                 const std::vector<std::uint8_t>& rows, std::size_t keep,
                                 backend::reductionRule rule) {
        // Every distinct colour once, ascending, with its stitches; the threads in use.
        std::map<std::uint32_t, double> histogram;
        std::map<backend::threadIndex, std::int64_t> held;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::uint8_t* c = &rgb[3 * i];
            histogram[std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]] += 1;
            ++held[rows[i]];
        }
        backend::weightedColors colors;
        for (const auto& [c, count] : histogram) {
            colors.Colors.push_back(backend::stitchColorOf(c >> 16, c >> 8 & 0xff, c & 0xff));
            colors.Weights.push_back(count);
        }
        std::vector<backend::threadIndex> candidates;
        std::vector<std::int64_t> counts;
        for (const auto& [k, count] : held) {
            candidates.push_back(k);
            counts.push_back(count);
        }
        const auto kept =
            backend::chooseKeptThreads(matcher, colors, candidates, counts, keep, rule);
        return std::vector<int>(kept.begin(), kept.end());
    };
    auto basic = [](const std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>& rows,
                    std::size_t keep) {
        auto kept = backend::chooseKept(rgb, rows, keep);
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    std::mt19937 random(17);
    for (int round = 0; round < 20; ++round) {
        stitches picture;
        std::uniform_int_distribution<int> channel(0, 255), repeat(1, 9);
        for (int i = 0; i < 150; ++i) {
            picture.add(repeat(random), channel(random), channel(random), channel(random));
        }
        const std::size_t keep = 2 + round % 12;
        EXPECT_EQ(throughTheMatcher(picture.RGB, picture.Rows, keep, backend::basicChartRule),
                  basic(picture.RGB, picture.Rows, keep))
            << "round " << round;
    }
    const std::vector<std::uint8_t> rgb = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    const auto white = static_cast<std::uint8_t>(rowOf("BLANC")),
               black = static_cast<std::uint8_t>(rowOf("310"));
    int ruleDecided = 0;
    for (const std::vector<std::uint8_t>& rows :
         {std::vector<std::uint8_t>{white, white, white, black},
          std::vector<std::uint8_t>{black, black, black, white}}) {
        EXPECT_EQ(throughTheMatcher(rgb, rows, 1, backend::basicChartRule), basic(rgb, rows, 1));
        ruleDecided +=
            throughTheMatcher(rgb, rows, 1, backend::matchedChartRule) != basic(rgb, rows, 1);
    }
    // The other rule breaks one of the two ties the other way.
    EXPECT_EQ(ruleDecided, 1);
}

TEST(Reduction, MeanStitchError) {
    const std::vector<std::uint8_t> rgb = {0, 0, 0, 3, 4, 0};
    const std::vector<std::uint8_t> rows = {static_cast<std::uint8_t>(rowOf("310")),
                                            static_cast<std::uint8_t>(rowOf("310"))};
    EXPECT_DOUBLE_EQ(testpics::meanStitchError(rgb, rows), 2.5);
    EXPECT_EQ(testpics::meanStitchError({}, {}), 0.0);
}

}  // namespace
