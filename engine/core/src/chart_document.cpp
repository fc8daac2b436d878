/*
 * Keeps a chart's palette and everything that names its entries in step. References come in two
 * forms: numbers counted from 0 in the cells, part stitches, lines and points, and numbers counted
 * from 1 inside the raw XML of kept sections, which a small scanner finds without building a tree.
 * Dropping unused entries marks what both forms name, closes the gaps in the palette, then
 * rewrites both. A CheckedChart is made here from a document that passed checkChartFile, or from
 * another CheckedChart.
 */
#include "core/chart_document.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace backend {

namespace {

// The sections of a chart file whose elements name palette entries by their item's number (1
// for the first entry; 0 is the cloth) in palindex, palindex1 and palindex2.
bool namesEntries(std::string_view section) {
    return section == "partstitches" || section == "backstitches" ||
           section == "ornaments_inc_knots_and_beads";
}

// Calls `visit(start, length)` with where the value of every palette index attribute of a kept
// section's elements stands in `xml` (its own elements, not their children). The text is
// well-formed XML, as checkKeptSection makes sure.
template <typename Visit>
void eachKeptIndex(std::string_view xml, Visit visit) {
    // Open elements at this point. An element at the top of the text has depth 1 while its
    // attributes are read and a child 2 or more, which is how children are left out.
    int depth = 0;
    std::size_t i = 0;
    const auto skipPast = [&](std::string_view end) {
        const std::size_t found = xml.find(end, i);
        i = found == std::string_view::npos ? xml.size() : found + end.size();
    };
    while (i < xml.size()) {
        i = xml.find('<', i);
        if (i == std::string_view::npos) {
            return;
        }
        const std::string_view rest = xml.substr(i + 1);
        // Comments, CDATA and processing instructions are skipped whole, since a "<" inside them
        // is plain text and would upset the depth.
        if (rest.starts_with("!--")) {
            skipPast("-->");
        } else if (rest.starts_with("![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("?")) {
            skipPast("?>");
        } else if (rest.starts_with("/")) {
            --depth;
            skipPast(">");
        } else {
            ++depth;
            ++i;
            // Attributes: name, "=", a quoted value; the tag ends at ">" outside quotes.
            while (i < xml.size() && xml[i] != '>') {
                // A tag that closes itself has no end tag to lower the depth later, so it is
                // lowered here; i then rests on the ">" that the step after the loop passes.
                if (xml[i] == '/' && i + 1 < xml.size() && xml[i + 1] == '>') {
                    --depth;
                    ++i;
                    break;
                }
                if (xml[i] == '"' || xml[i] == '\'') {
                    const char quote = xml[i];
                    const std::size_t close = xml.find(quote, i + 1);
                    if (close == std::string_view::npos) {
                        return;
                    }
                    // The attribute's name stands before its "=".
                    std::size_t nameEnd = i;
                    while (nameEnd > 0 && (xml[nameEnd - 1] == '=' || xml[nameEnd - 1] == ' ' ||
                                           xml[nameEnd - 1] == '\t' || xml[nameEnd - 1] == '\n' ||
                                           xml[nameEnd - 1] == '\r')) {
                        --nameEnd;
                    }
                    std::size_t nameStart = nameEnd;
                    while (nameStart > 0 && xml[nameStart - 1] != ' ' &&
                           xml[nameStart - 1] != '\t' && xml[nameStart - 1] != '\n' &&
                           xml[nameStart - 1] != '\r') {
                        --nameStart;
                    }
                    const std::string_view name = xml.substr(nameStart, nameEnd - nameStart);
                    if (depth == 1 &&
                        (name == "palindex" || name == "palindex1" || name == "palindex2")) {
                        visit(i + 1, close - i - 1);
                    }
                    // Jumping past the closing quote keeps a ">" or "/>" inside a value from
                    // ending the tag.
                    i = close + 1;
                    continue;
                }
                ++i;
            }
            ++i;
        }
    }
}

// The entry a kept index names (-1 for the cloth or a value that names none).
std::int64_t keptEntry(std::string_view value) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: "3" gives entry 2, while "0", "3x", an empty value and a
    // number too big for 64 bits give -1.
    if (error != std::errc{} || end != value.data() + value.size() || number < 1) {
        return -1;
    }
    return number - 1;
}

// Calls `visit` with every palette reference of every kind of stitch, cells left bare excluded.
template <typename Document, typename Visit>
void eachReference(Document& document, Visit visit) {
    for (auto& cell : document.Cells) {
        if (cell != noStitch) {
            visit(cell);
        }
    }
    for (auto& part : document.Parts) {
        visit(part.Entry);
    }
    for (auto& line : document.Lines) {
        visit(line.Entry);
    }
    for (auto& point : document.Points) {
        visit(point.Entry);
    }
}

}  // namespace

// Gives 0 for a section that names no entries or holds no index, 7 for the values "2" and "7", and
// an empty result as soon as one value is not a whole number from 0 up.
std::optional<std::int64_t> largestKeptIndex(const KeptSection& section) {
    std::optional<std::int64_t> largest = 0;
    if (!namesEntries(section.Name)) {
        return largest;
    }
    eachKeptIndex(section.XML, [&](std::size_t start, std::size_t length) {
        const std::string_view value = std::string_view(section.XML).substr(start, length);
        std::int64_t number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (!largest || error != std::errc{} || end != value.data() + value.size() || number < 0) {
            largest.reset();
            return;
        }
        largest = std::max(*largest, number);
    });
    return largest;
}

// Each cell other than noStitch and each part, line and point must name an entry of the palette,
// as checkChartForm makes sure, because these numbers index used and renumbered directly.
ChartDocument withoutUnusedEntries(const ChartDocument& document) {
    std::vector<bool> used(document.Palette.size(), false);
    eachReference(document,
                  [&](const std::int32_t entry) { used[static_cast<std::size_t>(entry)] = true; });
    // An element kept as a file wrote it keeps its thread too.
    for (const KeptSection& section : document.Kept) {
        if (namesEntries(section.Name)) {
            eachKeptIndex(section.XML, [&](std::size_t start, std::size_t length) {
                const std::int64_t entry =
                    keptEntry(std::string_view(section.XML).substr(start, length));
                if (entry >= 0 && entry < std::ssize(used)) {
                    used[static_cast<std::size_t>(entry)] = true;
                }
            });
        }
    }
    ChartDocument kept = document;
    kept.Palette.clear();
    // Old index to new one. With four entries of which 0 and 2 are used, 0 stays 0 and 2 becomes
    // 1; the others keep noStitch, which is not looked up, as whatever is looked up was marked
    // used.
    std::vector<std::int32_t> renumbered(document.Palette.size(), noStitch);
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        if (used[i]) {
            renumbered[i] = static_cast<std::int32_t>(kept.Palette.size());
            kept.Palette.push_back(document.Palette[i]);
        }
    }
    eachReference(
        kept, [&](std::int32_t& entry) { entry = renumbered[static_cast<std::size_t>(entry)]; });
    for (KeptSection& section : kept.Kept) {
        if (!namesEntries(section.Name)) {
            continue;
        }
        std::string xml;
        xml.reserve(section.XML.size());
        std::size_t copied = 0;
        // The offsets refer to section.XML, so that stays unchanged until the new text is
        // complete; copied marks how far it has been taken over. An index "3" whose entry 2 moved
        // to 1 is written as "2".
        eachKeptIndex(section.XML, [&](std::size_t start, std::size_t length) {
            const std::int64_t entry =
                keptEntry(std::string_view(section.XML).substr(start, length));
            // The cloth's 0 and a number past the palette stay as written, carried over with the
            // next piece copied.
            if (entry < 0 || entry >= std::ssize(renumbered)) {
                return;
            }
            xml.append(section.XML, copied, start - copied);
            xml.append(std::to_string(renumbered[static_cast<std::size_t>(entry)] + 1));
            copied = start + length;
        });
        xml.append(section.XML, copied);
        section.XML = std::move(xml);
    }
    return kept;
}

Result<CheckedChart> checkedChart(ChartDocument document) {
    if (auto within = checkChartFile(document); !within) {
        return std::unexpected(within.error());
    }
    return CheckedChart(std::move(document));
}

CheckedChart withoutUnusedEntries(const CheckedChart& chart) {
    // Needs no second check: dropping entries and lowering indexes can only make the document
    // smaller, so it stays within the limits it already met.
    return CheckedChart(withoutUnusedEntries(*chart));
}

}  // namespace backend
