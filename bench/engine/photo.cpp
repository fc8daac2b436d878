/*
 * Draws synthetic pictures from formulas and seeded random numbers, passing each row to libjpeg or
 * libpng as soon as it is computed, so a whole picture is never held here. The photo sums four
 * noise grids per pixel, lets that sum choose and shade sky or ground, paints discs over the
 * result and adds grain; the colour field takes its channels from sine waves instead. The grain
 * engine is carried on from pixel to pixel, so rows must be drawn from the top down for the same
 * arguments to give the same picture again. A file that cannot be opened or an encoder error ends
 * the process.
 */
#include "photo.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "colour/colors.hpp"

namespace benchpics {

namespace {

[[noreturn]] void die(const char* message) {
    std::fprintf(stderr, "bench pictures: %s\n", message);
    std::exit(1);
}

// A square grid of Size * Size random values between 0 and 1, fixed by the seed and read as a
// smooth surface through at().
struct valueNoise {
    int Size;
    std::vector<float> Grid;
    explicit valueNoise(int size, unsigned seed) : Size(size), Grid(size * size) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        for (auto& v : Grid)
            v = unit(random);
    }
    // Blends the four grid values around the point, first along x on both rows, then along y. The
    // weight 3t^2 - 2t^3 is flat at both ends, so no creases show along the grid lines: for x =
    // 2.25, fx is 0.25 and sx is 0.156. Coordinates must not be negative, since the cast rounds
    // towards zero and % would then give a negative index.
    float at(float x, float y) const {
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const float fx = x - x0, fy = y - y0;
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        // Wraps past the edge, so column 64 of a 64-wide grid reads column 0. The photo's highest
        // frequency is 4 * 2.3^3, about 48.7, which stays inside one tile.
        auto g = [&](int i, int j) { return Grid[(j % Size) * Size + (i % Size)]; };
        const float a = g(x0, y0) + (g(x0 + 1, y0) - g(x0, y0)) * sx;
        const float b = g(x0, y0 + 1) + (g(x0 + 1, y0 + 1) - g(x0, y0 + 1)) * sx;
        return a + (b - a) * sy;
    }
};

struct face {
    float X, Y, R;
};

// Fills one row, which must already hold 3 * width bytes; noise must point to four grids, one for
// each octave. Takes one grain value per pixel from the caller's engine.
void photoRow(int width, int height, int y, const valueNoise* noise, const std::vector<face>& faces,
              std::mt19937& grain, std::vector<std::uint8_t>& row) {
    std::uniform_int_distribution<int> jitter(-6, 6);
    const float v = static_cast<float>(y) / height;
    for (int x = 0; x < width; ++x) {
        const float u = static_cast<float>(x) / width;
        // The octave weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so n stays between 0
        // and 0.9375.
        float n = 0, amplitude = 0.5f, frequency = 4;
        for (int octave = 0; octave < 4; ++octave) {
            n += amplitude * noise[octave].at(u * frequency, v * frequency);
            amplitude *= 0.5f;
            frequency *= 2.3f;
        }
        float r, g, b;
        // The noise makes the horizon uneven, between 35% and about 44% of the height: where n is
        // 0.5, a picture 1000 rows high changes from sky to ground at row 400.
        if (v < 0.35f + 0.1f * n) {  // sky
            r = 90 + 120 * v + 60 * n;
            g = 140 + 100 * v + 40 * n;
            b = 220 - 40 * v + 20 * n;
        } else {  // fields and trees
            r = 60 + 120 * n * n + 40 * u;
            g = 90 + 110 * n;
            b = 30 + 50 * n * v;
        }
        // Where discs overlap, the later face in the list wins. Reusing n shades the skin with the
        // same noise as the ground.
        for (const auto& f : faces) {
            const float dx = x - f.X, dy = y - f.Y;
            const float d2 = dx * dx + dy * dy;
            if (d2 < f.R * f.R) {
                r = 224 - 20 * n, g = 185 - 25 * n, b = 150 - 20 * n;
                // Eyes sit 0.35 R to either side and 0.2 R above the centre, as y grows downwards,
                // with a radius of 0.1 R: for R = 50 that is 17.5 and 10 pixels away, 5 in radius.
                for (const float side : {-0.35f, 0.35f}) {
                    const float ex = dx - side * f.R, ey = dy + 0.2f * f.R;
                    if (ex * ex + ey * ey < 0.01f * f.R * f.R) {
                        r = 30, g = 60, b = 150;
                    }
                }
            }
        }
        // One value shifts all three channels, so the grain changes brightness and hardly the hue.
        // Clamping comes before the cast because converting a float outside the byte's range is
        // undefined.
        const int j = jitter(grain);
        row[3 * x] = static_cast<std::uint8_t>(std::clamp(r + j, 0.f, 255.f));
        row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + j, 0.f, 255.f));
        row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(b + j, 0.f, 255.f));
    }
}

// Streams rows into a quality-90 JPEG and an RGB PNG at once.
}  // namespace

void makePhoto(int width, int height, const char* jpegPath, const char* pngPath, unsigned seed) {
    // Four consecutive seeds per picture keep the grids of neighbouring seeds apart: seed 0 uses 1
    // to 4, seed 1 uses 5 to 8.
    const valueNoise noise[4] = {valueNoise(64, seed * 4 + 1), valueNoise(64, seed * 4 + 2),
                                 valueNoise(64, seed * 4 + 3), valueNoise(64, seed * 4 + 4)};
    std::vector<face> faces;
    std::mt19937 placement(9 + seed);
    for (int i = 0; i < 6; ++i) {
        // Braced lists are evaluated left to right, so the draws are x, y, radius in that order
        // for each face. Centres start at 45% of the height, just below the lowest possible
        // horizon.
        faces.push_back({std::uniform_real_distribution<float>(0.1f, 0.9f)(placement) * width,
                         std::uniform_real_distribution<float>(0.45f, 0.9f)(placement) * height,
                         width * std::uniform_real_distribution<float>(0.04f, 0.09f)(placement)});
    }
    // A null path goes to /dev/null, so both encoders can be set up the same way whichever files
    // are wanted.
    std::FILE* jpegFile = jpegPath ? std::fopen(jpegPath, "wb") : std::fopen("/dev/null", "wb");
    std::FILE* pngFile = pngPath ? std::fopen(pngPath, "wb") : std::fopen("/dev/null", "wb");
    if (!jpegFile || !pngFile)
        die("cannot create the photo files");
    // A picture only wanted as JPEG skips the slow PNG compression.
    const bool wantPng = pngPath != nullptr;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one prints a message and exits.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, jpegFile);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; they also reset the quality, so
    // that is set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here with a non-zero result.
    // die() does not return, so no half-written state is used after the jump.
    if (setjmp(png_jmpbuf(png)))
        die("PNG encoder failed");
    png_init_io(png, pngFile);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    // The grain seed does not depend on the picture's seed, so pictures of equal size share the
    // same grain.
    std::mt19937 grain(5);
    std::vector<std::uint8_t> row(width * 3);
    for (int y = 0; y < height; ++y) {
        photoRow(width, height, y, noise, faces, grain, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
        if (wantPng)
            png_write_row(png, row.data());
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Must be skipped along with the rows: libpng treats ending an image that has no pixel data as
    // an error.
    if (wantPng)
        png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(jpegFile);
    std::fclose(pngFile);
}

// Same libjpeg call order as in makePhoto, but the path is opened as given and must not be null.
void makeColourField(int width, int height, const char* jpegPath) {
    std::FILE* file = std::fopen(jpegPath, "wb");
    if (!file)
        die("cannot create the colour field");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::mt19937 grain(17);
    std::uniform_int_distribution<int> jitter(-10, 10);
    std::vector<std::uint8_t> row(width * 3);
    for (int y = 0; y < height; ++y) {
        const double v = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            // Each channel follows its own wave in a different direction, so the channels drift
            // apart and many mixtures of them appear.
            const double wave[3] = {std::sin(7 * u + 3 * v), std::sin(5 * v - 4 * u + 1),
                                    std::sin(9 * u * v + 2)};
            for (int c = 0; c < 3; ++c) {
                // The sum runs from 128 - 120 - 10 = -2 to 128 + 120 + 10 = 258, so the clamp is
                // needed before narrowing to a byte. Grain is drawn per channel here, so it shifts
                // the hue as well.
                row[3 * x + c] = static_cast<std::uint8_t>(
                    std::clamp(128 + static_cast<int>(120 * wave[c]) + jitter(grain), 0, 255));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

void makePalette(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        die("cannot create the palette file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        die("PNG encoder failed");
    png_init_io(png, file);
    png_set_IHDR(png, info, backend::paletteSize, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row;
    // The header declares paletteSize pixels and png_write_row reads three bytes for each, so
    // dmcPalette must hold at least that many threads.
    for (const auto& t : backend::dmcPalette)
        row.insert(row.end(), {t.R, t.G, t.B});
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace benchpics
