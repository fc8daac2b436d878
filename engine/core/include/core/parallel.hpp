#pragma once
// Work spread over the machine's cores for the conversion with options. Several workers per
// core only add thread starts and memory arenas, so there are as many as the machine has cores
// (at most eight); the calling thread does its share. What the work computes must not depend on
// how it is split. Any thread.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace backend {

inline std::size_t workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, 8);
}

// Runs work(first, last) over [0, count) in one band a worker, and waits for all of them.
// Throws std::system_error when a thread cannot be started (after the started ones have ended).
template <class Work>
void inBands(std::size_t count, Work work) {
    const std::size_t workers = std::min(workerCount(), std::max<std::size_t>(count, 1));
    const std::size_t band = (count + workers - 1) / workers;
    std::vector<std::jthread> helpers;
    helpers.reserve(workers - 1);
    for (std::size_t i = 1; i < workers; ++i) {
        const std::size_t first = std::min(count, i * band);
        const std::size_t last = std::min(count, first + band);
        helpers.emplace_back([&work, first, last] { work(first, last); });
    }
    work(0, std::min(count, band));
}

// Runs work(helper, helpers) on every worker, helper = 0 .. helpers - 1, and waits for all.
template <class Work>
void onEveryWorker(Work work) {
    const std::size_t workers = workerCount();
    std::vector<std::jthread> helpers;
    helpers.reserve(workers - 1);
    for (std::size_t i = 1; i < workers; ++i) {
        helpers.emplace_back([&work, i, workers] { work(i, workers); });
    }
    work(0, workers);
}

}  // namespace backend
