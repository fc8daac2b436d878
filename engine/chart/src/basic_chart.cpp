// The basic chart: the 40 threads, matched by RGB distance with eight workers.
#include "basic_chart.hpp"

#include <bit>
#include <mutex>

#include "chart/cleanup.hpp"
#include "core/parallel.hpp"
#include "reduce.hpp"

namespace backend {

namespace {

// The basic chart's workers, however many cores the machine has.
constexpr std::size_t chartWorkers = 8;

// Matches every stitch to its nearest thread with exactly eight workers over bands of rows. Each
// worker gathers the threads it met in a local set and merges it into the shared one under the
// lock once, which gives the same set as taking the lock for every stitch.
std::uint64_t matchStitches(const SampledPicture& picture, std::vector<std::uint8_t>& rows) {
    const std::int64_t width = picture.Width;
    std::mutex usedLock;
    std::uint64_t used = 0;
    auto work = [&](std::size_t firstRow, std::size_t lastRow) {
        std::uint64_t seen = 0;
        const std::size_t first = firstRow * static_cast<std::size_t>(width);
        const std::size_t last = lastRow * static_cast<std::size_t>(width);
        for (std::size_t i = first; i < last; ++i) {
            const std::uint8_t* px = &picture.RGB[3 * i];
            const int row = nearestPaletteIndex(px[0], px[1], px[2]);
            rows[i] = static_cast<std::uint8_t>(row);
            seen |= std::uint64_t{1} << row;
        }
        std::lock_guard lock(usedLock);
        used |= seen;
    };
    inFixedBands(static_cast<std::size_t>(picture.Height), chartWorkers, work);
    return used;
}

}  // namespace

std::shared_ptr<const threadMatcher> basicThreads() {
    static const threadMatcher matcher(dmcPalette, Matching::RGB);
    return std::shared_ptr<const threadMatcher>(std::shared_ptr<void>(), &matcher);
}

stitchedChart basicChartOf(const SampledPicture& picture, std::int64_t width,
                           std::int64_t colorLimit) {
    stitchedChart chart;
    chart.Width = width;  // as asked, also when the chart has no rows and nothing was sampled
    chart.Height = picture.Height;
    chart.Matcher = basicThreads();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(picture.Width * picture.Height));
    const std::uint64_t used = matchStitches(picture, rows);
    if (colorLimit > 0 && colorLimit < std::popcount(used)) {
        // The kept colours are those that leave the chart closest to the photo, not merely the
        // most frequent: a portrait's small dark eyes survive a cut to a few colours.
        const std::vector<int> kept =
            chooseKept(picture.RGB, rows, static_cast<std::size_t>(colorLimit));
        moveToKept(picture.RGB, rows, kept);
        chart.Listed.assign(kept.begin(), kept.end());
    } else {
        for (threadIndex row = 0; row < paletteSize; ++row) {
            if (used >> row & 1) {
                chart.Listed.push_back(row);
            }
        }
    }
    chart.Rows.assign(rows.begin(), rows.end());
    return chart;
}

}  // namespace backend
