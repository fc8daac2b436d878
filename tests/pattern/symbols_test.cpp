// The symbols room: the neighbour counts against a plain count, and the memory of a chart with
// very many threads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "core/chart_document.hpp"
#include "symbols/palette_symbols.hpp"
#include "symbols/touching.hpp"

namespace {

// Resident memory now, in KiB (VmRSS of /proc/self/status).
long residentKiB() {
    // The kernel writes this text afresh for each open, so a call gives the current figure. A line
    // such as "VmRSS:    5120 kB" is cut after its six-character label; stol then skips the blanks
    // and stops before the unit.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Every meeting counted the plain way: a threads x threads table.
std::vector<std::int64_t> plainCounts(const std::vector<std::uint32_t>& cells, std::int64_t width,
                                      std::int64_t height, std::size_t threads) {
    // Entry a * threads + b holds the meetings of a and b, in both orders. 5,000 threads make 25
    // million counters of 8 bytes, 200 MB, so this serves only as a yardstick.
    std::vector<std::int64_t> table(threads * threads, 0);
    for (std::int64_t r = 0; r < height; ++r) {
        for (std::int64_t c = 0; c < width; ++c) {
            const std::uint32_t a = cells[static_cast<std::size_t>(r * width + c)];
            // right, down-left, down, down-right: each pair of neighbours once
            const std::pair<int, int> steps[] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
            for (const auto& [dr, dc] : steps) {
                if (r + dr >= height || c + dc < 0 || c + dc >= width) {
                    continue;
                }
                const std::uint32_t b = cells[static_cast<std::size_t>((r + dr) * width + c + dc)];
                // Bare fabric is 0xffffffff, above every thread number, so the range checks drop
                // its meetings and keep the index inside the table.
                if (a != b && a < threads && b < threads) {
                    ++table[a * threads + b];
                    ++table[b * threads + a];
                }
            }
        }
    }
    return table;
}

TEST(SymbolRoom, TouchingCountsEveryMeetingOnceAPair) {
    struct row {
        const char* Name;
        std::int64_t Width, Height;
        std::size_t Threads;
        int Bare;  // one square in Bare is bare fabric (0: none)
    } rows[] = {
        {"one square", 1, 1, 1, 0},
        {"one row", 40, 1, 5, 0},
        {"one column", 1, 40, 5, 7},
        {"speckled", 61, 47, 30, 0},
        {"speckled with fabric", 61, 47, 30, 3},
        {"many threads", 300, 300, 5000, 5},  // past one batch of pairs
    };
    for (const auto& r : rows) {
        // Each row starts from the same seed, so its chart does not depend on the rows before it
        // and a failure repeats.
        std::mt19937 random(7);
        std::vector<std::uint32_t> cells;
        for (std::int64_t i = 0; i < r.Width * r.Height; ++i) {
            const auto thread = static_cast<std::uint32_t>(random() % r.Threads);
            cells.push_back(r.Bare > 0 && random() % r.Bare == 0 ? 0xffffffffu : thread);
        }
        const backend::Touching touching(cells, r.Width, r.Height, r.Threads);
        const auto plain = plainCounts(cells, r.Width, r.Height, r.Threads);
        std::size_t pairs = 0;
        for (std::size_t a = 0; a < r.Threads; ++a) {
            const auto list = touching.neighbours(a);
            for (std::size_t i = 0; i < list.size(); ++i) {
                ASSERT_NE(list[i].Thread, a) << r.Name;
                if (i > 0) {
                    ASSERT_LT(list[i - 1].Thread, list[i].Thread) << r.Name;
                }
            }
            // A pair such as 2 and 5 stands in both lists and so counts twice, just as it fills
            // two entries of the plain table. Checking between() alone would not show a list that
            // leaves a neighbour out.
            pairs += list.size();
            for (std::size_t b = 0; b < r.Threads; ++b) {
                ASSERT_EQ(touching.between(a, b), plain[a * r.Threads + b])
                    << r.Name << ": " << a << " and " << b;
            }
        }
        std::size_t plainPairs = 0;
        for (const std::int64_t n : plain) {
            plainPairs += n > 0 ? 1 : 0;
        }
        EXPECT_EQ(pairs, plainPairs) << r.Name;
    }
}

// 20,000 threads on a 300 x 300 chart, every square's neighbours of other threads: a table of
// threads squared would take 3.2 GB. Measured in a child process, from its memory at the start.
TEST(SymbolRoom, TwentyThousandEntriesStayUnderAHundredMegabytes) {
    constexpr std::size_t entries = 20000;
    backend::ChartDocument document;
    document.Width = 300;
    document.Height = 300;
    for (std::size_t i = 0; i < entries; ++i) {
        document.Palette.push_back(
            {{"DMC", std::to_string(i + 1), "thread " + std::to_string(i),
              static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7},
             std::nullopt});
    }
    // 7919 shares no factor with 20,000, so any 20,000 squares in a row use every entry once, and
    // 90,000 squares give each entry four or five. Neighbours to the right differ by 7919 entries,
    // those below by 300 * 7919 % 20000 = 15700, the diagonals by 7781 and 3619, so no thread
    // meets itself.
    for (std::int64_t i = 0; i < document.Width * document.Height; ++i) {
        document.Cells.push_back(static_cast<std::int32_t>((i * 7919) % entries));
    }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // ru_maxrss only rises during a process's life, so a peak left by an earlier test could hide
    // this one. The child starts with the chart already in memory and adds just the symbols' work.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const long before = residentKiB();
        const auto symbols = backend::paletteSymbols(document);
        const std::set<std::string> distinct(symbols.begin(), symbols.end());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long figures[3] = {before, usage.ru_maxrss, static_cast<long>(distinct.size())};
        const bool sent = write(report[1], figures, sizeof figures) == sizeof figures;
        // _exit skips the exit handlers and the stdio buffers copied from the parent, whose text
        // would otherwise be printed twice.
        _exit(sent ? 0 : 1);
    }
    // The parent must drop its own writing end, or the read below would wait for ever on a child
    // that died before reporting.
    close(report[1]);
    long figures[3] = {};
    const bool read = ::read(report[0], figures, sizeof figures) == sizeof figures;
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const long grownKiB = figures[1] - figures[0];
    std::printf("symbols for %zu entries: %ld KiB more at the peak\n", entries, grownKiB);
    EXPECT_EQ(figures[2], static_cast<long>(entries)) << "every entry its own symbol";
    EXPECT_LT(grownKiB, 100 * 1024);
}

}  // namespace
