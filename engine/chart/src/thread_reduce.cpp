#include "thread_reduce.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/parallel.hpp"

namespace backend {

namespace {

// table[k * n + j]: difference from colour j to candidate k, worked out on helper threads.
std::vector<double> differenceTable(const threadMatcher& matcher, const weightedColors& colors,
                                    std::span<const std::uint16_t> candidates) {
    const std::size_t n = colors.Colors.size(), count = candidates.size();
    std::vector<double> table(count * n);
    onEveryWorker([&](std::size_t helper, std::size_t helpers) {
        for (std::size_t k = helper; k < count; k += helpers) {
            for (std::size_t j = 0; j < n; ++j) {
                table[k * n + j] = matcher.difference(colors.Colors[j], candidates[k]);
            }
        }
    });
    return table;
}

struct search {
    const std::vector<double>& table;
    const std::vector<double>& weights;
    std::size_t n;

    const double* row(std::size_t k) const { return table.data() + k * n; }

    double total(std::span<const std::size_t> kept) const {
        std::vector<double> nearest(n, std::numeric_limits<double>::infinity());
        for (const std::size_t k : kept) {
            const double* d = row(k);
            for (std::size_t j = 0; j < n; ++j) {
                nearest[j] = std::min(nearest[j], d[j]);
            }
        }
        double sum = 0;
        for (std::size_t j = 0; j < n; ++j) {
            sum += weights[j] * nearest[j];
        }
        return sum;
    }

    // Greedy choice with lazily refreshed gains: a gain can only shrink as threads are kept.
    std::vector<std::size_t> greedy(std::size_t count, std::size_t keep) const {
        std::vector<double> current(n, std::numeric_limits<double>::infinity());
        std::vector<bool> taken(count, false);
        std::vector<std::size_t> kept;
        auto gainOf = [&](std::size_t k) {
            const double* d = row(k);
            double gain = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const double now = std::isinf(current[j]) ? 1e9 : current[j];
                gain += weights[j] * std::max(now - d[j], 0.0);
            }
            return gain;
        };
        auto take = [&](std::size_t k) {
            taken[k] = true;
            kept.push_back(k);
            const double* d = row(k);
            for (std::size_t j = 0; j < n; ++j) {
                current[j] = std::min(current[j], d[j]);
            }
        };
        std::vector<double> bound(count, std::numeric_limits<double>::infinity());
        std::vector<bool> fresh(count);
        while (kept.size() < keep) {
            std::fill(fresh.begin(), fresh.end(), false);
            for (;;) {
                std::size_t top = count;
                for (std::size_t k = 0; k < count; ++k) {
                    if (!taken[k] && (top == count || bound[k] > bound[top])) {
                        top = k;
                    }
                }
                if (fresh[top]) {
                    take(top);
                    break;
                }
                bound[top] = gainOf(top);
                fresh[top] = true;
            }
        }
        return kept;
    }

    // Exchanges one kept candidate for a dropped one while that lowers the total; each dropped
    // candidate is weighed against every kept slot in one pass, with each colour's nearest and
    // second-nearest kept candidates.
    std::vector<std::size_t> refine(std::size_t count, std::vector<std::size_t> kept) const {
        const std::size_t slots = kept.size();
        if (slots == 0 || slots >= count) {
            return kept;
        }
        std::vector<double> first(n), second(n);
        std::vector<std::size_t> firstSlot(n);
        auto update = [&](std::size_t j) {
            double a = std::numeric_limits<double>::infinity(), b = a;
            std::size_t slotA = 0;
            for (std::size_t s = 0; s < slots; ++s) {
                const double d = row(kept[s])[j];
                if (d < a) {
                    b = a;
                    a = d;
                    slotA = s;
                } else if (d < b) {
                    b = d;
                }
            }
            first[j] = a;
            second[j] = b;
            firstSlot[j] = slotA;
        };
        for (std::size_t j = 0; j < n; ++j) {
            update(j);
        }
        std::vector<bool> isKept(count, false);
        for (const std::size_t k : kept) {
            isKept[k] = true;
        }
        std::vector<double> perSlot(slots);
        double total = 0;
        for (std::size_t j = 0; j < n; ++j) {
            total += weights[j] * first[j];
        }
        for (int round = 0; round < 16; ++round) {
            bool improved = false;
            for (std::size_t c = 0; c < count; ++c) {
                if (isKept[c]) {
                    continue;
                }
                const double* d = row(c);
                double shared = 0;
                std::fill(perSlot.begin(), perSlot.end(), 0.0);
                for (std::size_t j = 0; j < n; ++j) {
                    const double gain = std::min(d[j] - first[j], 0.0);
                    shared += weights[j] * gain;
                    perSlot[firstSlot[j]] +=
                        weights[j] * (std::min(d[j], second[j]) - first[j] - gain);
                }
                double bestDelta = -1e-9 * std::max(total, 1.0);
                std::size_t bestSlot = slots;
                for (std::size_t s = 0; s < slots; ++s) {
                    if (shared + perSlot[s] < bestDelta) {
                        bestDelta = shared + perSlot[s];
                        bestSlot = s;
                    }
                }
                if (bestSlot == slots) {
                    continue;
                }
                isKept[kept[bestSlot]] = false;
                isKept[c] = true;
                kept[bestSlot] = c;
                total += bestDelta;
                improved = true;
                for (std::size_t j = 0; j < n; ++j) {
                    update(j);
                }
            }
            if (!improved) {
                break;
            }
        }
        return kept;
    }
};

}  // namespace

std::vector<std::uint16_t> chooseKeptThreads(const threadMatcher& matcher,
                                             const weightedColors& colors,
                                             std::span<const std::uint16_t> candidates,
                                             std::span<const std::int64_t> stitches,
                                             std::size_t keep) {
    const std::size_t count = candidates.size();
    keep = std::min(keep, count);
    const std::vector<double> table = differenceTable(matcher, colors, candidates);
    const search s{table, colors.Weights, colors.Colors.size()};

    std::vector<std::size_t> best = s.refine(count, s.greedy(count, keep));
    double bestTotal = s.total(best);
    // The plain choice, most stitches first (ties to the earlier thread), must never win.
    std::vector<std::size_t> frequent(count);
    std::iota(frequent.begin(), frequent.end(), std::size_t{0});
    std::stable_sort(frequent.begin(), frequent.end(),
                     [&](std::size_t a, std::size_t b) { return stitches[a] > stitches[b]; });
    frequent.resize(keep);
    if (s.total(frequent) < bestTotal) {
        auto other = s.refine(count, frequent);
        if (const double total = s.total(other); total < bestTotal) {
            best = std::move(other);
            bestTotal = total;
        }
    }
    std::vector<std::uint16_t> kept;
    for (const std::size_t k : best) {
        kept.push_back(candidates[k]);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

double keptTotal(const threadMatcher& matcher, const weightedColors& colors,
                 std::span<const std::uint16_t> kept) {
    const std::vector<double> table = differenceTable(matcher, colors, kept);
    const search s{table, colors.Weights, colors.Colors.size()};
    std::vector<std::size_t> all(kept.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return s.total(all);
}

}  // namespace backend
