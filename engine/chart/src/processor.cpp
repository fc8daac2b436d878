// The conversion: a picture file into a chart of thread colours.
#include "chart/processor.hpp"

#include <bit>
#include <mutex>
#include <new>
#include <system_error>

#include "chart_decode.hpp"
#include "core/parallel.hpp"
#include "reduce.hpp"

namespace backend {

namespace {

// The basic chart's workers, however many cores the machine has.
constexpr std::size_t chartWorkers = 8;

// Matches every stitch to its nearest thread with exactly eight workers over bands of rows. Each
// worker gathers the rows it met in a local set and merges it into the shared one under the lock
// once, which gives the same table as taking the lock for every stitch.
std::uint64_t matchStitches(const SampledPicture& picture, ProcessedImage& chart,
                            std::vector<std::uint8_t>& rows) {
    const std::int64_t width = picture.Width;
    std::mutex usedLock;
    std::uint64_t used = 0;
    auto work = [&](std::size_t firstRow, std::size_t lastRow) {
        std::uint64_t seen = 0;
        const auto first = static_cast<std::int64_t>(firstRow);
        const auto last = static_cast<std::int64_t>(lastRow);
        for (std::int64_t y = first; y < last; ++y) {
            auto& gridRow = chart.Pixels[y];
            for (std::int64_t x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * width + x);
                const std::uint8_t* px = &picture.RGB[3 * i];
                const int row = nearestPaletteIndex(px[0], px[1], px[2]);
                gridRow[x] = dmcPalette[row].Hex;
                rows[i] = static_cast<std::uint8_t>(row);
                seen |= std::uint64_t{1} << row;
            }
        }
        std::lock_guard lock(usedLock);
        used |= seen;
    };
    inFixedBands(static_cast<std::size_t>(picture.Height), chartWorkers, work);
    return used;
}

}  // namespace

Result<ProcessedImage> ProcessImage(const std::string& path, std::int64_t width,
                                    std::int64_t colorLimit) try {
    auto picture = decodeForChart(path, width, Sampling::Centre);
    if (!picture) {
        return std::unexpected(picture.error());
    }

    ProcessedImage chart;
    chart.Width = width;
    chart.Height = picture->Height;
    chart.Pixels.resize(static_cast<std::size_t>(chart.Height));
    for (auto& row : chart.Pixels) {
        row.resize(static_cast<std::size_t>(width));
    }
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width * chart.Height));
    const std::uint64_t used = matchStitches(*picture, chart, rows);

    std::vector<int> listed;
    if (colorLimit > 0 && colorLimit < std::popcount(used)) {
        // The kept colours are those that leave the chart closest to the photo, not merely the
        // most frequent: a portrait's small dark eyes survive a cut to a few colours.
        listed = chooseKept(picture->RGB, rows, static_cast<std::size_t>(colorLimit));
        moveToKept(picture->RGB, rows, listed);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string_view hex = dmcPalette[rows[i]].Hex;
            std::string& cell = chart.Pixels[i / width][i % width];
            if (cell != hex) {
                cell = hex;
            }
        }
    } else {
        for (int row = 0; row < static_cast<int>(paletteSize); ++row) {
            if (used >> row & 1) {
                listed.push_back(row);
            }
        }
    }
    chart.DMCList.reserve(listed.size());
    for (const int row : listed) {
        chart.DMCList.push_back(dmcPalette[row]);
    }
    return chart;
} catch (const std::bad_alloc&) {
    return fail("image: not enough memory for the chart");
} catch (const std::system_error& e) {
    return fail(std::string("image: cannot start the conversion workers: ") + e.what());
}

}  // namespace backend
