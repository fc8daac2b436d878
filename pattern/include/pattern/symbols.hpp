#pragma once
// The symbols that stand for threads on the grid and in the key. Each is one character of the
// pattern's one font (DejaVu Sans), chosen to stay distinct when printed 2.5 mm high: no O
// beside 0, no l beside 1 or I, no two shapes that differ only in size or weight, no S beside 5.
//
// Symbols that differ only by turning or mirroring (◐ ◑ ◒ ◓, / and \, N and Z), letter pairs (C
// and U, M and W) and digits beside letters (3 and B) form a family: at a glance a stitcher
// takes one for another, so a chart gives out one member of each family before any family gets
// a second, and never puts two members of one family on threads that touch while it can help
// it. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pattern {

// The fixed list, simplest first: one member of every family (the family's plainest), then the
// second members, then the third ones and so on.
std::span<const std::string_view> symbolList();

// How many families the list holds: the most threads a chart can have with one symbol a family.
std::size_t familyCount();

inline constexpr std::size_t ownFamily = static_cast<std::size_t>(-1);

// The family of a symbol of the list (0 .. familyCount() - 1), or ownFamily for any other
// symbol, which resembles no other.
std::size_t familyOf(std::string_view symbol);

// The symbol for the thread ranked `rank` (0 = most stitches), distinct for every rank. Ranks
// beyond the list get two characters: a capital of the list, then a digit or letter of it.
std::string symbolForRank(std::size_t rank);

// Ranks threads by stitches, most first; equal counts keep the order in which they are given
// (the key's order), so the same chart always gets the same symbols. Returns each thread's rank.
std::vector<std::size_t> rankByStitches(const std::vector<std::int64_t>& stitches);

// How often the squares of two threads meet in a chart, across, down or diagonally: the
// threads whose symbols a stitcher sees side by side.
class Touching {
  public:
    // `cells` row-major, `width` x `height`, each an index below `threads`.
    Touching(const std::vector<std::uint32_t>& cells, std::int64_t width, std::int64_t height,
             std::size_t threads);
    std::size_t threads() const { return threads_; }
    std::int64_t between(std::size_t a, std::size_t b) const { return pairs_[a * threads_ + b]; }

  private:
    std::size_t threads_ = 0;
    std::vector<std::int64_t> pairs_;  // threads x threads, symmetric
};

// Each thread's symbol. The most used threads choose first and take the plainest symbols still
// free; while the chart has fewer threads than there are families, every thread has a family of
// its own, and a thread passes over a symbol of the same outline (circle, square, triangle...) as
// a thread it touches a lot for one of the next few. With more threads, a thread takes the first
// symbol whose family no thread it touches holds; "/" and "\" never go to two threads that
// touch. The same stitches and neighbours always give the same symbols.
std::vector<std::string> assignSymbols(const std::vector<std::int64_t>& stitches,
                                       const Touching& touching);

}  // namespace pattern
