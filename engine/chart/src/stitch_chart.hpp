#pragma once
// The one pipeline from a photo to a chart, for every option set: which candidate of a matcher
// (a thread, or with blends a blend of two) each stitch takes. The basic chart is one preset of
// it (a stitch's centre, RGB distance, the 40 threads, eight workers, the basic colour limit);
// the document (MakeChart) and the text-per-stitch chart of the first operations are written
// from it. Any thread; keeps nothing.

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
    // Every candidate the rows use, once, in the order the chart lists them: ascending, or for a
    // basic chart cut to a colour limit, the order the limit kept them in.
    std::vector<threadIndex> Listed;
};

// The photo at `path` as a chart made with `options`: each stitch matched to the nearest
// candidate (with perceptual matching, a mostly transparent one left bare); when 0 < colorLimit
// < the threads used, the `colorLimit` threads that keep the chart closest, every other stitch
// moved to the nearest of them; then clean-up when asked for. With blends, colorLimit counts the
// threads to buy, a blend's two threads among them (chooseWithBlends, thread_reduce.hpp), and a
// limited chart is never further from the photo than the same limit without them (it is that
// chart when the blends' choice comes out further). Errors: "width must not be negative"
// (before the file is opened), the open error of openPicture ("open <path>: <reason>"),
// "image: unknown format", the decoder's own message, a refusal of a picture without width or
// of a chart beyond 2^22 stitches, "image: blends need the full range of threads and perceptual
// matching", "image: not enough memory for the chart".
Result<stitchedChart> stitchChart(const std::string& path, std::int64_t width,
                                  std::int64_t colorLimit, const ChartOptions& options);

}  // namespace backend
