/*
 * Turns a chart's grid of hex colour texts into a table of threads and a grid of indexes into it.
 * buildKey numbers threads in the order it meets them and counts stitches as it fills the cells,
 * then sorts with codeBefore, renumbers the cells and only then assigns symbols, since that step
 * is given which of the final threads touch. lookAlikeNeighbours needs the finished key, symbols
 * included. The other functions are plain arithmetic or text comparison and keep no state.
 */
#include "key.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "symbols.hpp"

namespace pattern {

namespace {

// 0 for BLANC, 1 for ECRU, 2 for numeric codes, 3 for anything else.
int codeGroup(const std::string& code) {
    if (code == "BLANC")
        return 0;
    if (code == "ECRU")
        return 1;
    // all_of is true for an empty range, so without the first test an empty code would count as
    // numeric instead of falling into group 3.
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

// Reads the two digits at `at` (1, 3 or 5 for red, green or blue) as 0..1: "#ff8000" at 3 gives 8
// * 16 + 0 = 128, so 0.502. Text of another shape gives 0, and an upper-case digit counts as 0,
// hence lowercaseHex first.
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
        // Text order alone would put "310" before "99"; the lengths 3 and 2 decide it the other
        // way. At equal length text order is numeric order, and no code is too long to compare.
        if (na.size() != nb.size())
            return na.size() < nb.size();
        if (na != nb)
            return na < nb;
    }
    // Also settles equal numbers, "0310" before "310", so that only identical codes tie.
    return a < b;
}

std::int64_t skeinsFor(std::int64_t stitches) {
    constexpr double mmPerStitch = (2 * 1.4142135623730951 + 2) * 25.4 / 14;
    constexpr double allowance = 1.5;
    constexpr double mmPerSkein = 24000;
    // A stitch takes 8.76 * 1.5 = 13.14 mm, so 1826 stitches (23,994 mm) fit one skein and 1827
    // need two. The 1e-9 keeps rounding noise just above a whole number from adding a skein.
    const double skeins =
        std::ceil(static_cast<double>(stitches) * mmPerStitch * allowance / mmPerSkein - 1e-9);
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(skeins));
}

std::vector<FinishedSize> finishedSizes(std::int64_t width, std::int64_t height) {
    // The cover pairs its fabric names and strand texts with these rows by position, so the order
    // matters. Over two threads, 28-count cloth gives 14 stitches an inch: 140 stitches measure 10
    // inches.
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

// `chart.Pixels` must hold at least Height rows of Width texts each; the loops index it by those
// sizes.
Key buildKey(const backend::ProcessedImage& chart) {
    Key key;
    key.Width = chart.Width;
    key.Height = chart.Height;
    std::unordered_map<std::string, std::uint32_t> byHex;  // lower-case hex -> thread
    std::vector<std::int64_t> counts;
    // Listed threads first, so that a chart's own list decides names; then any stray colour.
    for (const auto& color : chart.DMCList) {
        const std::string hex = lowercaseHex(color.Hex);
        // Of two entries with the same colour the first gives the code and name.
        if (byHex.contains(hex))
            continue;
        byHex.emplace(hex, static_cast<std::uint32_t>(key.Threads.size()));
        KeyThread thread;
        thread.Code = std::string(color.ID);
        thread.Name = std::string(color.Name);
        thread.Hex = hex;
        key.Threads.push_back(std::move(thread));
    }
    key.Cells.assign(static_cast<std::size_t>(chart.Width * chart.Height), 0);
    counts.assign(key.Threads.size(), 0);
    std::string previous;
    std::uint32_t previousThread = 0;
    for (std::int64_t r = 0; r < chart.Height; ++r) {
        const auto& row = chart.Pixels[static_cast<std::size_t>(r)];
        for (std::int64_t c = 0; c < chart.Width; ++c) {
            const std::string& text = row[static_cast<std::size_t>(c)];
            if (text.empty()) {
                key.Cells[static_cast<std::size_t>(r * chart.Width + c)] = bareCell;
                continue;
            }
            std::uint32_t thread = previousThread;
            // Neighbouring stitches often share a colour, so a text equal to the last one looked
            // up reuses its thread without lowering or hashing it again.
            if (text != previous || r + c == 0) {
                const std::string hex = lowercaseHex(text);
                auto found = byHex.find(hex);
                if (found == byHex.end()) {
                    // The new index is the table's size before the push below; `counts` grows with
                    // the table so that both stay parallel.
                    found =
                        byHex.emplace(hex, static_cast<std::uint32_t>(key.Threads.size())).first;
                    KeyThread stray;
                    stray.Code = hex;
                    stray.Stray = true;
                    stray.Hex = hex;
                    key.Threads.push_back(std::move(stray));
                    counts.push_back(0);
                }
                thread = found->second;
                previous = text;
                previousThread = thread;
            }
            key.Cells[static_cast<std::size_t>(r * chart.Width + c)] = thread;
            ++counts[thread];
        }
    }
    // Catalogue order, dropping threads without stitches, then renumber the cells.
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < key.Threads.size(); ++i) {
        if (counts[i] > 0)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return codeBefore(key.Threads[a].Code, key.Threads[b].Code);
    });
    // Dropped threads keep 0 here, which is harmless because no cell refers to them.
    std::vector<std::uint32_t> newIndex(key.Threads.size(), 0);
    std::vector<KeyThread> threads;
    std::vector<std::int64_t> stitches;
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = i;
        // Moving empties the old entry, so this must follow the sort, which reads the codes.
        KeyThread thread = std::move(key.Threads[order[i]]);
        thread.Stitches = counts[order[i]];
        thread.Skeins = skeinsFor(thread.Stitches);
        thread.R = channel(thread.Hex, 1);
        thread.G = channel(thread.Hex, 3);
        thread.B = channel(thread.Hex, 5);
        const double l = luminance(thread.R, thread.G, thread.B);
        // Contrast with white against contrast with black: white wins while the luminance is below
        // about 0.179.
        thread.WhiteSymbol = 1.05 / (l + 0.05) > (l + 0.05) / 0.05;
        stitches.push_back(thread.Stitches);
        threads.push_back(std::move(thread));
    }
    for (auto& cell : key.Cells) {
        // bareCell is no index and would read far outside `newIndex`.
        if (cell != bareCell)
            cell = newIndex[cell];
    }
    // Needs the renumbered cells: `stitches`, the cells and the returned symbols all go by the new
    // thread order.
    const auto symbols =
        assignSymbols(stitches, Touching(key.Cells, key.Width, key.Height, threads.size()));
    for (std::size_t i = 0; i < threads.size(); ++i)
        threads[i].Symbol = symbols[i];
    key.Threads = std::move(threads);
    return key;
}

std::int64_t lookAlikeNeighbours(const Key& key) {
    std::vector<std::size_t> family;
    for (const KeyThread& thread : key.Threads)
        family.push_back(familyOf(thread.Symbol));
    // Bare cells are ruled out before `family` is indexed. Threads in ownFamily never match, nor
    // does a square compared with itself, so the scan below need not skip its centre.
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
            // Counts squares, not pairs: two matching neighbours add 2, and a square with several
            // matches adds 1.
            squares += found ? 1 : 0;
        }
    }
    return squares;
}

}  // namespace pattern
