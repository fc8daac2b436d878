#include "chart_decode.hpp"

#include "core/picture_file.hpp"

namespace backend {

namespace {

// A chart is for stitching by hand; a picture thousands of times taller than wide would otherwise
// ask for billions of stitches. 2048 x 2048 stitches is far beyond any embroidery.
constexpr std::int64_t maxStitches = std::int64_t{1} << 22;

// The height that keeps the picture's proportions: the ratio first, then the product, truncated.
// The order matters: 300 x 110 at width 150 gives 54.99999999999999, hence 54.
std::int64_t heightFor(std::int64_t width, PictureSize source, bool& tooLarge) {
    const double ratio = static_cast<double>(source.Height) / static_cast<double>(source.Width);
    const double height = static_cast<double>(width) * ratio;
    if (!(height < static_cast<double>(maxStitches) + 1)) {
        tooLarge = true;
        return 0;
    }
    const auto truncated = static_cast<std::int64_t>(height);
    if (width > 0 && truncated > maxStitches / width) {
        tooLarge = true;
        return 0;
    }
    return truncated;
}

}  // namespace

Result<SampledPicture> decodeForChart(const std::string& path, std::int64_t width,
                                      Sampling sampling) {
    if (width < 0) {
        return fail("width must not be negative");
    }
    auto file = openPicture(path);
    if (!file) {
        return std::unexpected(file.error());
    }

    bool tooLarge = false;
    bool noWidth = false;
    auto picture = decodeSampled(
        file->get(),
        [&](PictureSize source) {
            if (source.Width <= 0 || source.Height < 0) {
                noWidth = true;
                return PictureSize{0, 0};
            }
            const std::int64_t height = heightFor(width, source, tooLarge);
            // A chart without rows samples nothing, however wide it is.
            return tooLarge || height == 0 ? PictureSize{0, 0} : PictureSize{width, height};
        },
        sampling);
    if (!picture) {
        return std::unexpected(picture.error());
    }
    if (noWidth) {
        return fail("image: the picture has no width", ErrorCode::Damaged);
    }
    if (tooLarge) {
        return fail(
            "image: the chart would have more than " + std::to_string(maxStitches) + " stitches",
            ErrorCode::TooLarge);
    }
    return picture;
}

}  // namespace backend
