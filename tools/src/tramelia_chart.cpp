// tramelia-chart: the chart engine on the command line, for batch work and for measuring.
//
//   tramelia-chart convert [--width N] [--colors N] PHOTO          the chart's JSON on stdout
//   tramelia-chart export [--width N] [--colors N] [--cell N] PHOTO OUT.jpg
//   tramelia-chart pattern [--width N] [--colors N] [--paper a4|a3|letter] [--bw] [--lang pt|en]
//                          PHOTO OUT.pdf
//   tramelia-chart chart [--width N] [--colors N] PHOTO OUT.oxs      the chart file
//   every command also takes: [--threads basic|full] [--match rgb|perceptual] [--cleanup], and
//   a chart file (.oxs) in place of the photo (without the options that make a chart)
//
// Exit status: 0 done, 1 the engine refused (its message on stderr), 2 the command line is wrong.
//
// The PDF needs cairo, Pango and the libraries under them, which take longer to load than a
// small chart takes to make; `pattern` is therefore handed, once its command line is read, to
// the pattern writer, a program of its own, so that convert and export start at once.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart_command.hpp"

namespace {

// The real path of `path` ("" when the system cannot say), links resolved.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        return "";
    }
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// The folder this program was started from (its real path, ending in "/"), or "" when the
// system cannot say. Never the working folder or PATH: they are the caller's, not ours.
std::string ownFolder() {
    const std::string self = realPath("/proc/self/exe");
    return self.empty() ? "" : self.substr(0, self.rfind('/') + 1);
}

// Why no one but the system and this user could have put another program at `path`: the file and
// every folder above it must belong to root or to us and be writable by no one else (a folder
// with the sticky bit, as /tmp, lets others add names but not replace ours). An empty text when
// it may be run.
std::string whyUntrusted(const std::string& path) {
    std::string place = path;
    for (;;) {
        struct stat info {};
        if (::lstat(place.c_str(), &info) != 0) {
            return place + ": " + std::strerror(errno);
        }
        if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
            return place + " belongs to another user";
        }
        const bool sharedFolder = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !sharedFolder) {
            return place + " may be changed by others";
        }
        if (place == "/") {
            return "";
        }
        const auto slash = place.rfind('/');
        place = slash == 0 ? "/" : place.substr(0, slash);
    }
}

// The writer is where this program's own layout puts it, and nowhere else: beside this program
// in the build tree, in the package's libexec folder once installed.
int runPatternWriter(const chartCommand&, char** argv) {
    const std::string folder = ownFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "tramelia-chart: cannot tell where this program is installed\n");
        return 1;
    }
    const std::string buildFolder = realPath(TRAMELIA_BUILD_FOLDER);
    const bool built = !buildFolder.empty() && folder == buildFolder + "/";
    const std::string writer = realPath(
        folder + (built ? TRAMELIA_PATTERN_WRITER_BUILT : TRAMELIA_PATTERN_WRITER_INSTALLED));
    if (writer.empty() || ::access(writer.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "tramelia-chart: the pattern writer is not installed beside %s\n",
                     folder.c_str());
        return 1;
    }
    if (const std::string why = whyUntrusted(writer); !why.empty()) {
        std::fprintf(stderr, "tramelia-chart: the pattern writer %s is not run: %s\n",
                     writer.c_str(), why.c_str());
        return 1;
    }
    std::fflush(nullptr);
    ::execv(writer.c_str(), argv);
    std::fprintf(stderr, "tramelia-chart: cannot start the pattern writer %s: %s\n", writer.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    return runChartCommand(argc, argv, runPatternWriter);
}
