// Damaged pictures must fail with an error, never decode into a half-grey picture and never
// crash. Every damaged file is made here from a good one.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decoding.hpp"
#include "pictures.hpp"

namespace {

using backend::PictureSize;
using backend::SampledPicture;
using namespace testpics;
using bytes = std::vector<std::uint8_t>;

// Writes the bytes to a file and decodes that, since the decoder takes a path. The sizing callback
// ignores the picture's own size and always asks for w x h. The file name is reused, so each call
// replaces the previous damaged file.
backend::Result<SampledPicture> decodeBytes(const TempDir& dir, const bytes& data, std::int64_t w,
                                            std::int64_t h) {
    writeFile(dir.file("damaged"), data);
    return decodeWith(dir.file("damaged"), [=](PictureSize) { return PictureSize{w, h}; });
}

// Returns the file's bytes, not its path, so a second call may overwrite good.png without touching
// the first result.
bytes goodPNG(const TempDir& dir, bool interlaced = false) {
    PngImage pic{.Width = 64, .Height = 48, .Kind = PngKind::RGB, .Interlaced = interlaced};
    for (std::uint8_t v : asymmetricRGB(64, 48)) {
        pic.Samples.push_back(v);
    }
    writePNG(dir.file("good.png"), pic);
    return readFile(dir.file("good.png"));
}

bytes goodJPEG(bool progressive = false) {
    JpegSpec pic{
        .Width = 64, .Height = 48, .Samples = asymmetricRGB(64, 48), .Progressive = progressive};
    return encodeJPEG(pic);
}

// Offset of the first chunk of `type` (its length field) in a PNG.
std::size_t chunkAt(const bytes& png, const char* type) {
    // Steps from chunk to chunk, starting behind the 8-byte signature. A chunk is a 4-byte length,
    // a 4-byte type, the data and a 4-byte CRC, so the next one begins 12 + length further on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length =
            std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + static_cast<long>(at) + 4)) {
            return at;
        }
        at += 12 + length;
    }
    // Records a failure but still returns an offset, that of the first chunk, so callers have a
    // position to work with.
    ADD_FAILURE() << "no " << type << " chunk";
    return 8;
}

// Recomputes a chunk's CRC after its contents were changed on purpose.
void fixCRC(bytes& png, std::size_t at) {
    const std::size_t length =
        std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    // The CRC covers the type and the data but not the length field, hence the start at 4 and the
    // length + 4.
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i) {
        // The CRC comes right after the data, highest byte first.
        png[at + 8 + length + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
}

// Width and height are the first two fields of the IHDR data, which begins 8 bytes into the chunk.
// The CRC is renewed afterwards, or the decoder would stop at the CRC error and never judge the
// size.
void setIHDRSize(bytes& png, std::uint32_t w, std::uint32_t h) {
    const std::size_t at = chunkAt(png, "IHDR");
    for (int i = 0; i < 4; ++i) {
        png[at + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[at + 12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    fixCRC(png, at);
}

TEST(DecodeDamaged, EveryDamagedPictureFailsWithAnError) {
    TempDir dir;
    const bytes png = goodPNG(dir);
    const bytes interlaced = goodPNG(dir, true);
    const bytes jpeg = goodJPEG();
    const bytes progressive = goodJPEG(true);
    // Takes the bytes by value, so the good file shared by the rows stays unchanged.
    auto changed = [](bytes b, const std::function<void(bytes&)>& change) {
        change(b);
        return b;
    };
    auto cut = [](const bytes& b, std::size_t keep) { return bytes(b.begin(), b.begin() + keep); };
    // Some rows rely on the fixed PNG layout. The IHDR data is 13 bytes long, so its CRC starts at
    // byte 8 + 8 + 13 = 29, the one changed below. The end chunk has no data and takes 12 bytes,
    // so cutting 12 removes exactly that chunk.
    struct row {
        const char* name;
        bytes data;
        std::string message;  // empty: any message from the decoder
    } rows[] = {
        {"empty file", {}, "image: unknown format"},
        {"text file", {'#', ' ', 'n', 'o', 't', 'e', 's', '\n'}, "image: unknown format"},
        {"gif", {'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x80, 0, 0}, "image: unknown format"},
        {"png signature only", cut(png, 8), ""},
        {"png cut inside the header", cut(png, 20), ""},
        {"png cut in the middle of the pixels", cut(png, png.size() / 2), ""},
        {"png cut before its end chunk", cut(png, png.size() - 12), ""},
        {"interlaced png cut in a late pass", cut(interlaced, interlaced.size() - 40), ""},
        {"png header CRC wrong", changed(png, [](bytes& b) { b[29] ^= 0x55; }), "IHDR: CRC error"},
        {"png pixel data CRC wrong",
         changed(png,
                 [](bytes& b) {
                     const std::size_t at = chunkAt(b, "IDAT");
                     // The two low bytes of the length are enough here: the raw picture is only 64
                     // * 48 * 3 = 9216 bytes plus a filter byte per row.
                     const std::size_t length = std::size_t{b[at + 2]} << 8 | b[at + 3];
                     b[at + 8 + length] ^= 0x01;
                 }),
         "IDAT: CRC error"},
        {"png pixel data not inflatable",
         changed(png,
                 [](bytes& b) {
                     const std::size_t at = chunkAt(b, "IDAT");
                     // Leaves the first ten bytes alone, so the zlib header stays valid and the
                     // damage lies in the compressed stream. With the CRC renewed, it is inflating
                     // that has to fail.
                     for (std::size_t i = 10; i < 40; ++i) {
                         b[at + 8 + i] = 0xFF;
                     }
                     fixCRC(b, at);
                 }),
         ""},
        {"png zero width", changed(png, [&](bytes& b) { setIHDRSize(b, 0, 48); }),
         "Invalid IHDR data"},
        {"png zero height", changed(png, [&](bytes& b) { setIHDRSize(b, 64, 0); }),
         "Invalid IHDR data"},
        {"png header larger than its data",
         changed(png, [&](bytes& b) { setIHDRSize(b, 64, 4800); }), ""},
        {"png over the side limit", changed(png, [&](bytes& b) { setIHDRSize(b, 150000, 10); }),
         "image: picture too large (150000 x 10)"},
        {"png over 400 megapixels", changed(png, [&](bytes& b) { setIHDRSize(b, 30000, 30000); }),
         "image: picture too large (30000 x 30000)"},
        {"png wider than libpng allows",
         changed(png, [&](bytes& b) { setIHDRSize(b, 0x7fffffff, 1); }), ""},
        {"png image data a row short",
         handmadePNG(4, 3, PngKind::Grey, 8, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}, 100),
         "Not enough image data"},
        {"png unknown row filter",
         handmadePNG(4, 2, PngKind::Grey, 8, {0, 1, 2, 3, 4, 7, 5, 6, 7, 8}, 100),
         "bad adaptive filter value"},
        {"png image data that is not zlib",
         changed(handmadePNG(4, 2, PngKind::Grey, 8, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}, 100),
                 [&](bytes& b) {
                     const std::size_t at = chunkAt(b, "IDAT");
                     // The low four bits of this byte name the compression method. Deflate is 8,
                     // and 0x12 gives 2.
                     b[at + 8] = 0x12;  // no zlib header
                     fixCRC(b, at);
                 }),
         ""},
        {"png end chunk CRC wrong", changed(png, [](bytes& b) { b[b.size() - 1] ^= 0x40; }),
         "IEND: CRC error"},
        {"jpeg start marker only", cut(jpeg, 2), "Premature end of JPEG file"},
        {"jpeg cut in the header", cut(jpeg, 100), ""},
        {"jpeg cut in the middle", cut(jpeg, jpeg.size() / 2), "Premature end of JPEG file"},
        {"jpeg without its end marker", cut(jpeg, jpeg.size() - 2), "Premature end of JPEG file"},
        {"progressive jpeg cut in a late scan", cut(progressive, progressive.size() - 60),
         "Premature end of JPEG file"},
        {"jpeg bad Huffman data",
         changed(jpeg,
                 [&](bytes& b) {
                     // Starts 40 bytes into the scan, so decoding is under way when it meets the
                     // damage. The eight pairs stand for 64 one bits, while a Huffman code has at
                     // most 16, so the run cannot be hidden inside one valid code.
                     const std::size_t at = scanData(b) + 40;
                     for (std::size_t i = 0; i < 16; i += 2) {
                         b[at + i] = 0xFF;  // stuffed FF bytes: a run of ones no code has
                         b[at + i + 1] = 0x00;
                     }
                 }),
         "Corrupt JPEG data: bad Huffman code"},
        {"jpeg marker inside the data",
         changed(jpeg,
                 [&](bytes& b) {
                     const std::size_t at = scanData(b) + 40;
                     // FF C4 introduces a Huffman table, which may not appear in the middle of a
                     // scan's data.
                     b[at] = 0xFF;
                     b[at + 1] = 0xC4;
                 }),
         ""},
        {"jpeg zero width",
         changed(jpeg,
                 [](bytes& b) {
                     // Looks for the baseline frame header, FF C0. After the marker come 2 bytes
                     // of length, 1 of precision and 2 of height, which puts the width at offsets
                     // 7 and 8. The loop bound keeps those offsets inside the file.
                     for (std::size_t i = 2; i + 9 < b.size(); ++i) {
                         if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                             b[i + 7] = b[i + 8] = 0;
                             break;
                         }
                     }
                 }),
         ""},
    };
    // A small raster reads few rows; the damage must show wherever it is.
    for (const row& r : rows) {
        // 64 x 48 is the size of the good pictures, so each damaged file is tried both at the
        // smallest raster and without any reduction.
        for (auto [w, h] : {std::pair<std::int64_t, std::int64_t>{1, 1}, {64, 48}}) {
            auto decoded = decodeBytes(dir, r.data, w, h);
            ASSERT_FALSE(decoded) << r.name << " at " << w << "x" << h;
            EXPECT_FALSE(decoded.error().Message.empty()) << r.name;
            if (!r.message.empty()) {
                EXPECT_EQ(decoded.error().Message, r.message) << r.name;
            }
        }
    }
    // The good files themselves decode, so every failure above comes from the damage.
    for (const bytes* good : {&png, &interlaced, &jpeg, &progressive}) {
        EXPECT_TRUE(decodeBytes(dir, *good, 8, 6));
    }
}

// Random damage anywhere: an error or a picture, never a crash (run under a sanitizer or
// valgrind to catch reads out of bounds).
TEST(DecodeDamaged, RandomByteDamageNeverCrashes) {
    TempDir dir;
    const bytes originals[] = {goodPNG(dir), goodPNG(dir, true), goodJPEG(), goodJPEG(true)};
    // A fixed seed gives the same damage on each run, so a failing trial can be repeated.
    std::mt19937 random(20240611);
    for (const bytes& original : originals) {
        for (int trial = 0; trial < 60; ++trial) {
            bytes data = original;
            // One to six bytes are overwritten. A new value may equal the old one or land on a
            // byte that does not matter, which is why a decoded picture is accepted as well as an
            // error.
            const int flips = 1 + static_cast<int>(random() % 6);
            for (int f = 0; f < flips; ++f) {
                // In an assignment the right side is evaluated first, so the value is drawn before
                // the position; splitting this line differently would change the whole sequence of
                // damage.
                data[random() % data.size()] = static_cast<std::uint8_t>(random());
            }
            // Every fourth trial, beginning with the first, also cuts the file to a random shorter
            // length, which may be 0.
            if (trial % 4 == 0) {
                data.resize(random() % data.size());
            }
            auto decoded = decodeBytes(dir, data, 9, 7);
            if (decoded) {
                // A picture that does decode must still be complete: 9 * 7 * 3 = 189 bytes.
                EXPECT_EQ(decoded->RGB.size(), 9u * 7u * 3u);
            } else {
                EXPECT_FALSE(decoded.error().Message.empty());
            }
        }
    }
}

}  // namespace
