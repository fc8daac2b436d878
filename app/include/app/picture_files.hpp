#pragma once
// Reading a picture file for the page: the whole PNG or JPEG file, read as every picture is
// opened (backend::readPicture: regular files only, at once, within the size a picture may
// have), and its data URL. Keeps no state; any thread.

#include <string>
#include <string_view>

#include "core/error.hpp"

// The bytes of the PNG or JPEG file at `path`, told by its first bytes (backend::pictureType).
// Errors: readPicture's ("open <path>: not a regular file", "read <path>: larger than the 256 MB
// a picture may have", ...), then "not a PNG or JPEG picture".
backend::Result<std::string> readPictureFile(const std::string& path);

// "image/png" when the extension after the last "/" is ".png" in any case, "image/jpeg" else.
std::string imageMediaType(const std::string& path);

// RFC 4648 base64, standard alphabet, padded, no line breaks.
std::string base64Encode(const std::string& bytes);

// Appends the base64 form of `bytes` to `out`.
void appendBase64(std::string& out, std::string_view bytes);
