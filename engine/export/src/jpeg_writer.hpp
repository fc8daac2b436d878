#pragma once
// A baseline JPEG encoder with the settings of the exported chart: quality 95 (the example
// tables of the JPEG standard scaled by the usual rule), 4:2:0 chroma, the example Huffman
// tables, and no application segment (no JFIF header, no resolution record).
//
// It takes the picture already in the encoder's own form, Y at full size and Cb, Cr halved both
// ways, computed exactly as the encoder would from RGB rows (jfifYCbCr, halveChroma): a chart's
// rows repeat, so each distinct row is converted once instead of once a row.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/error.hpp"

namespace backend {

struct yccColor {
    std::uint8_t Y = 0, Cb = 0, Cr = 0;
    friend bool operator==(const yccColor&, const yccColor&) = default;
};

// The JFIF conversion in the encoder's fixed-point arithmetic (16 fractional bits, rounded).
yccColor jfifYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// One halved chroma row from two full rows, as the encoder halves 4:2:0: each output sample is
// the sum of a 2x2 square plus 1 and 2 in turn, over 4. `top` and `bottom` hold 2 * out.size()
// samples.
void halveChroma(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
                 std::size_t outWidth);

// Width of a halved chroma plane's rows: whole 8x8 blocks.
inline std::int64_t chromaRowWidth(std::int64_t width) {
    return (width + 15) / 16 * 8;
}

// Sixteen luma rows and the eight chroma rows beside them. Rows below the picture repeat its
// last row, and every row is padded on the right by repeating its last sample, as the encoder
// pads a picture that does not fill whole blocks.
struct planeBand {
    std::array<const std::uint8_t*, 16> Y{};
    std::array<const std::uint8_t*, 8> Cb{}, Cr{};
};

// Fills `band` with the rows of the band that starts at picture row `firstRow` (a multiple of 16).
// The rows must stay valid until the next call. Must not throw.
using bandSource = std::function<void(std::int64_t firstRow, planeBand& band)>;

// Encodes a width x height picture into the open file descriptor `fd`. `path` only names the
// file in error texts ("write <path>: <reason>"); encoder errors read "jpeg: <reason>".
Status writeJPEG(int fd, const std::string& path, std::int64_t width, std::int64_t height,
                 const bandSource& source);

}  // namespace backend
