#include "decode/decode.hpp"

#include <string_view>

#include "core/signatures.hpp"
#include "decode_jpeg.hpp"
#include "decode_png.hpp"

namespace backend {

// The format is told by the first bytes alone, never by the file's name.
Result<SampledPicture> decodeSampled(std::FILE* file, const ChooseSize& chooseSize,
                                     Sampling sampling, const PictureLimits& limits) {
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    const std::string_view start(reinterpret_cast<const char*>(head), got);
    if (start.starts_with(jpegStart)) {
        return decodeJPEG(file, head, got, chooseSize, sampling, limits);
    }
    if (start.starts_with(pngSignature)) {
        return decodePNG(file, chooseSize, sampling, limits);
    }
    return fail("image: unknown format", ErrorCode::NotAPicture);
}

}  // namespace backend
