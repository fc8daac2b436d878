#pragma once
// Test helpers for hostile input: a pipe fed by a writer thread (a file that may never end),
// and the peak of the memory the process holds through operator new while some work runs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace testpics {

// A pipe whose reading end is open as a FILE*, fed by a writer thread with `head`, then with
// `pattern` over and over (endless; none: the pipe ends after the head). The writer stops when
// the reading end closes; the reading end is closed and the thread joined when the object goes.
class PipeFeed {
  public:
    PipeFeed(std::vector<std::uint8_t> head, std::vector<std::uint8_t> pattern);
    ~PipeFeed();
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;

    std::FILE* file() const { return reader; }

  private:
    std::FILE* reader = nullptr;
    std::thread writer;
};

// The most bytes held through operator new at once while `work` ran, above what was held
// before it. Counts every thread's allocations; C allocations (malloc) are not counted.
std::size_t peakAllocatedDuring(const std::function<void()>& work);

}  // namespace testpics
