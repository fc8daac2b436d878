/*
 * Goes from bytes to linear light through a table filled once, and back by formula.
 */
#include "core/srgb.hpp"

#include <algorithm>
#include <cmath>

namespace backend {

const std::array<float, 256> linearOfByte = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        table[i] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}();

std::uint8_t byteFromLinear(double value) {
    value = std::clamp(value, 0.0, 1.0);
    // For example, 0.5 gives c of about 0.7354, which times 255 is about 187.5 and rounds to 188.
    const double c = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

}  // namespace backend
