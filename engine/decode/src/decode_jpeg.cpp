#include "decode_jpeg.hpp"

// jpeglib.h needs <cstdio> before it.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/parallel.hpp"
#include "decode/exif.hpp"
#include "decode_sampler.hpp"
#include "jpeg_cost.hpp"

namespace backend {

namespace {

constexpr std::size_t readChunk = 64 * 1024;
// Input that goes on without bringing the picture nearer its end (a pipe of zeros after the
// header, say) is cut off: before the header, after the limits' HeaderBytes; after it, once the
// data is that much plus far more than any picture of the header's size can take (every coefficient
// at its largest, every byte stuffed).
constexpr std::uint64_t maxBytesPerSample = 16;
// Below this a second decoder costs more than it saves.
constexpr std::uint64_t minSplitPixels = 2'000'000;
constexpr double readGroupCost = 2.6;  // a read row group, in skipped row groups

// libjpeg is C: its errors leave by longjmp back to readHeader() or decodeRows(), so nothing
// between those frames and libjpeg may own anything with a destructor. All state of one decode
// therefore lives in this record, which the caller's frame owns and cleans up.
struct jpegJob {
    jpeg_decompress_struct cinfo{};
    struct errors {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        ErrorCode code;  // Failed unless the refusal is of a kind of its own
    } failure{};
    struct source {
        jpeg_source_mgr manager;
        std::FILE* file;
        int descriptor;  // when >= 0, read with pread from offset instead of from file
        off_t offset;
        const std::uint8_t* head;
        std::size_t headSize;
        bool headGiven;
        std::uint64_t consumed;  // bytes handed to libjpeg so far
        std::uint64_t limit;     // beyond it the input is refused
        JOCTET buffer[readChunk];
    } input{};
    jpeg_progress_mgr progress{};
    // The first EXIF block; other APP1 blocks (XMP and the like) are skipped unread, so a file
    // full of them costs no memory.
    std::array<std::uint8_t, 65535> exif{};
    std::size_t exifSize = 0;

    const ChooseSize* chooseSize = nullptr;
    Sampling sampling = Sampling::Centre;
    // A progressive picture keeps every coefficient in memory until the last scan; beyond
    // JPEGMemory the picture is refused rather than allowed to take the machine's memory.
    const PictureLimits* limits = &pictureLimits;
    std::optional<Sampler> ownSampler;
    Sampler* sampler = nullptr;  // own, or the first decoder's when this one reads the bottom
    bool headerRead = false;     // past the markers before the first scan
    std::string refusal;         // our own error, when the picture is refused before decoding
    ErrorCode refusalCode = ErrorCode::Failed;
    // The stored rows this decoder places: [firstRow, endRow). The decoder that reads the
    // bottom also reads the file to its end and checks it.
    std::uint32_t firstRow = 0;
    std::uint32_t endRow = std::numeric_limits<std::uint32_t>::max();
    std::vector<JSAMPLE> buffer;  // rows of one read
    std::vector<JSAMPROW> rows;
    std::vector<std::uint8_t> line;  // this decoder's working row for the sampler

    ~jpegJob() { jpeg_destroy_decompress(&cinfo); }
};

[[noreturn]] void failWith(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<jpegJob::errors*>(cinfo->err);
    std::longjmp(failure->jump, 1);
}

void setMessage(j_common_ptr cinfo, const std::string& text) {
    auto* failure = reinterpret_cast<jpegJob::errors*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message, "%s", text.c_str());
}

[[noreturn]] void decoderFailed(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<jpegJob::errors*>(cinfo->err);
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) {
        // The coefficients of every scan do not fit in the memory allowed.
        const auto* c = reinterpret_cast<j_decompress_ptr>(cinfo);
        setMessage(cinfo, tooLarge(c->image_width, c->image_height));
        failure->code = ErrorCode::TooLarge;
    } else {
        (*cinfo->err->format_message)(cinfo, failure->message);
    }
    failWith(cinfo);
}

// libjpeg only warns about damaged data (a truncated file, a bad Huffman code) and goes on with
// grey or repeated blocks; a chart of such a picture is wrong, so a warning fails the decode.
// Warnings about metadata that does not touch the pixels are let through, and so are padding
// bytes between the header's markers, which many cameras write. Once the scans begin, stray
// bytes before a marker mean the entropy data lost step, so they fail like any damage.
void decoderMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    switch (cinfo->err->msg_code) {
        case JWRN_JFIF_MAJOR:
        case JWRN_ADOBE_XFORM:
        case JWRN_BOGUS_ICC:
            return;
        case JWRN_EXTRANEOUS_DATA:
            if (!static_cast<const jpegJob*>(cinfo->client_data)->headerRead) {
                return;
            }
            decoderFailed(cinfo);
        default:
            decoderFailed(cinfo);
    }
}

// Whether the scans read so far stay within the work allowed; the message says why not.
bool workAllowed(j_decompress_ptr c) {
    const auto scans = static_cast<std::uint64_t>(std::max(c->input_scan_number, 0));
    const auto* job = static_cast<const jpegJob*>(c->client_data);
    if (auto ok = checkJPEGWork(c->image_width, c->image_height, scans, *job->limits); !ok) {
        setMessage(reinterpret_cast<j_common_ptr>(c), ok.error().Message);
        return false;
    }
    return true;
}

// The scans were counted before decoding when the file could be read twice; from a pipe they
// are counted here as they come.
void progressMonitor(j_common_ptr cinfo) {
    if (!workAllowed(reinterpret_cast<j_decompress_ptr>(cinfo))) {
        failWith(cinfo);
    }
}

// Whether `more` bytes may still be read; the message says why not.
bool inputAllowed(j_decompress_ptr c, std::size_t more) {
    const auto* input = reinterpret_cast<const jpegJob::source*>(c->src);
    if (input->consumed + more <= input->limit) {
        return true;
    }
    const auto* job = static_cast<const jpegJob*>(c->client_data);
    if (!job->headerRead) {
        setMessage(reinterpret_cast<j_common_ptr>(c),
                   "image: JPEG has no image data in its first " +
                       std::to_string(job->limits->HeaderBytes >> 20) + " MiB");
    } else {
        setMessage(reinterpret_cast<j_common_ptr>(c), tooMuchData(c->image_width, c->image_height));
    }
    return false;
}

void sourceInit(j_decompress_ptr) {}
void sourceTerm(j_decompress_ptr) {}

// The bytes already read to recognise the format come first, then the file.
boolean sourceFill(j_decompress_ptr cinfo) {
    auto* input = reinterpret_cast<jpegJob::source*>(cinfo->src);
    if (!input->headGiven) {
        input->headGiven = true;
        if (input->headSize > 0) {
            input->manager.next_input_byte = input->head;
            input->manager.bytes_in_buffer = input->headSize;
            return TRUE;
        }
    }
    std::size_t count = 0;
    if (input->descriptor >= 0) {
        ssize_t got = 0;
        do {
            got = ::pread(input->descriptor, input->buffer, readChunk, input->offset);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            ERREXIT(cinfo, JERR_FILE_READ);
        }
        count = static_cast<std::size_t>(got);
        input->offset += got;
    } else {
        count = std::fread(input->buffer, 1, readChunk, input->file);
        if (count == 0 && std::ferror(input->file)) {
            ERREXIT(cinfo, JERR_FILE_READ);
        }
    }
    if (count == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);  // fails the decode (decoderMessage)
        input->buffer[0] = 0xFF;
        input->buffer[1] = JPEG_EOI;
        count = 2;
    }
    if (!inputAllowed(cinfo, count)) {
        failWith(reinterpret_cast<j_common_ptr>(cinfo));
    }
    input->consumed += count;
    input->manager.next_input_byte = input->buffer;
    input->manager.bytes_in_buffer = count;
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count) {
    auto* input = reinterpret_cast<jpegJob::source*>(cinfo->src);
    if (count <= 0) {
        return;
    }
    while (count > static_cast<long>(input->manager.bytes_in_buffer)) {
        count -= static_cast<long>(input->manager.bytes_in_buffer);
        sourceFill(cinfo);
    }
    input->manager.next_input_byte += count;
    input->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

std::uint8_t nextByte(j_decompress_ptr cinfo) {
    if (cinfo->src->bytes_in_buffer == 0) {
        (*cinfo->src->fill_input_buffer)(cinfo);
    }
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

// Reads an APP1 marker: keeps the first that holds EXIF, skips the rest.
boolean readApp1(j_decompress_ptr cinfo) {
    auto* job = static_cast<jpegJob*>(cinfo->client_data);
    const std::uint32_t high = nextByte(cinfo);
    std::uint32_t length = high << 8 | nextByte(cinfo);
    length = length >= 2 ? length - 2 : 0;
    if (job->exifSize == 0) {
        static constexpr std::uint8_t exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
        std::size_t got = 0;
        for (; got < length && got < sizeof exifHeader; ++got) {
            job->exif[got] = nextByte(cinfo);
        }
        length -= static_cast<std::uint32_t>(got);
        if (got == sizeof exifHeader && std::equal(exifHeader, exifHeader + 6, job->exif.data())) {
            for (; length > 0; --length) {
                job->exif[got++] = nextByte(cinfo);
            }
            job->exifSize = got;
        }
    }
    if (length > 0) {
        (*cinfo->src->skip_input_data)(cinfo, static_cast<long>(length));
    }
    return TRUE;
}

// Between reading the header and decoding: output settings, the picture's size check and the
// sampling plan. Calls no libjpeg function that can fail, so it may hold C++ objects.
bool prepare(jpegJob& job) {
    jpeg_decompress_struct& c = job.cinfo;
    switch (c.jpeg_color_space) {
        case JCS_GRAYSCALE:
            c.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            c.out_color_space = JCS_CMYK;
            break;
        default:
            c.out_color_space = JCS_RGB;
            break;
    }
    c.do_fancy_upsampling = FALSE;  // chroma from the nearest chroma sample
    c.dct_method = JDCT_ISLOW;
    job.input.limit = job.limits->HeaderBytes + maxBytesPerSample * c.image_width * c.image_height *
                                                    static_cast<std::uint64_t>(c.num_components);
    if (job.sampler != nullptr) {
        return true;  // the first decoder's plan
    }
    const int orientation = exifOrientation(job.exif.data(), job.exifSize);
    auto sampler = Sampler::make({c.image_width, c.image_height}, orientation, *job.chooseSize,
                                 job.sampling, *job.limits);
    if (!sampler) {
        job.refusal = sampler.error().Message;
        job.refusalCode = sampler.error().Code;
        return false;
    }
    job.ownSampler.emplace(std::move(*sampler));
    job.sampler = &*job.ownSampler;
    job.line.resize(job.sampler->lineBytes());
    return true;
}

// Adobe writes CMYK inverted (0 = full ink) and says so with its APP14 marker; plain CMYK
// stores ink amounts.
inline std::uint8_t inkToLight(std::uint32_t ink, std::uint32_t black, bool inverted) {
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

void placeRow(jpegJob& job, std::uint32_t row, const JSAMPLE* data) {
    Sampler& sampler = *job.sampler;
    std::uint8_t* line = job.line.data();
    switch (job.cinfo.out_color_space) {
        case JCS_GRAYSCALE:
            sampler.fill(row, line, [data](std::uint32_t x, std::uint8_t* out) {
                out[0] = out[1] = out[2] = data[x];
            });
            break;
        case JCS_CMYK: {
            const bool inverted = job.cinfo.saw_Adobe_marker;
            sampler.fill(row, line, [data, inverted](std::uint32_t x, std::uint8_t* out) {
                const JSAMPLE* p = data + std::size_t{x} * 4;
                out[0] = inkToLight(p[0], p[3], inverted);
                out[1] = inkToLight(p[1], p[3], inverted);
                out[2] = inkToLight(p[2], p[3], inverted);
            });
            break;
        }
        default:
            if (sampler.takesWholeRows()) {
                sampler.placeWhole(row, data);
                break;
            }
            sampler.fill(row, line, [data](std::uint32_t x, std::uint8_t* out) {
                const JSAMPLE* p = data + std::size_t{x} * 3;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            });
            break;
    }
}

// Streams the rows. Row groups (iMCU rows) that no stitch reads are skipped whole: skipping from
// inside a group with vertically subsampled chroma and plain upsampling gives wrong pixels in
// this libjpeg-turbo, and skipping to the bottom would stop reading the file early, so damage in
// the last rows would go unnoticed; the last group is therefore always read.
void readRows(jpegJob& job) {
    jpeg_decompress_struct& c = job.cinfo;
    Sampler& sampler = *job.sampler;
    const std::uint32_t height = c.output_height;
    const std::uint32_t group = static_cast<std::uint32_t>(c.max_v_samp_factor) *
                                static_cast<std::uint32_t>(c.min_DCT_scaled_size);
    const std::uint32_t lastGroup = (height - 1) / group * group;
    // Rows come in the decoder's own batches (two for merged 2x2 chroma), so no row is copied
    // through its spare buffer.
    const std::uint32_t batch = static_cast<std::uint32_t>(job.rows.size());
    std::uint32_t row = 0;
    if (job.firstRow > 0) {
        jpeg_skip_scanlines(&c, job.firstRow);  // whole groups, never to the bottom
        row = job.firstRow;
    }
    const std::uint32_t stop = std::min(job.endRow, height);
    while (row < stop) {
        const std::uint32_t wanted = sampler.nextWanted(row);
        if (wanted >= stop && stop < height) {
            break;  // the rest is the other decoder's
        }
        const std::uint32_t start = std::min(wanted / group * group, lastGroup);
        if (start > row) {
            jpeg_skip_scanlines(&c, start - row);
            row = start;
        }
        const std::uint32_t end = std::min(start + group, height);
        while (row < end) {
            const JDIMENSION got =
                jpeg_read_scanlines(&c, job.rows.data(), std::min(batch, end - row));
            if (got == 0) {
                ERREXIT(&c, JERR_INPUT_EOF);  // only a suspending source returns nothing
            }
            for (JDIMENSION i = 0; i < got; ++i, ++row) {
                if (sampler.wanted(row)) {
                    placeRow(job, row, job.rows[i]);
                }
            }
        }
    }
}

// readHeader() and decodeRows() are the only frames with setjmp; they hold nothing that a jump
// could skip destroying.
bool readHeader(jpegJob& job) {
    if (setjmp(job.failure.jump)) {
        return false;
    }
    jpeg_decompress_struct& c = job.cinfo;
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = static_cast<long>(job.limits->JPEGMemory);
    c.src = &job.input.manager;
    job.progress.progress_monitor = progressMonitor;
    c.progress = &job.progress;
    c.client_data = &job;
    jpeg_set_marker_processor(&c, JPEG_APP0 + 1, readApp1);
    jpeg_read_header(&c, TRUE);
    job.headerRead = true;
    if (!prepare(job)) {
        return false;
    }
    jpeg_calc_output_dimensions(&c);
    return true;
}

bool decodeRows(jpegJob& job) {
    if (setjmp(job.failure.jump)) {
        return false;
    }
    jpeg_decompress_struct& c = job.cinfo;
    jpeg_start_decompress(&c);
    const std::size_t stride =
        std::size_t{c.output_width} * static_cast<std::size_t>(c.output_components);
    const std::size_t batch = static_cast<std::size_t>(std::max(c.rec_outbuf_height, 1));
    job.buffer.resize(stride * batch);
    job.rows.resize(batch);
    for (std::size_t i = 0; i < batch; ++i) {
        job.rows[i] = job.buffer.data() + i * stride;
    }
    readRows(job);
    if (job.endRow >= c.output_height) {
        jpeg_finish_decompress(&c);
    }
    return true;
}

std::unique_ptr<jpegJob> newJob(std::FILE* file, const std::uint8_t* head, std::size_t headSize,
                                const PictureLimits& limits) {
    auto job = std::make_unique<jpegJob>();
    job->cinfo.err = jpeg_std_error(&job->failure.manager);
    job->failure.manager.error_exit = decoderFailed;
    job->failure.manager.emit_message = decoderMessage;
    job->input.manager.init_source = sourceInit;
    job->input.manager.fill_input_buffer = sourceFill;
    job->input.manager.skip_input_data = sourceSkip;
    job->input.manager.resync_to_restart = jpeg_resync_to_restart;
    job->input.manager.term_source = sourceTerm;
    job->input.file = file;
    job->input.descriptor = -1;
    job->input.head = head;
    job->input.headSize = headSize;
    job->input.limit = limits.HeaderBytes;
    job->limits = &limits;
    return job;
}

std::uint64_t roundUp(std::uint64_t value, int unit) {
    const auto step = static_cast<std::uint64_t>(std::max(unit, 1));
    return (value + step - 1) / step * step;
}

// Refuses, before any decoding, a picture in several scans whose coefficients would not fit in
// the memory allowed or whose scans would take too long. The scans are counted by reading the
// file through once more, from `start` with pread, when `descriptor` is a regular file's; from
// a pipe they are counted while decoding instead.
Status checkCost(jpegJob& job, int descriptor, off_t start) {
    jpeg_decompress_struct& c = job.cinfo;
    if (!jpeg_has_multiple_scans(&c)) {
        return {};
    }
    std::uint64_t memory = 0;  // libjpeg's whole-picture coefficient arrays
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& component = c.comp_info[i];
        memory += roundUp(component.width_in_blocks, component.h_samp_factor) *
                  roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    if (memory > static_cast<std::uint64_t>(job.limits->JPEGMemory)) {
        return fail(tooLarge(c.image_width, c.image_height), ErrorCode::TooLarge);
    }
    if (descriptor < 0) {
        return {};
    }
    off_t at = start;
    const std::uint64_t scans = countJPEGScans(
        [descriptor, &at](std::uint8_t* out, std::size_t size) -> std::size_t {
            ssize_t got = 0;
            do {
                got = ::pread(descriptor, out, size, at);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                return 0;
            }
            at += got;
            return static_cast<std::size_t>(got);
        },
        job.limits->JPEGScans);
    return checkJPEGWork(c.image_width, c.image_height, scans, *job.limits);
}

// Where a second decoder should take over, as a stored row, or 0 to decode alone. Entropy
// decoding is sequential, so the second decoder still has to skip everything above its first
// row: the split pays because a row group that is read (entropy decoding, inverse transform,
// colour conversion) costs about 2.6 times one that is skipped, as measured on photos.
std::uint32_t splitRow(const jpegJob& job) {
    const jpeg_decompress_struct& c = job.cinfo;
    if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&c)) ||
        std::uint64_t{c.output_width} * c.output_height < minSplitPixels) {
        return 0;
    }
    const std::uint32_t height = c.output_height;
    const std::uint32_t group = static_cast<std::uint32_t>(c.max_v_samp_factor) *
                                static_cast<std::uint32_t>(c.min_DCT_scaled_size);
    const std::uint32_t groups = (height + group - 1) / group;
    std::vector<double> decoded(groups + 1, 0.0);  // work above each group boundary
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t first = g * group;
        const bool wanted = g + 1 == groups || job.sampler->nextWanted(first) < first + group;
        decoded[g + 1] = decoded[g] + (wanted ? readGroupCost : 1.0);
    }
    const double alone = decoded[groups];
    double best = alone;
    std::uint32_t bestGroup = 0;
    for (std::uint32_t g = 1; g + 1 < groups; ++g) {
        const double top = decoded[g];
        const double bottom = g + (alone - decoded[g]);  // skips the top, reads the rest
        const double longer = std::max(top, bottom);
        if (longer < best) {
            best = longer;
            bestGroup = g;
        }
    }
    return best < alone * 0.93 ? bestGroup * group : 0;
}

}  // namespace

Result<SampledPicture> decodeJPEG(std::FILE* file, const std::uint8_t* head, std::size_t headSize,
                                  const ChooseSize& chooseSize, Sampling sampling,
                                  const PictureLimits& limits) {
    // Where the picture starts, for a second decoder reading the same file on its own.
    const long position = std::ftell(file);
    struct stat status {};
    const bool seekable = position >= static_cast<long>(headSize) &&
                          ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode);

    auto job = newJob(file, head, headSize, limits);
    job->chooseSize = &chooseSize;
    job->sampling = sampling;
    if (!readHeader(*job)) {
        if (!job->refusal.empty()) {
            return fail(job->refusal, job->refusalCode);
        }
        return fail(job->failure.message, job->failure.code);
    }
    const off_t start = static_cast<off_t>(position - static_cast<long>(headSize));
    if (auto affordable = checkCost(*job, seekable ? ::fileno(file) : -1, start); !affordable) {
        return std::unexpected(affordable.error());
    }
    // Large sequential pictures: a free helper decodes the bottom part at the same time.
    std::unique_ptr<jpegJob> bottom;
    std::optional<helperJob> helper;
    bool bottomRead = false;
    const std::uint32_t split = seekable && workerCount() >= 2 ? splitRow(*job) : 0;
    if (split > 0) {
        bottom = newJob(file, nullptr, 0, limits);
        bottom->input.descriptor = ::fileno(file);
        bottom->input.offset = start;
        bottom->sampler = job->sampler;
        bottom->line.resize(job->sampler->lineBytes());
        bottom->firstRow = split;
        const std::uint32_t width = job->cinfo.image_width, height = job->cinfo.image_height;
        jpegJob* part = bottom.get();
        helper = onFreeHelper([part, width, height, &bottomRead] {
            bottomRead = readHeader(*part) && part->cinfo.image_width == width &&
                         part->cinfo.image_height == height && decodeRows(*part);
        });
        if (helper) {
            job->endRow = split;
        } else {
            bottom.reset();  // decode alone
        }
    }
    const bool topRead = decodeRows(*job);
    helper.reset();  // waits for the bottom part
    if (!topRead) {
        return fail(job->failure.message, job->failure.code);
    }
    if (bottom && !bottomRead) {
        if (bottom->failure.message[0] != 0) {
            return fail(bottom->failure.message, bottom->failure.code);
        }
        return fail("image: the picture changed while read", ErrorCode::Busy);
    }
    return job->sampler->take();
}

}  // namespace backend
