#include "colour/blend.hpp"

#include "core/srgb.hpp"

namespace backend {

rgb8 blendColor(rgb8 first, rgb8 second) {
    auto mix = [](std::uint8_t x, std::uint8_t y) {
        return byteFromLinear((double{linearFromByte(x)} + double{linearFromByte(y)}) / 2.0);
    };
    return {mix(first.R, second.R), mix(first.G, second.G), mix(first.B, second.B)};
}

}  // namespace backend
