// The shipped page in the real window, timed step by step as a stitcher uses it: opening a photo,
// width 10 -> 200 on a many-coloured photo (200x200 and 200x300 charts), a zoom change on the big
// chart, 200 -> 10, and a drag of the width slider over a 200-wide chart. Each step is set beside
// the same squares built with plain DOM calls in the same window, in the same run.
//
// The page is the built bundle the program embeds (/frontend/dist), served unchanged; only its
// document gets one more script, the probe (page/page_probe.js), which drives the page's own
// controls and reports through the bound object Probe. App is the real one, with the real engine;
// its open dialog is scripted. Run with bench/window/page_bench.sh (Xvfb + openbox).
//
// Then a chart file of 1000 x 1000 stitches: from the open dialog's answer to the chart on
// screen, the web process's memory beside the empty page's, a zoom step and scrolling frames, each
// beside a plain canvas drawing the same squares in the same window.
//
// Then a chart file of 500 x 500 stitches with 50,000 backstitch segments beside the same chart
// without them, opened in turns: from the open dialog's answer to the chart on screen, and a zoom
// step, each chart's against the other's.
//
// With PAGE_BENCH_PROBE=edit the probe is page/edit_probe.js instead: the editing tools on a
// 200 x 300 chart whose top half is one thread (a pencil drag, a fill of 30,000 stitches and its
// undo, the memory after 200 fills), against plain DOM in the same window.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "core/chart_document.hpp"
#include "export/oxs.hpp"
#include "shell/page_service.hpp"
#include "shell/window.hpp"

namespace {

constexpr std::string_view pageRoot = "/frontend/dist";

// Many colours, and neighbouring stitches that differ: hue across, lightness down, and a
// brightness jitter per 4-pixel block (one stitch at width 200 of an 800-pixel photo).
// The first `plainRows` rows are one plain colour instead (a chart's area of one thread).
void writeManyColouredPNG(const std::string& path, std::uint32_t w, std::uint32_t h, unsigned seed,
                          std::uint32_t plainRows = 0) {
    testpics::PngImage pic;
    pic.Width = w;
    pic.Height = h;
    pic.Kind = testpics::PngKind::RGB;
    pic.Samples.resize(std::size_t(w) * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t block = (x / 4) * 2654435761u ^ (y / 4 + seed) * 40503u;
            block ^= block >> 13;
            double hue = std::fmod(double(x) / w * 6.0 + seed + (block & 7) * 0.08, 6.0);
            double light = 0.2 + 0.6 * double(y) / h + ((block >> 3) & 3) * 0.05;
            double c = (1 - std::fabs(2 * light - 1)) * 0.9;
            double m = light - c / 2;
            double xPart = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
            double rgb[3] = {0, 0, 0};
            int sector = int(hue);
            const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1},
                                     {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
            rgb[order[sector][0]] = c;
            rgb[order[sector][1]] = xPart;
            std::size_t i = (std::size_t(y) * w + x) * 3;
            if (y < plainRows) {
                pic.Samples[i] = 40;
                pic.Samples[i + 1] = 90;
                pic.Samples[i + 2] = 170;
                continue;
            }
            for (int k = 0; k < 3; ++k)
                pic.Samples[i + k] =
                    std::uint16_t(std::lround(std::clamp(rgb[k] + m, 0.0, 1.0) * 255));
        }
    }
    testpics::writePNG(path, pic);
}

// The memory, in KiB, of the web processes this program started (their parent chain leads
// here): resident and swapped out, so that a busy machine taking pages away changes nothing.
long webProcessMemory() {
    namespace fs = std::filesystem;
    auto parentOf = [](long pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        auto close = stat.rfind(')');
        if (close == std::string::npos)
            return 0L;
        char state = 0;
        long parent = 0;
        std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent);
        return parent;
    };
    const long self = ::getpid();
    long total = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string command((std::istreambuf_iterator<char>(cmdline)), {});
        if (command.find("WebKitWebProcess") == std::string::npos)
            continue;
        long pid = std::stol(name);
        while (pid > 1 && pid != self)
            pid = parentOf(pid);
        if (pid != self)
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:") || line.starts_with("VmSwap:"))
                total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return total;
}

std::string envOr(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

// Ends the bench with a message when the page goes quiet: no first word within a minute (the
// page did not load, or the window refused it), or none for five minutes after that (every step
// logs, and the probe gives up on a wait after two). Any thread.
class Watchdog {
  public:
    Watchdog() {
        std::thread([this] { watch(); }).detach();
    }
    void heard(const std::string& what) {
        std::lock_guard lock(mutex);
        last = what;
        at = std::chrono::steady_clock::now();
    }

  private:
    void watch() {
        using namespace std::chrono;
        for (;;) {
            std::this_thread::sleep_for(seconds(1));
            std::lock_guard lock(mutex);
            auto quiet = steady_clock::now() - at;
            if (last.empty() && quiet > minutes(1)) {
                std::fprintf(
                    stderr,
                    "page bench: the page did not start within a minute (no call from "
                    "its probe; see the window's log above, e.g. \"navigation refused\")\n");
                std::_Exit(1);
            }
            if (!last.empty() && quiet > minutes(5)) {
                std::fprintf(stderr, "page bench: no word from the page for 5 minutes; last: %s\n",
                             last.c_str());
                std::_Exit(1);
            }
        }
    }
    std::mutex mutex;
    std::string last;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

// The open dialog's answers, queued by the probe before it presses the open button.
class QueuedDialogs final : public shell::FileDialogs {
  public:
    void push(std::string path) {
        std::lock_guard lock(mutex);
        answer = std::move(path);
    }
    shell::DialogResult openFile(const shell::DialogOptions&) override {
        std::lock_guard lock(mutex);
        return std::exchange(answer, std::string());
    }
    shell::DialogResult saveFile(const shell::DialogOptions&) override { return std::string(); }

  private:
    std::mutex mutex;
    std::string answer;
};

// A file of the built page: the embedded one, or with PAGE_BENCH_DIST=<folder> one from a page
// built there (npm run build -- --outDir <folder>), for trying a change without relinking.
std::optional<std::string> distFile(const std::string& path) {
    const char* folder = std::getenv("PAGE_BENCH_DIST");
    if (!folder)
        return shell::embeddedFile(std::string(pageRoot) + path);
    std::ifstream in(std::string(folder) + path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page files the window serves and shows: the real ones, with the probe added after the
// page's own module script. They sit under the program's page root, so the window takes the
// document as its own page (navigation and bridge alike) exactly as it takes the program's.
std::optional<std::string> pageFile(const std::string& resourcePath) {
    if (!resourcePath.starts_with(pageRoot))
        return std::nullopt;
    std::string path = resourcePath.substr(pageRoot.size());
    if (path == "/probe-kit.js") {
        return shell::embeddedFile("/bench/window/page/probe_kit.js");
    }
    if (path == "/page-probe.js") {
        return shell::embeddedFile(envOr("PAGE_BENCH_PROBE", "") == "edit"
                                       ? "/bench/window/page/edit_probe.js"
                                       : "/bench/window/page/page_probe.js");
    }
    auto body = distFile(path);
    if (body && path == "/index.html") {
        auto at = body->find("</body>");
        body->insert(at == std::string::npos ? body->size() : at,
                     "<script type=\"module\" src=\"/page-probe.js\"></script>\n");
    }
    return body;
}

// A chart file of `side` x `side` stitches as another program's would be: 24 threads in patches
// and bands with a jitter, so that neighbouring stitches often differ, and a plain field of one
// thread over its top left quarter.
// With `lines`, that many backstitch segments of one stitch, across, down or diagonal, in two
// threads, spread over the whole chart.
std::string writeLargeChartFile(const std::string& path, std::int32_t side,
                                std::int32_t lines = 0) {
    backend::ChartDocument document;
    document.Width = side;
    document.Height = side;
    document.Title = "large";
    for (int i = 0; i < 24; ++i) {
        backend::Thread floss;
        floss.Code = std::to_string(100 + i);
        floss.Name = "Thread " + std::to_string(i);
        floss.R = std::uint8_t(40 + (i * 53) % 200);
        floss.G = std::uint8_t(30 + (i * 97) % 210);
        floss.B = std::uint8_t(20 + (i * 31) % 220);
        document.Palette.push_back({floss, std::nullopt});
    }
    document.Cells.resize(std::size_t(side) * side);
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            std::uint32_t h = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
            h ^= h >> 15;
            const bool field = x < side / 2 && y < side / 2;
            document.Cells[std::size_t(y) * side + x] =
                field ? 0 : std::int32_t((x / 9 + (y / 7) * 3 + (h & 3)) % 23 + 1);
        }
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (std::int32_t i = 0; i < lines; ++i) {
        const double x = next() % std::uint32_t(side);
        const double y = next() % std::uint32_t(side);
        const std::uint32_t way = next() % 3;
        backend::StitchLine line;
        line.From = {x, y};
        line.To = {std::min<double>(side, x + (way != 1)), std::min<double>(side, y + (way != 0))};
        if (line.To.X == line.From.X && line.To.Y == line.From.Y)
            line.To = {x == 0 ? 1.0 : x - 1, y};
        line.Entry = std::int32_t(1 + next() % 2);
        document.Lines.push_back(line);
    }
    const std::vector<std::string> symbols(document.Palette.size());
    if (auto saved = backend::SaveOXS(path, document, symbols); !saved) {
        std::fprintf(stderr, "page bench: %s\n", saved.error().Message.c_str());
        std::_Exit(1);
    }
    return path;
}

}  // namespace

int main() {
    using nlohmann::json;
    testpics::TempDir dir;
    std::string squareA = dir.file("square-a.png");
    std::string squareB = dir.file("square-b.png");
    std::string tall = dir.file("tall.png");
    writeManyColouredPNG(squareA, 800, 800, 0);
    writeManyColouredPNG(squareB, 800, 800, 3);
    writeManyColouredPNG(tall, 800, 1200, 1);
    std::string halfPlain = dir.file("half-plain.png");
    writeManyColouredPNG(halfPlain, 800, 1200, 2, 600);
    const std::string large = writeLargeChartFile(dir.file("large.oxs"), 1000);
    const std::string plain500 = writeLargeChartFile(dir.file("plain-500.oxs"), 500);
    const std::string outlined500 = writeLargeChartFile(dir.file("outlined-500.oxs"), 500, 50000);

    std::printf("page bench: the shipped page in the real window; load average at start %.2f\n",
                loadAverage());
    std::fflush(stdout);
    Watchdog watchdog;

    auto dialogs = std::make_shared<QueuedDialogs>();
    App app;
    std::string report;
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 watchdog.heard("the page started");
                                 return json{
                                     {"squareA", squareA},
                                     {"squareB", squareB},
                                     {"tall", tall},
                                     {"halfPlain", halfPlain},
                                     {"large", large},
                                     {"plain500", plain500},
                                     {"outlined500", outlined500},
                                     {"shots", std::getenv("SHOTS") != nullptr},
                                     // Extra style rules, for finding what costs.
                                     {"css", envOr("PAGE_BENCH_CSS", "")},
                                     // Some of the steps only, also for finding what costs.
                                     {"steps", envOr("PAGE_BENCH_STEPS",
                                                     "open,square,tall,drag,large,outlined")},
                                     {"rounds", std::atoi(envOr("ROUNDS", "5").c_str())}}
                                     .dump();
                             }),
         shell::bindMethod<std::string>("QueueOpen",
                                        [&](std::string path) -> shell::CallResult {
                                            watchdog.heard("open " + path);
                                            dialogs->push(std::move(path));
                                            return std::string("null");
                                        }),
         shell::bindMethod<>(
             "WebMemory",
             [&]() -> shell::CallResult { return std::to_string(webProcessMemory()); }),
         shell::bindMethod<std::string>("Log",
                                        [&](std::string line) -> shell::CallResult {
                                            watchdog.heard(line);
                                            std::printf("  %s\n", line.c_str());
                                            std::fflush(stdout);
                                            return std::string("null");
                                        }),
         // Screenshots for looking at the page (only with SHOTS=<folder>): the pointer goes to
         // (x, y) on the screen first, or out of the way when x is negative.
         shell::bindMethod<std::string, std::int64_t, std::int64_t>(
             "Shoot",
             [&](std::string name, std::int64_t x, std::int64_t y) -> shell::CallResult {
                 const char* shots = std::getenv("SHOTS");
                 if (!shots)
                     return std::string("null");
                 std::string move =
                     x >= 0 ? "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)
                            : std::string("xdotool mousemove 2 500");
                 std::string command = move + " && sleep 0.6 && import -window root '" +
                                       std::string(shots) + "/" + name + ".png'";
                 if (std::system(command.c_str()) != 0)
                     std::fprintf(stderr, "page bench: %s failed\n", command.c_str());
                 return std::string("null");
             }),
         shell::bindMethod<std::string>("Report", [&](std::string text) -> shell::CallResult {
             watchdog.heard("the report");
             report = std::move(text);
             shell::quitWindow();
             return std::string("null");
         })}};

    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.StartState = shell::WindowState::Maximised;
    settings.BackgroundColour = {27, 38, 54, 1};
    settings.Pages = {std::string(pageRoot), imageRequest, pageFile};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    shell::Outside outside;
    outside.Dialogs = dialogs;
    auto ran = shell::runWindow(settings, outside);
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().Message.c_str());
        return 1;
    }
    auto result = json::parse(report, nullptr, false);
    if (!result.is_object() || !result.contains("lines")) {
        std::fprintf(stderr, "page bench failed: %s\n", report.c_str());
        std::_Exit(1);
    }
    for (const auto& line : result["lines"])
        std::printf("%s\n", line.get<std::string>().c_str());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("load average at the end %.2f (%u cores: above %u the figures carry other work)\n",
                loadAverage(), cores, cores);
    std::fflush(stdout);
    std::_Exit(0);
}
