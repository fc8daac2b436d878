#pragma once
// The one way a file Tramelia reads is opened: pictures (core/picture_file.hpp) and chart files
// alike. Regular files only, opened without waiting, and no larger than the kind of file may be,
// decided before a byte is read. A FIFO, a device (/dev/zero), a socket or a folder is refused at
// once, so that no path can hold a worker for ever. Any thread; keeps nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "core/error.hpp"
#include "core/fileio.hpp"

namespace backend {

// What kind of file is read: the most bytes it may have, and the refusal of a larger one, made
// from the path as excerpt() quotes it.
struct InputKind {
    std::uint64_t MaxBytes = 0;
    std::function<std::string(const std::string& shownPath)> TooLarge;
};

// The file at `path`, open for reading from its start. Errors: "open <path>: <reason>" ("open
// <path>: not a regular file" for a FIFO, device or socket, "Is a directory" for a folder),
// "open: the path holds a NUL character", kind.TooLarge(path) for a file over kind.MaxBytes.
// The path is quoted as excerpt() does.
Result<FilePtr> openInputFile(const std::string& path, const InputKind& kind);

// The whole file at `path`, opened as openInputFile does; a file that grows past kind.MaxBytes
// while it is read is refused with the same text.
Result<std::string> readInputFile(const std::string& path, const InputKind& kind);

}  // namespace backend
