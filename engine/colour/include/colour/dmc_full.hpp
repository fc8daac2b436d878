#pragma once
// The DMC six-strand range: about 450 thread colours, for charts that may use any thread of the
// card rather than the basic 40. Constant, ready before any code runs, read from any thread.

#include <array>

#include "colour/colors.hpp"

namespace backend {

inline constexpr std::size_t fullPaletteSize = 454;

// Ordered by code ("BLANC", "ECRU", "B5200", then the numbers); the order decides ties in
// matching (the earlier row wins). No two rows share a code or a colour, so every "#rrggbb" of
// a chart names exactly one thread.
extern const std::array<DMCColor, fullPaletteSize> dmcFullPalette;

}  // namespace backend
