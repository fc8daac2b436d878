#include "chart/document.hpp"

#include <unordered_map>

namespace backend {

namespace {

// The file name of `path`, without its folders.
std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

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
        document.Palette.push_back({std::move(floss)});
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
    auto chart = ProcessImageWith(path, width, colorLimit, options);
    if (!chart) {
        return std::unexpected(chart.error());
    }
    ChartDocument document = documentOf(*chart);
    document.Title = fileNameOf(path);
    document.Origin = {path, width, colorLimit, options};
    return document;
}

documentImage imageOf(const ChartDocument& document) {
    documentImage out;
    const std::size_t entries = document.Palette.size();
    out.Texts.reserve(2 * entries);  // the views below need the texts never to move
    for (const PaletteEntry& entry : document.Palette) {
        const Thread& floss = entry.Floss;
        out.Texts.push_back(hexText(floss.R, floss.G, floss.B));
        out.Texts.push_back(floss.Brand == "DMC" ? floss.Code : floss.Brand + " " + floss.Code);
    }
    ProcessedImage& image = out.Image;
    image.Width = document.Width;
    image.Height = document.Height;
    for (std::size_t i = 0; i < entries; ++i) {
        const Thread& floss = document.Palette[i].Floss;
        image.DMCList.push_back(DMCColor{out.Texts[2 * i + 1], floss.Name, out.Texts[2 * i],
                                         floss.R, floss.G, floss.B});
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
