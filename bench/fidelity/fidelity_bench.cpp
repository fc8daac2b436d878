// How faithful a chart is to the photo: for each stitch, the CIEDE2000 difference between its
// thread and the photo's own average colour under the stitch (its whole footprint, in linear
// light), averaged over the chart; the share of isolated stitches (none of the eight neighbours
// holds the same thread), the confetti a stitcher has to change thread for; and what the chart
// asks her to buy and stitch: its entries (threads and blends), the distinct threads to buy
// (each blend's two threads counted once among them), the share of blended stitches, and how far
// apart (CIEDE2000) the two threads of its blends lie.
//
//   fidelity_bench PHOTO...
//
// Prints, per width (80, 150), colour limit (none, 24) and way of making the chart, one line per
// photo and the mean over the photos; then the targets beside the figures they apply to. A
// blend's stitch is weighed by the colour its two strands mix to.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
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

// One way of making the chart. Name is printed and also forms the last part of the keys under
// which main stores and looks up results.
struct way {
    const char* Name;
    ChartOptions Options;
};

// The target lines in main rebuild these names, partly by appending " + clean-up" or " + blends",
// so a renamed entry must be changed there too or table.at throws. In the options, the third value
// switches the clean-up and the fourth the blends. The first entry's default options send it down
// a separate branch of measure.
const way ways[] = {
    {"basic", {}},
    {"basic perceptual", {ThreadRange::Basic, Matching::Perceptual, false}},
    {"full perceptual", {ThreadRange::Full, Matching::Perceptual, false}},
    {"full perceptual + clean-up", {ThreadRange::Full, Matching::Perceptual, true}},
    {"full perceptual + blends", {ThreadRange::Full, Matching::Perceptual, false, true}},
    {"full perceptual + blends + clean-up", {ThreadRange::Full, Matching::Perceptual, true, true}},
};

// The figures of one chart, or their means over the photos. Shares run from 0 to 1 and become
// percentages when printed. The zero defaults matter, because main adds into a fresh object.
struct figures {
    double MeanDifference = 0;
    double IsolatedShare = 0;
    // Counts are doubles so that a mean over photos can hold a fraction.
    double Entries = 0;
    double Threads = 0;       // distinct threads to buy
    double BlendedShare = 0;  // of the stitches
    double MeanPair = 0;      // mean over the blends used of their threads' difference
    double MaxPair = 0;       // the largest of them
};

// Drops the leading character and reads the rest as one hexadecimal number, then shifts out each
// byte: "#1A2B3C" gives 26, 43 and 60. A text with no hexadecimal digits after the first character
// makes stoul throw.
backend::Lab labOfHex(const std::string& hex) {
    const auto value = std::stoul(hex.substr(1), nullptr, 16);
    return backend::labFromRGB(value >> 16 & 0xff, value >> 8 & 0xff, value & 0xff);
}

// Decodes the reference, makes the chart, then derives the entry figures and the difference per
// stitch. On success every field of out is overwritten; on failure the reason goes to stderr, out
// is left as it was and the result is false.
bool measure(const std::string& photo, std::int64_t width, std::int64_t limit,
             const ChartOptions& options, figures& out) {
    // Decoded at the chart's own width, so that stitch i of the chart and sample i of the
    // reference cover the same place. Area sampling is asked for here whatever options the chart
    // uses.
    const auto reference = backend::decodeForChart(photo, width, backend::Sampling::Area);
    if (!reference) {
        std::fprintf(stderr, "%s: %s\n", photo.c_str(), reference.error().Message.c_str());
        return false;
    }
    // The stitches' colours and the entry each takes (an entry: a thread or a blend).
    std::vector<backend::Lab> colours;
    // Parallel to colours, one element per stitch, row after row.
    std::vector<backend::threadIndex> rows;
    std::int64_t chartWidth = 0;
    // Stays null for the default options, which is how the code below knows that there are no
    // strands to look up. The shared pointer keeps the matcher alive after the chart goes out of
    // scope.
    std::shared_ptr<const backend::threadMatcher> matcher;  // the candidates of rows, if any
    if (options == ChartOptions{}) {
        const auto chart = backend::ProcessImageWith(photo, width, limit, options);
        if (!chart) {
            std::fprintf(stderr, "%s: %s\n", photo.c_str(), chart.error().Message.c_str());
            return false;
        }
        // Numbers the distinct texts in the order they first appear: texts A, B, A give 0, 1, 0.
        // The size is read before the insertion, so the first text gets 0, and a repeated text
        // keeps the number it has.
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
        // For a blend the matcher's colour is that of the mixed strands, so the comparison below
        // treats threads and blends alike.
        for (const backend::threadIndex k : chart->Rows) {
            const backend::rgb8 c = chart->Matcher->color(k);
            colours.push_back(backend::labFromRGB(c.R, c.G, c.B));
        }
        rows = chart->Rows;
        chartWidth = chart->Width;
        matcher = chart->Matcher;
    }
    // The set leaves each entry once, however many stitches use it.
    std::set<backend::threadIndex> entries(rows.begin(), rows.end());
    out.Entries = static_cast<double>(entries.size());
    // Without a matcher each entry counts as one thread; with one, the count is replaced below.
    out.Threads = out.Entries;
    out.BlendedShare = out.MeanPair = out.MaxPair = 0;
    if (matcher) {
        const backend::threadMatcher& m = *matcher;
        std::set<std::size_t> threads;
        std::size_t blends = 0;
        for (const backend::threadIndex k : entries) {
            // Both strands go into a set, so a thread shared between entries is counted once:
            // blends 5 + 9 and 5 + 12 are two entries but three threads.
            const backend::strandPair pair = m.strands(k);
            threads.insert(pair.First);
            threads.insert(pair.Second);
            if (pair.blend()) {
                auto labOf = [&](std::size_t row) {
                    const backend::DMCColor& t = m.thread(row);
                    return backend::labFromRGB(t.R, t.G, t.B);
                };
                // Each blend used weighs the same in the mean, whether it covers one stitch or a
                // thousand.
                const double apart = backend::ciede2000(labOf(pair.First), labOf(pair.Second));
                out.MeanPair += apart;
                out.MaxPair = std::max(out.MaxPair, apart);
                ++blends;
            }
        }
        out.Threads = static_cast<double>(threads.size());
        // A chart without blends keeps 0 here instead of dividing by zero.
        out.MeanPair = blends ? out.MeanPair / static_cast<double>(blends) : 0;
        std::size_t blended = 0;
        for (const backend::threadIndex k : rows) {
            // Counted over stitches, not entries, so a blend used widely raises the share more.
            // The bool adds 0 or 1.
            blended += m.strands(k).blend();
        }
        out.BlendedShare = static_cast<double>(blended) / static_cast<double>(rows.size());
    }
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Three floats per stitch, already in linear light, which is why labFromLinear is used and
        // not labFromRGB. Nothing checks the index, so chart and reference must have the same
        // number of stitches.
        const float* linear = &reference->Linear[3 * i];
        sum +=
            backend::ciede2000(colours[i], backend::labFromLinear(linear[0], linear[1], linear[2]));
    }
    out.MeanDifference = sum / static_cast<double>(rows.size());
    // The rows are one flat list; the width tells isolatedStitches where each row ends and so
    // which stitches are neighbours.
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
    std::printf("%-6s %-5s %-36s %-14s %7s %8s %7s %7s %8s %6s %6s\n", "width", "limit", "chart",
                "photo", "dE00", "isolated", "entries", "threads", "blended", "pair", "max");
    // Both maps share keys such as "80/24/basic": width, limit, name. The first holds the means,
    // the second the figures per photo in the order of photos, so the same index means the same
    // photo under every key.
    std::map<std::string, figures> table;
    std::map<std::string, std::vector<figures>> perPhoto;
    // Column widths match the heading above. A limit other than 0 is printed as the fixed text
    // "24", so a new limit in the loops needs a change here.
    auto print = [](std::int64_t width, std::int64_t limit, const char* name,
                    const std::string& photo, const figures& f) {
        std::printf("%-6lld %-5s %-36s %-14s %7.2f %7.1f%% %7.0f %7.0f %7.1f%% %6.1f %6.1f\n",
                    static_cast<long long>(width), limit ? "24" : "none", name, photo.c_str(),
                    f.MeanDifference, 100 * f.IsolatedShare, f.Entries, f.Threads,
                    100 * f.BlendedShare, f.MeanPair, f.MaxPair);
    };
    // Two widths, two limits and six ways make 24 charts for each photo.
    for (const std::int64_t width : {80, 150}) {
        for (const std::int64_t limit : {0, 24}) {
            for (const way& w : ways) {
                const std::string key =
                    std::to_string(width) + "/" + std::to_string(limit) + "/" + w.Name;
                figures mean;
                for (const auto& photo : photos) {
                    figures one;
                    // One failed photo ends the run, as a mean without it would not compare with
                    // the others.
                    if (!measure(photo, width, limit, w.Options, one)) {
                        return 1;
                    }
                    // The folder is cut off and the name held to the column's 14 characters.
                    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the name is
                    // taken from its start.
                    const auto slash = photo.rfind('/');
                    print(width, limit, w.Name, photo.substr(slash + 1, 14), one);
                    // Each photo adds its n-th part, so the mean is complete after the last one. A
                    // photo with no blends puts 0 into the pair mean, while MaxPair takes the
                    // largest value instead of a mean.
                    const double n = static_cast<double>(photos.size());
                    mean.MeanDifference += one.MeanDifference / n;
                    mean.IsolatedShare += one.IsolatedShare / n;
                    mean.Entries += one.Entries / n;
                    mean.Threads += one.Threads / n;
                    mean.BlendedShare += one.BlendedShare / n;
                    mean.MeanPair += one.MeanPair / n;
                    mean.MaxPair = std::max(mean.MaxPair, one.MaxPair);
                    perPhoto[key].push_back(one);
                }
                print(width, limit, w.Name, "(mean)", mean);
                // Shows each finished group at once even when the output goes to a pipe or file.
                std::fflush(stdout);
                table[key] = mean;
            }
        }
    }
    // Throws for an unknown key, so a misspelt name stops the program instead of yielding zeros.
    auto at = [&](const char* key) { return table.at(key); };
    const double full80 = at("80/0/full perceptual").MeanDifference;
    // A ratio of the two means: 3.0 against 6.0 prints as 50%, and lower is better.
    const double share24 =
        at("80/24/full perceptual").MeanDifference / at("80/24/basic").MeanDifference;
    std::printf("\ntargets (width 80):\n");
    std::printf("  full perceptual, no limit: %.2f (target <= 4.5)\n", full80);
    std::printf("  full perceptual / basic at 24 colours: %.0f%% (target <= 60%%)\n",
                100 * share24);
    // The limits are texts because they go straight into the keys.
    for (const char* limit : {"0", "24"}) {
        const std::string base = std::string("80/") + limit + "/full perceptual";
        // The rise in the mean is their ratio less one: 4.0 becoming 4.2 prints as 5.0%.
        const figures plain = table.at(base), clean = table.at(base + " + clean-up");
        std::printf(
            "  clean-up, limit %s: isolated %.1f%% -> %.1f%% (target: half or less), "
            "mean +%.1f%% (target <= 10%%)\n",
            limit[0] == '0' ? "none" : "24", 100 * plain.IsolatedShare, 100 * clean.IsolatedShare,
            100 * (clean.MeanDifference / plain.MeanDifference - 1));
    }
    std::printf("\ntargets with blends:\n");
    // The largest value of one field over the photos, with the field passed as a member pointer.
    // These targets are upper bounds for every chart, which a mean could hide.
    auto most = [&](const std::string& key, double figures::*field) {
        double m = 0;
        for (const figures& f : perPhoto.at(key)) {
            m = std::max(m, f.*field);
        }
        return m;
    };
    for (const char* w : {"80", "150"}) {
        const std::string plain = std::string(w) + "/24/full perceptual";
        const std::string blended = plain + " + blends";
        int higher = 0;
        for (std::size_t i = 0; i < photos.size(); ++i) {
            // Compares the same photo under both keys and counts those the blends made worse. Both
            // keys must exist by now, since operator[] would add an empty vector for a missing
            // one.
            higher += perPhoto[blended][i].MeanDifference > perPhoto[plain][i].MeanDifference;
        }
        std::printf(
            "  24 threads, width %s: %.2f with blends, %.2f without: %.1f%% nearer (target >= "
            "10%%); farther on %d of %zu photos (target 0); %.1f%% of stitches blended\n",
            w, at(blended.c_str()).MeanDifference, at(plain.c_str()).MeanDifference,
            100 * (1 - at(blended.c_str()).MeanDifference / at(plain.c_str()).MeanDifference),
            higher, photos.size(), 100 * at(blended.c_str()).BlendedShare);
        // The empty text keeps the plain blends key; the other extends it to the name of the
        // cleaned-up way.
        for (const char* extra : {"", " + clean-up"}) {
            const std::string key = blended + extra;
            std::printf(
                "    blends%s: threads to buy at most %.0f (target <= 24), entries at most "
                "%.0f\n",
                extra, most(key, &figures::Threads), most(key, &figures::Entries));
        }
    }
    double farthest = 0;
    // Finds the blended ways by name, with and without clean-up, at both widths and both limits:
    // eight keys in all.
    for (const auto& [key, all] : perPhoto) {
        if (key.find("blends") != std::string::npos) {
            farthest = std::max(farthest, most(key, &figures::MaxPair));
        }
    }
    std::printf("  blends' two threads at most %.1f apart on every chart (target <= 20)\n",
                farthest);
    // The same comparison without a colour limit. The target for entries is printed for width 80
    // alone, picked by the first digit.
    for (const char* w : {"80", "150"}) {
        const std::string plain = std::string(w) + "/0/full perceptual";
        const std::string blended = plain + " + blends";
        std::printf(
            "  no limit, width %s: %.2f with blends, %.2f without; entries at most %.0f%s, "
            "threads to buy at most %.0f (%.0f without blends)\n",
            w, at(blended.c_str()).MeanDifference, at(plain.c_str()).MeanDifference,
            most(blended, &figures::Entries), w[0] == '8' ? " (target <= 400)" : "",
            most(blended, &figures::Threads), most(plain, &figures::Threads));
    }
    // Missed targets are printed but do not change the status; a failed photo gives 1 and a
    // missing argument 2.
    return 0;
}
