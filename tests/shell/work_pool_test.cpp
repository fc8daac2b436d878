// The bridge's worker pool: bounded threads and queues, turns between lanes, lent places, and a
// machine that cannot start threads.
#include "shell/work_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
    // Counts a job that went by without waiting.
    void arrive() {
        std::lock_guard lock(mutex);
        ++waiting;
        changed.notify_all();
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

template <class T>
bool ready(std::future<T>& f, std::chrono::seconds within = 10s) {
    return f.wait_for(within) == std::future_status::ready;
}

TEST(WorkPool, ThreadsAndWaitingJobsAreBounded) {
    // 5000 calls that all block (a FIFO nobody writes to): never more threads than places, and
    // calls beyond a lane's queue are refused at once with the pool's text.
    shell::WorkPool pool({.Workers = 4, .QueuePerLane = 64});
    gate g;
    int accepted = 0;
    std::string refusal;
    auto call = [&] {
        auto queued = pool.submit("App.GetImageBase64", [&] { g.pass(); });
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

TEST(WorkPool, AFullLaneDoesNotHoldUpAnother) {
    // Three hundred slow conversions queued first; a call of another kind is served at once by
    // the place the conversions leave free.
    shell::WorkPool pool({.Workers = 4, .QueuePerLane = 300});
    gate g;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(pool.submit("App.ProcessImage", [&] { g.pass(); }));
    ASSERT_TRUE(g.reached(3));
    std::promise<void> served;
    auto done = served.get_future();
    ASSERT_TRUE(pool.submit("App.PickFile", [&] { served.set_value(); }));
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
    ASSERT_TRUE(pool.submit("first", [&] { g.pass(); }));
    ASSERT_TRUE(g.reached(1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.submit("a", [&] {
            std::lock_guard l(m);
            order.push_back('a');
        }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.submit("b", [&] {
            std::lock_guard l(m);
            order.push_back('b');
        }));
    std::promise<void> last;
    auto done = last.get_future();
    ASSERT_TRUE(pool.submit("b", [&] { last.set_value(); }));
    g.openUp();
    ASSERT_TRUE(ready(done));
    std::lock_guard l(m);
    EXPECT_EQ(std::string(order.begin(), order.end()), "ababab");
}

TEST(WorkPool, AJobWaitingForTheStitcherLendsItsPlace) {
    // Every place held by a call waiting for a dialog: the next call still runs. The jobs share
    // what they touch with the test, and the test returns only once both have left the gate, so
    // no worker reads a test's variable after it is gone.
    shell::WorkPool pool({.Workers = 2, .QueuePerLane = 10});
    auto g = std::make_shared<gate>();
    auto left = std::make_shared<gate>();
    for (const char* lane : {"App.PickFile", "App.SaveImage"}) {
        ASSERT_TRUE(pool.submit(lane, [g, left] {
            {
                shell::WorkPool::Waiting waiting;
                g->pass();
            }
            left->arrive();
        }));
    }
    ASSERT_TRUE(g->reached(2));
    auto served = std::make_shared<std::promise<void>>();
    auto done = served->get_future();
    ASSERT_TRUE(pool.submit("App.ProcessImage", [served] { served->set_value(); }));
    EXPECT_TRUE(ready(done));
    g->openUp();
    EXPECT_TRUE(left->reached(2));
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
    ASSERT_TRUE(one.submit("a", [&] { g.pass(); }));
    ASSERT_TRUE(g.reached(1));
    std::promise<void> served;
    auto done = served.get_future();
    ASSERT_TRUE(one.submit("b", [&] { served.set_value(); }));
    g.openUp();
    EXPECT_TRUE(ready(done));
}

TEST(WorkPool, StoppingFreesQueuedJobsUnrunAndRefusesNewOnes) {
    shell::WorkPool pool({.Workers = 1, .QueuePerLane = 10});
    gate g;
    ASSERT_TRUE(pool.submit("a", [&] { g.pass(); }));
    ASSERT_TRUE(g.reached(1));
    auto witness = std::make_shared<int>(0);
    bool ran = false;
    ASSERT_TRUE(pool.submit("a", [&, witness] { ran = true; }));
    EXPECT_EQ(witness.use_count(), 2);
    pool.stop();
    EXPECT_EQ(witness.use_count(), 1);  // freed on the stopping thread
    EXPECT_EQ(pool.submit("a", [] {}).error().Message, "the window is closing");
    g.openUp();
    EXPECT_FALSE(ran);
}

}  // namespace
