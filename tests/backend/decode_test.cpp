// Decoding and sampling: format recognition, every PNG kind, premultiplied alpha and the
// nearest-neighbour rule.

#include "decode/decode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoding.hpp"
#include "pictures.hpp"

namespace {

using backend::PictureSize;
using backend::SampledPicture;
using namespace testpics;

// Decodes into a width x height raster; -1 stands for the picture's own width or height.
backend::Result<SampledPicture> decodeAt(const std::string& path, std::int64_t width,
                                         std::int64_t height, PictureSize* seen = nullptr) {
    // Capturing by reference is enough, as decodeWith returns the finished result and the callback
    // is not kept by this function.
    return decodeWith(path, [&](PictureSize source) {
        if (seen != nullptr) {
            *seen = source;
        }
        // Each side is replaced on its own, and only for exactly -1. Other negative values pass
        // through unchanged, which the negative raster test relies on.
        return PictureSize{width == -1 ? source.Width : width,
                           height == -1 ? source.Height : height};
    });
}

TEST(DecodeFormat, OnlyPngAndJpegSignaturesAreRecognised) {
    TempDir dir;
    const std::vector<std::uint8_t> pngSig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Most rows are near misses: a lone 0xFF is only the start of a JPEG, and the two PNG rows
    // have a signature of five bytes or one with the last byte wrong. The whole signature has to
    // match.
    struct row {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"one byte of a jpeg", {0xFF}},
        {"png signature cut short", {pngSig.begin(), pngSig.begin() + 5}},
        {"png signature with one wrong byte", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, 0}},
        {"bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        writeFile(dir.file("x"), r.bytes);
        auto decoded = decodeAt(dir.file("x"), 4, 4);
        ASSERT_FALSE(decoded) << r.name;
        // An empty or very short file must give this same message, not a read error of its own.
        EXPECT_EQ(decoded.error().Message, "image: unknown format") << r.name;
    }
}

TEST(DecodeFormat, FormatIsToldByContentNotName) {
    TempDir dir;
    JpegSpec jpeg{.Width = 8, .Height = 8, .Kind = JpegKind::Grey};
    jpeg.Samples.assign(64, 200);
    // The name claims PNG while the bytes are JPEG, so a decoder that went by the extension would
    // fail.
    writeJPEG(dir.file("photo.png"), jpeg);
    auto decoded = decodeAt(dir.file("photo.png"), -1, -1);
    ASSERT_TRUE(decoded) << decoded.error().Message;
    EXPECT_EQ(decoded->Width, 8);
}

TEST(DecodeFormat, DecodesFromTheFilesCurrentPosition) {
    TempDir dir;
    PngImage png{.Width = 2, .Height = 1, .Kind = PngKind::RGB, .Samples = {1, 2, 3, 4, 5, 6}};
    writePNG(dir.file("p.png"), png);
    std::vector<std::uint8_t> bytes = readFile(dir.file("p.png"));
    bytes.insert(bytes.begin(), {'j', 'u', 'n', 'k'});
    writeFile(dir.file("q"), bytes);
    backend::FilePtr file(std::fopen(dir.file("q").c_str(), "rb"));
    // Skips the four junk bytes, so the PNG starts at the current position. After looking at the
    // signature the decoder must go back to this position, not to the start of the file. The test
    // calls decodeSampled directly because it needs to hand over an open file.
    std::fseek(file.get(), 4, SEEK_SET);
    auto decoded = backend::decodeSampled(file.get(), [](PictureSize s) { return s; });
    ASSERT_TRUE(decoded) << decoded.error().Message;
    EXPECT_EQ(decoded->RGB, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// Every PNG colour type and depth, plain and interlaced, against colours worked out from the
// samples: small depths scale to 8 bits, 16-bit keeps the high byte, alpha premultiplies.
TEST(DecodePNG, EveryKindAndDepthGivesTheExpectedColours) {
    struct row {
        PngKind kind;
        int depth;
    } rows[] = {
        {PngKind::Grey, 1},       {PngKind::Grey, 2},    {PngKind::Grey, 4},
        {PngKind::Grey, 8},       {PngKind::Grey, 16},   {PngKind::GreyAlpha, 8},
        {PngKind::GreyAlpha, 16}, {PngKind::RGB, 8},     {PngKind::RGB, 16},
        {PngKind::RGBA, 8},       {PngKind::RGBA, 16},   {PngKind::Palette, 1},
        {PngKind::Palette, 2},    {PngKind::Palette, 4}, {PngKind::Palette, 8},
    };
    TempDir dir;
    // At 1 bit a row of 13 pixels takes two bytes with three bits unused, and at 2 bits it takes
    // four bytes with six unused.
    const std::uint32_t w = 13, h = 11;  // odd sizes: partial bytes and every Adam7 pass
    for (const row& r : rows) {
        for (bool interlaced : {false, true}) {
            PngImage pic{.Width = w,
                         .Height = h,
                         .Kind = r.kind,
                         .BitDepth = r.depth,
                         .Interlaced = interlaced};
            const int n = channels(r.kind);
            // The largest sample the depth can hold: 1, 3, 15, 255 or 65535. For a palette it is
            // also the last index, so the palette built below needs top + 1 entries.
            const std::uint32_t top =
                r.kind == PngKind::Palette ? (1u << r.depth) - 1 : (1u << r.depth) - 1;
            for (std::uint32_t i = 0; i < w * h * n; ++i) {
                // A fixed scatter of values from 0 to top; at 8 bits the first two are 17 and 72.
                // The product may wrap at 32 bits without harm, because top + 1 is a power of two.
                pic.Samples.push_back(static_cast<std::uint16_t>((i * 40503u + 17) % (top + 1)));
            }
            if (r.kind == PngKind::Palette) {
                // Every index gets an entry, so no sample points outside the palette. Every third
                // entry, starting with 0, is opaque and the others have varied alpha (29 for entry
                // 1). The casts keep the low byte where the products pass 255.
                for (std::uint32_t i = 0; i <= top; ++i) {
                    pic.Palette.push_back({static_cast<std::uint8_t>(i * 37),
                                           static_cast<std::uint8_t>(255 - i * 11),
                                           static_cast<std::uint8_t>(i * 5 + 3),
                                           static_cast<std::uint8_t>(i % 3 == 0 ? 255 : i * 29)});
                }
            }
            std::vector<std::uint8_t> expected;
            for (std::uint32_t p = 0; p < w * h; ++p) {
                const std::uint16_t* s = &pic.Samples[p * n];
                auto to8 = [&](std::uint32_t v) -> std::uint32_t {
                    // 255 is a multiple of 1, 3, 15 and 255, so the small depths scale without a
                    // remainder: the 2-bit sample 1 becomes 85 and the 4-bit sample 5 also becomes
                    // 85.
                    return r.depth == 16 ? v >> 8 : v * 255 / top;
                };
                auto pre = [&](std::uint32_t c, std::uint32_t a) -> std::uint8_t {
                    if (r.depth == 16) {
                        // Multiplies at the full 16 bits and only then keeps the high byte.
                        // Division binds tighter than the shift, so the division by 65535 comes
                        // first.
                        return static_cast<std::uint8_t>(std::uint64_t{c} * a / 65535 >> 8);
                    }
                    // The factor 257 widens the 8-bit colour to 16 bits before alpha is applied,
                    // and / 256 then keeps the high byte. This is not the same as c * a / 255:
                    // colour 250 at alpha 250 gives 246 here, where the plain formula gives 245.
                    return static_cast<std::uint8_t>(c * a * 257 / 255 / 256);
                };
                std::uint8_t rgb[3];
                switch (r.kind) {
                    case PngKind::Grey:
                        rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(to8(s[0]));
                        break;
                    case PngKind::GreyAlpha:
                        rgb[0] = rgb[1] = rgb[2] = pre(s[0], s[1]);
                        break;
                    case PngKind::RGB:
                        for (int c = 0; c < 3; ++c) {
                            rgb[c] = static_cast<std::uint8_t>(to8(s[c]));
                        }
                        break;
                    case PngKind::RGBA:
                        for (int c = 0; c < 3; ++c) {
                            rgb[c] = pre(s[c], s[3]);
                        }
                        break;
                    case PngKind::Palette: {
                        // The sample is an index and the entry's channels are 8-bit whatever the
                        // index depth. Palette depths are at most 8, so pre takes its 8-bit
                        // branch.
                        const PngColor& e = pic.Palette[s[0]];
                        rgb[0] = pre(e.R, e.A);
                        rgb[1] = pre(e.G, e.A);
                        rgb[2] = pre(e.B, e.A);
                        break;
                    }
                }
                expected.insert(expected.end(), rgb, rgb + 3);
            }
            const std::string name = "kind " + std::to_string(static_cast<int>(r.kind)) +
                                     " depth " + std::to_string(r.depth) +
                                     (interlaced ? " interlaced" : "");
            writePNG(dir.file("k.png"), pic);
            // At the picture's own size each cell takes the pixel at the same place, so this
            // compares every pixel with the expected colours.
            auto full = decodeAt(dir.file("k.png"), -1, -1);
            ASSERT_TRUE(full) << name << ": " << full.error().Message;
            EXPECT_EQ(full->RGB, expected) << name;
            // A smaller raster skips most rows and columns. For interlaced files the wanted pixels
            // are spread over several passes and must still land in the right cells.
            auto small = decodeAt(dir.file("k.png"), 5, 4);
            ASSERT_TRUE(small) << name << ": " << small.error().Message;
            EXPECT_EQ(small->RGB, sampleReference(expected, w, h, 5, 4)) << name;
        }
    }
}

// Each row filter undoes exactly, at every pixel size from one byte to eight, and over the
// rows that no stitch samples (each row's filter reads the row above).
TEST(DecodePNG, EveryRowFilterUndoesExactly) {
    // The kinds cover pixels of 1, 2, 3, 4, 6 and 8 bytes, the distance at which a filter finds
    // the pixel to the left. The 4-bit palette has pixels smaller than a byte, for which PNG uses
    // a distance of one byte.
    struct row {
        PngKind kind;
        int depth;
    } rows[] = {{PngKind::Grey, 8},  {PngKind::GreyAlpha, 8}, {PngKind::RGB, 8},
                {PngKind::RGBA, 8},  {PngKind::Grey, 16},     {PngKind::RGB, 16},
                {PngKind::RGBA, 16}, {PngKind::Palette, 4}};
    TempDir dir;
    const std::uint32_t w = 37, h = 23;
    for (const row& r : rows) {
        // The five PNG filters: 0 none, 1 left, 2 above, 3 average, 4 Paeth.
        for (int filter = 0; filter <= 4; ++filter) {
            PngImage pic{
                .Width = w, .Height = h, .Kind = r.kind, .BitDepth = r.depth, .Filter = filter};
            const std::uint32_t top = (1u << r.depth) - 1;
            // The seed depends only on filter and depth, so a failure comes back with the same
            // picture on the next run. The standard fixes the numbers mt19937 gives.
            std::mt19937 random(static_cast<unsigned>(filter * 100 + r.depth));
            const int n = channels(r.kind);
            for (std::uint32_t i = 0; i < w * h * n; ++i) {
                // Smooth runs with noise: every filter's predictor has work to do.
                const std::uint32_t smooth = (i / n) % w * top / w;
                pic.Samples.push_back(
                    static_cast<std::uint16_t>(random() % 4 == 0 ? random() % (top + 1) : smooth));
            }
            if (r.kind == PngKind::RGBA || r.kind == PngKind::GreyAlpha) {
                for (std::uint32_t p = 0; p < w * h; ++p) {
                    // Full alpha leaves the colours unchanged when premultiplied, so the output
                    // can be compared with the raw samples. Alpha is the last of the n channels.
                    pic.Samples[p * n + n - 1] = static_cast<std::uint16_t>(top);  // opaque
                }
            }
            // The kind is part of the loop condition, so for all other kinds the palette stays
            // empty. With 16 entries i * 16 reaches 240 and fits a byte.
            for (std::uint32_t i = 0; i <= top && r.kind == PngKind::Palette; ++i) {
                pic.Palette.push_back(
                    {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(i * 3), 9, 255});
            }
            writePNG(dir.file("f.png"), pic);
            auto decoded = decodeAt(dir.file("f.png"), -1, -1);
            ASSERT_TRUE(decoded) << decoded.error().Message;
            for (std::uint32_t p = 0; p < w * h; ++p) {
                const std::uint16_t* s = &pic.Samples[p * n];
                std::uint8_t want[3];
                if (r.kind == PngKind::Palette) {
                    want[0] = pic.Palette[s[0]].R;
                    want[1] = pic.Palette[s[0]].G;
                    want[2] = pic.Palette[s[0]].B;
                } else {
                    for (int c = 0; c < 3; ++c) {
                        // With one or two channels the grey sample s[0] fills all three colours.
                        // With three or four each colour has its own sample, and the opaque alpha
                        // is left out.
                        const std::uint16_t v = s[n >= 3 ? c : 0];
                        want[c] = static_cast<std::uint8_t>(r.depth == 16 ? v >> 8 : v);
                    }
                }
                // ASSERT stops at the first wrong pixel. A filter undone wrongly spoils the pixels
                // and rows after it, so the first one is the useful one.
                ASSERT_EQ(0, std::memcmp(want, &decoded->RGB[p * 3], 3))
                    << "kind " << static_cast<int>(r.kind) << " depth " << r.depth << " filter "
                    << filter << " pixel " << p;
            }
            // Only rows 3, 11 and 19 are sampled, but each depends on the rows above it, which
            // must still be unfiltered. The full decode was checked pixel by pixel just before and
            // can serve as the reference.
            auto sampled = decodeAt(dir.file("f.png"), 5, 3);
            ASSERT_TRUE(sampled);
            EXPECT_EQ(sampled->RGB, sampleReference(decoded->RGB, w, h, 5, 3));
        }
    }
}

// Layouts libpng's writer never makes but other writers do: image data cut into tiny or empty
// IDAT chunks, chunks between the image data and IEND, a stream longer than the rows.
TEST(DecodePNG, UnusualButValidLayoutsDecode) {
    const std::uint32_t w = 9, h = 7;
    std::vector<std::uint8_t> stream, expected;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Each row of the stream starts with its filter byte, which is not part of the picture.
        // The stream has 7 * (1 + 27) = 196 bytes and expected has 189.
        stream.push_back(0);  // no filter
        for (std::uint32_t x = 0; x < w * 3; ++x) {
            // The values reach 26 * 9 + 6 * 31 = 420, and the cast keeps the low byte.
            const auto v = static_cast<std::uint8_t>(x * 9 + y * 31);
            stream.push_back(v);
            expected.push_back(v);
        }
    }
    std::vector<std::uint8_t> padded = stream;
    // The added zeros inflate to far more than the rows need. The decoder must accept them and
    // leave the picture as it is.
    padded.resize(stream.size() + 8'000'000, 0);
    const std::vector<std::uint8_t> text = pngChunk("tEXt", {'k', 0, 'v'});
    const std::vector<std::uint8_t> emptyIdat = pngChunk("IDAT", {});
    // The 20 is the data size of each IDAT chunk. With 12 bytes of length, type and checksum that
    // makes the 32 in the insert position below, so the two must change together.
    std::vector<std::uint8_t> withEmptyIdat = handmadePNG(w, h, PngKind::RGB, 8, stream, 20);
    // An empty IDAT right after the first one (signature 8 + IHDR 25 + IDAT 32).
    withEmptyIdat.insert(withEmptyIdat.begin() + 8 + 25 + 32, emptyIdat.begin(), emptyIdat.end());
    struct row {
        const char* name;
        std::vector<std::uint8_t> png;
    } rows[] = {
        {"one-byte IDAT chunks", handmadePNG(w, h, PngKind::RGB, 8, stream, 1)},
        {"an empty IDAT chunk among them", withEmptyIdat},
        {"a text chunk after the image data",
         handmadePNG(w, h, PngKind::RGB, 8, stream, 1000, {text})},
        {"a stray empty IDAT after the text",
         handmadePNG(w, h, PngKind::RGB, 8, stream, 1000, {text, emptyIdat})},
        {"eight million bytes of zeros after the last row",
         handmadePNG(w, h, PngKind::RGB, 8, padded, 4096)},
    };
    TempDir dir;
    for (const row& r : rows) {
        writeFile(dir.file("l.png"), r.png);
        auto decoded = decodeAt(dir.file("l.png"), -1, -1);
        ASSERT_TRUE(decoded) << r.name << ": " << decoded.error().Message;
        // All layouts carry the same rows, so one expected picture serves them all.
        EXPECT_EQ(decoded->RGB, expected) << r.name;
    }
}

TEST(DecodePNG, PremultipliesAlphaLikeSourceOverOntoTransparentBlack) {
    // At 8 bits white at alpha 128 gives 255 * 128 * 257 / 255 / 256 = 128, and colour 128 at
    // alpha 1 rounds down to 0. At 16 bits 0x80ff at alpha 0x8000 gives 0x407f, of which the high
    // byte 0x40 stays. Results are cut off, not rounded.
    struct row {
        const char* name;
        int depth;
        std::vector<std::uint16_t> rgba;
        std::vector<std::uint8_t> rgb;
    } rows[] = {
        {"white at alpha 128", 8, {255, 255, 255, 128}, {128, 128, 128}},
        {"fully transparent colour", 8, {200, 100, 50, 0}, {0, 0, 0}},
        {"opaque keeps its colour", 8, {201, 7, 99, 255}, {201, 7, 99}},
        {"alpha 1", 8, {255, 128, 1, 1}, {1, 0, 0}},
        {"alpha 254", 8, {255, 128, 1, 254}, {254, 127, 0}},
        {"16-bit white at half", 16, {65535, 65535, 65535, 32768}, {128, 128, 128}},
        {"16-bit opaque keeps the high byte",
         16,
         {0x12ff, 0xab01, 0xffff, 65535},
         {0x12, 0xab, 0xff}},
        {"16-bit transparent", 16, {65535, 1000, 3, 0}, {0, 0, 0}},
        {"16-bit premultiplied at 16 bits",
         16,
         {0x80ff, 0x4000, 0x0100, 0x8000},
         {0x40, 0x20, 0x00}},
    };
    TempDir dir;
    for (const row& r : rows) {
        PngImage pic{
            .Width = 1, .Height = 1, .Kind = PngKind::RGBA, .BitDepth = r.depth, .Samples = r.rgba};
        writePNG(dir.file("a.png"), pic);
        auto decoded = decodeAt(dir.file("a.png"), 1, 1);
        ASSERT_TRUE(decoded) << r.name;
        // The comparison is exact on purpose: another rounding rule would often be off by only
        // one.
        EXPECT_EQ(decoded->RGB, r.rgb) << r.name;
    }
}

TEST(DecodePNG, TransparentKeyColourBecomesBlack) {
    TempDir dir;
    // The key must be compared at the file's own depth. In "grey 16" 0x1234 and 0x1235 both shrink
    // to 0x12, yet only the first is transparent, and in "rgb 16" the pixels differ only by 0x300
    // and 0x301. An RGB pixel matches only if all three channels do, and a 2-bit key is given
    // unscaled, as 2 and not 170.
    struct row {
        const char* name;
        PngImage pic;
        std::vector<std::uint8_t> rgb;
    } rows[] = {
        {"grey 8",
         {.Width = 2,
          .Height = 1,
          .Kind = PngKind::Grey,
          .Samples = {90, 91},
          .TransparentKey = {90}},
         {0, 0, 0, 91, 91, 91}},
        {"grey 2-bit",
         {.Width = 2,
          .Height = 1,
          .Kind = PngKind::Grey,
          .BitDepth = 2,
          .Samples = {1, 2},
          .TransparentKey = {2}},
         {85, 85, 85, 0, 0, 0}},
        {"grey 16",
         {.Width = 2,
          .Height = 1,
          .Kind = PngKind::Grey,
          .BitDepth = 16,
          .Samples = {0x1234, 0x1235},
          .TransparentKey = {0x1234}},
         {0, 0, 0, 0x12, 0x12, 0x12}},
        {"rgb 8",
         {.Width = 2,
          .Height = 1,
          .Kind = PngKind::RGB,
          .Samples = {1, 2, 3, 1, 2, 4},
          .TransparentKey = {1, 2, 3}},
         {0, 0, 0, 1, 2, 4}},
        {"rgb 16",
         {.Width = 2,
          .Height = 1,
          .Kind = PngKind::RGB,
          .BitDepth = 16,
          .Samples = {0x100, 0x200, 0x300, 0x100, 0x200, 0x301},
          .TransparentKey = {0x100, 0x200, 0x300}},
         {0, 0, 0, 1, 2, 3}},
    };
    for (const row& r : rows) {
        writePNG(dir.file("t.png"), r.pic);
        auto decoded = decodeAt(dir.file("t.png"), -1, -1);
        ASSERT_TRUE(decoded) << r.name << ": " << decoded.error().Message;
        EXPECT_EQ(decoded->RGB, r.rgb) << r.name;
    }
}

// A picture whose pixels spell their own coordinates shows exactly which source pixel each cell
// took.
PngImage coordinatePicture(std::uint32_t w, std::uint32_t h) {
    // The coordinates sit in the high byte of 16-bit samples, which is the byte the decoder keeps,
    // so red reads back as x and green as y. This holds for sides up to 256, beyond which the
    // numbers would repeat. The constant 7 in blue shows up swapped channels.
    PngImage pic{.Width = w, .Height = h, .Kind = PngKind::RGB, .BitDepth = 16};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            pic.Samples.insert(pic.Samples.end(), {static_cast<std::uint16_t>(x << 8),
                                                   static_cast<std::uint16_t>(y << 8),
                                                   static_cast<std::uint16_t>(7 << 8)});
        }
    }
    return pic;
}

TEST(DecodeSampling, EachCellTakesTheSourcePixelUnderItsCentre) {
    TempDir dir;
    // The probes are worked out by hand. From 200 to 40 columns, cell 1 has its centre at 1.5 * 5
    // = 7.5 and takes column 7. From 255 to 7, cell 6 has it at 6.5 * 255 / 7 = 236.8 and takes
    // 236. From 40 to 80 the picture grows, and cells 0 and 1 both take column 0.
    struct row {
        std::uint32_t ws, hs;
        std::int64_t w, h;
        std::vector<std::array<int, 4>> probes;  // cell x, y -> source x, y
    } rows[] = {
        {200, 150, 40, 30, {{0, 0, 2, 2}, {1, 0, 7, 2}, {39, 29, 197, 147}}},
        {40, 30, 80, 60, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {79, 59, 39, 29}}},
        {17, 9, 17, 9, {{0, 0, 0, 0}, {16, 8, 16, 8}, {5, 3, 5, 3}}},
        {255, 3, 7, 1, {{0, 0, 18, 1}, {6, 0, 236, 1}}},
        {3, 255, 1, 7, {{0, 0, 1, 18}, {0, 6, 1, 236}}},
    };
    for (const row& r : rows) {
        writePNG(dir.file("c.png"), coordinatePicture(r.ws, r.hs));
        PictureSize seen;
        auto decoded = decodeAt(dir.file("c.png"), r.w, r.h, &seen);
        ASSERT_TRUE(decoded) << decoded.error().Message;
        EXPECT_EQ(seen.Width, r.ws);
        EXPECT_EQ(seen.Height, r.hs);
        EXPECT_EQ(decoded->Source.Width, r.ws);
        ASSERT_EQ(decoded->Width, r.w);
        ASSERT_EQ(decoded->Height, r.h);
        // The raster is packed: three bytes per cell and no padding at the end of a row. The index
        // arithmetic below depends on it.
        ASSERT_EQ(decoded->RGB.size(), static_cast<std::size_t>(r.w * r.h * 3));
        for (auto [x, y, sx, sy] : r.probes) {
            const std::uint8_t* p = &decoded->RGB[(y * r.w + x) * 3];
            EXPECT_EQ(p[0], sx) << r.ws << "x" << r.hs << " cell " << x << "," << y;
            EXPECT_EQ(p[1], sy) << r.ws << "x" << r.hs << " cell " << x << "," << y;
        }
        for (std::int64_t y = 0; y < r.h; ++y) {
            for (std::int64_t x = 0; x < r.w; ++x) {
                const std::uint8_t* p = &decoded->RGB[(y * r.w + x) * 3];
                // The centre rule in whole numbers: (x + 0.5) * ws / w with both sides doubled,
                // rounded down. The probes above check this formula independently of the loop.
                EXPECT_EQ(p[0], (2 * x + 1) * r.ws / (2 * r.w));
                EXPECT_EQ(p[1], (2 * y + 1) * r.hs / (2 * r.h));
                EXPECT_EQ(p[2], 7);
            }
        }
    }
}

TEST(DecodeSampling, AnEmptyRasterStillDecodesTheWholeFile) {
    TempDir dir;
    writePNG(dir.file("c.png"), coordinatePicture(30, 20));
    // With one side 0 there are no cells, but the other side must be reported as asked and not
    // reset to 0.
    for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
        auto decoded = decodeAt(dir.file("c.png"), w, h);
        ASSERT_TRUE(decoded) << decoded.error().Message;
        EXPECT_EQ(decoded->Width, w);
        EXPECT_EQ(decoded->Height, h);
        EXPECT_TRUE(decoded->RGB.empty());
    }
    std::vector<std::uint8_t> bytes = readFile(dir.file("c.png"));
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the last 18 bytes of the
    // chunk before it.
    bytes.resize(bytes.size() - 30);
    writeFile(dir.file("cut.png"), bytes);
    // No cell needs any pixel here, yet the cut file must still be refused: an empty raster does
    // not let the decoder stop after the header.
    EXPECT_FALSE(decodeAt(dir.file("cut.png"), 0, 0));
}

TEST(DecodeSampling, RefusesANegativeRaster) {
    TempDir dir;
    writePNG(dir.file("c.png"), coordinatePicture(3, 2));
    // -5 is used because decodeAt would replace -1 by the picture's own width.
    auto decoded = decodeAt(dir.file("c.png"), -5, 2);
    ASSERT_FALSE(decoded);
    // The message gives the raster as it was asked for, width first, with the negative side
    // unchanged.
    EXPECT_EQ(decoded.error().Message, "image: bad raster size (-5 x 2)");
}

}  // namespace
