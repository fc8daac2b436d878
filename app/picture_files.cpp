/*
 * Loads picture files whole, tells their type and writes them as base64 for a data URL. Reading
 * checks the kind and size of the file before taking bytes and holds to the size limit while it
 * reads, since a file can change meanwhile. The type comes either from the first bytes or from the
 * file name, by two separate functions.
 */
#include "app/picture_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/fileio.hpp"
#include "core/handle.hpp"

// Folders, devices (/dev/zero), FIFOs and sockets could block or never end: refused before any
// read.
backend::Result<std::string> readWholeFile(const std::string& path) {
    // c_str() would end at the NUL, and the system would open a different, shorter path.
    if (path.find('\0') != std::string::npos)
        return backend::fail("open: the path holds a NUL character");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return backend::failFile("open", path, errno);
    if (S_ISDIR(info.st_mode))
        return backend::failFile("open", path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return backend::fail("open " + path + ": not a regular file");
    // O_NONBLOCK: should the path have become a FIFO since, the open does not wait for a writer.
    backend::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return backend::failFile("open", path, errno);
    // The path may name another file by now, so kind and size are taken again from the opened
    // descriptor, which stays with one file.
    if (::fstat(fd.get(), &info) != 0)
        return backend::failFile("read", path, errno);
    if (!S_ISREG(info.st_mode))
        return backend::fail("open " + path + ": not a regular file");
    auto tooLarge = [&] {
        return backend::fail("read " + path + ": larger than the " +
                             std::to_string(maxPictureBytes >> 20) + " MB a picture may have");
    };
    if (info.st_size > static_cast<off_t>(maxPictureBytes))
        return tooLarge();
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        // Growing a full buffer first keeps the read length above zero, so a read of 0 can only
        // mean the end. A file of exactly maxPictureBytes grows the buffer by one byte, reads 0
        // and is accepted; one byte more fills it and is refused.
        if (filled == bytes.size()) {
            if (bytes.size() > maxPictureBytes)
                return tooLarge();
            // The file may have grown since: look for more, a little at a time.
            bytes.resize(std::min(bytes.size() + (1 << 16), maxPictureBytes + 1));
        }
        ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return backend::failFile("read", path, errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    // Cuts off the part never filled, left by the last growth or by a file that shrank.
    bytes.resize(filled);
    return bytes;
}

// "image/png" or "image/jpeg" from a body's signature; empty for anything else.
std::string pictureType(std::string_view bytes) {
    // A body shorter than a signature cannot match it, so an empty body gives the empty text.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return "image/jpeg";
    return {};
}

std::string imageMediaType(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    std::string extension;
    // A dot before the last slash belongs to a folder: "/a.b/photo" has no extension and is typed
    // as JPEG.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot);
    }
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".png" ? "image/png" : "image/jpeg";
}

// `bytes` must not view `out` itself, because the resize may move its storage.
void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t start = out.size();
    // Filling with '=' writes the padding in advance; the code below overwrites only the places
    // that carry data.
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data() + start;
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four groups of six from the top: "Man" becomes
        // "TWFu".
        unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        *o++ = alphabet[v >> 6 & 63];
        *o++ = alphabet[v & 63];
    }
    // One byte left writes two characters and leaves "==", so "M" becomes "TQ=="; two bytes left
    // write three and leave one "=".
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        if (rest == 2)
            *o++ = alphabet[v >> 6 & 63];
    }
}

std::string base64Encode(const std::string& bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}
