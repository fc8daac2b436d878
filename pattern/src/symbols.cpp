#include "pattern/symbols.hpp"

#include <algorithm>
#include <array>
#include <numeric>

namespace pattern {

namespace {

// The outline a family's members share with other families: a solid and an open triangle are
// different families, but still two triangles side by side. Families of a kind of their own
// have none.
enum class outline { none, circle, square, triangle, star, suit, arrow };

struct family {
    outline Outline;
    std::array<std::string_view, 5> Members;  // the plainest first; the rest empty
};

// Light strokes and outlines first: the threads that fill large areas then print as light, open
// texture rather than a black mass, and the rarer threads stand out with solid shapes. Then
// divided shapes, marks, arrows, capitals, a few digits and lower-case letters, Greek and
// Cyrillic letters. A letter joins the family of the shape it becomes when turned or mirrored.
constexpr std::array<family, 77> families = {{
    {outline::none, {"/", "\\"}},
    {outline::none, {"+", "X"}},
    {outline::none, {"|", "!"}},
    {outline::none, {"="}},
    {outline::circle, {"○"}},
    {outline::square, {"□", "◇"}},
    {outline::triangle, {"△", "▽", "◁", "▷"}},
    {outline::none, {"#"}},
    {outline::circle, {"●"}},
    {outline::square, {"■", "◆"}},
    {outline::triangle, {"▲", "▼", "◀", "▶"}},
    {outline::star, {"★"}},
    {outline::star, {"☆"}},
    {outline::circle, {"◐", "◑", "◒", "◓"}},
    {outline::square, {"◧", "◨", "◩", "◪"}},
    {outline::square, {"▣", "◈"}},
    {outline::circle, {"◉"}},
    {outline::circle, {"⊕", "⊗"}},
    {outline::square, {"⊞", "⊠"}},
    {outline::square, {"⊟"}},
    {outline::circle, {"⊖", "⊘", "Φ"}},
    {outline::suit, {"♠"}},
    {outline::suit, {"♣"}},
    {outline::suit, {"♥"}},
    {outline::suit, {"♤"}},
    {outline::suit, {"♧"}},
    {outline::suit, {"♡"}},
    {outline::star, {"✱", "Ж"}},
    {outline::none, {"%"}},
    {outline::none, {"&"}},
    {outline::none, {"@"}},
    {outline::none, {"?"}},
    {outline::none, {"$", "S", "§"}},
    {outline::none, {"<", ">", "^", "V", "√"}},
    {outline::none, {"~"}},
    {outline::none, {"÷"}},
    {outline::none, {"±"}},
    {outline::none, {"¶"}},
    {outline::none, {"∞"}},
    {outline::none, {"£"}},
    {outline::none, {"€"}},
    {outline::arrow, {"←", "↑", "→", "↓"}},
    {outline::arrow, {"↔", "↕"}},
    {outline::arrow, {"↖", "↗", "↘", "↙"}},
    {outline::none, {"A"}},
    {outline::none, {"B", "3", "β"}},
    {outline::none, {"C", "U", "n"}},
    {outline::none, {"D"}},
    {outline::none, {"E", "Ш"}},
    {outline::none, {"F"}},
    {outline::none, {"G"}},
    {outline::none, {"H"}},
    {outline::none, {"J"}},
    {outline::none, {"K", "k"}},
    {outline::none, {"L", "Γ", "7"}},
    {outline::none, {"M", "W", "Σ"}},
    {outline::none, {"N", "Z", "И"}},
    {outline::none, {"P"}},
    {outline::none, {"R", "Я"}},
    {outline::none, {"T"}},
    {outline::none, {"Y", "y", "λ"}},
    {outline::none, {"4"}},
    {outline::none, {"a", "α"}},
    {outline::none, {"b", "d", "Б"}},
    {outline::none, {"e"}},
    {outline::none, {"f"}},
    {outline::none, {"h"}},
    {outline::none, {"m"}},
    {outline::none, {"r"}},
    {outline::none, {"δ"}},
    {outline::none, {"μ"}},
    {outline::none, {"π"}},
    {outline::none, {"σ"}},
    {outline::none, {"Ω"}},
    {outline::none, {"Ψ"}},
    {outline::none, {"Д"}},
    {outline::none, {"Ю"}},
}};

struct listed {
    std::vector<std::string_view> Symbols;
    std::vector<std::size_t> Family;
};

// Leaders first, then each family's second member, and so on.
const listed& flat() {
    static const listed out = [] {
        listed l;
        for (std::size_t member = 0; member < 5; ++member) {
            for (std::size_t f = 0; f < families.size(); ++f) {
                if (!families[f].Members[member].empty()) {
                    l.Symbols.push_back(families[f].Members[member]);
                    l.Family.push_back(f);
                }
            }
        }
        return l;
    }();
    return out;
}

}  // namespace

std::span<const std::string_view> symbolList() {
    return flat().Symbols;
}

std::size_t familyCount() {
    return families.size();
}

std::size_t familyOf(std::string_view symbol) {
    const listed& list = flat();
    for (std::size_t i = 0; i < list.Symbols.size(); ++i) {
        if (list.Symbols[i] == symbol)
            return list.Family[i];
    }
    return ownFamily;
}

std::string symbolForRank(std::size_t rank) {
    const listed& list = flat();
    if (rank < list.Symbols.size())
        return std::string(list.Symbols[rank]);
    // Pairs for charts with more threads than the list: a capital, then a digit or letter.
    static constexpr std::string_view firsts = "ABCDEFGHJKLMNPRSTUVWYZ";
    static constexpr std::string_view seconds = "347abdefhkmnryABCDEFGHJKLMNPRSTUVWYZ";
    const std::size_t extra = rank - list.Symbols.size();
    if (extra >= firsts.size() * seconds.size())
        return std::to_string(rank + 1);
    std::string symbol(1, firsts[extra / seconds.size()]);
    symbol.push_back(seconds[extra % seconds.size()]);
    return symbol;
}

std::vector<std::size_t> rankByStitches(const std::vector<std::int64_t>& stitches) {
    std::vector<std::size_t> order(stitches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stitches[a] > stitches[b]; });
    std::vector<std::size_t> rank(stitches.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    return rank;
}

Touching::Touching(const std::vector<std::uint32_t>& cells, std::int64_t width, std::int64_t height,
                   std::size_t threads)
    : threads_(threads), pairs_(threads * threads, 0) {
    const auto meet = [&](std::uint32_t a, std::uint32_t b) {
        if (a == b || a >= threads_ || b >= threads_)
            return;  // one thread, or bare fabric beside a thread
        ++pairs_[a * threads_ + b];
        ++pairs_[b * threads_ + a];
    };
    for (std::int64_t r = 0; r < height; ++r) {
        const std::uint32_t* row = cells.data() + r * width;
        const std::uint32_t* below = r + 1 < height ? row + width : nullptr;
        for (std::int64_t c = 0; c < width; ++c) {
            if (c + 1 < width)
                meet(row[c], row[c + 1]);
            if (below == nullptr)
                continue;
            meet(row[c], below[c]);
            if (c > 0)
                meet(row[c], below[c - 1]);
            if (c + 1 < width)
                meet(row[c], below[c + 1]);
        }
    }
}

std::vector<std::string> assignSymbols(const std::vector<std::int64_t>& stitches,
                                       const Touching& touching) {
    const listed& list = flat();
    const std::size_t threads = stitches.size();
    const bool onePerFamily = threads < families.size();
    // Every symbol a thread may take, plainest first: the list, then as many pairs as threads,
    // each pair a family of its own.
    struct candidate {
        std::string Symbol;
        std::size_t Family;
        outline Outline;
    };
    std::vector<candidate> pool;
    for (std::size_t i = 0; i < list.Symbols.size(); ++i)
        pool.push_back(
            {std::string(list.Symbols[i]), list.Family[i], families[list.Family[i]].Outline});
    for (std::size_t i = 0; i < threads; ++i)
        pool.push_back(
            {symbolForRank(list.Symbols.size() + i), families.size() + i, outline::none});
    const std::size_t familyIds = families.size() + threads;
    const std::size_t slash = familyOf("/");

    // A thread passes over a plainer symbol only for a few places, and only for an outline it
    // shares with neighbours that make up more than a twentieth of its edges.
    constexpr std::size_t lookAhead = 6;
    constexpr double outlineTolerance = 0.05;

    std::vector<std::size_t> order(threads);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stitches[a] > stitches[b]; });
    std::vector<std::size_t> held(threads, pool.size());  // thread -> pool index
    std::vector<bool> taken(pool.size(), false);
    std::vector<bool> familyUsed(familyIds, false);
    std::vector<std::int64_t> familyWeight(familyIds);
    std::vector<std::int64_t> outlineWeight(7);
    for (const std::size_t t : order) {
        std::fill(familyWeight.begin(), familyWeight.end(), 0);
        std::fill(outlineWeight.begin(), outlineWeight.end(), 0);
        std::int64_t edges = 0;
        bool slashNearby = false;
        for (std::size_t n = 0; n < threads; ++n) {
            const std::int64_t w = n == t ? 0 : touching.between(t, n);
            edges += w;
            if (w == 0 || held[n] == pool.size())
                continue;
            const candidate& theirs = pool[held[n]];
            familyWeight[theirs.Family] += w;
            if (theirs.Outline != outline::none)
                outlineWeight[static_cast<std::size_t>(theirs.Outline)] += w;
            slashNearby = slashNearby || theirs.Family == slash;
        }
        const double tolerance = outlineTolerance * static_cast<double>(edges);
        std::size_t chosen = pool.size();
        std::size_t leastFamily = pool.size();
        std::size_t leastOutline = pool.size();
        std::size_t seen = 0;
        for (std::size_t i = 0; i < pool.size() && seen < lookAhead; ++i) {
            const candidate& c = pool[i];
            if (taken[i] || (onePerFamily && familyUsed[c.Family]))
                continue;
            if (slashNearby && c.Family == slash)
                continue;
            if (familyWeight[c.Family] > 0) {
                if (leastFamily == pool.size() ||
                    familyWeight[c.Family] < familyWeight[pool[leastFamily].Family])
                    leastFamily = i;
                continue;
            }
            ++seen;
            const std::int64_t shared =
                c.Outline == outline::none ? 0 : outlineWeight[static_cast<std::size_t>(c.Outline)];
            if (static_cast<double>(shared) <= tolerance) {
                chosen = i;
                break;
            }
            if (leastOutline == pool.size() ||
                shared < outlineWeight[static_cast<std::size_t>(pool[leastOutline].Outline)])
                leastOutline = i;
        }
        if (chosen == pool.size())
            chosen = leastOutline != pool.size() ? leastOutline : leastFamily;
        held[t] = chosen;
        taken[chosen] = true;
        familyUsed[pool[chosen].Family] = true;
    }
    std::vector<std::string> symbols(threads);
    for (std::size_t t = 0; t < threads; ++t)
        symbols[t] = pool[held[t]].Symbol;
    return symbols;
}

}  // namespace pattern
