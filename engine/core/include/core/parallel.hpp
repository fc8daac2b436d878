#pragma once
// Work spread over threads: the one place where the process's work threads come from. The process
// has one budget of threads, sized once from the machine's cores: the shell's call pool takes
// `Calls` of them, and the engine's helpers, shared by every conversion, decoder and save of the
// process, the other `Helpers`. A helper is started the first time it is needed and then kept;
// no call starts threads of its own, so however many conversions run at once the process never
// holds more than the budget.
//
// Work is cut into bands, whose number depends on the work alone (never on how busy the helpers
// are), so what it computes never depends on how it is spread: the calling thread takes bands
// itself and free helpers take the others; when every helper is busy, or a helper cannot be
// started, the calling thread works through them all. A band may itself spread work (a band of a
// band never waits for a free helper). Any thread.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace backend {

struct threadBudget {
    std::size_t Calls = 0;    // the shell's call pool: the machine's cores, at least 4, at most 32
    std::size_t Helpers = 0;  // the engine's helpers: at least 7, so a basic chart has its 8
    std::size_t total() const { return Calls + Helpers; }
};

// Sized on first use from the machine's cores, then the same for the life of the process.
const threadBudget& processBudget();

// The bands most work is cut into: as many as the machine has cores, at most eight.
std::size_t workerCount();

// Helper threads alive now (started and not yet ended): at most processBudget().Helpers.
std::size_t helperThreads();

namespace parallel_detail {

// band(context, i) for i in [0, bands), spread as the header says; returns when every band has
// ended. An exception of a band is caught where it is thrown and, once every band has ended,
// thrown again on the calling thread (the first, when several throw).
void runBands(std::size_t bands, void (*band)(void* context, std::size_t i), void* context);

}  // namespace parallel_detail

// Runs work(first, last) over [0, count) cut into `bands` bands of ceil(count / bands), band i
// from i * ceil(count / bands) (empty once that is past the end), and waits for all of them.
template <class Work>
void inBandsOf(std::size_t count, std::size_t bands, Work work) {
    bands = std::max<std::size_t>(bands, 1);
    struct context {
        std::size_t count, size;
        Work* work;
    } ctx{count, (count + bands - 1) / bands, &work};
    parallel_detail::runBands(
        bands,
        [](void* raw, std::size_t i) {
            auto& c = *static_cast<context*>(raw);
            const std::size_t first = std::min(c.count, i * c.size);
            (*c.work)(first, std::min(c.count, first + c.size));
        },
        &ctx);
}

// Runs work(first, last) over [0, count) in workerCount() bands (fewer for fewer items).
template <class Work>
void inBands(std::size_t count, Work work) {
    inBandsOf(count, std::min(workerCount(), std::max<std::size_t>(count, 1)), std::move(work));
}

// Runs work(first, last) over [0, count) as exactly `workers` workers (at least one), worker i
// taking the band from i * ceil(count / workers) (none once that is past the end), whatever the
// machine: for work whose number of workers is fixed. The calling thread is one of them.
template <class Work>
void inFixedBands(std::size_t count, std::size_t workers, Work work) {
    inBandsOf(count, workers, std::move(work));
}

// Runs work(helper, helpers) for helper = 0 .. helpers - 1, helpers = workerCount(), and waits.
template <class Work>
void onEveryWorker(Work work) {
    const std::size_t workers = workerCount();
    inBandsOf(workers, workers, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            work(i, workers);
        }
    });
}

// A job running on a helper of its own, beside the calling thread, for work that must run at the
// same time as the caller's (one side of a pipeline). Waits for the job on destruction.
class helperJob {
  public:
    helperJob(helperJob&&) noexcept;
    helperJob& operator=(helperJob&& other) noexcept;  // waits for its own job first
    ~helperJob();
    // Waits until the job has ended (it must not throw).
    void wait();

    struct state;

  private:
    friend std::optional<helperJob> onFreeHelper(std::move_only_function<void()> job);
    explicit helperJob(std::shared_ptr<state> s);
    std::shared_ptr<state> state_;
};

// `job` on a helper of the budget that is free now (one started when fewer than the budget are
// alive); nothing, and the job not run, when every helper is busy or none can be started: the
// caller then does without (decodes alone, or both sides in turn).
std::optional<helperJob> onFreeHelper(std::move_only_function<void()> job);

}  // namespace backend
