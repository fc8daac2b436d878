// The chart file at its largest: a 1000 x 1000 chart (a million stitches) written and read back,
// then the same chart with 200,000 backstitches and 100,000 part stitches, each beside libxml2's
// own command-line parser reading the same file. Run by hand:
//   build/bench/chart/chart_file_bench
// Prints the best of three runs of each and the peak memory of the process that wrote and read
// it; the targets are read <= 2x xmllint, write <= 2x xmllint's parse, peak memory <= 150 MB for
// the full crosses alone and <= 200 MB with the other kinds.
// Before them, the worst inputs the chart limits answer (a FIFO named .oxs, page documents
// of 2048 x 2048 and of 1000 x 1000, kept sections past the file size, a palette past the entry
// limit, a file refused at its last element, one of 16 million tiny kept elements, the largest
// file read), each in a process of its own: its time and peak memory beside the targets (1 s,
// 300 MB).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "colour/dmc_full.hpp"
#include "core/chart_document.hpp"
#include "core/chart_limits.hpp"
#include "export/document_json.hpp"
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

// Runs `work` in a child process and prints its wall time and peak memory; `work` answers
// whether it was refused (or read) as it should be.
template <class Work>
void worstCase(const char* what, Work work) {
    std::fflush(stdout);
    const auto start = clock_type::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::_Exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    std::printf("  %-58s %7.3f s %6.0f MB%s\n", what, seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (not as expected)");
}

// Runs `work` in a child process and waits for it: files made for a worst case are made there,
// so that this process stays small for the next child.
template <class Work>
void inChild(Work work) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool refusedWith(const backend::Status& status, const std::string& start) {
    return !status && status.error().Message.starts_with(start);
}

void worstCases(const std::filesystem::path& folder) {
    std::printf("worst cases (each in its own process; targets <= 1 s, <= 300 MB):\n");
    const std::string fifo = (folder / "f.oxs").string();
    ::mkfifo(fifo.c_str(), 0600);
    worstCase("a FIFO named .oxs, read", [&] {
        const auto read = backend::ReadOXS(fifo);
        return !read && read.error().Message.ends_with("not a regular file");
    });
    worstCase("a page document of 2048 x 2048, parsed and checked", [] {
        std::string text = R"({"Width":2048,"Height":2048,"Palette":[],"Cells":[)";
        for (int i = 0; i < 2048 * 2048; ++i) {
            text += i == 0 ? "-1" : ",-1";
        }
        text += "]}";
        const auto value = nlohmann::json::parse(text);
        const auto document = backend::ReadDocumentJSON(value);
        return !document && document.error().Message.starts_with("chart: Width must be");
    });
    worstCase("a page document of 1000 x 1000, parsed, checked and saved", [&] {
        std::string text = R"({"Width":1000,"Height":1000,"Palette":[)";
        for (int i = 0; i < 60; ++i) {
            text += std::string(i == 0 ? "" : ",") + R"({"ID":")" + std::to_string(100 + i) +
                    R"(","Name":"Thread","R":1,"G":2,"B":)" + std::to_string(i) + "}";
        }
        text += R"(],"Cells":[)";
        for (int i = 0; i < 1000 * 1000; ++i) {
            text += (i == 0 ? "" : ",") + std::to_string(i % 61 - 1);
        }
        text += "]}";
        const auto value = nlohmann::json::parse(text);
        text = {};
        const auto document = backend::ReadDocumentJSON(value);
        return document && backend::SaveOXS((folder / "page.oxs").string(), *document);
    });
    worstCase("a page document with 4 kept sections of 30 MB", [] {
        nlohmann::json value = {{"Width", 1},
                                {"Height", 1},
                                {"Palette", nlohmann::json::array()},
                                {"Cells", {-1}},
                                {"Kept", nlohmann::json::array()}};
        const char* names[] = {"partstitches", "backstitches", "ornaments_inc_knots_and_beads",
                               "commentboxes"};
        const std::string xml(30'000'000, ' ');
        for (const char* name : names) {
            value["Kept"].push_back({{"Section", name}, {"Count", 1}, {"XML", "<a/>" + xml}});
        }
        const auto document = backend::ReadDocumentJSON(value);
        return !document && document.error().Message.starts_with("chart: the kept sections hold");
    });
    worstCase("a palette of 16,546 entries, checked before it is written", [&] {
        backend::ChartDocument chart;
        chart.Width = chart.Height = 200;
        chart.Palette.assign(16'546, {{"DMC", "310", "Black", 0, 0, 0}, std::nullopt});
        chart.Cells.assign(200 * 200, 0);
        const std::string out = (folder / "many.oxs").string();
        return refusedWith(backend::SaveOXS(out, chart, {}),
                           "chart: a chart has at most 1000 palette entries") &&
               !std::filesystem::exists(out);
    });
    const std::string lastElement = (folder / "last.oxs").string();
    inChild([&] {
        backend::ChartDocument chart = largeChart();
        for (auto& cell : chart.Cells) {
            cell = 0;
        }
        std::string text = backend::OXSText(chart, {});
        // A million comment boxes besides the full stitches, and one more.
        std::string comments = "<commentboxes>";
        for (int i = 0; i <= 1'000'000; ++i) {
            comments += "<commentbox/>";
        }
        comments += "</commentboxes>\n";
        text.insert(text.rfind("</chart>"), comments);
        FILE* out = std::fopen(lastElement.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    });
    worstCase("a 1000 x 1000 file refused at its last element", [&] {
        const auto read = backend::ReadOXS(lastElement);
        return !read && read.error().Message.ends_with("kept elements");
    });
    const std::string tiny = (folder / "tiny.oxs").string();
    inChild([&] {
        std::string text =
            "<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"/>\n<backstitches>";
        while (text.size() < std::size_t{64} * 1024 * 1024 - 64) {
            text += "<b/>";
        }
        text += "</backstitches>\n</chart>\n";
        FILE* out = std::fopen(tiny.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    });
    worstCase("a 64 MB file of 16 million kept elements", [&] {
        const auto read = backend::ReadOXS(tiny);
        return !read && read.error().Message.ends_with("kept elements");
    });
    const std::string largest = (folder / "kept.oxs").string();
    inChild([&] {
        backend::ChartDocument chart;
        chart.Width = chart.Height = 1;
        chart.Cells = {backend::noStitch};
        backend::KeptSection kept{"commentboxes", 60'000, ""};
        const std::string one = "<commentbox text=\"" + std::string(1000, 'c') + "\"/>\n";
        for (int i = 0; i < 60'000; ++i) {
            kept.XML += one;
        }
        chart.Kept = {std::move(kept)};
        (void)backend::SaveOXS(largest, chart, {});
    });
    worstCase("the largest file read: 63 MB of kept elements", [&] {
        const auto read = backend::ReadOXS(largest);
        return read && read->Kept.front().Count == 60'000;
    });
}

}  // namespace

int main() {
    char folderName[] = "/tmp/tramelia-chart-bench.XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folderName);
    const std::string path = (folder / "large.oxs").string();
    // First, while this process is small, so that each child's memory is its own.
    worstCases(folder);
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
