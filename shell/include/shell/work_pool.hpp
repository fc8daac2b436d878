#pragma once
// The workers that serve the page: every bridge call and every page-service request that cannot
// be answered on the GUI thread runs here. A fixed number of threads, sized to the machine, takes
// jobs from one queue per lane (a lane per bound operation, one for the page service), turn by
// turn, so a burst of one kind of call (three hundred conversions) never holds up a call of
// another kind for longer than it takes one worker to come free. One lane may occupy all workers
// but one. A lane holds a bounded number of waiting jobs; beyond it a job is refused at once.
// A worker that waits for the stitcher (a file dialog) lends its place meanwhile (`Waiting`).
// Any thread, no GLib.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace shell {

struct poolState;

struct PoolLimits {
    // 0: the process's budget for calls (backend::processBudget().Calls: the machine's cores, at
    // least 4 and at most 32); the engine's helpers that the calls' work takes are the rest of
    // the budget, so the two together never hold more threads than it.
    std::size_t Workers = 0;
    std::size_t QueuePerLane = 64;
};

class WorkPool {
  public:
    using Job = std::move_only_function<void()>;
    // Starts a thread running `body`; throws std::system_error when it cannot, as std::thread
    // does. Tests replace it to reproduce a machine out of threads.
    using ThreadStarter = std::function<void(std::function<void()> body)>;

    explicit WorkPool(PoolLimits limits = {}, ThreadStarter starter = {});
    // Stops: queued jobs are freed unrun on the calling thread, running ones finish and their
    // threads end; nothing is waited for.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Queues `job` in `lane`, a name from a fixed set (a lane is kept for the pool's life). The
    // error, with `job` freed unrun, when the lane already holds its limit of waiting jobs, the
    // pool has stopped, or no worker is running and none can be started.
    backend::Status submit(std::string_view lane, Job job);

    // Frees every queued job unrun on the calling thread and takes no more.
    void stop();

    std::size_t workers() const;  // the number of worker places
    std::size_t threads() const;  // worker threads alive now

    // Held by a job while it waits for something other than work, such as the stitcher closing a
    // dialog: another thread may serve the queue meanwhile. Does nothing outside a worker.
    class Waiting {
      public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

      private:
        std::shared_ptr<poolState> state;
    };

  private:
    std::shared_ptr<poolState> state;
};

}  // namespace shell
