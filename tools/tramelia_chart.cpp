// tramelia-chart: the chart engine on the command line, for batch work and for measuring.
//
//   tramelia-chart convert [--width N] [--colors N] [CHART OPTIONS] PHOTO   the chart's JSON
//   tramelia-chart export [--width N] [--colors N] [--cell N] [CHART OPTIONS] PHOTO OUT.jpg
//   chart options: --threads basic|full, --match rgb|perceptual, --cleanup
//
// Exit status: 0 done, 1 the engine refused (its message on stderr), 2 the command line is wrong.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/processor.hpp"

namespace {

constexpr const char* usageText =
    "Usage:\n"
    "  tramelia-chart convert [--width N] [--colors N] [CHART OPTIONS] PHOTO\n"
    "  tramelia-chart export [--width N] [--colors N] [--cell N] [CHART OPTIONS] PHOTO OUT.jpg\n"
    "\n"
    "Turns a PNG or JPEG photo into a cross-stitch chart in 40 DMC thread colours.\n"
    "  convert   writes the chart as JSON to standard output\n"
    "  export    saves the chart as a printable JPEG with a counting grid\n"
    "\n"
    "Options:\n"
    "  --width N    stitches per row (default 80); the rows follow the photo's proportions\n"
    "  --colors N   most thread colours the chart may use; 0 or less for no limit (default 24)\n"
    "  --cell N     side of a stitch's square in pixels, export only (default 20; below 5 is 20)\n"
    "\n"
    "Chart options (the defaults make the basic chart):\n"
    "  --threads basic|full     the basic 40 threads, or the full DMC range (default basic)\n"
    "  --match rgb|perceptual   the colour under each stitch's centre by RGB distance, or the\n"
    "                           average of its whole footprint by CIEDE2000 (default rgb)\n"
    "  --cleanup                absorb isolated stitches and merge threads of few stitches\n"
    "  --help       this text\n";

struct options {
    std::string Command;
    std::int64_t Width = 80;
    std::int64_t Colors = 24;
    std::int64_t Cell = 20;
    backend::ChartOptions Chart;
    std::vector<std::string> Files;
};

std::optional<std::int64_t> parseNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "tramelia-chart: %s\n%s", message.c_str(), usageText);
    return 2;
}

int engineError(const backend::Error& error) {
    std::fprintf(stderr, "tramelia-chart: %s\n", error.Message.c_str());
    return 1;
}

int convert(const options& opts) {
    const auto chart =
        backend::ProcessImageWith(opts.Files[0], opts.Width, opts.Colors, opts.Chart);
    if (!chart) {
        return engineError(chart.error());
    }
    std::string json = backend::ChartJSON(*chart);
    json.push_back('\n');
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tramelia-chart: write to standard output failed\n");
        return 1;
    }
    return 0;
}

int exportChart(const options& opts) {
    const auto chart =
        backend::ProcessImageWith(opts.Files[0], opts.Width, opts.Colors, opts.Chart);
    if (!chart) {
        return engineError(chart.error());
    }
    const std::int64_t cell = opts.Cell < 5 ? 20 : opts.Cell;
    if (const auto saved = backend::SaveToJPG(opts.Files[1], *chart, cell); !saved) {
        return engineError(saved.error());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (const auto arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
    }
    if (args.empty()) {
        return usageError("no command given");
    }
    options opts;
    opts.Command = args[0];
    if (opts.Command != "convert" && opts.Command != "export") {
        return usageError("unknown command \"" + opts.Command + "\"");
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::int64_t* target = nullptr;
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            if (name == "--cleanup") {
                if (value) {
                    return usageError("--cleanup takes no value");
                }
                opts.Chart.Cleanup = true;
                continue;
            }
            if (name == "--threads" || name == "--match") {
                if (!value) {
                    if (i + 1 >= args.size()) {
                        return usageError(std::string(name) + " needs a value");
                    }
                    value = args[++i];
                }
                if (name == "--threads" && (*value == "basic" || *value == "full")) {
                    opts.Chart.Threads =
                        *value == "full" ? backend::ThreadRange::Full : backend::ThreadRange::Basic;
                } else if (name == "--match" && (*value == "rgb" || *value == "perceptual")) {
                    opts.Chart.Match = *value == "perceptual" ? backend::Matching::Perceptual
                                                              : backend::Matching::RGB;
                } else {
                    return usageError(
                        std::string(name) + " must be " +
                        (name == "--threads" ? "basic or full" : "rgb or perceptual") + ", not \"" +
                        std::string(*value) + "\"");
                }
                continue;
            }
            if (name == "--width") {
                target = &opts.Width;
            } else if (name == "--colors") {
                target = &opts.Colors;
            } else if (name == "--cell" && opts.Command == "export") {
                target = &opts.Cell;
            } else {
                return usageError("unknown option " + std::string(name));
            }
            if (!value) {
                if (i + 1 >= args.size()) {
                    return usageError(std::string(name) + " needs a number");
                }
                value = args[++i];
            }
            const auto number = parseNumber(*value);
            if (!number) {
                return usageError(std::string(name) + " needs a whole number, not \"" +
                                  std::string(*value) + "\"");
            }
            *target = *number;
        } else {
            opts.Files.emplace_back(arg);
        }
    }
    const std::size_t wanted = opts.Command == "convert" ? 1 : 2;
    if (opts.Files.size() != wanted) {
        return usageError(opts.Command == "convert" ? "convert needs one PHOTO"
                                                    : "export needs a PHOTO and an OUT.jpg");
    }
    return opts.Command == "convert" ? convert(opts) : exportChart(opts);
}
