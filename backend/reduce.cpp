/*
 * Decides which palette threads a chart keeps and repaints the stitches that lose theirs. Stitch i
 * has its sampled colour in rgb[3i] to rgb[3i + 2] and its palette row in rows[i], so rgb must
 * hold three bytes for every row. One ordering ranks the used rows by how well they cover the
 * sampled colours together, the other by stitch count. A caller passes the front of either order
 * to moveToKept, which rewrites rows in place; the mean error can be measured before and after.
 * Nothing is kept between calls.
 */
#include "reduce.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "colors.hpp"

namespace backend {

namespace {

using rowCounts = std::array<std::int64_t, paletteSize>;

// Each value indexes the array unchecked, so every row must be below paletteSize.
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

// Sorting the packed colours puts equal ones side by side, so each run becomes one entry and its
// length the count: {5, 5, 9} gives colours {5, 9} with counts {2, 1}.
colorHistogram histogramOf(std::span<const std::uint8_t> rgb) {
    std::vector<std::uint32_t> packed(rgb.size() / 3);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        packed[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 |
                    std::uint32_t{rgb[3 * i + 2]};
    }
    std::sort(packed.begin(), packed.end());
    colorHistogram histogram;
    for (std::size_t i = 0; i < packed.size();) {
        std::size_t end = i + 1;
        while (end < packed.size() && packed[end] == packed[i]) {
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
    // Written as j + 4 <= n because n - 4 would wrap around for n below 4. With n = 10 two passes
    // cover 0 to 7 and the tail loop adds 8 and 9 to s0.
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

}  // namespace

// Greedy: each step takes the row that, together with those already taken, leaves the smallest
// total distance from the stitches to their nearest taken thread. Only the first `keep` entries
// are ranked this way; the other used rows follow in palette order.
std::vector<int> orderByCoverage(std::span<const std::uint8_t> rgb,
                                 std::span<const std::uint8_t> rows, std::size_t keep) {
    const rowCounts counts = countRows(rows);
    std::vector<int> candidates;
    for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
        if (counts[row] > 0) {
            candidates.push_back(row);
        }
    }
    // With no more steps than candidates, every step finds an untaken one and `best` is a valid
    // index afterwards.
    keep = std::min(keep, candidates.size());

    const colorHistogram histogram = histogramOf(rgb);
    const std::size_t n = histogram.Colors.size();
    // distances[k * n + j]: from candidate k to distinct colour j.
    std::vector<double> distances(candidates.size() * n);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const DMCColor& thread = dmcPalette[candidates[k]];
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint32_t c = histogram.Colors[j];
            distances[k * n + j] = colorDistance(c >> 16 & 0xff, c >> 8 & 0xff, c & 0xff, thread.R,
                                                 thread.G, thread.B);
        }
    }

    // Distance from each distinct colour to its nearest taken thread. Infinity makes the first
    // step count a candidate's full distances. Later, a colour with count 5 and current 30 adds 60
    // for a candidate at distance 12, but 150 for one at 40.
    std::vector<double> current(n, std::numeric_limits<double>::infinity());
    std::vector<bool> taken(candidates.size(), false);
    std::vector<int> order;
    for (std::size_t step = 0; step < keep; ++step) {
        std::size_t best = candidates.size();
        double bestSum = 0;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if (taken[k]) {
                continue;
            }
            const double sum =
                coveredSum(histogram.Counts.data(), current.data(), distances.data() + k * n, n);
            // Candidates come in palette order, so on a full tie the earlier row stays.
            if (best == candidates.size() || sum < bestSum ||
                (sum == bestSum && counts[candidates[k]] > counts[candidates[best]])) {
                best = k;
                bestSum = sum;
            }
        }
        taken[best] = true;
        order.push_back(candidates[best]);
        const double* chosen = distances.data() + best * n;
        for (std::size_t j = 0; j < n; ++j) {
            current[j] = std::min(current[j], chosen[j]);
        }
    }
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (!taken[k]) {
            order.push_back(candidates[k]);
        }
    }
    return order;
}

std::vector<int> orderByFrequency(std::span<const std::uint8_t> rows) {
    const rowCounts counts = countRows(rows);
    std::vector<int> order;
    for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
        if (counts[row] > 0) {
            order.push_back(row);
        }
    }
    // The list starts in palette order and the sort is stable, so equal counts stay in that order:
    // rows 3, 7, 9 with counts 5, 9, 5 give 7, 3, 9.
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
    // `kept` may come in order of choice; sorting it makes the strict comparison below settle ties
    // for the lowest palette row, whatever order the caller used.
    std::vector<int> keptInOrder(kept.begin(), kept.end());
    std::sort(keptInOrder.begin(), keptInOrder.end());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A stitch already on a kept row stays there, and an empty `kept` leaves the whole chart
        // as it was.
        if (isKept[rows[i]] || keptInOrder.empty()) {
            continue;
        }
        const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        int best = keptInOrder.front();
        int bestDistance = std::numeric_limits<int>::max();
        for (const int row : keptInOrder) {
            const DMCColor& thread = dmcPalette[row];
            const int dr = r - thread.R, dg = g - thread.G, db = b - thread.B;
            // Squares rank the threads as their roots would, and the largest sum, 3 * 255 * 255 =
            // 195075, fits an int.
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = row;
            }
        }
        rows[i] = static_cast<std::uint8_t>(best);
    }
}

double meanStitchError(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows) {
    // Avoids dividing zero by zero, which would give NaN.
    if (rows.empty()) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DMCColor& thread = dmcPalette[rows[i]];
        sum +=
            colorDistance(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], thread.R, thread.G, thread.B);
    }
    return sum / static_cast<double>(rows.size());
}

}  // namespace backend
