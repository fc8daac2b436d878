#include "chart/document.hpp"

#include <algorithm>
#include <unordered_map>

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

// The document of a chart whose candidates may be blends: one entry per candidate used, in
// candidate order (the threads in table order, then the blends).
ChartDocument documentOf(const stitchedChart& chart) {
    const threadMatcher& matcher = *chart.Matcher;
    ChartDocument document;
    document.Width = chart.Width;
    document.Height = chart.Height;
    std::unordered_map<threadIndex, std::int32_t> entryOf;
    std::vector<threadIndex> used(chart.Rows.begin(), chart.Rows.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    if (!used.empty() && used.back() == noThread) {
        used.pop_back();  // bare fabric is no entry
    }
    for (const threadIndex k : used) {
        const strandPair strands = matcher.strands(k);
        PaletteEntry entry{threadOf(matcher.thread(strands.First)), std::nullopt};
        if (strands.blend()) {
            entry.Blend = threadOf(matcher.thread(strands.Second));
        }
        entryOf.emplace(k, static_cast<std::int32_t>(document.Palette.size()));
        document.Palette.push_back(std::move(entry));
    }
    document.Cells.reserve(chart.Rows.size());
    for (const threadIndex k : chart.Rows) {
        document.Cells.push_back(k == noThread ? noStitch : entryOf.at(k));
    }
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
    for (const std::uint8_t c : {r, g, b}) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

ChartDocument documentOf(const ProcessedImage& chart) {
    ChartDocument document;
    document.Width = chart.Width;
    document.Height = chart.Height;
    std::unordered_map<std::string_view, std::int32_t> byHex;
    for (const DMCColor& color : chart.DMCList) {
        Thread floss{"DMC",  std::string(color.ID), std::string(color.Name), color.R, color.G,
                     color.B};
        byHex.emplace(color.Hex, static_cast<std::int32_t>(document.Palette.size()));
        document.Palette.push_back({std::move(floss), std::nullopt});
    }
    document.Cells.reserve(static_cast<std::size_t>(chart.Width * chart.Height));
    for (const auto& row : chart.Pixels) {
        for (const std::string& text : row) {
            const auto found = byHex.find(text);
            document.Cells.push_back(found == byHex.end() ? noStitch : found->second);
        }
    }
    return document;
}

Result<ChartDocument> MakeChart(const std::string& path, std::int64_t width,
                                std::int64_t colorLimit, const ChartOptions& options) {
    ChartDocument document;
    if (options.Blends) {
        auto chart = stitchChart(path, width, colorLimit, options);
        if (!chart) {
            return std::unexpected(chart.error());
        }
        document = documentOf(*chart);
    } else {
        auto chart = ProcessImageWith(path, width, colorLimit, options);
        if (!chart) {
            return std::unexpected(chart.error());
        }
        document = documentOf(*chart);
    }
    // The photo's name as the system gave it may hold any byte; the title is text.
    document.Title = nameAsText(fileNameOf(path));
    document.Origin = {path, width, colorLimit, options};
    return document;
}

documentImage imageOf(const ChartDocument& document) {
    documentImage out;
    const std::size_t entries = document.Palette.size();
    out.Texts.reserve(2 * entries);  // the views below need the texts never to move
    out.Names.reserve(entries);
    auto codeOf = [](const Thread& floss) {
        return floss.Brand == "DMC" || floss.Brand.empty() ? floss.Code
                                                           : floss.Brand + " " + floss.Code;
    };
    for (const PaletteEntry& entry : document.Palette) {
        const Thread& floss = entry.Floss;
        const rgb8 shown = entryColor(entry);
        out.Texts.push_back(hexText(shown.R, shown.G, shown.B));
        out.Texts.push_back(entry.Blend ? codeOf(floss) + "+" + codeOf(*entry.Blend)
                                        : codeOf(floss));
        out.Names.push_back(entry.Blend ? floss.Name + " + " + entry.Blend->Name : floss.Name);
    }
    ProcessedImage& image = out.Image;
    image.Width = document.Width;
    image.Height = document.Height;
    for (std::size_t i = 0; i < entries; ++i) {
        const rgb8 shown = entryColor(document.Palette[i]);
        image.DMCList.push_back(DMCColor{out.Texts[2 * i + 1], out.Names[i], out.Texts[2 * i],
                                         shown.R, shown.G, shown.B});
    }
    image.Pixels.resize(static_cast<std::size_t>(document.Height));
    for (std::int64_t y = 0; y < document.Height; ++y) {
        auto& row = image.Pixels[static_cast<std::size_t>(y)];
        row.resize(static_cast<std::size_t>(document.Width));
        for (std::int64_t x = 0; x < document.Width; ++x) {
            const std::int32_t index =
                document.Cells[static_cast<std::size_t>(y * document.Width + x)];
            if (index != noStitch) {
                row[static_cast<std::size_t>(x)] = out.Texts[2 * static_cast<std::size_t>(index)];
            }
        }
    }
    return out;
}

}  // namespace backend
