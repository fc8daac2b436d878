#pragma once
// Small helpers around the system's file calls: the texts of their errors and an owner for FILE*.

#include <cstdio>
#include <memory>
#include <string>

namespace backend {

// The system's reason for errno value `err`, e.g. "No such file or directory". Thread-safe.
std::string systemReason(int err);

// "<operation> <path>: <reason>", the form every file error of the engine takes.
std::string fileError(const char* operation, const std::string& path, int err);

struct fileCloser {
    void operator()(std::FILE* file) const noexcept {
        if (file != nullptr) {
            std::fclose(file);  // the file was only read; an error while closing changes nothing
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, fileCloser>;

}  // namespace backend
