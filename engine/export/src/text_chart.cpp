// The text-per-stitch chart, written from the document and read back into one for its JPEG.
#include "export/text_chart.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "chart/document.hpp"
#include "colour/dmc_full.hpp"
#include "export/canvas.hpp"

namespace backend {

namespace {

// The thread of both tables with these texts and colour, if there is one.
const DMCColor* tableThread(std::string_view code, std::string_view name, std::string_view hex) {
    // Built once, on the first call, which the language makes safe across threads. A multimap,
    // because a code may stand in both tables with another name or colour.
    static const auto byCode = [] {
        std::unordered_multimap<std::string_view, const DMCColor*> threads;
        for (const DMCColor& color : dmcPalette) {
            threads.emplace(color.ID, &color);
        }
        for (const DMCColor& color : dmcFullPalette) {
            threads.emplace(color.ID, &color);
        }
        return threads;
    }();
    const auto [first, last] = byCode.equal_range(code);
    for (auto it = first; it != last; ++it) {
        // The code alone does not decide: a chart may use a table's code with its own name or
        // colour, and such an entry must keep its own texts.
        if (it->second->Name == name && it->second->Hex == hex) {
            return it->second;
        }
    }
    return nullptr;
}

// `text`, kept for the life of the process: a chart file's own names, a blend's codes. A
// process converts few charts of its own, and each text is kept once.
std::string_view keptText(std::string text) {
    static std::mutex lock;
    // A set's nodes never move, so views handed out earlier stay valid as more texts are added; a
    // vector of short strings would break them.
    static std::set<std::string, std::less<>> texts;
    std::lock_guard held(lock);
    // A duplicate inserts nothing and yields the text already held. The lock is still held while
    // the view is made.
    return *texts.insert(std::move(text)).first;
}

}  // namespace

Result<ProcessedImage> ProcessImage(const std::string& path, std::int64_t width,
                                    std::int64_t colorLimit) {
    return ProcessImageWith(path, width, colorLimit, ChartOptions{});
}

Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options) {
    // Refused before any work on the picture, although imageOf can flatten a document's blends.
    if (options.Blends) {
        return fail("image: a chart with blends is made as a document");
    }
    auto document = MakeChart(path, width, colorLimit, options);
    if (!document) {
        return std::unexpected(document.error());
    }
    return imageOf(*document);
}

// Palette entry i becomes DMCList[i], so a cell's index serves for both. Needs Width * Height
// cells, each noStitch or a valid palette index.
ProcessedImage imageOf(const ChartDocument& document) {
    // Only other brands get a prefix, so plain DMC codes can match the tables: DMC 310 blended
    // with 403 of brand X reads "310+X 403".
    auto codeOf = [](const Thread& floss) {
        return floss.Brand == "DMC" || floss.Brand.empty() ? floss.Code
                                                           : floss.Brand + " " + floss.Code;
    };
    ProcessedImage image;
    image.Width = document.Width;
    image.Height = document.Height;
    image.DMCList.reserve(document.Palette.size());
    for (const PaletteEntry& entry : document.Palette) {
        const Thread& floss = entry.Floss;
        const rgb8 shown = entryColor(entry);
        const std::string hex = hexText(shown.R, shown.G, shown.B);
        const std::string code =
            entry.Blend ? codeOf(floss) + "+" + codeOf(*entry.Blend) : codeOf(floss);
        const std::string name = entry.Blend ? floss.Name + " + " + entry.Blend->Name : floss.Name;
        if (const DMCColor* thread = tableThread(code, name, hex)) {
            image.DMCList.push_back(*thread);
        } else {
            // DMCColor holds views, and these strings end with the loop's pass, hence keptText.
            image.DMCList.push_back(
                DMCColor{keptText(code), keptText(name), keptText(hex), shown.R, shown.G, shown.B});
        }
    }
    image.Pixels.resize(static_cast<std::size_t>(document.Height));
    const auto width = static_cast<std::size_t>(document.Width);
    for (std::size_t y = 0; y < image.Pixels.size(); ++y) {
        auto& row = image.Pixels[y];
        row.resize(width);
        const std::int32_t* cells = document.Cells.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            // An empty cell leaves its text empty, which drawnDocumentOf reads back as noStitch.
            if (cells[x] != noStitch) {
                row[x] = image.DMCList[static_cast<std::size_t>(cells[x])].Hex;
            }
        }
    }
    return image;
}

// Works from the pixels alone and ignores DMCList: entries come in order of first appearance, row
// by row, and threads of the same hex text merge into one.
ChartDocument drawnDocumentOf(const ProcessedImage& chart) {
    ChartDocument document;
    // A negative size counts as zero, keeping the cell count below from wrapping to a huge value.
    document.Width = std::max<std::int64_t>(chart.Width, 0);
    document.Height = std::max<std::int64_t>(chart.Height, 0);
    document.Cells.assign(static_cast<std::size_t>(document.Width * document.Height), noStitch);
    std::unordered_map<std::string_view, std::int32_t> entryOf;
    // Missing rows or columns stay noStitch; surplus ones are ignored.
    const auto rows = std::min<std::int64_t>(document.Height, std::ssize(chart.Pixels));
    for (std::int64_t r = 0; r < rows; ++r) {
        const auto& row = chart.Pixels[static_cast<std::size_t>(r)];
        const auto columns = std::min<std::int64_t>(document.Width, std::ssize(row));
        for (std::int64_t c = 0; c < columns; ++c) {
            const std::string& text = row[static_cast<std::size_t>(c)];
            if (text.size() != 7 || text[0] != '#') {
                continue;
            }
            // The palette's size before the push is the new entry's index: with two colours known,
            // a third gets 2. The keys view the chart's own strings, which outlive the map.
            auto [found, added] =
                entryOf.try_emplace(text, static_cast<std::int32_t>(document.Palette.size()));
            if (added) {
                const rgbColor color = cellColor(text);
                document.Palette.push_back(
                    {Thread{"", text, "", color[0], color[1], color[2]}, std::nullopt});
            }
            document.Cells[static_cast<std::size_t>(r * document.Width + c)] = found->second;
        }
    }
    return document;
}

}  // namespace backend
