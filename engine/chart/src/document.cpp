/*
 * Makes the document of a photo's chart. stitchChart gives rows that name the matcher's
 * candidates; documentOf renumbers them as positions in a palette of the listed ones, and
 * MakeChart then adds the title and the settings asked for. The two colour helpers stand apart and
 * share no state with this.
 */
#include "chart/document.hpp"

#include <algorithm>

#include "chart/cleanup.hpp"
#include "colour/dmc_full.hpp"
#include "core/chart_text.hpp"
#include "stitch_chart.hpp"

namespace backend {

namespace {

// The file name of `path`, without its folders.
std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Thread threadOf(const DMCColor& color) {
    return {"DMC", std::string(color.ID), std::string(color.Name), color.R, color.G, color.B};
}

// The document of a chart: one entry per candidate used, in the chart's listed order.
ChartDocument documentOf(const stitchedChart& chart) {
    const threadMatcher& matcher = *chart.Matcher;
    ChartDocument document;
    document.Width = chart.Width;
    document.Height = chart.Height;
    // Maps a candidate to its palette position: with 7 and 2 listed in that order, entryOf[7] is 0
    // and entryOf[2] is 1, so a stitch of candidate 7 becomes cell 0.
    std::vector<std::int32_t> entryOf(matcher.size(), noStitch);
    document.Palette.reserve(chart.Listed.size());
    for (const threadIndex k : chart.Listed) {
        const strandPair strands = matcher.strands(k);
        PaletteEntry entry{threadOf(matcher.thread(strands.First)), std::nullopt};
        if (strands.blend()) {
            entry.Blend = threadOf(matcher.thread(strands.Second));
        }
        // Taken before the push, when the palette's size is still the new entry's position.
        entryOf[k] = static_cast<std::int32_t>(document.Palette.size());
        document.Palette.push_back(std::move(entry));
    }
    document.Cells.resize(chart.Rows.size());
    // noThread is tested first because it would index past entryOf. A candidate missing from
    // Listed would turn into noStitch, so Listed must name every thread the rows hold.
    std::transform(chart.Rows.begin(), chart.Rows.end(), document.Cells.begin(),
                   [&](threadIndex k) { return k == noThread ? noStitch : entryOf[k]; });
    return document;
}

}  // namespace

rgb8 entryColor(const PaletteEntry& entry) {
    const rgb8 own{entry.Floss.R, entry.Floss.G, entry.Floss.B};
    if (!entry.Blend) {
        return own;
    }
    return blendColor(own, {entry.Blend->R, entry.Blend->G, entry.Blend->B});
}

std::string hexText(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    // Two digits for each byte, high half first, keep leading zeros: 255, 10, 0 gives "#ff0a00".
    for (const std::uint8_t c : {r, g, b}) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

Result<ChartDocument> MakeChart(const std::string& path, std::int64_t width,
                                std::int64_t colorLimit, const ChartOptions& options) {
    auto chart = stitchChart(path, width, colorLimit, options);
    if (!chart) {
        return std::unexpected(chart.error());
    }
    ChartDocument document = documentOf(*chart);
    // The photo's name as the system gave it may hold any byte; the title is text.
    document.Title = nameAsText(fileNameOf(path));
    // Keeps the path unconverted, unlike the title, and the width and colour limit as asked for,
    // not as the chart came out.
    document.Origin = {path, width, colorLimit, options};
    return document;
}

}  // namespace backend
