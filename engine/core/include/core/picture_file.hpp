#pragma once
// The one way a picture file is opened, for the chart, the page's preview and image request, the
// saves and the command line: the input file opener (core/input_file.hpp) within the size a
// picture may have: regular files only, opened without waiting. A FIFO, a device (/dev/zero), a
// socket or a folder is refused at once, before a byte is read, so that no path can hold a worker
// for ever. Any thread; keeps nothing.

#include <string>

#include "core/error.hpp"
#include "core/fileio.hpp"
#include "core/picture_limits.hpp"

namespace backend {

// The picture at `path`, open for reading from its start. Errors: "open <path>: <reason>"
// ("open <path>: not a regular file" for a FIFO, device or socket, "Is a directory" for a
// folder), "open: the path holds a NUL character", "read <path>: larger than the 256 MB a
// picture may have" (limits.FileBytes). The path is quoted as excerpt() does.
Result<FilePtr> openPicture(const std::string& path, const PictureLimits& limits = pictureLimits);

// The whole picture file at `path`, opened as openPicture does; a file that grows past
// limits.FileBytes while it is read is refused with the same text.
Result<std::string> readPicture(const std::string& path,
                                const PictureLimits& limits = pictureLimits);

}  // namespace backend
