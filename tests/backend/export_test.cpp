/*
 * Saves charts as JPEG files and checks the result at three levels: the raw segments and tables,
 * the decoded pixels, and the exact bytes against a second encoding made directly with libjpeg.
 * The remaining tests cover the file system side: size limits, replacing files, links,
 * permissions, and errors on opening or writing. Most tests build a one-colour chart, save it into
 * a temporary folder of their own and read the file back. Several then count the folder's entries,
 * which shows that no temporary file was left behind. Tests that change the umask or the file-size
 * limit put it back before they assert on the save, because those settings belong to the whole
 * process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <numeric>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "canvas_rows.hpp"
#include "export/canvas.hpp"
#include "export/export.hpp"
#include "export/text_chart.hpp"
#include "pictures.hpp"

namespace {

using backend::ProcessedImage;
using backend::SaveToJPG;
namespace fs = std::filesystem;

// Pixels is indexed row first, then column. With a height of 0 there are no rows at all, and the
// width survives only in its own field.
ProcessedImage filledChart(std::int64_t width, std::int64_t height, const std::string& hex) {
    return {width,
            height,
            std::vector<std::vector<std::string>>(height, std::vector<std::string>(width, hex)),
            {}};
}

// A JPEG file's segments, in order, as (marker, payload).
struct segment {
    // The byte after 0xff, for example 0xdb for a quantisation table.
    int Marker;
    // The bytes after the two length bytes; empty for the start and end markers. Entropy-coded
    // data is not kept.
    std::vector<std::uint8_t> Payload;
};

// Walks a complete JPEG from marker to marker, trusting each segment's length field to find the
// next one. If it lands on something other than 0xff it records a test failure and returns the
// segments found so far.
std::vector<segment> segmentsOf(const std::vector<std::uint8_t>& file) {
    std::vector<segment> out;
    std::size_t i = 0;
    while (i + 1 < file.size()) {
        if (file[i] != 0xff) {
            ADD_FAILURE() << "no marker at " << i;
            break;
        }
        const int marker = file[i + 1];
        i += 2;
        // Start and end of image stand alone, with no length field to read.
        if (marker == 0xd8 || marker == 0xd9) {
            out.push_back({marker, {}});
            continue;
        }
        // The length is big-endian and counts its own two bytes: 00 11 means 17, so 15 bytes of
        // payload start at i + 2 and the next marker is at i + 17.
        const std::size_t length = file[i] << 8 | file[i + 1];
        out.push_back({marker, {file.begin() + i + 2, file.begin() + i + length}});
        i += length;
        if (marker == 0xda) {  // skip the entropy-coded data up to the next real marker
            // Inside a scan, 0xff 0x00 is a stuffed data byte and 0xff 0xd0 to 0xd7 are restart
            // markers, so neither ends the data.
            while (i + 1 < file.size() && !(file[i] == 0xff && file[i + 1] != 0 &&
                                            (file[i + 1] < 0xd0 || file[i + 1] > 0xd7))) {
                ++i;
            }
        }
    }
    return out;
}

// Maps a position in file order to row * 8 + column. Quantisation tables are stored in zigzag
// order, so their entry 2 belongs to index 8, the first of the second row.
constexpr int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example tables of the JPEG standard, Annex K, in natural order.
constexpr int annexLuma[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                               58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                               22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                               77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                               103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int annexChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

TEST(Export, FileHoldsExactlyTheBaselineSegmentsAndTables) {
    testpics::TempDir dir;
    const auto path = dir.file("chart.jpg");
    ASSERT_TRUE(SaveToJPG(path, filledChart(12, 7, "#e31d23"), 20));
    const auto segments = segmentsOf(testpics::readFile(path));

    // Neighbouring segments with the same marker count as one, so it does not matter whether
    // tables share a segment or have one each. The expected list has no application or comment
    // segments.
    std::vector<int> markers;
    for (const auto& s : segments) {
        if (markers.empty() || markers.back() != s.Marker) {
            markers.push_back(s.Marker);
        }
    }
    EXPECT_EQ(markers, (std::vector<int>{0xd8, 0xdb, 0xc0, 0xc4, 0xda, 0xd9}));

    std::vector<std::vector<int>> tables(2);
    std::vector<std::vector<std::uint8_t>> huffman;
    for (const auto& s : segments) {
        if (s.Marker == 0xdb) {
            // A table is one byte holding precision and id, then 64 one-byte values, and one
            // segment may hold several. They are filed by id, 0 for luma and 1 for chroma.
            for (std::size_t i = 0; i + 65 <= s.Payload.size(); i += 65) {
                ASSERT_EQ(s.Payload[i] >> 4, 0) << "8-bit table";
                const int id = s.Payload[i] & 15;
                ASSERT_LT(id, 2);
                tables[id].assign(s.Payload.begin() + i + 1, s.Payload.begin() + i + 65);
            }
        } else if (s.Marker == 0xc0) {
            // Eight bits per sample, height 148, width 255, three components. Twelve columns of 21
            // pixels, a closing line and two extra pixels for the thick line give 255; seven rows
            // give 7 * 21 + 1 = 148. Luma is sampled 2x2 with table 0, both chroma components 1x1
            // with table 1.
            EXPECT_EQ(s.Payload, (std::vector<std::uint8_t>{8, 0, 148, 0, 255, 3, 1, 0x22, 0, 2,
                                                            0x11, 1, 3, 0x11, 1}));
        } else if (s.Marker == 0xc4) {
            // Each table is a class/id byte, 16 counts of codes by length, then one symbol for
            // each code. The counts must be summed to find the next table: the first has 12 codes,
            // so it takes 17 + 12 = 29 bytes. The symbols themselves are skipped, not compared.
            for (std::size_t i = 0; i < s.Payload.size();) {
                const int count =
                    std::accumulate(s.Payload.begin() + i + 1, s.Payload.begin() + i + 17, 0);
                huffman.emplace_back(s.Payload.begin() + i, s.Payload.begin() + i + 17);
                i += 17 + count;
            }
        } else if (s.Marker == 0xda) {
            EXPECT_EQ(s.Payload[0], 3) << "one interleaved scan of all three components";
        }
    }
    for (int table = 0; table < 2; ++table) {
        ASSERT_EQ(tables[table].size(), 64u);
        for (int k = 0; k < 64; ++k) {
            // Quality 95 scales the example tables to 200 - 2 * 95 = 10 percent, rounded: 16
            // becomes 210 / 100 = 2 and 99 becomes 1040 / 100 = 10. The file's entry k is looked
            // up through zigzag because the example tables are in natural order.
            const int entry = (table == 0 ? annexLuma : annexChroma)[zigzag[k]];
            EXPECT_EQ(tables[table][k], std::clamp((entry * 10 + 50) / 100, 1, 255))
                << "table " << table << " at " << k;
        }
    }
    // Class/id, then the code counts of the four example tables.
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
        {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    };
    EXPECT_EQ(huffman, expected);
}

// Decoded pixels at the worked example's positions, within the loss of quality-95 JPEG.
TEST(Export, PixelsSitWhereTheGridSaysTwelveByTwelve) {
    testpics::TempDir dir;
    const auto path = dir.file("grid.jpg");
    auto chart = filledChart(12, 12, "#ffffff");
    // Row 5, column 3: the unequal indices would expose swapped axes. The second colour sits in
    // the last cell, beyond both thick lines.
    chart.Pixels[5][3] = "#3ba439";
    chart.Pixels[11][11] = "#00205b";
    ASSERT_TRUE(SaveToJPG(path, chart, 20));
    const auto picture = testpics::readJPEG(path);
    ASSERT_EQ(picture.Width, 255u);
    ASSERT_EQ(picture.Height, 255u);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &picture.RGB[(y * picture.Width + x) * 3];
        return backend::rgbColor{p[0], p[1], p[2]};
    };
    // Every channel may be off by up to the tolerance, inclusive.
    auto near = [](backend::rgbColor got, backend::rgbColor want, int tolerance) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(int(got[i]) - int(want[i])) > tolerance)
                return false;
        }
        return true;
    };
    const int middle = 10;  // inside cell row 0
    // Each cell takes 20 pixels plus a line, so thin lines fall on multiples of 21 up to 189. The
    // tenth line is three pixels wide, from 210 to 212, which moves the later ones by two: 11 * 21
    // + 2 = 233 and 12 * 21 + 2 = 254, the last pixel.
    for (const int x : {0, 21, 42, 63, 84, 105, 126, 147, 168, 189, 233, 254}) {
        EXPECT_TRUE(near(at(x, middle), {180, 180, 180}, 24)) << "thin line at x " << x;
        EXPECT_TRUE(near(at(middle, x), {180, 180, 180}, 24)) << "thin line at y " << x;
    }
    for (const int x : {210, 211, 212}) {
        EXPECT_TRUE(near(at(x, middle), {0, 0, 0}, 24)) << "thick line at x " << x;
        EXPECT_TRUE(near(at(middle, x), {0, 0, 0}, 24)) << "thick line at y " << x;
    }
    // Each position lies three pixels from the nearest line, at both ends of the first, tenth,
    // eleventh and twelfth cells, where compression blurs the lines less.
    for (const int x : {3, 18, 192, 207, 215, 230, 236, 251}) {
        EXPECT_TRUE(near(at(x, middle), {255, 255, 255}, 16)) << "cell at x " << x;
    }
    // Column 3 covers x 64 to 83 and row 5 covers y 106 to 125, so this is the middle of the cell,
    // at (74, 116). Flat colour there allows a tighter tolerance.
    const auto green = at(3 * 21 + 11, 5 * 21 + 11);
    EXPECT_TRUE(near(green, {59, 164, 57}, 8))
        << int(green[0]) << "," << int(green[1]) << "," << int(green[2]);
    EXPECT_TRUE(near(at(234 + 10, 234 + 10), {0, 32, 91}, 8));
    // A thin horizontal line wins over the thick vertical line it crosses.
    EXPECT_TRUE(near(at(211, 63), {180, 180, 180}, 40));
}

// The canvas encoded the plain way: every RGB row handed to the encoder, which converts and
// halves the colours itself.
std::vector<std::uint8_t> plainEncoding(const ProcessedImage& chart, std::int64_t cell) {
    const auto cells = backend::cellsOf(backend::drawnDocumentOf(chart));
    const auto width = backend::canvasExtent(chart.Width, cell);
    const auto height = backend::canvasExtent(chart.Height, cell);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // libjpeg allocates this buffer and may replace it as the output grows. The caller owns it and
    // has to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the settings below
    // override the defaults and must follow this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // With chroma left at 1x1, this halves the colour planes in both directions, matching the 0x22
    // in the frame header.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    // The exported files carry neither header, so both are switched off for the bytes to be equal.
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(width * 3);
    for (std::int64_t y = 0; y < height; ++y) {
        testpics::paintRow(cells, y, cell, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing writes out the remaining data and settles buffer and size, so the copy is made
    // only after it.
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// The export hands the encoder planes it converted and halved itself, one distinct row at a time;
// the file must be byte for byte what the encoder makes from the plain RGB rows.
TEST(Export, SameBytesAsThePlainEncoding) {
    struct Case {
        std::int64_t Width, Height, Cell;
    };
    // Odd canvas sizes test the halving: 3 x 1 cells at size 9 give 31 x 11 pixels, so the last
    // column and row have no partner. A chart of 0 x 0 still has one pixel, and 13 x 0 is a single
    // line.
    const Case cases[] = {{12, 12, 20}, {7, 5, 3},   {25, 21, 1}, {3, 1, 9},  {0, 0, 5},
                          {13, 0, 6},   {31, 17, 5}, {1, 40, 2},  {16, 16, 7}};
    testpics::TempDir dir;
    for (const auto& c : cases) {
        ProcessedImage chart = filledChart(c.Width, c.Height, "#000000");
        for (std::int64_t r = 0; r < c.Height; ++r) {
            for (std::int64_t col = 0; col < c.Width; ++col) {
                // Going right moves 5 palette entries and going down moves 11, modulo 40, so
                // adjacent cells never use the same entry.
                chart.Pixels[r][col] = backend::dmcPalette[(r * 11 + col * 5) % 40].Hex;
            }
        }
        // A malformed colour, an empty one and one set outside the palette pattern: both encodings
        // must agree on them. The guard keeps the indices inside the small charts.
        if (c.Width > 3 && c.Height > 2) {
            chart.Pixels[1][2] = "#zz80FF";
            chart.Pixels[2][3] = "";
            chart.Pixels[0][1] = "#123456";
        }
        const auto path = dir.file("same.jpg");
        ASSERT_TRUE(SaveToJPG(path, chart, c.Cell));
        EXPECT_EQ(testpics::readFile(path), plainEncoding(chart, c.Cell))
            << c.Width << "x" << c.Height << " cell " << c.Cell;
    }
}

TEST(Export, CanvasSizes) {
    struct Case {
        std::int64_t Width, Height, Cell;
        int PixelsWide, PixelsHigh;
    };
    // An extent is count * (cell + 1) + 1, plus two for every full ten cells: 80 cells of 43 give
    // 3520 + 1 + 16 = 3537. The last case reaches 65500 pixels, the widest libjpeg accepts.
    const Case cases[] = {{80, 60, 43, 3537, 2653}, {80, 100, 31, 2577, 3221},
                          {10, 10, 20, 213, 213},   {17, 0, 5, 17 * 6 + 2 + 1, 1},
                          {0, 0, 20, 1, 1},         {1, 0, 65498, 65500, 1}};
    testpics::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.file("size.jpg");
        ASSERT_TRUE(SaveToJPG(path, filledChart(c.Width, c.Height, "#8c8c8c"), c.Cell));
        for (const auto& s : segmentsOf(testpics::readFile(path))) {
            if (s.Marker == 0xc0) {
                // After the precision byte come height and width, each big-endian: 0x0d 0xd1 is 13
                // * 256 + 209 = 3537.
                EXPECT_EQ(s.Payload[1] << 8 | s.Payload[2], c.PixelsHigh);
                EXPECT_EQ(s.Payload[3] << 8 | s.Payload[4], c.PixelsWide);
            }
        }
    }
    // With no rows the picture is horizontal line 0 alone: grey from end to end.
    const auto path = dir.file("flat.jpg");
    ASSERT_TRUE(SaveToJPG(path, filledChart(17, 0, "#000000"), 5));
    const auto picture = testpics::readJPEG(path);
    for (std::size_t i = 0; i < picture.RGB.size(); ++i) {
        EXPECT_NEAR(picture.RGB[i], 180, 3) << i;
    }
}

TEST(Export, TooLargeIsRefusedBeforeAnyFileExists) {
    testpics::TempDir dir;
    const auto fresh = dir.file("fresh.jpg");
    // One path does not exist and the other holds known bytes, so a refusal must neither create a
    // file nor touch an old one.
    const auto kept = dir.file("kept.jpg");
    testpics::writeFile(kept, {1, 2, 3});
    struct Case {
        std::int64_t Width, Height, Cell;
    };
    // 65536 pixels wide, 65536 high, far beyond, 65501 (past the encoder's own limit), and a
    // cell size that would overflow the sums.
    const Case cases[] = {
        {1, 1, 65534}, {2, 6553, 9}, {6000, 1, 100}, {1, 1, 65499}, {1, 1, INT64_MAX / 2}};
    for (const auto& c : cases) {
        for (const auto& path : {fresh, kept}) {
            const auto saved = SaveToJPG(path, filledChart(c.Width, c.Height, "#000000"), c.Cell);
            ASSERT_FALSE(saved) << c.Width << "x" << c.Height << " cell " << c.Cell;
            EXPECT_EQ(saved.error().Message, "jpeg: image is too large to encode");
        }
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(testpics::readFile(kept), (std::vector<std::uint8_t>{1, 2, 3}));
    // Only the kept file may be in the folder; a temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST(Export, ReplacesAnExistingFileWholeAndKeepsItsMode) {
    testpics::TempDir dir;
    const auto path = dir.file("old.jpg");
    // The old file is far larger than the new one, so any leftover tail would show in the size and
    // in the closing end marker.
    testpics::writeFile(path, std::vector<std::uint8_t>(1 << 20, 0x55));
    // An unusual mode, so that it is not mistaken for what a new file would get: under umask 022
    // that is 0644.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(SaveToJPG(path, filledChart(3, 2, "#000000"), 5));
    const auto bytes = testpics::readFile(path);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_LT(bytes.size(), 10000u);
    EXPECT_EQ(bytes[0], 0xff);
    EXPECT_EQ(bytes[1], 0xd8);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xff);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xd9);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0604));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST(Export, ALinkIsFollowedAndStays) {
    testpics::TempDir dir;
    const auto real = dir.file("real.jpg");
    const auto link = dir.file("link.jpg");
    testpics::writeFile(real, {1, 2, 3});
    fs::create_symlink(real, link);
    ASSERT_TRUE(SaveToJPG(link, filledChart(2, 2, "#ffffff"), 5));
    // Renaming a new file over the link itself would turn it into a regular file and leave the
    // target with its old bytes. The target is therefore read directly: two cells of 5 give 2 * 6
    // + 1 = 13 pixels.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testpics::readJPEG(real).Width, 13u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

TEST(Export, NewFileModeFollowsTheUmask) {
    testpics::TempDir dir;
    for (const mode_t mask : {022, 027, 077, 0}) {
        // The mask applies to the whole process, so it is restored right after the save, before an
        // assertion can leave the test.
        const mode_t before = ::umask(mask);
        const auto path = dir.file("new" + std::to_string(mask) + ".jpg");
        const auto saved = SaveToJPG(path, filledChart(2, 2, "#ffffff"), 5);
        ::umask(before);
        ASSERT_TRUE(saved);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // A new file gets read and write for everyone minus the mask: 027 gives 0640. The name
        // differs for each mask, so no file inherits an earlier one's mode.
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST(Export, OpenErrorsNameThePath) {
    testpics::TempDir dir;
    const auto missing = dir.file("no/such/folder/chart.jpg");
    const auto folder = dir.file("a folder");
    fs::create_directory(folder);
    struct Case {
        std::string Path, Message;
    };
    // A message is the operation, the path as given and the system's own text, even when the path
    // is empty.
    const Case cases[] = {
        {missing, "open " + missing + ": No such file or directory"},
        {folder, "open " + folder + ": Is a directory"},
        {"", "open : No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto saved = SaveToJPG(c.Path, filledChart(2, 2, "#ffffff"), 20);
        ASSERT_FALSE(saved) << c.Path;
        EXPECT_EQ(saved.error().Message, c.Message);
    }
    // Saving must not create the missing parent folders.
    EXPECT_FALSE(fs::exists(dir.file("no")));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

// A write that fails part-way (here the file-size limit, as a full disk would) leaves the
// existing file as it was and no temporary file behind.
TEST(Export, FailedWriteLeavesTheOldFileUntouched) {
    testpics::TempDir dir;
    const auto path = dir.file("precious.jpg");
    const std::vector<std::uint8_t> old(5000, 0x42);
    testpics::writeFile(path, old);
    // By default this signal ends the process. Ignored, it lets the write fail with an ordinary
    // "File too large" error that the export can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. It must stay above the 5000 bytes of the old file and below the size of the
    // encoded chart.
    small.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto chart = filledChart(60, 60, "#000000");
    for (std::int64_t r = 0; r < 60; ++r) {
        for (std::int64_t c = 0; c < 60; ++c) {
            // Neighbouring cells differ, which gives the encoder more to store and helps the
            // output pass the limit.
            chart.Pixels[r][c] = backend::dmcPalette[(r * 13 + c * 7) % 40].Hex;
        }
    }
    const auto saved = SaveToJPG(path, chart, 30);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The limit is already back in place here, so a failed assertion cannot pass it on to later
    // tests.
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message, "write " + path + ": File too large");
    EXPECT_EQ(testpics::readFile(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
