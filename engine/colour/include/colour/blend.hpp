#pragma once
// A blend: one strand each of two threads in the needle. From stitching distance the eye mixes
// the two strands, so the stitch looks like their half-and-half mix, taken in linear light (an
// average of sRGB numbers would come out too dark). Pure; any thread.

#include <cstdint>

namespace backend {

struct rgb8 {
    std::uint8_t R = 0, G = 0, B = 0;

    friend bool operator==(const rgb8&, const rgb8&) = default;
};

// The colour a blend of `first` and `second` shows: each component the mean of the two in linear
// light, back to the nearest 8-bit sRGB value. The same whichever thread comes first.
rgb8 blendColor(rgb8 first, rgb8 second);

}  // namespace backend
