#pragma once
// The first bytes that tell a PNG or a JPEG, the only pictures the program reads. Kept here alone
// so that the decoders, the page's preview, the image request and the shell's content types all
// tell a picture by the same bytes. Pure; any thread.

#include <string_view>

namespace backend {

// The eight bytes every PNG file starts with.
inline constexpr std::string_view pngSignature{"\x89PNG\r\n\x1A\n", 8};
// A JPEG file's start-of-image marker followed by the first byte of its next marker.
inline constexpr std::string_view jpegSignature{"\xFF\xD8\xFF", 3};
// The start-of-image marker alone: enough for the decoder to take the file and let the JPEG
// library say what is wrong with the rest.
inline constexpr std::string_view jpegStart{"\xFF\xD8", 2};

// "image/png" or "image/jpeg" when `head` starts with that type's whole signature; empty else.
inline std::string_view pictureType(std::string_view head) {
    if (head.starts_with(pngSignature))
        return "image/png";
    if (head.starts_with(jpegSignature))
        return "image/jpeg";
    return {};
}

}  // namespace backend
