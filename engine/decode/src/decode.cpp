#include "decode/decode.hpp"

#include <string_view>

#include "core/signatures.hpp"
#include "decode_jpeg.hpp"
#include "decode_png.hpp"

namespace backend {

// The format is told by the first bytes alone, never by the file's name.
// A decoder's failure of no more particular kind (libpng's and libjpeg's own messages) is the
// file's damage.
Result<SampledPicture> decodeSampled(std::FILE* file, const ChooseSize& chooseSize,
                                     Sampling sampling, const PictureLimits& limits) {
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    const std::string_view start(reinterpret_cast<const char*>(head), got);
    Result<SampledPicture> picture;
    if (start.starts_with(jpegStart)) {
        picture = decodeJPEG(file, head, got, chooseSize, sampling, limits);
    } else if (start.starts_with(pngSignature)) {
        picture = decodePNG(file, chooseSize, sampling, limits);
    } else {
        return fail("image: unknown format", ErrorCode::NotAPicture);
    }
    if (!picture && picture.error().Code == ErrorCode::Failed) {
        picture.error().Code = ErrorCode::Damaged;
    }
    return picture;
}

}  // namespace backend
