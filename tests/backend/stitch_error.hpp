#pragma once
// How far a chart's threads are from the photo: the measure the colour-reduction tests and the
// benchmarks compare reductions by.

#include <cstddef>
#include <cstdint>
#include <span>

#include "colour/colors.hpp"

namespace testpics {

// The mean colorDistance between each stitch's sampled colour and its thread; 0 with no stitches.
inline double meanStitchError(std::span<const std::uint8_t> rgb,
                              std::span<const std::uint8_t> rows) {
    if (rows.empty()) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const backend::DMCColor& thread = backend::dmcPalette[rows[i]];
        sum += backend::colorDistance(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], thread.R,
                                      thread.G, thread.B);
    }
    return sum / static_cast<double>(rows.size());
}

}  // namespace testpics
