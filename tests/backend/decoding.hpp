#pragma once
// What the decoder tests share: decoding a file into a raster of their choosing, and the
// sampling rule written out from its definition to check whole rasters against.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fileio.hpp"
#include "decode/decode.hpp"

namespace testpics {

inline backend::Result<backend::SampledPicture> decodeWith(const std::string& path,
                                                           const backend::ChooseSize& choose) {
    backend::FilePtr file(std::fopen(path.c_str(), "rb"));
    EXPECT_TRUE(file) << path;
    return backend::decodeSampled(file.get(), choose);
}

// Source pixel ((2x+1)*ws/(2w), (2y+1)*hs/(2h)) for every raster pixel (x, y), three bytes each.
inline std::vector<std::uint8_t> sampleReference(const std::vector<std::uint8_t>& rgb,
                                                 std::uint64_t ws, std::uint64_t hs,
                                                 std::uint64_t w, std::uint64_t h) {
    std::vector<std::uint8_t> out;
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            std::uint64_t sx = (2 * x + 1) * ws / (2 * w), sy = (2 * y + 1) * hs / (2 * h);
            out.insert(out.end(), &rgb[(sy * ws + sx) * 3], &rgb[(sy * ws + sx) * 3] + 3);
        }
    }
    return out;
}

}  // namespace testpics
