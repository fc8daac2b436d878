/*
 * Spreads numbered bands of work over the calling thread and a pool of helper threads, and lends a
 * helper to a single job. runBands queues a bandWork, takes bands itself alongside the helpers,
 * waits until all have ended and rethrows the first failure kept. onFreeHelper hands a job to a
 * helper or gives up at once, and the helperJob it returns waits for the job's end. One lock
 * guards the pool's queues and counts, while an atomic counter hands out the bands.
 */
#include "core/parallel.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace backend {

namespace {

std::size_t cores() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

// One spread of bands: whoever comes first (the caller or a helper) takes the next band.
struct bandWork {
    std::size_t bands;
    void (*band)(void*, std::size_t);
    void* context;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> ended{0};
    std::mutex failedLock;
    std::exception_ptr failed;

    // Runs bands until none is left to take; true when this ended the last one.
    bool work() {
        bool last = false;
        for (std::size_t i = next.fetch_add(1); i < bands; i = next.fetch_add(1)) {
            try {
                band(context, i);
            } catch (...) {
                // A failing band still counts as ended, or the caller would wait forever; the
                // other bands run on, and only the first exception is kept.
                std::lock_guard held(failedLock);
                if (!failed) {
                    failed = std::current_exception();
                }
            }
            // The release here pairs with the caller's acquire: once it sees the full count, it
            // can read what the bands wrote, and failed without its lock.
            if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                last = true;
            }
        }
        return last;
    }
    bool taken() const { return next.load() >= bands; }
};

}  // namespace

struct helperJob::state {
    std::move_only_function<void()> job;
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false;

    void run() {
        job();
        // Destroys what the job captured before the end is signalled, so that a waiter finds it
        // already released.
        job = nullptr;
        std::lock_guard held(lock);
        ended = true;
        endedSignal.notify_all();
    }
};

namespace {

// The engine's helpers: started on demand up to the budget, then kept, each waiting for a job.
class helperPool {
  public:
    static helperPool& instance() {
        // Never destroyed: helpers may still be waiting when the program ends.
        static helperPool* pool = new helperPool();
        return *pool;
    }

    void spread(const std::shared_ptr<bandWork>& work) {
        {
            std::unique_lock held(lock_);
            spreads_.push_back(work);
            // Helpers beyond the idle ones only help when the work has bands for them.
            const std::size_t wanted = work->bands - 1;
            std::size_t ready = idle_ > reserved_ ? idle_ - reserved_ : 0;
            while (ready < wanted && start(held, nullptr)) {
                ++ready;
            }
        }
        wake_.notify_all();
    }

    void finished(const std::shared_ptr<bandWork>& work) {
        std::lock_guard held(lock_);
        std::erase(spreads_, work);
    }

    bool dedicate(const std::shared_ptr<helperJob::state>& job) {
        {
            std::unique_lock held(lock_);
            if (idle_ > reserved_) {
                // The reservation stands until a helper takes the job from the queue, so that a
                // second job is not promised the same idle helper.
                ++reserved_;
                dedicated_.push_back(job);
            } else if (!start(held, job)) {
                return false;
            }
        }
        wake_.notify_all();
        return true;
    }

    std::size_t alive() {
        std::lock_guard held(lock_);
        return threads_;
    }

  private:
    // Under the lock: one more helper, its first job given; false when the budget is spent or
    // the system has no thread to give (the work then stays with its callers).
    bool start(std::unique_lock<std::mutex>&, std::shared_ptr<helperJob::state> first) {
        if (threads_ >= processBudget().Helpers) {
            return false;
        }
        try {
            std::thread([this, first = std::move(first)]() mutable {
                serve(std::move(first));
            }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        ++threads_;
        return true;
    }

    void serve(std::shared_ptr<helperJob::state> first) {
        if (first) {
            first->run();
            first.reset();
        }
        std::unique_lock held(lock_);
        for (;;) {
            // Dedicated jobs come before bands, since each was promised a helper while a spread
            // has its caller working on it.
            if (!dedicated_.empty()) {
                auto job = std::move(dedicated_.front());
                dedicated_.pop_front();
                --reserved_;
                held.unlock();
                job->run();
                job.reset();
                held.lock();
                continue;
            }
            std::shared_ptr<bandWork> work;
            for (const auto& w : spreads_) {
                if (!w->taken()) {
                    work = w;
                    break;
                }
            }
            if (work) {
                held.unlock();
                if (work->work()) {
                    // The caller may already have seen the full count and returned; the shared
                    // pointer keeps the counter alive for this call.
                    work->ended.notify_all();
                }
                work.reset();
                held.lock();
                continue;
            }
            // The queues were looked at under the same lock that wait releases, so no wake-up is
            // lost in between; a woken helper looks through both again.
            ++idle_;
            wake_.wait(held);
            --idle_;
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<bandWork>> spreads_;
    std::deque<std::shared_ptr<helperJob::state>> dedicated_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    std::size_t reserved_ = 0;  // idle helpers promised to a dedicated job
};

}  // namespace

const threadBudget& processBudget() {
    // Computed once, on first use: 2 cores give 4 and 7, 16 give 16 and 15, 64 give 32 and 63.
    static const threadBudget budget{std::clamp<std::size_t>(cores(), 4, 32),
                                     std::max<std::size_t>(cores(), 8) - 1};
    return budget;
}

std::size_t workerCount() {
    return std::clamp<std::size_t>(cores(), 1, 8);
}

std::size_t helperThreads() {
    return helperPool::instance().alive();
}

namespace parallel_detail {

void runBands(std::size_t bands, void (*band)(void*, std::size_t), void* context) {
    if (bands == 1) {
        band(context, 0);
        return;
    }
    auto work = std::make_shared<bandWork>(bands, band, context);
    helperPool& pool = helperPool::instance();
    pool.spread(work);
    // Working here too gets the bands done even when no helper could be started.
    work->work();
    for (std::size_t ended = work->ended.load(std::memory_order_acquire); ended < bands;
         ended = work->ended.load(std::memory_order_acquire)) {
        work->ended.wait(ended, std::memory_order_acquire);
    }
    pool.finished(work);
    if (work->failed) {
        std::rethrow_exception(work->failed);
    }
}

}  // namespace parallel_detail

helperJob::helperJob(std::shared_ptr<state> s) : state_(std::move(s)) {}

helperJob::helperJob(helperJob&& other) noexcept : state_(std::move(other.state_)) {}

helperJob& helperJob::operator=(helperJob&& other) noexcept {
    if (this != &other) {
        // The job held so far must end before its state is let go, or it would run on with nobody
        // able to wait for it.
        wait();
        state_ = std::move(other.state_);
    }
    return *this;
}

helperJob::~helperJob() {
    wait();
}

void helperJob::wait() {
    // A helperJob that was moved from has no state and nothing to wait for.
    if (!state_) {
        return;
    }
    std::unique_lock held(state_->lock);
    state_->endedSignal.wait(held, [&] { return state_->ended; });
}

std::optional<helperJob> onFreeHelper(std::move_only_function<void()> job) {
    auto s = std::make_shared<helperJob::state>();
    s->job = std::move(job);
    // On refusal the job, already moved into the state, is destroyed without having run.
    if (!helperPool::instance().dedicate(s)) {
        return std::nullopt;
    }
    return helperJob(std::move(s));
}

}  // namespace backend
