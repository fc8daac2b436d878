#include "colour/lab.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace backend {

namespace {

constexpr double whiteX = 0.95047, whiteY = 1.0, whiteZ = 1.08883;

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

// CIEDE2000's rotation term acts through sin(2 dTheta), dTheta = 30 exp(-((h - 275) / 25)^2)
// degrees, h the mean hue in [0, 360). As a function of u = tan((h - 275) / 2), which the mean
// hue's unit vector gives with one division, it is tabulated with its slope and read by cubic
// Hermite interpolation: within 1e-9 of the angle formulation, for a fraction of what atan2, exp
// and sin cost on every difference between greens, blues, purples and reds. From 275 - 120 up to
// 360 degrees (u from -tan 60 to tan 42.5) it is the table; from 0 to 35 degrees the formula's
// h - 275 lies beyond -240 degrees and the factor is below 1e-40, so it is nothing.
class rotationFactor {
  public:
    static constexpr double first = -1.7320508075688772;  // tan(-60 degrees)
    static constexpr double last = 0.9163311740174234;    // tan(42.5 degrees): h = 360

    rotationFactor() {
        for (int i = 0; i <= steps; ++i) {
            const double u = first + i * step;
            const double turn = 2.0 * std::atan(u) * degrees;  // h - 275
            const double dTheta = 30.0 * std::exp(-(turn / 25.0) * (turn / 25.0));
            value[i] = std::sin(2.0 * dTheta * radians);
            // d/du: cos(2 dTheta) * 2 dTheta'(h) * h'(u), in the sine's radians.
            const double dThetaPerTurn = dTheta * (-2.0 * turn / 625.0);
            const double turnPerU = 2.0 * degrees / (1.0 + u * u);
            slope[i] = std::cos(2.0 * dTheta * radians) * 2.0 * radians * dThetaPerTurn * turnPerU;
        }
    }

    // sin(2 dTheta) for u >= first.
    double operator()(double u) const {
        if (u >= last) {
            return 0.0;
        }
        const double at = std::clamp((u - first) / step, 0.0, static_cast<double>(steps));
        const int i = std::min(static_cast<int>(at), steps - 1);
        const double t = at - i, t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * value[i] + (t3 - 2 * t2 + t) * step * slope[i] +
               (-2 * t3 + 3 * t2) * value[i + 1] + (t3 - t2) * step * slope[i + 1];
    }

  private:
    static constexpr int steps = 2048;
    static constexpr double step = (last - first) / steps;
    std::array<double, steps + 1> value{}, slope{};
};

double lightnessWeight(double meanL) {
    const double d = (meanL - 50.0) * (meanL - 50.0);
    return 1.0 + 0.015 * d / std::sqrt(20.0 + d);
}

}  // namespace

Lab labFromLinear(double r, double g, double b) {
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labCurve(x / whiteX), fy = labCurve(y / whiteY), fz = labCurve(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab labFromRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return labFromLinear(linearOfByte[r], linearOfByte[g], linearOfByte[b]);
}

double ciede2000(const Lab& x, const Lab& y) {
    const double c1 = std::sqrt(x.a * x.a + x.b * x.b), c2 = std::sqrt(y.a * y.a + y.b * y.b);
    const double meanC7 = pow7((c1 + c2) / 2.0);
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + 6103515625.0)));  // 25^7
    const double a1 = x.a * (1.0 + g), a2 = y.a * (1.0 + g);
    const double cp1 = std::sqrt(a1 * a1 + x.b * x.b), cp2 = std::sqrt(a2 * a2 + y.b * y.b);
    const double product = cp1 * cp2;

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    // dH^2 = 2 (C1' C2' - a1' a2' - b1 b2), its sign that of the hue turn from 1 to 2; without
    // chroma on either side there is no hue difference.
    double dH = 0;
    if (product != 0) {
        const double squared = std::max(0.0, 2.0 * (product - a1 * a2 - x.b * y.b));
        const double cross = a1 * y.b - x.b * a2;
        dH = cross < 0 ? -std::sqrt(squared) : std::sqrt(squared);
    }

    const double meanL = (x.L + y.L) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    // The mean hue: the bisector of the shorter arc between the two hues (the sum of their unit
    // vectors); with one colour achromatic, the other's hue. Exactly opposite hues have two
    // bisectors; the angle formulation's rule picks one.
    double ch = 1.0, sh_ = 0.0;
    if (product != 0) {
        double u = a1 / cp1 + a2 / cp2, v = x.b / cp1 + y.b / cp2;
        double length = std::sqrt(u * u + v * v);
        if (length < 1e-12) {
            double h1 = std::atan2(x.b, a1) * degrees, h2 = std::atan2(y.b, a2) * degrees;
            if (h1 < 0)
                h1 += 360.0;
            if (h2 < 0)
                h2 += 360.0;
            double meanH = (h1 + h2) / 2.0;
            if (std::abs(h1 - h2) > 180.0) {
                meanH += h1 + h2 < 360.0 ? 180.0 : -180.0;
            }
            u = std::cos(meanH * radians);
            v = std::sin(meanH * radians);
            length = 1.0;
        }
        ch = u / length;
        sh_ = v / length;
    } else if (cp1 + cp2 != 0) {
        const double a = cp1 != 0 ? a1 : a2, b = cp1 != 0 ? x.b : y.b;
        ch = a / (cp1 + cp2);
        sh_ = b / (cp1 + cp2);
    }
    // T from the cosines of multiples of the mean hue.
    const double c2h = 2 * ch * ch - 1, s2h = 2 * sh_ * ch;
    const double c3h = ch * (4 * ch * ch - 3), s3h = sh_ * (3 - 4 * sh_ * sh_);
    const double c4h = 2 * c2h * c2h - 1, s4h = 2 * s2h * c2h;
    constexpr double cos30 = 0.8660254037844387, sin30 = 0.5;
    constexpr double cos6 = 0.9945218953682733, sin6 = 0.10452846326765347;
    constexpr double cos63 = 0.4539904997395468, sin63 = 0.8910065241883679;
    const double t = 1.0 - 0.17 * (ch * cos30 + sh_ * sin30) + 0.24 * c2h +
                     0.32 * (c3h * cos6 - s3h * sin6) - 0.20 * (c4h * cos63 + s4h * sin63);
    // The rotation term: only within 120 degrees of 275 is it above 1e-9.
    double rt = 0;
    constexpr double cos275 = 0.08715574274765824, sin275 = -0.9961946980917455;
    const double towards = ch * cos275 + sh_ * sin275;  // cos(h - 275)
    if (product != 0 && towards > -0.5) {
        static const rotationFactor factor;
        const double across = sh_ * cos275 - ch * sin275;  // sin(h - 275)
        const double meanCp7 = pow7(meanCp);
        const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + 6103515625.0));
        rt = -factor(across / (1.0 + towards)) * rc;
    }
    const double sl = lightnessWeight(meanL);
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

// The chroma and hue terms form c^2 + h^2 + rt*c*h with |rt| < 2, which is never negative.
double ciede2000LightnessBound(const Lab& x, const Lab& y) {
    return std::abs(y.L - x.L) / lightnessWeight((x.L + y.L) / 2.0);
}

}  // namespace backend
