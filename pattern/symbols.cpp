#include "symbols.hpp"

#include <algorithm>
#include <array>
#include <numeric>

namespace pattern {

namespace {

// Light strokes and outlines first: the threads that fill large areas then print as light, open
// texture rather than a black mass, and the rarer threads stand out with solid shapes. Then
// marks, arrows, capitals, a few digits and lower-case letters, Greek and Cyrillic letters whose
// shapes none of the earlier ones share.
constexpr std::array<std::string_view, 131> symbols = {
    // strokes and outlines, then solid shapes
    "/", "+", "\\", "|", "=", "○", "□", "△", "X", "◇", "▽", "#", "●", "■", "▲", "◆", "▼", "★", "☆",
    "◀", "▶", "◁", "▷",
    // divided and marked shapes, card suits
    "◐", "◑", "◒", "◓", "◧", "◨", "◩", "◪", "▣", "◈", "◉", "⊕", "⊗", "⊞", "⊠", "⊟", "⊖", "⊘", "♠",
    "♣", "♥", "♤", "♧", "♡", "✱",
    // marks
    "%", "&", "@", "?", "!", "$", "<", ">", "^", "~", "÷", "±", "§", "¶", "∞", "√", "£", "€",
    // arrows
    "←", "↑", "→", "↓", "↔", "↕", "↖", "↗", "↘", "↙",
    // capitals without I, O, Q (they meet 1, 0 and O) and X (above)
    "A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "R", "S", "T", "U", "V",
    "W", "Y", "Z",
    // digits that no capital resembles
    "3", "4", "7",
    // lower case unlike any capital
    "a", "b", "d", "e", "f", "h", "k", "m", "n", "r", "y",
    // Greek and Cyrillic
    "α", "β", "δ", "λ", "μ", "π", "σ", "Ω", "Φ", "Ψ", "Γ", "Σ", "Ж", "Я", "Ш", "Д", "Ю", "И", "Б"};

}  // namespace

std::span<const std::string_view> symbolList() {
    return symbols;
}

std::string symbolForRank(std::size_t rank) {
    if (rank < symbols.size())
        return std::string(symbols[rank]);
    // Pairs for charts with more threads than the list: a capital, then a digit or letter.
    static constexpr std::string_view firsts = "ABCDEFGHJKLMNPRSTUVWYZ";
    static constexpr std::string_view seconds = "347abdefhkmnryABCDEFGHJKLMNPRSTUVWYZ";
    const std::size_t extra = rank - symbols.size();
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

}  // namespace pattern
