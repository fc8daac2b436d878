/*
 * Checks area sampling, where a decoded pixel is the mean in linear light of the source pixels it
 * covers. Small pictures are written to a temporary folder and decoded twice: once at their own
 * size, and once through the area path at a smaller, equal or larger raster. The expected samples
 * are then averaged from the full-size decode by plain loops and compared with the area result,
 * both as linear values and as bytes. A second test uses patterns whose answer is known by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "colour/lab.hpp"
#include "decoding.hpp"
#include "pictures.hpp"

namespace {

using backend::PictureSize;
using backend::Sampling;

// The size chooser ignores the picture's size and returns `raster`, so a test can ask for an
// enlargement or an uneven reduction. The file stays open until the decode has returned.
backend::Result<backend::SampledPicture> decodeArea(const std::string& path, PictureSize raster) {
    backend::FilePtr file(std::fopen(path.c_str(), "rb"));
    return backend::decodeSampled(
        file.get(), [raster](PictureSize) { return raster; }, Sampling::Area);
}

// The mean in linear light of every upright pixel in each footprint, worked out from the whole
// picture as the centre rule gives it at its own size.
std::vector<double> footprintMeans(const backend::SampledPicture& whole, PictureSize raster) {
    const std::int64_t ws = whole.Width, hs = whole.Height;
    std::vector<double> means;
    // The half-open range of source pixels under destination pixel `d`. 37 to 10 gives [0, 3) for
    // d = 0 and [11, 14) for d = 3. When enlarging, the division can give an empty range, so at
    // least one pixel is kept: 7 to 16 gives [1, 2) for d = 3, not [1, 1).
    auto span = [](std::int64_t d, std::int64_t source, std::int64_t dest) {
        const std::int64_t first = d * source / dest;
        return std::pair{first, std::max(first + 1, (d + 1) * source / dest)};
    };
    for (std::int64_t y = 0; y < raster.Height; ++y) {
        const auto [y0, y1] = span(y, hs, raster.Height);
        for (std::int64_t x = 0; x < raster.Width; ++x) {
            const auto [x0, x1] = span(x, ws, raster.Width);
            for (int k = 0; k < 3; ++k) {
                double sum = 0;
                for (std::int64_t sy = y0; sy < y1; ++sy) {
                    for (std::int64_t sx = x0; sx < x1; ++sx) {
                        sum += backend::linearFromByte(whole.RGB[(sy * ws + sx) * 3 + k]);
                    }
                }
                // Pushed row by row with three components per pixel, the order in which the test
                // walks `Linear` and `RGB`.
                means.push_back(sum / static_cast<double>((y1 - y0) * (x1 - x0)));
            }
        }
    }
    return means;
}

TEST(AreaSampling, EachPixelIsTheLinearMeanOfItsWholeFootprint) {
    testpics::TempDir dir;
    struct row {
        const char* name;
        std::uint32_t width, height;
        int orientation;  // 0: PNG; else a JPEG with this EXIF orientation
        PictureSize raster;
    };
    // Rasters are given for the upright picture. Orientations 6 and 7 swap the sides, so 41 by 29
    // becomes 29 by 41 and the raster is taller than wide.
    const row rows[] = {
        {"png reduced unevenly", 37, 23, 0, {10, 6}},
        {"png enlarged", 7, 5, 0, {16, 11}},
        {"png own size", 9, 4, 0, {9, 4}},
        {"jpeg upright", 41, 29, 1, {9, 7}},
        {"jpeg turned 180", 41, 29, 3, {9, 7}},
        {"jpeg turned 90", 41, 29, 6, {8, 11}},
        {"jpeg transposed and mirrored", 41, 29, 7, {8, 11}},
        // Footprints of a photo's size, whose pixels are summed in runs.
        {"jpeg large footprints", 333, 171, 1, {10, 5}},
        {"jpeg large footprints mirrored", 333, 171, 2, {10, 5}},
        {"jpeg large footprints turned 90", 333, 171, 6, {5, 10}},
        {"jpeg read by two decoders at once", 2001, 1203, 1, {40, 24}},
    };
    for (const auto& r : rows) {
        const std::string path = dir.file(std::string(r.name) + (r.orientation ? ".jpg" : ".png"));
        if (r.orientation == 0) {
            testpics::writeAsymmetricPNG(path, r.width, r.height);
        } else {
            testpics::JpegSpec pic{.Width = r.width, .Height = r.height};
            pic.Samples = testpics::asymmetricRGB(r.width, r.height);
            pic.Orientation = r.orientation;
            testpics::writeJPEG(path, pic);
        }
        // Returning the size unchanged keeps one sample per source pixel, so the reference has
        // lost nothing before it is averaged.
        const auto whole = testpics::decodeWith(path, [](PictureSize s) { return s; });
        const auto area = decodeArea(path, r.raster);
        ASSERT_TRUE(whole && area) << r.name;
        ASSERT_EQ(area->Width, r.raster.Width);
        ASSERT_EQ(area->Linear.size(),
                  static_cast<std::size_t>(r.raster.Width * r.raster.Height * 3));
        const auto expected = footprintMeans(*whole, r.raster);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The linear value has a tolerance for rounding in the sums; the byte must match
            // exactly.
            ASSERT_NEAR(area->Linear[i], expected[i], 1e-5) << r.name << " sample " << i;
            ASSERT_EQ(area->RGB[i], backend::byteFromLinear(expected[i])) << r.name << " " << i;
        }
    }
}

TEST(AreaSampling, ACheckerboardGivesTheMixNotOneOfItsColours) {
    testpics::TempDir dir;
    testpics::PngImage pic{.Width = 40, .Height = 40, .Kind = testpics::PngKind::RGBA};
    for (std::uint32_t y = 0; y < 40; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            const std::uint16_t v = (x + y) % 2 ? 255 : 0;
            pic.Samples.insert(pic.Samples.end(), {v, v, v, 255});
        }
    }
    testpics::writePNG(dir.file("checker.png"), pic);
    // Each footprint is 4 by 4, with eight black and eight white pixels, so the linear mean is
    // 0.5. Picking a single pixel would give 0 or 255.
    const auto area = decodeArea(dir.file("checker.png"), {10, 10});
    ASSERT_TRUE(area);
    for (std::size_t i = 0; i < area->RGB.size(); ++i) {
        EXPECT_NEAR(area->Linear[i], 0.5, 1e-6);
        EXPECT_EQ(area->RGB[i], 188);  // half the light, not 128 and not black or white
    }
    // Half-transparent white counts as it is composited onto black: (128, 128, 128) each.
    pic.Samples.clear();
    for (std::uint32_t i = 0; i < 40 * 40; ++i) {
        pic.Samples.insert(pic.Samples.end(), {255, 255, 255, 128});
    }
    testpics::writePNG(dir.file("veil.png"), pic);
    const auto veil = decodeArea(dir.file("veil.png"), {10, 10});
    ASSERT_TRUE(veil);
    // Compositing works on byte values, 255 * 128 / 255 = 128; done in linear light it would give
    // about 188.
    EXPECT_EQ(veil->RGB[0], 128);
    EXPECT_NEAR(veil->Linear[0], backend::linearFromByte(128), 1e-6);
}

}  // namespace
