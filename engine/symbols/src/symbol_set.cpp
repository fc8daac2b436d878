#include "symbols/symbol_set.hpp"

#include <array>
#include <vector>

namespace backend {

namespace {

struct family {
    SymbolOutline Outline;
    std::array<std::string_view, 10> Members;  // the plainest first; the rest empty
    // A field of them reads as more lines of the grid: kept for threads with few stitches.
    bool ReadsAsLines;
};

// Light strokes and outlines first: the threads that fill large areas then print as light, open
// texture rather than a black mass, and the rarer threads stand out with solid shapes. Then
// divided shapes, marks, arrows, capitals, a few digits and lower-case letters, Greek and
// Cyrillic letters. A letter joins the family of the shape it becomes when turned or mirrored.
// Two symbols one stroke apart are one family too: a bar more inside the same outline (○ and ⊖,
// ⊖ and ⊕, □ and ⊟, ⊟ and ⊞), a bar or a leg more on a letter (F and E, P and R, C and G, V and
// Y, n and m, h and b), an arrowhead more (← and ↔). A single line beside the same line crossed
// (/ and X, | and +) is not: the cross changes the outline and doubles the ink.
constexpr std::array<family, 64> families = {{
    {SymbolOutline::None, {"/", "\\"}, false},
    {SymbolOutline::None, {"+", "X", "±"}, false},
    {SymbolOutline::None, {"|", "!"}, true},
    {SymbolOutline::None, {"="}, true},
    {SymbolOutline::Circle, {"○", "⊖", "⊕", "⊘", "⊗", "Φ"}, false},
    {SymbolOutline::Square, {"□", "◇", "⊟", "⊞", "⊠"}, false},
    {SymbolOutline::Triangle, {"△", "▽", "◁", "▷"}, false},
    {SymbolOutline::None, {"#"}, true},
    {SymbolOutline::Circle, {"●"}, false},
    {SymbolOutline::Square, {"■", "◆"}, false},
    {SymbolOutline::Triangle, {"▲", "▼", "◀", "▶"}, false},
    {SymbolOutline::Star, {"★"}, false},
    {SymbolOutline::Star, {"☆"}, false},
    {SymbolOutline::Circle, {"◐", "◑", "◒", "◓"}, false},
    {SymbolOutline::Square, {"◧", "◨", "◩", "◪"}, false},
    {SymbolOutline::Square, {"▣", "◈"}, false},
    {SymbolOutline::Circle, {"◉"}, false},
    {SymbolOutline::Suit, {"♠"}, false},
    {SymbolOutline::Suit, {"♣"}, false},
    {SymbolOutline::Suit, {"♥"}, false},
    {SymbolOutline::Suit, {"♤"}, false},
    {SymbolOutline::Suit, {"♧"}, false},
    {SymbolOutline::Suit, {"♡"}, false},
    {SymbolOutline::Star, {"✱", "Ж"}, false},
    {SymbolOutline::None, {"%"}, false},
    {SymbolOutline::None, {"&"}, false},
    {SymbolOutline::None, {"@"}, false},
    {SymbolOutline::None, {"?"}, false},
    {SymbolOutline::None, {"$", "S", "§"}, false},
    {SymbolOutline::None, {"<", ">", "^", "V", "√", "Y", "y", "λ"}, false},
    {SymbolOutline::None, {"~"}, false},
    {SymbolOutline::None, {"÷"}, false},
    {SymbolOutline::None, {"¶"}, false},
    {SymbolOutline::None, {"∞"}, false},
    {SymbolOutline::None, {"£"}, false},
    {SymbolOutline::None, {"€"}, false},
    {SymbolOutline::Arrow, {"←", "↑", "→", "↓", "↔", "↕", "↖", "↗", "↘", "↙"}, false},
    {SymbolOutline::None, {"A"}, false},
    {SymbolOutline::None, {"B", "3", "β"}, false},
    {SymbolOutline::None, {"C", "U", "n", "G", "m"}, false},
    {SymbolOutline::None, {"D"}, false},
    {SymbolOutline::None, {"E", "Ш", "F"}, false},
    {SymbolOutline::None, {"H"}, false},
    {SymbolOutline::None, {"J"}, false},
    {SymbolOutline::None, {"K", "k"}, false},
    {SymbolOutline::None, {"L", "Γ", "7"}, false},
    {SymbolOutline::None, {"M", "W", "Σ"}, false},
    {SymbolOutline::None, {"N", "Z", "И"}, false},
    {SymbolOutline::None, {"P", "R", "Я"}, false},
    {SymbolOutline::None, {"T"}, false},
    {SymbolOutline::None, {"4"}, false},
    {SymbolOutline::None, {"a", "α"}, false},
    {SymbolOutline::None, {"b", "d", "Б", "h"}, false},
    {SymbolOutline::None, {"e"}, false},
    {SymbolOutline::None, {"f"}, false},
    {SymbolOutline::None, {"r"}, false},
    {SymbolOutline::None, {"δ"}, false},
    {SymbolOutline::None, {"μ"}, false},
    {SymbolOutline::None, {"π"}, false},
    {SymbolOutline::None, {"σ"}, false},
    {SymbolOutline::None, {"Ω"}, false},
    {SymbolOutline::None, {"Ψ"}, false},
    {SymbolOutline::None, {"Д"}, false},
    {SymbolOutline::None, {"Ю"}, false},
}};

struct listed {
    std::vector<std::string_view> Symbols;
    std::vector<std::size_t> Family;
};

// Leaders first, then each family's second member, and so on.
const listed& flat() {
    static const listed out = [] {
        listed l;
        for (std::size_t member = 0; member < family{}.Members.size(); ++member) {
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
        if (list.Symbols[i] == symbol) {
            return list.Family[i];
        }
    }
    return ownFamily;
}

SymbolOutline outlineOf(std::size_t family) {
    return families[family].Outline;
}

bool readsAsLines(std::size_t family) {
    return family < families.size() && families[family].ReadsAsLines;
}

std::string symbolForRank(std::size_t rank) {
    const listed& list = flat();
    if (rank < list.Symbols.size()) {
        return std::string(list.Symbols[rank]);
    }
    // Pairs for charts with more threads than the list: a capital, then a digit or letter.
    static constexpr std::string_view firsts = "ABCDEFGHJKLMNPRSTUVWYZ";
    static constexpr std::string_view seconds = "347abdefhkmnryABCDEFGHJKLMNPRSTUVWYZ";
    const std::size_t extra = rank - list.Symbols.size();
    if (extra >= firsts.size() * seconds.size()) {
        return std::to_string(rank + 1);
    }
    std::string symbol(1, firsts[extra / seconds.size()]);
    symbol.push_back(seconds[extra % seconds.size()]);
    return symbol;
}

}  // namespace backend
