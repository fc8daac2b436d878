// How faithful a chart is to the photo: for each stitch, the CIEDE2000 difference between its
// thread and the photo's own average colour under the stitch (its whole footprint, in linear
// light), averaged over the chart; and the share of isolated stitches (none of the eight
// neighbours holds the same thread), the confetti a stitcher has to change thread for.
//
//   fidelity_bench PHOTO...
//
// Prints one table of means over the photos, per width (80, 150), colour limit (none, 24) and
// way of making the chart, then the targets beside the figures they apply to. A blend's stitch
// is weighed by the colour its two strands mix to.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "chart/cleanup.hpp"
#include "chart_decode.hpp"
#include "colour/lab.hpp"
#include "export/text_chart.hpp"
#include "stitch_chart.hpp"

namespace {

using backend::ChartOptions;
using backend::Matching;
using backend::ThreadRange;

struct way {
    const char* Name;
    ChartOptions Options;
};

const way ways[] = {
    {"basic", {}},
    {"basic perceptual", {ThreadRange::Basic, Matching::Perceptual, false}},
    {"full perceptual", {ThreadRange::Full, Matching::Perceptual, false}},
    {"full perceptual + clean-up", {ThreadRange::Full, Matching::Perceptual, true}},
    {"full perceptual + blends", {ThreadRange::Full, Matching::Perceptual, false, true}},
    {"full perceptual + blends + clean-up", {ThreadRange::Full, Matching::Perceptual, true, true}},
};

struct figures {
    double MeanDifference = 0;
    double IsolatedShare = 0;
};

backend::Lab labOfHex(const std::string& hex) {
    const auto value = std::stoul(hex.substr(1), nullptr, 16);
    return backend::labFromRGB(value >> 16 & 0xff, value >> 8 & 0xff, value & 0xff);
}

bool measure(const std::string& photo, std::int64_t width, std::int64_t limit,
             const ChartOptions& options, figures& out) {
    const auto reference = backend::decodeForChart(photo, width, backend::Sampling::Area);
    if (!reference) {
        std::fprintf(stderr, "%s: %s\n", photo.c_str(), reference.error().Message.c_str());
        return false;
    }
    // The stitches' colours and the entry each takes (an entry: a thread or a blend).
    std::vector<backend::Lab> colours;
    std::vector<backend::threadIndex> rows;
    std::int64_t chartWidth = 0;
    if (options == ChartOptions{}) {
        const auto chart = backend::ProcessImageWith(photo, width, limit, options);
        if (!chart) {
            std::fprintf(stderr, "%s: %s\n", photo.c_str(), chart.error().Message.c_str());
            return false;
        }
        std::map<std::string, backend::threadIndex> ids;
        for (const auto& row : chart->Pixels) {
            for (const auto& hex : row) {
                colours.push_back(labOfHex(hex));
                rows.push_back(ids.try_emplace(hex, static_cast<backend::threadIndex>(ids.size()))
                                   .first->second);
            }
        }
        chartWidth = chart->Width;
    } else {
        const auto chart = backend::stitchChart(photo, width, limit, options);
        if (!chart) {
            std::fprintf(stderr, "%s: %s\n", photo.c_str(), chart.error().Message.c_str());
            return false;
        }
        for (const backend::threadIndex k : chart->Rows) {
            const backend::rgb8 c = chart->Matcher->color(k);
            colours.push_back(backend::labFromRGB(c.R, c.G, c.B));
        }
        rows = chart->Rows;
        chartWidth = chart->Width;
    }
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float* linear = &reference->Linear[3 * i];
        sum +=
            backend::ciede2000(colours[i], backend::labFromLinear(linear[0], linear[1], linear[2]));
    }
    out.MeanDifference = sum / static_cast<double>(rows.size());
    out.IsolatedShare = static_cast<double>(backend::isolatedStitches(rows, chartWidth)) /
                        static_cast<double>(rows.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> photos(argv + 1, argv + argc);
    if (photos.empty()) {
        std::fprintf(stderr, "usage: fidelity_bench PHOTO...\n");
        return 2;
    }
    std::printf(
        "%zu photos; mean CIEDE2000 per stitch against the photo's average under it,\n"
        "and the share of isolated stitches\n\n",
        photos.size());
    std::printf("%-6s %-7s %-36s %10s %10s\n", "width", "limit", "chart", "mean dE00", "isolated");
    std::map<std::string, figures> table;
    std::map<std::string, std::vector<double>> perPhoto;  // mean difference of each photo
    for (const std::int64_t width : {80, 150}) {
        for (const std::int64_t limit : {0, 24}) {
            for (const way& w : ways) {
                figures mean;
                for (const auto& photo : photos) {
                    figures one;
                    if (!measure(photo, width, limit, w.Options, one)) {
                        return 1;
                    }
                    mean.MeanDifference += one.MeanDifference / static_cast<double>(photos.size());
                    perPhoto[std::to_string(width) + "/" + std::to_string(limit) + "/" + w.Name]
                        .push_back(one.MeanDifference);
                    mean.IsolatedShare += one.IsolatedShare / static_cast<double>(photos.size());
                }
                std::printf("%-6lld %-7s %-36s %10.2f %9.1f%%\n", static_cast<long long>(width),
                            limit ? "24" : "none", w.Name, mean.MeanDifference,
                            100 * mean.IsolatedShare);
                std::fflush(stdout);
                table[std::to_string(width) + "/" + std::to_string(limit) + "/" + w.Name] = mean;
            }
        }
    }
    auto at = [&](const char* key) { return table.at(key); };
    const double full80 = at("80/0/full perceptual").MeanDifference;
    const double share24 =
        at("80/24/full perceptual").MeanDifference / at("80/24/basic").MeanDifference;
    std::printf("\ntargets (width 80):\n");
    std::printf("  full perceptual, no limit: %.2f (target <= 4.5)\n", full80);
    std::printf("  full perceptual / basic at 24 colours: %.0f%% (target <= 60%%)\n",
                100 * share24);
    for (const char* limit : {"0", "24"}) {
        const std::string base = std::string("80/") + limit + "/full perceptual";
        const figures plain = table.at(base), clean = table.at(base + " + clean-up");
        std::printf(
            "  clean-up, limit %s: isolated %.1f%% -> %.1f%% (target: half or less), "
            "mean +%.1f%% (target <= 10%%)\n",
            limit[0] == '0' ? "none" : "24", 100 * plain.IsolatedShare, 100 * clean.IsolatedShare,
            100 * (clean.MeanDifference / plain.MeanDifference - 1));
    }
    std::printf("\ntargets with blends:\n");
    for (const char* w : {"80", "150"}) {
        std::printf("  full perceptual + blends, no limit, width %s: %.2f (target <= 2.0)\n", w,
                    at((std::string(w) + "/0/full perceptual + blends").c_str()).MeanDifference);
    }
    for (const char* w : {"80", "150"}) {
        const std::string plain = std::string(w) + "/24/full perceptual";
        const std::string blended = plain + " + blends";
        int higher = 0;
        for (std::size_t i = 0; i < photos.size(); ++i) {
            higher += perPhoto[blended][i] > perPhoto[plain][i];
        }
        std::printf(
            "  24 entries, width %s: %.2f with blends, %.2f without: %.1f%% lower (target >= "
            "10%%); higher on %d of %zu photos (target 0)\n",
            w, at(blended.c_str()).MeanDifference, at(plain.c_str()).MeanDifference,
            100 * (1 - at(blended.c_str()).MeanDifference / at(plain.c_str()).MeanDifference),
            higher, photos.size());
    }
    return 0;
}
