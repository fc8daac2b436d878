/*
 * Turns the errno of a failed file operation into message text and into an ErrorCode.
 */
#include "core/fileio.hpp"

#include <cerrno>
#include <cstring>

#include "core/excerpt.hpp"

namespace backend {

std::string systemReason(int err) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    // The returned string is a copy, so nothing points into the buffer after the return.
    return text;
}

std::string fileError(const char* operation, const std::string& path, int err) {
    return std::string(operation) + " " + excerpt(path) + ": " + systemReason(err);
}

// Groups related causes: a full disk, a spent quota and an oversized file all give NoSpace.
ErrorCode errorCodeOf(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return ErrorCode::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorCode::NoPermission;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorCode::NoSpace;
        case EBUSY:
        case ETXTBSY:
            return ErrorCode::Busy;
        default:
            return ErrorCode::Failed;
    }
}

}  // namespace backend
