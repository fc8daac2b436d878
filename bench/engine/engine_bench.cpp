// In-process figures for the chart engine's hot paths. Run by hand:
//   build/bench/engine/engine_bench
// The pictures are made once, at first use, in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "chart/document.hpp"
#include "colour/colors.hpp"
#include "core/fileio.hpp"
#include "decode/decode.hpp"
#include "export/chart_json.hpp"
#include "export/export.hpp"
#include "export/text_chart.hpp"
#include "photo.hpp"
#include "reduce.hpp"

namespace {

struct benchFiles {
    std::filesystem::path Folder;
    std::string Jpeg, Png, Out;
    benchFiles() {
        char pattern[] = "/tmp/tramelia-bench.XXXXXX";
        Folder = ::mkdtemp(pattern);
        Jpeg = (Folder / "photo.jpg").string();
        Png = (Folder / "photo.png").string();
        Out = (Folder / "chart.jpg").string();
        benchpics::makePhoto(2000, 3000, Jpeg.c_str(), Png.c_str());
    }
    ~benchFiles() { std::filesystem::remove_all(Folder); }
};

const benchFiles& files() {
    static const benchFiles instance;
    return instance;
}

void BM_FindNearestDMC(benchmark::State& state) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> colors(3 * 4096);
    for (auto& c : colors)
        c = static_cast<std::uint8_t>(random());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend::FindNearestDMC(colors[i], colors[i + 1], colors[i + 2]));
        i = (i + 3) % colors.size();
    }
}
BENCHMARK(BM_FindNearestDMC);

// Args: width in stitches, colour limit, 0 for the JPEG or 1 for the PNG (6 megapixels).
void BM_ProcessImage(benchmark::State& state) {
    files();
    const auto& path = state.range(2) == 0 ? files().Jpeg : files().Png;
    for (auto _ : state) {
        auto chart = backend::ProcessImage(path, state.range(0), state.range(1));
        if (!chart)
            state.SkipWithError(chart.error().Message.c_str());
        benchmark::DoNotOptimize(chart);
    }
}
BENCHMARK(BM_ProcessImage)
    ->Args({80, 24, 0})
    ->Args({200, 0, 0})
    ->Args({200, 8, 0})
    ->Args({200, 24, 0})
    ->Args({200, 24, 1})
    ->Unit(benchmark::kMillisecond);

// The default path: the basic chart of the 6-megapixel JPEG as the document the page holds, at
// width 1000 (1500 rows). Arg: width.
void BM_MakeChart(benchmark::State& state) {
    files();
    for (auto _ : state) {
        auto document =
            backend::MakeChart(files().Jpeg, state.range(0), 24, backend::ChartOptions{});
        if (!document)
            state.SkipWithError(document.error().Message.c_str());
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_MakeChart)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The route the document used to take, beside it: the chart written as a text per stitch, then
// every text looked up again to give the document's indices.
void BM_MakeChartThroughTexts(benchmark::State& state) {
    files();
    for (auto _ : state) {
        auto document =
            backend::MakeChart(files().Jpeg, state.range(0), 24, backend::ChartOptions{});
        if (!document) {
            state.SkipWithError(document.error().Message.c_str());
            break;
        }
        const backend::ProcessedImage chart = backend::imageOf(*document);
        std::unordered_map<std::string_view, std::int32_t> byHex;
        for (const auto& color : chart.DMCList)
            byHex.emplace(color.Hex, static_cast<std::int32_t>(byHex.size()));
        std::vector<std::int32_t> cells;
        cells.reserve(static_cast<std::size_t>(chart.Width * chart.Height));
        for (const auto& row : chart.Pixels) {
            for (const auto& text : row) {
                const auto found = byHex.find(text);
                cells.push_back(found == byHex.end() ? backend::noStitch : found->second);
            }
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_MakeChartThroughTexts)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The stitches of a width-200 chart of the JPEG: sampled colours and their nearest threads.
struct sampledChart {
    std::vector<std::uint8_t> RGB, Rows;
};

sampledChart sampledOf(std::int64_t width) {
    backend::FilePtr file(std::fopen(files().Jpeg.c_str(), "rb"));
    auto picture = backend::decodeSampled(file.get(), [&](backend::PictureSize source) {
        const double ratio = static_cast<double>(source.Height) / static_cast<double>(source.Width);
        return backend::PictureSize{width, static_cast<std::int64_t>(width * ratio)};
    });
    if (!picture)
        std::abort();
    sampledChart chart{picture->RGB, std::vector<std::uint8_t>(picture->RGB.size() / 3)};
    for (std::size_t i = 0; i < chart.Rows.size(); ++i) {
        chart.Rows[i] = static_cast<std::uint8_t>(backend::nearestPaletteIndex(
            chart.RGB[3 * i], chart.RGB[3 * i + 1], chart.RGB[3 * i + 2]));
    }
    return chart;
}

// The decoding and sampling alone, for the share of the rest of a conversion.
void BM_DecodeSampled(benchmark::State& state) {
    files();  // made before the clock runs
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampledOf(state.range(0)));
    }
}
BENCHMARK(BM_DecodeSampled)->Arg(200)->Unit(benchmark::kMillisecond);

// Args: width in stitches, colours kept.
void BM_ChooseKept(benchmark::State& state) {
    const auto chart = sampledOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend::chooseKept(chart.RGB, chart.Rows, state.range(1)));
    }
}
BENCHMARK(BM_ChooseKept)
    ->Args({200, 2})
    ->Args({200, 8})
    ->Args({200, 12})
    ->Unit(benchmark::kMillisecond);

backend::ProcessedImage chartOf(std::int64_t width) {
    auto chart = backend::ProcessImage(files().Jpeg, width, 24);
    if (!chart)
        std::abort();
    return *chart;
}

void BM_ChartJSON(benchmark::State& state) {
    const auto chart = chartOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend::ChartJSON(chart));
    }
    state.SetItemsProcessed(state.iterations() * chart.Width * chart.Height);
}
BENCHMARK(BM_ChartJSON)->Arg(80)->Arg(200)->Unit(benchmark::kMicrosecond);

// Args: width in stitches, cell size.
void BM_SaveToJPG(benchmark::State& state) {
    const auto chart = chartOf(state.range(0));
    for (auto _ : state) {
        auto saved = backend::SaveToJPG(files().Out, chart, state.range(1));
        if (!saved)
            state.SkipWithError(saved.error().Message.c_str());
    }
}
BENCHMARK(BM_SaveToJPG)->Args({80, 43})->Args({200, 24})->Unit(benchmark::kMillisecond);

// A 24-megapixel camera photo (6000 x 4000), made once on first use.
struct largeFiles {
    std::filesystem::path Folder;
    std::string Jpeg, Png;
    largeFiles() {
        char pattern[] = "/tmp/tramelia-bench.XXXXXX";
        Folder = ::mkdtemp(pattern);
        Jpeg = (Folder / "large.jpg").string();
        Png = (Folder / "large.png").string();
        benchpics::makePhoto(6000, 4000, Jpeg.c_str(), Png.c_str());
    }
    ~largeFiles() { std::filesystem::remove_all(Folder); }
};

const largeFiles& large() {
    static const largeFiles instance;
    return instance;
}

// The 6-megapixel PNG decoded and sampled at width 200: 0 a stitch's centre (each sampled pixel
// placed through the row reader), 1 its footprint's mean.
void BM_DecodePNG(benchmark::State& state) {
    files();
    const auto sampling = state.range(0) == 0 ? backend::Sampling::Centre : backend::Sampling::Area;
    for (auto _ : state) {
        backend::FilePtr file(std::fopen(files().Png.c_str(), "rb"));
        auto picture = backend::decodeSampled(
            file.get(),
            [](backend::PictureSize source) {
                return backend::PictureSize{200, 200 * source.Height / source.Width};
            },
            sampling);
        if (!picture)
            state.SkipWithError(picture.error().Message.c_str());
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_DecodePNG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Args: how many conversions of the 24-megapixel photo run at once (each on a thread of its
// own, as bridge calls do), 0 for the JPEG or 1 for the PNG. The basic chart at width 200.
void BM_LargeConversions(benchmark::State& state) {
    large();
    const auto& path = state.range(1) == 0 ? large().Jpeg : large().Png;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> calls;
        std::atomic<int> failed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            calls.emplace_back([&] {
                if (!backend::MakeChart(path, 200, 24, backend::ChartOptions{}))
                    ++failed;
            });
        }
        for (auto& call : calls)
            call.join();
        if (failed > 0)
            state.SkipWithError("a conversion failed");
    }
}
BENCHMARK(BM_LargeConversions)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
