/*
 * Drives the application object from two sides, by direct C++ calls and by method name with JSON
 * arguments through `shell::callBound`, and also checks the free functions for media types,
 * Base64, `/image` requests and chart options. No real dialog is opened: a test first pushes the
 * answers, the operation takes them in push order, and the log then shows what was asked. Input
 * pictures and saved charts live in a temporary directory. Where an operation should add nothing
 * of its own, its result is compared with one obtained by calling the backend or the PDF renderer
 * directly. The close question is tested through a guard that shares its state with the
 * application object.
 */
#include "app/app.hpp"
#include "app/image_request.hpp"
#include "app/options_argument.hpp"
#include "app/picture_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <span>

#include "backend/pictures.hpp"
#include "colour/colors.hpp"
#include "colour/dmc_full.hpp"
#include "core/chart_limits.hpp"
#include "core/picture_limits.hpp"
#include "export/chart_json.hpp"
#include "pattern/pattern.hpp"
#include "shell/page_service.hpp"
#include "shell/scripted_dialogs.hpp"

namespace {

using nlohmann::json;
using testing_dialogs::ScriptedDialogs;

// The width and height in a baseline JPEG's frame header.
std::pair<int, int> jpegSize(const std::string& path) {
    auto b = testpics::readFile(path);
    // Starts at 2 to step over the two-byte start marker FF D8. The bound `i + 9 < b.size()` keeps
    // the furthest read, `b[i + 8]`, inside the data even when the file is cut short.
    for (std::size_t i = 2; i + 9 < b.size();) {
        // A segment has to begin with FF. Anything else means the walk has lost its place, so it
        // gives up and reports 0 by 0.
        if (b[i] != 0xFF)
            break;
        int marker = b[i + 1];
        // Segment lengths are big-endian, and `<<` binds tighter than `|`, so bytes 00 10 give 16.
        int length = b[i + 2] << 8 | b[i + 3];
        // C0 to C2 are the baseline, extended and progressive frame headers. Other segments are
        // skipped unread.
        if (marker >= 0xC0 && marker <= 0xC2) {
            // The frame header stores the height before the width, so the later pair of bytes is
            // returned first.
            return {b[i + 7] << 8 | b[i + 8], b[i + 5] << 8 | b[i + 6]};
        }
        // The stored length counts its own two bytes but not the two of the marker. A segment at 2
        // with length 16 therefore puts the next marker at 20.
        i += 2 + length;
    }
    // No frame header was found. A real export is at least one pixel wide, so 0 by 0 fails any
    // size comparison here instead of passing by chance.
    return {0, 0};
}

// The export's width in pixels for `stitches` columns of `cell` pixels with the counting grid.
int exportWidth(int stitches, int cell) {
    // Each column takes its cell plus one line pixel, each full ten stitches add two pixels, and
    // one pixel closes the far edge. Ten stitches at cell 20 give 210 + 2 + 1 = 213; five give 105
    // + 0 + 1 = 106, as the integer division drops the unfinished ten. The same sum serves for
    // heights.
    return stitches * (cell + 1) + 2 * (stitches / 10) + 1;
}

// Gives each test a fresh application, its own dialog script and directory, and one small PNG.
// Tests therefore share neither queued answers nor saved files, and a count of logged dialogs
// covers the current test alone.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dialogs are handed over before any operation runs, since picking and saving ask them
        // for a path.
        app.startup(dialogs);
        // 20 by 10 pixels, so a chart 10 stitches wide comes out 5 high. Several size checks below
        // rest on this two-to-one shape.
        testpics::PngImage pic{.Width = 20, .Height = 10, .Kind = testpics::PngKind::RGB};
        auto rgb = testpics::asymmetricRGB(20, 10);
        pic.Samples.assign(rgb.begin(), rgb.end());
        photo = dir.file("photo.png");
        testpics::writePNG(photo, pic);
    }

    // Shared with the application, so a test can go on pushing answers and reading the log after
    // `startup` has received the pointer.
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    App app;
    testpics::TempDir dir;
    std::string photo;
};

TEST_F(AppTest, PickFileShowsTheOpenDialogAndPassesItsAnswerOn) {
    // Three answers for three calls: a path, an empty string for a cancelled dialog, and a
    // failure. Their order decides which call gets which.
    dialogs->push(std::string("/home/s/photo.jpg"));
    dialogs->push(std::string());
    dialogs->push(backend::fail(std::string("dialog broke")));
    EXPECT_EQ(app.PickFile().value(), "/home/s/photo.jpg");
    EXPECT_EQ(app.PickFile().value(), "");  // cancelled: no error
    EXPECT_EQ(app.PickFile().error().Message, "dialog broke");

    // The log holds an entry for each dialog shown, whatever its answer was, so the cancelled and
    // the failing one count too.
    auto asked = dialogs->log();
    ASSERT_EQ(asked.size(), 3u);
    const auto& o = asked[0].options;
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(o.Title, "Selecione uma imagem");
    ASSERT_EQ(o.Filters.size(), 1u);
    EXPECT_EQ(o.Filters[0].DisplayName, "Imagens (*.png;*.jpg;*.jpeg)");
    EXPECT_EQ(o.Filters[0].Pattern, "*.png;*.jpg;*.jpeg");
    EXPECT_EQ(o.DefaultFilename, "");
    EXPECT_EQ(o.DefaultDirectory, "");
    EXPECT_FALSE(o.ShowHiddenFiles);
}

TEST(ImageMediaType, FromTheExtensionAfterTheLastSlash) {
    struct row {
        const char* path;
        const char* type;
    };
    // Only a final `.png`, in any letter case, gives PNG; everything else falls back to JPEG, even
    // `.gif` or no extension. A dot in a directory name does not count (`/a.png/photo`), the last
    // extension wins over earlier ones, and a trailing space makes `.png ` a different extension.
    const row rows[] = {
        {"/a/photo.png", "image/png"},      {"/a/PHOTO.PNG", "image/png"},
        {"/a/photo.Png", "image/png"},      {"/a/photo.jpg", "image/jpeg"},
        {"/a/photo.jpeg", "image/jpeg"},    {"/a/photo.gif", "image/jpeg"},
        {"/a/photo", "image/jpeg"},         {"/a.png/photo", "image/jpeg"},
        {"/a/photo.png.jpg", "image/jpeg"}, {"/a/photo.jpg.png", "image/png"},
        {"/a/.png", "image/png"},           {"/a/photo.png ", "image/jpeg"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(imageMediaType(r.path), r.type) << r.path;
}

TEST(Base64, RFC4648Vectors) {
    // Lengths 0 to 6 cover each remainder of a division by three: one byte left over ends in `==`,
    // two in `=`, none in no padding.
    const std::pair<const char*, const char*> rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [in, out] : rows)
        EXPECT_EQ(base64Encode(in), out) << in;
    // The length 3 is given because the string would otherwise end at the NUL. The bits regroup as
    // 62, 63, 60 and 0, which gives `+/8A` and so covers both symbols of the standard alphabet as
    // well as bytes above 7F.
    EXPECT_EQ(base64Encode(std::string("\xFB\xFF\x00", 3)), "+/8A");
}

TEST_F(AppTest, GetImageBase64BuildsADataURLFromTheBytes) {
    // The type in the URL comes from the name, as it always has; whether the file is answered at
    // all, from its first bytes.
    auto bytes = testpics::readFile(photo);
    // The same PNG bytes under a name without an extension: the request is answered, yet the URL
    // says `image/jpeg`.
    testpics::writeFile(dir.file("noext"), bytes);
    testpics::writeFile(dir.file("photo.PNG"), bytes);
    const std::string encoded = base64Encode(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(app.GetImageBase64(dir.file("noext")).value(), "data:image/jpeg;base64," + encoded);
    EXPECT_EQ(app.GetImageBase64(dir.file("photo.PNG")).value(),
              "data:image/png;base64," + encoded);
    EXPECT_EQ(app.GetImageBase64(photo).value(), "data:image/png;base64," + encoded);
}

// Only what /image would serve: a text file, a document or an empty file named like a picture
// gets no data URL.
TEST_F(AppTest, GetImageBase64AnswersOnlyPNGAndJPEG) {
    struct row {
        std::string name;
        std::string bytes;
        bool answered;
    };
    // The refused rows include a bare `FF D8`, too short to count as a JPEG start. The accepted
    // ones have a full signature followed by plain text, which shows that the picture is not
    // decoded here. A string built from a literal ends at its first NUL, so the GIF row is seven
    // bytes long and still carries its signature.
    const row rows[] = {
        {"passwd", "root:x:0:0:root:/root:/bin/bash\n", false},
        {"notes.txt", "foob", false},
        {"empty.PNG", "", false},
        {"page.png", "<!doctype html><script>alert(1)</script>", false},
        {"anim.jpg", "GIF89a\x01\x00\x01\x00", false},
        {"start.jpg", "\xFF\xD8", false},
        {"photo.jpg", "\xFF\xD8\xFF\xE0 rest", true},
        {"photo.bin", "\x89PNG\r\n\x1a\n rest", true},
    };
    for (const auto& r : rows) {
        testpics::writeFile(dir.file(r.name), {r.bytes.begin(), r.bytes.end()});
        auto url = app.GetImageBase64(dir.file(r.name));
        EXPECT_EQ(bool(url), r.answered) << r.name;
        // `EXPECT_EQ` lets the loop run on after a mismatch, so `!url` is tested again before
        // `error()` is read. A file answered by mistake is then reported without asking a success
        // for its error.
        if (!r.answered && !url) {
            EXPECT_EQ(url.error().Message, "not a PNG or JPEG picture") << r.name;
        }
    }
    // A system file outside the test directory gets the same refusal: the decision rests on
    // content, not on where the path points.
    auto system = app.GetImageBase64("/etc/passwd");
    ASSERT_FALSE(system);
    EXPECT_EQ(system.error().Message, "not a PNG or JPEG picture");
}

TEST_F(AppTest, GetImageBase64FailuresNameThePath) {
    std::filesystem::create_directory(dir.file("folder.png"));
    auto missing = app.GetImageBase64(dir.file("missing.png"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().Message,
              "open " + dir.file("missing.png") + ": No such file or directory");
    auto folder = app.GetImageBase64(dir.file("folder.png"));
    ASSERT_FALSE(folder);
    // For a directory only the presence of its path is required, so the rest of the wording may
    // change. The missing file above is held to the exact text.
    EXPECT_NE(folder.error().Message.find(dir.file("folder.png")), std::string::npos);
}

// A sparse file of `size` bytes starting with `head`: large on paper, cheap on disk.
void writeSparse(const std::string& path, const std::string& head, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // An `ASSERT` in a helper returns from the helper alone; the calling test carries on. It also
    // requires the function to return `void`.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Growing the file with `ftruncate` leaves a hole that reads as zeros, so hundreds of
    // megabytes need almost no disk blocks. `size` must be at least the length of `head`, or the
    // signature would be cut.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Files no picture reader should wait on or swallow whole: each is refused at once with a text
// that names it, by GetImageBase64 and by the image request alike.
TEST_F(AppTest, HostileFilesAreRefusedAtOnce) {
    const std::string fifo = dir.file("fifo.png");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A reader has to find out what kind of file it is without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.png"));
    // The link has a picture's name but leads to an endless device, so the check must apply to the
    // target and not to the link.
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.png"));
    // Exactly one byte above the limit, with a valid PNG signature, so that size is the sole
    // reason for the refusal.
    writeSparse(dir.file("huge.png"), "\x89PNG\r\n\x1a\n",
                off_t(backend::pictureLimits.FileBytes) + 1);
    struct row {
        std::string path;
        std::string error;
    };
    // In the last row the explicit length 5 keeps the NUL in the string. Passed on as a C string,
    // that path would stop at the NUL and open the real photo, so it has to be refused before any
    // open; its message leaves the path out. The other messages start with the failing step:
    // `open` for the kind of file, `read` for the size.
    const row rows[] = {
        {"/dev/zero", "open /dev/zero: not a regular file"},
        {dir.file("zero.png"), "open " + dir.file("zero.png") + ": not a regular file"},
        {fifo, "open " + fifo + ": not a regular file"},
        {dir.file("folder.png"), "open " + dir.file("folder.png") + ": Is a directory"},
        {dir.file("huge.png"),
         "read " + dir.file("huge.png") + ": larger than the 256 MB a " + "picture may have"},
        {photo + std::string("\0.txt", 5), "open: the path holds a NUL character"},
    };
    // Every operation that opens the picture, the saves of its chart included.
    auto errorOf = [](const auto& result) {
        return result ? std::string() : result.error().Message;
    };
    // Wraps the five operations in one signature, so each bad path can be run through all of them
    // with the same expected message.
    const std::pair<const char*, std::function<std::string(const std::string&)>> operations[] = {
        {"GetImageBase64", [&](const std::string& p) { return errorOf(app.GetImageBase64(p)); }},
        {"ProcessImage", [&](const std::string& p) { return errorOf(app.ProcessImage(p, 10, 0)); }},
        {"ProcessImageWith",
         [&](const std::string& p) {
             return errorOf(
                 app.ProcessImageWith(p, 10, 0, {.Match = backend::Matching::Perceptual}));
         }},
        {"SaveImage",
         [&](const std::string& p) {
             // The save asks for its target before it opens the picture, so an answer must be
             // queued before each call. Without it the run would not reach the refusal being
             // tested.
             dialogs->push(dir.file("saved.jpg"));
             return errorOf(app.SaveImage(p, 10, 0, 20));
         }},
        {"SavePattern",
         [&](const std::string& p) {
             dialogs->push(dir.file("saved.pdf"));
             return errorOf(app.SavePattern(p, 10, 0, "a4", "color"));
         }},
    };
    for (const auto& r : rows) {
        for (const auto& [name, operation] : operations) {
            // Run apart, so that a reader stuck on the FIFO fails the test instead of hanging it.
            auto read = std::async(std::launch::async, operation, r.path);
            ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << name << " " << r.path;
            EXPECT_EQ(read.get(), r.error) << name;
        }

        shell::Request request;
        request.Path = "/image";
        request.Query = "path=" + r.path;
        // A query carries a NUL as `%00`, so this row is rebuilt in its encoded form. The other
        // paths go in as they are.
        if (r.path.find('\0') != std::string::npos)
            request.Query = "path=" + photo + "%00.txt";
        auto served = std::async(std::launch::async, [&] { return imageRequest(request); });
        ASSERT_EQ(served.wait_for(std::chrono::seconds(10)), std::future_status::ready) << r.path;
        auto response = served.get();
        // The request gives one and the same 404 for all these causes, whereas the direct
        // operations above explain what was wrong with the path.
        EXPECT_EQ(response.Status, 404) << r.path;
        EXPECT_EQ(response.Body, "File not found\n") << r.path;
    }
    // Nothing was held or written: the photo still converts, and no save left a file.
    EXPECT_TRUE(app.ProcessImage(photo, 10, 0));
    // Both names were handed out as save targets several times. Their absence shows that a target
    // is not created before the picture has been read.
    EXPECT_FALSE(std::filesystem::exists(dir.file("saved.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("saved.pdf")));
}

// A hostile page may send megabytes where a name or an option goes: the error quotes at most
// 100 characters of it.
TEST_F(AppTest, ErrorsQuoteAtMostAHundredCharacters) {
    std::vector<shell::BoundObject> objects{app.binding()};
    // 4 MiB of `x` for names and options, and below it 1 MiB of `p` for a path, which the system
    // refuses as too long.
    const std::string huge(4 << 20, 'x');
    const std::string longPath = "/" + std::string(1 << 20, 'p');
    struct row {
        const char* method;
        json arguments;
        std::string start;
    };
    // What counts towards the 100 characters differs. An option's value or key is cut together
    // with its opening quote, leaving 99 `x` and no closing quote. Paper and style are cut first
    // and quoted afterwards, so 100 `x` stay and both quotes survive. A path's 100 include its
    // leading slash.
    const row rows[] = {
        {"ProcessImageWith", json::array({photo, 10, 0, json{{"threads", huge}}}),
         "error parsing arguments: argument 4: \"threads\" must be \"basic\" or \"full\", got \"" +
             std::string(99, 'x') + "…"},
        {"ProcessImageWith", json::array({photo, 10, 0, json{{huge, true}}}),
         "error parsing arguments: argument 4: unknown option \"" + std::string(99, 'x') + "…"},
        {"ProcessImage", json::array({longPath, 10, 0}),
         "open " + longPath.substr(0, 100) + "…: File name too long"},
        {"GetImageBase64", json::array({longPath}),
         "open " + longPath.substr(0, 100) + "…: File name too long"},
        {"SavePattern", json::array({photo, 10, 0, huge, "color"}),
         "unknown paper \"" + std::string(100, 'x') + "…\""},
        {"SavePattern", json::array({photo, 10, 0, "a4", huge}),
         "unknown style \"" + std::string(100, 'x') + "…\""},
    };
    for (const auto& r : rows) {
        // Called through the binding because that is where JSON arguments are parsed. Some rows
        // fail in the parsing and others inside the operation, and both kinds must be shortened.
        auto answer = shell::callBound(objects, "App", r.method, r.arguments);
        ASSERT_FALSE(answer) << r.method;
        // `start` holds the complete message. Equality is what proves that nothing of the long
        // input follows the ellipsis.
        EXPECT_EQ(answer.error().Message, r.start) << r.method;
    }
}

TEST_F(AppTest, ImageRequestServesOnlyPictures) {
    // A document on disk must never come back as something the view would run.
    struct row {
        std::string name;
        std::string bytes;
        int status;
        std::string type;
    };
    // Name and content disagree in both directions: HTML named `.png` is refused, while PNG bytes
    // named `.html` are served as `image/png`. Here the type comes from the bytes, unlike in the
    // data URL, where it follows the name.
    const row rows[] = {
        {"page.html", "<!doctype html><script>alert(1)</script>", 415, "text/plain; charset=utf-8"},
        {"page.png", "<html><body>not a picture</body></html>", 415, "text/plain; charset=utf-8"},
        {"anim.gif", "GIF89a\x01\x00\x01\x00", 415, "text/plain; charset=utf-8"},
        {"vector.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", 415,
         "text/plain; charset=utf-8"},
        {"empty.jpg", "", 415, "text/plain; charset=utf-8"},
        {"photo.jpg", "\xFF\xD8\xFF\xE0 rest", 200, "image/jpeg"},
        {"photo.html", "\x89PNG\r\n\x1a\n rest", 200, "image/png"},
    };
    for (const auto& r : rows) {
        testpics::writeFile(dir.file(r.name), {r.bytes.begin(), r.bytes.end()});
        shell::Request request;
        request.Path = "/image";
        request.Query = "path=" + dir.file(r.name);
        auto response = imageRequest(request);
        // A served picture leaves `Status` at 0, so the 200 in the table is translated before the
        // comparison. Refusals set their number explicitly.
        EXPECT_EQ(response.Status, r.status == 200 ? 0 : r.status) << r.name;
        EXPECT_EQ(response.header("Content-Type"), r.type) << r.name;
        // Checked for refusals as well as pictures: `nosniff` keeps a browser from reinterpreting
        // the body as another type.
        EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff") << r.name;
        if (r.status == 200) {
            EXPECT_EQ(response.Body, r.bytes) << r.name;
            EXPECT_EQ(response.header("Content-Security-Policy"), std::string(shell::pagePolicy));
        } else {
            EXPECT_EQ(response.Body, "Not a PNG or JPEG picture\n") << r.name;
        }
    }
}

TEST_F(AppTest, PicturesUpTo200MBStillWork) {
    // 200 MiB is 209,715,200 bytes, below the 256 MB limit. The `off_t` operand makes the shift
    // happen in the type that file sizes use.
    const off_t size = off_t{200} << 20;
    writeSparse(dir.file("big.png"), "\x89PNG\r\n\x1a\n", size);
    auto url = app.GetImageBase64(dir.file("big.png"));
    ASSERT_TRUE(url) << url.error().Message;
    // Base64 writes four characters for each three bytes begun, hence the rounding up:
    // (209,715,200 + 2) / 3 * 4 = 279,620,268. Comparing lengths avoids building a second string
    // of that size.
    EXPECT_EQ(url->size(), std::string("data:image/png;base64,").size() + (size + 2) / 3 * 4);
}

TEST_F(AppTest, ProcessImagePassesTheEngineOn) {
    // Asking for 10 stitches from the 20 by 10 photo keeps its proportions, which gives the 5 rows
    // checked below.
    auto chart = app.ProcessImage(photo, 10, 24);
    ASSERT_TRUE(chart) << chart.error().Message;
    EXPECT_EQ(chart->Width, 10);
    EXPECT_EQ(chart->Height, 5);
    // Text under a picture's name gets as far as the decoder, so the error is the engine's own and
    // not the "not a PNG or JPEG picture" of `GetImageBase64`.
    testpics::writeFile(dir.file("text.png"), {'n', 'o', 'p', 'e'});
    EXPECT_EQ(app.ProcessImage(dir.file("text.png"), 10, 24).error().Message,
              "image: unknown format");
}

TEST_F(AppTest, SaveImageFixesSmallCellSizesAndWritesWhereTheDialogSays) {
    struct row {
        std::int64_t cellSize;
        int usedCell;
    };
    // Cell sizes below 5 are replaced by 20, zero and negative ones included; 4 and 5 sit on
    // either side of that boundary. From 5 upwards the size is used as given.
    const row rows[] = {{4, 20}, {5, 5}, {-3, 20}, {0, 20}, {12, 12}};
    for (const auto& r : rows) {
        // Each row writes to its own name, so a save that did nothing could not pass by finding
        // the previous row's file.
        std::string target = dir.file("chart" + std::to_string(r.cellSize));  // no extension
        dialogs->push(target);
        auto saved = app.SaveImage(photo, 10, 24, r.cellSize);
        ASSERT_TRUE(saved) << saved.error().Message;
        auto bytes = testpics::readFile(target);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], 0xFF);  // a JPEG under exactly the chosen name
        EXPECT_EQ(bytes[1], 0xD8);
        // Measures the written file rather than trusting a return value. Cell size 4 must give 213
        // by 106 pixels, as for 20, and cell size 5 gives 63 by 31.
        EXPECT_EQ(jpegSize(target),
                  std::make_pair(exportWidth(10, r.usedCell), exportWidth(5, r.usedCell)))
            << "cell size " << r.cellSize;
    }
    auto asked = dialogs->log().back();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.options.Title, "Salvar Gráfico de Ponto Cruz");
    EXPECT_EQ(asked.options.DefaultFilename, "ponto_cruz.jpg");
    ASSERT_EQ(asked.options.Filters.size(), 1u);
    EXPECT_EQ(asked.options.Filters[0].DisplayName, "Imagens JPG");
    EXPECT_EQ(asked.options.Filters[0].Pattern, "*.jpg");
    EXPECT_FALSE(asked.options.ShowHiddenFiles);
}

TEST_F(AppTest, SaveImageCancelledOrFailingWritesNothing) {
    // Cancelled: no conversion runs, so even a picture that does not exist is no error.
    dialogs->push(std::string());
    EXPECT_TRUE(app.SaveImage(dir.file("missing.png"), 10, 24, 20));

    // A dialog that fails is not the same as one that is cancelled: its message reaches the
    // caller, while a cancel counts as success.
    dialogs->push(backend::fail(std::string("no portal")));
    EXPECT_EQ(app.SaveImage(photo, 10, 24, 20).error().Message, "no portal");

    // The conversion fails after the target was chosen: the target is not created.
    testpics::writeFile(dir.file("text.png"), {'n', 'o', 'p', 'e'});
    dialogs->push(dir.file("out.jpg"));
    EXPECT_EQ(app.SaveImage(dir.file("text.png"), 10, 24, 20).error().Message,
              "image: unknown format");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
}

TEST_F(AppTest, SavePatternWritesThePdfWhereTheDialogSaysAndReturnsItsPath) {
    const std::string target = dir.file("my pattern");  // no extension added
    dialogs->push(target);
    auto saved = app.SavePattern(photo, 10, 24, "letter", "bw");
    ASSERT_TRUE(saved) << saved.error().Message;
    EXPECT_EQ(*saved, target);
    // The renderer's own file for the same chart: titled and dated from the photo.
    pattern::PatternOptions options;
    // The title is the photo's file name without its directory.
    options.Title = "photo.png";
    options.Sheet = pattern::Paper::Letter;
    options.Look = pattern::Style::BlackWhite;
    // The two PDFs are compared byte for byte, so both need the same creation date. Taking it from
    // the photo makes the result independent of when each was written.
    options.CreationDate = pattern::photoDate(photo);
    ASSERT_TRUE(pattern::SavePattern(dir.file("direct.pdf"), *backend::ProcessImage(photo, 10, 24),
                                     options));
    EXPECT_EQ(testpics::readFile(target), testpics::readFile(dir.file("direct.pdf")));

    auto asked = dialogs->log().back();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.options.Title, "Salvar Gráfico de Ponto Cruz");
    EXPECT_EQ(asked.options.DefaultFilename, "ponto_cruz.pdf");
    ASSERT_EQ(asked.options.Filters.size(), 1u);
    EXPECT_EQ(asked.options.Filters[0].Pattern, "*.pdf");
    EXPECT_FALSE(asked.options.ShowHiddenFiles);
}

TEST_F(AppTest, SavePatternRefusesUnknownChoicesCancelsAndFailsCleanly) {
    // No answer is queued for these two calls: paper and style are checked before the dialog, as
    // the empty log confirms below.
    EXPECT_EQ(app.SavePattern(photo, 10, 24, "a5", "color").error().Message,
              "unknown paper \"a5\"");
    EXPECT_EQ(app.SavePattern(photo, 10, 24, "a4", "sepia").error().Message,
              "unknown style \"sepia\"");
    EXPECT_TRUE(dialogs->log().empty()) << "refused before any dialog";

    dialogs->push(std::string());
    // `system` is accepted as a paper. Cancelling gives an empty path as a success, and the
    // missing picture goes unnoticed because nothing is opened.
    EXPECT_EQ(app.SavePattern(dir.file("missing.png"), 10, 24, "system", "color").value(), "");

    testpics::writeFile(dir.file("text.png"), {'n', 'o'});
    dialogs->push(dir.file("out.pdf"));
    EXPECT_EQ(app.SavePattern(dir.file("text.png"), 10, 24, "a3", "color").error().Message,
              "image: unknown format");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

TEST_F(AppTest, SavePatternWithPrintsTheChartOfItsOptions) {
    // Default options: the very file SavePattern writes.
    dialogs->push(dir.file("plain.pdf"));
    ASSERT_TRUE(app.SavePattern(photo, 10, 24, "a4", "color"));
    dialogs->push(dir.file("with.pdf"));
    EXPECT_EQ(app.SavePatternWith(photo, 10, 24, "a4", "color", {}).value(), dir.file("with.pdf"));
    EXPECT_EQ(testpics::readFile(dir.file("with.pdf")), testpics::readFile(dir.file("plain.pdf")));

    // Full DMC: the renderer's own file for the chart made with those options.
    const backend::ChartOptions full{backend::ThreadRange::Full, backend::Matching::Perceptual,
                                     true};
    dialogs->push(dir.file("full.pdf"));
    EXPECT_EQ(app.SavePatternWith(photo, 10, 24, "a3", "bw", full).value(), dir.file("full.pdf"));
    pattern::PatternOptions options;
    options.Title = "photo.png";
    options.Sheet = pattern::Paper::A3;
    options.Look = pattern::Style::BlackWhite;
    options.CreationDate = pattern::photoDate(photo);
    ASSERT_TRUE(pattern::SavePattern(dir.file("direct.pdf"),
                                     *backend::ProcessImageWith(photo, 10, 24, full), options));
    EXPECT_EQ(testpics::readFile(dir.file("full.pdf")), testpics::readFile(dir.file("direct.pdf")));

    // Unknown paper is refused here too, and again without a queued answer. The empty string
    // pushed next is meant for the call after it.
    EXPECT_EQ(app.SavePatternWith(photo, 10, 24, "a5", "color", full).error().Message,
              "unknown paper \"a5\"");
    dialogs->push(std::string());
    EXPECT_EQ(app.SavePatternWith(dir.file("missing.png"), 10, 24, "a4", "color", full).value(),
              "");
}

TEST_F(AppTest, WithDefaultOptionsTheOperationsGiveTheBasicChart) {
    auto basic = app.ProcessImage(photo, 10, 3);
    auto with = app.ProcessImageWith(photo, 10, 3, backend::ChartOptions{});
    ASSERT_TRUE(basic && with);
    // Compares the charts through their JSON form, which is also what the page receives.
    EXPECT_EQ(backend::ChartJSON(*with), backend::ChartJSON(*basic));

    dialogs->push(dir.file("with.jpg"));
    // `SaveImageWith` returns the chosen path, while `SaveImage` reports mere success. The
    // pictures they write must still be identical.
    EXPECT_EQ(app.SaveImageWith(photo, 10, 3, 12, backend::ChartOptions{}).value(),
              dir.file("with.jpg"));
    dialogs->push(dir.file("plain.jpg"));
    ASSERT_TRUE(app.SaveImage(photo, 10, 3, 12));
    EXPECT_EQ(testpics::readFile(dir.file("with.jpg")), testpics::readFile(dir.file("plain.jpg")));

    // Cancelled: an empty answer, nothing converted (the missing picture is no error).
    dialogs->push(std::string());
    EXPECT_EQ(app.SaveImageWith(dir.file("missing.png"), 10, 3, 12, {}).value(), "");
    dialogs->push(backend::fail(std::string("no portal")));
    EXPECT_EQ(app.SaveImageWith(photo, 10, 3, 12, {}).error().Message, "no portal");
}

TEST(ChartOptionsArgument, MissingKeysKeepTheBasicChartAndStrangeOnesAreRefused) {
    using backend::Matching;
    using backend::ThreadRange;
    struct row {
        const char* options;
        backend::ChartOptions expected;
    };
    // A key left out keeps its default: basic threads, RGB matching, no cleanup. The third row
    // spells those defaults out and must equal the empty object; the last two set one key and
    // leave the others alone.
    const row accepted[] = {
        {"{}", {}},
        {R"({"threads":"full","match":"perceptual","cleanup":true})",
         {ThreadRange::Full, Matching::Perceptual, true}},
        {R"({"threads":"basic","match":"rgb","cleanup":false})", {}},
        {R"({"cleanup":true})", {ThreadRange::Basic, Matching::RGB, true}},
        {R"({"match":"perceptual"})", {ThreadRange::Basic, Matching::Perceptual, false}},
    };
    for (const auto& r : accepted) {
        auto parsed = chartOptionsArgument::readJSON(json::parse(r.options));
        ASSERT_TRUE(parsed) << r.options << ": " << parsed.error().Message;
        EXPECT_TRUE(parsed->Value == r.expected) << r.options;
    }
    // Values are not converted: 1 is not taken for true, and `null` does not stand for an empty
    // object. The offending value is quoted as JSON, so a string appears with its quotes and a
    // number without.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"colour":"full"})", R"(unknown option "colour")"},
        {R"({"threads":"all"})", R"("threads" must be "basic" or "full", got "all")"},
        {R"({"threads":1})", R"("threads" must be "basic" or "full", got 1)"},
        {R"({"match":"lab"})", R"("match" must be "rgb" or "perceptual", got "lab")"},
        {R"({"cleanup":"yes"})", R"("cleanup" must be true or false, got "yes")"},
        {R"({"cleanup":1})", R"("cleanup" must be true or false, got 1)"},
        {R"("full")", "expected an object, got a string"},
        {"null", "expected an object, got null"},
    };
    for (const auto& [options, reason] : refused) {
        auto parsed = chartOptionsArgument::readJSON(json::parse(options));
        ASSERT_FALSE(parsed) << options;
        EXPECT_EQ(parsed.error().Message, reason);
    }
}

TEST_F(AppTest, BindingSpeaksJSONAndRefusesBadArguments) {
    auto object = app.binding();
    ASSERT_EQ(object.Name, "App");
    std::vector<shell::BoundObject> objects{object};
    // Takes the same route as a call from the page: method by name, arguments as a JSON array, and
    // a result that is itself JSON text.
    auto call = [&](const char* method, json args) {
        return shell::callBound(objects, "App", method, args);
    };

    dialogs->push(std::string());
    // The result is JSON text, so a cancelled pick is the two characters `""` and not an empty
    // string.
    EXPECT_EQ(call("PickFile", json::array()).value(), "\"\"");
    EXPECT_EQ(call("PickFile", json::array({1})).error().Message,
              "error parsing arguments: expected 0 arguments, got 1");

    auto chart = json::parse(call("ProcessImage", json::array({photo, 10, 24})).value());
    // Width 10 is a number, while `pixels` has one entry per row, hence 5.
    EXPECT_EQ(chart["width"], 10);
    EXPECT_EQ(chart["pixels"].size(), 5u);

    // 1.5 cannot be a stitch count and must be refused rather than rounded. Only the prefix is
    // checked, as the rest of the message is not fixed here.
    auto fraction = call("ProcessImage", json::parse("[\"" + photo + "\", 1.5, 24]"));
    EXPECT_TRUE(fraction.error().Message.starts_with("error parsing arguments: "))
        << fraction.error().Message;

    dialogs->push(std::string());
    // `SaveImage` has no value to return, so even a cancelled save answers `null`; the variants
    // that return a path answer `""` instead.
    EXPECT_EQ(call("SaveImage", json::array({photo, 10, 24, 4})).value(), "null");
    EXPECT_EQ(call("GetImageBase64", json::array({dir.file("missing")})).error().Message,
              "open " + dir.file("missing") + ": No such file or directory");

    auto withOptions = call("ProcessImageWith", json::array({photo, 10, 24, json::object()}));
    // An empty options object must give the same JSON text as the method without options,
    // character for character.
    EXPECT_EQ(withOptions.value(), call("ProcessImage", json::array({photo, 10, 24})).value());
    EXPECT_EQ(call("ProcessImageWith", json::parse("[\"" + photo + "\", 10, 24, {\"x\": 1}]"))
                  .error()
                  .Message,
              "error parsing arguments: argument 4: unknown option \"x\"");
    // Options may be empty but not left out: the argument count is checked strictly.
    EXPECT_EQ(call("ProcessImageWith", json::array({photo, 10, 24})).error().Message,
              "error parsing arguments: expected 4 arguments, got 3");
    EXPECT_EQ(call("SaveImageWith", json::array({photo, 10, 24, 4, "full"})).error().Message,
              "error parsing arguments: argument 5: expected an object, got a string");
    dialogs->push(dir.file("saved.jpg"));
    EXPECT_EQ(
        call("SaveImageWith", json::array({photo, 10, 24, 4, json::parse(R"({"threads":"full"})")}))
            .value(),
        shell::jsonString(dir.file("saved.jpg")));
    dialogs->push(std::string());
    EXPECT_EQ(call("SaveImageWith", json::array({photo, 10, 24, 4, json::object()})).value(),
              "\"\"");

    // A chosen name that is not valid UTF-8 is refused, never handed on altered: the page
    // would send back a name that opens nothing.
    dialogs->push(std::string("/tmp/\xFF.png"));
    // The error has to be valid text itself, so the byte FF appears in it as the replacement
    // character U+FFFD.
    EXPECT_EQ(call("PickFile", json::array()).error().Message,
              "the name \"/tmp/\uFFFD.png\" is not valid UTF-8, which the page cannot carry "
              "unchanged");

    dialogs->push(dir.file("p.pdf"));
    EXPECT_EQ(call("SavePattern", json::array({photo, 10, 24, "a4", "color"})).value(),
              json(dir.file("p.pdf")).dump());
    dialogs->push(std::string());
    EXPECT_EQ(call("SavePattern", json::array({photo, 10, 24, "system", "bw"})).value(), "\"\"");
    EXPECT_TRUE(call("SavePattern", json::array({photo, 10, 24, "a4"}))
                    .error()
                    .Message.starts_with("error parsing arguments: "));

    dialogs->push(dir.file("w.pdf"));
    EXPECT_EQ(call("SavePatternWith", json::array({photo, 10, 24, "a4", "color",
                                                   json::parse(R"({"threads":"full"})")}))
                  .value(),
              json(dir.file("w.pdf")).dump());
    EXPECT_EQ(call("SavePatternWith",
                   json::array({photo, 10, 24, "a4", "color", json::parse(R"({"cleanup":"no"})")}))
                  .error()
                  .Message,
              "error parsing arguments: argument 6: \"cleanup\" must be true or false, got \"no\"");

    // The dialogs were asked only by the calls whose arguments were sound.
    EXPECT_EQ(dialogs->log().size(), 8u);
}

// The page offers threads a chart does not use yet from this list: every thread of the range,
// in the form of the chart's thread list, and nothing else.
TEST_F(AppTest, ThreadRangeListsEveryThreadOfTheRange) {
    std::vector<shell::BoundObject> objects{app.binding()};
    auto call = [&](json args) { return shell::callBound(objects, "App", "ThreadRange", args); };
    // A span lets one loop handle both palettes although they are separate tables that may differ
    // in length.
    struct Range {
        const char* name;
        std::span<const backend::DMCColor> table;
    };
    for (const auto& [name, table] :
         {Range{"basic", backend::dmcPalette}, Range{"full", backend::dmcFullPalette}}) {
        SCOPED_TRACE(name);
        auto answer = call(json::array({name}));
        ASSERT_TRUE(answer) << answer.error().Message;
        auto list = json::parse(*answer);
        // Stops here if the lengths differ, because the loop below indexes the list by the table's
        // positions. Those positions also require the list to keep the table's order.
        ASSERT_EQ(list.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto& t = table[i];
            // Comparing JSON objects catches missing and extra keys but ignores their order. The
            // check on the raw text after the loop covers the order, by requiring `ID` to come
            // first.
            EXPECT_EQ(list[i], json({{"ID", t.ID},
                                     {"Name", t.Name},
                                     {"Hex", t.Hex},
                                     {"R", t.R},
                                     {"G", t.G},
                                     {"B", t.B}}));
        }
        // Each thread in the order the chart's JSON writes a thread.
        EXPECT_TRUE(answer->starts_with(R"([{"ID":")")) << answer->substr(0, 40);
    }
    // This refusal comes from the method, so it lacks the "error parsing arguments" prefix that
    // the call without arguments gets below.
    EXPECT_EQ(call(json::array({"all"})).error().Message,
              R"(thread range must be "basic" or "full", got "all")");
    EXPECT_TRUE(call(json::array()).error().Message.starts_with("error parsing arguments: "));
    EXPECT_TRUE(dialogs->log().empty());
}

// The page holds its document to the limits the chart file's reader and writer use, so it is told
// them from that one record rather than keeping numbers of its own.
TEST_F(AppTest, ChartLimitsAnswerTheChartFilesOwnLimits) {
    std::vector<shell::BoundObject> objects{app.binding()};
    auto answer = shell::callBound(objects, "App", "ChartLimits", json::array());
    ASSERT_TRUE(answer) << answer.error().Message;
    const auto& l = backend::chartLimits;
    // The expected object is built from the record itself, so changing a limit needs no edit here.
    // A new or renamed key does, since the objects must match exactly.
    EXPECT_EQ(json::parse(*answer), json({{"Side", l.Side},
                                          {"Entries", l.Entries},
                                          {"Elements", l.Elements},
                                          {"TextBytes", l.TextBytes},
                                          {"KeptSections", l.KeptSections},
                                          {"ColorLimit", l.ColorLimit},
                                          {"FileBytes", l.FileBytes}}));
    EXPECT_TRUE(dialogs->log().empty());
}

}  // namespace

// The edit state as the page sends it sets what closing the window asks; CloseWindow closes the
// window the guard is attached to, and says so when there is none.
TEST(CloseQuestion, TheEditStateSetsTheQuestionAndCloseWindowClosesAnAttachedWindow) {
    // `startup` is not called: none of the methods used here shows a dialog.
    App app;
    std::vector<shell::BoundObject> objects{app.binding()};
    auto call = [&](const char* method, const json& arguments) {
        return shell::callBound(objects, "App", method, arguments);
    };
    // The guard is tied to the application object, so a state sent through the binding shows in
    // `question()` without fetching the guard again.
    auto guard = app.closeGuard();
    struct stateCase {
        json sent;
        std::string question;  // "" for none
        std::vector<std::string> answers;
    };
    // Order matters: the last state leaves unsaved changes in place, and the refusals further down
    // rely on a question still being there. The middle one proves that a question already set is
    // cleared again.
    const stateCase states[] = {
        {{{"Unsaved", true}, {"Lang", "pt"}},
         "Salvar o gráfico editado antes de fechar?",
         {"Salvar", "Descartar", "Cancelar"}},
        {{{"Unsaved", false}, {"Lang", "pt"}}, "", {}},
        {{{"Unsaved", true}, {"Lang", "en"}},
         "Save your edited chart before closing?",
         {"Save", "Discard", "Cancel"}},
    };
    for (const auto& state : states) {
        ASSERT_EQ(call("SetEditState", json::array({state.sent})).value(), "null");
        auto question = guard->question();
        // Asserted, because the texts below can only be compared when a question exists.
        ASSERT_EQ(question.has_value(), !state.question.empty()) << state.sent.dump();
        if (question) {
            EXPECT_EQ(question->Text, state.question);
            EXPECT_FALSE(question->Detail.empty());
            EXPECT_EQ((std::vector{question->Save, question->Discard, question->Cancel}),
                      state.answers);
        }
    }

    // A state the page cannot mean is refused and leaves the question as it was.
    const std::pair<json, std::string> refused[] = {
        {{{"Unsaved", 1}, {"Lang", "en"}}, "\"Unsaved\" must be true or false"},
        {{{"Lang", "en"}}, "\"Unsaved\" must be true or false"},
        {{{"Unsaved", false}}, "\"Lang\" must be \"en\" or \"pt\""},
        {{{"Unsaved", false}, {"Lang", "fr"}}, "unknown language \"fr\""},
        {{{"Unsaved", false}, {"Lang", "en"}, {"Saved", true}}, "unknown key \"Saved\""},
        {json::array(), "expected an object"},
    };
    for (const auto& [sent, reason] : refused) {
        auto answer = call("SetEditState", json::array({sent}));
        ASSERT_FALSE(answer) << sent.dump();
        // Looks for the reason inside the message, as the binding may put the argument's position
        // in front of it.
        EXPECT_NE(answer.error().Message.find(reason), std::string::npos) << answer.error().Message;
        // Four of the refused states say `Unsaved` is false. Had one been applied in part before
        // its other key was rejected, the question would be gone.
        EXPECT_TRUE(guard->question()) << sent.dump();
    }

    auto closed = call("CloseWindow", json::array());
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().Message, "the window is not open");
    int closes = 0;
    // The callback stands in for the window and counts how often it is asked to close. Attaching
    // it also resets the edit state, so the unsaved changes from above no longer raise a question.
    guard->attach([&] { ++closes; });
    EXPECT_FALSE(guard->question()) << "a window attached starts with nothing to ask";
    EXPECT_EQ(call("CloseWindow", json::array()).value(), "null");
    // The callback has already run when the call returns, and exactly once.
    EXPECT_EQ(closes, 1);
    // An empty callback detaches the window, after which `CloseWindow` fails as it did before one
    // was attached.
    guard->attach(nullptr);
    EXPECT_FALSE(call("CloseWindow", json::array()));
}
