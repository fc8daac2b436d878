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
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chart_command.hpp"

namespace {

// The folder this program was started from, or "" when the system cannot say.
std::string ownFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return "";
    }
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

// Installed, the writer lives in the package's own libexec folder; in a build, beside this
// program.
int runPatternWriter(const chartCommand&, char** argv) {
    const std::string folder = ownFolder();
    std::string writer;
    for (const char* place : {TRAMELIA_PATTERN_WRITER_INSTALLED, TRAMELIA_PATTERN_WRITER_BUILT}) {
        const std::string candidate = folder + place;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            writer = candidate;
            break;
        }
    }
    if (writer.empty()) {
        std::fprintf(stderr, "tramelia-chart: the pattern writer is not installed beside %s\n",
                     folder.empty() ? "this program" : folder.c_str());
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
