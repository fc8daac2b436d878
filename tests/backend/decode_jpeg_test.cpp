// JPEG decoding: skipping the rows no stitch reads gives the same pixels as decoding every row,
// the EXIF orientation turns the picture upright, CMYK becomes RGB, and limits hold.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decode/exif.hpp"
#include "decoding.hpp"
#include "pictures.hpp"

namespace {

using backend::PictureSize;
using backend::SampledPicture;
using namespace testpics;

// Asks for a fixed w x h raster: the callback ignores the picture's size, so tests that check the
// reported size call decodeWith with a callback of their own.
backend::Result<SampledPicture> decodeAt(const std::string& path, std::int64_t w, std::int64_t h) {
    return decodeWith(path, [=](PictureSize) { return PictureSize{w, h}; });
}

// Skipped row groups must not change a single byte: every sampled raster equals the same
// sampling of a decode that reads every row with the same settings. The raster sizes put
// sampled rows at the start, middle and end of row groups, in every group or in few.
TEST(DecodeJPEG, SkippingRowsGivesTheSamePixelsAsReadingEveryRow) {
    // Rows that leave out restartInterval get 0. Only the restart marker row sets it, to 3.
    struct kind {
        const char* name;
        JpegKind kind;
        Subsampling chroma;
        bool progressive;
        int restartInterval = 0;
    } kinds[] = {
        {"baseline 4:2:0", JpegKind::RGB, Subsampling::S420, false},
        {"baseline 4:2:2", JpegKind::RGB, Subsampling::S422, false},
        {"baseline 4:4:4", JpegKind::RGB, Subsampling::S444, false},
        {"baseline 4:4:0", JpegKind::RGB, Subsampling::S440, false},
        {"baseline 4:1:1", JpegKind::RGB, Subsampling::S411, false},
        {"baseline 4:2:0 with restart markers", JpegKind::RGB, Subsampling::S420, false, 3},
        {"greyscale", JpegKind::Grey, Subsampling::S444, false},
        {"progressive 4:2:0", JpegKind::RGB, Subsampling::S420, true},
        {"progressive 4:4:4", JpegKind::RGB, Subsampling::S444, true},
        {"progressive greyscale", JpegKind::Grey, Subsampling::S444, true},
    };
    // With 8-row blocks 157 is 19 blocks and 5 rows, and with 16-row groups it is 9 groups and 13
    // rows, so the last group is partial either way. The width leaves a remainder too: 203 = 12 *
    // 16 + 11.
    const std::uint32_t ws = 203, hs = 157;  // not whole blocks, not whole row groups
    // A cell row y reads source row (2y + 1) * 157 / (2h). Height 1 reads only row 78, height 3
    // reads rows 26, 78 and 130, height 157 reads each row once, and height 314 reads each row
    // twice.
    const std::pair<std::int64_t, std::int64_t> rasters[] = {
        {1, 1}, {7, 5}, {13, 11}, {50, 40}, {80, 3}, {3, 150}, {101, 78}, {203, 157}, {406, 314},
    };
    TempDir dir;
    for (const kind& k : kinds) {
        JpegSpec pic{.Width = ws,
                     .Height = hs,
                     .Kind = k.kind,
                     .Quality = 85,
                     .Chroma = k.chroma,
                     .Progressive = k.progressive,
                     .RestartInterval = k.restartInterval};
        std::vector<std::uint8_t> rgb = asymmetricRGB(ws, hs);
        // A grey file holds one sample per pixel, so only the third byte of each RGB triple is
        // kept.
        if (k.kind == JpegKind::Grey) {
            for (std::size_t i = 0; i < rgb.size(); i += 3) {
                pic.Samples.push_back(rgb[i + 2]);
            }
        } else {
            pic.Samples = rgb;
        }
        writeJPEG(dir.file("p.jpg"), pic);
        // JPEG is lossy, so the reference is a full decode of the written file and not the samples
        // that went in. That is what allows an exact comparison below.
        const RGBPicture full = readJPEG(dir.file("p.jpg"));
        for (auto [w, h] : rasters) {
            auto decoded = decodeAt(dir.file("p.jpg"), w, h);
            // A failed decode has no raster to look at, so this must be an ASSERT. It ends the
            // whole test, and the remaining kinds are then not run.
            ASSERT_TRUE(decoded) << k.name << ": " << decoded.error().Message;
            EXPECT_EQ(decoded->RGB, sampleReference(full.RGB, ws, hs, w, h))
                << k.name << " at " << w << "x" << h;
        }
    }
}

// Declared ahead of its definition because the next test needs it to turn the reference picture
// upright.
std::pair<std::uint32_t, std::uint32_t> storedOf(int orientation, std::uint32_t u, std::uint32_t v,
                                                 std::uint32_t uw, std::uint32_t uh);

// Photos of two megapixels and more are decoded by two decoders at once, the second taking the
// bottom rows: the pixels must still be those of one full decode, turned upright, and damage
// anywhere must still fail the decode.
TEST(DecodeJPEG, LargePicturesMatchAFullDecode) {
    // 2000 x 1100 is 2.2 million pixels, just over the two megapixels at which the second decoder
    // joins. Shrinking these sizes below that would leave the split untested.
    const std::uint32_t sw = 2000, sh = 1100;
    struct kind {
        const char* name;
        JpegKind kind;
        Subsampling chroma;
        int orientation;
        bool ycck = false;
    } kinds[] = {
        {"4:2:0", JpegKind::RGB, Subsampling::S420, 0},
        {"4:4:4 turned a quarter", JpegKind::RGB, Subsampling::S444, 6},
        {"greyscale upside down", JpegKind::Grey, Subsampling::S444, 3},
        // Each decoder must convert inks in a working row of its own.
        {"adobe CMYK", JpegKind::CMYK, Subsampling::S444, 0},
        {"adobe YCCK turned a quarter", JpegKind::CMYK, Subsampling::S444, 8, true},
    };
    TempDir dir;
    for (const kind& k : kinds) {
        JpegSpec pic{.Width = sw,
                     .Height = sh,
                     .Kind = k.kind,
                     .Quality = 75,
                     .Chroma = k.chroma,
                     .Ycck = k.ycck,
                     .Orientation = k.orientation};
        std::vector<std::uint8_t> rgb = asymmetricRGB(sw, sh);
        if (k.kind == JpegKind::Grey) {
            for (std::size_t i = 0; i < rgb.size(); i += 3) {
                pic.Samples.push_back(rgb[i + 2]);
            }
        } else if (k.kind == JpegKind::CMYK) {
            // The RGB bytes serve directly as the first three ink samples, and the fourth is the
            // first with some bits flipped (0 becomes 0x5a, 255 becomes 0xa5). All four channels
            // therefore vary across the picture.
            for (std::size_t i = 0; i < rgb.size(); i += 3) {
                pic.Samples.insert(pic.Samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2],
                                                       static_cast<std::uint8_t>(rgb[i] ^ 0x5a)});
            }
        } else {
            pic.Samples = rgb;
        }
        writeJPEG(dir.file("big.jpg"), pic);
        const RGBPicture stored = readJPEG(dir.file("big.jpg"));
        // Orientations 5 to 8 swap the axes, so the 2000 x 1100 stored picture is 1100 x 2000 when
        // upright.
        const bool turned = k.orientation >= 5;
        const std::uint32_t uw = turned ? sh : sw, uh = turned ? sw : sh;
        std::vector<std::uint8_t> upright(std::size_t{uw} * uh * 3);
        for (std::uint32_t v = 0; v < uh; ++v) {
            for (std::uint32_t u = 0; u < uw; ++u) {
                // Walks the upright picture and fetches each pixel from its stored place. For
                // orientation 6 upright (0, 0) comes from stored (0, 1099), the bottom left
                // corner. The source offset uses the stored width sw, the target offset the
                // upright width uw.
                auto [x, y] = storedOf(k.orientation, u, v, uw, uh);
                std::copy_n(&stored.RGB[(std::size_t{y} * sw + x) * 3], 3,
                            &upright[(std::size_t{v} * uw + u) * 3]);
            }
        }
        // The sizes run from a single cell, which needs one row from the middle, to the full
        // upright picture, which needs every row on both sides of the split between the decoders.
        for (auto [w, h] : {std::pair<std::int64_t, std::int64_t>{200, 110},
                            {200, 364},
                            {13, 11},
                            {1, 1},
                            {uw, uh}}) {
            auto decoded = decodeAt(dir.file("big.jpg"), w, h);
            ASSERT_TRUE(decoded) << k.name << ": " << decoded.error().Message;
            EXPECT_EQ(decoded->RGB, sampleReference(upright, uw, uh, w, h))
                << k.name << " at " << w << "x" << h;
        }
    }
    // big.jpg was overwritten on each pass, so this is the file of the last kind, the YCCK picture
    // with orientation 8. Reordering the kinds changes which picture the damage cases use.
    const std::vector<std::uint8_t> good = readFile(dir.file("big.jpg"));
    struct damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } damages[] = {
        {"cut a third in", {good.begin(), good.begin() + static_cast<long>(good.size() / 3)}},
        {"cut near the end", {good.begin(), good.end() - 300}},
        {"end marker missing", {good.begin(), good.end() - 2}},
        {"bad data a fifth in", good},
        {"bad data near the end", good},
    };
    for (std::size_t at : {good.size() / 5, good.size() - 400}) {
        // The indices 3 and 4 are the two "bad data" rows of the list above, which start as whole
        // copies. A row inserted before them must shift these numbers.
        auto& bytes = at == good.size() / 5 ? damages[3].bytes : damages[4].bytes;
        // Eight FF 00 pairs unstuff to 64 one bits. The longest JPEG Huffman code has 16 bits, so
        // a code lookup falls inside the run even when the damage starts partway through a code.
        for (std::size_t i = 0; i < 16; i += 2) {
            bytes[at + i] = 0xFF;  // stuffed FF bytes: a run of ones no Huffman code has
            bytes[at + i + 1] = 0x00;
        }
    }
    for (const damage& d : damages) {
        writeFile(dir.file("bad.jpg"), d.bytes);
        // The 1 x 1 raster reads a single row, so most of the damage lies in rows it never
        // samples. The decode must fail all the same.
        for (auto [w, h] : {std::pair<std::int64_t, std::int64_t>{200, 364}, {1, 1}}) {
            EXPECT_FALSE(decodeAt(dir.file("bad.jpg"), w, h)) << d.name << " at " << w << "x" << h;
        }
    }
}

// Stored coordinates of upright pixel (u, v) of a uw x uh picture, for each EXIF orientation:
// orientation 6 is a photo taken with the camera turned a quarter to the right, shown by
// turning it a quarter clockwise, and so on.
std::pair<std::uint32_t, std::uint32_t> storedOf(int orientation, std::uint32_t u, std::uint32_t v,
                                                 std::uint32_t uw, std::uint32_t uh) {
    // Cases 5 to 8 take x from v and y from u, because the stored picture is uh wide and uw high.
    // For uw = 48 and uh = 32, upright (0, 0) maps to (47, 31) for orientation 3, (0, 47) for 6
    // and (31, 0) for 8. Each case maps the picture one to one, so the function serves both to
    // read a stored picture and to fill one. Value 0, used for pictures without a turn, and 1 take
    // the default.
    switch (orientation) {
        case 2:
            return {uw - 1 - u, v};
        case 3:
            return {uw - 1 - u, uh - 1 - v};
        case 4:
            return {u, uh - 1 - v};
        case 5:
            return {v, u};
        case 6:
            return {v, uw - 1 - u};
        case 7:
            return {uh - 1 - v, uw - 1 - u};
        case 8:
            return {uh - 1 - v, u};
        default:
            return {u, v};
    }
}

TEST(DecodeJPEG, ExifOrientationSamplesThePictureUpright) {
    // Flat 8x8 blocks of distinct colours survive JPEG almost unchanged in any orientation.
    const std::uint32_t uw = 48, uh = 32;
    std::vector<std::uint8_t> upright(uw * uh * 3);
    for (std::uint32_t v = 0; v < uh; ++v) {
        for (std::uint32_t u = 0; u < uw; ++u) {
            // The blocks form 6 columns and 4 rows. Red steps 0 to 225 across, green 0 to 240
            // down, and only the top left block has blue 255, so a wrong turn or mirroring changes
            // the colours.
            const std::uint32_t bx = u / 8, by = v / 8;
            std::uint8_t* p = &upright[(v * uw + u) * 3];
            p[0] = static_cast<std::uint8_t>(bx * 45);
            p[1] = static_cast<std::uint8_t>(by * 80);
            p[2] = static_cast<std::uint8_t>(bx == 0 && by == 0 ? 255 : 20);
        }
    }
    TempDir dir;
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const bool turned = orientation >= 5;
            // The stored picture has the upright sides swapped for orientations 5 to 8: 32 x 48
            // instead of 48 x 32.
            const std::uint32_t sw = turned ? uh : uw, sh = turned ? uw : uh;
            JpegSpec pic{.Width = sw,
                         .Height = sh,
                         .Quality = 100,
                         .Chroma = Subsampling::S444,
                         .Orientation = orientation,
                         .BigEndianExif = bigEndian};
            pic.Samples.resize(sw * sh * 3);
            for (std::uint32_t v = 0; v < uh; ++v) {
                for (std::uint32_t u = 0; u < uw; ++u) {
                    // Here the mapping is used to write: each upright pixel is put where the given
                    // orientation expects it in the file. As the mapping is one to one, every
                    // stored sample is filled exactly once.
                    auto [sx, sy] = storedOf(orientation, u, v, uw, uh);
                    std::copy_n(&upright[(v * uw + u) * 3], 3, &pic.Samples[(sy * sw + sx) * 3]);
                }
            }
            writeJPEG(dir.file("o.jpg"), pic);
            // The stored picture as decoded, turned upright by the rule above.
            const RGBPicture stored = readJPEG(dir.file("o.jpg"));
            // Holds what JPEG made of the picture, turned upright. It serves as the exact
            // reference, while the original colours in upright allow only a near match.
            std::vector<std::uint8_t> turnedBack(uw * uh * 3);
            for (std::uint32_t v = 0; v < uh; ++v) {
                for (std::uint32_t u = 0; u < uw; ++u) {
                    auto [sx, sy] = storedOf(orientation, u, v, uw, uh);
                    std::copy_n(&stored.RGB[(sy * sw + sx) * 3], 3, &turnedBack[(v * uw + u) * 3]);
                }
            }
            const std::string name =
                "orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II");
            // 12 x 8 keeps the picture's shape, 48 x 32 takes every pixel, and 5 x 7 is taller
            // than wide, so a decoder that swapped the raster's sides would show. With width 5 the
            // columns read are 4, 14, 24, 33 and 43.
            for (auto [w, h] : {std::pair<std::int64_t, std::int64_t>{12, 8}, {48, 32}, {5, 7}}) {
                PictureSize seen;
                auto decoded = decodeWith(dir.file("o.jpg"), [&](PictureSize s) {
                    seen = s;
                    return PictureSize{w, h};
                });
                ASSERT_TRUE(decoded) << name << ": " << decoded.error().Message;
                // The callback must be told the upright size, since it chooses the raster from it.
                // For orientations 5 to 8 that differs from the size in the JPEG header.
                EXPECT_EQ(seen.Width, uw) << name;
                EXPECT_EQ(seen.Height, uh) << name;
                EXPECT_EQ(decoded->Source.Width, uw) << name;
                EXPECT_EQ(decoded->RGB, sampleReference(turnedBack, uw, uh, w, h)) << name;
                // The exact check above would also pass if the file itself had been stored
                // wrongly, so the result is compared with the original colours as well.
                const std::vector<std::uint8_t> want = sampleReference(upright, uw, uh, w, h);
                for (std::size_t i = 0; i < want.size(); ++i) {
                    // Even at quality 100 the colour conversion and rounding shift values a
                    // little, hence the margin of 6. ASSERT stops at the first bad byte, as the 48
                    // x 32 raster alone has 4608 of them.
                    ASSERT_NEAR(decoded->RGB[i], want[i], 6) << name << " byte " << i;
                }
            }
        }
    }
}

TEST(DecodeJPEG, CmykBecomesRgbWithAdobeInversion) {
    // One flat colour: ink amounts c, m, y, k (0 = no ink).
    const std::uint8_t ink[4] = {40, 120, 200, 30};
    std::vector<std::uint8_t> expected;
    for (int c = 0; c < 3; ++c) {
        // Each colour is (255 - ink) * (255 - k) / 255, rounded to nearest by the added 127. For c
        // = 40 and k = 30 that is (215 * 225 + 127) / 255 = 190. The other two give 119 and 49.
        expected.push_back(
            static_cast<std::uint8_t>(((255 - ink[c]) * (255 - ink[3]) + 127) / 255));
    }
    TempDir dir;
    struct row {
        const char* name;
        bool adobe, ycck;
    } rows[] = {{"adobe", true, false}, {"adobe ycck", true, true}, {"plain", false, false}};
    for (auto [name, adobe, ycck] : rows) {
        JpegSpec pic{.Width = 16,
                     .Height = 16,
                     .Kind = JpegKind::CMYK,
                     .Quality = 100,
                     .AdobeMarker = adobe,
                     .Ycck = ycck};
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 4; ++c) {
                // Adobe's files store 255 - ink; plain CMYK stores the ink itself.
                pic.Samples.push_back(adobe ? 255 - ink[c] : ink[c]);
            }
        }
        writeJPEG(dir.file("k.jpg"), pic);
        auto decoded = decodeAt(dir.file("k.jpg"), 2, 2);
        ASSERT_TRUE(decoded) << decoded.error().Message;
        for (std::size_t i = 0; i < decoded->RGB.size(); ++i) {
            // The picture is one flat colour, so every cell has the same three expected bytes and
            // i % 3 picks the channel.
            EXPECT_NEAR(decoded->RGB[i], expected[i % 3], 2) << name;
        }
    }
}

TEST(DecodeJPEG, GreyscaleGivesEqualRedGreenBlue) {
    TempDir dir;
    JpegSpec pic{.Width = 9, .Height = 9, .Kind = JpegKind::Grey, .Quality = 100};
    for (int i = 0; i < 81; ++i) {
        // The 81 values run from 0 to 240 in steps of 3, which fits a byte and makes neighbouring
        // pixels differ by more than the margin of 1 below.
        pic.Samples.push_back(static_cast<std::uint8_t>(i * 3));
    }
    writeJPEG(dir.file("g.jpg"), pic);
    auto decoded = decodeAt(dir.file("g.jpg"), 9, 9);
    ASSERT_TRUE(decoded);
    for (std::size_t p = 0; p < 81; ++p) {
        // The three channels must be exactly equal, as they come from one sample. Only their
        // distance from the written value is allowed to be off by JPEG's rounding.
        EXPECT_EQ(decoded->RGB[p * 3], decoded->RGB[p * 3 + 1]);
        EXPECT_EQ(decoded->RGB[p * 3], decoded->RGB[p * 3 + 2]);
        EXPECT_NEAR(decoded->RGB[p * 3], p * 3, 1);
    }
}

// Many cameras pad with a few bytes between the header's markers. libjpeg skips them with a
// warning and the picture is whole, so such photos must open. (Stray bytes after a scan mean its
// data lost step: the damage tests above see those fail.)
TEST(DecodeJPEG, PaddingBeforeAMarkerStillDecodesWhole) {
    TempDir dir;
    JpegSpec pic{.Width = 24, .Height = 16, .Samples = asymmetricRGB(24, 16), .Quality = 95};
    const auto clean = encodeJPEG(pic);
    writeFile(dir.file("clean.jpg"), clean);
    auto expected = decodeAt(dir.file("clean.jpg"), 24, 16);
    ASSERT_TRUE(expected);

    // Finds the first FF/code byte pair after the two bytes of the start marker. It compares raw
    // bytes and does not follow segment lengths. Without a match it returns the file size, which
    // the ASSERT_LT below turns into a test failure.
    auto markerAt = [&](std::uint8_t code) {
        for (std::size_t i = 2; i + 1 < clean.size(); ++i) {
            if (clean[i] == 0xFF && clean[i + 1] == code) {
                return i;
            }
        }
        return clean.size();
    };
    struct row {
        const char* name;
        std::size_t at;
    };
    // 0xC0 is the baseline frame header, so the picture must not be progressive here. 0xDA starts
    // the scan.
    for (const row& r :
         {row{"before the frame header", markerAt(0xC0)}, row{"before the scan", markerAt(0xDA)}}) {
        ASSERT_LT(r.at, clean.size()) << r.name;
        auto padded = clean;
        // The zeros go in front of the marker's FF byte, so the marker stays whole and the length
        // of the segment before it does not cover them.
        padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(r.at), {0x00, 0x00, 0x00});
        writeFile(dir.file("padded.jpg"), padded);
        auto decoded = decodeAt(dir.file("padded.jpg"), 24, 16);
        ASSERT_TRUE(decoded) << r.name << ": " << decoded.error().Message;
        EXPECT_EQ(decoded->RGB, expected->RGB) << r.name;
    }
}

TEST(DecodeJPEG, HugeHeadersAreRefusedBeforeDecoding) {
    TempDir dir;
    JpegSpec pic{.Width = 16, .Height = 16, .Samples = asymmetricRGB(16, 16)};
    // 30000 x 20000 is 600 megapixels and breaks the pixel limit. 20000 x 20000 is exactly 400 and
    // passes it, but a progressive picture needs its coefficients kept until the last scan, so it
    // must fall to the memory limit.
    struct row {
        const char* name;
        bool progressive;
        std::uint16_t w, h;
        std::string message;
    } rows[] = {
        {"over 400 megapixels", false, 30000, 20000, "image: picture too large (30000 x 20000)"},
        {"progressive at the limit needs more memory than allowed", true, 20000, 20000,
         "image: picture too large (20000 x 20000)"},
    };
    for (const row& r : rows) {
        pic.Progressive = r.progressive;
        std::vector<std::uint8_t> bytes = encodeJPEG(pic);
        // Only the size in the header is changed. The data is still that of a 16 x 16 picture, so
        // the file stays tiny and the refusal has to come from the header.
        setJpegSize(bytes, r.w, r.h);
        writeFile(dir.file("big.jpg"), bytes);
        bool asked = false;
        auto decoded = decodeWith(dir.file("big.jpg"), [&](PictureSize s) {
            asked = true;
            return PictureSize{std::min<std::int64_t>(s.Width, 200), 1};
        });
        ASSERT_FALSE(decoded) << r.name;
        EXPECT_EQ(decoded.error().Message, r.message);
        // Over the pixel limit the callback must not run at all. For the progressive row the test
        // does not say whether it was asked before the refusal.
        if (!r.progressive) {
            EXPECT_FALSE(asked) << r.name;
        }
    }
}

TEST(DecodeJPEG, AFloodOfProgressiveScansIsRefused) {
    TempDir dir;
    // The picture is only 16 x 16, so neither the pixel limit nor the memory limit can be the
    // reason for the refusal.
    JpegSpec pic{.Width = 16, .Height = 16, .Samples = asymmetricRGB(16, 16), .ScanFlood = true};
    writeJPEG(dir.file("flood.jpg"), pic);
    auto decoded = decodeAt(dir.file("flood.jpg"), 4, 4);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().Message, "image: JPEG has too many scans (over 1000)");
}

TEST(Exif, MalformedBlocksCountAsUpright) {
    const std::vector<std::uint8_t> good = exifOrientation(6);
    // Changes a fresh copy, so each row differs from the good block by its own edit alone. The
    // offsets follow the TIFF layout: 0 "Exif", 6 byte order, 8 the magic 42, 10 the IFD offset
    // (counted from byte 6), 14 the entry count, 18 the entry's type, 24 its value.
    auto with = [&](std::function<void(std::vector<std::uint8_t>&)> change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    // Some rows leave a usable value in place: with a bad entry count or type 4 (LONG) instead of
    // 3 (SHORT), the bytes at 24 are untouched, yet the answer must be 1. An offset of 0xFFFFFFFF
    // plus the 6 bytes before the TIFF header would wrap to 5 in 32-bit arithmetic.
    struct row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int orientation;
    } rows[] = {
        {"well formed", good, 6},
        {"big-endian", exifOrientation(8, true), 8},
        {"empty", {}, 1},
        {"not exif", with([](auto& b) { b[0] = 'X'; }), 1},
        {"unknown byte order", with([](auto& b) {
             b[6] = 'X';
             b[7] = 'X';
         }),
         1},
        {"bad magic", with([](auto& b) { b[8] = 41; }), 1},
        {"ifd offset past the end", with([](auto& b) { b[10] = 0xF0; }), 1},
        {"ifd offset near 4 GiB", with([](auto& b) { b[10] = b[11] = b[12] = b[13] = 0xFF; }), 1},
        {"entry count past the end", with([](auto& b) {
             b[14] = 0xFF;
             b[15] = 0xFF;
         }),
         1},
        {"cut inside the entry", with([](auto& b) { b.resize(22); }), 1},
        {"value out of range", with([](auto& b) { b[24] = 9; }), 1},
        {"value zero", with([](auto& b) { b[24] = 0; }), 1},
        {"wrong type", with([](auto& b) { b[18] = 4; }), 1},
        {"only the header", with([](auto& b) { b.resize(6); }), 1},
    };
    for (const row& r : rows) {
        // The backend:: prefix is needed: the plain name is the testpics helper that builds the
        // block. For the empty row data() may be null with size 0.
        EXPECT_EQ(backend::exifOrientation(r.bytes.data(), r.bytes.size()), r.orientation)
            << r.name;
    }
}

TEST(DecodeJPEG, MalformedExifDecodesUnturned) {
    TempDir dir;
    JpegSpec pic{.Width = 16, .Height = 8, .Samples = asymmetricRGB(16, 8), .Orientation = 6};
    std::vector<std::uint8_t> bytes = encodeJPEG(pic);
    // Point IFD0 far outside the block.
    for (std::size_t i = 0; i + 6 < bytes.size(); ++i) {
        // Compares six bytes, both zeros included. Byte 10 from this point belongs to the IFD
        // offset, the same byte the table in the test above changes.
        if (std::equal(bytes.begin() + i, bytes.begin() + i + 6, "Exif\0\0")) {
            bytes[i + 10] = 0xF0;
            break;
        }
    }
    writeFile(dir.file("e.jpg"), bytes);
    PictureSize seen;
    auto decoded = decodeWith(dir.file("e.jpg"), [&](PictureSize s) {
        seen = s;
        return s;
    });
    ASSERT_TRUE(decoded) << decoded.error().Message;
    // 16 x 8 is the stored size. Had the orientation of 6 still been honoured, the callback would
    // have seen 8 x 16.
    EXPECT_EQ(seen.Width, 16);
    EXPECT_EQ(seen.Height, 8);
}

TEST(DecodeJPEG, ExifIsFoundBehindOtherApp1Blocks) {
    TempDir dir;
    JpegSpec pic{.Width = 16, .Height = 8, .Samples = asymmetricRGB(16, 8), .Orientation = 6};
    std::vector<std::uint8_t> bytes = encodeJPEG(pic);
    // Large XMP-like APP1 blocks, and an APP1 too short to name itself, right after SOI.
    std::vector<std::uint8_t> blocks;
    for (int i = 0; i < 40; ++i) {
        // A segment's length counts its own two bytes but not the FF E1 marker. 60000 is 0xEA60,
        // written high byte first. Forty such blocks put about 2.4 MB in front of the Exif block.
        const std::uint32_t length = 60000;
        blocks.insert(blocks.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length & 0xFF)});
        const char* name = "http://ns.adobe.com/xap/1.0/";
        // 29 bytes are the 28 characters of the name and its closing zero. The filler then takes
        // 60000 - 2 - 29 = 59969 bytes, so that the block ends exactly where its length says.
        blocks.insert(blocks.end(), name, name + 29);
        blocks.resize(blocks.size() + length - 2 - 29, 'x');
    }
    // Length 4 leaves two bytes of content, fewer than the six of the Exif name. A reader that
    // compared six without checking the length would run into the next segment.
    blocks.insert(blocks.end(), {0xFF, 0xE1, 0x00, 0x04, 'E', 'x'});
    bytes.insert(bytes.begin() + 2, blocks.begin(), blocks.end());
    writeFile(dir.file("x.jpg"), bytes);
    PictureSize seen;
    auto decoded = decodeWith(dir.file("x.jpg"), [&](PictureSize s) {
        seen = s;
        return s;
    });
    ASSERT_TRUE(decoded) << decoded.error().Message;
    // The swapped sides show that orientation 6 was found behind all the inserted blocks.
    EXPECT_EQ(seen.Width, 8);
    EXPECT_EQ(seen.Height, 16);
}

}  // namespace
