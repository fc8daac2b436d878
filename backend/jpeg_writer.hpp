#pragma once
// A baseline JPEG encoder fed row by row, with the settings of the exported chart: quality 95
// (the example tables of the JPEG standard scaled by the usual rule), 4:2:0 chroma, the example
// Huffman tables, and no application segment (no JFIF header, no resolution record).

#include <cstdint>
#include <functional>
#include <string>

#include "error.hpp"

namespace backend {

// Fills `rows` with the next rows of the picture, each width * 3 bytes of RGB, and returns how
// many it filled (at least 1, at most `capacity`). `rows[i]` may be pointed at any buffer that
// stays valid until the next call; the same buffer may serve several rows.
using rowSource = std::function<int(std::uint8_t** rows, int capacity)>;

// Encodes a width x height picture into the open file descriptor `fd`. `path` only names the
// file in error texts ("write <path>: <reason>"); encoder errors read "jpeg: <reason>".
// The source must not throw.
Status writeJPEG(int fd, const std::string& path, std::int64_t width, std::int64_t height,
                 const rowSource& source);

}  // namespace backend
