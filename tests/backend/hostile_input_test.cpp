// Hostile input: files and pipes made to cost a decoder time or memory without end. Each must
// be refused with a clear error, early and cheaply: tiny files that declare huge pictures,
// pipes that never end, valid JPEGs of more scans than their decoding is worth.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decoding.hpp"
#include "hostile_io.hpp"
#include "jpeg_cost.hpp"
#include "pictures.hpp"

namespace {

using backend::PictureSize;
using namespace testpics;
using bytes = std::vector<std::uint8_t>;

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const bytes pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// IHDR of an 8- or 16-bit picture of colour type `type` (2 RGB, 6 RGBA).
bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int type, bool interlaced) {
    return pngChunk(
        "IHDR", be32(w) + be32(h) +
                    bytes{static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(type), 0, 0,
                          static_cast<std::uint8_t>(interlaced ? 1 : 0)});
}

// A whole small PNG, and the same cut just before its IEND chunk.
bytes smallPNG(bool interlaced) {
    TempDir dir;
    PngImage pic{.Width = 16, .Height = 12, .Kind = PngKind::RGB, .Interlaced = interlaced};
    for (std::uint8_t v : asymmetricRGB(16, 12)) {
        pic.Samples.push_back(v);
    }
    writePNG(dir.file("p.png"), pic);
    return readFile(dir.file("p.png"));
}
bytes withoutEnd(const bytes& png) {
    return bytes(png.begin(), png.end() - 12);
}

// The raster a 200-stitch chart samples: 200 columns, rows in proportion.
PictureSize chartOf200(PictureSize source) {
    const std::int64_t rows = std::max<std::int64_t>(1, source.Height * 200 / source.Width);
    return {200, rows};
}

// The scans of the JPEG flood (16 x 16, 704 scans a component), cut to `scans` if not 0.
bytes floodJPEG(JpegKind kind, int scans) {
    JpegSpec pic{.Width = 16, .Height = 16, .Kind = kind, .ScanFlood = true, .FloodScans = scans};
    const bytes rgb = asymmetricRGB(16, 16);
    for (std::size_t i = 0; i < rgb.size(); i += kind == JpegKind::Grey ? 3 : 1) {
        pic.Samples.push_back(rgb[i]);
    }
    return encodeJPEG(pic);
}

// The first scan's entropy-coded data taken out: a decoder that began on it would fail with
// its own message, so a refusal of this file shows that nothing was decoded first.
bytes firstScanEmptied(bytes jpeg) {
    const std::size_t from = scanData(jpeg);
    std::size_t to = from;
    while (to + 1 < jpeg.size() && !(jpeg[to] == 0xFF && jpeg[to + 1] != 0x00)) {
        ++to;
    }
    jpeg.erase(jpeg.begin() + static_cast<long>(from), jpeg.begin() + static_cast<long>(to));
    return jpeg;
}

bytes jpegHead() {
    JpegSpec pic{.Width = 16, .Height = 16, .Samples = asymmetricRGB(16, 16)};
    const bytes jpeg = encodeJPEG(pic);
    return bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(scanData(jpeg)));
}

struct hostile {
    const char* name;
    bytes head;
    bytes pattern;  // repeated for ever after the head, through a pipe; none: a plain file
    bool piped;
    std::string message;  // empty: the decoder's own words, whatever they are
};

TEST(HostileInput, EveryHostileInputIsRefusedWithAClearError) {
    const bytes png = smallPNG(false), interlaced = smallPNG(true);
    const bytes emptyIDAT = pngChunk("IDAT", {}), emptyText = pngChunk("tEXt", {});
    const bytes head = pngSignature + ihdr(16, 12, 8, 2, false);
    const bytes flood1001 = floodJPEG(JpegKind::RGB, 1001);
    bytes costly = floodJPEG(JpegKind::Grey, 0);
    setJpegSize(costly, 14000, 14000);
    const std::string tooMuch = "image: the file holds far more data than a 16 x 12 picture needs";
    const hostile rows[] = {
        // PNG: endless input through a pipe, at every stage of the file.
        {"png head, then zeros", head, {0}, true, "invalid chunk type"},
        {"png head, then empty text chunks", head, emptyText, true,
         "image: PNG has no image data in its first 64 MiB"},
        {"png image data, then empty image data chunks",
         bytes(png.begin(), png.begin() + 33) + pngChunk("IDAT", {0x78, 0x01}), emptyIDAT, true,
         tooMuch},
        {"interlaced png image data, then empty image data chunks",
         bytes(interlaced.begin(), interlaced.begin() + 33) + pngChunk("IDAT", {0x78, 0x01}),
         emptyIDAT, true, tooMuch},
        {"png image, then zeros", withoutEnd(png), {0}, true, "invalid chunk type"},
        {"png image, then empty text chunks", withoutEnd(png), emptyText, true, tooMuch},
        {"interlaced png image, then empty text chunks", withoutEnd(interlaced), emptyText, true,
         tooMuch},
        // PNG: chunks after the image data that cannot be skipped.
        {"png unknown critical chunk after the image",
         withoutEnd(png) + pngChunk("ABCD", {1, 2}) + pngChunk("IEND", {}),
         {},
         false,
         "ABCD: unhandled critical chunk"},
        {"png palette after the image",
         withoutEnd(png) + pngChunk("PLTE", {1, 2, 3}) + pngChunk("IEND", {}),
         {},
         false,
         "PLTE: out of place"},
        {"png chunk type of digits after the image",
         withoutEnd(png) + pngChunk("ab1d", {}) + pngChunk("IEND", {}),
         {},
         false,
         "invalid chunk type"},
        {"interlaced png unknown critical chunk after the image",
         withoutEnd(interlaced) + pngChunk("ABCD", {1, 2}) + pngChunk("IEND", {}),
         {},
         false,
         ""},
        // JPEG: endless input through a pipe.
        {"jpeg start marker, then zeros",
         {0xFF, 0xD8},
         {0},
         true,
         "image: JPEG has no image data in its first 64 MiB"},
        {"jpeg header, then zeros",
         jpegHead(),
         {0},
         true,
         "image: the file holds far more data than a 16 x 16 picture needs"},
        // JPEG: valid progressive files that cost more than they are worth, refused before the
        // first scan is decoded (from a file) or as the scans come (from a pipe).
        {"jpeg of 1001 scans",
         firstScanEmptied(flood1001),
         {},
         false,
         "image: JPEG has too many scans (over 1000)"},
        {"jpeg of 1001 scans through a pipe",
         flood1001,
         {},
         true,
         "image: JPEG has too many scans (over 1000)"},
        {"jpeg of 704 scans declaring 14000 x 14000",
         costly,
         {},
         false,
         "image: JPEG is too costly to decode (14000 x 14000, 704 scans)"},
    };
    TempDir dir;
    for (const hostile& r : rows) {
        backend::Result<backend::SampledPicture> decoded;
        if (r.piped) {
            PipeFeed feed(r.head, r.pattern);
            decoded = backend::decodeSampled(feed.file(), chartOf200);
        } else {
            writeFile(dir.file("hostile"), r.head);
            decoded = decodeWith(dir.file("hostile"), chartOf200);
        }
        ASSERT_FALSE(decoded) << r.name;
        if (r.message.empty()) {
            EXPECT_FALSE(decoded.error().Message.empty()) << r.name;
        } else {
            EXPECT_EQ(decoded.error().Message, r.message) << r.name;
        }
    }
    // The same files whole, through a pipe and from a file, decode: each refusal above comes
    // from what was added or changed.
    for (const bytes* good : {&png, &interlaced}) {
        PipeFeed feed(*good, {});
        const auto decoded = backend::decodeSampled(feed.file(), chartOf200);
        EXPECT_TRUE(decoded) << decoded.error().Message;
    }
    writeFile(dir.file("flood.jpg"), floodJPEG(JpegKind::Grey, 0));
    const auto flood = decodeWith(dir.file("flood.jpg"), chartOf200);
    EXPECT_TRUE(flood) << flood.error().Message;
}

// 55 bytes declaring an interlaced 4000 x 100000 picture of 16-bit RGBA: the rows a 200-stitch
// chart samples would take 160 MB; nothing may be held for rows the file does not have.
TEST(HostileInput, APictureDeclaredHugeHoldsNoMemoryForRowsItLacks) {
    const bytes tiny =
        pngSignature + ihdr(4000, 100000, 16, 6, true) +
        pngChunk("IDAT", {0x78, 0x01, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x0c});
    ASSERT_EQ(tiny.size(), 55u);
    TempDir dir;
    writeFile(dir.file("tiny.png"), tiny);
    backend::Result<backend::SampledPicture> decoded;
    const std::size_t peak =
        peakAllocatedDuring([&] { decoded = decodeWith(dir.file("tiny.png"), chartOf200); });
    ASSERT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().Message.empty());
    // The raster itself (200 x 5000 x 3) and a few rows are all that may be held.
    EXPECT_LT(peak, 8u << 20);
}

TEST(HostileInput, ScansAreCountedFromTheMarkers) {
    struct row {
        const char* name;
        bytes jpeg;
        std::uint64_t scans;
    } rows[] = {
        {"baseline", encodeJPEG({.Width = 16, .Height = 16, .Samples = asymmetricRGB(16, 16)}), 1},
        {"progressive",
         encodeJPEG(
             {.Width = 16, .Height = 16, .Samples = asymmetricRGB(16, 16), .Progressive = true}),
         10},
        {"flood of one component", floodJPEG(JpegKind::Grey, 0), 704},
        {"flood of three components, counted to just past 1000", floodJPEG(JpegKind::RGB, 0), 1001},
        {"not a JPEG", {'G', 'I', 'F'}, 0},
    };
    for (const row& r : rows) {
        std::size_t at = 0;
        const std::uint64_t scans = backend::countJPEGScans(
            [&](std::uint8_t* out, std::size_t size) {
                const std::size_t n = std::min(size, r.jpeg.size() - at);
                std::copy_n(r.jpeg.begin() + static_cast<long>(at), n, out);
                at += n;
                return n;
            },
            1000);
        EXPECT_EQ(scans, r.scans) << r.name;
    }
}

TEST(HostileInput, WorkBudgetLetsCameraPhotosThrough) {
    struct row {
        std::int64_t w, h;
        std::uint64_t scans;
        std::string message;  // empty: allowed
    } rows[] = {
        {6000, 4000, 1, ""},    // a baseline photo of 24 megapixels
        {6000, 4000, 10, ""},   // the same, progressive as cameras and editors write it
        {6000, 4000, 166, ""},  // far more scans than any encoder writes
        {6000, 4000, 167, "image: JPEG is too costly to decode (6000 x 4000, 167 scans)"},
        {14000, 14000, 704, "image: JPEG is too costly to decode (14000 x 14000, 704 scans)"},
        {16, 16, 1000, ""},
        {16, 16, 1001, "image: JPEG has too many scans (over 1000)"},
    };
    for (const row& r : rows) {
        const auto allowed = backend::checkJPEGWork(r.w, r.h, r.scans);
        if (r.message.empty()) {
            EXPECT_TRUE(allowed) << r.w << " x " << r.h << ", " << r.scans << " scans";
        } else {
            ASSERT_FALSE(allowed) << r.message;
            EXPECT_EQ(allowed.error().Message, r.message);
        }
    }
}

}  // namespace
