#pragma once
// How a chart is made beyond the basic rule: which threads it may use, how a stitch is matched to
// one, and whether the finished chart is cleaned up. The default record is the basic chart: 40
// threads, the colour under each stitch's centre matched by plain RGB distance, nothing cleaned.
//
// The options are read by name from every front (the window's JSON object, the command line's
// flags, the chart file's attributes) through the one table below, so their names and values are
// the same everywhere.

#include <span>
#include <string>
#include <string_view>

namespace backend {

enum class ThreadRange {
    Basic,  // the 40 threads of dmcPalette
    Full,   // the whole six-strand range (dmcFullPalette)
};

enum class Matching {
    RGB,         // the pixel under the stitch's centre, nearest by RGB distance
    Perceptual,  // the average of the stitch's whole footprint, nearest by CIEDE2000
};

struct ChartOptions {
    ThreadRange Threads = ThreadRange::Basic;
    Matching Match = Matching::RGB;
    // Absorbs isolated stitches into their surroundings and merges threads that too few stitches
    // use into their nearest kept thread.
    bool Cleanup = false;
    // Lets a stitch take a blend (one strand each of two threads) where that is nearer than any
    // thread: with the full range and perceptual matching only.
    bool Blends = false;

    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};

// The option names: "threads", "match", "cleanup", "blends".
std::span<const std::string_view> chartOptionNames();

// The values option `name` takes, in order ("basic", "full"; "rgb", "perceptual"; "true",
// "false"); empty for a name that is no option.
std::span<const std::string_view> chartOptionValues(std::string_view name);

enum class OptionReading {
    Set,
    UnknownName,
    BadValue,
};

// Sets option `name` from its value's text, one of chartOptionValues(name).
OptionReading setChartOption(ChartOptions& options, std::string_view name, std::string_view value);

// The text of option `name`'s value in `options`; "" for a name that is no option.
std::string_view chartOptionText(const ChartOptions& options, std::string_view name);

// Whether option `name` is a yes or no ("cleanup", "blends"): a JSON boolean, a bare flag.
bool chartOptionFlag(std::string_view name);

// Whether `options`' value of option `name` is written out: blends only when on, so a chart made
// without them is written as it was before they existed.
bool chartOptionWritten(const ChartOptions& options, std::string_view name);

// "basic" or "full", with `quote` around each value: how refusals list what is taken.
std::string chartOptionChoices(std::string_view name, std::string_view quote);

}  // namespace backend
