/*
 * Checks the two ways a content type is found: from a body's leading bytes, and from the ending of
 * a path. Sniffing falls back to plain text or to application/octet-stream when no signature fits,
 * whereas an unknown ending gives an empty string, which leaves the choice to the caller.
 */
#include "shell/mime.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Sniffing, FollowsTheSignatureTables) {
    struct row {
        const char* name;
        std::string body;
        const char* type;
    };
    // The "s" suffix keeps the NUL bytes inside the bodies; built from a plain literal, the icon
    // row would be an empty string. In the RIFF rows the four bytes after the size tell a picture
    // from a sound. The cut-short PNG counts as text because 0x89 is not taken for a binary byte,
    // while 0x01 is.
    const row rows[] = {
        {"png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
        {"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
        {"gif89a", "GIF89a\x01\0\x01\0"s, "image/gif"},
        {"gif87a", "GIF87a"s, "image/gif"},
        {"bmp", "BM\x3a\0\0\0"s, "image/bmp"},
        {"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
        {"icon", "\0\0\1\0\1\0"s, "image/x-icon"},
        {"riff wave is no picture", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wave"},
        {"pdf", "%PDF-1.7\n"s, "application/pdf"},
        {"gzip", "\x1F\x8B\x08\0"s, "application/x-gzip"},
        {"zip", "PK\x03\x04"s, "application/zip"},
        {"woff2", "wOF2\0\1\0\0"s, "font/woff2"},
        {"html doctype", "  <!doctype html><html>"s, "text/html; charset=utf-8"},
        {"html tag needs terminator", "<htmlx"s, "text/plain; charset=utf-8"},
        {"html comment", "<!-- x -->"s, "text/html; charset=utf-8"},
        {"xml", "<?xml version=\"1.0\"?>"s, "text/xml; charset=utf-8"},
        {"utf-8 bom", "\xEF\xBB\xBFhello"s, "text/plain; charset=utf-8"},
        {"utf-16le bom", "\xFF\xFEh\0"s, "text/plain; charset=utf-16le"},
        {"plain text", "hello, stitcher\n"s, "text/plain; charset=utf-8"},
        {"empty", ""s, "text/plain; charset=utf-8"},
        {"binary byte", "abc\x01"s, "application/octet-stream"},
        {"png signature cut short", "\x89PNG"s, "text/plain; charset=utf-8"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(shell::sniffContentType(r.body), r.type) << r.name;
}

TEST(Sniffing, LooksAtTheFirst512BytesOnly) {
    // With 512 letters the 0x01 stands at index 512, just past the part looked at; with 511 it
    // stands at index 511, the last byte that counts.
    std::string text(512, 'a');
    EXPECT_EQ(shell::sniffContentType(text + "\x01"), "text/plain; charset=utf-8");
    EXPECT_EQ(shell::sniffContentType(text.substr(1) + "\x01"), "application/octet-stream");
}

TEST(TypeByExtension, CoversTheBuiltPage) {
    EXPECT_EQ(shell::typeByExtension("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(shell::typeByExtension("/assets/index-D5AIsS4-.js"),
              "text/javascript; charset=utf-8");
    EXPECT_EQ(shell::typeByExtension("/assets/index-x.CSS"), "text/css; charset=utf-8");
    EXPECT_EQ(shell::typeByExtension("/assets/logo.png"), "image/png");
    EXPECT_EQ(shell::typeByExtension("/assets/inter.woff2"), "font/woff2");
    // The dot belongs to the folder, so the file itself has no ending.
    EXPECT_EQ(shell::typeByExtension("/assets.d/README"), "");
}

}  // namespace
