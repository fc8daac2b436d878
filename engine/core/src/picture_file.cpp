/*
 * Opens or reads a picture through the general input-file functions, giving them the byte limit
 * and the too-large message that apply to pictures.
 */
#include "core/picture_file.hpp"

#include "core/input_file.hpp"

namespace backend {

namespace {

InputKind pictureKind(const PictureLimits& limits) {
    // The shift drops any fraction, so a limit of 1,572,864 bytes is shown as 1 MB; capturing the
    // number by value keeps the message independent of the lifetime of `limits`.
    return {limits.FileBytes, [megabytes = limits.FileBytes >> 20](const std::string& shown) {
                return "read " + shown + ": larger than the " + std::to_string(megabytes) +
                       " MB a picture may have";
            }};
}

}  // namespace

Result<FilePtr> openPicture(const std::string& path, const PictureLimits& limits) {
    return openInputFile(path, pictureKind(limits));
}

Result<std::string> readPicture(const std::string& path, const PictureLimits& limits) {
    return readInputFile(path, pictureKind(limits));
}

}  // namespace backend
