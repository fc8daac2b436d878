#pragma once
// The pixel rows of a non-interlaced PNG, read on two threads. Inflating the image data is most
// of a PNG's decoding cost and undoing the row filters most of the rest; both are strictly
// sequential, but they can run side by side: this thread inflates while a helper undoes the
// filters, a few rows behind. Interlaced pictures go through libpng instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace backend {

// The file's bytes through one large buffer, shared by libpng's read callback and the row
// reader so neither reads past the other. Input that goes on without bringing the picture
// nearer its end (a pipe of empty chunks, say) is cut off at a limit: before the header is
// known, `headerBytes` (PictureLimits::HeaderBytes); after it, what limitTo() allows.
class pngBytes {
  public:
    pngBytes(std::FILE* file, std::uint64_t headerBytes);

    // Copies `count` bytes; false if the file ends first, cannot be read or goes past the
    // limit (failure() says which).
    bool read(std::uint8_t* out, std::size_t count);
    // Up to `most` bytes that may be used until the next call, without copying; none at the
    // end of the file or past the limit.
    std::size_t borrow(const std::uint8_t** data, std::size_t most);
    // Reads a chunk's length and type into `header`; false as read() does, or when the type is
    // not four ASCII letters ("invalid chunk type").
    bool readChunkHeader(std::uint8_t* header);

    // From now on at most `most` bytes in all, counted from the signature's end; past them the
    // reads fail with `refusal`.
    void limitTo(std::uint64_t most, std::string refusal);
    // Why the last read failed: libpng's own words for a short file ("Read Error"), or a
    // refusal.
    const std::string& failure() const { return why; }

    // The last chunk header read: after libpng's header pass, the first IDAT chunk's.
    const std::uint8_t* lastHeader() const { return header; }

  private:
    bool refill();
    bool allowed(std::size_t more);

    std::FILE* file;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0, end = 0;
    std::uint64_t consumed = 0, limit;
    std::string why = "Read Error", overLimit;
    std::uint8_t header[8] = {};
};

// Reads the image data of a non-interlaced PNG from the first IDAT chunk's data, whose length
// is `idatLength`, to the end of the file's IEND chunk. `onRow(row, bytes)` receives every
// unfiltered row in order, on a helper thread (or on this one when no helper is free),
// `rowBytes` bytes each; it must not touch anything this thread uses until the call returns.
// `pixelBytes` is the filter unit (bytes per pixel, at least 1). Errors use libpng's words: "Read
// Error", "IDAT: CRC error", "Not enough image data", "IDAT: <zlib's message>", "bad adaptive
// filter value", "invalid chunk type",
// "<type>: unhandled critical chunk" and "<type>: out of place" (chunks after the image data that
// a decoder must understand), or are the limit's refusal (pngBytes).
Status readPNGRows(pngBytes& in, std::uint32_t idatLength, std::uint32_t height,
                   std::size_t rowBytes, std::size_t pixelBytes,
                   const std::function<void(std::uint32_t, const std::uint8_t*)>& onRow);

}  // namespace backend
