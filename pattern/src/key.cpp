#include "pattern/key.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "chart/document.hpp"
#include "pattern/symbols.hpp"

namespace pattern {

namespace {

// 0 for BLANC, 1 for ECRU, 2 for numeric codes, 3 for anything else.
int codeGroup(const std::string& code) {
    if (code == "BLANC")
        return 0;
    if (code == "ECRU")
        return 1;
    if (!code.empty() &&
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 2;
    return 3;
}

std::string lowercaseHex(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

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
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

KeyStrand strandOf(const backend::Thread& floss) {
    return {floss.Brand, floss.Code, floss.Name, floss.R / 255.0, floss.G / 255.0, floss.B / 255.0};
}

// DMC's threads (and stray colours, which stand among them) before other makers', which go by
// maker.
int makerGroup(const std::string& brand) {
    return brand.empty() || brand == "DMC" ? 0 : 1;
}

bool threadBefore(const std::string& brandA, const std::string& codeA, const std::string& brandB,
                  const std::string& codeB) {
    const int ga = makerGroup(brandA);
    const int gb = makerGroup(brandB);
    if (ga != gb)
        return ga < gb;
    if (ga == 1 && brandA != brandB)
        return brandA < brandB;
    return codeBefore(codeA, codeB);
}

bool strandBefore(const KeyStrand& a, const KeyStrand& b) {
    return threadBefore(a.Brand, a.Code, b.Brand, b.Code);
}

// Single threads first, then blends by their first thread and then their second.
bool entryBefore(const backend::PaletteEntry& a, const backend::PaletteEntry& b) {
    if (a.Blend.has_value() != b.Blend.has_value())
        return !a.Blend.has_value();
    if (threadBefore(a.Floss.Brand, a.Floss.Code, b.Floss.Brand, b.Floss.Code))
        return true;
    if (threadBefore(b.Floss.Brand, b.Floss.Code, a.Floss.Brand, a.Floss.Code) || !a.Blend)
        return false;
    return threadBefore(a.Blend->Brand, a.Blend->Code, b.Blend->Brand, b.Blend->Code);
}

}  // namespace

bool codeBefore(const std::string& a, const std::string& b) {
    const int ga = codeGroup(a);
    const int gb = codeGroup(b);
    if (ga != gb)
        return ga < gb;
    if (ga == 2) {
        // Numeric order without parsing: drop leading zeros, then shorter is smaller.
        const auto strip = [](const std::string& s) {
            const auto nonZero = s.find_first_not_of('0');
            return nonZero == std::string::npos ? std::string() : s.substr(nonZero);
        };
        const std::string na = strip(a);
        const std::string nb = strip(b);
        if (na.size() != nb.size())
            return na.size() < nb.size();
        if (na != nb)
            return na < nb;
    }
    return a < b;
}

std::int64_t skeinsFor(std::int64_t stitches) {
    return skeinsForHalves(2 * stitches);
}

std::int64_t skeinsForHalves(std::int64_t halves) {
    constexpr double mmPerStitch = (2 * 1.4142135623730951 + 2) * 25.4 / 14;
    constexpr double allowance = 1.5;
    constexpr double mmPerSkein = 24000;
    // Halves of a whole number are exact in a double, so whole stitches give what they always
    // gave.
    const double stitches = static_cast<double>(halves) / 2;
    const double skeins = std::ceil(stitches * mmPerStitch * allowance / mmPerSkein - 1e-9);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(skeins));
}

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
            if (text != previous || previousEntry == backend::noStitch) {
                const std::string hex = lowercaseHex(text);
                auto found = byHex.find(hex);
                if (found == byHex.end()) {
                    found = byHex.emplace(hex, static_cast<std::int32_t>(document.Palette.size()))
                                .first;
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
    const std::size_t entries = document.Palette.size();
    std::vector<std::int64_t> counts(entries, 0);
    for (const std::int32_t cell : document.Cells) {
        if (cell != backend::noStitch)
            ++counts[static_cast<std::size_t>(cell)];
    }
    // Catalogue order, dropping entries without stitches, then renumber the cells.
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (counts[i] > 0)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entryBefore(document.Palette[a], document.Palette[b]);
    });
    key.EntryRows.assign(entries, bareCell);
    std::vector<std::int64_t> stitches;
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
        const double l = luminance(thread.R, thread.G, thread.B);
        thread.WhiteSymbol = 1.05 / (l + 0.05) > (l + 0.05) / 0.05;
        stitches.push_back(thread.Stitches);
        key.Threads.push_back(std::move(thread));
    }
    key.Cells.reserve(document.Cells.size());
    for (const std::int32_t cell : document.Cells) {
        key.Cells.push_back(
            cell == backend::noStitch ? bareCell : key.EntryRows[static_cast<std::size_t>(cell)]);
    }
    const auto symbols =
        assignSymbols(stitches, Touching(key.Cells, key.Width, key.Height, key.Threads.size()));
    for (std::size_t i = 0; i < key.Threads.size(); ++i)
        key.Threads[i].Symbol = symbols[i];

    // What to buy: each thread's strands, alone (two a stitch) and in blends (one a stitch).
    std::unordered_map<std::string, std::size_t> purchaseOf;  // "brand\ncode" -> purchase
    const auto purchase = [&](const KeyStrand& strand) -> KeyPurchase& {
        const auto [found, added] =
            purchaseOf.emplace(strand.Brand + "\n" + strand.Code, key.Purchases.size());
        if (added)
            key.Purchases.push_back({strand, 0, 0, 0});
        return key.Purchases[found->second];
    };
    for (const KeyThread& row : key.Threads) {
        if (row.Blend.empty()) {
            purchase({row.Brand, row.Code, row.Name, row.R, row.G, row.B}).Alone += row.Stitches;
            continue;
        }
        for (const KeyStrand& strand : row.Blend)
            purchase(strand).Blended += row.Stitches;
    }
    std::stable_sort(key.Purchases.begin(), key.Purchases.end(),
                     [](const KeyPurchase& a, const KeyPurchase& b) {
                         return strandBefore(a.Thread, b.Thread);
                     });
    purchaseOf.clear();
    for (std::size_t i = 0; i < key.Purchases.size(); ++i) {
        KeyPurchase& bought = key.Purchases[i];
        bought.Skeins = skeinsForHalves(2 * bought.Alone + bought.Blended);
        purchaseOf.emplace(bought.Thread.Brand + "\n" + bought.Thread.Code, i);
    }
    for (KeyThread& row : key.Threads) {
        if (row.Blend.empty())
            row.Skeins = key.Purchases[purchaseOf.at(row.Brand + "\n" + row.Code)].Skeins;
    }
    return key;
}

std::int64_t lookAlikeNeighbours(const Key& key) {
    std::vector<std::size_t> family;
    for (const KeyThread& thread : key.Threads)
        family.push_back(familyOf(thread.Symbol));
    const auto alike = [&](std::uint32_t a, std::uint32_t b) {
        if (a == bareCell || b == bareCell)
            return false;
        return a != b && family[a] != ownFamily && family[a] == family[b];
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
