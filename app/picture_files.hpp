#pragma once
// Reading a picture file for the page: the whole file, refused at once when it is not a regular
// file or is larger than a picture may be, its type by its first bytes, and its data URL. Keeps no
// state; any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.hpp"

// The largest picture file GetImageBase64 and the image request read: 256 MiB.
inline constexpr std::size_t maxPictureBytes = std::size_t{256} << 20;

// The bytes of the regular file at `path`, of at most maxPictureBytes. Folders, devices, FIFOs and
// sockets are refused without reading or waiting. Errors in the engine's form ("open <path>:
// <reason>", "read <path>: larger than the 256 MB a picture may have").
backend::Result<std::string> readWholeFile(const std::string& path);

// "image/png" or "image/jpeg" from a body's signature; empty for anything else.
std::string pictureType(std::string_view bytes);

// "image/png" when the extension after the last "/" is ".png" in any case, "image/jpeg" else.
std::string imageMediaType(const std::string& path);

// RFC 4648 base64, standard alphabet, padded, no line breaks.
std::string base64Encode(const std::string& bytes);

// Appends the base64 form of `bytes` to `out`.
void appendBase64(std::string& out, std::string_view bytes);
