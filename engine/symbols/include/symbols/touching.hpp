#pragma once
// How often the squares of two threads meet in a chart, across, down or diagonally: the threads
// whose symbols a stitcher sees side by side. Kept per thread as the list of the threads it
// meets, so it grows with the pairs that touch, never with the threads squared. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace backend {

class Touching {
  public:
    struct Neighbour {
        std::uint32_t Thread = 0;
        std::int64_t Meetings = 0;
    };

    // `cells` row-major, `width` x `height`; a cell at or above `threads` (bare fabric) meets
    // nothing.
    Touching(std::span<const std::uint32_t> cells, std::int64_t width, std::int64_t height,
             std::size_t threads);

    std::size_t threads() const { return threads_; }
    // The threads `thread` meets, in increasing order, each with how often.
    std::span<const Neighbour> neighbours(std::size_t thread) const;
    // How often `a` and `b` meet; 0 for a thread and itself.
    std::int64_t between(std::size_t a, std::size_t b) const;

  private:
    std::size_t threads_ = 0;
    std::vector<std::size_t> first_;  // threads + 1 offsets into neighbours_
    std::vector<Neighbour> neighbours_;
};

}  // namespace backend
