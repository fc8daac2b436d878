#pragma once
// Small helpers around the system's file calls: the texts of their errors and an owner for FILE*.

#include <cstdio>
#include <string>

#include "core/error.hpp"
#include "core/handle.hpp"

namespace backend {

// The system's reason for errno value `err`, e.g. "No such file or directory". Thread-safe.
std::string systemReason(int err);

// "<operation> <path>: <reason>", the form every file error of the engine takes; the path is
// quoted as excerpt() does.
std::string fileError(const char* operation, const std::string& path, int err);

// The kind of failure errno value `err` stands for.
ErrorCode errorCodeOf(int err);

// fileError as an error, with the code of `err`.
inline std::unexpected<Error> failFile(const char* operation, const std::string& path, int err) {
    return fail(fileError(operation, path, err), errorCodeOf(err));
}

// A file opened for reading: an error while closing it changes nothing.
inline void closeReadFile(std::FILE* file) {
    std::fclose(file);
}
using FilePtr = HandlePtr<std::FILE, closeReadFile>;

}  // namespace backend
