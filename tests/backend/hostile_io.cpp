/*
 * Counts the bytes the test program holds through operator new, and feeds a pipe from a thread so
 * that a test can read input without end. The replaced new and delete forms share two totals, the
 * bytes held now and the highest value reached, and the measuring function lowers the second to
 * the first before it runs the work and reports the rise.
 */
#include "hostile_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// Every operator new of the test program goes through these counters.
std::atomic<std::size_t> held{0}, peak{0};
// The size is stored in front of each block, since a plain delete is not told it. A whole
// alignment unit is given to it so that the pointer handed out stays aligned for any ordinary
// type.
constexpr std::size_t sizeSlot = alignof(std::max_align_t);

void* counted(std::size_t size) noexcept {
    auto* block = static_cast<unsigned char*>(std::malloc(size + sizeSlot));
    if (block == nullptr) {
        return nullptr;
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has stored a higher one: with now 300 and seen 200, a rival's 350 ends it.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block + sizeSlot;
}

void uncounted(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(pointer) - sizeSlot;
    held.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

void* countedOrThrow(std::size_t size) {
    void* pointer = counted(size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

}  // namespace

// Every unaligned form is replaced, so no block is made by one allocator and freed by another
// (a sanitizer's runtime brings its own forms of all of them).
void* operator new(std::size_t size) {
    return countedOrThrow(size);
}
void* operator new[](std::size_t size) {
    return countedOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void operator delete(void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    uncounted(pointer);
}

namespace testpics {

PipeFeed::PipeFeed(std::vector<std::uint8_t> head, std::vector<std::uint8_t> pattern) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    reader = ::fdopen(ends[0], "rb");
    // The destructor does not run for a constructor that throws, so both ends are closed by hand.
    if (reader == nullptr) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::runtime_error("fdopen failed");
    }
    // A write to a pipe whose reader has gone fails with EPIPE instead of ending the program.
    ::signal(SIGPIPE, SIG_IGN);
    writer = std::thread([fd = ends[1], head = std::move(head), pattern = std::move(pattern)] {
        auto writeAll = [fd](const std::vector<std::uint8_t>& bytes) {
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return false;
                }
                at += static_cast<std::size_t>(n);
            }
            return true;
        };
        // An empty pattern must not get in here: the block would never grow and the filling loop
        // would not end.
        if (writeAll(head) && !pattern.empty()) {
            std::vector<std::uint8_t> block;
            // Whole copies only, so the pattern runs on unbroken from one block to the next: 3
            // bytes give 21846 copies, 65538 bytes.
            while (block.size() < 64 * 1024) {
                block.insert(block.end(), pattern.begin(), pattern.end());
            }
            while (writeAll(block)) {
            }
        }
        ::close(fd);  // the reader sees the end
    });
}

PipeFeed::~PipeFeed() {
    // Closing comes before joining, because a writer blocked on a full pipe wakes only when the
    // reading end goes.
    std::fclose(reader);  // the writer's next write fails
    writer.join();
}

std::size_t peakAllocatedDuring(const std::function<void()>& work) {
    const std::size_t before = held.load();
    // The peak is shared, so two measurements must not overlap.
    peak.store(before);
    work();
    const std::size_t most = peak.load();
    return most > before ? most - before : 0;
}

}  // namespace testpics
