#pragma once
// The chart made with options, before it is written out: which candidate of the matcher (a
// thread, or with blends a blend of two) each stitch takes. ProcessImageWith lists it as
// threads; with blends the chart is written from it as a document whose entries may be blends.
// Any thread; keeps nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colour/thread_match.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"

namespace backend {

struct stitchedChart {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::shared_ptr<const threadMatcher> Matcher;  // the candidates the rows name
    std::vector<threadIndex> Rows;  // Height * Width, row-major; noThread: bare fabric
};

// The photo at `path` as a chart made with `options` (not the basic ones): each stitch matched
// to the nearest candidate (with perceptual matching, a mostly transparent one left bare); when 0 <
// colorLimit < the threads used, the `colorLimit` threads that keep the chart closest, every other
// stitch moved to the nearest of them; then clean-up when asked for. With blends, colorLimit counts
// the threads to buy, a blend's two threads among them (chooseWithBlends, thread_reduce.hpp), and
// a limited chart is never further from the photo than the same limit without them (it is that
// chart when the blends' choice comes out further). The errors of ProcessImageWith.
Result<stitchedChart> stitchChart(const std::string& path, std::int64_t width,
                                  std::int64_t colorLimit, const ChartOptions& options);

}  // namespace backend
