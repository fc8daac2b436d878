#include "jpeg_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "core/fileio.hpp"

namespace backend {

namespace {

constexpr std::size_t outputBufferSize = 1 << 16;

// libjpeg reports a fatal error by calling error_exit, which must not return. It jumps back to
// encode() below, whose frame and every frame between hold only plain C data, so nothing with a
// destructor is skipped.
struct encoderErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    int WriteErrno;  // non-zero when the failure was the file's write
};

struct fileDestination {
    jpeg_destination_mgr Manager;
    int Fd;
    JOCTET* Buffer;
};

void onError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<encoderErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

void onMessage(j_common_ptr, int) {}  // warnings and traces are not the stitcher's concern

bool writeAll(j_compress_ptr cinfo, const JOCTET* data, std::size_t size) {
    auto* dest = reinterpret_cast<fileDestination*>(cinfo->dest);
    while (size > 0) {
        const ssize_t written = ::write(dest->Fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            reinterpret_cast<encoderErrors*>(cinfo->err)->WriteErrno = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<fileDestination*>(cinfo->dest);
    dest->Manager.next_output_byte = dest->Buffer;
    dest->Manager.free_in_buffer = outputBufferSize;
}

boolean emptyBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<fileDestination*>(cinfo->dest);
    if (!writeAll(cinfo, dest->Buffer, outputBufferSize)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<fileDestination*>(cinfo->dest);
    const std::size_t pending = outputBufferSize - dest->Manager.free_in_buffer;
    if (pending > 0 && !writeAll(cinfo, dest->Buffer, pending)) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

using bandFiller = void (*)(void* context, std::int64_t firstRow, JSAMPARRAY planes[3]);

// The whole libjpeg session. Returns true on success; on failure `errors` says why. Only plain C
// data lives here, so the jump back from onError skips no destructor.
bool encode(int fd, JOCTET* buffer, int width, int height, bandFiller filler, void* context,
            encoderErrors& errors) {
    jpeg_compress_struct cinfo;
    fileDestination dest;
    cinfo.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = onError;
    errors.Manager.emit_message = onMessage;
    errors.WriteErrno = 0;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.Manager.init_destination = initDestination;
    dest.Manager.empty_output_buffer = emptyBuffer;
    dest.Manager.term_destination = termDestination;
    dest.Fd = fd;
    dest.Buffer = buffer;
    cinfo.dest = &dest.Manager;

    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.optimize_coding = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    // The planes come converted and halved already; the encoder only transforms and codes them.
    cinfo.raw_data_in = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW luma[16], blue[8], red[8];
    JSAMPARRAY planes[3] = {luma, blue, red};
    while (cinfo.next_scanline < cinfo.image_height) {
        filler(context, cinfo.next_scanline, planes);
        jpeg_write_raw_data(&cinfo, planes, 16);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void fillFromSource(void* context, std::int64_t firstRow, JSAMPARRAY planes[3]) {
    planeBand band;
    (*static_cast<const bandSource*>(context))(firstRow, band);
    for (int i = 0; i < 16; ++i) {
        planes[0][i] = const_cast<JSAMPROW>(band.Y[i]);
    }
    for (int i = 0; i < 8; ++i) {
        planes[1][i] = const_cast<JSAMPROW>(band.Cb[i]);
        planes[2][i] = const_cast<JSAMPROW>(band.Cr[i]);
    }
}

}  // namespace

yccColor jfifYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The encoder's constants: FIX(x) = x * 2^16 rounded; 128 is added to both chroma parts, and
    // the rounding half of the chroma parts is one less so that they never exceed 255.
    constexpr std::int32_t scaleBits = 16;
    constexpr std::int32_t half = 1 << (scaleBits - 1);
    constexpr std::int32_t chromaOffset = 128 << scaleBits;
    auto fix = [](double x) { return static_cast<std::int32_t>(x * (1 << scaleBits) + 0.5); };
    const std::int32_t y = fix(0.29900) * r + fix(0.58700) * g + fix(0.11400) * b + half;
    const std::int32_t cb =
        -fix(0.16874) * r - fix(0.33126) * g + fix(0.5) * b + chromaOffset + half - 1;
    const std::int32_t cr =
        fix(0.5) * r - fix(0.41869) * g - fix(0.08131) * b + chromaOffset + half - 1;
    return {static_cast<std::uint8_t>(y >> scaleBits), static_cast<std::uint8_t>(cb >> scaleBits),
            static_cast<std::uint8_t>(cr >> scaleBits)};
}

void halveChroma(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
                 std::size_t outWidth) {
    int bias = 1;
    for (std::size_t c = 0; c < outWidth; ++c) {
        out[c] = static_cast<std::uint8_t>(
            (top[2 * c] + top[2 * c + 1] + bottom[2 * c] + bottom[2 * c + 1] + bias) >> 2);
        bias ^= 3;
    }
}

Status writeJPEG(int fd, const std::string& path, std::int64_t width, std::int64_t height,
                 const bandSource& source) {
    // libjpeg's own ceiling is 65500 pixels a side.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        return fail(width <= 0 || height <= 0 ? "jpeg: image has no pixels"
                                              : "jpeg: image is too large to encode");
    }
    std::vector<JOCTET> buffer(outputBufferSize);
    encoderErrors errors;
    if (encode(fd, buffer.data(), static_cast<int>(width), static_cast<int>(height), fillFromSource,
               const_cast<bandSource*>(&source), errors)) {
        return {};
    }
    if (errors.WriteErrno != 0) {
        return failFile("write", path, errors.WriteErrno);
    }
    return fail(std::string("jpeg: ") + errors.Message);
}

}  // namespace backend
