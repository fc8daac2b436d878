#pragma once
// Colour reduction of the basic chart: which of its 40 thread colours it keeps when the stitcher
// limits their number, and what becomes of the stitches whose colour is dropped. The search is
// reduction.hpp's, weighing colorDistance, with basicChartRule.
//
// Every function works on the stitches' sampled colours (`rgb`, three bytes a stitch) and the
// palette row each stitch holds (`rows`, one index into dmcPalette a stitch). Pure functions of
// their arguments; any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace backend {

// The palette rows that occur in `rows`, ordered so that keeping the first n of them leaves the
// chart as close to the photo as a greedy choice can: first the row that alone gives the smallest
// summed colorDistance to every stitch's sampled colour, then each time the row that most lowers
// the summed distance from every stitch to its nearest kept row. Ties go to the row held by more
// stitches, then to the earlier palette row. Only the first `keep` entries are ordered so; the
// rest follow in palette order.
std::vector<int> orderByCoverage(std::span<const std::uint8_t> rgb,
                                 std::span<const std::uint8_t> rows, std::size_t keep);

// The rows a reduction to `keep` colours keeps, in the order of the list it is taken from: the
// first `keep` of orderByCoverage, improved by exchanging one kept row for a dropped one while
// that lowers the summed distance. Never worse than keeping the `keep` most frequent rows.
std::vector<int> chooseKept(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> rows,
                            std::size_t keep);

// The palette rows that occur in `rows`, most stitches first, ties in palette order. The plain
// order a reduction would otherwise use; kept for comparison.
std::vector<int> orderByFrequency(std::span<const std::uint8_t> rows);

// Moves every stitch whose row is not in `kept` to the kept row nearest to its sampled colour
// (the earlier palette row on ties). Stitches on a kept row stay: their row is the nearest of all.
void moveToKept(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> rows,
                std::span<const int> kept);

}  // namespace backend
