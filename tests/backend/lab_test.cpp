/*
 * Checks the engine's colour difference, its conversions between sRGB and Lab, and the full thread
 * palette. The difference is held to published pairs first, then to a second implementation
 * written here with explicit hue angles, over many random colours, so that a slip in either form
 * shows as a disagreement. The conversions are compared with reference values and by a round trip
 * over all byte values, and the palette is checked for rows that contradict or repeat each other.
 */
#include "colour/lab.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>

#include "colour/colors.hpp"
#include "colour/dmc_full.hpp"

namespace {

using backend::ciede2000;
using backend::Lab;

// The 34 test pairs published with the CIEDE2000 implementation notes of Sharma, Wu and Dalal
// (2005): Lab of each colour and the difference, to four decimals. They cover the hue-angle wraps,
// the achromatic cases and the blue region where the rotation term acts.
struct pair {
    Lab first, second;
    double difference;
};
const pair sharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

// The difference written as the formulation states it, with hue angles, to check the engine's
// angle-free form against.
double angleCiede2000(const Lab& x, const Lab& y) {
    constexpr double degrees = 180.0 / std::numbers::pi, radians = std::numbers::pi / 180.0;
    auto pow7 = [](double v) { return v * v * v * v * v * v * v; };
    // The weight is 1 at a mean lightness of 50 and grows towards both ends, so the same step
    // counts for less there: at 100, d is 2500 and the weight about 1.747.
    auto lightnessWeight = [](double meanL) {
        const double d = (meanL - 50.0) * (meanL - 50.0);
        return 1.0 + 0.015 * d / std::sqrt(20.0 + d);
    };
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double meanC7 = pow7((c1 + c2) / 2.0);
    // The factor stretches the a axis of colours with little chroma by up to half and fades out
    // for vivid ones; at a mean chroma of 25 it is about 0.146. Both colours share it, as it comes
    // from their mean.
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + 6103515625.0)));  // 25^7
    const double a1 = x.a * (1.0 + g), a2 = y.a * (1.0 + g);
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    // Hue angles in degrees, 0..360; a colour without chroma has hue 0.
    double h1 = (a1 == 0 && x.b == 0) ? 0.0 : std::atan2(x.b, a1) * degrees;
    double h2 = (a2 == 0 && y.b == 0) ? 0.0 : std::atan2(y.b, a2) * degrees;
    // atan2 answers in -180..180, so an angle of -90 becomes 270. The averaging further down
    // counts on this range.
    if (h1 < 0)
        h1 += 360.0;
    if (h2 < 0)
        h2 += 360.0;

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        // The difference is taken the shorter way round the circle and keeps its sign, which the
        // rotation term needs: from 350 to 10 it is -340, which becomes 20.
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    // The angle is turned into a length, scaled by the geometric mean of the two chromas, so the
    // same turn weighs more between vivid colours and nothing against a grey.
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh * radians / 2.0);

    const double meanL = (x.L + y.L) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    double meanH = h1 + h2;
    // If either colour is grey its hue is 0, so the plain sum is already the other colour's hue
    // and must not be halved.
    if (cp1 * cp2 != 0) {
        // Hues more than 180 apart are averaged across the zero point: 340 and 10 sum to 350 and
        // give 355, while 350 and 20 sum to 370 and give 5. A plain mean would land on the
        // opposite side of the circle.
        if (std::abs(h1 - h2) <= 180.0)
            meanH /= 2.0;
        else if (h1 + h2 < 360.0)
            meanH = (meanH + 360.0) / 2.0;
        else
            meanH = (meanH - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos((meanH - 30.0) * radians) +
                     0.24 * std::cos(2.0 * meanH * radians) +
                     0.32 * std::cos((3.0 * meanH + 6.0) * radians) -
                     0.20 * std::cos((4.0 * meanH - 63.0) * radians);
    // A bell curve around hue 275 that peaks at 30 degrees and has fallen to about 11 at hue 250,
    // so the rotation term fades away outside the blues.
    const double dTheta = 30.0 * std::exp(-((meanH - 275.0) / 25.0) * ((meanH - 275.0) / 25.0));
    const double meanCp7 = pow7(meanCp);
    const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + 6103515625.0));
    const double sl = lightnessWeight(meanL);
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    const double rt = -std::sin(2.0 * dTheta * radians) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    // The factor rt lies between about -1.73 and 0, so the sum cannot be negative in exact
    // arithmetic. The clamp keeps a rounding error just below zero from turning the root into NaN.
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

TEST(Ciede2000, MatchesThePublishedTestPairsBothWays) {
    int row = 0;
    for (const auto& p : sharmaPairs) {
        ++row;
        // The tolerance is half a unit of the table's fourth decimal. Both orders are tried
        // because the difference must be symmetric.
        EXPECT_NEAR(ciede2000(p.first, p.second), p.difference, 0.00005) << "pair " << row;
        EXPECT_NEAR(ciede2000(p.second, p.first), p.difference, 0.00005) << "pair " << row;
        // The bound may never exceed the real difference; the small allowance is for rounding
        // alone.
        EXPECT_LE(backend::ciede2000LightnessBound(p.first, p.second),
                  ciede2000(p.first, p.second) + 1e-12)
            << "pair " << row;
    }
    EXPECT_EQ(ciede2000({40, 10, -20}, {40, 10, -20}), 0.0);
}

TEST(Ciede2000, TheAngleFreeFormAgreesWithTheAngleFormulation) {
    // The fixed seed gives the same colours on each run, so a failing index can be reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lightness(0, 100), axis(-110, 110), small(-3, 3);
    for (int i = 0; i < 200000; ++i) {
        const Lab x{lightness(random), axis(random), axis(random)};
        // Far pairs, and near pairs where the hue terms decide.
        const Lab y = i % 2 ? Lab{lightness(random), axis(random), axis(random)}
                            : Lab{x.L + small(random), x.a + small(random), x.b + small(random)};
        // The tolerance is absolute up to a difference of 1 and relative above it: a difference of
        // 50 allows 5e-6. ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_NEAR(ciede2000(x, y), angleCiede2000(x, y), 1e-7 * std::max(1.0, ciede2000(x, y)))
            << i;
    }
    // Grey against colour, and grey against grey.
    EXPECT_NEAR(ciede2000({50, 0, 0}, {60, 10, -30}), angleCiede2000({50, 0, 0}, {60, 10, -30}),
                1e-9);
    // Without chroma only lightness is left: a step of 10 around a mean of 55 is divided by about
    // 1.056, giving about 9.47.
    EXPECT_NEAR(ciede2000({50, 0, 0}, {60, 0, 0}), angleCiede2000({50, 0, 0}, {60, 0, 0}), 1e-9);
}

TEST(Lab, FromSRGBUnderD65) {
    const Lab white = backend::labFromRGB(255, 255, 255);
    EXPECT_NEAR(white.L, 100.0, 1e-3);
    EXPECT_NEAR(white.a, 0.0, 1e-3);
    EXPECT_NEAR(white.b, 0.0, 1e-3);
    const Lab black = backend::labFromRGB(0, 0, 0);
    EXPECT_NEAR(black.L, 0.0, 1e-9);
    // Pure sRGB red, as colour references give it.
    const Lab red = backend::labFromRGB(255, 0, 0);
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.01);
    EXPECT_NEAR(red.b, 67.20, 0.01);
    // Middle grey in linear light is not 128: the transfer curve.
    EXPECT_NEAR(backend::linearFromByte(128), 0.2158605, 1e-6);
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        EXPECT_EQ(backend::byteFromLinear(backend::linearFromByte(byte)), byte);
    }
}

TEST(FullPalette, EveryThreadOnceWithItsOwnColour) {
    const auto& full = backend::dmcFullPalette;
    std::set<std::string_view> ids, hexes;
    for (const auto& row : full) {
        // Room for the hash sign, six digits and the closing NUL.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", row.R, row.G, row.B);
        EXPECT_EQ(row.Hex, hex) << row.ID;
        EXPECT_FALSE(row.Name.empty()) << row.ID;
        ids.insert(row.ID);
        hexes.insert(row.Hex);
    }
    // A set drops repeats, so a size below the row count means that two rows share an ID.
    EXPECT_EQ(ids.size(), full.size());
    EXPECT_EQ(hexes.size(), full.size());  // a chart's "#rrggbb" names one thread
    EXPECT_GE(full.size(), 450u);
    EXPECT_TRUE(ids.contains("BLANC") && ids.contains("ECRU") && ids.contains("3865") &&
                ids.contains("310") && ids.contains("B5200"));
}

}  // namespace
