#pragma once
// The basic chart's steps inside the one pipeline (stitchChart): every stitch matched to the
// nearest of the 40 basic threads by RGB distance, by exactly eight workers over bands of rows
// whatever the machine, then the colour limit of the 40 threads with its own tie rule and rounds
// (reduce.hpp). Any thread; keeps nothing.

#include <cstdint>

#include "decode/picture.hpp"
#include "stitch_chart.hpp"

namespace backend {

// The candidates the basic chart's rows name: the 40 threads in table order, so that a row is a
// thread's position in dmcPalette. Made once a process.
std::shared_ptr<const threadMatcher> basicThreads();

// `picture` (sampled at a stitch's centre, `width` stitches wide as asked) as the basic chart:
// its rows, and its threads listed in table order, or with a colour limit below the threads
// used, in the order the limit keeps them. A chart without rows keeps the width asked for.
stitchedChart basicChartOf(const SampledPicture& picture, std::int64_t width,
                           std::int64_t colorLimit);

}  // namespace backend
