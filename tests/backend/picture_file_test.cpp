// The one way a picture is opened, and the texts errors quote: every opener refuses what could
// hold it for ever at once, and a refused path leaves the next conversion free.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "core/atomic_file.hpp"
#include "core/excerpt.hpp"
#include "core/picture_file.hpp"
#include "core/signatures.hpp"
#include "decode/decode.hpp"
#include "export/export.hpp"
#include "export/text_chart.hpp"
#include "pictures.hpp"

namespace {

namespace fs = std::filesystem;

// A sparse file of `size` bytes starting with `head`: large on paper, cheap on disk.
void writeSparse(const std::string& path, const std::string& head, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A listening Unix socket at `path`; the descriptor stays open for the test's life.
int listenAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    return fd;
}

// The error of an opening, or "" on success; run apart so that one stuck on a FIFO fails the
// test after 10 s instead of hanging it.
using opener = std::function<std::string(const std::string& path)>;

template <class T>
std::string errorOf(const backend::Result<T>& result) {
    return result ? std::string() : result.error().Message;
}

std::string within10s(const opener& open, const std::string& path) {
    auto run = std::async(std::launch::async, open, path);
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << " held its opener";
        std::_Exit(1);  // the stuck thread cannot be joined
    }
    return run.get();
}

TEST(PictureFile, EveryOpenerRefusesWhatCouldHoldItAtOnce) {
    testpics::TempDir dir;
    const std::string fifo = dir.file("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.png"));
    fs::create_symlink("/dev/zero", dir.file("zero.png"));
    const int socket = listenAt(dir.file("socket.png"));
    writeSparse(dir.file("huge.png"), std::string(backend::pngSignature),
                off_t(backend::pictureLimits.FileBytes) + 1);
    const std::string longName = dir.file(std::string(300, 'n') + ".png");
    const std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);

    const std::pair<const char*, opener> openers[] = {
        {"openPicture", [](const std::string& p) { return errorOf(backend::openPicture(p)); }},
        {"readPicture", [](const std::string& p) { return errorOf(backend::readPicture(p)); }},
        {"ProcessImage",
         [](const std::string& p) { return errorOf(backend::ProcessImage(p, 10, 0)); }},
        {"ProcessImageWith", [](const std::string& p) {
             backend::ChartOptions options;
             options.Match = backend::Matching::Perceptual;
             options.Threads = backend::ThreadRange::Full;
             return errorOf(backend::ProcessImageWith(p, 10, 0, options));
         }}};
    struct row {
        std::string path;
        std::string error;
    };
    const row rows[] = {
        {fifo, "open " + fifo + ": not a regular file"},
        {"/dev/zero", "open /dev/zero: not a regular file"},
        {dir.file("zero.png"), "open " + dir.file("zero.png") + ": not a regular file"},
        {dir.file("socket.png"), "open " + dir.file("socket.png") + ": No such device or address"},
        {dir.file("folder.png"), "open " + dir.file("folder.png") + ": Is a directory"},
        {dir.file("huge.png"),
         "read " + dir.file("huge.png") + ": larger than the 256 MB a picture may have"},
        {dir.file("none.png"), "open " + dir.file("none.png") + ": No such file or directory"},
        {longName, "open " + backend::excerpt(longName) + ": File name too long"},
        {photo + std::string("\0.txt", 5), "open: the path holds a NUL character"},
    };
    for (const auto& [name, open] : openers) {
        for (const auto& r : rows) {
            EXPECT_EQ(within10s(open, r.path), r.error) << name << " " << r.path;
        }
        // Nothing was held: the next picture opens and converts.
        EXPECT_EQ(within10s(open, photo), "") << name;
    }
    ::close(socket);
}

TEST(PictureFile, ReadsTheWholeFile) {
    testpics::TempDir dir;
    const std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);
    const auto bytes = testpics::readFile(photo);
    const auto read = backend::readPicture(photo);
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_EQ(*read, std::string(bytes.begin(), bytes.end()));
}

// The decoders refuse by the record they are given, not by numbers of their own.
TEST(PictureFile, DecodersFollowTheLimitsTheyAreGiven) {
    testpics::TempDir dir;
    const std::string png = dir.file("photo.png");
    testpics::writeAsymmetricPNG(png, 20, 10);
    struct row {
        const char* name;
        backend::PictureLimits limits;
        std::string error;  // empty: decoded
    };
    const row rows[] = {
        {"the program's", backend::pictureLimits, ""},
        {"narrower sides", {.Side = 15}, "image: picture too large (20 x 10)"},
        {"fewer pixels", {.Pixels = 199}, "image: picture too large (20 x 10)"},
        {"exactly enough", {.Side = 20, .Pixels = 200}, ""},
    };
    for (const auto& r : rows) {
        auto file = backend::openPicture(png, r.limits);
        ASSERT_TRUE(file) << file.error().Message;
        const auto picture = backend::decodeSampled(
            file->get(),
            [](backend::PictureSize) {
                return backend::PictureSize{4, 2};
            },
            backend::Sampling::Centre, r.limits);
        EXPECT_EQ(picture ? std::string() : picture.error().Message, r.error) << r.name;
    }
}

TEST(Signatures, TellPNGAndJPEGByTheirWholeSignature) {
    const std::pair<std::string, std::string_view> rows[] = {
        {"\x89PNG\r\n\x1a\n rest", "image/png"},
        {"\x89PNG\r\n\x1a", ""},
        {"\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"\xFF\xD8\xFF", "image/jpeg"},
        {"\xFF\xD8", ""},
        {"GIF89a", ""},
        {"", ""},
        {"root:x:0:0:root:/root:/bin/bash\n", ""},
    };
    for (const auto& [head, type] : rows) {
        EXPECT_EQ(backend::pictureType(head), type) << head;
    }
}

TEST(Excerpt, QuotesAtMostAHundredCharacters) {
    const std::string hundred(100, 'a');
    std::string accents;
    for (int i = 0; i < 150; ++i) {
        accents += "é";
    }
    std::string accentsCut;
    for (int i = 0; i < 100; ++i) {
        accentsCut += "é";
    }
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"short.png", "short.png"},
        {hundred, hundred},
        {hundred + "b", hundred + "…"},
        {std::string(64 << 20, 'x'), std::string(100, 'x') + "…"},
        {accents, accentsCut + "…"},
        // bytes that start no character count one each; a cut sequence stays whole
        {std::string(120, '\xFF'), std::string(100, '\xFF') + "…"},
        {std::string(99, 'a') + "\xE2\x82\xAC" + "tail", std::string(99, 'a') + "\xE2\x82\xAC…"},
    };
    for (const auto& [text, shown] : rows) {
        EXPECT_EQ(backend::excerpt(text), shown) << text.size();
    }
}

// The temporary file has a short name of its own, so any name the folder takes can be saved.
TEST(AtomicFile, LongestNamesTheFolderTakesCanBeSaved) {
    testpics::TempDir dir;
    std::string euros;
    for (int i = 0; i < 85; ++i) {
        euros += "€";  // three bytes each: 255 in all
    }
    const std::string rows[] = {
        std::string(251, 'a') + ".jpg",
        std::string(255, 'b'),
        euros,
        "." + std::string(254, 'c'),
    };
    const backend::ProcessedImage chart{2, 1, {{"#ff0000", "#00ff00"}}, {}};
    for (const auto& name : rows) {
        ASSERT_EQ(name.size(), 255u);
        const auto path = dir.file(name);
        const auto saved = backend::SaveToJPG(path, chart, 20);
        EXPECT_TRUE(saved) << saved.error().Message;
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4) << "no temporary left";
    // One byte more is the folder's refusal, with the name cut short in the text.
    const auto tooLong = dir.file(std::string(256, 'd'));
    const auto refused = backend::SaveToJPG(tooLong, chart, 20);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message.substr(0, 5), "open ");
    EXPECT_TRUE(refused.error().Message.ends_with("…: File name too long"))
        << refused.error().Message;
}

}  // namespace
