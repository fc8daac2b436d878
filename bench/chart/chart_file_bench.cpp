// The chart file at its largest: a 1000 x 1000 chart (a million stitches) written and read back,
// beside libxml2's own command-line parser reading the same file. Run by hand:
//   build/bench/chart/chart_file_bench
// Prints the best of three runs of each and the peak memory of this process; the targets are
// read <= 2x xmllint, write <= 2x xmllint's parse, peak memory <= 150 MB.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "colour/dmc_full.hpp"
#include "core/chart_document.hpp"
#include "export/oxs.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

// Patches of a few stitches in 60 threads with scattered bare cells, as a photo's chart with some
// clean-up looks: the file has the size of a real chart's.
backend::ChartDocument largeChart() {
    backend::ChartDocument chart;
    chart.Width = backend::maxChartSide;
    chart.Height = backend::maxChartSide;
    chart.Title = "A million stitches";
    for (std::size_t i = 0; i < 60; ++i) {
        const auto& thread = backend::dmcFullPalette[i * 7];
        chart.Palette.push_back({{"DMC", std::string(thread.ID), std::string(thread.Name), thread.R,
                                  thread.G, thread.B},
                                 std::nullopt});
    }
    std::mt19937 random(5);
    chart.Cells.resize(static_cast<std::size_t>(chart.Width * chart.Height));
    std::int32_t current = 0;
    for (auto& cell : chart.Cells) {
        if (random() % 4 == 0) {
            current = static_cast<std::int32_t>(random() % 60);
        }
        cell = random() % 50 == 0 ? backend::noStitch : current;
    }
    return chart;
}

template <class Work>
double bestOfThree(Work work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = clock_type::now();
        work();
        best = std::min(best, std::chrono::duration<double>(clock_type::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    char folderName[] = "/tmp/tramelia-chart-bench.XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folderName);
    const std::string path = (folder / "large.oxs").string();
    bool failed = false;
    double write = 0, read = 0, lint = 0;
    {
        const backend::ChartDocument chart = largeChart();
        write = bestOfThree([&] { failed |= !backend::SaveOXS(path, chart, {}); });
    }
    read = bestOfThree([&] {
        const auto document = backend::ReadOXS(path);
        failed |= !document || document->Cells.size() != 1'000'000;
    });
    const std::string command = "xmllint --noout '" + path + "'";
    lint = bestOfThree([&] { failed |= std::system(command.c_str()) != 0; });

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const auto bytes = std::filesystem::file_size(path);
    std::filesystem::remove_all(folder);
    if (failed) {
        std::fprintf(stderr, "chart_file_bench: a write, read or xmllint run failed\n");
        return 1;
    }
    std::printf("file           %.1f MB, 1000 x 1000 stitches\n", bytes / 1e6);
    std::printf("xmllint parse  %.3f s\n", lint);
    std::printf("read           %.3f s  (%.2fx xmllint, target <= 2)\n", read, read / lint);
    std::printf("write          %.3f s  (%.2fx xmllint, target <= 2)\n", write, write / lint);
    std::printf("peak memory    %.0f MB  (target <= 150)\n", peakMB);
    return 0;
}
