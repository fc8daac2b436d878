/*
 * Holds the basic thread table and finds the row nearest to a 24-bit colour. A constant expression
 * copies the table's bytes into one array per component, and the integer search runs over those
 * arrays, yielding a row number that the by-value lookup turns into a table entry. The
 * floating-point distance stands apart from that search but ranks rows identically. Nothing here
 * changes after compilation, so calls share no mutable state and need no order.
 */
#include "colour/colors.hpp"

#include <algorithm>
#include <cmath>

namespace backend {

// The header's extern declaration gives this constexpr array external linkage, so the include must
// stay. Matching reads only the three bytes, never the hex text, so edit both together. Too few
// rows would still compile, leaving black rows with empty texts at the end.
constexpr std::array<DMCColor, paletteSize> dmcPalette{{
    {"BLANC", "White", "#ffffff", 255, 255, 255},
    {"ECRU", "Ecru", "#f0ead6", 240, 234, 214},
    {"310", "Black", "#000000", 0, 0, 0},
    {"666", "Christmas Red - BRT", "#e31d23", 227, 29, 35},
    {"321", "Christmas Red", "#c8102e", 200, 16, 46},
    {"816", "Royal Red", "#9b1b30", 155, 27, 48},
    {"814", "Deep Wine", "#7a1727", 122, 23, 39},
    {"606", "Bright Orange-Red", "#ff3300", 255, 51, 0},
    {"900", "Dark Orange Spice", "#cd4a0c", 205, 74, 12},
    {"947", "Burnt Orange", "#eb6d2d", 235, 109, 45},
    {"741", "Medium Tangerine", "#ff9a00", 255, 154, 0},
    {"740", "Tangerine", "#ff8200", 255, 130, 0},
    {"970", "Light Pumpkin", "#f2920c", 242, 146, 12},
    {"444", "Dark Lemon", "#ffd300", 255, 211, 0},
    {"307", "Lemon", "#f4d03f", 244, 208, 63},
    {"703", "Bright Christmas Green", "#3ba439", 59, 164, 57},
    {"701", "Light Christmas Green", "#008a3d", 0, 138, 61},
    {"699", "Christmas Green", "#006400", 0, 100, 0},
    {"890", "Ultra Dark Pistachio Green", "#003200", 0, 50, 0},
    {"796", "Dark Royal Blue", "#003da5", 0, 61, 165},
    {"791", "Very Dark Cornflower Blue", "#202e54", 32, 46, 84},
    {"820", "Very Dark Royal Blue", "#00205b", 0, 32, 91},
    {"334", "Medium Baby Blue", "#7096c4", 112, 150, 196},
    {"827", "Very Light Blue", "#bdd6e6", 189, 214, 230},
    {"550", "Very Dark Violet", "#5a2d81", 90, 45, 129},
    {"208", "Very Dark Lavender", "#833177", 131, 49, 119},
    {"210", "Medium Lavender", "#b996c1", 185, 150, 193},
    {"602", "Medium Cranberry", "#da2a7d", 218, 42, 125},
    {"605", "Very Light Cranberry", "#f4b9d3", 244, 185, 211},
    {"433", "Medium Brown", "#784b3d", 120, 75, 61},
    {"434", "Light Brown", "#9c6b4e", 156, 107, 78},
    {"435", "Very Light Brown", "#ba8b61", 186, 139, 97},
    {"436", "Tan", "#cc9c71", 204, 156, 113},
    {"437", "Light Tan", "#e0bd9c", 224, 189, 156},
    {"938", "Ultra Dark Coffee Brown", "#362419", 54, 36, 25},
    {"801", "Dark Coffee Brown", "#523624", 82, 54, 36},
    {"762", "Very Light Pearl Gray", "#e4e4e4", 228, 228, 228},
    {"415", "Pearl Gray", "#d4d4d4", 212, 212, 212},
    {"414", "Dark Steel Gray", "#8c8c8c", 140, 140, 140},
    {"413", "Dark Anthracite Gray", "#545454", 84, 84, 84},
}};

// Black to white gives the largest result, sqrt(195075), about 441.7.
double colorDistance(std::uint8_t r1, std::uint8_t g1, std::uint8_t b1, std::uint8_t r2,
                     std::uint8_t g2, std::uint8_t b2) {
    const double dr = static_cast<double>(r1) - static_cast<double>(r2);
    const double dg = static_cast<double>(g1) - static_cast<double>(g2);
    const double db = static_cast<double>(b1) - static_cast<double>(b2);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

namespace {

// The components again, one array each, so the 40 distances compute side by side.
struct paletteComponents {
    // The alignment applies to each of the three arrays; int elements let differences be squared
    // without widening first.
    alignas(64) std::array<int, paletteSize> R, G, B;
};

// Being derived from the table at compile time, this copy follows any edit to a row and has no
// start-up order to respect.
constexpr paletteComponents components = [] {
    paletteComponents c{};
    for (std::size_t i = 0; i < paletteSize; ++i) {
        c.R[i] = dmcPalette[i].R;
        c.G[i] = dmcPalette[i].G;
        c.B[i] = dmcPalette[i].B;
    }
    return c;
}();

}  // namespace

// Every squared distance is a whole number below 3 * 255^2, and the square root is monotonic, so
// comparing the integer sums picks the same row as comparing colorDistance; taking the first row
// at the smallest sum keeps the earlier row on ties.
int nearestPaletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::array<int, paletteSize> distances;
    for (std::size_t i = 0; i < paletteSize; ++i) {
        const int dr = int{r} - components.R[i];
        const int dg = int{g} - components.G[i];
        const int db = int{b} - components.B[i];
        distances[i] = dr * dr + dg * dg + db * db;
    }
    // For (220, 220, 220), rows 36 (228 grey) and 37 (212 grey) both score 3 * 8 * 8 = 192, the
    // minimum; the scan below stops at 36.
    int smallest = distances[0];
    for (std::size_t i = 1; i < paletteSize; ++i) {
        smallest = std::min(smallest, distances[i]);
    }
    int row = 0;
    // No bounds check is needed: the minimum was taken from this same array, so some row must
    // equal it.
    while (distances[row] != smallest) {
        ++row;
    }
    return row;
}

DMCColor FindNearestDMC(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return dmcPalette[nearestPaletteIndex(r, g, b)];
}

}  // namespace backend
