#pragma once
// The symbols that stand for threads on a pattern's grid, in its key and in a chart file's
// palette. Each is one character of the pattern's one font (DejaVu Sans), chosen to stay distinct
// when printed 2.5 mm high: no O beside 0, no l beside 1 or I, no two shapes that differ only in
// size or weight, no S beside 5.
//
// Symbols that differ only by turning or mirroring (◐ ◑ ◒ ◓, / and \, N and Z), or by one stroke
// (⊟ and ⊞, ⊖ and ⊕, E and F), letter pairs (C and U, M and W) and digits beside letters (3 and
// B) form a family: at a glance a stitcher
// takes one for another, so a chart gives out one member of each family before any family gets
// a second, and never puts two members of one family on threads that touch while it can help
// it. Plain data and arithmetic; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace backend {

// The outline a family's members share with other families: a solid and an open triangle are
// different families, but still two triangles side by side. Families of a kind of their own
// have none.
enum class SymbolOutline : std::uint8_t { None, Circle, Square, Triangle, Star, Suit, Arrow };

// The fixed list, simplest first: one member of every family (the family's plainest), then the
// second members, then the third ones and so on.
std::span<const std::string_view> symbolList();

// How many families the list holds: the most threads a chart can have with one symbol a family.
std::size_t familyCount();

inline constexpr std::size_t ownFamily = static_cast<std::size_t>(-1);

// The family of a symbol of the list (0 .. familyCount() - 1), or ownFamily for any other
// symbol, which resembles no other.
std::size_t familyOf(std::string_view symbol);

// The outline family `family` (below familyCount()) shares with others.
SymbolOutline outlineOf(std::size_t family);

// Whether a field of family `family`'s symbols reads as more lines of the grid (| ! = #), so that
// only threads with few stitches take them. False for ownFamily.
bool readsAsLines(std::size_t family);

// The symbol for the thread ranked `rank` (0 = most stitches), distinct for every rank. Ranks
// beyond the list get two characters: a capital of the list, then a digit or letter of it.
std::string symbolForRank(std::size_t rank);

}  // namespace backend
