// The chart file at its largest: a 1000 x 1000 chart (a million stitches) written and read back,
// then the same chart with 200,000 backstitches and 100,000 part stitches, each beside libxml2's
// own command-line parser reading the same file. Run by hand:
//   build/bench/chart/chart_file_bench
// Prints the best of three runs of each and the peak memory of the process that wrote and read
// it; the targets are read <= 2x xmllint, write <= 2x xmllint's parse, peak memory <= 150 MB for
// the full crosses alone and <= 200 MB with the other kinds.
#include <sys/resource.h>
#include <sys/wait.h>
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

// Outlines across the chart in backstitch, a quarter of them on the half-stitch grid, and part
// stitches of every shape scattered over it, as a large pattern with its outlines drawn has them.
void addKinds(backend::ChartDocument& chart, std::size_t lines, std::size_t parts) {
    std::mt19937 random(9);
    const auto side = static_cast<int>(chart.Width);
    chart.Lines.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        const double x = static_cast<double>(random() % (side - 1));
        const double y = static_cast<double>(random() % (side - 1));
        const double half = i % 4 == 0 ? 0.5 : 1.0;
        chart.Lines.push_back({{x, y},
                               {x + half * static_cast<double>(random() % 2),
                                y + (i % 2 == 0 ? half : 0.0) + (i % 3 == 0 ? 0.5 : 0.0)},
                               static_cast<std::int32_t>(random() % 60),
                               backend::LineKind::Backstitch});
        if (chart.Lines.back().From == chart.Lines.back().To) {
            chart.Lines.back().To.X += 1;
        }
    }
    chart.Parts.reserve(parts);
    for (std::size_t i = 0; i < parts; ++i) {
        chart.Parts.push_back(
            {static_cast<std::int32_t>(random() % side), static_cast<std::int32_t>(random() % side),
             static_cast<backend::PartShape>(random() % 5),
             static_cast<backend::Corner>(random() % 4), static_cast<std::int32_t>(random() % 60)});
    }
}

struct figures {
    double Write = 0, Read = 0, Lint = 0, PeakMB = 0, FileMB = 0;
    bool Failed = false;
};

// Writes, reads back and lints the chart, in a process of its own so that its peak memory is its
// own. Runs in the child; the parent reads the figures from `fd`.
figures measure(const backend::ChartDocument& chart, const std::string& path) {
    figures f;
    f.Write = bestOfThree([&] { f.Failed |= !backend::SaveOXS(path, chart, {}); });
    f.Read = bestOfThree([&] {
        const auto document = backend::ReadOXS(path);
        f.Failed |= !document || document->Cells.size() != chart.Cells.size() ||
                    document->Lines.size() != chart.Lines.size() ||
                    document->Parts.size() != chart.Parts.size();
    });
    const std::string command = "xmllint --noout '" + path + "'";
    f.Lint = bestOfThree([&] { f.Failed |= std::system(command.c_str()) != 0; });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    f.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    f.FileMB = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
    return f;
}

figures inChild(std::size_t lines, std::size_t parts, const std::string& path) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {0, 0, 0, 0, 0, true};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        backend::ChartDocument chart = largeChart();
        addKinds(chart, lines, parts);
        const figures f = measure(chart, path);
        const bool sent = ::write(pipeFds[1], &f, sizeof f) == sizeof f;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    figures f;
    const bool read = child > 0 && ::read(pipeFds[0], &f, sizeof f) == sizeof f;
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    if (!read || status != 0) {
        f.Failed = true;
    }
    return f;
}

void print(const char* name, const figures& f, double peakTarget) {
    std::printf("%s\n", name);
    std::printf("  file           %.1f MB\n", f.FileMB);
    std::printf("  xmllint parse  %.3f s\n", f.Lint);
    std::printf("  read           %.3f s  (%.2fx xmllint, target <= 2)\n", f.Read, f.Read / f.Lint);
    std::printf("  write          %.3f s  (%.2fx xmllint, target <= 2)\n", f.Write,
                f.Write / f.Lint);
    std::printf("  peak memory    %.0f MB  (target <= %.0f)\n", f.PeakMB, peakTarget);
}

}  // namespace

int main() {
    char folderName[] = "/tmp/tramelia-chart-bench.XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folderName);
    const std::string path = (folder / "large.oxs").string();
    const figures full = inChild(0, 0, path);
    const figures kinds = inChild(200'000, 100'000, path);
    std::filesystem::remove_all(folder);
    if (full.Failed || kinds.Failed) {
        std::fprintf(stderr, "chart_file_bench: a write, read or xmllint run failed\n");
        return 1;
    }
    print("1000 x 1000 full stitches", full, 150);
    print("1000 x 1000 full stitches, 200,000 backstitches, 100,000 part stitches", kinds, 200);
    return 0;
}
