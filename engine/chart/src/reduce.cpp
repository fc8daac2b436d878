#include "reduce.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/colors.hpp"

namespace backend {

namespace {

using rowCounts = std::array<std::int64_t, paletteSize>;

rowCounts countRows(std::span<const std::uint8_t> rows) {
    rowCounts counts{};
    for (const std::uint8_t row : rows) {
        ++counts[row];
    }
    return counts;
}

// The distinct sampled colours and how many stitches have each. A chart has far fewer distinct
// colours than stitches, so the greedy search runs over these instead of the stitches.
struct colorHistogram {
    std::vector<std::uint32_t> Colors;  // 0xRRGGBB, ascending
    std::vector<double> Counts;
};

colorHistogram histogramOf(std::span<const std::uint8_t> rgb) {
    const std::size_t count = rgb.size() / 3;
    std::vector<std::uint32_t> packed(count), scratch(count);
    for (std::size_t i = 0; i < count; ++i) {
        packed[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 |
                    std::uint32_t{rgb[3 * i + 2]};
    }
    // Three counting passes of one byte each sort the 24-bit keys in linear time.
    for (int shift = 0; shift < 24; shift += 8) {
        std::array<std::size_t, 257> offsets{};
        for (const std::uint32_t c : packed) {
            ++offsets[(c >> shift & 0xff) + 1];
        }
        for (std::size_t b = 1; b < offsets.size(); ++b) {
            offsets[b] += offsets[b - 1];
        }
        for (const std::uint32_t c : packed) {
            scratch[offsets[c >> shift & 0xff]++] = c;
        }
        packed.swap(scratch);
    }
    colorHistogram histogram;
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && packed[end] == packed[i]) {
            ++end;
        }
        histogram.Colors.push_back(packed[i]);
        histogram.Counts.push_back(static_cast<double>(end - i));
        i = end;
    }
    return histogram;
}

// Sum over the distinct colours of count * min(current, distance), with four running sums so the
// loop does not wait on one addition after another.
double coveredSum(const double* counts, const double* current, const double* distance,
                  std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += counts[j] * std::min(current[j], distance[j]);
        s1 += counts[j + 1] * std::min(current[j + 1], distance[j + 1]);
        s2 += counts[j + 2] * std::min(current[j + 2], distance[j + 2]);
        s3 += counts[j + 3] * std::min(current[j + 3], distance[j + 3]);
    }
    for (; j < n; ++j) {
        s0 += counts[j] * std::min(current[j], distance[j]);
    }
    return (s0 + s1) + (s2 + s3);
}

// Everything the coverage search needs: the used rows, the distinct sampled colours with their
// counts, and the distances between them. The distances of a chart of ordinary size are worked
// out once and kept (at most tableBudget bytes: a width-200 chart of a 3:2 photo fits); those of
// a larger chart are worked out again whenever needed, so memory never grows with 40 doubles a
// stitch.
constexpr std::size_t tableBudget = std::size_t{20} << 20;

struct coverageTable {
    rowCounts Counts{};
    std::vector<int> Candidates;  // used palette rows, in palette order
    std::size_t N = 0;            // distinct colours
    std::vector<double> Weights;  // stitches of each distinct colour
    std::vector<double> R, G, B;  // the distinct colours' components
    std::vector<double> Table;    // [k * N + j] when kept, else empty

    // colorDistance from candidate k to distinct colour j. The squared sum is a whole number, so
    // its root is the same double as colorDistance gives.
    double distance(std::size_t k, std::size_t j) const {
        if (!Table.empty()) {
            return Table[k * N + j];
        }
        const DMCColor& thread = dmcPalette[Candidates[k]];
        const double dr = R[j] - thread.R, dg = G[j] - thread.G, db = B[j] - thread.B;
        return std::sqrt(dr * dr + dg * dg + db * db);
    }

    // Every distance from candidate k: from the table, or worked out into `out`.
    const double* distancesOf(std::size_t k, std::vector<double>& out) const {
        if (!Table.empty()) {
            return Table.data() + k * N;
        }
        out.resize(N);
        computeDistances(k, out.data());
        return out.data();
    }

    void computeDistances(std::size_t k, double* out) const {
        const DMCColor& thread = dmcPalette[Candidates[k]];
        const double tr = thread.R, tg = thread.G, tb = thread.B;
        std::size_t j = 0;
#if defined(__SSE2__)
        // Two roots at a time; sqrtpd rounds exactly as sqrt does.
        const __m128d vr = _mm_set1_pd(tr), vg = _mm_set1_pd(tg), vb = _mm_set1_pd(tb);
        for (; j + 2 <= N; j += 2) {
            const __m128d dr = _mm_sub_pd(_mm_loadu_pd(&R[j]), vr);
            const __m128d dg = _mm_sub_pd(_mm_loadu_pd(&G[j]), vg);
            const __m128d db = _mm_sub_pd(_mm_loadu_pd(&B[j]), vb);
            const __m128d sum =
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(dr, dr), _mm_mul_pd(dg, dg)), _mm_mul_pd(db, db));
            _mm_storeu_pd(out + j, _mm_sqrt_pd(sum));
        }
#endif
        for (; j < N; ++j) {
            const double dr = R[j] - tr, dg = G[j] - tg, db = B[j] - tb;
            out[j] = std::sqrt(dr * dr + dg * dg + db * db);
        }
    }
};

coverageTable tableOf(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows) {
    coverageTable table;
    table.Counts = countRows(rows);
    for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
        if (table.Counts[row] > 0) {
            table.Candidates.push_back(row);
        }
    }
    const colorHistogram histogram = histogramOf(rgb);
    table.N = histogram.Colors.size();
    table.Weights = histogram.Counts;
    table.R.resize(table.N);
    table.G.resize(table.N);
    table.B.resize(table.N);
    for (std::size_t j = 0; j < table.N; ++j) {
        const std::uint32_t c = histogram.Colors[j];
        table.R[j] = c >> 16 & 0xff;
        table.G[j] = c >> 8 & 0xff;
        table.B[j] = c & 0xff;
    }
    if (table.Candidates.size() * table.N * sizeof(double) <= tableBudget) {
        table.Table.resize(table.Candidates.size() * table.N);
        for (std::size_t k = 0; k < table.Candidates.size(); ++k) {
            table.computeDistances(k, table.Table.data() + k * table.N);
        }
    }
    return table;
}

// How much keeping a candidate would lower the summed distance: sum of count * max(current -
// distance, 0), again with four running sums.
double gainOf(const double* counts, const double* current, const double* distance, std::size_t n) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += counts[j] * std::max(current[j] - distance[j], 0.0);
        s1 += counts[j + 1] * std::max(current[j + 1] - distance[j + 1], 0.0);
        s2 += counts[j + 2] * std::max(current[j + 2] - distance[j + 2], 0.0);
        s3 += counts[j + 3] * std::max(current[j + 3] - distance[j + 3], 0.0);
    }
    for (; j < n; ++j) {
        s0 += counts[j] * std::max(current[j] - distance[j], 0.0);
    }
    return (s0 + s1) + (s2 + s3);
}

// The greedy order as candidate positions: the first `keep` chosen one by one, then the rest.
// After the first choice, a candidate's gain can only shrink as more colours are kept (a stitch
// already close to a kept colour has less to win), so a gain worked out in an earlier step is an
// upper bound now: only candidates whose bound could still beat the best are worked out again.
std::vector<std::size_t> greedyOrder(const coverageTable& table, std::size_t keep) {
    const std::size_t n = table.N;
    const std::size_t count = table.Candidates.size();
    const double* counts = table.Weights.data();
    std::vector<double> scratch;
    std::vector<double> current(n, std::numeric_limits<double>::infinity());
    std::vector<bool> taken(count, false);
    std::vector<std::size_t> order;
    auto take = [&](std::size_t k) {
        taken[k] = true;
        order.push_back(k);
        const double* chosen = table.distancesOf(k, scratch);
        for (std::size_t j = 0; j < n; ++j) {
            current[j] = std::min(current[j], chosen[j]);
        }
    };
    // Ties go to the row more stitches hold, then to the earlier row.
    auto ranksBefore = [&](std::size_t a, std::size_t b) {
        return table.Counts[table.Candidates[a]] > table.Counts[table.Candidates[b]] ||
               (table.Counts[table.Candidates[a]] == table.Counts[table.Candidates[b]] && a < b);
    };
    if (keep > 0) {
        std::size_t best = count;
        double bestSum = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const double sum = coveredSum(counts, current.data(), table.distancesOf(k, scratch), n);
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
            bound[top] = gainOf(counts, current.data(), table.distancesOf(top, scratch), n);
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

// Summed distance from every stitch to its nearest kept candidate.
double totalOf(const coverageTable& table, std::span<const std::size_t> kept) {
    std::vector<double> nearest(table.N, std::numeric_limits<double>::infinity());
    std::vector<double> scratch;
    for (const std::size_t k : kept) {
        const double* d = table.distancesOf(k, scratch);
        for (std::size_t j = 0; j < table.N; ++j) {
            nearest[j] = std::min(nearest[j], d[j]);
        }
    }
    double sum = 0;
    for (std::size_t j = 0; j < table.N; ++j) {
        sum += table.Weights[j] * nearest[j];
    }
    return sum;
}

// For every distinct colour, the nearest and second-nearest kept colours and their distances.
struct nearestKept {
    std::vector<double> First, Second;
    std::vector<std::uint32_t> FirstSlot, SecondSlot;

    // Works out colour j afresh from every slot of `kept`.
    void update(const coverageTable& table, std::span<const std::size_t> kept, std::size_t j) {
        double first = std::numeric_limits<double>::infinity(), second = first;
        std::uint32_t firstSlot = 0, secondSlot = 0;
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            const double d = table.distance(kept[slot], j);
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

// Improves a kept set by exchanging one kept colour for one dropped colour while that lowers the
// summed distance, until no single exchange helps. Greedy choices can lock in an early colour
// that a later pair makes redundant; this undoes that. Each dropped candidate is weighed against
// every kept colour in one pass over the colours: what the candidate gains everywhere, plus, per
// kept colour, what removing it costs where it was the nearest. An exchange that helps is made at
// once, and only the colours whose nearest or second-nearest was the one removed are worked out
// again.
std::vector<std::size_t> refineKept(const coverageTable& table, std::vector<std::size_t> kept) {
    const std::size_t n = table.N;
    const std::size_t k = kept.size();
    if (k == 0) {
        return kept;
    }
    const double* counts = table.Weights.data();
    std::vector<double> scratch;
    nearestKept near{std::vector<double>(n), std::vector<double>(n), std::vector<std::uint32_t>(n),
                     std::vector<std::uint32_t>(n)};
    for (std::size_t j = 0; j < n; ++j) {
        near.update(table, kept, j);
    }
    double total = 0;
    for (std::size_t j = 0; j < n; ++j) {
        total += counts[j] * near.First[j];
    }
    std::vector<bool> isKept(table.Candidates.size(), false);
    for (const std::size_t c : kept) {
        isKept[c] = true;
    }
    std::vector<double> perSlot(k);
    for (int round = 0; round < 32; ++round) {
        bool improved = false;
        for (std::size_t c = 0; c < table.Candidates.size(); ++c) {
            if (isKept[c]) {
                continue;
            }
            const double* d = table.distancesOf(c, scratch);
            double shared = 0;
            std::fill(perSlot.begin(), perSlot.end(), 0.0);
            for (std::size_t j = 0; j < n; ++j) {
                const double gain = std::min(d[j] - near.First[j], 0.0);
                shared += counts[j] * gain;
                perSlot[near.FirstSlot[j]] +=
                    counts[j] * (std::min(d[j], near.Second[j]) - near.First[j] - gain);
            }
            // Only a clear improvement counts, so rounding can never make two sets trade places.
            double bestDelta = -1e-9 * std::max(total, 1.0);
            std::size_t bestSlot = k;
            for (std::size_t slot = 0; slot < k; ++slot) {
                if (shared + perSlot[slot] < bestDelta) {
                    bestDelta = shared + perSlot[slot];
                    bestSlot = slot;
                }
            }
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
                    near.update(table, kept, j);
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

std::vector<int> rowsOf(const coverageTable& table, std::span<const std::size_t> positions) {
    std::vector<int> rows;
    for (const std::size_t k : positions) {
        rows.push_back(table.Candidates[k]);
    }
    return rows;
}

}  // namespace

std::vector<int> orderByCoverage(std::span<const std::uint8_t> rgb,
                                 std::span<const std::uint8_t> rows, std::size_t keep) {
    const coverageTable table = tableOf(rgb, rows);
    return rowsOf(table, greedyOrder(table, std::min(keep, table.Candidates.size())));
}

std::vector<int> chooseKept(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows,
                            std::size_t keep) {
    const coverageTable table = tableOf(rgb, rows);
    keep = std::min(keep, table.Candidates.size());
    auto greedy = greedyOrder(table, keep);
    greedy.resize(keep);
    auto best = refineKept(table, greedy);
    double bestTotal = totalOf(table, best);
    // The most frequent colours are the plain choice; a set grown from them occasionally lands in
    // a better place than the greedy one, and the chart must never be worse than that choice.
    std::vector<std::size_t> frequent;
    for (const int row : orderByFrequency(rows)) {
        frequent.push_back(static_cast<std::size_t>(
            std::find(table.Candidates.begin(), table.Candidates.end(), row) -
            table.Candidates.begin()));
    }
    frequent.resize(keep);
    if (totalOf(table, frequent) < bestTotal) {
        auto other = refineKept(table, frequent);
        if (const double total = totalOf(table, other); total < bestTotal) {
            best = std::move(other);
            bestTotal = total;
        }
    }
    return rowsOf(table, best);
}

std::vector<int> orderByFrequency(std::span<const std::uint8_t> rows) {
    const rowCounts counts = countRows(rows);
    std::vector<int> order;
    for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
        if (counts[row] > 0) {
            order.push_back(row);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return counts[a] > counts[b]; });
    return order;
}

void moveToKept(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> rows,
                std::span<const int> kept) {
    std::array<bool, paletteSize> isKept{};
    for (const int row : kept) {
        isKept[row] = true;
    }
    std::vector<int> keptInOrder(kept.begin(), kept.end());
    std::sort(keptInOrder.begin(), keptInOrder.end());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (isKept[rows[i]] || keptInOrder.empty()) {
            continue;
        }
        const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        int best = keptInOrder.front();
        int bestDistance = std::numeric_limits<int>::max();
        for (const int row : keptInOrder) {
            const DMCColor& thread = dmcPalette[row];
            const int dr = r - thread.R, dg = g - thread.G, db = b - thread.B;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = row;
            }
        }
        rows[i] = static_cast<std::uint8_t>(best);
    }
}

}  // namespace backend
