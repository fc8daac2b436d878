/*
 * Scales a picture to its raster by picking nearest pixels, and turns it upright in the same step.
 * Sampler::make checks the stored size, lets chooseSize pick the raster from the upright size,
 * then works out which stored columns to take and which raster lines each stored row feeds. After
 * that nextWanted finds the next row worth having, place copies its picked pixels into the raster,
 * and take comes last because it moves the raster out.
 */
#include "decode_sampler.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace backend {

namespace {

std::string sizeText(std::int64_t width, std::int64_t height) {
    char text[64];
    std::snprintf(text, sizeof text, "(%lld x %lld)", static_cast<long long>(width),
                  static_cast<long long>(height));
    return text;
}

}  // namespace

Status checkPictureSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return fail("image: picture has no pixels " + sizeText(width, height));
    }
    // The sides are tested first, so the product is formed only from two sides already within the
    // limit.
    if (width > maxPictureSide || height > maxPictureSide || width * height > maxPicturePixels) {
        return fail(tooLarge(width, height));
    }
    return {};
}

std::string tooLarge(std::int64_t width, std::int64_t height) {
    return "image: picture too large " + sizeText(width, height);
}

std::string tooMuchData(std::int64_t width, std::int64_t height) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "image: the file holds far more data than a %lld x %lld picture needs",
                  static_cast<long long>(width), static_cast<long long>(height));
    return text;
}

// Picks the source pixel under the centre of each target pixel, in whole numbers. From 10 to 4 the
// indices are 1, 3, 6 and 8. The result stays below `source`, and a `dest` of 0 gives an empty
// list without dividing.
std::vector<std::uint32_t> nearestIndices(std::uint64_t source, std::uint64_t dest) {
    std::vector<std::uint32_t> indices(dest);
    for (std::uint64_t i = 0; i < dest; ++i) {
        indices[i] = static_cast<std::uint32_t>((2 * i + 1) * source / (2 * dest));
    }
    return indices;
}

Result<Sampler> Sampler::make(PictureSize stored, int orientation, const ChooseSize& chooseSize) {
    if (auto ok = checkPictureSize(stored.Width, stored.Height); !ok) {
        return std::unexpected(ok.error());
    }
    if (orientation < 1 || orientation > 8) {
        orientation = 1;
    }
    Sampler s;
    s.width = static_cast<std::uint32_t>(stored.Width);
    s.height = static_cast<std::uint32_t>(stored.Height);
    s.transposed = orientation >= 5;
    // Orientations 5 to 8 swap the axes, so chooseSize sees the sides as the viewer will.
    PictureSize upright = s.transposed ? PictureSize{stored.Height, stored.Width} : stored;

    PictureSize raster = chooseSize(upright);
    if (raster.Width < 0 || raster.Height < 0) {
        return fail("image: bad raster size " + sizeText(raster.Width, raster.Height));
    }
    // Zero sides pass and give an empty raster. The sides are bounded before their product here
    // too.
    if (raster.Width > maxPictureSide * 10 || raster.Height > maxPictureSide * 10 ||
        raster.Width * raster.Height > maxPicturePixels) {
        return fail("image: raster too large " + sizeText(raster.Width, raster.Height));
    }
    s.picture.Source = upright;
    s.picture.Width = raster.Width;
    s.picture.Height = raster.Height;
    s.picture.RGB.assign(static_cast<std::size_t>(raster.Width * raster.Height) * 3, 0);

    const std::uint32_t sw = s.width, sh = s.height;
    std::vector<std::uint32_t> uprightColumns = nearestIndices(upright.Width, raster.Width);
    std::vector<std::uint32_t> uprightRows = nearestIndices(upright.Height, raster.Height);
    if (raster.Width == 0 || raster.Height == 0) {
        uprightColumns.clear();  // nothing to place: no stored row is wanted
        uprightRows.clear();
    }
    // Which upright coordinate picks the stored row, and which the stored column; each either
    // straight or mirrored.
    bool mirrorRow = false, mirrorColumn = false;
    switch (orientation) {
        case 2:
            mirrorColumn = true;
            break;
        case 3:
            mirrorColumn = mirrorRow = true;
            break;
        case 4:
            mirrorRow = true;
            break;
        case 5:
            break;
        case 6:
            mirrorRow = true;
            break;
        case 7:
            mirrorColumn = mirrorRow = true;
            break;
        case 8:
            mirrorColumn = true;
            break;
        default:
            break;
    }
    // A line is a raster row, or a raster column when transposed; one stored row fills whole
    // lines. With orientation 6 and an unscaled picture 3 stored rows high, upright column 0 comes
    // from stored row 2.
    const std::vector<std::uint32_t>& lineSource = s.transposed ? uprightColumns : uprightRows;
    const std::vector<std::uint32_t>& alongSource = s.transposed ? uprightRows : uprightColumns;

    s.storedColumns.reserve(alongSource.size());
    for (std::uint32_t u : alongSource) {
        s.storedColumns.push_back(mirrorColumn ? sw - 1 - u : u);
    }
    if (lineSource.empty()) {
        s.storedColumns.clear();
    }

    std::vector<std::uint32_t> rowOfLine;
    rowOfLine.reserve(lineSource.size());
    for (std::uint32_t v : lineSource) {
        rowOfLine.push_back(mirrorRow ? sh - 1 - v : v);
    }
    // A counting sort groups the lines by stored row: row r feeds lines[lineStart[r]] up to, but
    // not including, lines[lineStart[r + 1]]. For lines wanting rows 2, 0, 2 of 3, lineStart
    // becomes 0, 1, 1, 3 and lines becomes 1, 0, 2. Enlarging repeats a row; shrinking leaves some
    // with an empty range.
    s.lineStart.assign(std::size_t{sh} + 1, 0);
    for (std::uint32_t r : rowOfLine) {
        ++s.lineStart[r + 1];
    }
    for (std::size_t r = 0; r < sh; ++r) {
        s.lineStart[r + 1] += s.lineStart[r];
    }
    s.lines.resize(rowOfLine.size());
    std::vector<std::uint32_t> next(s.lineStart.begin(), s.lineStart.end() - 1);
    for (std::uint32_t line = 0; line < rowOfLine.size(); ++line) {
        s.lines[next[rowOfLine[line]]++] = line;
    }
    return s;
}

// Starts at `row` itself and returns `height` when no wanted row is left.
std::uint32_t Sampler::nextWanted(std::uint32_t row) const {
    while (row < height && !wanted(row)) {
        ++row;
    }
    return row;
}

// `line` holds only the picked pixels, one RGB triple per entry of storedColumns in that order,
// not the full stored row. `row` must be below `height`, as lineStart[row + 1] is read.
void Sampler::place(std::uint32_t row, const std::uint8_t* line) {
    const std::size_t rasterWidth = static_cast<std::size_t>(picture.Width);
    const std::size_t count = storedColumns.size();
    for (std::uint32_t i = lineStart[row]; i < lineStart[row + 1]; ++i) {
        const std::size_t target = lines[i];
        if (!transposed) {
            std::memcpy(picture.RGB.data() + target * rasterWidth * 3, line, count * 3);
            continue;
        }
        // Transposed, the line runs down a raster column, so each pixel lands one raster row below
        // the last.
        std::uint8_t* out = picture.RGB.data() + target * 3;
        for (std::size_t k = 0; k < count; ++k, out += rasterWidth * 3) {
            std::memcpy(out, line + k * 3, 3);
        }
    }
}

SampledPicture Sampler::take() {
    return std::move(picture);
}

}  // namespace backend
