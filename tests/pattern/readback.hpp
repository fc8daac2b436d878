#pragma once
// Reading a written pattern back the way a viewer does, with poppler's command-line tools, and
// the charts the pattern tests draw. For tests only.

#include <cstdint>
#include <string>
#include <vector>

#include "export/text_chart.hpp"

namespace readback {

// Standard output of a shell command; fails the test when it does not exit with 0.
std::string run(const std::string& command);

// `text` quoted as one shell word.
std::string quoted(const std::string& text);

struct Word {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
    double x() const { return (XMin + XMax) / 2; }
    double y() const { return (YMin + YMax) / 2; }
};

struct Page {
    double Width = 0, Height = 0;
    std::vector<Word> Words;
};

// Every page's words with their boxes in points from the top-left (pdftotext -bbox-layout).
std::vector<Page> words(const std::string& pdf);

// Page `number`'s text (1-based, pdftotext).
std::string pageText(const std::string& pdf, int number);

// "Pages:" of pdfinfo.
int pageCount(const std::string& pdf);

// Page `number` rendered at `dpi` as RGB samples (pdftoppm), width and height set.
std::vector<std::uint8_t> render(const std::string& pdf, int number, int dpi, int& width,
                                 int& height);

// The lines of the thread key: symbol, code, stitches and skeins, found on `pages` by the
// positions of its columns.
struct KeyLine {
    std::string Symbol, Brand, Code;
    std::int64_t Stitches = 0, Skeins = 0;
};
std::vector<KeyLine> keyLines(const std::vector<Page>& pages);

// A `width` x `height` chart using the first `threads` palette colours in a pattern that gives
// every one of them stitches and neighbours of other colours.
backend::ProcessedImage generatedChart(std::int64_t width, std::int64_t height, int threads);

// A chart of `threads` neighbouring threads of the full range (shades of a few hues, in
// catalogue order), each touching the threads nearest to it: the chart most likely to put
// look-alike symbols side by side.
backend::ProcessedImage closeThreadsChart(std::int64_t width, std::int64_t height, int threads);

}  // namespace readback
