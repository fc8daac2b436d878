/*
 * Three passes that rewrite a chart's rows in place, moving stitches to other threads, and a count
 * of the stitches left alone. One pass decides from a copy of the chart, one from the chart as it
 * changes, and one from counts over the whole chart, so the order in which they run can change the
 * result. The two absorbing passes weigh a move by how much it adds to the difference from the
 * stitch's own colour; a move to a closer thread therefore adds a negative amount and passes a
 * limit of zero or more.
 */
#include "chart/cleanup.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace backend {

namespace {

// Calls visit with the thread of each of the eight neighbours of (x, y) that lie inside the
// chart, row by row from the top-left, until visit returns false.
template <typename Visit>
void visitNeighbours(std::span<const threadIndex> rows, std::int64_t width, std::int64_t height,
                     std::int64_t x, std::int64_t y, Visit visit) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const std::int64_t nx = x + dx, ny = y + dy;
            // The column tests matter as much as the row tests: nx = -1 would otherwise index the
            // last stitch of the row above. Coordinates are signed so that -1 can be seen.
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) {
                continue;
            }
            if (!visit(rows[static_cast<std::size_t>(ny * width + nx)])) {
                return;
            }
        }
    }
}

}  // namespace

double absorbLimit(Matching match) {
    // CIEDE2000 units, or RGB distance for the basic matching (about three times larger for
    // the same step to the eye in the mid tones).
    return match == Matching::Perceptual ? 5.0 : 15.0;
}

std::int64_t absorbIsolated(const threadMatcher& matcher, std::span<const stitchColor> colors,
                            std::span<threadIndex> rows, std::int64_t width, double limit) {
    // Below three columns or three rows no stitch has eight neighbours. This also keeps the
    // division by width away from zero.
    if (width < 3 || rows.size() < static_cast<std::size_t>(3 * width)) {
        return 0;
    }
    const std::int64_t height = static_cast<std::int64_t>(rows.size()) / width;
    const std::vector<threadIndex> before(rows.begin(), rows.end());
    std::int64_t changed = 0;
    for (std::int64_t y = 1; y + 1 < height; ++y) {
        for (std::int64_t x = 1; x + 1 < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            const threadIndex own = before[i];
            // If all eight neighbours agree, their thread must be the top-left one's, so that one
            // is the only candidate to test. The loops start at 1 and stop one short, which keeps
            // every neighbour's index inside the chart.
            const threadIndex field = before[i - width - 1];
            // Bare fabric has to be ruled out before the matcher is asked, as noThread is no
            // candidate it could compare.
            if (field == own || own == noThread || field == noThread) {
                continue;
            }
            bool agree = true;
            for (std::int64_t dy = -1; dy <= 1 && agree; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    if ((dx != 0 || dy != 0) &&
                        before[static_cast<std::size_t>((y + dy) * width + x + dx)] != field) {
                        agree = false;
                        break;
                    }
                }
            }
            // With a limit of 5.0, a stitch 2.0 from its own thread and 6.5 from the field adds
            // 4.5 and moves; at 7.5 from the field it would add 5.5 and stay.
            if (agree &&
                matcher.difference(colors[i], field) - matcher.difference(colors[i], own) <=
                    limit) {
                rows[i] = field;
                ++changed;
            }
        }
    }
    return changed;
}

std::int64_t absorbConfetti(const threadMatcher& matcher, std::span<const stitchColor> colors,
                            std::span<threadIndex> rows, std::int64_t width, double limit) {
    if (width <= 0) {
        return 0;
    }
    const std::int64_t height = static_cast<std::int64_t>(rows.size()) / width;
    std::int64_t changed = 0;
    // Eight neighbours hold at most eight different threads, so the arrays cannot overflow. Only
    // the first kinds slots are valid for the current stitch; the rest may be left from an earlier
    // one.
    std::array<threadIndex, 8> threads{};
    std::array<int, 8> held{};
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            const threadIndex own = rows[i];
            if (own == noThread) {
                continue;
            }
            std::size_t kinds = 0;
            bool alone = true;
            visitNeighbours(rows, width, height, x, y, [&](threadIndex t) {
                // Stopping here leaves the tally incomplete, which does no harm because a stitch
                // that is not alone is skipped before the tally is read.
                if (t == own) {
                    alone = false;
                    return false;
                }
                if (t == noThread) {
                    return true;
                }
                std::size_t k = 0;
                while (k < kinds && threads[k] != t) {
                    ++k;
                }
                if (k == kinds) {
                    threads[kinds] = t;
                    held[kinds++] = 0;
                }
                ++held[k];
                return true;
            });
            if (!alone || kinds == 0) {
                continue;
            }
            const double base = matcher.difference(colors[i], own);
            // best == kinds means nothing chosen yet. Starting bestAdded at the limit rejects
            // dearer threads, while the last condition below still admits one that adds exactly
            // the limit. Of two that add 3.0, held by two and four neighbours, the second wins;
            // with equal counts the first met stays.
            std::size_t best = kinds;
            double bestAdded = limit;
            for (std::size_t k = 0; k < kinds; ++k) {
                const double added = matcher.difference(colors[i], threads[k]) - base;
                if (added < bestAdded ||
                    (added == bestAdded && best < kinds && held[k] > held[best]) ||
                    (added == bestAdded && best == kinds)) {
                    best = k;
                    bestAdded = added;
                }
            }
            if (best < kinds) {
                rows[i] = threads[best];
                ++changed;
            }
        }
    }
    return changed;
}

std::int64_t mergeRare(const threadMatcher& matcher, std::span<const stitchColor> colors,
                       std::span<threadIndex> rows, std::int64_t minimum) {
    // Indexed by candidate, so every row that is not bare must be below matcher.size().
    std::vector<std::int64_t> counts(matcher.size(), 0);
    for (const threadIndex r : rows) {
        if (r != noThread) {
            ++counts[r];
        }
    }
    std::vector<threadIndex> kept;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // A minimum of zero or less keeps every candidate, and nothing changes.
        if (counts[k] >= minimum) {
            kept.push_back(static_cast<threadIndex>(k));
        }
    }
    // With a minimum of 10 and counts of 3, 7 and 2, the second thread stays and takes the other
    // five stitches. Of equal counts the lowest candidate stays; a chart of bare fabric alone is
    // left as it is.
    if (kept.empty()) {
        const auto most = std::max_element(counts.begin(), counts.end());
        if (most == counts.end() || *most == 0) {
            return 0;
        }
        kept.push_back(static_cast<threadIndex>(most - counts.begin()));
    }
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The binary search relies on kept being in ascending order, which the counting loop
        // gives. No limit applies here: a rare thread's stitch moves however far the nearest kept
        // thread is.
        if (rows[i] != noThread && !std::binary_search(kept.begin(), kept.end(), rows[i])) {
            rows[i] = matcher.nearestOf(colors[i], kept);
            ++changed;
        }
    }
    return changed;
}

std::int64_t isolatedStitches(std::span<const threadIndex> rows, std::int64_t width) {
    if (width <= 0) {
        return 0;
    }
    const std::int64_t height = static_cast<std::int64_t>(rows.size()) / width;
    std::int64_t isolated = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const threadIndex own = rows[static_cast<std::size_t>(y * width + x)];
            if (own == noThread) {
                continue;
            }
            bool alone = true, anyNeighbour = false;
            visitNeighbours(rows, width, height, x, y, [&](threadIndex t) {
                if (t == noThread) {
                    return true;  // a stitch beside bare fabric is no confetti for that
                }
                anyNeighbour = true;
                // Overwriting alone is enough, because the walk ends at the first neighbour with
                // the same thread and false is then its last value.
                alone = t != own;
                return alone;
            });
            isolated += alone && anyNeighbour;
        }
    }
    return isolated;
}

}  // namespace backend
