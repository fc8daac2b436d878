// Pictures for the benchmarks, made at bench time so nothing large is committed:
//
//   bench-pictures photo W H OUT.jpg OUT.png|- [SEED]  a photo-like picture, as JPEG and PNG
//   bench-pictures colours W H OUT.jpg                  waves of every hue, most threads used
//   bench-pictures palette OUT.png                      the 40 thread colours, one pixel each
//   bench-pictures canvas PHOTO WIDTH CELL OUT.ppm      the exported chart's raster, for cjpeg
//   bench-pictures errors PHOTO...                      mean colour error per stitch, both orders
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canvas_rows.hpp"
#include "colour/colors.hpp"
#include "core/fileio.hpp"
#include "decode/decode.hpp"
#include "export/canvas.hpp"
#include "export/text_chart.hpp"
#include "photo.hpp"
#include "reduce.hpp"
#include "stitch_error.hpp"

namespace {

// Ends the process with status 1, so a caller can use its result straight after the check. Being
// [[noreturn]], it needs no return or else branch behind it.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "bench-pictures: %s\n", message.c_str());
    std::exit(1);
}

// Converts the photo with a limit of 24 colours, then paints and writes the canvas one pixel row
// at a time, so the whole raster is not held here.
void makeCanvas(const char* photo, std::int64_t width, std::int64_t cell, const char* out) {
    const auto chart = backend::ProcessImage(photo, width, 24);
    if (!chart)
        die(chart.error().Message);
    const auto cells = backend::cellsOf(backend::drawnDocumentOf(*chart));
    // Stitches become pixels here. The header and the loop share these extents, so the data is h
    // rows of w * 3 bytes, as the header declares.
    const std::int64_t w = backend::canvasExtent(chart->Width, cell);
    const std::int64_t h = backend::canvasExtent(chart->Height, cell);
    std::FILE* file = std::fopen(out, "wb");
    if (!file)
        die("cannot create the canvas file");
    // A binary PPM header: width, height and the largest sample value, then one newline, after
    // which the raw RGB bytes must follow directly.
    std::fprintf(file, "P6\n%lld %lld\n255\n", static_cast<long long>(w),
                 static_cast<long long>(h));
    std::vector<std::uint8_t> row(w * 3);
    for (std::int64_t y = 0; y < h; ++y) {
        testpics::paintRow(cells, y, cell, row);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}

// The mean colour error per stitch when a chart keeps `limit` colours by either order.
void reportErrors(const char* photo) {
    backend::FilePtr file(std::fopen(photo, "rb"));
    if (!file)
        die(std::string("cannot open ") + photo);
    // The callback gets the source size and answers with the chart size: 200 stitches wide, the
    // height in proportion and cut to a whole number. A 3000 x 2000 photo gives 200 * 0.667 = 133
    // rows.
    auto picture = backend::decodeSampled(file.get(), [](backend::PictureSize source) {
        const double ratio = static_cast<double>(source.Height) / static_cast<double>(source.Width);
        return backend::PictureSize{200, static_cast<std::int64_t>(200 * ratio)};
    });
    if (!picture)
        die(picture.error().Message);
    // One palette index per stitch, in the order of the RGB triples: stitch i has its colour at
    // bytes 3 * i to 3 * i + 2.
    std::vector<std::uint8_t> rows(picture->Width * picture->Height);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint8_t>(backend::nearestPaletteIndex(
            picture->RGB[3 * i], picture->RGB[3 * i + 1], picture->RGB[3 * i + 2]));
    }
    const auto frequency = backend::orderByFrequency(rows);
    std::printf("%s: %lld x %lld stitches, %zu colours used, unreduced error %.2f\n", photo,
                static_cast<long long>(picture->Width), static_cast<long long>(picture->Height),
                frequency.size(), testpics::meanStitchError(picture->RGB, rows));
    for (const std::size_t limit : {2, 3, 4, 8, 12, 16, 24}) {
        // A limit that reaches the number of colours used reduces nothing, and the limits ascend,
        // so the rest can be skipped too. With 12 colours used, 2, 3, 4 and 8 are tried. This also
        // keeps order.begin() + limit inside the frequency list.
        if (limit >= frequency.size())
            break;
        // Works on a copy of rows, so each set of colours is judged from the same unreduced chart.
        // It reads just the first `limit` entries, so order may be longer but not shorter.
        auto errorOf = [&](const std::vector<int>& order) {
            auto moved = rows;
            backend::moveToKept(picture->RGB, moved,
                                std::vector<int>(order.begin(), order.begin() + limit));
            return testpics::meanStitchError(picture->RGB, moved);
        };
        const double kept = errorOf(backend::chooseKept(picture->RGB, rows, limit));
        const double frequent = errorOf(frequency);
        std::printf("  %2zu colours: kept %6.2f   most-frequent-first %6.2f   %-6s", limit, kept,
                    frequent, kept < frequent ? "lower" : (kept == frequent ? "same" : "WORSE"));
        // For two and three colours every choice can be tried: the best there is.
        if (limit <= 3) {
            // Starting from the kept order's own error means the printed best can't be higher than
            // it.
            double best = kept;
            const std::size_t used = frequency.size();
            // Taking a < b < c visits each set of colours once, whatever its order. With 10
            // colours used that is 45 pairs or 120 triples; larger limits would grow too quickly
            // to try.
            for (std::size_t a = 0; a < used; ++a) {
                for (std::size_t b = a + 1; b < used; ++b) {
                    // A pair is already a full choice for limit 2, so the third loop is skipped.
                    if (limit == 2) {
                        best = std::min(best, errorOf({frequency[a], frequency[b]}));
                        continue;
                    }
                    for (std::size_t c = b + 1; c < used; ++c) {
                        best = std::min(best, errorOf({frequency[a], frequency[b], frequency[c]}));
                    }
                }
            }
            std::printf("   best possible %6.2f", best);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // With no argument the mode is empty, matches no branch and ends at the usage text.
    const std::string mode = argc > 1 ? argv[1] : "";
    // argc counts the program name and the mode as well, so W, H and two paths make 6, and a seed
    // makes 7.
    if (mode == "photo" && (argc == 6 || argc == 7)) {
        // A dash becomes a null path, which makePhoto takes as no PNG wanted.
        const char* png = std::strcmp(argv[5], "-") == 0 ? nullptr : argv[5];
        benchpics::makePhoto(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], png,
                             argc == 7 ? std::atoi(argv[6]) : 0);
    } else if (mode == "colours" && argc == 5) {
        benchpics::makeColourField(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    } else if (mode == "palette" && argc == 3) {
        benchpics::makePalette(argv[2]);
    } else if (mode == "canvas" && argc == 6) {
        makeCanvas(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), argv[5]);
    } else if (mode == "errors" && argc >= 3) {
        // Photos are reported in turn; one that fails ends the run through die, after the reports
        // before it.
        for (int i = 2; i < argc; ++i)
            reportErrors(argv[i]);
    } else {
        std::fprintf(
            stderr,
            "usage: bench-pictures photo W H OUT.jpg OUT.png|- [SEED] | colours W H OUT.jpg |"
            " palette OUT.png | canvas PHOTO WIDTH CELL OUT.ppm | errors PHOTO...\n");
        // Status 2 marks a wrong command line, apart from the 1 that die gives.
        return 2;
    }
    return 0;
}
