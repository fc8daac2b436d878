/*
 * Converts sRGB bytes to linear light and on to CIELAB, and measures how different two Lab colours
 * look by CIEDE2000. Bytes reach labFromLinear through a table, while averaged linear light can
 * enter there directly; byteFromLinear leads back to a byte. ciede2000LightnessBound is a cheap
 * lower bound for the full difference.
 */
#include "lab.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace backend {

namespace {

// Filled during static initialisation, so other static initialisers must not rely on it. Bytes up
// to 10 fall on the straight part of the curve, since 10 / 255 is about 0.039.
const std::array<float, 256> linearTable = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        table[i] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}();

constexpr double whiteX = 0.95047, whiteY = 1.0, whiteZ = 1.08883;

// The two branches meet at epsilon, where both give 6/29; the straight one avoids the cube root's
// endless steepness near zero.
double labCurve(double t) {
    constexpr double epsilon = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

constexpr double degrees = 180.0 / std::numbers::pi;
constexpr double radians = std::numbers::pi / 180.0;

double pow7(double x) {
    const double x2 = x * x, x3 = x2 * x;
    return x3 * x3 * x;
}

// Equals 1 at a mean lightness of 50 and grows to about 1.75 at 0 or 100, so lightness steps count
// less at the extremes.
double lightnessWeight(double meanL) {
    const double d = (meanL - 50.0) * (meanL - 50.0);
    return 1.0 + 0.015 * d / std::sqrt(20.0 + d);
}

}  // namespace

float linearFromByte(std::uint8_t value) {
    return linearTable[value];
}

std::uint8_t byteFromLinear(double value) {
    // Values outside 0 to 1 are clipped. Linear 0.5 gives 188, not 128, because of the curve.
    value = std::clamp(value, 0.0, 1.0);
    const double c = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

Lab labFromLinear(double r, double g, double b) {
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    // The white values match the sums of the matrix rows, so equal r, g and b give a and b of
    // nearly 0, and full white gives L of 100.
    const double fx = labCurve(x / whiteX), fy = labCurve(y / whiteY), fz = labCurve(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab labFromRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return labFromLinear(linearTable[r], linearTable[g], linearTable[b]);
}

double ciede2000(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double meanC7 = pow7((c1 + c2) / 2.0);
    // Stretches a by up to half for greyish colours and hardly at all for vivid ones.
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + 6103515625.0)));  // 25^7
    const double a1 = x.a * (1.0 + g), a2 = y.a * (1.0 + g);
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    // Hue angles in degrees, 0..360; a colour without chroma has hue 0.
    double h1 = (a1 == 0 && x.b == 0) ? 0.0 : std::atan2(x.b, a1) * degrees;
    double h2 = (a2 == 0 && y.b == 0) ? 0.0 : std::atan2(y.b, a2) * degrees;
    if (h1 < 0)
        h1 += 360.0;
    if (h2 < 0)
        h2 += 360.0;

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    double dh = 0;
    // Takes the short way round the circle: hues 350 and 10 differ by 20, not -340.
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh * radians / 2.0);

    const double meanL = (x.L + y.L) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    // When either colour is grey its hue is 0, so the sum is already the other's hue and is not
    // halved. Hues 350 and 10 average to 0, not 180.
    double meanH = h1 + h2;
    if (cp1 * cp2 != 0) {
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
    // Peaks at 30 for a mean hue of 275, in the blues, and fades quickly away from it, taking the
    // chroma-hue cross term with it.
    const double dTheta = 30.0 * std::exp(-((meanH - 275.0) / 25.0) * ((meanH - 275.0) / 25.0));
    const double meanCp7 = pow7(meanCp);
    const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + 6103515625.0));
    const double sl = lightnessWeight(meanL);
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    const double rt = -std::sin(2.0 * dTheta * radians) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    // Rounding could push the sum just below zero, and the root would then be NaN.
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

// The chroma and hue terms form c^2 + h^2 + rt*c*h with |rt| < 2, which is never negative.
double ciede2000LightnessBound(const Lab& x, const Lab& y) {
    return std::abs(y.L - x.L) / lightnessWeight((x.L + y.L) / 2.0);
}

}  // namespace backend
