/*
 * Turns a chart into its printed key: the rows of threads with their counts and symbols, and the
 * skeins to buy. A processed image first becomes a chart document through printedDocument, so both
 * buildKey overloads end in the same code. That code tallies by palette entry, sorts the used
 * entries into rows, renumbers the cells and marks to those rows, assigns symbols, and only then
 * totals purchases, which read the finished rows. The skein functions all reduce to
 * skeinsForThread, which works in millimetres of single strand. lookAlikeNeighbours reads a built
 * key and needs its symbols and cells in place.
 */
#include "pattern/key.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "chart/document.hpp"
#include "symbols/palette_symbols.hpp"
#include "symbols/symbol_set.hpp"
#include "symbols/thread_order.hpp"

namespace pattern {

namespace {

// Changes only A to F, so "#FF8000" becomes "#ff8000" and spellings that differ in case meet under
// one map key. Other characters pass through untouched.
std::string lowercaseHex(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads the two hex digits at `at` (1, 3 or 5 for red, green, blue) as 0 to 1: "#ff8000" gives 1
// at 1 and 128/255 at 3. Text that isn't "#" and six characters gives 0, and so does a capital
// digit, so callers lower the case first.
double channel(const std::string& hex, std::size_t at) {
    if (hex.size() != 7 || hex[0] != '#')
        return 0;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return 0;
    };
    return (digit(hex[at]) * 16 + digit(hex[at + 1])) / 255.0;
}

// Relative luminance of an sRGB colour, as used for contrast ratios.
double luminance(double r, double g, double b) {
    // Undoes the sRGB transfer curve, since the weights below hold only for linear light.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

KeyStrand strandOf(const backend::Thread& floss) {
    return {floss.Brand, floss.Code, floss.Name, floss.R / 255.0, floss.G / 255.0, floss.B / 255.0};
}

// Compares by brand and code alone; name and colour play no part in the order of purchases.
bool strandBefore(const KeyStrand& a, const KeyStrand& b) {
    return backend::threadBefore(a.Brand, a.Code, b.Brand, b.Code);
}

}  // namespace

std::int64_t skeinsFor(std::int64_t stitches) {
    return skeinsForHalves(2 * stitches);
}

// For thread used in stitches only, with no lines or knots. Still at least 1, even for zero
// halves.
std::int64_t skeinsForHalves(std::int64_t halves) {
    return skeinsForThread(halves, 0, 0);
}

namespace {

constexpr double allowance = 1.5;

}  // namespace

// `length` is in squares of 14-count cloth and is doubled before the strands and the allowance
// multiply it. Ten squares in one strand give 2 * 10 * 25.4 / 14 * 1.5, about 54.4 mm. A strand
// count below 1 is taken as 1.
double lineStrandMm(double length, std::int32_t strands) {
    return 2 * length * 25.4 / 14 * static_cast<double>(std::max(strands, 1)) * allowance;
}

std::int64_t skeinsForThread(std::int64_t halves, double lineMm, std::int64_t knots) {
    // Two diagonals and two sides of a 14-count square, about 8.76 mm.
    constexpr double mmPerStitch = (2 * 1.4142135623730951 + 2) * 25.4 / 14;
    constexpr double mmPerSkein = 24000;  // of two strands
    constexpr double knotMm = 25;         // of two strands
    // Halves of a whole number are exact in a double, and so is doubling and halving, so whole
    // stitches give what they always gave.
    const double stitches = static_cast<double>(halves) / 2;
    // Everything is summed as single strand, so stitches and knots, worked in two, are doubled,
    // while lineMm arrives with its strands and allowance already in it. Adding either again would
    // count it twice.
    const double strandMm = stitches * mmPerStitch * allowance * 2 + lineMm +
                            static_cast<double>(knots) * knotMm * allowance * 2;
    // A stitch takes about 26.28 mm of strand and a skein holds 48000, so 1826 stitches need one
    // skein and 1827 need two. The small subtraction keeps rounding noise from pushing an exact
    // fit, such as 640 knots at 75 mm, up to another skein.
    const double skeins = std::ceil(strandMm / (mmPerSkein * 2) - 1e-9);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(skeins));
}

// Stitches divided by stitches per inch give inches: 140 wide on 14-count is 10. Evenweave worked
// over two threads has half its count in stitches, hence 14 for 28-count.
std::vector<FinishedSize> finishedSizes(std::int64_t width, std::int64_t height) {
    const struct {
        const char* fabric;
        double count;
    } fabrics[] = {{"11-count Aida", 11},
                   {"14-count Aida", 14},
                   {"16-count Aida", 16},
                   {"18-count Aida", 18},
                   {"28-count evenweave over two", 14}};
    std::vector<FinishedSize> sizes;
    for (const auto& f : fabrics) {
        sizes.push_back({f.fabric, f.count, static_cast<double>(width) / f.count,
                         static_cast<double>(height) / f.count});
    }
    return sizes;
}

backend::ChartDocument printedDocument(const backend::ProcessedImage& chart) {
    backend::ChartDocument document;
    document.Width = chart.Width;
    document.Height = chart.Height;
    const auto byte = [](const std::string& hex, std::size_t at) {
        // Rounds because dividing by 255 and multiplying back may land just under the whole
        // number, which a plain cast would cut down by one.
        return static_cast<std::uint8_t>(std::lround(channel(hex, at) * 255));
    };
    const auto threadOf = [&](std::string brand, std::string code, std::string name,
                              const std::string& hex) {
        return backend::Thread{std::move(brand), std::move(code), std::move(name),
                               byte(hex, 1),     byte(hex, 3),    byte(hex, 5)};
    };
    std::unordered_map<std::string, std::int32_t> byHex;  // lower-case hex -> entry
    // Listed threads first, so that a chart's own list decides names; then any stray colour.
    for (const auto& color : chart.DMCList) {
        const std::string hex = lowercaseHex(color.Hex);
        // When two listed threads share a colour, emplace keeps the first, so the squares go to
        // that one. The second still enters the palette but gets no squares, and buildKey drops
        // it.
        byHex.emplace(hex, static_cast<std::int32_t>(document.Palette.size()));
        document.Palette.push_back(
            {threadOf("DMC", std::string(color.ID), std::string(color.Name), hex), std::nullopt});
    }
    document.Cells.reserve(static_cast<std::size_t>(chart.Width * chart.Height));
    std::string previous;
    std::int32_t previousEntry = backend::noStitch;
    for (std::int64_t r = 0; r < chart.Height; ++r) {
        const auto& row = chart.Pixels[static_cast<std::size_t>(r)];
        for (std::int64_t c = 0; c < chart.Width; ++c) {
            const std::string& text = row[static_cast<std::size_t>(c)];
            if (text.empty()) {
                document.Cells.push_back(backend::noStitch);
                continue;
            }
            // Runs of one colour skip the lower-casing and the lookup. Bare squares leave the
            // remembered colour alone, so a run carries on across a gap.
            if (text != previous || previousEntry == backend::noStitch) {
                const std::string hex = lowercaseHex(text);
                auto found = byHex.find(hex);
                if (found == byHex.end()) {
                    found = byHex.emplace(hex, static_cast<std::int32_t>(document.Palette.size()))
                                .first;
                    // A colour outside the list gets an empty brand, with its hex as the code;
                    // buildKey recognises a stray by that empty brand.
                    document.Palette.push_back({threadOf("", hex, "", hex), std::nullopt});
                }
                previous = text;
                previousEntry = found->second;
            }
            document.Cells.push_back(previousEntry);
        }
    }
    return document;
}

Key buildKey(const backend::ProcessedImage& chart) {
    return buildKey(printedDocument(chart));
}

Key buildKey(const backend::ChartDocument& document) {
    Key key;
    key.Width = document.Width;
    key.Height = document.Height;
    key.Cloth = document.Cloth;
    const std::size_t entries = document.Palette.size();
    // All tallies are indexed by palette entry, not by key row. `counts` takes whole and part
    // stitches alike, while `halves` measures thread: three whole stitches, a three-quarter and a
    // half give counts 5, parts 2 and halves 6 + 2 + 1 = 9.
    std::vector<std::int64_t> counts(entries, 0), halves(entries, 0), parts(entries, 0);
    std::vector<std::int64_t> lines(entries, 0), knots(entries, 0), beads(entries, 0);
    std::vector<double> lengths(entries, 0);
    for (const std::int32_t cell : document.Cells) {
        if (cell != backend::noStitch) {
            ++counts[static_cast<std::size_t>(cell)];
            halves[static_cast<std::size_t>(cell)] += 2;
            key.HasFull = true;
        }
    }
    for (const backend::PartStitch& part : document.Parts) {
        const auto e = static_cast<std::size_t>(part.Entry);
        ++counts[e];
        ++parts[e];
        // A three-quarter stitch takes one and a half legs' thread; the others a half's or less.
        halves[e] += part.Shape == backend::PartShape::ThreeQuarter ? 2 : 1;
    }
    for (const backend::StitchLine& line : document.Lines) {
        const auto e = static_cast<std::size_t>(line.Entry);
        ++lines[e];
        lengths[e] += std::hypot(line.To.X - line.From.X, line.To.Y - line.From.Y);
        key.HasStraight = key.HasStraight || line.Kind == backend::LineKind::Straight;
    }
    for (const backend::StitchPoint& point : document.Points)
        ++(point.Kind == backend::PointKind::Knot ? knots
                                                  : beads)[static_cast<std::size_t>(point.Entry)];
    // Catalogue order, dropping entries without stitches of any kind, then renumber the cells.
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (counts[i] > 0 || lines[i] > 0 || knots[i] > 0 || beads[i] > 0)
            order.push_back(i);
    }
    // Stable, so entries that compare equal keep their palette order and the key comes out the
    // same each time.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return backend::entryBefore(document.Palette[a], document.Palette[b]);
    });
    // Maps palette entry to key row, with bareCell for dropped entries. If entry 1 of three is
    // unused and entry 2 sorts before entry 0, `order` is {2, 0} and EntryRows is {1, bareCell,
    // 0}.
    key.EntryRows.assign(entries, bareCell);
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        key.EntryRows[order[i]] = i;
        const backend::PaletteEntry& entry = document.Palette[order[i]];
        KeyThread thread;
        thread.Brand = entry.Floss.Brand;
        thread.Code = entry.Floss.Code;
        thread.Name = entry.Floss.Name;
        thread.Stray = entry.Floss.Brand.empty();
        if (entry.Blend) {
            thread.Blend = {strandOf(entry.Floss), strandOf(*entry.Blend)};
            key.HasBlends = true;
        }
        const backend::rgb8 shown = backend::entryColor(entry);
        thread.Hex = backend::hexText(shown.R, shown.G, shown.B);
        thread.R = shown.R / 255.0;
        thread.G = shown.G / 255.0;
        thread.B = shown.B / 255.0;
        thread.Stitches = counts[order[i]];
        thread.Parts = parts[order[i]];
        thread.Halves = halves[order[i]];
        thread.Lines = lines[order[i]];
        thread.LineLength = lengths[order[i]];
        thread.Knots = knots[order[i]];
        thread.Beads = beads[order[i]];
        thread.LineStrands = entry.LineStrands > 0 ? entry.LineStrands : 1;
        const double l = luminance(thread.R, thread.G, thread.B);
        // Picks whichever of white and black contrasts more with the square; white wins below a
        // luminance of about 0.179. Mid grey #808080, at about 0.216, takes black.
        thread.WhiteSymbol = 1.05 / (l + 0.05) > (l + 0.05) / 0.05;
        key.Threads.push_back(std::move(thread));
    }
    // An entry named by a cell, part, line or point has a tally above zero and so has a row; only
    // unstitched cells become bareCell here.
    key.Cells.reserve(document.Cells.size());
    for (const std::int32_t cell : document.Cells) {
        key.Cells.push_back(
            cell == backend::noStitch ? bareCell : key.EntryRows[static_cast<std::size_t>(cell)]);
    }
    for (const backend::PartStitch& part : document.Parts)
        key.Parts.push_back({part, key.EntryRows[static_cast<std::size_t>(part.Entry)]});
    for (const backend::StitchLine& line : document.Lines)
        key.Lines.push_back({line, key.EntryRows[static_cast<std::size_t>(line.Entry)]});
    for (const backend::StitchPoint& point : document.Points)
        key.Points.push_back({point, key.EntryRows[static_cast<std::size_t>(point.Entry)]});
    // The symbols the chart file names too, made in one place for both.
    const std::vector<std::string> symbols = backend::paletteSymbols(document);
    // Symbols come back by palette entry, so `order` leads from each row to its own.
    for (std::size_t i = 0; i < order.size(); ++i)
        key.Threads[i].Symbol = symbols[order[i]];

    // What to buy: each thread's strands, alone (two a stitch) and in blends (one a stitch).
    std::unordered_map<std::string, std::size_t> purchaseOf;  // "brand\ncode" -> purchase
    // Finds or adds the purchase for a brand and code. The reference points into a vector, so it
    // holds only until a later call adds another; callers finish with one before asking for the
    // next.
    const auto purchase = [&](const KeyStrand& strand) -> KeyPurchase& {
        const auto [found, added] =
            purchaseOf.emplace(strand.Brand + "\n" + strand.Code, key.Purchases.size());
        if (added)
            key.Purchases.push_back({strand});
        return key.Purchases[found->second];
    };
    for (const KeyThread& row : key.Threads) {
        // Beads are bought by the bead: their key is their list to buy.
        if (row.Stitches == 0 && row.Lines == 0 && row.Knots == 0)
            continue;
        if (row.Blend.empty()) {
            KeyPurchase& bought = purchase({row.Brand, row.Code, row.Name, row.R, row.G, row.B});
            bought.Alone += row.Stitches;
            bought.Halves += row.Halves;
            bought.LineMm += lineStrandMm(row.LineLength, row.LineStrands);
            bought.LineLength += row.LineLength;
            bought.Knots += row.Knots;
            continue;
        }
        for (const KeyStrand& strand : row.Blend) {
            // A blend's lines and knots take one strand of each thread.
            KeyPurchase& bought = purchase(strand);
            // One strand of each thread is half of a stitch's usual two, so a blended stitch later
            // counts as one half: 10 whole stitches alone and 6 blended make 20 + 6 = 26 halves.
            bought.Blended += row.Stitches;
            bought.LineMm += lineStrandMm(row.LineLength, 1);
            bought.LineLength += row.LineLength;
            bought.Knots += row.Knots;
        }
    }
    std::stable_sort(key.Purchases.begin(), key.Purchases.end(),
                     [](const KeyPurchase& a, const KeyPurchase& b) {
                         return strandBefore(a.Thread, b.Thread);
                     });
    // Sorting moved the purchases, so the old indices are stale and the map is rebuilt for the
    // lookups below.
    purchaseOf.clear();
    for (std::size_t i = 0; i < key.Purchases.size(); ++i) {
        KeyPurchase& bought = key.Purchases[i];
        bought.Skeins =
            skeinsForThread(bought.Halves + bought.Blended, bought.LineMm, bought.Knots);
        purchaseOf.emplace(bought.Thread.Brand + "\n" + bought.Thread.Code, i);
    }
    // A thread used both alone and in blends shows the skeins for all its uses, not just this
    // row's. Blend rows are passed over, as their strands are bought separately.
    for (KeyThread& row : key.Threads) {
        if (row.Blend.empty() && purchaseOf.contains(row.Brand + "\n" + row.Code))
            row.Skeins = key.Purchases[purchaseOf.at(row.Brand + "\n" + row.Code)].Skeins;
    }
    return key;
}

// Counts squares, not pairs: two look-alikes side by side add 2, and a square with several such
// neighbours adds 1. Diagonals count; part stitches, lines and points aren't looked at.
std::int64_t lookAlikeNeighbours(const Key& key) {
    std::vector<std::size_t> family;
    for (const KeyThread& thread : key.Threads)
        family.push_back(backend::familyOf(thread.Symbol));
    const auto alike = [&](std::uint32_t a, std::uint32_t b) {
        if (a == bareCell || b == bareCell)
            return false;
        // The first test also rules out the square itself, which the loops visit at offset (0, 0).
        return a != b && family[a] != backend::ownFamily && family[a] == family[b];
    };
    std::int64_t squares = 0;
    for (std::int64_t r = 0; r < key.Height; ++r) {
        for (std::int64_t c = 0; c < key.Width; ++c) {
            const std::uint32_t here = key.Cells[static_cast<std::size_t>(r * key.Width + c)];
            bool found = false;
            for (std::int64_t dr = -1; dr <= 1 && !found; ++dr) {
                for (std::int64_t dc = -1; dc <= 1 && !found; ++dc) {
                    const std::int64_t rr = r + dr;
                    const std::int64_t cc = c + dc;
                    if (rr < 0 || cc < 0 || rr >= key.Height || cc >= key.Width)
                        continue;
                    found = alike(here, key.Cells[static_cast<std::size_t>(rr * key.Width + cc)]);
                }
            }
            squares += found ? 1 : 0;
        }
    }
    return squares;
}

}  // namespace pattern
