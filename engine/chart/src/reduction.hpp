#pragma once
// The colour limit's search, the one every chart is reduced with: which `keep` of a chart's
// candidate threads leave its colours closest to the photo, as the summed weight * difference
// from every colour to its nearest kept thread. What differs between charts is a parameter, the
// search's rule: the difference source (RGB distance over the basic 40 threads, reduce.hpp; the
// matcher's own difference, thread_reduce.hpp; and with blends, the blends of two kept threads
// beside the threads themselves), the tie rule and the number of exchange rounds. Pure functions
// of their arguments; any thread (a costly table is worked out on a few helper threads).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace backend {

// The differences from every candidate k to every colour j. Worked out once into a table when
// that fits in `tableBudget` bytes (a basic width-200 chart of a 3:2 photo fits), else again
// whenever needed, so memory never grows with a double per candidate and stitch.
class reductionDifferences {
  public:
    // fillRow(k, out): the difference from candidate k to every colour, into out[0 .. colours).
    // one(k, j): the same difference for one colour, as the same double fillRow gives. Both are
    // called for as long as the differences are used, from helper threads too when `costly`.
    using rowFiller = std::function<void(std::size_t k, double* out)>;
    using oneDifference = std::function<double(std::size_t k, std::size_t j)>;

    static constexpr std::size_t defaultTableBudget = std::size_t{20} << 20;

    // `costly`: the table is worked out over the cores, each difference being dear enough to
    // pay for the threads.
    reductionDifferences(std::size_t candidates, std::size_t colours, rowFiller fillRow,
                         oneDifference one, bool costly,
                         std::size_t tableBudget = defaultTableBudget);

    std::size_t candidates() const { return candidates_; }
    std::size_t colours() const { return colours_; }

    // Every difference from candidate k: from the table, or worked out into `scratch`.
    const double* row(std::size_t k, std::vector<double>& scratch) const {
        if (!table_.empty()) {
            return table_.data() + k * colours_;
        }
        scratch.resize(colours_);
        fillRow_(k, scratch.data());
        return scratch.data();
    }

    double at(std::size_t k, std::size_t j) const {
        return table_.empty() ? one_(k, j) : table_[k * colours_ + j];
    }

  private:
    std::size_t candidates_, colours_;
    rowFiller fillRow_;
    oneDifference one_;
    std::vector<double> table_;  // [k * colours + j] when kept, else empty
};

// Which candidate wins when two would lower the sum equally.
enum class reductionTies {
    MoreStitchesFirst,  // the one more stitches hold, then the earlier
    EarlierFirst,       // the earlier
};

// How a chart's search breaks ties and how long it improves its choice.
struct reductionRule {
    reductionTies Ties;
    int ExchangeRounds;
};

// The basic chart's rule: ties to the thread more stitches hold, up to 32 rounds of exchanges.
inline constexpr reductionRule basicChartRule{reductionTies::MoreStitchesFirst, 32};
// The rule of a chart made with options: ties to the earlier thread, up to 16 rounds.
inline constexpr reductionRule matchedChartRule{reductionTies::EarlierFirst, 16};

// Blends as the search weighs them: two kept candidates also offer their blend, at the
// difference in the blend's row (which holds whatever a blend must overcome to be chosen), and a
// blend counts nothing of its own against the limit. Every colour then takes the nearest of the
// kept candidates and of the blends of two of them.
class reductionPairs {
  public:
    // `pairs`: candidate positions (first < second), each pair once; fillRow(p, out): the
    // difference from blend p to every colour. The rows are kept, as single floats.
    using rowFiller = std::function<void(std::size_t p, float* out)>;
    reductionPairs(std::size_t candidates, std::size_t colours,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs,
                   const rowFiller& fillRow);

    std::size_t size() const { return pairs_.size(); }
    std::pair<std::uint32_t, std::uint32_t> of(std::size_t p) const { return pairs_[p]; }
    const float* row(std::size_t p) const { return rows_.data() + p * colours_; }
    // The pairs candidate k is in: the other candidate and the pair.
    struct partner {
        std::uint32_t Other, Pair;
    };
    std::span<const partner> partnersOf(std::size_t k) const { return partners_[k]; }

  private:
    std::size_t colours_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs_;
    std::vector<float> rows_;
    std::vector<std::vector<partner>> partners_;
};

// One search: the differences, each colour's weight (its stitches), each candidate's stitches
// (the plain choice keeps the candidates most stitches hold, ties to the earlier), the tie rule of
// the greedy choice, the most rounds of exchanges (each a pass over every dropped candidate), and
// the blends the candidates offer in pairs, if any.
struct reductionSearch {
    const reductionDifferences& Differences;
    std::span<const double> Weights;
    std::span<const std::int64_t> Stitches;
    reductionTies Ties;
    int ExchangeRounds;
    const reductionPairs* Pairs = nullptr;

    static reductionSearch of(const reductionDifferences& differences,
                              std::span<const double> weights,
                              std::span<const std::int64_t> stitches, reductionRule rule,
                              const reductionPairs* pairs = nullptr) {
        return {differences, weights, stitches, rule.Ties, rule.ExchangeRounds, pairs};
    }
};

// Candidate positions in the greedy order: first the one that alone gives the smallest summed
// difference, then each time the one that most lowers it (with its blends with those chosen
// before); only the first `keep` are chosen so, the rest follow in candidate order.
std::vector<std::size_t> greedyOrder(const reductionSearch& search, std::size_t keep);

// The positions of at most `keep` candidates to keep, in the order they fill the kept slots: the
// greedy choice improved by single exchanges of a kept candidate for a dropped one while that
// clearly lowers the sum, or the most frequent candidates improved the same way when they end
// up lower. Never above the most frequent candidates' sum.
std::vector<std::size_t> chooseKeptPositions(const reductionSearch& search, std::size_t keep);

// Summed weight * difference from every colour to its nearest candidate of `kept`, or of the
// blends of two of them too when `pairs` are given.
double reductionTotal(const reductionDifferences& differences, std::span<const double> weights,
                      std::span<const std::size_t> kept, const reductionPairs* pairs = nullptr);

}  // namespace backend
