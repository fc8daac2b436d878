#pragma once
// The pixel rows of a non-interlaced PNG, read on two threads. Inflating the image data is most
// of a PNG's decoding cost and undoing the row filters most of the rest; both are strictly
// sequential, but they can run side by side: this thread inflates while a helper undoes the
// filters, a few rows behind. Interlaced pictures go through libpng instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "error.hpp"

namespace backend {

// The file's bytes through one large buffer, shared by libpng's read callback and the row
// reader so neither reads past the other.
class pngBytes {
  public:
    explicit pngBytes(std::FILE* file);

    // Copies `count` bytes; false if the file ends first or cannot be read.
    bool read(std::uint8_t* out, std::size_t count);
    // Up to `most` bytes that may be used until the next call, without copying; none at the
    // end of the file.
    std::size_t borrow(const std::uint8_t** data, std::size_t most);

    // The last 8 bytes handed out by read() in one piece: libpng reads chunk headers that way,
    // so after its header pass this is the first IDAT chunk's length and type.
    const std::uint8_t* lastHeader() const { return header; }

  private:
    bool refill();

    std::FILE* file;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0, end = 0;
    std::uint8_t header[8] = {};
};

// Reads the image data of a non-interlaced PNG from the first IDAT chunk's data, whose length
// is `idatLength`, to the end of the file's IEND chunk. `onRow(row, bytes)` receives every
// unfiltered row in order, on a helper thread, `rowBytes` bytes each; it must not touch anything
// this thread uses until the call returns. `pixelBytes` is the filter unit (bytes per pixel,
// at least 1). Errors use libpng's words: "Read Error", "IDAT: CRC error", "Not enough image
// data", "IDAT: <zlib's message>", "bad adaptive filter value".
Status readPNGRows(pngBytes& in, std::uint32_t idatLength, std::uint32_t height,
                   std::size_t rowBytes, std::size_t pixelBytes,
                   const std::function<void(std::uint32_t, const std::uint8_t*)>& onRow);

}  // namespace backend
