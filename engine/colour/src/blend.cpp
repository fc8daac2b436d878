#include "colour/blend.hpp"

#include <array>

#include "core/srgb.hpp"

namespace backend {

namespace {

// Each component of a mix depends only on the two bytes mixed, and the full range's hundred
// thousand blends reuse a few thousand pairs of bytes: the mixes of every pair, worked out once
// (on first use, by whichever thread comes first), spare a power for every component.
class mixTable {
  public:
    mixTable() {
        for (int x = 0; x < 256; ++x) {
            for (int y = x; y < 256; ++y) {
                const std::uint8_t m =
                    byteFromLinear((double{linearFromByte(static_cast<std::uint8_t>(x))} +
                                    double{linearFromByte(static_cast<std::uint8_t>(y))}) /
                                   2.0);
                mixes_[x * 256 + y] = mixes_[y * 256 + x] = m;
            }
        }
    }

    std::uint8_t operator()(std::uint8_t x, std::uint8_t y) const { return mixes_[x * 256 + y]; }

  private:
    std::array<std::uint8_t, 256 * 256> mixes_{};
};

}  // namespace

rgb8 blendColor(rgb8 first, rgb8 second) {
    static const mixTable mix;
    return {mix(first.R, second.R), mix(first.G, second.G), mix(first.B, second.B)};
}

}  // namespace backend
