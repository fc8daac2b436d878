#include "symbols/touching.hpp"

#include <algorithm>

namespace backend {

namespace {

// One pair of threads, the smaller in the high half, and how often they meet.
struct meeting {
    std::uint64_t Pair = 0;
    std::int64_t Count = 0;
};

// Sorts `pairs` by pair and adds up the repeats, in place.
void combine(std::vector<meeting>& pairs) {
    std::sort(pairs.begin(), pairs.end(),
              [](const meeting& a, const meeting& b) { return a.Pair < b.Pair; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (kept > 0 && pairs[kept - 1].Pair == pairs[i].Pair) {
            pairs[kept - 1].Count += pairs[i].Count;
        } else {
            pairs[kept++] = pairs[i];
        }
    }
    pairs.resize(kept);
}

// Meetings are gathered a batch at a time and folded into the pairs seen so far, so that memory
// follows the distinct pairs rather than the chart's squares.
constexpr std::size_t batchPairs = std::size_t{1} << 16;

}  // namespace

Touching::Touching(std::span<const std::uint32_t> cells, std::int64_t width, std::int64_t height,
                   std::size_t threads)
    : threads_(threads) {
    std::vector<meeting> seen;
    std::vector<meeting> batch;
    const auto fold = [&] {
        combine(batch);
        std::vector<meeting> merged;
        merged.reserve(seen.size() + batch.size());
        std::merge(seen.begin(), seen.end(), batch.begin(), batch.end(), std::back_inserter(merged),
                   [](const meeting& a, const meeting& b) { return a.Pair < b.Pair; });
        combine(merged);
        merged.shrink_to_fit();
        seen = std::move(merged);
        batch.clear();
    };
    const auto meet = [&](std::uint32_t a, std::uint32_t b) {
        if (a == b || a >= threads_ || b >= threads_) {
            return;  // one thread, or bare fabric beside a thread
        }
        const std::uint64_t pair = a < b ? std::uint64_t{a} << 32 | b : std::uint64_t{b} << 32 | a;
        // Runs along an edge between two areas repeat one pair: counted where they stand.
        if (!batch.empty() && batch.back().Pair == pair) {
            ++batch.back().Count;
            return;
        }
        batch.push_back({pair, 1});
        if (batch.size() == batchPairs) {
            fold();
        }
    };
    for (std::int64_t r = 0; r < height; ++r) {
        const std::uint32_t* row = cells.data() + r * width;
        const std::uint32_t* below = r + 1 < height ? row + width : nullptr;
        for (std::int64_t c = 0; c < width; ++c) {
            if (c + 1 < width) {
                meet(row[c], row[c + 1]);
            }
            if (below == nullptr) {
                continue;
            }
            meet(row[c], below[c]);
            if (c > 0) {
                meet(row[c], below[c - 1]);
            }
            if (c + 1 < width) {
                meet(row[c], below[c + 1]);
            }
        }
    }
    fold();

    // Each pair listed under both of its threads, every list in increasing order.
    first_.assign(threads_ + 1, 0);
    for (const meeting& m : seen) {
        ++first_[(m.Pair >> 32) + 1];
        ++first_[(m.Pair & 0xffffffffu) + 1];
    }
    for (std::size_t t = 0; t < threads_; ++t) {
        first_[t + 1] += first_[t];
    }
    neighbours_.resize(first_[threads_]);
    std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
    for (const meeting& m : seen) {
        const auto a = static_cast<std::uint32_t>(m.Pair >> 32);
        const auto b = static_cast<std::uint32_t>(m.Pair & 0xffffffffu);
        neighbours_[next[a]++] = {b, m.Count};
        neighbours_[next[b]++] = {a, m.Count};
    }
    // Pairs come sorted by their smaller thread, so a thread's list holds its smaller neighbours
    // first, in order, then its larger ones, in order: already sorted.
}

std::span<const Touching::Neighbour> Touching::neighbours(std::size_t thread) const {
    return {neighbours_.data() + first_[thread], first_[thread + 1] - first_[thread]};
}

std::int64_t Touching::between(std::size_t a, std::size_t b) const {
    const auto list = neighbours(a);
    const auto found =
        std::lower_bound(list.begin(), list.end(), b,
                         [](const Neighbour& n, std::size_t t) { return n.Thread < t; });
    return found != list.end() && found->Thread == b ? found->Meetings : 0;
}

}  // namespace backend
