#include "reduction.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <span>

#include "core/parallel.hpp"

namespace backend {

reductionDifferences::reductionDifferences(std::size_t candidates, std::size_t colours,
                                           rowFiller fillRow, oneDifference one, bool costly,
                                           std::size_t tableBudget)
    : candidates_(candidates),
      colours_(colours),
      fillRow_(std::move(fillRow)),
      one_(std::move(one)) {
    if (candidates * colours > tableBudget / sizeof(double)) {
        return;
    }
    table_.resize(candidates * colours);
    if (!costly) {
        for (std::size_t k = 0; k < candidates; ++k) {
            fillRow_(k, table_.data() + k * colours);
        }
        return;
    }
    onEveryWorker([&](std::size_t helper, std::size_t helpers) {
        for (std::size_t k = helper; k < candidates; k += helpers) {
            fillRow_(k, table_.data() + k * colours);
        }
    });
}

reductionPairs::reductionPairs(std::size_t candidates, std::size_t colours,
                               std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs,
                               const rowFiller& fillRow)
    : colours_(colours), pairs_(std::move(pairs)), partners_(candidates) {
    for (std::size_t p = 0; p < pairs_.size(); ++p) {
        const auto [first, second] = pairs_[p];
        partners_[first].push_back({second, static_cast<std::uint32_t>(p)});
        partners_[second].push_back({first, static_cast<std::uint32_t>(p)});
    }
    rows_.resize(pairs_.size() * colours);
    // A blend's difference is as dear as a thread's: worth the helper threads.
    onEveryWorker([&](std::size_t helper, std::size_t helpers) {
        for (std::size_t p = helper; p < pairs_.size(); p += helpers) {
            fillRow(p, rows_.data() + p * colours);
        }
    });
}

namespace {

// Sum over the colours of weight * min(current, difference), with four running sums so the loop
// does not wait on one addition after another.
double coveredSum(const double* weights, const double* current, const double* difference,
                  std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += weights[j] * std::min(current[j], difference[j]);
        s1 += weights[j + 1] * std::min(current[j + 1], difference[j + 1]);
        s2 += weights[j + 2] * std::min(current[j + 2], difference[j + 2]);
        s3 += weights[j + 3] * std::min(current[j + 3], difference[j + 3]);
    }
    for (; j < n; ++j) {
        s0 += weights[j] * std::min(current[j], difference[j]);
    }
    return (s0 + s1) + (s2 + s3);
}

// How much keeping a candidate would lower the summed difference: sum of weight * max(current -
// difference, 0), again with four running sums.
double gainOf(const double* weights, const double* current, const double* difference,
              std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += weights[j] * std::max(current[j] - difference[j], 0.0);
        s1 += weights[j + 1] * std::max(current[j + 1] - difference[j + 1], 0.0);
        s2 += weights[j + 2] * std::max(current[j + 2] - difference[j + 2], 0.0);
        s3 += weights[j + 3] * std::max(current[j + 3] - difference[j + 3], 0.0);
    }
    for (; j < n; ++j) {
        s0 += weights[j] * std::max(current[j] - difference[j], 0.0);
    }
    return (s0 + s1) + (s2 + s3);
}

// For every colour, the nearest and second-nearest kept candidates and their differences.
struct nearestKept {
    std::vector<double> First, Second;
    std::vector<std::uint32_t> FirstSlot, SecondSlot;

    explicit nearestKept(std::size_t colours)
        : First(colours), Second(colours), FirstSlot(colours), SecondSlot(colours) {}

    // Works out colour j afresh from every slot of `kept`.
    void update(const reductionDifferences& differences, std::span<const std::size_t> kept,
                std::size_t j) {
        double first = std::numeric_limits<double>::infinity(), second = first;
        std::uint32_t firstSlot = 0, secondSlot = 0;
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            const double d = differences.at(kept[slot], j);
            if (d < first) {
                second = first;
                secondSlot = firstSlot;
                first = d;
                firstSlot = static_cast<std::uint32_t>(slot);
            } else if (d < second) {
                second = d;
                secondSlot = static_cast<std::uint32_t>(slot);
            }
        }
        First[j] = first;
        Second[j] = second;
        FirstSlot[j] = firstSlot;
        SecondSlot[j] = secondSlot;
    }
};

std::vector<std::size_t> refineWithPairs(const reductionSearch& search,
                                         std::vector<std::size_t> kept);

// The slot whose thread, given up for the candidate, lowers the chart's total most, and by how
// much: `shared` is what the candidate gains wherever it is kept, perSlot[s] what giving up slot s
// costs beside it. Only a clear improvement counts, so rounding can never make two sets trade
// places; without one the slot is perSlot.size().
struct exchange {
    std::size_t Slot;
    double Delta;
};

exchange bestExchange(double shared, std::span<const double> perSlot, double total) {
    exchange best{perSlot.size(), -1e-9 * std::max(total, 1.0)};
    for (std::size_t slot = 0; slot < perSlot.size(); ++slot) {
        if (shared + perSlot[slot] < best.Delta) {
            best = {slot, shared + perSlot[slot]};
        }
    }
    return best;
}

// Improves a kept set by exchanging one kept candidate for one dropped candidate while that
// lowers the summed difference, until no single exchange helps or the rounds run out. Greedy
// choices can lock in an early colour that a later pair makes redundant; this undoes that. Each
// dropped candidate is weighed against every kept one in one pass over the colours: what the
// candidate gains everywhere, plus, per kept candidate, what removing it costs where it was the
// nearest. An exchange that helps is made at once, and only the colours whose nearest or
// second-nearest was the one removed are worked out again.
std::vector<std::size_t> refine(const reductionSearch& search, std::vector<std::size_t> kept) {
    // An exchange needs a kept candidate and a dropped one.
    if (kept.empty() || kept.size() >= search.Differences.candidates()) {
        return kept;
    }
    if (search.Pairs != nullptr) {
        return refineWithPairs(search, std::move(kept));
    }
    const reductionDifferences& differences = search.Differences;
    const std::size_t n = differences.colours();
    const std::size_t count = differences.candidates();
    const std::size_t k = kept.size();
    const double* weights = search.Weights.data();
    std::vector<double> scratch;
    nearestKept near(n);
    for (std::size_t j = 0; j < n; ++j) {
        near.update(differences, kept, j);
    }
    double total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        total += weights[j] * near.First[j];
    }
    std::vector<bool> isKept(count, false);
    for (const std::size_t c : kept) {
        isKept[c] = true;
    }
    std::vector<double> perSlot(k);
    for (int round = 0; round < search.ExchangeRounds; ++round) {
        bool improved = false;
        for (std::size_t c = 0; c < count; ++c) {
            if (isKept[c]) {
                continue;
            }
            const double* d = differences.row(c, scratch);
            double shared = 0;
            std::fill(perSlot.begin(), perSlot.end(), 0.0);
            for (std::size_t j = 0; j < n; ++j) {
                const double gain = std::min(d[j] - near.First[j], 0.0);
                shared += weights[j] * gain;
                perSlot[near.FirstSlot[j]] +=
                    weights[j] * (std::min(d[j], near.Second[j]) - near.First[j] - gain);
            }
            const auto [bestSlot, bestDelta] = bestExchange(shared, perSlot, total);
            if (bestSlot == k) {
                continue;
            }
            isKept[kept[bestSlot]] = false;
            isKept[c] = true;
            kept[bestSlot] = c;
            total += bestDelta;
            improved = true;
            for (std::size_t j = 0; j < n; ++j) {
                if (near.FirstSlot[j] == bestSlot || near.SecondSlot[j] == bestSlot) {
                    near.update(differences, kept, j);
                } else if (d[j] < near.First[j]) {
                    near.Second[j] = near.First[j];
                    near.SecondSlot[j] = near.FirstSlot[j];
                    near.First[j] = d[j];
                    near.FirstSlot[j] = static_cast<std::uint32_t>(bestSlot);
                } else if (d[j] < near.Second[j]) {
                    near.Second[j] = d[j];
                    near.SecondSlot[j] = static_cast<std::uint32_t>(bestSlot);
                }
            }
        }
        if (!improved) {
            break;
        }
    }
    return kept;
}

// For every colour, what the kept candidates and their blends offer: the nearest of them, the
// kept slots it takes (one for a thread, two for a blend), and the nearest of those not taking
// each of the two, which is what the colour falls back on when that slot is exchanged.
struct nearestOffer {
    std::vector<double> Best, WithoutFirst, WithoutSecond;
    std::vector<std::uint32_t> First, Second;
    // The blends of two kept candidates: the pair and the two slots.
    struct keptPair {
        std::uint32_t Pair, First, Second;
    };
    std::vector<keptPair> Pairs;

    explicit nearestOffer(std::size_t colours)
        : Best(colours),
          WithoutFirst(colours),
          WithoutSecond(colours),
          First(colours),
          Second(colours) {}

    void pairsOf(const reductionPairs& pairs, std::span<const std::size_t> kept,
                 std::span<const std::int32_t> slotOf) {
        Pairs.clear();
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            for (const reductionPairs::partner& p : pairs.partnersOf(kept[slot])) {
                const std::int32_t other = slotOf[p.Other];
                if (other > static_cast<std::int32_t>(slot)) {
                    Pairs.push_back({p.Pair, static_cast<std::uint32_t>(slot),
                                     static_cast<std::uint32_t>(other)});
                }
            }
        }
    }

    void update(const reductionDifferences& differences, const reductionPairs& pairs,
                std::span<const std::size_t> kept, std::size_t j) {
        constexpr double none = std::numeric_limits<double>::infinity();
        double best = none;
        std::uint32_t first = 0, second = 0;
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            if (const double d = differences.at(kept[slot], j); d < best) {
                best = d;
                first = second = static_cast<std::uint32_t>(slot);
            }
        }
        for (const keptPair& p : Pairs) {
            if (const double d = pairs.row(p.Pair)[j]; d < best) {
                best = d;
                first = p.First;
                second = p.Second;
            }
        }
        double withoutFirst = none, withoutSecond = none;
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            const double d = differences.at(kept[slot], j);
            if (slot != first) {
                withoutFirst = std::min(withoutFirst, d);
            }
            if (slot != second) {
                withoutSecond = std::min(withoutSecond, d);
            }
        }
        for (const keptPair& p : Pairs) {
            const double d = pairs.row(p.Pair)[j];
            if (p.First != first && p.Second != first) {
                withoutFirst = std::min(withoutFirst, d);
            }
            if (p.First != second && p.Second != second) {
                withoutSecond = std::min(withoutSecond, d);
            }
        }
        Best[j] = best;
        First[j] = first;
        Second[j] = second;
        WithoutFirst[j] = withoutFirst;
        WithoutSecond[j] = withoutSecond;
    }
};

// refine with blends (some candidates kept, some dropped): the same single exchanges, each dropped
// candidate weighed against every kept one in one pass over the colours. Taking candidate c into
// slot s offers c and its blends with the kept candidates but s; dropping s takes away s and every
// blend with it.
std::vector<std::size_t> refineWithPairs(const reductionSearch& search,
                                         std::vector<std::size_t> kept) {
    const reductionDifferences& differences = search.Differences;
    const reductionPairs& pairs = *search.Pairs;
    const std::size_t n = differences.colours();
    const std::size_t count = differences.candidates();
    const std::size_t k = kept.size();
    const double* weights = search.Weights.data();
    std::vector<std::int32_t> slotOf(count, -1);
    for (std::size_t slot = 0; slot < k; ++slot) {
        slotOf[kept[slot]] = static_cast<std::int32_t>(slot);
    }
    nearestOffer offer(n);
    double total = 0;
    auto workOut = [&] {
        offer.pairsOf(pairs, kept, slotOf);
        total = 0;
        for (std::size_t j = 0; j < n; ++j) {
            offer.update(differences, pairs, kept, j);
            total += weights[j] * offer.Best[j];
        }
    };
    workOut();
    constexpr std::uint32_t noSlot = std::numeric_limits<std::uint32_t>::max();
    std::vector<double> scratch, perSlot(k);
    std::vector<std::pair<std::uint32_t, const float*>> partners;
    for (int round = 0; round < search.ExchangeRounds; ++round) {
        bool improved = false;
        for (std::size_t c = 0; c < count; ++c) {
            if (slotOf[c] >= 0) {
                continue;
            }
            const double* d = differences.row(c, scratch);
            partners.clear();
            for (const reductionPairs::partner& p : pairs.partnersOf(c)) {
                if (slotOf[p.Other] >= 0) {
                    partners.emplace_back(static_cast<std::uint32_t>(slotOf[p.Other]),
                                          pairs.row(p.Pair));
                }
            }
            double shared = 0;
            std::fill(perSlot.begin(), perSlot.end(), 0.0);
            for (std::size_t j = 0; j < n; ++j) {
                // What c offers: its nearest, the slot of its partner there (none for c alone),
                // and its nearest with another partner.
                double offered = d[j], second = std::numeric_limits<double>::infinity();
                std::uint32_t partnerSlot = noSlot;
                for (const auto& [slot, row] : partners) {
                    const double v = row[j];
                    if (v < offered) {
                        second = offered;
                        offered = v;
                        partnerSlot = slot;
                    } else if (v < second) {
                        second = v;
                    }
                }
                const double best = offer.Best[j];
                const double kept = std::min(best, offered);
                shared += weights[j] * (kept - best);
                // The slots whose exchange changes this colour otherwise than the rest do.
                auto exchanged = [&](std::uint32_t slot) {
                    const double left = slot == offer.First[j]    ? offer.WithoutFirst[j]
                                        : slot == offer.Second[j] ? offer.WithoutSecond[j]
                                                                  : best;
                    const double gained = slot == partnerSlot ? second : offered;
                    perSlot[slot] += weights[j] * (std::min(left, gained) - kept);
                };
                exchanged(offer.First[j]);
                if (offer.Second[j] != offer.First[j]) {
                    exchanged(offer.Second[j]);
                }
                if (partnerSlot != noSlot && partnerSlot != offer.First[j] &&
                    partnerSlot != offer.Second[j]) {
                    exchanged(partnerSlot);
                }
            }
            const std::size_t bestSlot = bestExchange(shared, perSlot, total).Slot;
            if (bestSlot == k) {
                continue;
            }
            slotOf[kept[bestSlot]] = -1;
            slotOf[c] = static_cast<std::int32_t>(bestSlot);
            kept[bestSlot] = c;
            improved = true;
            workOut();
        }
        if (!improved) {
            break;
        }
    }
    return kept;
}

// greedyOrder with blends: a candidate's gain also counts its blends with those chosen before,
// so it can grow as more are chosen, and every gain is worked out again at every step. Each
// candidate's offer (itself and its blends with the chosen) is kept up to date as they are chosen.
std::vector<std::size_t> greedyOrderWithPairs(const reductionSearch& search, std::size_t keep) {
    const reductionDifferences& differences = search.Differences;
    const reductionPairs& pairs = *search.Pairs;
    const std::size_t n = differences.colours();
    const std::size_t count = differences.candidates();
    keep = std::min(keep, count);
    const double* weights = search.Weights.data();
    std::vector<double> offers(count * n), scratch;
    for (std::size_t c = 0; c < count; ++c) {
        const double* d = differences.row(c, scratch);
        std::copy(d, d + n, offers.begin() + static_cast<std::ptrdiff_t>(c * n));
    }
    std::vector<double> current(n, std::numeric_limits<double>::infinity());
    std::vector<bool> taken(count, false);
    std::vector<std::size_t> order;
    auto ranksBefore = [&](std::size_t a, std::size_t b) {
        if (search.Ties == reductionTies::MoreStitchesFirst &&
            search.Stitches[a] != search.Stitches[b]) {
            return search.Stitches[a] > search.Stitches[b];
        }
        return a < b;
    };
    for (std::size_t step = 0; step < keep; ++step) {
        std::size_t best = count;
        double bestGain = 0;
        for (std::size_t c = 0; c < count; ++c) {
            if (taken[c]) {
                continue;
            }
            const double* offer = offers.data() + c * n;
            // The first choice by its summed difference (every gain is infinite then).
            const double gain = step == 0 ? -coveredSum(weights, current.data(), offer, n)
                                          : gainOf(weights, current.data(), offer, n);
            if (best == count || gain > bestGain || (gain == bestGain && ranksBefore(c, best))) {
                best = c;
                bestGain = gain;
            }
        }
        taken[best] = true;
        order.push_back(best);
        const double* chosen = offers.data() + best * n;
        for (std::size_t j = 0; j < n; ++j) {
            current[j] = std::min(current[j], chosen[j]);
        }
        for (const reductionPairs::partner& p : pairs.partnersOf(best)) {
            if (taken[p.Other]) {
                continue;
            }
            double* offer = offers.data() + p.Other * n;
            const float* row = pairs.row(p.Pair);
            for (std::size_t j = 0; j < n; ++j) {
                offer[j] = std::min(offer[j], double{row[j]});
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        if (!taken[c]) {
            order.push_back(c);
        }
    }
    return order;
}

}  // namespace

// After the first choice, a candidate's gain can only shrink as more are kept (a colour already
// close to a kept candidate has less to win), so a gain worked out in an earlier step is an upper
// bound now: only candidates whose bound could still beat the best are worked out again.
std::vector<std::size_t> greedyOrder(const reductionSearch& search, std::size_t keep) {
    if (search.Pairs != nullptr) {
        return greedyOrderWithPairs(search, keep);
    }
    const reductionDifferences& differences = search.Differences;
    const std::size_t n = differences.colours();
    const std::size_t count = differences.candidates();
    keep = std::min(keep, count);
    const double* weights = search.Weights.data();
    std::vector<double> scratch;
    std::vector<double> current(n, std::numeric_limits<double>::infinity());
    std::vector<bool> taken(count, false);
    std::vector<std::size_t> order;
    auto take = [&](std::size_t k) {
        taken[k] = true;
        order.push_back(k);
        const double* chosen = differences.row(k, scratch);
        for (std::size_t j = 0; j < n; ++j) {
            current[j] = std::min(current[j], chosen[j]);
        }
    };
    auto ranksBefore = [&](std::size_t a, std::size_t b) {
        if (search.Ties == reductionTies::MoreStitchesFirst &&
            search.Stitches[a] != search.Stitches[b]) {
            return search.Stitches[a] > search.Stitches[b];
        }
        return a < b;
    };
    if (keep > 0) {
        std::size_t best = count;
        double bestSum = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const double sum = coveredSum(weights, current.data(), differences.row(k, scratch), n);
            if (best == count || sum < bestSum || (sum == bestSum && ranksBefore(k, best))) {
                best = k;
                bestSum = sum;
            }
        }
        take(best);
    }
    std::vector<double> bound(count, std::numeric_limits<double>::infinity());
    std::vector<bool> fresh(count);
    for (std::size_t step = 1; step < keep; ++step) {
        std::fill(fresh.begin(), fresh.end(), false);
        for (;;) {
            std::size_t top = count;
            for (std::size_t k = 0; k < count; ++k) {
                if (!taken[k] && (top == count || bound[k] > bound[top] ||
                                  (bound[k] == bound[top] && ranksBefore(k, top)))) {
                    top = k;
                }
            }
            if (fresh[top]) {
                take(top);
                break;
            }
            bound[top] = gainOf(weights, current.data(), differences.row(top, scratch), n);
            fresh[top] = true;
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!taken[k]) {
            order.push_back(k);
        }
    }
    return order;
}

std::vector<std::size_t> chooseKeptPositions(const reductionSearch& search, std::size_t keep) {
    const reductionDifferences& differences = search.Differences;
    keep = std::min(keep, differences.candidates());
    auto greedy = greedyOrder(search, keep);
    greedy.resize(keep);
    auto best = refine(search, std::move(greedy));
    double bestTotal = reductionTotal(differences, search.Weights, best, search.Pairs);
    // The most frequent candidates are the plain choice; a set grown from them occasionally lands
    // in a better place than the greedy one, and the chart must never be worse than that choice.
    std::vector<std::size_t> frequent(differences.candidates());
    std::iota(frequent.begin(), frequent.end(), std::size_t{0});
    std::stable_sort(frequent.begin(), frequent.end(), [&](std::size_t a, std::size_t b) {
        return search.Stitches[a] > search.Stitches[b];
    });
    frequent.resize(keep);
    if (reductionTotal(differences, search.Weights, frequent, search.Pairs) < bestTotal) {
        auto other = refine(search, std::move(frequent));
        if (const double total = reductionTotal(differences, search.Weights, other, search.Pairs);
            total < bestTotal) {
            best = std::move(other);
            bestTotal = total;
        }
    }
    return best;
}

double reductionTotal(const reductionDifferences& differences, std::span<const double> weights,
                      std::span<const std::size_t> kept, const reductionPairs* pairs) {
    const std::size_t n = differences.colours();
    std::vector<double> nearest(n, std::numeric_limits<double>::infinity());
    std::vector<double> scratch;
    for (const std::size_t k : kept) {
        const double* d = differences.row(k, scratch);
        for (std::size_t j = 0; j < n; ++j) {
            nearest[j] = std::min(nearest[j], d[j]);
        }
    }
    if (pairs != nullptr) {
        std::vector<bool> isKept(differences.candidates(), false);
        for (const std::size_t k : kept) {
            isKept[k] = true;
        }
        for (std::size_t p = 0; p < pairs->size(); ++p) {
            if (isKept[pairs->of(p).first] && isKept[pairs->of(p).second]) {
                const float* d = pairs->row(p);
                for (std::size_t j = 0; j < n; ++j) {
                    nearest[j] = std::min(nearest[j], double{d[j]});
                }
            }
        }
    }
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        sum += weights[j] * nearest[j];
    }
    return sum;
}

}  // namespace backend
