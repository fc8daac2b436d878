// The bridge's worker pool: bounded threads and queues, turns between lanes, lent places, and a
// machine that cannot start threads. Every test waits for the jobs it gave the pool before it
// returns (jobTracker), so no worker reads a variable of a test that has ended.
#include "shell/work_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/parallel.hpp"

namespace {

using namespace std::chrono_literals;

// A gate jobs wait at until the test opens it.
struct gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        --waiting;
    }
    void openUp() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Waits until `count` jobs stand at the gate; false after 10 s.
    bool reached(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return waiting >= count; });
    }
};

// The jobs a test gives the pool, each counted until the pool frees it (once it has run, or
// unrun): the tracker's end waits for them all, so that a test returns only when no worker can
// touch its variables any more. Declared after what the jobs use, it ends before them.
class jobTracker {
  public:
    ~jobTracker() {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_for(lock, 10s, [&] { return state_->alive == 0; }))
            ADD_FAILURE() << state_->alive << " jobs outlived their test";
    }

    template <class F>
    shell::WorkPool::Job operator()(F body) {
        {
            std::lock_guard lock(state_->mutex);
            ++state_->alive;
        }
        return
            [body = std::move(body), held = std::make_shared<ticket>(state_)]() mutable { body(); };
    }

  private:
    struct counts {
        std::mutex mutex;
        std::condition_variable changed;
        int alive = 0;
    };
    struct ticket {
        explicit ticket(std::shared_ptr<counts> c) : state(std::move(c)) {}
        ~ticket() {
            std::lock_guard lock(state->mutex);
            --state->alive;
            state->changed.notify_all();
        }
        std::shared_ptr<counts> state;
    };
    std::shared_ptr<counts> state_ = std::make_shared<counts>();
};

template <class T>
bool ready(std::future<T>& f, std::chrono::seconds within = 10s) {
    return f.wait_for(within) == std::future_status::ready;
}

TEST(WorkPool, ThreadsAndWaitingJobsAreBounded) {
    // 5000 calls that all block (a FIFO nobody writes to): never more threads than places, and
    // calls beyond a lane's queue are refused at once with the pool's text.
    shell::WorkPool pool({.Workers = 4, .QueuePerLane = 64});
    gate g;
    jobTracker track;
    int accepted = 0;
    std::string refusal;
    auto call = [&] {
        auto queued = pool.submit("App.GetImageBase64", track([&] { g.pass(); }));
        if (queued)
            ++accepted;
        else
            refusal = queued.error().Message;
    };
    for (int i = 0; i < 3; ++i)
        call();
    ASSERT_TRUE(g.reached(3));
    for (int i = 3; i < 5000; ++i)
        call();
    EXPECT_EQ(accepted, 3 + 64);  // one lane leaves a place to the others
    EXPECT_EQ(refusal, "busy: 64 calls of App.GetImageBase64 are already waiting");
    EXPECT_LE(pool.threads(), 4u);
    g.openUp();
}

std::size_t tasks() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

// The pool's places are the budget's calls; with every place running work that spreads over
// the engine's helpers, the process holds no more threads than the budget.
TEST(WorkPool, CallsAndTheirWorkStayWithinTheProcessBudget) {
    const backend::threadBudget& budget = backend::processBudget();
    shell::WorkPool pool;
    EXPECT_EQ(pool.workers(), budget.Calls);
    const std::size_t before = tasks() - backend::helperThreads();
    std::atomic<std::size_t> done = 0;
    const std::size_t calls = 3 * budget.Calls;
    for (std::size_t i = 0; i < calls; ++i) {
        ASSERT_TRUE(pool.submit(i % 2 ? "App.ProcessChart" : "App.SaveChart", [&] {
            for (int round = 0; round < 50; ++round) {
                backend::inFixedBands(64, 8,
                                      [](std::size_t, std::size_t) { std::this_thread::yield(); });
            }
            ++done;
        }));
    }
    std::size_t most = 0;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (done < calls && std::chrono::steady_clock::now() < until) {
        most = std::max(most, tasks());
        std::this_thread::yield();
    }
    EXPECT_EQ(done, calls);
    EXPECT_LE(most, before + budget.total());
}

TEST(WorkPool, AFullLaneDoesNotHoldUpAnother) {
    // Three hundred slow conversions queued first; a call of another kind is served at once by
    // the place the conversions leave free.
    shell::WorkPool pool({.Workers = 4, .QueuePerLane = 300});
    gate g;
    std::promise<void> served;
    jobTracker track;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(pool.submit("App.ProcessImage", track([&] { g.pass(); })));
    ASSERT_TRUE(g.reached(3));
    auto done = served.get_future();
    ASSERT_TRUE(pool.submit("App.PickFile", track([&] { served.set_value(); })));
    EXPECT_TRUE(ready(done));
    g.openUp();
}

TEST(WorkPool, LanesTakeTurns) {
    // One worker: jobs of two lanes queued while it is busy alternate, whatever the order they
    // were queued in.
    shell::WorkPool pool({.Workers = 1, .QueuePerLane = 10});
    gate g;
    std::mutex m;
    std::vector<char> order;
    std::promise<void> last;
    jobTracker track;
    ASSERT_TRUE(pool.submit("first", track([&] { g.pass(); })));
    ASSERT_TRUE(g.reached(1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.submit("a", track([&] {
                                    std::lock_guard l(m);
                                    order.push_back('a');
                                })));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.submit("b", track([&] {
                                    std::lock_guard l(m);
                                    order.push_back('b');
                                })));
    auto done = last.get_future();
    ASSERT_TRUE(pool.submit("b", track([&] { last.set_value(); })));
    g.openUp();
    ASSERT_TRUE(ready(done));
    std::lock_guard l(m);
    EXPECT_EQ(std::string(order.begin(), order.end()), "ababab");
}

TEST(WorkPool, AJobWaitingForTheStitcherLendsItsPlace) {
    // Every place held by a call waiting for a dialog: the next call still runs. The test ends
    // only once its workers have let go of the gate.
    shell::WorkPool pool({.Workers = 2, .QueuePerLane = 10});
    gate g;
    std::promise<void> served;
    jobTracker track;
    for (const char* lane : {"App.PickFile", "App.SaveImage"}) {
        ASSERT_TRUE(pool.submit(lane, track([&] {
                                    shell::WorkPool::Waiting waiting;
                                    g.pass();
                                })));
    }
    ASSERT_TRUE(g.reached(2));
    auto done = served.get_future();
    ASSERT_TRUE(pool.submit("App.ProcessImage", track([&] { served.set_value(); })));
    EXPECT_TRUE(ready(done));
    g.openUp();
}

TEST(WorkPool, NoThreadToStartIsAnErrorNotAnAbort) {
    int starts = 0;
    auto failing = [&](std::function<void()>) {
        ++starts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    shell::WorkPool pool({.Workers = 4}, failing);
    bool ran = false;
    auto queued = pool.submit("App.ProcessImage", [&] { ran = true; });
    ASSERT_FALSE(queued);
    EXPECT_EQ(queued.error().Message, "busy: no worker thread could be started");
    EXPECT_FALSE(ran);
    EXPECT_EQ(starts, 1);

    // With one worker running, a failed start leaves the job queued for it.
    int allowed = 1;
    auto once = [&](std::function<void()> body) {
        if (allowed-- <= 0)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(body)).detach();
    };
    shell::WorkPool one({.Workers = 4}, once);
    gate g;
    std::promise<void> served;
    jobTracker track;
    ASSERT_TRUE(one.submit("a", track([&] { g.pass(); })));
    ASSERT_TRUE(g.reached(1));
    auto done = served.get_future();
    ASSERT_TRUE(one.submit("b", track([&] { served.set_value(); })));
    g.openUp();
    EXPECT_TRUE(ready(done));
}

TEST(WorkPool, StoppingFreesQueuedJobsUnrunAndRefusesNewOnes) {
    shell::WorkPool pool({.Workers = 1, .QueuePerLane = 10});
    gate g;
    bool ran = false;
    jobTracker track;
    ASSERT_TRUE(pool.submit("a", track([&] { g.pass(); })));
    ASSERT_TRUE(g.reached(1));
    auto witness = std::make_shared<int>(0);
    ASSERT_TRUE(pool.submit("a", track([&, witness] { ran = true; })));
    EXPECT_EQ(witness.use_count(), 2);
    pool.stop();
    EXPECT_EQ(witness.use_count(), 1);  // freed on the stopping thread
    EXPECT_EQ(pool.submit("a", [] {}).error().Message, "the window is closing");
    g.openUp();
    EXPECT_FALSE(ran);
}

}  // namespace
