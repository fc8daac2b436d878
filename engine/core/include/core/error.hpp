#pragma once
// Errors of the chart engine are values: a result or an error carrying the exact text that the
// stitcher's page receives, never both and never an exception.

#include <expected>
#include <string>

namespace backend {

struct Error {
    std::string Message;
};

template <class T>
using Result = std::expected<T, Error>;

// Success for operations that return nothing but may fail.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error{std::move(message)});
}

}  // namespace backend
