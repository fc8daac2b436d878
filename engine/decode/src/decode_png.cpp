#include "decode_png.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decode_png_rows.hpp"
#include "decode_sampler.hpp"

namespace backend {

namespace {

// Ancillary chunks the chart has no use for; some are compressed, so skipping them also keeps a
// small file from inflating into a large one.
constexpr png_byte ignoredChunks[] = {
    'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
    'z', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0',
};
// libpng's own guard on the header stays on; the tighter limit of the engine comes after, with
// a message that names the size.
constexpr png_uint_32 pngSideLimit = 1000000;
constexpr png_uint_32 chunkCacheMax = 128;
constexpr std::size_t idatReadSize = 64 * 1024;
constexpr png_alloc_size_t chunkMallocMax = 8u << 20;

// libpng is C: its errors leave by longjmp back to runDecoder(), so nothing between that frame
// and libpng may own anything with a destructor. All state of one decode lives in this record,
// owned by the caller's frame.
struct pngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};

    const ChooseSize* chooseSize = nullptr;
    Sampling sampling = Sampling::Centre;
    const PictureLimits* limits = &pictureLimits;
    std::optional<Sampler> sampler;
    std::vector<std::uint8_t> line;  // the sampler's working row
    std::string refusal;             // our own error, when the picture is refused before decoding
    ErrorCode refusalCode = ErrorCode::Failed;

    // The header, read before any row.
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    bool hasTransparentColor = false;  // grey or RGB tRNS: one colour that is fully transparent
    png_color_16 transparentColor{};
    // Each entry's own colour and its alpha; opaque black past the palette's end.
    std::array<std::uint8_t, 256 * 4> paletteWithAlpha{};

    // Reads go through one large buffer: libpng asks for a few bytes at a time.
    std::optional<pngBytes> bytes;
    // Non-interlaced pictures: libpng reads the header, the rows are read after it (readPNGRows).
    bool rowsPending = false;
    std::size_t rowBytes = 0, pixelBytes = 1;

    std::vector<png_byte> scratch;
    // Interlaced pictures fill each row over seven passes, so the sampled rows are kept whole
    // until the last pass: keptOf[row] is the row's index in kept, or -1. A kept row is made
    // when the first pass that holds it is read, so a file that ends early (or a header that
    // promises far more than the file holds) costs no more memory than the rows read.
    std::vector<std::int32_t> keptOf;
    std::vector<std::vector<png_byte>> kept;

    ~pngJob() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, &info, nullptr);
        }
    }
};

[[noreturn]] void decoderFailed(png_structp png, png_const_charp message) {
    auto* job = static_cast<pngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about metadata (a bad ancillary chunk is dropped); the pixels are unharmed.
void decoderWarned(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<pngJob*>(png_get_io_ptr(png));
    const bool header = (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR;
    if (!(header && count == 8 ? job->bytes->readChunkHeader(out) : job->bytes->read(out, count))) {
        png_error(png, job->bytes->failure().c_str());
    }
}

inline std::uint32_t be16(const png_byte* p) {
    return std::uint32_t{p[0]} << 8 | p[1];
}

// One sample of a 1-, 2- or 4-bit row, the first in the high bits of its byte.
inline std::uint32_t packed(const png_byte* row, std::uint32_t x, int depth) {
    const std::size_t bit = std::size_t{x} * static_cast<std::size_t>(depth);
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A grey pixel as stored (what a transparent colour names) and in 8 bits.
struct greyPixel {
    std::uint32_t Raw;
    std::uint8_t Grey;
};

inline greyPixel greyAt(const png_byte* data, std::uint32_t x, int depth) {
    if (depth == 16) {
        const std::uint32_t raw = be16(data + std::size_t{x} * 2);
        return {raw, static_cast<std::uint8_t>(raw >> 8)};
    }
    if (depth == 8) {
        return {data[x], data[x]};
    }
    const std::uint32_t raw = packed(data, x, depth);
    return {raw, static_cast<std::uint8_t>(raw * 255 / ((1u << depth) - 1))};
}

// A 16-bit alpha in 8 bits, to the nearest: half or more stays half or more.
inline std::uint8_t alpha8(std::uint32_t alpha16) {
    return static_cast<std::uint8_t>((alpha16 * 255 + 32767) / 65535);
}

// A stored pixel as its samples are: its own colour and its alpha, in `Bits` (8 or 16) bits.
struct straightPixel {
    std::uint32_t R, G, B, A;
};

// Places a stored row whose pixels `read(x)` gives, as the sampler wants them: each pixel's own
// colour in 8 bits and its alpha when the sampler weighs alpha, else the colour premultiplied
// by the alpha. `SeeThrough`: the picture may have pixels that are not opaque; without it the
// colour is taken as it is (premultiplying by full alpha leaves it so).
template <int Bits, bool SeeThrough, class Read>
void placeWith(Sampler& s, std::uint32_t row, std::uint8_t* line, Read read) {
    constexpr int drop = Bits - 8;
    if (s.weighsAlpha()) {
        s.fillWithAlpha(row, line, [=](std::uint32_t x, std::uint8_t* out) {
            const straightPixel p = read(x);
            out[0] = static_cast<std::uint8_t>(p.R >> drop);
            out[1] = static_cast<std::uint8_t>(p.G >> drop);
            out[2] = static_cast<std::uint8_t>(p.B >> drop);
            out[3] = Bits == 16 ? alpha8(p.A) : static_cast<std::uint8_t>(p.A);
        });
        return;
    }
    s.fill(row, line, [=](std::uint32_t x, std::uint8_t* out) {
        const straightPixel p = read(x);
        if constexpr (!SeeThrough) {
            out[0] = static_cast<std::uint8_t>(p.R >> drop);
            out[1] = static_cast<std::uint8_t>(p.G >> drop);
            out[2] = static_cast<std::uint8_t>(p.B >> drop);
        } else if constexpr (Bits == 16) {
            out[0] = premultiply16(p.R, p.A);
            out[1] = premultiply16(p.G, p.A);
            out[2] = premultiply16(p.B, p.A);
        } else {
            out[0] = premultiply8(p.R, p.A);
            out[1] = premultiply8(p.G, p.A);
            out[2] = premultiply8(p.B, p.A);
        }
    });
}

// The same row, 8 or 16 bits a sample as the picture has them.
template <bool SeeThrough, class Read8, class Read16>
void placeAtDepth(Sampler& s, std::uint32_t row, std::uint8_t* line, int depth, Read8 read8,
                  Read16 read16) {
    if (depth == 16) {
        placeWith<16, SeeThrough>(s, row, line, read16);
    } else {
        placeWith<8, SeeThrough>(s, row, line, read8);
    }
}

// Places stored row `row` of any kind of PNG. A transparent colour (tRNS of a grey or RGB
// picture) is that colour at alpha 0.
void placeRow(pngJob& job, std::uint32_t row, const png_byte* data) {
    Sampler& s = *job.sampler;
    std::uint8_t* line = job.line.data();
    const int depth = job.depth;
    const png_color_16 key = job.transparentColor;
    switch (job.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const std::uint8_t* palette = job.paletteWithAlpha.data();
            placeWith<8, true>(s, row, line, [=](std::uint32_t x) {
                const std::uint32_t index = depth == 8 ? data[x] : packed(data, x, depth);
                const std::uint8_t* entry = palette + index * 4;
                return straightPixel{entry[0], entry[1], entry[2], entry[3]};
            });
            break;
        }
        case PNG_COLOR_TYPE_GRAY: {
            auto grey = [=](std::uint32_t x, auto full, auto keyed) {
                const greyPixel pixel = greyAt(data, x, depth);
                const std::uint32_t g = depth == 16 ? pixel.Raw : pixel.Grey;
                return straightPixel{g, g, g, keyed && pixel.Raw == key.gray ? 0u : full};
            };
            if (job.hasTransparentColor) {
                placeAtDepth<true>(
                    s, row, line, depth, [=](std::uint32_t x) { return grey(x, 255u, true); },
                    [=](std::uint32_t x) { return grey(x, 65535u, true); });
            } else {
                placeAtDepth<false>(
                    s, row, line, depth, [=](std::uint32_t x) { return grey(x, 255u, false); },
                    [=](std::uint32_t x) { return grey(x, 65535u, false); });
            }
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            placeAtDepth<true>(
                s, row, line, depth,
                [=](std::uint32_t x) {
                    const png_byte* p = data + std::size_t{x} * 2;
                    return straightPixel{p[0], p[0], p[0], p[1]};
                },
                [=](std::uint32_t x) {
                    const png_byte* p = data + std::size_t{x} * 4;
                    const std::uint32_t g = be16(p);
                    return straightPixel{g, g, g, be16(p + 2)};
                });
            break;
        case PNG_COLOR_TYPE_RGB: {
            auto rgb8 = [=](std::uint32_t x, auto keyed) {
                const png_byte* p = data + std::size_t{x} * 3;
                const bool clear =
                    keyed && p[0] == key.red && p[1] == key.green && p[2] == key.blue;
                return straightPixel{p[0], p[1], p[2], clear ? 0u : 255u};
            };
            auto rgb16 = [=](std::uint32_t x, auto keyed) {
                const png_byte* p = data + std::size_t{x} * 6;
                const std::uint32_t r = be16(p), g = be16(p + 2), b = be16(p + 4);
                const bool clear = keyed && r == key.red && g == key.green && b == key.blue;
                return straightPixel{r, g, b, clear ? 0u : 65535u};
            };
            if (job.hasTransparentColor) {
                placeAtDepth<true>(
                    s, row, line, depth, [=](std::uint32_t x) { return rgb8(x, true); },
                    [=](std::uint32_t x) { return rgb16(x, true); });
            } else {
                placeAtDepth<false>(
                    s, row, line, depth, [=](std::uint32_t x) { return rgb8(x, false); },
                    [=](std::uint32_t x) { return rgb16(x, false); });
            }
            break;
        }
        case PNG_COLOR_TYPE_RGB_ALPHA:
            placeAtDepth<true>(
                s, row, line, depth,
                [=](std::uint32_t x) {
                    const png_byte* p = data + std::size_t{x} * 4;
                    return straightPixel{p[0], p[1], p[2], p[3]};
                },
                [=](std::uint32_t x) {
                    const png_byte* p = data + std::size_t{x} * 8;
                    return straightPixel{be16(p), be16(p + 2), be16(p + 4), be16(p + 6)};
                });
            break;
        default:
            break;
    }
}

// After the header: the size check, the sampling plan and the buffers. Calls no libpng function
// that can fail, so it may hold C++ objects.
bool prepare(pngJob& job, png_colorp palette, int paletteSize, png_bytep alphas, int alphaCount,
             png_size_t rowBytes) {
    const bool transparent = job.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                             job.colorType == PNG_COLOR_TYPE_RGB_ALPHA || job.hasTransparentColor ||
                             (job.colorType == PNG_COLOR_TYPE_PALETTE && alphaCount > 0);
    auto sampler = Sampler::make({job.width, job.height}, 1, *job.chooseSize, job.sampling,
                                 *job.limits, transparent);
    if (!sampler) {
        job.refusal = sampler.error().Message;
        job.refusalCode = sampler.error().Code;
        return false;
    }
    job.sampler.emplace(std::move(*sampler));
    job.line.resize(job.sampler->lineBytes());
    for (int i = 0; i < paletteSize && i < 256; ++i) {
        const std::uint32_t alpha = i < alphaCount ? alphas[i] : 255;
        const png_color& own = palette[i];
        const std::uint8_t withAlpha[4] = {own.red, own.green, own.blue,
                                           static_cast<std::uint8_t>(alpha)};
        std::memcpy(job.paletteWithAlpha.data() + static_cast<std::size_t>(i) * 4, withAlpha, 4);
    }
    for (int i = std::max(paletteSize, 0); i < 256; ++i) {
        job.paletteWithAlpha[static_cast<std::size_t>(i) * 4 + 3] = 255;
    }
    job.scratch.resize(rowBytes);
    if (job.interlace != PNG_INTERLACE_NONE) {
        job.keptOf.assign(job.height, -1);
        for (std::uint32_t row = 0; row < job.height; ++row) {
            if (job.sampler->wanted(row)) {
                job.keptOf[row] = static_cast<std::int32_t>(job.kept.size());
                job.kept.emplace_back();
            }
        }
    }
    // The image data can hold no more than every row stored, each with its filter byte (one
    // per pass when interlaced), plus the little that storing without compression adds.
    const std::uint64_t raw = std::uint64_t{job.height} * (rowBytes + 8);
    job.bytes->limitTo(job.limits->HeaderBytes + 2 * raw, tooMuchData(job.width, job.height));
    return true;
}

// Where libpng writes stored row `row` during interlace pass `pass`: the kept row (made the
// first time a pass holds the row), else the scratch row that nothing reads.
png_bytep passTarget(pngJob& job, std::uint32_t row, int pass) {
    // Adam7: the first row and the row step of each pass.
    static constexpr std::uint32_t firstRow[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr std::uint32_t rowStep[7] = {8, 8, 8, 4, 4, 2, 2};
    const std::int32_t index = job.keptOf[row];
    if (index < 0) {
        return job.scratch.data();
    }
    std::vector<png_byte>& kept = job.kept[static_cast<std::size_t>(index)];
    if (kept.empty()) {
        if (row % rowStep[pass] != firstRow[pass]) {
            return job.scratch.data();  // libpng writes nothing to a row outside the pass
        }
        kept.resize(job.scratch.size());
    }
    return kept.data();
}

// The only frame with setjmp; holds nothing that a jump could skip destroying.
bool runDecoder(pngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) {
        return false;
    }
    png_structp png = job.png;
    png_infop info = job.info;
    png_set_user_limits(png, pngSideLimit, pngSideLimit);
    png_set_chunk_cache_max(png, chunkCacheMax);
    png_set_chunk_malloc_max(png, chunkMallocMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks,
                                static_cast<int>(sizeof ignoredChunks / 5));
    png_set_read_fn(png, &job, readInput);
    png_set_sig_bytes(png, 8);
    png_set_compression_buffer_size(png, idatReadSize);
    // Every chunk's CRC is checked, pixel data included, so the zlib checksum over the same
    // data is redundant work.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_get_IHDR(png, info, &job.width, &job.height, &job.depth, &job.colorType, &job.interlace,
                 nullptr, nullptr);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_get_PLTE(png, info, &palette, &paletteSize);
    }
    if (png_get_tRNS(png, info, &alphas, &alphaCount, &transparent) != 0) {
        if (job.colorType == PNG_COLOR_TYPE_GRAY || job.colorType == PNG_COLOR_TYPE_RGB) {
            job.hasTransparentColor = transparent != nullptr;
            if (transparent != nullptr) {
                job.transparentColor = *transparent;
            }
            alphaCount = 0;
        }
    }
    const int passes = job.interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    if (!prepare(job, palette, paletteSize, alphas, alphaCount, png_get_rowbytes(png, info))) {
        return false;
    }
    if (passes == 1) {
        job.rowsPending = true;
        job.rowBytes = png_get_rowbytes(png, info);
        job.pixelBytes = std::max<std::size_t>(
            1, std::size_t{png_get_channels(png, info)} * static_cast<std::size_t>(job.depth) / 8);
        return true;  // the rows are read by readPNGRows
    }
    // Interlaced: libpng lays each pass's pixels into the rows it is given.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t row = 0; row < job.height; ++row) {
            png_read_row(png, passTarget(job, row, pass), nullptr);
        }
    }
    for (std::uint32_t row = 0; row < job.height; ++row) {
        if (job.keptOf[row] >= 0 && !job.kept[job.keptOf[row]].empty()) {
            placeRow(job, row, job.kept[job.keptOf[row]].data());
        }
    }
    png_read_end(png, info);  // with the info, libpng refuses critical chunks it does not know
    return true;
}

}  // namespace

Result<SampledPicture> decodePNG(std::FILE* file, const ChooseSize& chooseSize, Sampling sampling,
                                 const PictureLimits& limits) {
    auto job = std::make_unique<pngJob>();
    job->chooseSize = &chooseSize;
    job->sampling = sampling;
    job->limits = &limits;
    job->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), decoderFailed, decoderWarned);
    if (job->png == nullptr) {
        return fail("image: out of memory", ErrorCode::TooLarge);
    }
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) {
        return fail("image: out of memory", ErrorCode::TooLarge);
    }
    job->bytes.emplace(file, limits.HeaderBytes);
    if (!runDecoder(*job)) {
        if (!job->refusal.empty()) {
            return fail(job->refusal, job->refusalCode);
        }
        return fail(job->message);
    }
    if (job->rowsPending) {
        // libpng stopped right after the first IDAT chunk's header.
        const std::uint8_t* header = job->bytes->lastHeader();
        if (std::memcmp(header + 4, "IDAT", 4) != 0) {
            return fail("image: PNG image data not found");
        }
        const std::uint32_t idatLength = std::uint32_t{header[0]} << 24 |
                                         std::uint32_t{header[1]} << 16 |
                                         std::uint32_t{header[2]} << 8 | header[3];
        pngJob& decoding = *job;
        auto read =
            readPNGRows(*job->bytes, idatLength, job->height, job->rowBytes, job->pixelBytes,
                        [&decoding](std::uint32_t row, const std::uint8_t* data) {
                            if (decoding.sampler->wanted(row)) {
                                placeRow(decoding, row, data);
                            }
                        });
        if (!read) {
            return std::unexpected(read.error());
        }
    }
    return job->sampler->take();
}

}  // namespace backend
