#pragma once
// The built-in thread palette: the 40 DMC stranded-cotton colours every chart is restricted to,
// and the rule that maps any 24-bit colour onto one of them.
//
// The table is constant and exists before any code runs (it is constexpr), so the conversion
// workers read it from several threads at once without a lock.

#include <array>
#include <cstdint>
#include <string_view>

namespace backend {

// One thread colour. The texts point into the constant palette, so a copy allocates nothing and
// changing a copy never changes the table. Invariant: Hex == "#" + lowercase hex of R, G, B.
struct DMCColor {
    std::string_view ID;    // catalogue code: "310", or "BLANC" / "ECRU"
    std::string_view Name;  // English colour name
    std::string_view Hex;   // "#rrggbb", lowercase
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    friend bool operator==(const DMCColor&, const DMCColor&) = default;
};

inline constexpr std::size_t paletteSize = 40;

// In table order; the order decides ties in matching (the earlier row wins).
extern const std::array<DMCColor, paletteSize> dmcPalette;

// Euclidean distance in RGB space, computed in double precision, no channel weighting.
double colorDistance(std::uint8_t r1, std::uint8_t g1, std::uint8_t b1, std::uint8_t r2,
                     std::uint8_t g2, std::uint8_t b2);

// The palette row nearest to (r, g, b); ties go to the earlier row. Stateless and thread-safe.
DMCColor FindNearestDMC(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The same choice as FindNearestDMC, as the row's position in dmcPalette.
int nearestPaletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace backend
