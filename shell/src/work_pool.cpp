#include "shell/work_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/parallel.hpp"

namespace shell {

namespace {

struct lane {
    std::string name;
    std::deque<WorkPool::Job> jobs;
    std::size_t running = 0;  // jobs of this lane on a worker now, waiting ones included
};

}  // namespace

struct poolState : std::enable_shared_from_this<poolState> {
    std::mutex mutex;
    std::condition_variable wake;
    std::size_t workers = 0;
    std::size_t queuePerLane = 0;
    std::size_t laneCap = 0;  // so that one lane always leaves a worker to the others
    WorkPool::ThreadStarter starter;

    // Guarded by `mutex`.
    std::vector<std::unique_ptr<lane>> lanes;
    std::size_t turn = 0;  // the lane looked at first for the next job
    std::size_t threads = 0;
    std::size_t idle = 0;
    std::size_t lent = 0;  // workers inside a Waiting
    bool stopped = false;

    std::size_t capacity() const { return workers + lent; }

    // The lane whose turn it is among those with a job and room for a worker; null when none.
    lane* nextLane() {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            lane& l = *lanes[(turn + i) % lanes.size()];
            if (!l.jobs.empty() && l.running < laneCap) {
                turn = (turn + i + 1) % lanes.size();
                return &l;
            }
        }
        return nullptr;
    }

    bool hasWork() const {
        return std::ranges::any_of(
            lanes, [&](const auto& l) { return !l->jobs.empty() && l->running < laneCap; });
    }

    // Under the lock: gets a worker to a job that can be taken, waking an idle one or starting
    // one. False only when a thread was needed and could not be started.
    bool serve() {
        if (!hasWork())
            return true;
        if (idle > 0) {
            wake.notify_all();
            return true;
        }
        if (threads >= capacity())
            return true;
        ++threads;
        try {
            starter([self = shared_from_this()] { self->work(); });
        } catch (const std::exception&) {
            --threads;
            return false;
        }
        return true;
    }

    void work() {
        current = this;
        std::unique_lock lock(mutex);
        while (!stopped && threads <= capacity()) {
            lane* l = nextLane();
            if (!l) {
                ++idle;
                wake.wait(lock);
                --idle;
                continue;
            }
            WorkPool::Job job = std::move(l->jobs.front());
            l->jobs.pop_front();
            ++l->running;
            lock.unlock();
            try {
                job();
            } catch (...) {
                // Jobs answer their own errors; one that throws still must not end the worker.
            }
            job = nullptr;  // its captures are freed outside the lock
            lock.lock();
            --l->running;
        }
        --threads;
        current = nullptr;
    }

    static thread_local poolState* current;
};

thread_local poolState* poolState::current = nullptr;

WorkPool::WorkPool(PoolLimits limits, ThreadStarter starter)
    : state(std::make_shared<poolState>()) {
    std::size_t workers = limits.Workers;
    if (workers == 0)
        workers = backend::processBudget().Calls;
    state->workers = workers;
    state->queuePerLane = std::max<std::size_t>(limits.QueuePerLane, 1);
    state->laneCap = workers > 1 ? workers - 1 : 1;
    state->starter = starter ? std::move(starter) : [](std::function<void()> body) {
        std::thread(std::move(body)).detach();
    };
}

WorkPool::~WorkPool() {
    stop();
}

backend::Status WorkPool::submit(std::string_view laneName, Job job) {
    Job refused;  // freed after the lock is released
    std::unique_lock lock(state->mutex);
    if (state->stopped) {
        refused = std::move(job);
        return backend::fail("the window is closing", backend::ErrorCode::Cancelled);
    }
    auto found =
        std::ranges::find_if(state->lanes, [&](const auto& l) { return l->name == laneName; });
    lane* l = found == state->lanes.end() ? nullptr : found->get();
    if (!l) {
        state->lanes.push_back(std::make_unique<lane>());
        l = state->lanes.back().get();
        l->name = laneName;
    }
    if (l->jobs.size() >= state->queuePerLane) {
        refused = std::move(job);
        return backend::fail("busy: " + std::to_string(l->jobs.size()) + " calls of " +
                                 std::string(laneName) + " are already waiting",
                             backend::ErrorCode::Busy);
    }
    l->jobs.push_back(std::move(job));
    if (!state->serve() && state->threads == 0) {
        refused = std::move(l->jobs.back());
        l->jobs.pop_back();
        return backend::fail("busy: no worker thread could be started", backend::ErrorCode::Busy);
    }
    return {};
}

void WorkPool::stop() {
    std::vector<Job> dropped;
    {
        std::lock_guard lock(state->mutex);
        state->stopped = true;
        for (auto& l : state->lanes) {
            for (auto& job : l->jobs)
                dropped.push_back(std::move(job));
            l->jobs.clear();
        }
        state->wake.notify_all();
    }
}

std::size_t WorkPool::workers() const {
    return state->workers;
}

std::size_t WorkPool::threads() const {
    std::lock_guard lock(state->mutex);
    return state->threads;
}

WorkPool::Waiting::Waiting() {
    if (!poolState::current)
        return;
    state = poolState::current->shared_from_this();
    std::lock_guard lock(state->mutex);
    ++state->lent;
    state->serve();  // a failure leaves the queue to the other workers
}

WorkPool::Waiting::~Waiting() {
    if (!state)
        return;
    std::lock_guard lock(state->mutex);
    --state->lent;  // a worker too many ends after its job
}

}  // namespace shell
