/*
 * Sends a path or a document to the engine function that reads, makes or writes it, and passes the
 * result back as it came. The path's ending alone decides between reading a chart file and
 * charting a photo. A title becomes a file name in a fixed order: ending off, characters replaced,
 * length cut, then the test for blank.
 */
#include "charts/chart_files.hpp"

#include <algorithm>

#include "chart/document.hpp"
#include "export/export.hpp"
#include "export/oxs.hpp"

namespace charts {

namespace {

std::string lowercase(std::string text) {
    // std::tolower is undefined for negative values, which a byte beyond ASCII can be in a plain
    // char; hence unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first, or the subtraction would wrap.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool isChartFile(const std::string& path) {
    return endsWith(lowercase(path), ".oxs");
}

backend::Result<backend::ChartDocument> chartOf(const std::string& path, std::int64_t width,
                                                std::int64_t colorLimit,
                                                const backend::ChartOptions& options) {
    if (isChartFile(path)) {
        return backend::ReadOXS(path);
    }
    return backend::MakeChart(path, width, colorLimit, options);
}

backend::Status saveChartFile(const std::string& path, const backend::ChartDocument& document) {
    return backend::SaveOXS(path, document);
}

backend::Status saveChartFile(const std::string& path, const backend::CheckedChart& chart) {
    return backend::SaveOXS(path, chart);
}

backend::Status saveChartImage(const std::string& path, const backend::ChartDocument& document,
                               std::int64_t cellSize) {
    return backend::SaveChartJPG(path, document, backend::printableCellSize(cellSize));
}

std::string fileNameFor(const std::string& title, const std::string& extension,
                        const std::string& fallback) {
    std::string name = title;
    // Only one ending goes: "rose.jpg.png" becomes "rose.jpg".
    for (const char* picture : {".png", ".jpg", ".jpeg", ".oxs"}) {
        if (endsWith(lowercase(name), picture)) {
            name.resize(name.size() - std::string(picture).size());
            break;
        }
    }
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '_';
        }
    }
    if (!name.empty() && name[0] == '.') {
        name[0] = '_';
    }
    if (name.size() > 100) {
        // Cut at a character's start, so a name in any script stays valid UTF-8.
        std::size_t cut = 100;
        // name[cut] is the first byte dropped: a three-byte character at bytes 99 to 101 moves the
        // cut to 99.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    // Also true for an empty name, which the title ".png" leaves; fallback is returned without the
    // extension.
    const bool blank = std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
    return blank ? fallback : name + extension;
}

}  // namespace charts
