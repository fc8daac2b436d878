#include "reduce.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/colors.hpp"
#include "reduction.hpp"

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

// The basic chart's side of a reduction: its used rows as candidates, each distinct sampled
// colour once with its stitches as weight, and colorDistance between them.
struct basicReduction {
    std::vector<int> Candidates;         // used palette rows, in palette order
    std::vector<std::int64_t> Stitches;  // of each candidate
    std::vector<double> Weights;         // stitches of each distinct colour
    std::vector<double> R, G, B;         // the distinct colours' components

    // colorDistance from candidate k to distinct colour j. The squared sum is a whole number, so
    // its root is the same double as colorDistance gives.
    double distance(std::size_t k, std::size_t j) const {
        const DMCColor& thread = dmcPalette[Candidates[k]];
        const double dr = R[j] - thread.R, dg = G[j] - thread.G, db = B[j] - thread.B;
        return std::sqrt(dr * dr + dg * dg + db * db);
    }

    void distances(std::size_t k, double* out) const {
        const DMCColor& thread = dmcPalette[Candidates[k]];
        const double tr = thread.R, tg = thread.G, tb = thread.B;
        const std::size_t n = R.size();
        std::size_t j = 0;
#if defined(__SSE2__)
        // Two roots at a time; sqrtpd rounds exactly as sqrt does.
        const __m128d vr = _mm_set1_pd(tr), vg = _mm_set1_pd(tg), vb = _mm_set1_pd(tb);
        for (; j + 2 <= n; j += 2) {
            const __m128d dr = _mm_sub_pd(_mm_loadu_pd(&R[j]), vr);
            const __m128d dg = _mm_sub_pd(_mm_loadu_pd(&G[j]), vg);
            const __m128d db = _mm_sub_pd(_mm_loadu_pd(&B[j]), vb);
            const __m128d sum =
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(dr, dr), _mm_mul_pd(dg, dg)), _mm_mul_pd(db, db));
            _mm_storeu_pd(out + j, _mm_sqrt_pd(sum));
        }
#endif
        for (; j < n; ++j) {
            const double dr = R[j] - tr, dg = G[j] - tg, db = B[j] - tb;
            out[j] = std::sqrt(dr * dr + dg * dg + db * db);
        }
    }

    // The distances of a chart of ordinary size are kept; those of a larger chart are worked out
    // again whenever needed. Cheap enough to work out on this thread.
    reductionDifferences differences() const {
        return reductionDifferences(
            Candidates.size(), R.size(), [this](std::size_t k, double* out) { distances(k, out); },
            [this](std::size_t k, std::size_t j) { return distance(k, j); }, false);
    }

    reductionSearch search(const reductionDifferences& differences) const {
        return reductionSearch::of(differences, Weights, Stitches, basicChartRule);
    }

    std::vector<int> rowsOf(std::span<const std::size_t> positions) const {
        std::vector<int> rows;
        for (const std::size_t k : positions) {
            rows.push_back(Candidates[k]);
        }
        return rows;
    }
};

basicReduction reductionOf(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows) {
    basicReduction reduction;
    const rowCounts counts = countRows(rows);
    for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
        if (counts[row] > 0) {
            reduction.Candidates.push_back(row);
            reduction.Stitches.push_back(counts[row]);
        }
    }
    const colorHistogram histogram = histogramOf(rgb);
    const std::size_t n = histogram.Colors.size();
    reduction.Weights = histogram.Counts;
    reduction.R.resize(n);
    reduction.G.resize(n);
    reduction.B.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t c = histogram.Colors[j];
        reduction.R[j] = c >> 16 & 0xff;
        reduction.G[j] = c >> 8 & 0xff;
        reduction.B[j] = c & 0xff;
    }
    return reduction;
}

}  // namespace

std::vector<int> orderByCoverage(std::span<const std::uint8_t> rgb,
                                 std::span<const std::uint8_t> rows, std::size_t keep) {
    const basicReduction reduction = reductionOf(rgb, rows);
    const reductionDifferences differences = reduction.differences();
    return reduction.rowsOf(greedyOrder(reduction.search(differences), keep));
}

std::vector<int> chooseKept(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows,
                            std::size_t keep) {
    const basicReduction reduction = reductionOf(rgb, rows);
    const reductionDifferences differences = reduction.differences();
    return reduction.rowsOf(chooseKeptPositions(reduction.search(differences), keep));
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
