/*
 * Checks the basic palette and the search for its nearest thread. The rows are first tested for
 * consistency, then FindNearestDMC is tried on known colours and finally compared with a plain
 * scan over a lattice. Ties go to the earlier row, so the order of the palette is part of the
 * behaviour.
 */
#include "colour/colors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

using backend::dmcPalette;
using backend::FindNearestDMC;

TEST(Palette, RowsKeepTheirInvariants) {
    ASSERT_EQ(dmcPalette.size(), 40u);
    std::set<std::string_view> ids;
    std::set<std::string_view> hexes;
    for (const auto& row : dmcPalette) {
        // Room for the hash sign, six digits and the closing zero; the digits must be lower case
        // to match.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", row.R, row.G, row.B);
        EXPECT_EQ(row.Hex, hex) << row.ID;
        EXPECT_FALSE(row.Name.empty());
        ids.insert(row.ID);
        hexes.insert(row.Hex);
    }
    // Sets drop duplicates, so a full count of 40 means no ID and no colour occurs twice.
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_EQ(hexes.size(), 40u);
    EXPECT_EQ(dmcPalette.front().ID, "BLANC");
    EXPECT_EQ(dmcPalette[2], (backend::DMCColor{"310", "Black", "#000000", 0, 0, 0}));
    EXPECT_EQ(dmcPalette[27].Name, "Medium Cranberry");
    EXPECT_EQ(dmcPalette.back(),
              (backend::DMCColor{"413", "Dark Anthracite Gray", "#545454", 84, 84, 84}));
}

TEST(Palette, EachRowFindsItself) {
    for (const auto& row : dmcPalette) {
        EXPECT_EQ(FindNearestDMC(row.R, row.G, row.B), row);
    }
}

TEST(Palette, NearestThreads) {
    struct Case {
        std::uint8_t R, G, B;
        std::string_view ID;
        double Distance;
    };
    // The tie at (220, 220, 220) is 8 off in each channel: the root of 3 * 64 is 13.8564.
    const Case cases[] = {
        {255, 255, 255, "BLANC", 0},     {0, 0, 0, "310", 0},
        {220, 220, 220, "762", 13.8564},  // as far from "415"; the earlier row wins
        {255, 0, 0, "606", 51.0},         // not "666" at 53.385
        {0, 0, 255, "796", 108.72},      {128, 128, 128, "414", 20.78},
    };
    for (const auto& c : cases) {
        const auto found = FindNearestDMC(c.R, c.G, c.B);
        EXPECT_EQ(found.ID, c.ID) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(backend::colorDistance(c.R, c.G, c.B, found.R, found.G, found.B), c.Distance,
                    0.005);
    }
    // The differences are 28, 29 and 35, and 784 + 841 + 1225 = 2850.
    EXPECT_NEAR(backend::colorDistance(255, 0, 0, 227, 29, 35), 53.385, 0.001);
}

TEST(Palette, DistanceIsPlainEuclidean) {
    EXPECT_EQ(backend::colorDistance(0, 0, 0, 3, 4, 0), 5.0);
    EXPECT_EQ(backend::colorDistance(255, 255, 255, 0, 0, 0), std::sqrt(3.0 * 255 * 255));
    EXPECT_EQ(backend::colorDistance(10, 20, 30, 10, 20, 30), 0.0);
    EXPECT_EQ(backend::colorDistance(1, 2, 3, 4, 6, 3), backend::colorDistance(4, 6, 3, 1, 2, 3));
}

// The matcher compares whole squared sums; this walks a lattice of colours, ties included, and
// checks it against a literal scan with colorDistance in doubles.
TEST(Palette, MatchesTheLiteralScanEverywhere) {
    // Steps of 5 and 3 both divide 255, so black, white and the cube's other corners are included.
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 3) {
                double best = 1.7976931348623157e308;
                std::size_t bestRow = 0;
                for (std::size_t i = 0; i < dmcPalette.size(); ++i) {
                    const double d = backend::colorDistance(r, g, b, dmcPalette[i].R,
                                                            dmcPalette[i].G, dmcPalette[i].B);
                    // Strictly less, so the earlier row keeps a tie.
                    if (d < best) {
                        best = d;
                        bestRow = i;
                    }
                }
                ASSERT_EQ(FindNearestDMC(r, g, b), dmcPalette[bestRow])
                    << r << "," << g << "," << b;
            }
        }
    }
}

}  // namespace
