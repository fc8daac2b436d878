/*
 * Decides whether a chart document is well formed and small enough to be written as a chart file.
 * The checks build on one another: checkChartForm looks at the size, the cells and what the
 * stitches name and where they lie, checkChart adds the limits and the texts, and checkChartFile
 * adds a lower bound of the file's bytes. Each stops at the first failure and returns its message.
 * The limits on sides, palette entries, kept sections, elements and file bytes fail with
 * ErrorCode::TooLarge.
 */
#include "core/chart_limits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/chart_document.hpp"
#include "core/chart_text.hpp"

namespace backend {

namespace {

// The field goes in front of each message, so a blend's fault reads as Palette[2].Blend.Brand;
// Code is reported as ID.
Status checkThread(const Thread& floss, const std::string& field) {
    if (auto bad = checkChartText(field + ".Brand", floss.Brand); !bad) {
        return bad;
    }
    if (auto bad = checkChartText(field + ".ID", floss.Code); !bad) {
        return bad;
    }
    // A chart file reads a number ending in "[+]" as a blend's, the mark no part of the code.
    if (floss.Code.ends_with("[+]")) {
        return fail("chart: " + field + ".ID ends in a blend's mark \"[+]\"");
    }
    return checkChartText(field + ".Name", floss.Name);
}

// Counts the decimal digits of a value from 0 up: 0 and 9 give 1, 10 gives 2, and 427 goes through
// 42 and 4 to give 3.
std::int64_t digits(std::int64_t value) {
    std::int64_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// The palette entries the stitches of other kinds name.
std::vector<std::int32_t> entriesOfKinds(const ChartDocument& document) {
    std::vector<std::int32_t> out;
    out.reserve(document.Parts.size() + document.Lines.size() + document.Points.size());
    for (const PartStitch& p : document.Parts) {
        out.push_back(p.Entry);
    }
    for (const StitchLine& l : document.Lines) {
        out.push_back(l.Entry);
    }
    for (const StitchPoint& p : document.Points) {
        out.push_back(p.Entry);
    }
    return out;
}

}  // namespace

InputKind chartFileInput(const ChartLimits& limits) {
    // The message captures only the number of whole megabytes (1 MB is 1048576 bytes here, hence
    // the shift by 20) and not the limits, which may be gone by the time it is asked for.
    return {static_cast<std::uint64_t>(limits.FileBytes),
            [megabytes = limits.FileBytes >> 20](const std::string&) {
                return "chart: the file is larger than " + std::to_string(megabytes) + " MB";
            }};
}

Status checkChartForm(const ChartDocument& document) {
    if (document.Width < 1 || document.Height < 1) {
        return fail("chart: the chart is empty");
    }
    // The division comes first so that the product cannot overflow: once Width is at most cells /
    // Height, Width * Height is at most the cell count. For 3 × 4 with 13 cells, 13 / 4 gives 3
    // and passes, then 13 against 12 fails. Height is at least 1 by the check above.
    if (document.Width > std::ssize(document.Cells) / document.Height ||
        std::ssize(document.Cells) != document.Width * document.Height) {
        return fail("chart: the chart's cells do not match its size");
    }
    const auto entries = static_cast<std::int64_t>(document.Palette.size());
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        const std::int32_t cell = document.Cells[i];
        if (cell == noStitch) {
            continue;
        }
        if (cell < 0 || cell >= entries) {
            // Cells lie row by row, so index 25 in a chart 10 wide is reported as x 5, y 2.
            const auto at = static_cast<std::int64_t>(i);
            return fail("chart: the stitch at x " + std::to_string(at % document.Width) + ", y " +
                        std::to_string(at / document.Width) + " names no thread of the palette");
        }
    }
    for (const std::int32_t entry : entriesOfKinds(document)) {
        if (entry < 0 || entry >= entries) {
            return fail("chart: a part stitch, line, knot or bead names no thread of the palette");
        }
    }
    const auto width = static_cast<double>(document.Width);
    const auto height = static_cast<double>(document.Height);
    // Line ends and points may lie on the far edge, so X equal to the width passes; a part stitch
    // sits in a cell, and its X must stay below the width. NaN and infinity are refused.
    const auto onChart = [&](const ChartPoint& p) {
        return std::isfinite(p.X) && std::isfinite(p.Y) && p.X >= 0 && p.Y >= 0 && p.X <= width &&
               p.Y <= height;
    };
    const bool partsOn = std::ranges::all_of(document.Parts, [&](const PartStitch& p) {
        return p.X >= 0 && p.Y >= 0 && p.X < document.Width && p.Y < document.Height;
    });
    const bool linesOn = std::ranges::all_of(
        document.Lines, [&](const StitchLine& l) { return onChart(l.From) && onChart(l.To); });
    const bool pointsOn =
        std::ranges::all_of(document.Points, [&](const StitchPoint& p) { return onChart(p.At); });
    if (!partsOn || !linesOn || !pointsOn) {
        return fail("chart: a part stitch, line, knot or bead lies outside the chart");
    }
    return {};
}

Status checkChart(const ChartDocument& document, const ChartLimits& limits) {
    // Comes before checkChartForm so that an oversized chart is reported as too large whatever its
    // cells hold. A side below 1 skips this and is left to checkChartForm's message about an empty
    // chart.
    if (document.Width >= 1 && document.Height >= 1 &&
        (document.Width > limits.Side || document.Height > limits.Side)) {
        return fail("chart: a chart is at most " + std::to_string(limits.Side) + " × " +
                        std::to_string(limits.Side) + " stitches, not " +
                        std::to_string(document.Width) + " × " + std::to_string(document.Height),
                    ErrorCode::TooLarge);
    }
    if (auto whole = checkChartForm(document); !whole) {
        return whole;
    }
    if (document.Palette.size() > limits.Entries) {
        return fail("chart: a chart has at most " + std::to_string(limits.Entries) +
                        " palette entries, not " + std::to_string(document.Palette.size()),
                    ErrorCode::TooLarge);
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
    // Without a photo the origin counts as not recorded, and its other fields are not looked at.
    if (!origin.Photo.empty()) {
        const auto slash = origin.Photo.rfind('/');
        // The name is measured as it will be written: "trips/cat.jpg" becomes "cat.jpg", a path
        // ending in "/" leaves nothing, and a byte that is not valid UTF-8 grows to the three
        // bytes of U+FFFD, so the length is known only after the replacement.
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
                        " sections, not " + std::to_string(document.Kept.size()),
                    ErrorCode::TooLarge);
    }
    // Each count is at most the limit, so the sum cannot overflow before it is compared.
    const auto bounded = [&](std::int64_t n) {
        // A negative count also becomes one over the limit, so it is refused instead of lowering
        // the sum and hiding other elements.
        return n < 0 || n > limits.Elements ? limits.Elements + 1 : n;
    };
    std::int64_t elements = bounded(std::ssize(document.Parts)) +
                            bounded(std::ssize(document.Lines)) +
                            bounded(std::ssize(document.Points));
    for (const KeptSection& section : document.Kept) {
        elements += bounded(section.Count);
        if (elements > limits.Elements) {
            break;
        }
    }
    if (elements > limits.Elements) {
        std::int64_t all =
            std::ssize(document.Parts) + std::ssize(document.Lines) + std::ssize(document.Points);
        for (const KeptSection& section : document.Kept) {
            all += section.Count;
        }
        return fail("chart: a chart holds at most " + std::to_string(limits.Elements) +
                        " stitches besides its full crosses and kept elements, not " +
                        std::to_string(all),
                    ErrorCode::TooLarge);
    }
    return {};
}

// Gives a lower bound: a chart refused for it surely would not fit, while one that passes can
// still make a larger file. Blend threads and the origin are not counted.
std::int64_t chartFileBytesAtLeast(const ChartDocument& document) {
    // Only what the file surely holds is counted: every text at its own length (escaping only
    // lengthens it), every element at the fewest bytes its tag and numbers can take.
    const auto raw = [](const std::string& text) { return static_cast<std::int64_t>(text.size()); };
    const auto attributes = [&](const Attributes& list) {
        std::int64_t bytes = 0;
        for (const Attribute& a : list) {
            // The 4 bytes are the space before the name, the "=" and the two quotes.
            bytes += 4 + raw(a.Name) + raw(a.Value);
        }
        return bytes;
    };
    std::int64_t bytes = raw(document.Title) + raw(document.Designer) + raw(document.Copyright);
    for (const PaletteEntry& entry : document.Palette) {
        // <palette_item index="" number="" name="" color="RRGGBB"/> at the least.
        bytes += 50 + raw(entry.Floss.Brand) + raw(entry.Floss.Code) + raw(entry.Floss.Name);
    }
    // <stitch x="X" y="Y" palindex="P"/> and its line break: 32 bytes and the digits.
    const std::int64_t width = std::max<std::int64_t>(document.Width, 0);
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        const std::int32_t cell = document.Cells[i];
        if (cell == noStitch || width == 0) {
            continue;
        }
        const auto at = static_cast<std::int64_t>(i);
        // At width 10, the cell with index 25 and entry 8 has x 5, y 2 and palindex 9, so it adds
        // 32 + 1 + 1 + 1 = 35 bytes. The file counts entries from 1, and widening before the
        // addition keeps it from overflowing.
        bytes += 32 + digits(at % width) + digits(at / width) + digits(std::int64_t{cell} + 1);
    }
    for (const KeptSection& section : document.Kept) {
        // A line break of its text may give way to the section's tags.
        bytes += raw(section.XML) - 1 + attributes(section.Extra);
    }
    // <partstitch x1="" y1="" .../>, <backstitch x1="" y1="" x2="" y2="" .../>, <object .../>:
    // a name and two or four numbers with a palette index, at the least.
    for (const PartStitch& p : document.Parts) {
        bytes += 30 + attributes(p.Extra);
    }
    for (const StitchLine& l : document.Lines) {
        bytes += 40 + attributes(l.Extra);
    }
    for (const StitchPoint& p : document.Points) {
        bytes += 30 + attributes(p.Extra);
    }
    // An empty kept section without extra attributes counts -1, so a document with little else
    // could sum below 0.
    return std::max<std::int64_t>(bytes, 0);
}

Status checkChartFile(const ChartDocument& document, const ChartLimits& limits) {
    if (auto within = checkChart(document, limits); !within) {
        return within;
    }
    const std::int64_t bytes = chartFileBytesAtLeast(document);
    if (bytes > limits.FileBytes) {
        char shown[32];
        // One decimal, cut off rather than rounded: 2621440 bytes are 2 whole MB and 524288 over,
        // giving 2 * 10 + 5 = 25 tenths, shown as 2.5. Splitting off the whole megabytes first
        // keeps the multiplication by 10 from overflowing.
        std::snprintf(
            shown, sizeof shown, "%.1f",
            static_cast<double>(bytes / (std::int64_t{1} << 20) * 10 +
                                bytes % (std::int64_t{1} << 20) * 10 / (std::int64_t{1} << 20)) /
                10.0);
        return fail("chart: the chart file would take at least " + std::string(shown) +
                        " MB, more than the " + std::to_string(limits.FileBytes >> 20) +
                        " MB a chart file may have",
                    ErrorCode::TooLarge);
    }
    return {};
}

}  // namespace backend
