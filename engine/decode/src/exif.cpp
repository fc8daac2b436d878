/*
 * Walks the first TIFF directory of an Exif block and returns its orientation value, 1 to 8. Input
 * that is missing, damaged or out of range gives 1, upright, so there is no error to handle.
 * Offsets count from the TIFF header, so the reader starts just past the Exif prefix, and the byte
 * order must be set before its first read.
 */
#include "decode/exif.hpp"

#include <cstring>

namespace backend {

namespace {

// A bounds-checked view of the TIFF block; reads past the end fail instead of reading on.
struct tiffReader {
    const std::uint8_t* data;
    std::size_t size;
    bool bigEndian;

    bool read16(std::size_t at, std::uint32_t& value) const {
        // Testing at > size first keeps size - at from wrapping round to a huge number.
        if (at > size || size - at < 2) {
            return false;
        }
        value = bigEndian ? (std::uint32_t{data[at]} << 8 | data[at + 1])
                          : (std::uint32_t{data[at + 1]} << 8 | data[at]);
        return true;
    }
    bool read32(std::size_t at, std::uint32_t& value) const {
        std::uint32_t first = 0, second = 0;
        if (!read16(at, first) || !read16(at + 2, second)) {
            return false;
        }
        value = bigEndian ? (first << 16 | second) : (second << 16 | first);
        return true;
    }
};

constexpr std::uint32_t orientationTag = 0x0112;
constexpr std::uint32_t typeShort = 3;

}  // namespace

int exifOrientation(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    // The 8 extra bytes are the TIFF header, so the byte order mark can be read below without a
    // check.
    if (data == nullptr || size < sizeof exifHeader + 8 ||
        std::memcmp(data, exifHeader, sizeof exifHeader) != 0) {
        return 1;
    }
    tiffReader tiff{data + sizeof exifHeader, size - sizeof exifHeader, false};
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M') {
        tiff.bigEndian = true;
    } else if (!(tiff.data[0] == 'I' && tiff.data[1] == 'I')) {
        return 1;
    }
    std::uint32_t magic = 0, ifd = 0, entries = 0;
    if (!tiff.read16(2, magic) || magic != 42 || !tiff.read32(4, ifd) ||
        !tiff.read16(ifd, entries)) {
        return 1;
    }
    // An entry count that runs past the block means the block is damaged: trust none of it.
    if (std::size_t{ifd} + 2 + std::size_t{entries} * 12 > tiff.size) {
        return 1;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t{ifd} + 2 + std::size_t{i} * 12;
        std::uint32_t tag = 0, type = 0, count = 0, value = 0;
        // A short sits in the first two bytes of the four-byte value field in either byte order:
        // big-endian 00 06 00 00 reads as 6.
        if (!tiff.read16(entry, tag) || !tiff.read16(entry + 2, type) ||
            !tiff.read32(entry + 4, count) || !tiff.read16(entry + 8, value)) {
            return 1;
        }
        // The first orientation entry decides, even when it is malformed.
        if (tag == orientationTag) {
            return type == typeShort && count == 1 && value >= 1 && value <= 8
                       ? static_cast<int>(value)
                       : 1;
        }
    }
    return 1;
}

}  // namespace backend
