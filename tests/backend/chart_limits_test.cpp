// Every chart file Tramelia writes it reads back, and what it could not read back is never
// written: the texts a chart carries, the chart limits at and past each of them, and the one
// opener every chart file goes through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "chart/document.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "core/excerpt.hpp"
#include "export/oxs.hpp"
#include "pictures.hpp"

namespace {

using backend::ChartDocument;
using backend::noStitch;
namespace fs = std::filesystem;

// Every text goes through both entry points: chartTextFault gives the bare fault, and
// checkChartText turns the same fault into an error that starts with "chart: " and the field's
// name. The exact wording is compared, so a message changed in either place has to be changed here
// too.
TEST(ChartText, ControlCharactersAndNonCharactersAreNamed) {
    // The texts are raw bytes that can be decoded by hand: C2 85 carries the bits 00010 and
    // 000101, which together are U+0085. One fault is named per text, the first, as 0B 0C shows by
    // reporting U+000B alone. The text with a NUL spells out its length of 3, because a plain
    // literal would end at the zero byte and leave just "a".
    const std::pair<std::string, std::string> faults[] = {
        {std::string("a\0b", 3), "holds a NUL character"},
        {"a\x1b[2J", "holds the control character U+001B"},
        {"\x07", "holds the control character U+0007"},
        {"\x0b\x0c", "holds the control character U+000B"},
        {"\x7f", "holds the control character U+007F"},
        {"next\xc2\x85line", "holds the control character U+0085"},
        {"\xc2\x9f", "holds the control character U+009F"},
        {"\xef\xbf\xbe", "holds U+FFFE, which is not a character"},
        {"\xef\xbf\xbf", "holds U+FFFF, which is not a character"},
        {"\xef\xb7\x90", "holds U+FDD0, which is not a character"},
        {"\xef\xb7\xaf", "holds U+FDEF, which is not a character"},
        {"\xf0\x9f\xbf\xbf", "holds U+1FFFF, which is not a character"},
        {"\xf4\x8f\xbf\xbe", "holds U+10FFFE, which is not a character"},
        {"Ma\xe7\xe3", "is not valid UTF-8"},
        {"\xc0\xaf", "is not valid UTF-8"},          // an overlong "/"
        {"\xed\xa0\x80", "is not valid UTF-8"},      // a surrogate
        {"\xf4\x90\x80\x80", "is not valid UTF-8"},  // past U+10FFFF
        {"\xe2\x82", "is not valid UTF-8"},          // cut short
        {std::string(4097, 'a'), "is longer than 4096 bytes"},
    };
    for (const auto& [text, fault] : faults) {
        // A text wrongly accepted gives an empty optional; value_or turns that into "nothing", so
        // the failure reads as a plain mismatch of two strings.
        EXPECT_EQ(backend::chartTextFault(text).value_or("nothing"), fault) << text;
        EXPECT_EQ(backend::checkChartText("Palette[2].Name", text).error().Message,
                  "chart: Palette[2].Name " + fault);
    }
    // These texts sit just outside the refused ranges and pin their edges. U+FFFD comes before
    // U+FFFE, U+FDCF and U+FDF0 enclose the refused U+FDD0 to U+FDEF, and U+00A0 follows the last
    // control character, U+009F. Tab, line feed and carriage return are the control characters let
    // through, an empty text is fine, and the length limit includes 4096 itself.
    for (const std::string& fine : std::vector<std::string>{
             "", "Rosa\tde\nMaio\r", "Jardim de inverno 🌸", "\xef\xbf\xbd", "\xef\xb7\x8f",
             "\xef\xb7\xb0", "\xc2\xa0", "\xe2\x80\xae", std::string(4096, 'a')}) {
        EXPECT_EQ(backend::chartTextFault(fine), std::nullopt) << fine;
    }
}

// A file name may be any run of bytes, so nameAsText puts U+FFFD (EF BF BD) wherever a chart text
// could not hold what stands there, and leaves the rest as it is.
TEST(ChartText, NamesFromTheSystemBecomeText) {
    // What is replaced depends on what could be decoded. The two stray bytes E7 E3 give two
    // replacement characters, while EF BF BE decodes as one character, U+FFFE, and gives one. The
    // tab stays because a chart text may hold it. In the last row the expected literal is split
    // before "b", since "\xbdb" would be read as one longer hex escape.
    const std::pair<std::string, std::string> names[] = {
        {"garden.png", "garden.png"},
        {"jardim \xf0\x9f\x8c\xb8.png", "jardim \xf0\x9f\x8c\xb8.png"},
        {"ga\xffrden.png", "ga\xef\xbf\xbdrden.png"},
        {"Ma\xe7\xe3.png", "Ma\xef\xbf\xbd\xef\xbf\xbd.png"},
        {"a\x1b[1mb.png", "a\xef\xbf\xbd[1mb.png"},
        {"tab\there.png", "tab\there.png"},
        {"\xef\xbf\xbe.png", "\xef\xbf\xbd.png"},
        {std::string("a\0b", 3),
         "a\xef\xbf\xbd"
         "b"},
    };
    for (const auto& [name, text] : names) {
        EXPECT_EQ(backend::nameAsText(name), text) << name;
        // This ties the two functions together: whatever nameAsText returns for these names has to
        // pass the check that refuses a chart's texts, or a photo's name could make its chart
        // impossible to save.
        EXPECT_EQ(backend::chartTextFault(backend::nameAsText(name)), std::nullopt);
    }
}

// A small whole chart of `width` × `height`, every square stitched with one of two threads.
ChartDocument chartOf(std::int64_t width, std::int64_t height) {
    ChartDocument chart;
    chart.Width = width;
    chart.Height = height;
    // The second name holds an ampersand, quotes and angle brackets, so each chart built here and
    // read back also proves that the writer escapes them and the reader restores them.
    chart.Palette = {{{"DMC", "310", "Black", 0, 0, 0}, std::nullopt},
                     {{"Anchor", "403", "Black & \"Jet\" <dark>", 10, 11, 12}, std::nullopt}};
    chart.Cells.resize(static_cast<std::size_t>(width * height));
    // Cells run row by row, and each holds an index into the palette. Taking i % 2 keeps both
    // entries in use as soon as the chart has two squares, and each index below the palette's size
    // of two.
    for (std::size_t i = 0; i < chart.Cells.size(); ++i) {
        chart.Cells[i] = static_cast<std::int32_t>(i % 2);
    }
    chart.Title = "Rosa";
    chart.Origin = {"rosa.png", width, 24, {}};
    return chart;
}

// `count` kept <commentbox> elements of about `bytes` bytes each.
backend::KeptSection comments(std::int64_t count, std::size_t bytes = 20) {
    // The section states its element count separately from its XML text, so `count` here and the
    // number of elements appended below have to stay equal.
    backend::KeptSection section{"commentboxes", count, ""};
    // The markup around the n's takes 28 bytes, so `bytes` is met only roughly: 1100 gives 1070
    // n's and 1098 bytes, while the default of 20 falls to a single n and gives 29 bytes. The test
    // for 30 also keeps the unsigned subtraction from wrapping round to a huge length.
    const std::string one =
        "<commentbox x1=\"0\" text=\"" + std::string(bytes > 30 ? bytes - 30 : 1, 'n') + "\"/>";
    section.XML.reserve(one.size() * static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        section.XML += one;
    }
    return section;
}

// One row of the limits test. Change receives a fresh chart of 4 × 3 and may edit it or replace it
// whole; What labels the row in a failure.
struct limitCase {
    std::string What;
    std::function<void(ChartDocument&)> Change;
    std::string Refusal;  // "" for a chart at its limit, written and read back
};

// Most rows come in pairs, one at a limit and one just past it, so a limit moved by one in either
// direction fails. Positions in the messages follow from the 4 × 3 start chart: cell 5 is x 5 % 4
// = 1 and y 5 / 4 = 1, and thread 2 is the first index past a palette of two. Rows for bad
// characters in each text field are generated after the table.
std::vector<limitCase> limitCases() {
    const std::string nel = "\xc2\x85";
    std::vector<limitCase> cases = {
        {"a whole chart of 1000 × 1000", [](ChartDocument& c) { c = chartOf(1000, 1000); }, ""},
        {"1001 wide", [](ChartDocument& c) { c = chartOf(1001, 1); },
         "chart: a chart is at most 1000 × 1000 stitches, not 1001 × 1"},
        {"1001 tall", [](ChartDocument& c) { c = chartOf(3, 1001); },
         "chart: a chart is at most 1000 × 1000 stitches, not 3 × 1001"},
        {"empty", [](ChartDocument& c) { c = ChartDocument{}; }, "chart: the chart is empty"},
        {"cells of another size", [](ChartDocument& c) { c.Cells.pop_back(); },
         "chart: the chart's cells do not match its size"},
        {"a stitch naming no thread", [](ChartDocument& c) { c.Cells[5] = 2; },
         "chart: the stitch at x 1, y 1 names no thread of the palette"},
        {"1000 entries",
         [](ChartDocument& c) {
             c.Palette.resize(1000, c.Palette[0]);
             // With a code of its own, each entry can be told from its neighbours, so the
             // comparison after reading would notice entries merged or swapped. The cells still
             // use entries 0 and 1 alone, which means the 998 others have to survive the round
             // trip unused.
             for (std::size_t i = 0; i < c.Palette.size(); ++i) {
                 c.Palette[i].Floss.Code = std::to_string(i);
             }
         },
         ""},
        {"1001 entries", [](ChartDocument& c) { c.Palette.resize(1001, c.Palette[0]); },
         "chart: a chart has at most 1000 palette entries, not 1001"},
        {"texts of 4096 bytes",
         [](ChartDocument& c) {
             c.Title = std::string(4096, 't');
             c.Designer = std::string(4096, 'd');
             // The limit counts the text itself, not its escaped form. Each of these 4096
             // ampersands takes five bytes as "&amp;", so about 20 KB of markup still belongs to a
             // name of legal length.
             c.Palette[1].Floss.Name = std::string(4096, '&');
         },
         ""},
        {"a title of 4097 bytes", [](ChartDocument& c) { c.Title = std::string(4097, 't'); },
         "chart: Title is longer than 4096 bytes"},
        {"colour limits at either end", [](ChartDocument& c) { c.Origin.ColorLimit = -1000000; },
         ""},
        {"a colour limit past the end", [](ChartDocument& c) { c.Origin.ColorLimit = 1000001; },
         "chart: Origin.ColorLimit must be from -1000000 to 1000000, not 1000001"},
        {"a width made past the end", [](ChartDocument& c) { c.Origin.Width = 1001; },
         "chart: Origin.Width must be from 0 to 1000, not 1001"},
        {"a photo's name that is not text",
         [](ChartDocument& c) { c.Origin.Photo = "/fotos/ga\xff\x1brden.png"; }, ""},
        {"a photo's path without a file name", [](ChartDocument& c) { c.Origin.Photo = "/fotos/"; },
         "chart: Origin.Photo has no file name"},
        {"a photo's name too long once text",
         [](ChartDocument& c) { c.Origin.Photo = "/fotos/" + std::string(1400, '\xff'); },
         "chart: Origin.Photo's file name is longer than 4096 bytes"},
        {"a million elements besides the full stitches",
         [](ChartDocument& c) {
             // The chart's 100 full stitches do not count towards the million, so exactly
             // 1,000,000 kept elements beside them are still accepted. At 29 bytes each they take
             // about 29 MB, well under the file limit, so this row tests the count alone.
             c = chartOf(10, 10);
             c.Kept = {comments(1'000'000)};
         },
         ""},
        {"one element more",
         [](ChartDocument& c) {
             c = chartOf(10, 10);
             // Kept elements, lines and part stitches share one total: 999,000 + 500 + 501 =
             // 1,000,001. None of the three comes near the limit alone, so a check of each list by
             // itself would miss this chart.
             c.Kept = {comments(999'000)};
             c.Lines.assign(500, {{0, 0}, {1, 1}, 0, backend::LineKind::Backstitch, {}});
             c.Parts.assign(501, {1, 1, backend::PartShape::HalfForward});  // 1,000,001
         },
         "chart: a chart holds at most 1000000 stitches besides its full crosses and kept "
         "elements, not 1000001"},
        {"a code ending in a blend's mark",
         [](ChartDocument& c) { c.Palette[1].Floss.Code = "403[+]"; },
         "chart: Palette[1].ID ends in a blend's mark \"[+]\""},
        {"a code of two marks", [](ChartDocument& c) { c.Palette[0].Floss.Code = "[+][+]"; },
         "chart: Palette[0].ID ends in a blend's mark \"[+]\""},
        {"a line naming no thread",
         [](ChartDocument& c) {
             // The third value is the line's palette index. The palette has entries 0 and 1, so 2
             // is the first that names no thread.
             c.Lines.assign(1, {{0, 0}, {1, 1}, 2, backend::LineKind::Backstitch, {}});
         },
         "chart: a part stitch, line, knot or bead names no thread of the palette"},
        {"65 kept sections", [](ChartDocument& c) { c.Kept.assign(65, comments(1)); },
         "chart: a chart keeps at most 64 sections, not 65"},
        {"kept sections up to the file's limit",
         [](ChartDocument& c) {
             // Two sections of 30,000 elements at 1098 bytes make 65,880,000 bytes. That fits
             // because a megabyte here is 1,048,576 bytes, which puts the limit of 64 at
             // 67,108,864; counted in plain millions the chart would already be too large.
             c.Kept = {comments(30'000, 1100), comments(30'000, 1100)};
             c.Kept[1].Name = "notes";
         },
         ""},
        {"kept sections past it",
         [](ChartDocument& c) {
             // At 1198 bytes an element, the 60,000 elements take 71,880,000 bytes, or about 68.55
             // MB of 1,048,576 bytes each, which the refusal gives as "at least 68.5 MB".
             c.Kept = {comments(30'000, 1200), comments(30'000, 1200)};
             c.Kept[1].Name = "notes";
         },
         "chart: the chart file would take at least 68.5 MB, more than the 64 MB a chart file "
         "may have"},
    };
    // A control character or a non-character in every field the file carries.
    const std::pair<const char*, std::function<std::string&(ChartDocument&)>> fields[] = {
        {"Title", [](ChartDocument& c) -> std::string& { return c.Title; }},
        {"Designer", [](ChartDocument& c) -> std::string& { return c.Designer; }},
        {"Copyright", [](ChartDocument& c) -> std::string& { return c.Copyright; }},
        {"Palette[1].Brand",
         [](ChartDocument& c) -> std::string& { return c.Palette[1].Floss.Brand; }},
        {"Palette[1].ID", [](ChartDocument& c) -> std::string& { return c.Palette[1].Floss.Code; }},
        {"Palette[1].Name",
         [](ChartDocument& c) -> std::string& { return c.Palette[1].Floss.Name; }},
        {"Palette[0].Blend.Name",
         [](ChartDocument& c) -> std::string& {
             // The start palette has no blends, so one has to be created before its name can be
             // handed out. Every call sets it anew, and the reference returned points into this
             // chart's own palette entry.
             c.Palette[0].Blend = backend::Thread{"DMC", "3865", "Winter White", 249, 247, 241};
             return c.Palette[0].Blend->Name;
         }},
    };
    // Each field gives three rows, whose bad character is appended to what the field already
    // holds. The lambdas copy `text` and `nel` because the rows are returned and run after
    // `fields` and `nel` are gone; captured references would dangle.
    for (const auto& [field, text] : fields) {
        cases.push_back({std::string(field) + " with an escape",
                         [text](ChartDocument& c) { text(c) += "\x1b"; },
                         std::string("chart: ") + field + " holds the control character U+001B"});
        cases.push_back(
            {std::string(field) + " with U+FFFF",
             [text](ChartDocument& c) { text(c) += "\xef\xbf\xbf"; },
             std::string("chart: ") + field + " holds U+FFFF, which is not a character"});
        cases.push_back({std::string(field) + " with NEL",
                         [text, nel](ChartDocument& c) { text(c) += nel; },
                         std::string("chart: ") + field + " holds the control character U+0085"});
    }
    return cases;
}

// An independent XML reader gives its verdict through its exit status, so a mistake shared by the
// chart's own writer and reader would still show. If xmllint is not installed the shell returns a
// nonzero status, and the expectation fails just as it would for a bad file.
bool xmllintReads(const std::string& path) {
    const std::string command = "xmllint --noout --stream '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Each row runs one of two paths. A refused chart must leave no file behind and get the same
// message from checkChartFile, which is given the chart without a path. An accepted chart must
// come back equal from ReadOXS. A failed ASSERT ends the whole test, so later rows are then not
// run.
TEST(ChartLimits, WhatIsWrittenIsReadBackAndWhatCouldNotBeIsNeverWritten) {
    testpics::TempDir dir;
    for (const auto& c : limitCases()) {
        SCOPED_TRACE(c.What);
        ChartDocument chart = chartOf(4, 3);
        c.Change(chart);
        const std::string path = dir.file("chart.oxs");
        std::error_code ignored;
        // All rows share one path. Without this removal, the file of an earlier accepted row would
        // still be there when a refused row checks that nothing was written.
        fs::remove(path, ignored);
        const auto saved = backend::SaveOXS(path, chart, {});
        if (!c.Refusal.empty()) {
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error().Message, c.Refusal);
            EXPECT_FALSE(fs::exists(path));
            EXPECT_EQ(backend::checkChartFile(chart).error().Message, c.Refusal);
            continue;
        }
        ASSERT_TRUE(saved) << saved.error().Message;
        const auto size = static_cast<std::int64_t>(fs::file_size(path));
        // What the limits count of the file is in it, and most of it in a large one.
        EXPECT_GE(size, backend::chartFileBytesAtLeast(chart));
        // The estimate has to be a lower bound, or a chart whose file would fit could be refused.
        // It also has to be close, or an oversized file could be written that the reader then
        // turns away. Above 1 MiB the file may exceed it by a quarter at most: an estimate of
        // 40,000,000 bytes allows 50,000,000. Small files are exempt, as what the estimate leaves
        // out weighs more in them.
        if (size > (1 << 20)) {
            EXPECT_LE(size, backend::chartFileBytesAtLeast(chart) * 5 / 4);
        }
        const auto read = backend::ReadOXS(path);
        ASSERT_TRUE(read) << read.error().Message;
        ChartDocument expected = chart;
        // The photo is the one field expected to change: its directory is dropped and its name
        // made text. The length limit applies to that converted name, which is why 1400 bytes of
        // FF are refused: at three bytes each they become 4200, past 4096.
        expected.Origin.Photo =
            backend::nameAsText(fs::path(chart.Origin.Photo).filename().string());
        // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would try to print both
        // charts, whose kept sections can run to tens of megabytes.
        EXPECT_TRUE(*read == expected);
        EXPECT_TRUE(xmllintReads(path));
    }
}

// Read and written, the same limits: a file that holds what no chart may is refused on reading.
TEST(ChartLimits, TheReaderRefusesWhatTheWriterWould) {
    // The first two files pass the parser and fail the check of the finished document, so their
    // messages name the document's fields, Title and Designer, instead of the attributes
    // charttitle and author. The number is refused while parsing, so that message gives the line,
    // the element and the attribute.
    const std::pair<std::string, std::string> files[] = {
        {"<chart>\n<properties chartwidth=\"1\" chartheight=\"1\" charttitle=\"a\xc2\x85\"/>\n"
         "</chart>",
         "chart: Title holds the control character U+0085"},
        {"<chart>\n<properties chartwidth=\"1\" chartheight=\"1\" author=\"\xef\xb7\x90\"/>\n"
         "</chart>",
         "chart: Designer holds U+FDD0, which is not a character"},
        {"<chart>\n<properties chartwidth=\"1\" chartheight=\"1\" tramelia_photo=\"a.png\" "
         "tramelia_width=\"1\" tramelia_colors=\"1000001\"/>\n</chart>",
         "chart: line 2: <properties>: tramelia_colors must be a whole number from -1000000 to "
         "1000000, not \"1000001\""},
    };
    // A file of tiny kept elements is stopped at the limit, not read to its end.
    std::string tiny = "<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"/>\n<notes>";
    // At four bytes each, 60,000,000 bytes hold about 15 million elements. That is far past the
    // limit of a million, yet the file stays below 64 MB, so the element count has to be what
    // stops it.
    while (tiny.size() < 60'000'000) {
        tiny += "<b/>";
    }
    const std::pair<std::string, std::string> stopped = {
        tiny + "</notes>\n</chart>",
        "chart: line 3: <b>: a chart holds at most 1000000 stitches besides its full crosses and "
        "kept elements"};
    for (const auto& [file, refusal] : files) {
        const auto read = backend::ParseOXS(file);
        ASSERT_FALSE(read) << refusal;
        EXPECT_EQ(read.error().Message, refusal);
    }
    EXPECT_EQ(backend::ParseOXS(stopped.first).error().Message, stopped.second);
    // The section claims a million elements, which would be allowed, while its XML holds about 15
    // million. checkKeptSection has to look at the text and not rely on the stated count. The
    // substring starts at the first <b/>, leaving out the chart's own opening tags.
    backend::KeptSection section{"notes", 1'000'000, tiny.substr(tiny.find("<b/>"))};
    EXPECT_EQ(backend::checkKeptSection(section).error().Message,
              "chart: the kept <notes> elements are not well-formed XML");
}

// The error of reading a chart file, or "" when it was read; a reading held past 10 s fails the
// test rather than hanging it.
std::string readWithin10s(const std::function<backend::Result<ChartDocument>()>& read) {
    // The async policy is needed: a deferred task would not start until get, so wait_for would
    // report it as not ready at once. Capturing by reference works because this function does not
    // return before the task has finished.
    auto run = std::async(std::launch::async, [&] {
        auto result = read();
        return result ? std::string() : result.error().Message;
    });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "a chart file held its reader";
        // Returning would not help, since the destructor of a future made by std::async waits for
        // its thread. _Exit ends the whole process without running destructors, so no later test
        // runs either.
        std::_Exit(1);  // the stuck thread cannot be joined
    }
    return run.get();
}

// Each bad path here would hang, read without end or take too much memory under a plain open and
// read, so every read goes through readWithin10s.
TEST(ChartLimits, AChartFileIsOpenedAsEveryInputFileIs) {
    testpics::TempDir dir;
    const std::string fifo = dir.file("fifo.oxs");
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
    // none does.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.oxs"));
    // The link has a chart's name but leads to a device that never reaches an end of file, so the
    // opener has to judge the target and not the name.
    fs::create_symlink("/dev/zero", dir.file("zero.oxs"));
    {
        std::FILE* huge = std::fopen(dir.file("huge.oxs").c_str(), "wb");
        ASSERT_NE(huge, nullptr);
        // ftruncate sets the size to one byte past the limit without writing any data, so the
        // refusal can be tested without filling the disk.
        ASSERT_EQ(::ftruncate(::fileno(huge), backend::chartLimits.FileBytes + 1), 0);
        std::fclose(huge);
    }
    const std::string good = dir.file("good.oxs");
    ASSERT_TRUE(backend::SaveOXS(good, chartOf(4, 3), {}));
    // The last path is the good file's name followed by a NUL and ".oxs". A system call would stop
    // at the NUL and open the good file, so the refusal has to come before any open. The length 5
    // counts the NUL and the four characters after it.
    const std::pair<std::string, std::string> rows[] = {
        {fifo, "open " + fifo + ": not a regular file"},
        {dir.file("zero.oxs"), "open " + dir.file("zero.oxs") + ": not a regular file"},
        {dir.file("folder.oxs"), "open " + dir.file("folder.oxs") + ": Is a directory"},
        {dir.file("huge.oxs"), "chart: the file is larger than 64 MB"},
        {good + std::string("\0.oxs", 5), "open: the path holds a NUL character"},
    };
    for (const auto& [path, refusal] : rows) {
        EXPECT_EQ(readWithin10s([&] { return backend::ReadOXS(path); }), refusal) << path;
    }
    // Nothing was held: the next chart file opens, and a photo's opener refuses the FIFO too.
    EXPECT_EQ(readWithin10s([&] { return backend::ReadOXS(good); }), "");
    EXPECT_EQ(readWithin10s([&] { return backend::MakeChart(fifo, 10, 0, {}); }),
              "open " + fifo + ": not a regular file");
}

// A photo named with bytes that are no text, or with an escape character, gives a title that is
// text, a chart file every XML reader opens, and the same chart read back.
TEST(ChartLimits, APhotosNameThatIsNoTextGivesATitleThatIs) {
    testpics::TempDir dir;
    // The byte FF cannot occur in UTF-8 and 1B is the escape character, so the name is wrong in
    // both ways a name can be. The file itself is a valid picture, which leaves the name as the
    // only difficulty.
    const std::string photo = dir.file("ga\xff\x1brden.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);
    const auto chart = backend::MakeChart(photo, 10, 0, {});
    ASSERT_TRUE(chart) << chart.error().Message;
    EXPECT_EQ(chart->Title, "ga\xef\xbf\xbd\xef\xbf\xbdrden.png");
    const std::string path = dir.file("garden.oxs");
    ASSERT_TRUE(backend::SaveOXS(path, *chart, {}));
    EXPECT_TRUE(xmllintReads(path));
    const auto read = backend::ReadOXS(path);
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_EQ(read->Title, chart->Title);
    // The file stores the photo's converted name without its directory, which is the same text the
    // title was made from.
    EXPECT_EQ(read->Origin.Photo, chart->Title);
    EXPECT_EQ(read->Cells, chart->Cells);
}

}  // namespace
