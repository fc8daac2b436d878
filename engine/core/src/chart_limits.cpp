#include "core/chart_limits.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "core/chart_document.hpp"
#include "core/chart_text.hpp"

namespace backend {

namespace {

Status checkThread(const Thread& floss, const std::string& field) {
    if (auto bad = checkChartText(field + ".Brand", floss.Brand); !bad) {
        return bad;
    }
    if (auto bad = checkChartText(field + ".ID", floss.Code); !bad) {
        return bad;
    }
    return checkChartText(field + ".Name", floss.Name);
}

// The most bytes `text` takes as an attribute's value: a character the writer escapes takes at
// most six ("&quot;").
std::int64_t escapedAtMost(std::string_view text) {
    std::int64_t bytes = 0;
    for (const char c : text) {
        const bool escaped =
            c == '&' || c == '<' || c == '>' || c == '"' || c == '\t' || c == '\n' || c == '\r';
        bytes += escaped ? 6 : 1;
    }
    return bytes;
}

std::int64_t digits(std::int64_t value) {
    std::int64_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

std::int64_t threadAtMost(const Thread& floss) {
    return escapedAtMost(floss.Brand) + escapedAtMost(floss.Code) + escapedAtMost(floss.Name);
}

}  // namespace

InputKind chartFileInput(const ChartLimits& limits) {
    return {static_cast<std::uint64_t>(limits.FileBytes),
            [megabytes = limits.FileBytes >> 20](const std::string&) {
                return "chart: the file is larger than " + std::to_string(megabytes) + " MB";
            }};
}

Status checkChart(const ChartDocument& document, const ChartLimits& limits) {
    if (document.Width < 1 || document.Height < 1) {
        return fail("chart: the chart is empty");
    }
    if (document.Width > limits.Side || document.Height > limits.Side) {
        return fail("chart: a chart is at most " + std::to_string(limits.Side) + " × " +
                    std::to_string(limits.Side) + " stitches, not " +
                    std::to_string(document.Width) + " × " + std::to_string(document.Height));
    }
    if (document.Cells.size() != static_cast<std::size_t>(document.Width * document.Height)) {
        return fail("chart: the chart's cells do not match its size");
    }
    if (document.Palette.size() > limits.Entries) {
        return fail("chart: a chart has at most " + std::to_string(limits.Entries) +
                    " palette entries, not " + std::to_string(document.Palette.size()));
    }
    const auto entries = static_cast<std::int64_t>(document.Palette.size());
    std::int64_t stitches = 0;
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        const std::int32_t cell = document.Cells[i];
        if (cell == noStitch) {
            continue;
        }
        if (cell < 0 || cell >= entries) {
            const auto at = static_cast<std::int64_t>(i);
            return fail("chart: the stitch at x " + std::to_string(at % document.Width) + ", y " +
                        std::to_string(at / document.Width) + " names no thread of the palette");
        }
        ++stitches;
    }
    const std::pair<const char*, const std::string*> texts[] = {{"Title", &document.Title},
                                                                {"Designer", &document.Designer},
                                                                {"Copyright", &document.Copyright}};
    for (const auto& [field, text] : texts) {
        if (auto bad = checkChartText(field, *text); !bad) {
            return bad;
        }
    }
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        const PaletteEntry& entry = document.Palette[i];
        const std::string field = "Palette[" + std::to_string(i) + "]";
        if (auto bad = checkThread(entry.Floss, field); !bad) {
            return bad;
        }
        if (entry.Blend) {
            if (auto bad = checkThread(*entry.Blend, field + ".Blend"); !bad) {
                return bad;
            }
        }
    }
    const ChartOrigin& origin = document.Origin;
    if (!origin.Photo.empty()) {
        const auto slash = origin.Photo.rfind('/');
        const std::string written = nameAsText(
            std::string_view(origin.Photo).substr(slash == std::string::npos ? 0 : slash + 1));
        // Only the file name is written, and a chart file without one records no origin.
        if (written.empty()) {
            return fail("chart: Origin.Photo has no file name");
        }
        if (written.size() > limits.TextBytes) {
            return fail("chart: Origin.Photo's file name is longer than " +
                        std::to_string(limits.TextBytes) + " bytes");
        }
        if (origin.Width < 0 || origin.Width > limits.Side) {
            return fail("chart: Origin.Width must be from 0 to " + std::to_string(limits.Side) +
                        ", not " + std::to_string(origin.Width));
        }
        if (origin.ColorLimit < -limits.ColorLimit || origin.ColorLimit > limits.ColorLimit) {
            return fail("chart: Origin.ColorLimit must be from " +
                        std::to_string(-limits.ColorLimit) + " to " +
                        std::to_string(limits.ColorLimit) + ", not " +
                        std::to_string(origin.ColorLimit));
        }
    }
    if (document.Kept.size() > limits.KeptSections) {
        return fail("chart: a chart keeps at most " + std::to_string(limits.KeptSections) +
                    " sections, not " + std::to_string(document.Kept.size()));
    }
    std::int64_t elements = stitches;
    for (const KeptSection& section : document.Kept) {
        // Each count is at most the limit, so the sum cannot overflow before it is compared.
        elements += section.Count < 0 || section.Count > limits.Elements ? limits.Elements + 1
                                                                         : section.Count;
        if (elements > limits.Elements) {
            break;
        }
    }
    if (elements > limits.Elements) {
        std::int64_t all = stitches;
        for (const KeptSection& section : document.Kept) {
            all += section.Count;
        }
        return fail("chart: a chart holds at most " + std::to_string(limits.Elements) +
                    " stitches and kept elements, not " + std::to_string(all));
    }
    return {};
}

std::int64_t chartFileBytesAtMost(const ChartDocument& document) {
    // The declaration, the root, the properties' names and numbers, the cloth's palette item,
    // the sections' tags and the options: a few hundred bytes, counted generously.
    std::int64_t bytes = 4096;
    bytes += escapedAtMost(document.Title) + escapedAtMost(document.Designer) +
             escapedAtMost(document.Copyright);
    const auto slash = document.Origin.Photo.rfind('/');
    // The photo's file name, written as nameAsText makes it: three bytes for a byte at most,
    // escaped.
    bytes += 18 * static_cast<std::int64_t>(document.Origin.Photo.size() -
                                            (slash == std::string::npos ? 0 : slash + 1));
    for (const PaletteEntry& entry : document.Palette) {
        // An item's tags, colours and numbers (177 bytes), its index, its symbol (a character
        // or two, 32 bytes at most), and for a blend its mark, the children's tags and the name
        // naming both threads; then the texts.
        bytes += 224 + threadAtMost(entry.Floss);
        if (entry.Blend) {
            bytes += 160 + escapedAtMost(entry.Floss.Name) + 2 * threadAtMost(*entry.Blend) +
                     threadAtMost(entry.Floss);
        }
    }
    // <stitch x="X" y="Y" palindex="P"/> and its line break: 32 bytes and the digits.
    const std::int64_t width = std::max<std::int64_t>(document.Width, 0);
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        const std::int32_t cell = document.Cells[i];
        if (cell == noStitch || width == 0) {
            continue;
        }
        const auto at = static_cast<std::int64_t>(i);
        bytes += 32 + digits(at % width) + digits(at / width) + digits(std::int64_t{cell} + 1);
    }
    for (const KeptSection& section : document.Kept) {
        bytes += static_cast<std::int64_t>(section.XML.size());
    }
    return bytes;
}

Status checkChartFile(const ChartDocument& document, const ChartLimits& limits) {
    if (auto within = checkChart(document, limits); !within) {
        return within;
    }
    const std::int64_t bytes = chartFileBytesAtMost(document);
    if (bytes > limits.FileBytes) {
        const auto megabytes = [](std::int64_t b) {
            return std::to_string((b + (1 << 20) - 1) >> 20);
        };
        return fail("chart: the chart file would take up to " + megabytes(bytes) +
                    " MB, more than the " + std::to_string(limits.FileBytes >> 20) +
                    " MB a chart file may have");
    }
    return {};
}

}  // namespace backend
