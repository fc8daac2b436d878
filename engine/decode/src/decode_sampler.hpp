#pragma once
// The nearest-neighbour plan shared by the decoders: which stored rows and columns of a picture
// some stitch reads, and where each sampled pixel lands in the small raster. Decoders stream the
// stored rows top to bottom and hand each wanted row over once; nothing else is kept, so memory
// follows the raster, not the photo. The stored picture may be turned or mirrored (EXIF
// orientation); the rule is applied to the upright picture and mapped back to stored pixels.
// With Sampling::Area every stored row and column is wanted, and each filled row is added, in
// linear light, to the running sums of the footprints it falls in. With Sampling::AreaByAlpha
// and a picture that can be transparent, the rows carry alpha too and the sums are weighted by
// it; a picture without alpha or a transparent colour takes Area's path, byte for byte and at
// its speed.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/picture_limits.hpp"
#include "decode/picture.hpp"

namespace backend {

// "image: picture too large (W x H)" (beyond limits.Side or limits.Pixels) or "image: picture
// has no pixels (W x H)", else success.
Status checkPictureSize(std::int64_t width, std::int64_t height,
                        const PictureLimits& limits = pictureLimits);

// "image: picture too large (W x H)", for a picture that needs more memory than allowed.
std::string tooLarge(std::int64_t width, std::int64_t height);

// "image: the file holds far more data than a W x H picture needs", for input that goes on
// (a pipe that never ends, say) without bringing the picture nearer its end.
std::string tooMuchData(std::int64_t width, std::int64_t height);

// Source index of every destination index: floor((2i+1)*source / (2*dest)) in unsigned 64-bit.
std::vector<std::uint32_t> nearestIndices(std::uint64_t source, std::uint64_t dest);

// Colour c premultiplied by alpha a, as source-over onto transparent black leaves it.
inline std::uint8_t premultiply8(std::uint32_t c, std::uint32_t a) {
    return static_cast<std::uint8_t>(c * a * 257 / 255 / 256);
}
inline std::uint8_t premultiply16(std::uint32_t c, std::uint32_t a) {
    return static_cast<std::uint8_t>(std::uint64_t{c} * a / 65535 >> 8);
}

class Sampler {
  public:
    // `stored` is the picture as its rows come out of the decoder; `orientation` is the EXIF
    // value (1 upright, 2..8 mirrored/turned; anything else counts as 1). Asks `chooseSize` for
    // the raster size with the upright size. `transparent` says the picture has alpha or a
    // transparent colour; with Sampling::AreaByAlpha it makes the rows carry alpha (weighsAlpha).
    // Errors: the picture or the raster is too large, or the chosen size is negative.
    static Result<Sampler> make(PictureSize stored, int orientation, const ChooseSize& chooseSize,
                                Sampling sampling = Sampling::Centre,
                                const PictureLimits& limits = pictureLimits,
                                bool transparent = false);

    // The first stored row at or after `row` that some stitch reads; the stored height if none.
    std::uint32_t nextWanted(std::uint32_t row) const;
    bool wanted(std::uint32_t row) const {
        return everyRow || lineStart[row] != lineStart[row + 1];
    }

    // Sampled stored columns of every wanted row, in the order fill() passes them.
    const std::vector<std::uint32_t>& columns() const { return storedColumns; }

    // Places the wanted stored row `row`. `pixel(storedColumn, out)` writes the three
    // premultiplied bytes of that stored pixel to out; it is called once per sampled column.
    // `line` (lineBytes() long) is the caller's working row: the sampler keeps none, so threads
    // that each own a line may fill different stored rows at once, as their raster pixels differ.
    template <class PixelFn>
    void fill(std::uint32_t row, std::uint8_t* line, PixelFn&& pixel) {
        gather<3>(line, pixel);
        place(row, line);
    }
    std::size_t lineBytes() const { return storedColumns.size() * (alphaWeighed ? 4 : 3); }

    // Whether the rows must carry alpha: then a decoder places them with fillWithAlpha, whose
    // `pixel(storedColumn, out)` writes the stored pixel's own (not premultiplied) red, green and
    // blue and its alpha, four bytes. A 16-bit alpha is rounded to 8 bits, so a pixel at or
    // above half counts as at least half.
    bool weighsAlpha() const { return alphaWeighed; }
    template <class PixelFn>
    void fillWithAlpha(std::uint32_t row, std::uint8_t* line, PixelFn&& pixel) {
        gather<4>(line, pixel);
        addToFootprintsByAlpha(row, line);
    }

    // Sampling::Area reads every stored column in order, so a decoder that already has a row
    // as packed 8-bit RGB hands it over whole instead of copying it through fill().
    bool takesWholeRows() const { return everyRow && !alphaWeighed; }
    void placeWhole(std::uint32_t row, const std::uint8_t* rgb) { addToFootprints(row, rgb); }

    // The finished raster. Rows never filled stay black.
    SampledPicture take();

    Sampler() = default;
    Sampler(Sampler&& other) noexcept;

  private:
    // The sampled stored columns of a row into `line`, `Bytes` a pixel.
    template <std::size_t Bytes, class PixelFn>
    void gather(std::uint8_t* line, PixelFn& pixel) {
        for (std::uint32_t column : storedColumns) {
            pixel(column, line);
            line += Bytes;
        }
    }
    void place(std::uint32_t row, const std::uint8_t* line);
    template <bool ByAlpha>
    void addToFootprintsOf(std::uint32_t row, const std::uint8_t* line);
    void addToFootprints(std::uint32_t row, const std::uint8_t* line);
    void addToFootprintsByAlpha(std::uint32_t row, const std::uint8_t* line);
    void prepareArea(bool mirrorRow, bool mirrorColumn);

    std::uint32_t width = 0, height = 0;  // stored
    SampledPicture picture;
    bool transposed = false;
    // Destination lines (raster rows, or raster columns when transposed) fed by each stored row:
    // lines[lineStart[r] .. lineStart[r+1]).
    std::vector<std::uint32_t> lineStart;
    std::vector<std::uint32_t> lines;
    std::vector<std::uint32_t> storedColumns;  // stored column for each position along a line

    // Sampling::Area. "Line" and "along" are the raster's rows and columns, or its columns and
    // rows when the picture is stored turned. Each stored row adds to the lines
    // [lineFirst[r], lineEnd[r]); each stored column to the positions [alongFirst[c],
    // alongEnd[c]) along them. Two decoders may add rows at once; the lock guards the sums.
    bool everyRow = false;
    std::vector<std::uint32_t> lineFirst, lineEnd, alongFirst, alongEnd;
    std::vector<std::uint32_t> lineCount, alongCount;  // source pixels per line, per position
    bool alongSingle = false;  // every stored column feeds exactly one position
    // When alongSingle: the stored columns of each position form one run; the runs in stored
    // column order, a position and the end of its run each.
    struct columnRun {
        std::uint32_t Position, End;
    };
    std::vector<columnRun> alongRuns;
    std::vector<double> sums;  // raster-sized, three a pixel
    // Sampling::AreaByAlpha of a picture that can be transparent: `sums` then hold colour times
    // alpha (0..1), and these each footprint's alpha in 8-bit units, exactly.
    bool alphaWeighed = false;
    std::vector<std::uint64_t> alphaSums;
    std::mutex sumsLock;
};

}  // namespace backend
