#include "core/parallel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "chart/document.hpp"
#include "core/fileio.hpp"
#include "decode/decode.hpp"
#include "pictures.hpp"

namespace {

struct band {
    std::size_t First, Last;
    std::thread::id Thread;
};

// The runner must finish all its calls before it returns, because the callback refers to locals of
// this function. The lock is needed as calls may arrive from several threads at once.
template <class Run>
std::vector<band> bandsOf(Run run) {
    std::mutex lock;
    std::vector<band> bands;
    run([&](std::size_t first, std::size_t last) {
        std::lock_guard guard(lock);
        bands.push_back({first, last, std::this_thread::get_id()});
    });
    // Calls arrive in no fixed order. Comparing the ends too puts {8, 9} before the empty {9, 9}.
    std::sort(bands.begin(), bands.end(), [](const band& a, const band& b) {
        return std::pair(a.First, a.Last) < std::pair(b.First, b.Last);
    });
    return bands;
}

// The threads of this process now.
std::size_t tasks() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

// Waits until `count` parties have arrived, or gives up after a minute (a failure, not a hang).
class meeting {
  public:
    explicit meeting(std::size_t count) : left_(count) {}
    bool arrive() {
        std::unique_lock held(lock_);
        if (--left_ == 0) {
            met_.notify_all();
        }
        return met_.wait_for(held, std::chrono::minutes(1), [&] { return left_ == 0; });
    }

  private:
    std::mutex lock_;
    std::condition_variable met_;
    std::size_t left_;
};

// Every helper of the budget held by a job that waits until released.
class everyHelperBusy {
  public:
    everyHelperBusy() {
        while (auto job = backend::onFreeHelper([this] {
                   std::unique_lock held(lock_);
                   released_.wait(held, [&] { return free_; });
               })) {
            jobs_.push_back(std::move(*job));
        }
    }
    ~everyHelperBusy() {
        {
            std::lock_guard held(lock_);
            free_ = true;
        }
        released_.notify_all();
    }
    std::size_t held() const { return jobs_.size(); }

  private:
    std::mutex lock_;
    std::condition_variable released_;
    bool free_ = false;
    std::vector<backend::helperJob> jobs_;  // declared last: waited for first
};

// A fixed number of workers, whatever the machine: bands of ceil(count / workers), nothing for
// those past the end, and all of them at work at the same time while helpers are free.
TEST(Parallel, FixedWorkersTakeBandsOfRowsAllAtOnce) {
    using ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::size_t Count, Workers;
        ranges Bands;
    };
    const Case cases[] = {
        {9, 8, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 9}, {9, 9}, {9, 9}, {9, 9}}},
        {5, 8, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {5, 5}, {5, 5}}},
        {16, 8, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 16}}},
        {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
        {7, 1, {{0, 7}}},
    };
    for (const auto& c : cases) {
        meeting all(c.Workers);
        std::atomic<bool> met = true;
        const auto bands = bandsOf([&](auto record) {
            backend::inFixedBands(c.Count, c.Workers, [&](std::size_t first, std::size_t last) {
                record(first, last);
                if (!all.arrive()) {
                    met = false;
                }
            });
        });
        ranges got;
        std::set<std::thread::id> threads;
        for (const band& b : bands) {
            got.emplace_back(b.First, b.Last);
            threads.insert(b.Thread);
        }
        EXPECT_EQ(got, c.Bands) << c.Count << " over " << c.Workers;
        EXPECT_TRUE(met) << c.Count << " over " << c.Workers;
        EXPECT_EQ(threads.size(), c.Workers) << c.Count << " over " << c.Workers;
    }
    EXPECT_GE(backend::processBudget().Helpers, 7u);
}

// Work that follows the cores covers every item once; so does any work while every helper is
// busy, on the calling thread alone, and no call starts a thread of its own.
TEST(Parallel, BandsCoverEveryItemOnceWhateverTheHelpersDo) {
    auto check = [](const char* when) {
        for (const std::size_t count : {0u, 1u, 7u, 1000u}) {
            const auto bands = bandsOf([&](auto work) { backend::inBands(count, work); });
            ASSERT_FALSE(bands.empty());
            EXPECT_LE(bands.size(), backend::workerCount());
            std::size_t next = 0;
            for (const band& b : bands) {
                EXPECT_EQ(b.First, std::min(next, count)) << count << " " << when;
                next = std::max(next, b.Last);
            }
            EXPECT_EQ(next, count) << when;
        }
    };
    check("with free helpers");
    // Helpers are started as work needs them, then kept: two hundred calls of eight workers
    // never hold more than the budget, where a thread a worker would have started 1400.
    const std::size_t others = tasks() - backend::helperThreads();
    for (int i = 0; i < 200; ++i) {
        backend::inFixedBands(64, 8, [](std::size_t, std::size_t) {});
        ASSERT_LE(tasks(), others + backend::processBudget().Helpers) << "call " << i;
    }
    {
        const everyHelperBusy busy;
        EXPECT_EQ(busy.held(), backend::processBudget().Helpers);
        EXPECT_LE(backend::helperThreads(), backend::processBudget().Helpers);
        check("with every helper busy");
        const auto bands = bandsOf([](auto work) { backend::inFixedBands(9, 8, work); });
        EXPECT_EQ(bands.size(), 8u);
        for (const band& b : bands) {
            EXPECT_EQ(b.Thread, std::this_thread::get_id());
        }
        EXPECT_FALSE(backend::onFreeHelper([] {}));
    }
}

// A band's exception reaches the caller once every band has ended; the others still ran.
TEST(Parallel, AnExceptionOfABandIsThrownOnTheCallerAfterAllBands) {
    std::atomic<int> ran = 0;
    EXPECT_THROW(backend::inFixedBands(8, 8,
                                       [&](std::size_t first, std::size_t) {
                                           ++ran;
                                           if (first == 5) {
                                               throw std::runtime_error("band 5");
                                           }
                                       }),
                 std::runtime_error);
    EXPECT_EQ(ran, 8);
}

// The decoders' second side runs on a free helper; without one they decode alone, to the same
// picture.
TEST(Parallel, DecodersWithoutAFreeHelperGiveTheSamePicture) {
    testpics::TempDir dir;
    const std::uint32_t w = 1600, h = 1400;
    std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<std::uint8_t>((i * 7919) >> 5 ^ i / (3 * w));
    }
    testpics::JpegSpec jpeg{.Width = w, .Height = h, .Samples = rgb};
    testpics::writeJPEG(dir.file("photo.jpg"), jpeg);
    testpics::PngImage png{.Width = w, .Height = h, .Kind = testpics::PngKind::RGB};
    png.Samples.assign(rgb.begin(), rgb.end());
    testpics::writePNG(dir.file("photo.png"), png);
    for (const char* name : {"photo.jpg", "photo.png"}) {
        auto decode = [&] {
            backend::FilePtr file(std::fopen(dir.file(name).c_str(), "rb"));
            auto picture = backend::decodeSampled(file.get(), [](backend::PictureSize) {
                return backend::PictureSize{400, 350};
            });
            EXPECT_TRUE(picture) << name;
            return picture ? picture->RGB : std::vector<std::uint8_t>{};
        };
        const auto shared = decode();
        std::vector<std::uint8_t> alone;
        {
            const everyHelperBusy busy;
            alone = decode();
        }
        EXPECT_EQ(alone, shared) << name;
    }
}

// Four conversions of 24-megapixel photos at once, as four bridge calls would run them: the
// process holds the four callers and at most the budget's helpers, whatever each conversion
// asks for, and every chart is the one a conversion alone makes.
TEST(Parallel, FourLargeConversionsAtOnceStayWithinTheBudget) {
    testpics::TempDir dir;
    const std::uint32_t w = 6000, h = 4000;
    std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t{y} * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x / 24);
            p[1] = static_cast<std::uint8_t>(y / 16);
            p[2] = static_cast<std::uint8_t>((x ^ y) >> 4);
        }
    }
    testpics::writeJPEG(dir.file("big.jpg"),
                        testpics::JpegSpec{.Width = w, .Height = h, .Samples = std::move(rgb)});
    backend::ChartOptions perceptual;
    perceptual.Threads = backend::ThreadRange::Full;
    perceptual.Match = backend::Matching::Perceptual;
    const std::pair<std::int64_t, backend::ChartOptions> charts[] = {
        {200, {}}, {1000, {}}, {200, perceptual}, {120, {}}};
    std::vector<backend::ChartDocument> alone;
    for (const auto& [width, options] : charts) {
        auto document = backend::MakeChart(dir.file("big.jpg"), width, 24, options);
        ASSERT_TRUE(document) << document.error().Message;
        alone.push_back(std::move(*document));
    }

    const std::size_t others = tasks() - backend::helperThreads();  // this thread, gtest's
    std::atomic<int> running = 4;
    std::vector<std::optional<backend::ChartDocument>> together(4);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < 4; ++i) {
        callers.emplace_back([&, i] {
            auto document =
                backend::MakeChart(dir.file("big.jpg"), charts[i].first, 24, charts[i].second);
            if (document) {
                together[i] = std::move(*document);
            }
            --running;
        });
    }
    std::size_t most = 0;
    while (running > 0) {
        most = std::max(most, tasks());
        std::this_thread::yield();
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_LE(most, others + 4 + backend::processBudget().Helpers);
    EXPECT_LE(backend::helperThreads(), backend::processBudget().Helpers);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(together[i]) << i;
        EXPECT_EQ(*together[i], alone[i]) << i;
    }
}

}  // namespace
