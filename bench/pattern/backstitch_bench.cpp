// The PDF of a 200 x 300 chart of 40 threads with 10,000 backstitch segments beside the same
// chart without them, in one run: best of three writes of each, their sizes and the ratio
// beside the target (at most 1.3 times the chart without lines).
//
//   pattern_backstitch_bench [OUT_FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "colour/colors.hpp"
#include "core/chart_document.hpp"
#include "pattern/pattern.hpp"

namespace {

// The cells are the same for both values of withLines, so the two charts differ only in Lines.
backend::ChartDocument chart(bool withLines) {
    backend::ChartDocument d;
    d.Width = 200;
    d.Height = 300;
    d.Title = "Backstitch bench";
    for (std::size_t k = 0; k < 40; ++k) {
        const auto& c = backend::dmcPalette[k];
        d.Palette.push_back(
            {{"DMC", std::string(c.ID), std::string(c.Name), static_cast<std::uint8_t>(c.R),
              static_cast<std::uint8_t>(c.G), static_cast<std::uint8_t>(c.B)},
             std::nullopt});
    }
    // Cells go in row by row. At r = 5, c = 14 the value is (2 + 1 + 70 % 3) % 40 = 4; the sum
    // reaches 89 at most before the remainder keeps it within the 40 palette entries.
    for (std::int64_t r = 0; r < d.Height; ++r) {
        for (std::int64_t c = 0; c < d.Width; ++c)
            d.Cells.push_back(static_cast<std::int32_t>((c / 7 + r / 5 + (r * c) % 3) % 40));
    }
    if (withLines) {
        // Outlines as a designer draws them: runs of segments between half-stitch points.
        std::mt19937 random(11);
        // These values are replaced on the first pass, since 0 % 40 is 0.
        double x = 100, y = 150;
        for (int i = 0; i < 10000; ++i) {
            // A new run starts every 40 segments, 250 runs in all, at a half-stitch point.
            if (i % 40 == 0) {
                x = static_cast<double>(random() % 399) / 2;
                y = static_cast<double>(random() % 599) / 2;
            }
            // Each axis moves by -0.5, 0 or 0.5, and the clamp keeps the end on the chart.
            const double nx =
                std::clamp(x + static_cast<double>(random() % 3) / 2 - 0.5, 0.0, 200.0);
            const double ny =
                std::clamp(y + static_cast<double>(random() % 3) / 2 - 0.5, 0.0, 300.0);
            // A step of no length is drawn again; --i cancels the loop's ++i, so exactly 10,000
            // segments are stored.
            if (nx == x && ny == y) {
                --i;
                continue;
            }
            // One run keeps one entry from 0 to 7: segments 360 to 399 are run 9, which gives 1.
            d.Lines.push_back({{x, y}, {nx, ny}, static_cast<std::int32_t>(i / 40 % 8)});
            x = nx;
            y = ny;
        }
    }
    return d;
}

// Returns seconds, or -1 as soon as one write fails.
double bestOfThree(const std::string& path, const backend::ChartDocument& d) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!pattern::SaveDocumentPattern(path, d, {})) {
            std::fprintf(stderr, "the pattern failed\n");
            return -1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string plainPdf = (folder / "bench-plain.pdf").string();
    const std::string linesPdf = (folder / "bench-lines.pdf").string();
    // Both charts are built before any timing, so only the writes are measured.
    const auto plainChart = chart(false);
    const auto linesChart = chart(true);
    const double plain = bestOfThree(plainPdf, plainChart);
    const double lines = bestOfThree(linesPdf, linesChart);
    std::printf("200 x 300, 40 threads, without lines:      %.3f s, %ju bytes\n", plain,
                static_cast<std::uintmax_t>(std::filesystem::file_size(plainPdf)));
    std::printf("200 x 300, 40 threads, 10,000 backstitches: %.3f s, %ju bytes\n", lines,
                static_cast<std::uintmax_t>(std::filesystem::file_size(linesPdf)));
    // The ratio compares the best times, not the file sizes: 0.26 s against 0.20 s prints 1.30.
    std::printf("ratio %.2f (target at most 1.30)\n", lines / plain);
    return 0;
}
