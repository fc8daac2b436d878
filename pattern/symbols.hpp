#pragma once
// The symbols that stand for threads on the grid and in the key. Each is one character of the
// pattern's one font (DejaVu Sans), chosen to stay distinct when printed 2.5 mm high: no O
// beside 0, no l beside 1 or I, no two shapes that differ only in size or weight, no S beside 5.
// The list runs from the simplest shapes to the busiest. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pattern {

// The fixed list, simplest first.
std::span<const std::string_view> symbolList();

// The symbol for the thread ranked `rank` (0 = most stitches), distinct for every rank. Ranks
// beyond the list get two characters: a capital of the list, then a digit or letter of it.
std::string symbolForRank(std::size_t rank);

// Ranks threads by stitches, most first; equal counts keep the order in which they are given
// (the key's order), so the same chart always gets the same symbols. Returns each thread's rank.
std::vector<std::size_t> rankByStitches(const std::vector<std::int64_t>& stitches);

}  // namespace pattern
