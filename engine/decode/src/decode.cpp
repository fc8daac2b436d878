#include "decode/decode.hpp"

#include <cstring>

#include "decode_jpeg.hpp"
#include "decode_png.hpp"

namespace backend {

namespace {

constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

// The format is told by the first bytes alone, never by the file's name.
Result<SampledPicture> decodeSampled(std::FILE* file, const ChooseSize& chooseSize,
                                     Sampling sampling) {
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        return decodeJPEG(file, head, got, chooseSize, sampling);
    }
    if (got == sizeof head && std::memcmp(head, pngSignature, sizeof head) == 0) {
        return decodePNG(file, chooseSize, sampling);
    }
    return fail("image: unknown format", ErrorCode::NotAPicture);
}

}  // namespace backend
