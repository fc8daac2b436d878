#pragma once
// Errors are values, the same type in every layer (engine, pattern, shell, App): a result or an
// error, never both and never an exception. An error carries the exact text the stitcher's page
// receives, unchanged from where it arose, and a code saying what kind of failure it is, so that
// a caller can tell a missing file from a full disk without reading the text.

#include <expected>
#include <string>

namespace backend {

// The page chooses the sentence a stitcher reads from the code, never from the message, which
// may be the system's own words in any language.
enum class ErrorCode {
    Failed,        // no more particular kind
    NotFound,      // no such file or folder
    NoPermission,  // refused by the system's permissions or a read-only file system
    NoSpace,       // the disk or the quota is full
    Busy,          // the file, the device or the program is in use (a dialog open, calls queued)
    NotAPicture,   // neither PNG nor JPEG
    Damaged,       // a PNG or JPEG that ends early or holds what no picture holds
    NotAChart,     // a file that is no chart file Tramelia reads
    TooLarge,      // beyond a limit: a picture's size or cost, a chart's stitches, memory
    Cancelled,     // the window or the program closed before the call ended
    BadArgument,   // a call's arguments, as the page sent them
};

// The code's name as the page knows it: "Failed", "NotFound", ... as written above.
const char* errorCodeName(ErrorCode code);

struct Error {
    std::string Message;
    ErrorCode Code = ErrorCode::Failed;
};

template <class T>
using Result = std::expected<T, Error>;

// Success for operations that return nothing but may fail.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, ErrorCode code = ErrorCode::Failed) {
    return std::unexpected(Error{std::move(message), code});
}

inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

}  // namespace backend
