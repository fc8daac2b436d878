// Every kind of failure a stitcher meets carries its code, which the page chooses its sentence
// by, whatever words the message has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chart/document.hpp"
#include "core/error.hpp"
#include "export/export.hpp"
#include "export/oxs.hpp"
#include "pictures.hpp"

namespace {

using backend::ErrorCode;
using namespace testpics;

// Creates or truncates the file. The stream is a temporary, so it is flushed and closed at the end
// of the statement and a later read sees all the bytes.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

TEST(ErrorCodes, EachKindOfFailureCarriesItsCode) {
    TempDir dir;
    writeBytes(dir.file("note.txt"), {'h', 'e', 'l', 'l', 'o', '\n'});
    PngImage tall{.Width = 1, .Height = 5000, .Kind = PngKind::Grey};
    tall.Samples.assign(5000, 128);
    writePNG(dir.file("tall.png"), tall);
    PngImage small{.Width = 8, .Height = 8, .Kind = PngKind::Grey};
    small.Samples.assign(64, 200);
    writePNG(dir.file("small.png"), small);
    // The header announces 30000 x 30000 pixels while hardly any pixel data follows. Expecting
    // TooLarge and not Damaged means the size must be judged before the missing data is noticed.
    std::vector<std::uint8_t> png = handmadePNG(30000, 30000, PngKind::Grey, 8, {0, 1, 2}, 100);
    writeBytes(dir.file("huge.png"), png);
    JpegSpec photo{
        .Width = 64, .Height = 48, .Samples = std::vector<std::uint8_t>(64 * 48 * 3, 90)};
    std::vector<std::uint8_t> jpeg = encodeJPEG(photo);
    // Halving keeps the start of the file, so it still looks like a JPEG and the failure has to be
    // Damaged, not NotAPicture.
    jpeg.resize(jpeg.size() / 2);
    writeBytes(dir.file("cut.jpg"), jpeg);
    // Three rows of four grey pixels need 3 * (1 + 4) = 15 bytes with their filter bytes; the five
    // given here fill one row.
    writeBytes(dir.file("cut.png"), handmadePNG(4, 3, PngKind::Grey, 8, {0, 1, 2, 3, 4}, 100));
    // The name exists, so this is not NotFound, yet there are no bytes to read from it.
    std::filesystem::create_directory(dir.path() / "folder.png");
    writeBytes(dir.file("chart.oxs"), {'<', 'c', 'h', 'a', 'r', 't'});

    // The returned closure outlives this call, so it copies name and width; dir is held by
    // reference and lives until the test ends. Only success or the error is passed on, the chart
    // itself is dropped.
    auto chart = [&](const std::string& name, std::int64_t width) {
        return [&dir, name, width]() -> backend::Status {
            auto made = backend::MakeChart(dir.file(name), width, 24, {});
            return made ? backend::Status{} : backend::fail(made.error());
        };
    };
    auto chartFile = [&](const std::string& name) {
        return [&dir, name]() -> backend::Status {
            auto read = backend::ReadOXS(dir.file(name));
            return read ? backend::Status{} : backend::fail(read.error());
        };
    };
    // The two JPEG cases dereference this chart, so the test stops here if it could not be made.
    auto document = backend::MakeChart(dir.file("small.png"), 8, 24, {});
    ASSERT_TRUE(document) << document.error().Message;
    struct Case {
        const char* What;
        std::function<backend::Status()> Run;
        ErrorCode Code;
    };
    // Eight stitches at 9000 pixels come to at least 72000, more than the 16-bit size fields of a
    // JPEG can hold.
    const Case cases[] = {
        {"a text file as the photo", chart("note.txt", 20), ErrorCode::NotAPicture},
        {"a missing photo", chart("gone.jpg", 20), ErrorCode::NotFound},
        {"a photo in a missing folder", chart("none/x.jpg", 20), ErrorCode::NotFound},
        {"a JPEG cut short", chart("cut.jpg", 20), ErrorCode::Damaged},
        {"a PNG cut short", chart("cut.png", 4), ErrorCode::Damaged},
        {"a PNG of 30000 x 30000", chart("huge.png", 20), ErrorCode::TooLarge},
        {"a chart beyond its stitches", chart("tall.png", 1000), ErrorCode::TooLarge},
        {"a folder named as a photo", chart("folder.png", 20), ErrorCode::Failed},
        {"a chart file that is no XML", chartFile("chart.oxs"), ErrorCode::NotAChart},
        {"a text file as a chart file", chartFile("note.txt"), ErrorCode::NotAChart},
        {"a missing chart file", chartFile("gone.oxs"), ErrorCode::NotFound},
        {"a JPEG saved into a missing folder",
         [&] { return backend::SaveChartJPG(dir.file("none/x.jpg"), *document, 20); },
         ErrorCode::NotFound},
        {"a JPEG too large to encode",
         [&] { return backend::SaveChartJPG(dir.file("big.jpg"), *document, 9000); },
         ErrorCode::TooLarge},
    };
    for (const Case& c : cases) {
        const backend::Status result = c.Run();
        ASSERT_FALSE(result) << c.What;
        // Names are compared instead of enum values so that a mismatch prints readable words; the
        // std::string makes it a comparison of text.
        EXPECT_EQ(backend::errorCodeName(result.error().Code),
                  std::string(backend::errorCodeName(c.Code)))
            << c.What << ": " << result.error().Message;
    }
}

}  // namespace
