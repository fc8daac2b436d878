#pragma once
// The sRGB transfer curve: 8-bit components to linear light and back. Averages of colours (a
// stitch's footprint, a blend of strands, a swatch's brightness) are only right in linear light.
// Pure; any thread.

#include <array>
#include <cstdint>

namespace backend {

// sRGB component (0..255) to linear light (0..1), through the standard transfer curve.
extern const std::array<float, 256> linearOfByte;
inline float linearFromByte(std::uint8_t value) {
    return linearOfByte[value];
}
// Linear light (0..1, clamped) back to the nearest 8-bit sRGB component.
std::uint8_t byteFromLinear(double value);

}  // namespace backend
