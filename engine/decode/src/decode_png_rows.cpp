#include "decode_png_rows.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/parallel.hpp"
#include "decode_sampler.hpp"

namespace backend {

namespace {

constexpr std::size_t readBufferSize = 256 * 1024;
constexpr std::uint32_t ringRows = 64;  // rows the inflater may run ahead of the unfilterer
constexpr std::uint32_t handOver = 16;  // rows passed to the helper at once
constexpr std::uint32_t largestChunk = 0x7fffffff;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool isType(const std::uint8_t* header, const char* type) {
    return std::memcmp(header + 4, type, 4) == 0;
}

// A chunk whose type starts with a capital letter must be understood to read the picture.
bool isCritical(const std::uint8_t* header) {
    return (header[4] & 0x20) == 0;
}

bool isLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The compressed image data: the contents of consecutive IDAT chunks, each checked against its
// CRC. Ends at the first other chunk, whose header is kept for the walk to IEND.
class idatInput {
  public:
    idatInput(pngBytes& in, std::uint32_t length) : in(in), remaining(length) {
        crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    }

    // Points the stream at more data; false when the image data has ended (ended() is then
    // true) or on an error (error is set).
    bool feed(z_stream& z) {
        while (remaining == 0) {
            if (!closeChunk() || !nextChunk()) {
                return false;
            }
        }
        const std::uint8_t* data = nullptr;
        const std::size_t got = in.borrow(&data, remaining);
        if (got == 0) {
            error = in.failure();
            return false;
        }
        crc = crc32(crc, data, static_cast<uInt>(got));
        remaining -= static_cast<std::uint32_t>(got);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(got);
        return true;
    }

    bool ended() const { return done; }
    const std::uint8_t* followingHeader() const { return header; }

    std::string error;

  private:
    bool closeChunk() {
        std::uint8_t stored[4];
        if (!in.read(stored, 4)) {
            error = in.failure();
            return false;
        }
        if (be32(stored) != crc) {
            error = "IDAT: CRC error";
            return false;
        }
        return true;
    }

    bool nextChunk() {
        if (!in.readChunkHeader(header)) {
            error = in.failure();
            return false;
        }
        if (be32(header) > largestChunk) {
            error = "PNG unsigned integer out of range";
            return false;
        }
        if (!isType(header, "IDAT")) {
            done = true;
            return false;
        }
        remaining = be32(header);
        crc = crc32(0, header + 4, 4);
        return true;
    }

    pngBytes& in;
    std::uint32_t remaining;
    uLong crc = 0;
    bool done = false;
    std::uint8_t header[8] = {};
};

// After the image data: every chunk up to and including IEND must be there; IEND's CRC is
// checked like any critical chunk's. Ancillary chunks, and stray IDAT chunks after the image
// (libpng only warns about them), are skipped; any other critical chunk changes how the
// picture is to be read, so it is refused.
Status walkToEnd(pngBytes& in, const std::uint8_t* firstHeader) {
    std::uint8_t header[8];
    std::memcpy(header, firstHeader, 8);
    std::vector<std::uint8_t> skip(4096);
    for (;;) {
        const std::uint32_t length = be32(header);
        if (length > largestChunk) {
            return fail("PNG unsigned integer out of range");
        }
        const std::string type(reinterpret_cast<const char*>(header + 4), 4);
        if (isCritical(header) && type != "IDAT" && type != "IEND") {
            return fail(type + (type == "IHDR" || type == "PLTE" ? ": out of place"
                                                                 : ": unhandled critical chunk"));
        }
        if (isType(header, "IEND")) {
            std::uint8_t stored[4];
            if (!in.read(stored, 4)) {
                return fail(in.failure());
            }
            if (length != 0 || be32(stored) != crc32(0, header + 4, 4)) {
                return fail("IEND: CRC error");
            }
            return {};
        }
        for (std::uint64_t left = std::uint64_t{length} + 4; left > 0;) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, skip.size()));
            if (!in.read(skip.data(), n)) {
                return fail(in.failure());
            }
            left -= n;
        }
        if (!in.readChunkHeader(header)) {
            return fail(in.failure());
        }
    }
}

inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter into `row`, given the row above (zeros for the first). `unit` is the
// filter's byte distance, a compile-time constant in the common cases so the loops unroll.
template <std::size_t fixedUnit>
bool unfilterRow(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* above,
                 std::uint8_t* row, std::size_t size, std::size_t anyUnit) {
    const std::size_t unit = fixedUnit != 0 ? fixedUnit : anyUnit;
    const std::size_t first = std::min(unit, size);
    switch (type) {
        case 0:
            std::memcpy(row, in, size);
            return true;
        case 1:
            std::memcpy(row, in, first);
            for (std::size_t i = unit; i < size; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] + row[i - unit]);
            }
            return true;
        case 2:
            for (std::size_t i = 0; i < size; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] + above[i]);
            }
            return true;
        case 3:
            for (std::size_t i = 0; i < first; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] + (above[i] >> 1));
            }
            for (std::size_t i = unit; i < size; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] + ((row[i - unit] + above[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < first; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] + above[i]);
            }
            for (std::size_t i = unit; i < size; ++i) {
                row[i] = static_cast<std::uint8_t>(in[i] +
                                                   paeth(row[i - unit], above[i], above[i - unit]));
            }
            return true;
        default:
            return false;
    }
}

bool unfilter(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* above,
              std::uint8_t* row, std::size_t size, std::size_t unit) {
    switch (unit) {
        case 1:
            return unfilterRow<1>(type, in, above, row, size, unit);
        case 3:
            return unfilterRow<3>(type, in, above, row, size, unit);
        case 4:
            return unfilterRow<4>(type, in, above, row, size, unit);
        case 6:
            return unfilterRow<6>(type, in, above, row, size, unit);
        case 8:
            return unfilterRow<8>(type, in, above, row, size, unit);
        default:
            return unfilterRow<0>(type, in, above, row, size, unit);
    }
}

}  // namespace

pngBytes::pngBytes(std::FILE* file, std::uint64_t headerBytes)
    : file(file),
      buffer(readBufferSize),
      limit(headerBytes),
      overLimit("image: PNG has no image data in its first " + std::to_string(headerBytes >> 20) +
                " MiB") {}

void pngBytes::limitTo(std::uint64_t most, std::string refusal) {
    limit = most;
    overLimit = std::move(refusal);
}

bool pngBytes::refill() {
    at = 0;
    end = std::fread(buffer.data(), 1, buffer.size(), file);
    return end > 0;
}

bool pngBytes::allowed(std::size_t more) {
    if (consumed + more > limit) {
        why = overLimit;
        return false;
    }
    consumed += more;
    return true;
}

bool pngBytes::read(std::uint8_t* out, std::size_t count) {
    if (!allowed(count)) {
        return false;
    }
    while (count > 0) {
        if (at == end && !refill()) {
            return false;
        }
        const std::size_t n = std::min(count, end - at);
        std::memcpy(out, buffer.data() + at, n);
        at += n;
        out += n;
        count -= n;
    }
    return true;
}

bool pngBytes::readChunkHeader(std::uint8_t* out) {
    if (!read(out, 8)) {
        return false;
    }
    if (!std::all_of(out + 4, out + 8, isLetter)) {
        why = "invalid chunk type";
        return false;
    }
    std::memcpy(header, out, 8);
    return true;
}

std::size_t pngBytes::borrow(const std::uint8_t** data, std::size_t most) {
    if (at == end && !refill()) {
        return 0;
    }
    const std::size_t n = std::min(most, end - at);
    if (!allowed(n)) {
        return 0;
    }
    *data = buffer.data() + at;
    at += n;
    return n;
}

Status readPNGRows(pngBytes& in, std::uint32_t idatLength, std::uint32_t height,
                   std::size_t rowBytes, std::size_t pixelBytes,
                   const std::function<void(std::uint32_t, const std::uint8_t*)>& onRow) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return fail("IDAT: insufficient memory");
    }
    struct inflateEnder {
        z_stream* z;
        ~inflateEnder() { inflateEnd(z); }
    } ender{&z};
    // The checksum of the inflated data repeats what the chunk CRCs already check.
    inflateValidate(&z, 0);

    idatInput idat(in, idatLength);
    const std::size_t stride = rowBytes + 1;  // each row starts with its filter type
    std::vector<std::uint8_t> ring(stride * ringRows);
    // Rows handed over and rows done with. A side that fails sets `stopped` in its counter,
    // which wakes and stops the other.
    constexpr std::uint32_t stopped = 1u << 31;
    std::atomic<std::uint32_t> inflated{0}, unfiltered{0};
    std::string helperError;
    std::vector<std::uint8_t> above(rowBytes, 0), row(rowBytes);

    // Undoes row r's filter, in its ring slot, and hands it on; false on a bad filter.
    auto undoRow = [&](std::uint32_t r) {
        const std::uint8_t* slot = ring.data() + std::size_t{r % ringRows} * stride;
        if (!unfilter(slot[0], slot + 1, above.data(), row.data(), rowBytes, pixelBytes)) {
            helperError = "bad adaptive filter value";
            return false;
        }
        onRow(r, row.data());
        std::swap(above, row);
        return true;
    };
    auto undo = [&] {
        for (std::uint32_t r = 0; r < height; ++r) {
            std::uint32_t ready = inflated.load(std::memory_order_acquire);
            while (ready <= r) {  // a stopped counter is larger than any row
                inflated.wait(ready, std::memory_order_acquire);
                ready = inflated.load(std::memory_order_acquire);
            }
            if (ready & stopped) {
                return;  // the inflater gave up
            }
            if (!undoRow(r)) {
                unfiltered.store(r | stopped, std::memory_order_release);
                unfiltered.notify_one();
                return;
            }
            unfiltered.store(r + 1, std::memory_order_release);
            unfiltered.notify_one();
        }
    };

    std::string error;
    {
        // Without a free helper this thread undoes each row's filter as soon as it is inflated.
        const std::optional<helperJob> helper = onFreeHelper(undo);
        bool streamEnded = false;
        for (std::uint32_t r = 0; r < height && error.empty(); ++r) {
            // Wait for the slot to be free.
            std::uint32_t done = unfiltered.load(std::memory_order_acquire);
            while (helper && (done & stopped) == 0 && r - done >= ringRows) {
                unfiltered.wait(done, std::memory_order_acquire);
                done = unfiltered.load(std::memory_order_acquire);
            }
            if (done & stopped) {
                break;
            }
            z.next_out = ring.data() + std::size_t{r % ringRows} * stride;
            z.avail_out = static_cast<uInt>(stride);
            while (z.avail_out > 0) {
                if (streamEnded) {
                    error = "Not enough image data";
                    break;
                }
                if (z.avail_in == 0 && !idat.feed(z)) {
                    error = idat.ended() ? "Not enough image data" : idat.error;
                    break;
                }
                const int status = inflate(&z, Z_NO_FLUSH);
                if (status == Z_STREAM_END) {
                    streamEnded = true;
                } else if (status != Z_OK && status != Z_BUF_ERROR) {
                    error =
                        std::string("IDAT: ") + (z.msg != nullptr ? z.msg : "decompression error");
                    break;
                }
            }
            if (!helper) {
                if (error.empty() && !undoRow(r)) {
                    break;
                }
                continue;
            }
            // Rows are handed over in batches: waking the helper for every row costs more
            // than undoing a row's filter.
            if (error.empty() && ((r + 1) % handOver == 0 || r + 1 == height)) {
                inflated.store(r + 1, std::memory_order_release);
                inflated.notify_one();
            }
        }
        if (helper && !error.empty()) {
            inflated.store(inflated.load() | stopped, std::memory_order_release);
            inflated.notify_one();
        }
    }  // the helper has finished here
    if (!helperError.empty()) {
        return fail(helperError);
    }
    if (!error.empty()) {
        return fail(error);
    }
    // The rest of the image data: its end and its checks, then the chunks to IEND. Data beyond
    // the last row stops the inflating (so a stream padded with a flood of zeros costs
    // nothing); the chunks are still read through and their CRCs checked.
    std::uint8_t spill[256];
    bool inflating = true;
    while (!idat.ended()) {
        if (z.avail_in == 0 && !idat.feed(z)) {
            if (!idat.ended()) {
                return fail(idat.error);
            }
            break;
        }
        if (!inflating) {
            z.avail_in = 0;
            continue;
        }
        z.next_out = spill;
        z.avail_out = sizeof spill;
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
            return fail(std::string("IDAT: ") + (z.msg != nullptr ? z.msg : "decompression error"));
        }
        if (status == Z_STREAM_END || z.avail_out < sizeof spill) {
            inflating = false;
            z.avail_in = 0;
        }
    }
    return walkToEnd(in, idat.followingHeader());
}

}  // namespace backend
