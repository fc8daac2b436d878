#pragma once
// Work spread over threads: the one place where the engine starts them. Most work follows the
// machine's cores: several workers per core only add thread starts and memory arenas, so there are
// as many as the machine has cores (at most eight), and the calling thread does its share. The
// basic chart instead runs a fixed number of workers whatever the machine, each on a thread of
// its own while the caller waits. What the work computes must not depend on how it is split. Any
// thread.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace backend {

inline std::size_t workerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, 8);
}

namespace parallel_detail {

// Runs work(worker) for worker = 0 .. workers - 1 and waits for all of them: worker 0 on the
// calling thread when `callerWorks`, every other on a thread started for it. Throws
// std::system_error when a thread cannot be started, after the started ones have ended.
template <class Work>
void runWorkers(std::size_t workers, bool callerWorks, Work& work) {
    const std::size_t firstStarted = callerWorks ? 1 : 0;
    std::vector<std::jthread> threads;
    threads.reserve(workers > firstStarted ? workers - firstStarted : 0);
    for (std::size_t i = firstStarted; i < workers; ++i) {
        threads.emplace_back([&work, i] { work(i); });
    }
    if (callerWorks && workers > 0) {
        work(std::size_t{0});
    }
}  // every started thread has ended here

// Runs work(first, last) over [0, count) cut into `workers` bands of ceil(count / workers), band
// i on worker i (empty once i * band is past the end), as runWorkers does.
template <class Work>
void runBands(std::size_t count, std::size_t workers, bool callerWorks, Work& work) {
    const std::size_t band = (count + workers - 1) / workers;
    auto one = [&](std::size_t i) {
        const std::size_t first = std::min(count, i * band);
        work(first, std::min(count, first + band));
    };
    runWorkers(workers, callerWorks, one);
}

}  // namespace parallel_detail

// Runs work(first, last) over [0, count) in one band a worker, and waits for all of them.
// Throws std::system_error when a thread cannot be started (after the started ones have ended).
template <class Work>
void inBands(std::size_t count, Work work) {
    const std::size_t workers = std::min(workerCount(), std::max<std::size_t>(count, 1));
    parallel_detail::runBands(count, workers, true, work);
}

// Runs work(first, last) over [0, count) on exactly `workers` threads started for it, worker i
// taking the band from i * ceil(count / workers) (none once that is past the end), while the
// calling thread waits for all of them. For work whose number of workers is fixed whatever the
// machine (at least one). Throws std::system_error as inBands does.
template <class Work>
void inFixedBands(std::size_t count, std::size_t workers, Work work) {
    parallel_detail::runBands(count, std::max<std::size_t>(workers, 1), false, work);
}

// Runs work(helper, helpers) on every worker, helper = 0 .. helpers - 1, and waits for all.
template <class Work>
void onEveryWorker(Work work) {
    const std::size_t workers = workerCount();
    auto one = [&](std::size_t i) { work(i, workers); };
    parallel_detail::runWorkers(workers, true, one);
}

}  // namespace backend
