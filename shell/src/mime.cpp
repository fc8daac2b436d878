/*
 * Finds a media type in two independent ways. typeByExtension looks only at the file name and
 * returns an empty string for an extension it does not list, leaving the choice to the caller.
 * sniffContentType looks only at the start of the body and has an answer for every input: HTML
 * openers, then XML, the masked signatures, MP4, and last a choice between text and binary. The
 * first match wins, so the order of the tests is part of the result.
 */
#include "shell/mime.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "core/signatures.hpp"

namespace shell {

namespace {

struct extensionType {
    // Lower case and with its dot, because typeByExtension lowers the name's extension and then
    // compares exactly.
    std::string_view extension;
    std::string_view type;
};

constexpr std::array extensionTypes{
    extensionType{".html", "text/html; charset=utf-8"},
    extensionType{".htm", "text/html; charset=utf-8"},
    extensionType{".js", "text/javascript; charset=utf-8"},
    extensionType{".mjs", "text/javascript; charset=utf-8"},
    extensionType{".css", "text/css; charset=utf-8"},
    extensionType{".json", "application/json"},
    extensionType{".map", "application/json"},
    extensionType{".svg", "image/svg+xml"},
    extensionType{".png", "image/png"},
    extensionType{".jpg", "image/jpeg"},
    extensionType{".jpeg", "image/jpeg"},
    extensionType{".gif", "image/gif"},
    extensionType{".webp", "image/webp"},
    extensionType{".ico", "image/vnd.microsoft.icon"},
    extensionType{".woff", "font/woff"},
    extensionType{".woff2", "font/woff2"},
    extensionType{".ttf", "font/ttf"},
    extensionType{".otf", "font/otf"},
    extensionType{".txt", "text/plain; charset=utf-8"},
    extensionType{".wasm", "application/wasm"},
};

// Narrower than std::isspace, which also accepts 0x0b; isBinaryByte counts that one as binary.
bool isWhitespace(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\x0c' || c == '\r' || c == ' ';
}

bool isTagTerminator(unsigned char c) {
    return c == ' ' || c == '>';
}

// Control bytes that mark a body as binary. Tab, line feed, form feed, carriage return and escape
// (0x09, 0x0a, 0x0c, 0x0d, 0x1b) fall in the gaps. Bytes from 0x20 up do not count, so UTF-8 text
// stays text.
bool isBinaryByte(unsigned char c) {
    return c <= 0x08 || c == 0x0b || (c >= 0x0e && c <= 0x1a) || (c >= 0x1c && c <= 0x1f);
}

// A pattern with a mask ("\xFF" compares exactly, "\x00" ignores the byte).
struct maskedSignature {
    // Must be zero wherever the mask is zero: matches() masks only the data byte, so any other
    // value there could never compare equal.
    std::string_view pattern;
    // At least as long as the pattern, whose length matches() uses to index both.
    std::string_view mask;
    std::string_view type;
};

// The image, audio/video, font and archive rows of the standard's tables.
const std::array maskedSignatures{
    maskedSignature{"%PDF-", "\xFF\xFF\xFF\xFF\xFF", "application/pdf"},
    maskedSignature{"%!PS-Adobe-", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                    "application/postscript"},
    maskedSignature{std::string_view("\xFE\xFF\x00\x00", 4),
                    std::string_view("\xFF\xFF\x00\x00", 4), "text/plain; charset=utf-16be"},
    maskedSignature{std::string_view("\xFF\xFE\x00\x00", 4),
                    std::string_view("\xFF\xFF\x00\x00", 4), "text/plain; charset=utf-16le"},
    maskedSignature{std::string_view("\xEF\xBB\xBF\x00", 4),
                    std::string_view("\xFF\xFF\xFF\x00", 4), "text/plain; charset=utf-8"},
    maskedSignature{std::string_view("\x00\x00\x01\x00", 4),
                    std::string_view("\xFF\xFF\xFF\xFF", 4), "image/x-icon"},
    maskedSignature{std::string_view("\x00\x00\x02\x00", 4),
                    std::string_view("\xFF\xFF\xFF\xFF", 4), "image/x-icon"},
    maskedSignature{"BM", "\xFF\xFF", "image/bmp"},
    maskedSignature{"GIF87a", "\xFF\xFF\xFF\xFF\xFF\xFF", "image/gif"},
    maskedSignature{"GIF89a", "\xFF\xFF\xFF\xFF\xFF\xFF", "image/gif"},
    maskedSignature{
        std::string_view("RIFF\x00\x00\x00\x00WEBPVP", 14),
        std::string_view("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF", 14),
        "image/webp"},
    maskedSignature{backend::pngSignature, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "image/png"},
    maskedSignature{backend::jpegSignature, "\xFF\xFF\xFF", "image/jpeg"},
    maskedSignature{std::string_view("FORM\x00\x00\x00\x00"
                                     "AIFF",
                                     12),
                    std::string_view("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 12),
                    "audio/aiff"},
    maskedSignature{"ID3", "\xFF\xFF\xFF", "audio/mpeg"},
    maskedSignature{std::string_view("OggS\x00", 5), "\xFF\xFF\xFF\xFF\xFF", "application/ogg"},
    maskedSignature{"MThd\x00\x00\x00\x06", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "audio/midi"},
    maskedSignature{std::string_view("RIFF\x00\x00\x00\x00"
                                     "AVI ",
                                     12),
                    std::string_view("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 12),
                    "video/avi"},
    maskedSignature{std::string_view("RIFF\x00\x00\x00\x00WAVE", 12),
                    std::string_view("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 12),
                    "audio/wave"},
    maskedSignature{"\x1A\x45\xDF\xA3", "\xFF\xFF\xFF\xFF", "video/webm"},
    maskedSignature{"wOFF", "\xFF\xFF\xFF\xFF", "font/woff"},
    maskedSignature{"wOF2", "\xFF\xFF\xFF\xFF", "font/woff2"},
    maskedSignature{std::string_view("\x00\x01\x00\x00", 4),
                    std::string_view("\xFF\xFF\xFF\xFF", 4), "font/ttf"},
    maskedSignature{"OTTO", "\xFF\xFF\xFF\xFF", "font/otf"},
    maskedSignature{"ttcf", "\xFF\xFF\xFF\xFF", "font/collection"},
    maskedSignature{std::string_view("\x1F\x8B\x08", 3), "\xFF\xFF\xFF", "application/x-gzip"},
    maskedSignature{"PK\x03\x04", "\xFF\xFF\xFF\xFF", "application/zip"},
    maskedSignature{std::string_view("Rar!\x1A\x07\x00", 7),
                    std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7),
                    "application/x-rar-compressed"},
    maskedSignature{std::string_view("Rar!\x1A\x07\x01\x00", 8),
                    std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8),
                    "application/x-rar-compressed"},
    maskedSignature{std::string_view("\x00\x61\x73\x6D", 4),
                    std::string_view("\xFF\xFF\xFF\xFF", 4), "application/wasm"},
};

bool matches(std::string_view data, const maskedSignature& sig) {
    // Ignored bytes must still be present: a row of four bytes with the last one masked out does
    // not match a body of three.
    if (sig.pattern.empty() || data.size() < sig.pattern.size())
        return false;
    for (std::size_t i = 0; i < sig.pattern.size(); ++i) {
        auto d = static_cast<unsigned char>(data[i]);
        auto m = static_cast<unsigned char>(sig.mask[i]);
        // In a "RIFF" row the size byte at index 4 has mask 0, so 0x24 & 0 equals the pattern's 0
        // and any size passes. The cast keeps pattern bytes from 0x80 up from comparing as
        // negative numbers.
        if ((d & m) != static_cast<unsigned char>(sig.pattern[i]))
            return false;
    }
    return true;
}

// The HTML openers; matched case-insensitively after leading whitespace and followed by a
// blank or ">".
constexpr std::array htmlOpeners{
    std::string_view("<!DOCTYPE HTML"),
    std::string_view("<HTML"),
    std::string_view("<HEAD"),
    std::string_view("<SCRIPT"),
    std::string_view("<IFRAME"),
    std::string_view("<H1"),
    std::string_view("<DIV"),
    std::string_view("<FONT"),
    std::string_view("<TABLE"),
    std::string_view("<A"),
    std::string_view("<STYLE"),
    std::string_view("<TITLE"),
    std::string_view("<B"),
    std::string_view("<BODY"),
    std::string_view("<BR"),
    std::string_view("<P"),
    std::string_view("<!--"),
};

// `tag` must be in upper case, since only the data is raised before comparing.
bool startsWithTag(std::string_view data, std::string_view tag) {
    // One byte more than the tag, for the terminator read at the end; a body that stops right
    // after "<html" does not match.
    if (data.size() < tag.size() + 1)
        return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (std::toupper(c) != static_cast<unsigned char>(tag[i]))
            return false;
    }
    // Keeps a short tag from claiming a longer one: "<br>" fails against "<B" because 'r' ends no
    // tag, and matches "<BR" instead.
    return isTagTerminator(static_cast<unsigned char>(data[tag.size()]));
}

// MP4: a "ftyp" box whose brand or a compatible brand starts with "mp4".
bool isMP4(std::string_view data) {
    // The smallest useful box: four bytes of size, "ftyp", and a brand of four.
    if (data.size() < 12)
        return false;
    auto b = [&](std::size_t i) {
        // Widened to unsigned 32 bits before the shifts, so a first byte from 0x80 up does not
        // overflow an int.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
    };
    // Big-endian: the bytes 00 00 00 18 give 24.
    std::uint32_t boxSize = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    // The whole box must lie within `data`, which keeps the brand loop inside the view.
    if (boxSize % 4 != 0 || data.size() < boxSize || data.substr(4, 4) != "ftyp")
        return false;
    // Brands are four bytes apart, and only the first three are compared, so "mp41" and "mp42"
    // both match. A box of 24 bytes is checked at 8, 16 and 20; one of size 0 runs no step and is
    // refused.
    for (std::uint32_t i = 8; i + 3 <= boxSize; i += 4) {
        if (i == 12)
            continue;  // the minor version
        if (data.substr(i, 3) == "mp4")
            return true;
    }
    return false;
}

}  // namespace

std::string typeByExtension(std::string_view fileName) {
    // Cut to the last segment first, so a dot in a directory name does not count: "v1.2/readme"
    // has no extension.
    auto slash = fileName.rfind('/');
    auto base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // The last dot decides: "app.min.JS" gives ".JS", lowered to ".js" below.
    auto dot = base.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(base.substr(dot));
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& row : extensionTypes) {
        if (row.extension == extension)
            return std::string(row.type);
    }
    return {};
}

std::string sniffContentType(std::string_view body) {
    // Nothing past the first 512 bytes affects the answer, so a binary byte further on goes
    // unnoticed.
    std::string_view data = body.substr(0, std::min<std::size_t>(body.size(), 512));

    std::size_t first = 0;
    while (first < data.size() && isWhitespace(static_cast<unsigned char>(data[first])))
        ++first;
    // Only the HTML and XML tests skip leading blanks. The signatures and MP4 below read `data`,
    // as their bytes count from the very start of the body.
    std::string_view text = data.substr(first);
    for (auto tag : htmlOpeners) {
        if (startsWithTag(text, tag))
            return "text/html; charset=utf-8";
    }
    // Unlike the HTML openers, this is case-sensitive and needs no terminator behind it.
    if (text.starts_with("<?xml"))
        return "text/xml; charset=utf-8";

    // Tried before the binary test, since many of these formats hold control bytes and would
    // otherwise end as plain octets.
    for (const auto& sig : maskedSignatures) {
        if (matches(data, sig))
            return std::string(sig.type);
    }
    if (isMP4(data))
        return "video/mp4";

    // An empty body has no such byte and so counts as text.
    bool binary = std::ranges::any_of(
        data, [](char c) { return isBinaryByte(static_cast<unsigned char>(c)); });
    return binary ? "application/octet-stream" : "text/plain; charset=utf-8";
}

}  // namespace shell
