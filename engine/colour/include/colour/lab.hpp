#pragma once
// Colour in the terms of the eye: sRGB to linear light to CIELAB (D65), and the CIEDE2000
// difference between two Lab colours. Pure functions; any thread.

#include <cstdint>

#include "core/srgb.hpp"

namespace backend {

struct Lab {
    double L = 0, a = 0, b = 0;
};

// Linear-light RGB (0..1 each) to CIELAB under D65, the sRGB white.
Lab labFromLinear(double r, double g, double b);
Lab labFromRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The CIEDE2000 colour difference (kL = kC = kH = 1). About 1 is a just-noticeable step for a
// trained eye; stitchers see differences from about 2.3. Worked out without angles where it can
// (the hue difference from the a', b' vectors, the mean hue as their bisector), which agrees with
// the angle formulation to well below 1e-6; the rotation term, which only acts on blues, is left
// out where it is below 1e-9.
double ciede2000(const Lab& x, const Lab& y);

// A lower bound on ciede2000(x, y) from the lightness terms alone, cheap enough to rule most
// threads out before the full difference is worked out: the chroma and hue terms never make the
// difference smaller than the lightness term does.
double ciede2000LightnessBound(const Lab& x, const Lab& y);

}  // namespace backend
