/*
 * Builds image files as test input and decodes JPEGs for comparison, on top of libpng, libjpeg and
 * zlib. PNGs take one of two routes: writePNG checks and packs samples, then passes raw pointers
 * to writePNGRows for libpng, while handmadePNG joins chunks itself so the layout may be
 * irregular. JPEGs go from encodeJPEG through compress into memory, where scanData and setJpegSize
 * can locate or alter bytes before they are saved. Library errors jump back into writePNGRows,
 * compress or decompress, which return false, and their callers turn that into an exception.
 */
#include "pictures.hpp"

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace testpics {

namespace fs = std::filesystem;

// Draws random names until create_directory returns true, which it does only when it made the
// folder itself. A name already taken uses up one of the 100 attempts, so the destructor's
// remove_all is not aimed at a folder that was there before.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("tramelia-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            root = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::string TempDir::file(const std::string& name) const {
    return (root / name).string();
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the stream's error state, so this check covers open and write. Empty
    // `bytes` still creates the file or cuts an existing one to zero length.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<std::uint8_t> asymmetricRGB(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t{y} * width + x) * 3];
            // Red runs from 0 to 255 left to right, green top to bottom. With width 120, x = 119
            // gives 119 * 255 / 119 = 255. A side of 1 divides by 1 instead of 0.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff);
        }
    }
    return rgb;
}

// ---- PNG ----

int channels(PngKind kind) {
    // Counts stored samples, not colours: a palette pixel is a single index. writePNG multiplies
    // this by the width for its size check.
    switch (kind) {
        case PngKind::Grey:
        case PngKind::Palette:
            return 1;
        case PngKind::GreyAlpha:
            return 2;
        case PngKind::RGB:
            return 3;
        case PngKind::RGBA:
            return 4;
    }
    return 0;
}

namespace {

int pngColorType(PngKind kind) {
    switch (kind) {
        case PngKind::Grey:
            return PNG_COLOR_TYPE_GRAY;
        case PngKind::GreyAlpha:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngKind::RGB:
            return PNG_COLOR_TYPE_RGB;
        case PngKind::RGBA:
            return PNG_COLOR_TYPE_RGBA;
        case PngKind::Palette:
            return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGB;
}

// Packs one row of samples into PNG's byte layout: big-endian 16-bit, or several small samples to
// a byte with the first in the high bits.
std::vector<png_byte> packRow(const std::uint16_t* samples, std::size_t count, int depth) {
    // Rounds up to whole bytes and starts them at zero, which the |= below relies on. Five 2-bit
    // samples take (10 + 7) / 8 = 2 bytes.
    std::vector<png_byte> row((count * static_cast<std::size_t>(depth) + 7) / 8);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned v = samples[i];
        if (depth == 16) {
            row[2 * i] = static_cast<png_byte>(v >> 8);
            row[2 * i + 1] = static_cast<png_byte>(v & 0xff);
        } else if (depth == 8) {
            row[i] = static_cast<png_byte>(v);
        } else {
            // Sample i starts `bit` bits into the row. At depth 2, i = 5 gives bit 10, so byte 1
            // with shift 8 - 2 - 2 = 4. The mask drops bits beyond the depth, which would
            // otherwise spill into the sample before it.
            std::size_t bit = i * static_cast<std::size_t>(depth);
            int shift = 8 - depth - static_cast<int>(bit % 8);
            row[bit / 8] |= static_cast<png_byte>((v & ((1u << depth) - 1)) << shift);
        }
    }
    return row;
}

// Closes the file on every way out of the owning function, exceptions included. unique_ptr skips
// the deleter for a null pointer, so a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForWriting(const std::string& path) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        throw std::runtime_error("cannot create " + path);
    }
    return f;
}

// The writers' error path: libpng and libjpeg are C, so they leave by longjmp to the frame that
// called setjmp, which holds nothing that needs destroying after the jump.
[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngQuiet(png_structp, png_const_charp) {}

// Writes one complete PNG and returns false on failure. The caller owns `out`, the rows and both
// tables; they arrive as raw pointers, so this frame needs no destructors when libpng jumps back
// into it.
bool writePNGRows(std::FILE* out, const PngImage& pic, png_bytep* rows, png_color* palette,
                  int paletteSize, png_byte* alphas, int alphaCount) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngQuiet);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below resumes here with a non-zero setjmp, so this branch frees
    // both structs for all of them. `png` and `info` are not changed after setjmp, so their values
    // still hold after the jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, pic.Width, pic.Height, pic.BitDepth, pngColorType(pic.Kind),
                 pic.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0) {
        png_set_PLTE(png, info, palette, paletteSize);
    }
    if (alphaCount > 0) {
        png_set_tRNS(png, info, alphas, alphaCount, nullptr);
    }
    if (!pic.TransparentKey.empty()) {
        png_color_16 key{};
        if (pic.TransparentKey.size() == 1) {
            key.gray = pic.TransparentKey[0];
        } else {
            key.red = pic.TransparentKey.at(0);
            key.green = pic.TransparentKey.at(1);
            key.blue = pic.TransparentKey.at(2);
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (pic.Filter >= 0) {
        // png_set_filter takes flag bits, not the filter numbers 0 to 4 that PNG stores, hence the
        // table. Filter is its index and must not exceed 4.
        static constexpr int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                          PNG_FILTER_AVG, PNG_FILTER_PAETH};
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters[pic.Filter]);
    }
    png_write_info(png, info);
    png_write_image(png, rows);  // runs every Adam7 pass itself when interlaced
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void writePNG(const std::string& path, const PngImage& pic) {
    std::size_t perRow = std::size_t{pic.Width} * static_cast<std::size_t>(channels(pic.Kind));
    // Checked before the file is opened, so a wrong count leaves nothing on disk, and packRow
    // cannot read beyond Samples. A 3 x 2 RGB picture needs 9 * 2 = 18 values.
    if (pic.Samples.size() != perRow * pic.Height) {
        throw std::runtime_error("writePNG: wrong number of samples");
    }
    std::vector<std::vector<png_byte>> packed;
    std::vector<png_bytep> rows;
    for (std::uint32_t y = 0; y < pic.Height; ++y) {
        packed.push_back(packRow(pic.Samples.data() + y * perRow, perRow, pic.BitDepth));
    }
    for (auto& row : packed) {
        rows.push_back(row.data());
    }
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    bool anyAlpha = false;
    for (const PngColor& c : pic.Palette) {
        palette.push_back({c.R, c.G, c.B});
        alphas.push_back(c.A);
        // A fully opaque palette passes an alpha count of 0 and gets no tRNS chunk; one entry
        // below 255 writes the alphas of all entries.
        anyAlpha = anyAlpha || c.A != 255;
    }
    File out = openForWriting(path);
    if (!writePNGRows(out.get(), pic, rows.data(), palette.data(), static_cast<int>(palette.size()),
                      alphas.data(), anyAlpha ? static_cast<int>(alphas.size()) : 0)) {
        throw std::runtime_error("writePNG failed for " + path);
    }
    // FileCloser drops the result of fclose, so flushing here is what reports a late write error,
    // such as a full disk.
    if (std::fflush(out.get()) != 0) {
        throw std::runtime_error("writePNG: cannot flush " + path);
    }
}

std::vector<std::uint8_t> pngChunk(const char* type, const std::vector<std::uint8_t>& data) {
    const std::size_t length = data.size();
    std::vector<std::uint8_t> chunk(length + 12);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            chunk[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    put32(0, static_cast<std::uint32_t>(length));
    std::memcpy(chunk.data() + 4, type, 4);
    if (length > 0) {
        std::memcpy(chunk.data() + 8, data.data(), length);
    }
    // The CRC covers type and data but not the length, hence offset 4 and length + 4 bytes. It
    // must follow both copies above.
    put32(8 + length,
          static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(length + 4))));
    return chunk;
}

std::vector<std::uint8_t> handmadePNG(std::uint32_t width, std::uint32_t height, PngKind kind,
                                      int depth, const std::vector<std::uint8_t>& stream,
                                      std::size_t idatSize,
                                      const std::vector<std::vector<std::uint8_t>>& after) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    // Completes the 13 header bytes: two 4-byte sizes, depth, colour type, then zeros for
    // compression, filter method and no interlacing. The stream's length is not compared with the
    // sizes, so tests can make them disagree.
    header.insert(header.end(), {static_cast<std::uint8_t>(depth),
                                 static_cast<std::uint8_t>(pngColorType(kind)), 0, 0, 0});
    auto append = [&](const std::vector<std::uint8_t>& chunk) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    };
    append(pngChunk("IHDR", header));
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, stream.data(), static_cast<uLong>(stream.size()), 6) !=
        Z_OK) {
        throw std::runtime_error("handmadePNG: compress failed");
    }
    packed.resize(size);
    // The cuts ignore row boundaries, as PNG treats all IDAT data as one stream. 25 packed bytes
    // with idatSize 10 give chunks of 10, 10 and 5. idatSize must be above 0, since it is the
    // loop's step.
    for (std::size_t at = 0; at < packed.size(); at += idatSize) {
        const std::size_t n = std::min(idatSize, packed.size() - at);
        append(pngChunk("IDAT", {packed.begin() + static_cast<long>(at),
                                 packed.begin() + static_cast<long>(at + n)}));
    }
    for (const auto& chunk : after) {
        append(chunk);
    }
    append(pngChunk("IEND", {}));
    return png;
}

// ---- JPEG ----

namespace {

// `manager` must stay the first member: libjpeg holds its address, and jpegFailed casts that
// pointer back to the whole struct to reach `jump`.
struct jpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, whose default prints a message and ends the process. The jump
// goes to compress or decompress, whichever set up `cinfo`.
[[noreturn]] void jpegFailed(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<jpegFailure*>(cinfo->err)->jump, 1);
}

// Warnings (a truncated file, a bad marker) count as failures for the reference reader too.
void jpegMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages, which are dropped.
    // decompress installs this; compress keeps the default.
    if (level < 0) {
        jpegFailed(cinfo);
    }
}

void putUnsigned(std::vector<std::uint8_t>& out, unsigned value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i) {
        int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
    }
}

// A valid progressive script of 11 + 693 scans a component (2090 for three, 704 for one):
// every AC coefficient in a band of its own, refined one bit at a time from the tenth bit down;
// cut to its first `most` scans when that is not 0.
std::vector<jpeg_scan_info> floodScript(int components, int most) {
    std::vector<jpeg_scan_info> script;
    // The fields are component count, component indices, first and last coefficient, and the
    // previous and current low bit. This DC scan sends the values without their low ten bits, and
    // the next ten scans add one bit each. DC must come first, as libjpeg rejects AC scans of a
    // component whose DC has not been sent.
    script.push_back({components, {0, 1, 2, 0}, 0, 0, 0, 10});
    for (int bit = 10; bit > 0; --bit) {
        script.push_back({components, {0, 1, 2, 0}, 0, 0, bit, bit - 1});
    }
    for (int component = 0; component < components; ++component) {
        for (int k = 1; k < 64; ++k) {
            // A progressive AC scan may hold just one component, so these are not interleaved.
            // Each k takes 1 + 10 scans, and 63 * 11 = 693.
            script.push_back({1, {component, 0, 0, 0}, k, k, 0, 10});
            for (int bit = 10; bit > 0; --bit) {
                script.push_back({1, {component, 0, 0, 0}, k, k, bit, bit - 1});
            }
        }
    }
    if (most > 0 && static_cast<std::size_t>(most) < script.size()) {
        script.resize(static_cast<std::size_t>(most));
    }
    return script;
}

// Encodes into a buffer that libjpeg allocates and `data` and `size` describe. encodeJPEG builds
// `exif` and `flood` beforehand, so no vector lives in this frame when an error jumps back to
// setjmp. `flood` must last until compression ends, since cinfo points at it.
bool compress(const JpegSpec& pic, const std::vector<std::uint8_t>& exif,
              const std::vector<jpeg_scan_info>& flood, unsigned char** data, unsigned long* size) {
    jpeg_compress_struct cinfo{};
    jpegFailure failure{};
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = pic.Width;
    cinfo.image_height = pic.Height;
    switch (pic.Kind) {
        case JpegKind::RGB:
            cinfo.input_components = 3;
            cinfo.in_color_space = JCS_RGB;
            break;
        case JpegKind::Grey:
            cinfo.input_components = 1;
            cinfo.in_color_space = JCS_GRAYSCALE;
            break;
        case JpegKind::CMYK:
            cinfo.input_components = 4;
            cinfo.in_color_space = JCS_CMYK;
            break;
    }
    // Reads in_color_space, so the switch above comes first. It also resets the other parameters,
    // so colour space, quality, sampling and restart interval have to follow.
    jpeg_set_defaults(&cinfo);
    if (pic.Kind == JpegKind::CMYK) {
        jpeg_set_colorspace(&cinfo, pic.Ycck ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace turns the Adobe marker on for both CMYK and YCCK, so this override
        // comes after it.
        cinfo.write_Adobe_marker = pic.AdobeMarker ? TRUE : FALSE;
    }
    jpeg_set_quality(&cinfo, pic.Quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    if (pic.Kind == JpegKind::RGB) {
        int h = 1, v = 1;
        switch (pic.Chroma) {
            case Subsampling::S444:
                break;
            case Subsampling::S422:
                h = 2;
                break;
            case Subsampling::S420:
                h = v = 2;
                break;
            case Subsampling::S440:
                v = 2;
                break;
            case Subsampling::S411:
                h = 4;
                break;
        }
        // Sampling factors are relative: luma is raised and both chroma planes stay at 1, so S420
        // has four luma blocks to one of each chroma. S444 must be set too, because libjpeg's
        // default is 2 x 2.
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
        for (int c = 1; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    cinfo.restart_interval = static_cast<unsigned>(pic.RestartInterval);
    if (pic.ScanFlood) {
        cinfo.scan_info = flood.data();
        cinfo.num_scans = static_cast<int>(flood.size());
    } else if (pic.Progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (!exif.empty()) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    const std::size_t stride =
        std::size_t{pic.Width} * static_cast<std::size_t>(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which makes it both loop counter and row
        // index. The cast is needed because libjpeg takes non-const rows, though it just reads
        // them.
        JSAMPROW row = const_cast<JSAMPROW>(pic.Samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool decompress(std::FILE* in, RGBPicture& out) {
    jpeg_decompress_struct cinfo{};
    jpegFailure failure{};
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.emit_message = jpegMessage;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so ink pictures are
    // decoded to CMYK and finished by the loop below. The choice needs the header and must be made
    // before decoding starts.
    const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    out.Width = cinfo.output_width;
    out.Height = cinfo.output_height;
    out.RGB.resize(std::size_t{out.Width} * out.Height * 3);
    std::vector<JSAMPLE> cmyk(std::size_t{out.Width} * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which advances output_scanline. Ink rows go to the one-row buffer
        // first; others are decoded straight into the picture and skip the conversion loop.
        JSAMPROW rgb = out.RGB.data() + std::size_t{cinfo.output_scanline} * out.Width * 3;
        JSAMPROW row = inks ? cmyk.data() : rgb;
        jpeg_read_scanlines(&cinfo, &row, 1);
        for (std::size_t x = 0; inks && x < out.Width; ++x) {
            // Light left by each ink under the black; Adobe's files store 255 - ink.
            const JSAMPLE* p = &cmyk[x * 4];
            for (int c = 0; c < 3; ++c) {
                unsigned ink = p[c], black = p[3];
                if (!cinfo.saw_Adobe_marker) {
                    ink = 255 - ink;
                    black = 255 - black;
                }
                // Multiplies two fractions of 255, and the 127 rounds to nearest. Without the
                // Adobe marker, ink 55 and black 0 become 200 and 255, giving (51000 + 127) / 255
                // = 200.
                rgb[x * 3 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>((ink * black + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

std::vector<std::uint8_t> exifOrientation(int orientation, bool bigEndian) {
    std::vector<std::uint8_t> out;
    const char* header = bigEndian ? "Exif\0\0MM" : "Exif\0\0II";
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(header[i]));
    }
    // TIFF offsets count from the MM or II mark: 2 bytes of mark, 2 for the 42 and 4 for the
    // offset itself make the 8 written next.
    putUnsigned(out, 42, 2, bigEndian);
    putUnsigned(out, 8, 4, bigEndian);       // IFD0 right after the header
    putUnsigned(out, 1, 2, bigEndian);       // one entry
    putUnsigned(out, 0x0112, 2, bigEndian);  // Orientation
    putUnsigned(out, 3, 2, bigEndian);       // SHORT
    putUnsigned(out, 1, 4, bigEndian);       // one value
    putUnsigned(out, static_cast<unsigned>(orientation), 2, bigEndian);
    putUnsigned(out, 0, 2, bigEndian);  // padding of the 4-byte value field
    putUnsigned(out, 0, 4, bigEndian);  // no next IFD
    return out;
}

std::vector<std::uint8_t> encodeJPEG(const JpegSpec& pic) {
    int components = pic.Kind == JpegKind::RGB ? 3 : pic.Kind == JpegKind::Grey ? 1 : 4;
    if (pic.Samples.size() != std::size_t{pic.Width} * pic.Height * components) {
        throw std::runtime_error("encodeJPEG: wrong number of samples");
    }
    std::vector<std::uint8_t> exif;
    if (pic.Orientation != 0) {
        exif = exifOrientation(pic.Orientation, pic.BigEndianExif);
    }
    // A null `data` makes jpeg_mem_dest allocate with malloc, hence std::free below. The bytes are
    // copied out before that.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const std::vector<jpeg_scan_info> flood =
        pic.ScanFlood ? floodScript(components, pic.FloodScans) : std::vector<jpeg_scan_info>{};
    bool ok = compress(pic, exif, flood, &data, &size);
    std::vector<std::uint8_t> bytes;
    if (ok) {
        bytes.assign(data, data + size);
    }
    std::free(data);
    if (!ok) {
        throw std::runtime_error("encodeJPEG failed");
    }
    return bytes;
}

std::size_t scanData(const std::vector<std::uint8_t>& jpeg) {
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            // The length counts its own two bytes but not the marker. A marker at 600 with length
            // 12 gives 600 + 2 + 12 = 614.
            return i + 2 + (std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
        }
    }
    throw std::runtime_error("scanData: no scan");
}

void setJpegSize(std::vector<std::uint8_t>& jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // After the marker come two bytes of length and one of precision, then height before
            // width, high byte first: 300 is stored as 1, 44. The coded data is left alone, so it
            // still matches the old size.
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return;
        }
    }
    throw std::runtime_error("setJpegSize: no frame header");
}

void writeJPEG(const std::string& path, const JpegSpec& pic) {
    // Encoding finishes before the file is opened, so a failed encode leaves no file.
    writeFile(path, encodeJPEG(pic));
}

RGBPicture readJPEG(const std::string& path) {
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    RGBPicture picture;
    if (!decompress(in.get(), picture)) {
        throw std::runtime_error("readJPEG failed for " + path);
    }
    return picture;
}

std::string writeAsymmetricPNG(const std::string& path, std::uint32_t width, std::uint32_t height) {
    PngImage pic{.Width = width, .Height = height, .Kind = PngKind::RGB};
    auto rgb = asymmetricRGB(width, height);
    // Widens each byte to a 16-bit sample; the default depth of 8 packs it back into one byte.
    pic.Samples.assign(rgb.begin(), rgb.end());
    writePNG(path, pic);
    return path;
}

}  // namespace testpics
