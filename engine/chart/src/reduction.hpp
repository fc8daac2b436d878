#pragma once
// The colour limit's search, whatever the difference it weighs: which `keep` of a chart's
// candidate threads leave its colours closest to the photo, as the summed weight * difference
// from every colour to its nearest kept thread. The basic chart weighs RGB distance over its 40
// threads (reduce.hpp), a chart made with options the matcher's own difference (thread_reduce.hpp);
// both search the same way, with the difference, the weights, the tie rule and the number of
// exchange rounds given. Pure functions of their arguments; any thread (a costly table is worked
// out on a few helper threads).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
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

// One search: the differences, each colour's weight (its stitches), each candidate's stitches
// (the plain choice keeps the candidates most stitches hold, ties to the earlier), the tie rule of
// the greedy choice, and the most rounds of exchanges (each a pass over every dropped candidate).
struct reductionSearch {
    const reductionDifferences& Differences;
    std::span<const double> Weights;
    std::span<const std::int64_t> Stitches;
    reductionTies Ties;
    int ExchangeRounds;
};

// Candidate positions in the greedy order: first the one that alone gives the smallest summed
// difference, then each time the one that most lowers it; only the first `keep` are chosen so,
// the rest follow in candidate order.
std::vector<std::size_t> greedyOrder(const reductionSearch& search, std::size_t keep);

// The positions of at most `keep` candidates to keep, in the order they fill the kept slots: the
// greedy choice improved by single exchanges of a kept candidate for a dropped one while that
// clearly lowers the sum, or the most frequent candidates improved the same way when they end
// up lower. Never above the most frequent candidates' sum.
std::vector<std::size_t> chooseKeptPositions(const reductionSearch& search, std::size_t keep);

// Summed weight * difference from every colour to its nearest candidate of `kept`.
double reductionTotal(const reductionDifferences& differences, std::span<const double> weights,
                      std::span<const std::size_t> kept);

}  // namespace backend
