// The temporary-file-then-rename writer: only regular files are replaced, and every unfinished
// temporary file goes when the program ends.
#include "core/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pictures.hpp"

namespace {

namespace fs = std::filesystem;

// The hidden temporary files in `folder`.
int temporaries(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().starts_with(".");
    return n;
}

bool write(const backend::AtomicFile& file, const std::string& text) {
    return ::write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(AtomicFile, OnlyRegularFilesAreReplaced) {
    testpics::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    fs::create_symlink(dir.file("fifo"), dir.file("to-fifo"));
    fs::create_directory(dir.file("folder"));
    struct row {
        std::string path;
        std::string error;
    };
    const row rows[] = {
        {dir.file("fifo"), "open " + dir.file("fifo") + ": not a regular file"},
        {"/dev/null", "open /dev/null: not a regular file"},  // even where it may be written
        {dir.file("dangling"), "open " + dir.file("dangling") +
                                   ": the link points to nothing (No such file or "
                                   "directory)"},
        {dir.file("to-fifo"), "open " + dir.file("fifo") + ": not a regular file"},
        {dir.file("folder"), "open " + dir.file("folder") + ": Is a directory"},
    };
    for (const auto& r : rows) {
        auto file = backend::AtomicFile::create(r.path);
        ASSERT_FALSE(file) << r.path;
        EXPECT_EQ(file.error().Message, r.error);
    }
    // Nothing was replaced or left behind.
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(temporaries(dir.path()), 0);
}

TEST(AtomicFile, CommitsCompleteFilesAndAbandonsUnfinishedOnes) {
    testpics::TempDir dir;
    {
        auto file = backend::AtomicFile::create(dir.file("chart.jpg"));
        ASSERT_TRUE(file) << file.error().Message;
        ASSERT_TRUE(write(*file, "complete"));
        EXPECT_EQ(temporaries(dir.path()), 1);
        ASSERT_TRUE(file->commit());
    }
    {
        auto file = backend::AtomicFile::create(dir.file("chart.jpg"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(write(*file, "partial"));
    }  // abandoned: the finished file stays as it was
    auto bytes = testpics::readFile(dir.file("chart.jpg"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "complete");
    EXPECT_EQ(temporaries(dir.path()), 0);
}

// The program ending while saves run: their temporary files go at once, and the saves can
// neither start again nor replace their targets. Run in a child process, since the refusal lasts
// for the rest of the process.
TEST(AtomicFileDeathTest, RemoveUnfinishedLeavesNothingBehind) {
    testpics::TempDir dir;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto writing = backend::AtomicFile::create(dir.file("a.jpg"));
            auto other = backend::AtomicFile::create(dir.file("b.jpg"));
            bool ok = writing && other && write(*writing, "half") && temporaries(dir.path()) == 2;
            backend::AtomicFile::removeUnfinished();
            ok = ok && temporaries(dir.path()) == 0;
            auto committed = writing->commit();
            ok = ok && !committed &&
                 committed.error().Message ==
                     "open " + dir.file("a.jpg") + ": the program is closing";
            auto late = backend::AtomicFile::create(dir.file("c.jpg"));
            ok = ok && !late &&
                 late.error().Message == "open " + dir.file("c.jpg") + ": the program is closing";
            ok = ok && !fs::exists(dir.file("a.jpg")) && !fs::exists(dir.file("c.jpg"));
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(temporaries(dir.path()), 0);
}

}  // namespace
