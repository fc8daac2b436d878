#include "symbols/symbol_set.hpp"

#include <array>
#include <vector>

namespace backend {

namespace {

struct family {
    SymbolOutline Outline;
    std::array<std::string_view, 5> Members;  // the plainest first; the rest empty
};

// Light strokes and outlines first: the threads that fill large areas then print as light, open
// texture rather than a black mass, and the rarer threads stand out with solid shapes. Then
// divided shapes, marks, arrows, capitals, a few digits and lower-case letters, Greek and
// Cyrillic letters. A letter joins the family of the shape it becomes when turned or mirrored.
constexpr std::array<family, 77> families = {{
    {SymbolOutline::None, {"/", "\\"}},
    {SymbolOutline::None, {"+", "X"}},
    {SymbolOutline::None, {"|", "!"}},
    {SymbolOutline::None, {"="}},
    {SymbolOutline::Circle, {"○"}},
    {SymbolOutline::Square, {"□", "◇"}},
    {SymbolOutline::Triangle, {"△", "▽", "◁", "▷"}},
    {SymbolOutline::None, {"#"}},
    {SymbolOutline::Circle, {"●"}},
    {SymbolOutline::Square, {"■", "◆"}},
    {SymbolOutline::Triangle, {"▲", "▼", "◀", "▶"}},
    {SymbolOutline::Star, {"★"}},
    {SymbolOutline::Star, {"☆"}},
    {SymbolOutline::Circle, {"◐", "◑", "◒", "◓"}},
    {SymbolOutline::Square, {"◧", "◨", "◩", "◪"}},
    {SymbolOutline::Square, {"▣", "◈"}},
    {SymbolOutline::Circle, {"◉"}},
    {SymbolOutline::Circle, {"⊕", "⊗"}},
    {SymbolOutline::Square, {"⊞", "⊠"}},
    {SymbolOutline::Square, {"⊟"}},
    {SymbolOutline::Circle, {"⊖", "⊘", "Φ"}},
    {SymbolOutline::Suit, {"♠"}},
    {SymbolOutline::Suit, {"♣"}},
    {SymbolOutline::Suit, {"♥"}},
    {SymbolOutline::Suit, {"♤"}},
    {SymbolOutline::Suit, {"♧"}},
    {SymbolOutline::Suit, {"♡"}},
    {SymbolOutline::Star, {"✱", "Ж"}},
    {SymbolOutline::None, {"%"}},
    {SymbolOutline::None, {"&"}},
    {SymbolOutline::None, {"@"}},
    {SymbolOutline::None, {"?"}},
    {SymbolOutline::None, {"$", "S", "§"}},
    {SymbolOutline::None, {"<", ">", "^", "V", "√"}},
    {SymbolOutline::None, {"~"}},
    {SymbolOutline::None, {"÷"}},
    {SymbolOutline::None, {"±"}},
    {SymbolOutline::None, {"¶"}},
    {SymbolOutline::None, {"∞"}},
    {SymbolOutline::None, {"£"}},
    {SymbolOutline::None, {"€"}},
    {SymbolOutline::Arrow, {"←", "↑", "→", "↓"}},
    {SymbolOutline::Arrow, {"↔", "↕"}},
    {SymbolOutline::Arrow, {"↖", "↗", "↘", "↙"}},
    {SymbolOutline::None, {"A"}},
    {SymbolOutline::None, {"B", "3", "β"}},
    {SymbolOutline::None, {"C", "U", "n"}},
    {SymbolOutline::None, {"D"}},
    {SymbolOutline::None, {"E", "Ш"}},
    {SymbolOutline::None, {"F"}},
    {SymbolOutline::None, {"G"}},
    {SymbolOutline::None, {"H"}},
    {SymbolOutline::None, {"J"}},
    {SymbolOutline::None, {"K", "k"}},
    {SymbolOutline::None, {"L", "Γ", "7"}},
    {SymbolOutline::None, {"M", "W", "Σ"}},
    {SymbolOutline::None, {"N", "Z", "И"}},
    {SymbolOutline::None, {"P"}},
    {SymbolOutline::None, {"R", "Я"}},
    {SymbolOutline::None, {"T"}},
    {SymbolOutline::None, {"Y", "y", "λ"}},
    {SymbolOutline::None, {"4"}},
    {SymbolOutline::None, {"a", "α"}},
    {SymbolOutline::None, {"b", "d", "Б"}},
    {SymbolOutline::None, {"e"}},
    {SymbolOutline::None, {"f"}},
    {SymbolOutline::None, {"h"}},
    {SymbolOutline::None, {"m"}},
    {SymbolOutline::None, {"r"}},
    {SymbolOutline::None, {"δ"}},
    {SymbolOutline::None, {"μ"}},
    {SymbolOutline::None, {"π"}},
    {SymbolOutline::None, {"σ"}},
    {SymbolOutline::None, {"Ω"}},
    {SymbolOutline::None, {"Ψ"}},
    {SymbolOutline::None, {"Д"}},
    {SymbolOutline::None, {"Ю"}},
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
