/*
 * Runs poppler's command-line tools on a finished PDF and turns their output into positioned
 * words, page text, page counts and pixels, and builds synthetic charts for the tests to draw. All
 * reading goes through one shell helper that records a test failure instead of throwing, so
 * callers carry on with whatever output there was. Key lines are then recovered from the word
 * positions, using the layout's own constants. The chart makers stand apart: they fill the pixels
 * and the thread list from the same palette entries, so the two agree.
 */
#include "readback.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>

#include "colour/colors.hpp"
#include "colour/dmc_full.hpp"
#include "pattern/layout.hpp"

namespace readback {

// Inside single quotes the shell takes every character as it is, so only a quote needs care: close
// the word, add an escaped quote, open it again. it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

// A command that cannot start or ends badly is recorded as a failure but does not stop the caller,
// who gets what was read, possibly nothing.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    std::array<char, 1 << 16> buffer{};
    std::size_t n = 0;
    // Appends by length, not as a C string, because a rendered page's samples may hold zero bytes.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    // pclose waits for the command and returns its wait status, hence the WIFEXITED and
    // WEXITSTATUS checks.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
}

namespace {

std::string unescape(std::string text) {
    // &amp; comes last: undone first, it would turn &amp;lt; into &lt; and then into <, although
    // the text was &lt;.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        // Goes on one past the character just put in, so a restored & is not taken for the start
        // of another entity.
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    }
    return text;
}

}  // namespace

std::vector<Page> words(const std::string& pdf) {
    const std::string xml = run("pdftotext -bbox-layout " + quoted(pdf) + " -");
    // Lines of the form <page width="W" height="H"> and <word xMin="…" …>text</word>.
    const auto attribute = [](const std::string& line, const char* name) {
        // An attribute the line lacks reads as 0; strtod stops by itself at the closing quote.
        const std::string key = std::string(name) + "=\"";
        const auto at = line.find(key);
        return at == std::string::npos ? 0.0 : std::strtod(line.c_str() + at + key.size(), nullptr);
    };
    std::vector<Page> pages;
    std::size_t start = 0;
    while (start < xml.size()) {
        std::size_t end = xml.find('\n', start);
        if (end == std::string::npos)
            end = xml.size();
        const std::string line = xml.substr(start, end - start);
        start = end + 1;
        // Words go to the page opened last; a word before any page is dropped.
        if (line.find("<page ") != std::string::npos) {
            pages.push_back({attribute(line, "width"), attribute(line, "height"), {}});
        } else if (const auto open = line.find("<word ");
                   open != std::string::npos && !pages.empty()) {
            const auto textStart = line.find('>', open) + 1;
            const auto textEnd = line.rfind("</word>");
            pages.back().Words.push_back({attribute(line, "xMin"), attribute(line, "yMin"),
                                          attribute(line, "xMax"), attribute(line, "yMax"),
                                          unescape(line.substr(textStart, textEnd - textStart))});
        }
    }
    return pages;
}

std::string pageText(const std::string& pdf, int number) {
    const std::string n = std::to_string(number);
    return run("pdftotext -f " + n + " -l " + n + " " + quoted(pdf) + " -");
}

int pageCount(const std::string& pdf) {
    const std::string info = run("pdfinfo " + quoted(pdf));
    std::smatch m;
    static const std::regex pagesRe(R"(Pages:\s+(\d+))");
    // -1 marks output without a page count, which no real document can match.
    return std::regex_search(info, m, pagesRe) ? std::stoi(m[1]) : -1;
}

std::vector<std::uint8_t> render(const std::string& pdf, int number, int dpi, int& width,
                                 int& height) {
    const std::string n = std::to_string(number);
    const std::string ppm =
        run("pdftoppm -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " " + quoted(pdf));
    // "P6 <width> <height> 255", one blank, then the samples.
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> width >> height >> maxValue;
    // tellg stands on the blank after the maximum value, and the samples start one further. For
    // "P6\n100 200\n255\n" it gives 14, so they start at 15.
    const auto at = static_cast<std::size_t>(header.tellg()) + 1;
    if (ppm.size() < at + static_cast<std::size_t>(width) * height * 3) {
        ADD_FAILURE() << "short render of page " << number;
        return {};
    }
    return std::vector<std::uint8_t>(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end());
}

std::vector<KeyLine> keyLines(const std::vector<Page>& pages) {
    using pattern::pageMargin;
    using pattern::pointsPerMm;
    std::vector<KeyLine> lines;
    for (const Page& page : pages) {
        // A key line: "DMC" at the brand column and its code at the code column, each a word
        // of its own (a colour the chart does not list has no brand), its symbol left of the
        // swatch and the two numbers at the right, all around the same middle.
        const double brandX = pageMargin + 27 * pointsPerMm;
        const double codeX = pageMargin + 37 * pointsPerMm;
        for (const Word& code : page.Words) {
            // The search starts from the code, so a line without a brand is still found and leaves
            // Brand empty.
            if (std::abs(code.XMin - codeX) > 1.0)
                continue;
            KeyLine line;
            line.Code = code.Text;
            const Word* symbol = nullptr;
            std::vector<const Word*> right;
            for (const Word& w : page.Words) {
                if (std::abs(w.y() - code.y()) > 4.5)
                    continue;
                if (std::abs(w.XMin - brandX) < 1.0)
                    line.Brand = w.Text;
                if (w.XMax < pageMargin + 11 * pointsPerMm)
                    symbol = &w;
                if (w.XMin > page.Width - pageMargin - 40 * pointsPerMm)
                    right.push_back(&w);
            }
            // Other text at the code column is passed over here unless its line also has a symbol
            // and exactly two words at the right.
            if (symbol == nullptr || right.size() != 2)
                continue;
            // Position decides which number is which, not the order of the words in the output:
            // stitches left, skeins right.
            if (right[0]->XMin > right[1]->XMin)
                std::swap(right[0], right[1]);
            line.Symbol = symbol->Text;
            line.Stitches = std::stoll(right[0]->Text);
            line.Skeins = std::stoll(right[1]->Text);
            lines.push_back(line);
        }
    }
    return lines;
}

backend::ProcessedImage generatedChart(std::int64_t width, std::int64_t height, int threads) {
    backend::ProcessedImage chart;
    chart.Width = width;
    chart.Height = height;
    for (std::int64_t r = 0; r < height; ++r) {
        std::vector<std::string> row;
        for (std::int64_t c = 0; c < width; ++c) {
            // Bands of uneven width, so threads get different counts and runs of equal squares.
            const auto k = static_cast<std::size_t>((c / 3 + r / 2 + (r * c) % 5) % threads);
            // With 7 threads, row 4 and column 7 give 2 + 2 + 3 = 7, so k wraps to 0. `threads`
            // must be at least 1 and at most the palette's size.
            row.emplace_back(backend::dmcPalette[k].Hex);
        }
        chart.Pixels.push_back(std::move(row));
    }
    for (int k = 0; k < threads; ++k)
        chart.DMCList.push_back(backend::dmcPalette[static_cast<std::size_t>(k)]);
    return chart;
}

backend::ProcessedImage closeThreadsChart(std::int64_t width, std::int64_t height, int threads) {
    backend::ProcessedImage chart;
    chart.Width = width;
    chart.Height = height;
    for (std::int64_t r = 0; r < height; ++r) {
        std::vector<std::string> row;
        for (std::int64_t c = 0; c < width; ++c) {
            // A diagonal ramp two squares a step with a ripple: each thread meets the threads a
            // step or two either side of it, across, down and diagonally.
            const auto k = static_cast<std::size_t>(((c + r) / 2 + (r * 7 + c * 3) % 3) % threads);
            // Row 1, column 4 gives 5 / 2 = 2 plus 19 % 3 = 1, so thread 3. The index wraps at
            // `threads`, which may not exceed the full palette's size.
            row.emplace_back(backend::dmcFullPalette[k].Hex);
        }
        chart.Pixels.push_back(std::move(row));
    }
    for (int k = 0; k < threads; ++k)
        chart.DMCList.push_back(backend::dmcFullPalette[static_cast<std::size_t>(k)]);
    return chart;
}

}  // namespace readback
