/*
 * Shrinks or enlarges a decoded picture into a small raster while its stored rows stream past,
 * either by picking one source pixel per raster pixel or by averaging the pixels under each one in
 * linear light. Sampler::make settles the raster size, the turn or mirroring and the tables that
 * link stored rows and columns to raster lines and positions. Rows then arrive through place or
 * the addToFootprints methods, which write raster bytes directly or add to running sums shared
 * under a lock. take comes last: it divides the sums by the footprint sizes and moves the picture
 * out.
 */
#include "decode_sampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/srgb.hpp"

namespace backend {

namespace {

// The buffer always suffices: two 64-bit numbers take at most 20 characters each, and the
// punctuation and the closing zero add six.
std::string sizeText(std::int64_t width, std::int64_t height) {
    char text[64];
    std::snprintf(text, sizeof text, "(%lld x %lld)", static_cast<long long>(width),
                  static_cast<long long>(height));
    return text;
}

// The footprints of `dest` raster positions over `source` pixels: position d covers
// [floor(d*S/D), floor((d+1)*S/D)), at least one pixel. For each source pixel, the first and
// end position it feeds; for each position, how many pixels it covers.
struct footprints {
    std::vector<std::uint32_t> First, End, Count;
};

// Ten pixels over four positions give [0,2), [2,5), [5,7) and [7,10), so Count is 2, 3, 2, 3 and
// no pixel is shared. Two pixels over four positions give [0,1), [0,1), [1,2), [1,2): pixel 0 then
// feeds positions 0 and 1, so its First is 0 and its End 2.
footprints footprintsOf(std::uint64_t source, std::uint64_t dest) {
    footprints f{std::vector<std::uint32_t>(source, 0), std::vector<std::uint32_t>(source, 0),
                 std::vector<std::uint32_t>(dest, 0)};
    std::vector<bool> seen(source, false);
    for (std::uint64_t d = 0; d < dest; ++d) {
        const std::uint64_t first = d * source / dest;
        // When enlarging, both divisions can give the same index; the maximum keeps the footprint
        // at one pixel, so the later division by Count never meets zero.
        const std::uint64_t end = std::max(first + 1, (d + 1) * source / dest);
        f.Count[d] = static_cast<std::uint32_t>(end - first);
        for (std::uint64_t s = first; s < end; ++s) {
            // Zero is a valid first position, so a separate flag tells "not met yet" from "fed by
            // position 0". Positions are visited in rising order, so the first visit fixes First
            // and the last visit leaves the right End.
            if (!seen[s]) {
                seen[s] = true;
                f.First[s] = static_cast<std::uint32_t>(d);
            }
            f.End[s] = static_cast<std::uint32_t>(d + 1);
        }
    }
    return f;
}

}  // namespace

// Written out because a std::mutex cannot be moved: the new sampler starts with its own unlocked
// sumsLock. A field added to the class must be added here too, or it is silently reset by a move,
// such as when make returns its result. No thread may be adding rows meanwhile.
Sampler::Sampler(Sampler&& other) noexcept
    : width(other.width),
      height(other.height),
      picture(std::move(other.picture)),
      transposed(other.transposed),
      lineStart(std::move(other.lineStart)),
      lines(std::move(other.lines)),
      storedColumns(std::move(other.storedColumns)),
      everyRow(other.everyRow),
      lineFirst(std::move(other.lineFirst)),
      lineEnd(std::move(other.lineEnd)),
      alongFirst(std::move(other.alongFirst)),
      alongEnd(std::move(other.alongEnd)),
      lineCount(std::move(other.lineCount)),
      alongCount(std::move(other.alongCount)),
      alongSingle(other.alongSingle),
      alongRuns(std::move(other.alongRuns)),
      sums(std::move(other.sums)),
      alphaWeighed(other.alphaWeighed),
      alphaSums(std::move(other.alphaSums)) {}

Status checkPictureSize(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
    if (width <= 0 || height <= 0) {
        return fail("image: picture has no pixels " + sizeText(width, height));
    }
    // The sides are tested before the product, so the multiplication only happens for sides
    // already within limits.Side.
    if (width > limits.Side || height > limits.Side || width * height > limits.Pixels) {
        return fail(tooLarge(width, height), ErrorCode::TooLarge);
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

// Takes the source pixel under the centre of each destination pixel: 10 onto 4 gives 1, 3, 6, 8.
// The largest numerator is (2*dest-1)*source, so each index stays below source, which the
// mirroring in make relies on. A dest of zero gives an empty list and no division.
std::vector<std::uint32_t> nearestIndices(std::uint64_t source, std::uint64_t dest) {
    std::vector<std::uint32_t> indices(dest);
    for (std::uint64_t i = 0; i < dest; ++i) {
        indices[i] = static_cast<std::uint32_t>((2 * i + 1) * source / (2 * dest));
    }
    return indices;
}

Result<Sampler> Sampler::make(PictureSize stored, int orientation, const ChooseSize& chooseSize,
                              Sampling sampling, const PictureLimits& limits, bool transparent) {
    if (auto ok = checkPictureSize(stored.Width, stored.Height, limits); !ok) {
        return std::unexpected(ok.error());
    }
    if (orientation < 1 || orientation > 8) {
        orientation = 1;
    }
    Sampler s;
    s.width = static_cast<std::uint32_t>(stored.Width);
    s.height = static_cast<std::uint32_t>(stored.Height);
    // Orientations 5 to 8 swap the axes: a picture stored 4000 x 3000 with orientation 6 is 3000 x
    // 4000 upright, and its stored rows become raster columns.
    s.transposed = orientation >= 5;
    PictureSize upright = s.transposed ? PictureSize{stored.Height, stored.Width} : stored;

    PictureSize raster = chooseSize(upright);
    if (raster.Width < 0 || raster.Height < 0) {
        return fail("image: bad raster size " + sizeText(raster.Width, raster.Height));
    }
    // A raster side may be ten times the picture's side limit, but the pixel count is held to the
    // same limit as the picture's. As above, the sides are checked before they are multiplied.
    if (raster.Width > limits.Side * 10 || raster.Height > limits.Side * 10 ||
        raster.Width * raster.Height > limits.Pixels) {
        return fail("image: raster too large " + sizeText(raster.Width, raster.Height),
                    ErrorCode::TooLarge);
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
    // Row 0 is stored at the upright picture's bottom (3, 4) or right edge (6, 7) when mirrorRow
    // is set; column 0 lies at its right (2, 3) or bottom edge (7, 8) when mirrorColumn is set.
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
    const std::vector<std::uint32_t>& lineSource = s.transposed ? uprightColumns : uprightRows;
    const std::vector<std::uint32_t>& alongSource = s.transposed ? uprightRows : uprightColumns;

    s.storedColumns.reserve(alongSource.size());
    for (std::uint32_t u : alongSource) {
        // Mirroring follows the nearest-pixel choice, not the other way round, because ties are
        // not symmetric: two columns onto one position pick upright column 1, which is stored
        // column 0 when mirrored, while choosing among stored columns directly would pick 1.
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
    // A counting sort groups raster lines by the stored row that feeds them. Two rows enlarged to
    // four mirrored lines give rowOfLine 1, 1, 0, 0; the counts become lineStart 0, 2, 4 and lines
    // becomes 2, 3, 0, 1. Counting at r + 1 lets the running sum turn counts into start offsets in
    // place.
    s.lineStart.assign(std::size_t{sh} + 1, 0);
    for (std::uint32_t r : rowOfLine) {
        ++s.lineStart[r + 1];
    }
    for (std::size_t r = 0; r < sh; ++r) {
        s.lineStart[r + 1] += s.lineStart[r];
    }
    s.lines.resize(rowOfLine.size());
    // A copy of the offsets serves as write cursors, since lineStart itself must stay intact for
    // wanted and place.
    std::vector<std::uint32_t> next(s.lineStart.begin(), s.lineStart.end() - 1);
    for (std::uint32_t line = 0; line < rowOfLine.size(); ++line) {
        s.lines[next[rowOfLine[line]]++] = line;
    }
    // An empty raster keeps everyRow false even for area sampling, so no row is wanted and take
    // returns the empty picture without touching the sums.
    if (sampling != Sampling::Centre && !lineSource.empty() && !alongSource.empty()) {
        s.prepareArea(mirrorRow, mirrorColumn);
        if (sampling == Sampling::AreaByAlpha && transparent) {
            // From here lineBytes counts four bytes a pixel instead of three, so working rows must
            // be sized after make has returned.
            s.alphaWeighed = true;
            s.alphaSums.assign(s.picture.RGB.size() / 3, 0);
        }
    }
    return s;
}

// Computes footprints in upright coordinates, then re-indexes First and End by stored row and
// column through the mirroring. The counts stay indexed by raster line and position, which is how
// take looks them up.
void Sampler::prepareArea(bool mirrorRow, bool mirrorColumn) {
    const std::uint64_t rasterWidth = static_cast<std::uint64_t>(picture.Width);
    const std::uint64_t rasterHeight = static_cast<std::uint64_t>(picture.Height);
    const footprints byLine = footprintsOf(height, transposed ? rasterWidth : rasterHeight);
    const footprints byAlong = footprintsOf(width, transposed ? rasterHeight : rasterWidth);
    lineFirst.resize(height);
    lineEnd.resize(height);
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint32_t v = mirrorRow ? height - 1 - r : r;
        lineFirst[r] = byLine.First[v];
        lineEnd[r] = byLine.End[v];
    }
    alongFirst.resize(width);
    alongEnd.resize(width);
    alongSingle = true;
    for (std::uint32_t c = 0; c < width; ++c) {
        const std::uint32_t u = mirrorColumn ? width - 1 - c : c;
        alongFirst[c] = byAlong.First[u];
        alongEnd[c] = byAlong.End[u];
        // Holds exactly when there are no more positions than stored columns; with more positions,
        // some column has to feed several.
        alongSingle = alongSingle && alongEnd[c] == alongFirst[c] + 1;
    }
    if (alongSingle) {
        for (std::uint32_t c = 0; c < width; ++c) {
            // A run ends at the last column or where the next column feeds another position. Ten
            // mirrored columns over four positions give the runs (3, 3), (2, 5), (1, 8), (0, 10):
            // positions fall while run ends rise, and each run starts where the one before ended.
            if (c + 1 == width || alongFirst[c + 1] != alongFirst[c]) {
                alongRuns.push_back({alongFirst[c], c + 1});
            }
        }
    }
    lineCount = byLine.Count;
    alongCount = byAlong.Count;
    // Replaces the nearest-pixel columns chosen in make with every stored column in order, so that
    // fill passes whole rows, as the footprint sums expect.
    storedColumns.resize(width);
    for (std::uint32_t c = 0; c < width; ++c) {
        storedColumns[c] = c;
    }
    sums.assign(picture.RGB.size(), 0.0);
    everyRow = true;
}

// A row's colours go into per-position sums first (a few hundred pixels each, safe in float),
// and only those are added to the raster's sums, under the lock. Every pixel of a photo passes
// through here, so the usual case (each stored column feeds one position, the columns of a
// position side by side) sums each position's run of pixels in registers. `ByAlpha`: four bytes
// a pixel, each colour weighted by its alpha, the alpha summed apart in whole 8-bit units so the
// half-coverage test is exact (only pictures that can be transparent come here); else three.
template <bool ByAlpha>
void Sampler::addToFootprintsOf(std::uint32_t row, const std::uint8_t* line) {
    constexpr std::size_t bytes = ByAlpha ? 4 : 3;
    const std::size_t positions = alongCount.size();
    // Each thread keeps its own buffers, so rows can be summed at once without the lock and
    // without allocating every time. They outlive the call and serve any sampler on that thread,
    // hence the clearing below.
    thread_local std::vector<float> rowSums;
    thread_local std::vector<std::uint32_t> rowAlpha;
    rowSums.assign(positions * 3, 0.0f);
    if constexpr (ByAlpha) {
        rowAlpha.assign(positions, 0);
    }
    float* out = rowSums.data();
    std::uint32_t* alphaOut = rowAlpha.data();
    const float* linear = linearOfByte.data();
    if (alongSingle) {
        std::uint32_t c = 0;
        for (const columnRun& run : alongRuns) {
            const std::size_t d = run.Position;
            const std::uint8_t* p = line + std::size_t{c} * bytes;
            const std::uint8_t* const stop = line + std::size_t{run.End} * bytes;
            if constexpr (ByAlpha) {
                float r = 0, g = 0, b = 0;
                std::uint32_t a = 0;
                for (; p < stop; p += 4) {
                    const float weight = static_cast<float>(p[3]) * (1.0f / 255.0f);
                    r += linear[p[0]] * weight;
                    g += linear[p[1]] * weight;
                    b += linear[p[2]] * weight;
                    a += p[3];
                }
                // Plain assignment is enough, because each position has exactly one run in this
                // branch.
                out[d * 3] = r;
                out[d * 3 + 1] = g;
                out[d * 3 + 2] = b;
                alphaOut[d] = a;
            } else {
                // Two pixels a step, in two sums each, for the opaque photos most charts are of.
                float r0 = 0, g0 = 0, b0 = 0, r1 = 0, g1 = 0, b1 = 0;
                for (; p + 6 <= stop; p += 6) {
                    r0 += linear[p[0]];
                    g0 += linear[p[1]];
                    b0 += linear[p[2]];
                    r1 += linear[p[3]];
                    g1 += linear[p[4]];
                    b1 += linear[p[5]];
                }
                // At most one pixel is left over: a run of five is 15 bytes, of which two steps
                // take 12.
                if (p < stop) {
                    r0 += linear[p[0]];
                    g0 += linear[p[1]];
                    b0 += linear[p[2]];
                }
                out[d * 3] = r0 + r1;
                out[d * 3 + 1] = g0 + g1;
                out[d * 3 + 2] = b0 + b1;
            }
            c = run.End;
        }
    } else {
        for (std::uint32_t c = 0; c < width; ++c, line += bytes) {
            float r = linear[line[0]], g = linear[line[1]], b = linear[line[2]];
            std::uint32_t alpha = 0;
            if constexpr (ByAlpha) {
                alpha = line[3];
                if (alpha == 0) {
                    continue;
                }
                const float weight = static_cast<float>(alpha) * (1.0f / 255.0f);
                r *= weight;
                g *= weight;
                b *= weight;
            }
            // This branch serves enlarging, where one column can feed several neighbouring
            // positions, so values are added to each of them.
            for (std::uint32_t d = alongFirst[c]; d < alongEnd[c]; ++d) {
                out[std::size_t{d} * 3] += r;
                out[std::size_t{d} * 3 + 1] += g;
                out[std::size_t{d} * 3 + 2] += b;
                if constexpr (ByAlpha) {
                    alphaOut[d] += alpha;
                }
            }
        }
    }
    const std::size_t rasterWidth = static_cast<std::size_t>(picture.Width);
    // Different stored rows can feed the same raster line, so these additions must not overlap
    // between threads. The per-pixel work above stays outside the lock.
    std::lock_guard lock(sumsLock);
    for (std::uint32_t l = lineFirst[row]; l < lineEnd[row]; ++l) {
        for (std::size_t d = 0; d < positions; ++d) {
            const std::size_t pixel = transposed ? d * rasterWidth + l : l * rasterWidth + d;
            double* sum = sums.data() + pixel * 3;
            sum[0] += out[d * 3];
            sum[1] += out[d * 3 + 1];
            sum[2] += out[d * 3 + 2];
            if constexpr (ByAlpha) {
                alphaSums[pixel] += alphaOut[d];
            }
        }
    }
}

void Sampler::addToFootprints(std::uint32_t row, const std::uint8_t* line) {
    addToFootprintsOf<false>(row, line);
}

void Sampler::addToFootprintsByAlpha(std::uint32_t row, const std::uint8_t* line) {
    addToFootprintsOf<true>(row, line);
}

std::uint32_t Sampler::nextWanted(std::uint32_t row) const {
    // The bound is tested first, since wanted reads lineStart[row + 1] and would run past the
    // table at row == height.
    while (row < height && !wanted(row)) {
        ++row;
    }
    return row;
}

// For nearest sampling, copies the gathered pixels to every raster line this stored row feeds,
// several when enlarging. Each line belongs to a single stored row, so threads placing different
// rows write different pixels and need no lock.
void Sampler::place(std::uint32_t row, const std::uint8_t* line) {
    if (everyRow) {
        addToFootprints(row, line);
        return;
    }
    const std::size_t rasterWidth = static_cast<std::size_t>(picture.Width);
    const std::size_t count = storedColumns.size();
    for (std::uint32_t i = lineStart[row]; i < lineStart[row + 1]; ++i) {
        const std::size_t target = lines[i];
        if (!transposed) {
            std::memcpy(picture.RGB.data() + target * rasterWidth * 3, line, count * 3);
            continue;
        }
        std::uint8_t* out = picture.RGB.data() + target * 3;
        // The line is a raster column here, so each pixel goes one raster row further down, in
        // steps of rasterWidth * 3 bytes.
        for (std::size_t k = 0; k < count; ++k, out += rasterWidth * 3) {
            std::memcpy(out, line + k * 3, 3);
        }
    }
}

// Call once, after all rows are in: the picture is moved out. Nearest sampling has already written
// its final bytes, while area sampling gets its linear values and bytes only here.
SampledPicture Sampler::take() {
    if (!everyRow) {
        return std::move(picture);
    }
    const std::size_t rasterWidth = static_cast<std::size_t>(picture.Width);
    const std::size_t pixels = picture.RGB.size() / 3;
    picture.Linear.resize(pixels * 3);
    if (alphaWeighed) {
        picture.Coverage.resize(pixels);
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::size_t x = i % rasterWidth, y = i / rasterWidth;
        const std::size_t line = transposed ? x : y, along = transposed ? y : x;
        if (!alphaWeighed) {
            // The footprint is a rectangle, so its pixel count is a product: 3 rows by 2 columns
            // divide the sum by 6.
            const double count =
                static_cast<double>(lineCount[line]) * static_cast<double>(alongCount[along]);
            for (int k = 0; k < 3; ++k) {
                const double mean = sums[i * 3 + k] / count;
                picture.Linear[i * 3 + k] = static_cast<float>(mean);
                picture.RGB[i * 3 + k] = byteFromLinear(mean);
            }
            continue;
        }
        // Kept in integers for the exact half test below. For 6 pixels full alpha is 1530: a sum
        // of 764 gives 1528 < 1530 and counts as below half, while 765 counts as half.
        const std::uint64_t count = std::uint64_t{lineCount[line]} * alongCount[along];
        const std::uint64_t alpha = alphaSums[i];
        const auto coverage =
            static_cast<float>(static_cast<double>(alpha) / (255.0 * static_cast<double>(count)));
        // The float nearest the mean may round up to one half; the exact sums decide.
        picture.Coverage[i] = 2 * alpha < 255 * count
                                  ? std::min(coverage, std::nextafter(0.5f, 0.0f))
                                  : std::max(coverage, 0.5f);
        const double weight = static_cast<double>(alpha) / 255.0;
        for (int k = 0; k < 3; ++k) {
            // Dividing by the summed alpha undoes the weighting, so transparent pixels don't
            // darken the colour: one opaque white and one fully transparent pixel give colour 1.0
            // and coverage 0.5. A footprint without alpha becomes black instead of dividing by
            // zero, and the cap absorbs rounding in the float sums.
            const double mean = alpha > 0 ? std::min(sums[i * 3 + k] / weight, 1.0) : 0.0;
            picture.Linear[i * 3 + k] = static_cast<float>(mean);
            picture.RGB[i * 3 + k] = byteFromLinear(mean);
        }
    }
    return std::move(picture);
}

}  // namespace backend
