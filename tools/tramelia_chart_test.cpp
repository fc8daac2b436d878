/*
 * Checks the command-line program from outside: each test runs it as a child process, then looks
 * at its exit status, its two output streams and the files it leaves. Input pictures are drawn
 * into a temporary folder of the test's own, the arguments go through the shell, and the streams
 * come back as strings. Where the result is a chart or a PDF, the expected one comes from calling
 * the engine directly in the test process with the same settings. Runs in one folder share the
 * files that catch their streams, so they must follow one another, not overlap.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "chart/processor.hpp"
#include "export/canvas.hpp"
#include "export/chart_json.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"

namespace {

// What one run left behind. Status stays -1 unless the shell that ran the program exited normally,
// so it can't be mistaken for the tool's own 0, 1 or 2.
struct run {
    int Status = -1;
    std::string Out, Err;
};

// Appends `arg` to a shell command line as one single-quoted word.
void appendQuoted(std::string& command, const std::string& arg) {
    // The quotes are written even around an empty argument, which gives '' and so still reaches
    // the program as a word instead of vanishing.
    command.push_back('\'');
    for (const char c : arg) {
        if (c == '\'') {
            // Between single quotes the shell takes everything literally, a backslash too, so a
            // quote can't be escaped in place: the word is closed, an escaped quote added, and the
            // word opened again. For example, it's becomes 'it'\''s'.
            command.append("'\\''");
        } else {
            command.push_back(c);
        }
    }
    command.push_back('\'');
}

// Runs `program` with `args` and waits for it. The program is a parameter so that a test can run a
// copy placed elsewhere. The child inherits this process's environment, which the locale cases
// below rely on.
run chart(const testpics::TempDir& dir, const std::vector<std::string>& args,
          const std::string& program = TRAMELIA_CHART) {
    std::string command;
    appendQuoted(command, program);
    for (const auto& arg : args) {
        command.push_back(' ');
        appendQuoted(command, arg);
    }
    // The same two names serve each run in `dir`, and the shell's > empties them first. Earlier
    // results stay valid because their text was copied into the returned struct.
    const auto out = dir.file("stdout"), err = dir.file("stderr");
    command.append(" >");
    appendQuoted(command, out);
    command.append(" 2>");
    appendQuoted(command, err);
    const int status = std::system(command.c_str());
    run result;
    // std::system returns a wait status, not the exit code, so it must be unpacked. A program the
    // shell can't find gives 127, which differs from the tool's own statuses.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto o = testpics::readFile(out), e = testpics::readFile(err);
    result.Out.assign(o.begin(), o.end());
    result.Err.assign(e.begin(), e.end());
    return result;
}

// Writes the test picture, 64 × 48 pixels, and returns its path. Calling it again in the same
// folder rewrites the same file with the same content, so it may be used inline in an argument
// list.
std::string photo(const testpics::TempDir& dir) {
    const auto path = dir.file("photo.png");
    testpics::PngSpec pic;
    pic.Width = 64;
    pic.Height = 48;
    pic.Kind = testpics::PngKind::RGB;
    const auto rgb = testpics::asymmetricRGB(64, 48);
    pic.Samples.assign(rgb.begin(), rgb.end());
    testpics::writePNG(path, pic);
    return path;
}

TEST(ChartTool, UsageAndItsErrors) {
    testpics::TempDir dir;
    const auto help = chart(dir, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage:\n  tramelia-chart convert")) << help.Out;
    // `export` without its files is an error by itself, so a status of 0 here shows that --help is
    // answered before the files are counted.
    EXPECT_EQ(chart(dir, {"export", "--help"}).Status, 0);

    // None of the named files exist. A command line that got past the reading would fail on
    // opening them with status 1, so status 2 proves the refusal came earlier. The rows cover
    // wrong file counts, bad or absent values, a value given to a plain flag, and options that
    // belong to another command.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"convert"},
        {"frobnicate", "x.png"},
        {"convert", "a.png", "b.png"},
        {"export", "a.png"},
        {"convert", "--width", "wide", "a.png"},
        {"convert", "--width=8x", "a.png"},
        {"convert", "a.png", "--colors"},
        {"convert", "--cell", "9", "a.png"},
        {"convert", "--bogus", "1", "a.png"},
        {"convert", "--threads", "some", "a.png"},
        {"convert", "--match=lab", "a.png"},
        {"convert", "a.png", "--threads"},
        {"convert", "--cleanup=yes", "a.png"},
        {"pattern", "a.png"},
        {"pattern", "--paper", "a5", "a.png", "b.pdf"},
        {"pattern", "--paper", "a.png", "b.pdf", "--bw"},
        {"pattern", "a.png", "b.pdf", "--paper"},
        {"pattern", "--bw=yes", "a.png", "b.pdf"},
        {"pattern", "--cell", "9", "a.png", "b.pdf"},
        {"export", "--bw", "a.png", "b.jpg"},
        {"convert", "--paper", "a4", "a.png"},
        {"pattern", "--threads", "all", "a.png", "b.pdf"},
        {"pattern", "--lang", "fr", "a.png", "b.pdf"},
        {"export", "--lang", "pt", "a.png", "b.jpg"},
    };
    for (const auto& args : wrong) {
        const auto result = chart(dir, args);
        // The first row is empty, so args[0] may only be read after the check.
        EXPECT_EQ(result.Status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(result.Err.starts_with("tramelia-chart: ")) << result.Err;
        // The usage goes to stderr when it accompanies an error; stdout stays empty so that a
        // script reading the JSON never receives help text instead.
        EXPECT_TRUE(result.Out.empty());
    }
}

// Command lines that read correctly but that the engine refuses. They give status 1 and the
// message alone, compared in full, so usage text after it would fail the test.
TEST(ChartTool, EngineErrorsExitOne) {
    testpics::TempDir dir;
    const auto missing = dir.file("missing.png");
    const auto notes = dir.file("notes.txt");
    testpics::writeFile(notes, {'h', 'i'});
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // A width of -4 is a valid number for the command line and is refused only by the engine,
    // unlike "wide" above. That row also names a missing file, yet expects the width message: the
    // width is checked before the photo is opened.
    const Case cases[] = {
        {{"convert", missing}, "tramelia-chart: open " + missing + ": No such file or directory\n"},
        {{"convert", notes}, "tramelia-chart: image: unknown format\n"},
        {{"convert", "--width", "-4", missing}, "tramelia-chart: width must not be negative\n"},
        {{"export", photo(dir), dir.file("no/folder/out.jpg")},
         "tramelia-chart: open " + dir.file("no/folder/out.jpg") + ": No such file or directory\n"},
        {{"pattern", missing, dir.file("out.pdf")},
         "tramelia-chart: open " + missing + ": No such file or directory\n"},
        {{"pattern", "--bw", photo(dir), dir.file("no/folder/out.pdf")},
         "tramelia-chart: open " + dir.file("no/folder/out.pdf") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const auto result = chart(dir, c.Args);
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Err, c.Err);
        EXPECT_TRUE(result.Out.empty());
    }
}

TEST(ChartTool, UsageNamesThePatternError) {
    testpics::TempDir dir;
    const auto result = chart(dir, {"pattern", "--paper=legal", "a.png", "b.pdf"});
    EXPECT_EQ(result.Status, 2);
    // Only the start is compared: the rejected word is quoted back, and the usage follows on the
    // next line.
    EXPECT_TRUE(result.Err.starts_with(
        "tramelia-chart: --paper needs a4, a3 or letter, not \"legal\"\nUsage:"))
        << result.Err;
}

// The PDF is written by a program of its own, found beside tramelia-chart (or in the package's
// libexec folder); without it, pattern fails with a reason and writes nothing.
TEST(ChartTool, PatternWithoutItsWriterSaysSo) {
    testpics::TempDir dir;
    // The program looks for the writer from its own real location, so a copy in the temporary
    // folder finds none, even though the build has one.
    const auto alone = dir.file("tramelia-chart");
    testpics::writeFile(alone, testpics::readFile(TRAMELIA_CHART));
    // Writing the bytes doesn't carry over the permission to run, so it is set here.
    ASSERT_EQ(::chmod(alone.c_str(), 0755), 0);
    const auto out = dir.file("out.pdf");
    const auto result = chart(dir, {"pattern", photo(dir), out}, alone);
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(result.Err.starts_with("tramelia-chart: the pattern writer is not installed "))
        << result.Err;
    EXPECT_FALSE(std::filesystem::exists(out));
    // convert and export need no writer.
    EXPECT_EQ(chart(dir, {"convert", "--width", "8", photo(dir)}, alone).Status, 0);
}

// Compares whole PDFs byte for byte, so a paper, style, language or chart option lost on the way
// to the pattern writer shows up as a difference.
TEST(ChartTool, PatternIsTheRenderersPdf) {
    testpics::TempDir dir;
    const auto path = photo(dir);
    const auto out = dir.file("pattern.pdf");
    struct Case {
        std::vector<std::string> Options;
        // What the options should lead to; a row without --width or --colors expects the defaults,
        // 80 and 24.
        std::int64_t Width, Colors;
        pattern::Paper Sheet;
        pattern::Style Look;
        backend::ChartOptions Chart{};
        pattern::Language Lang = pattern::Language::English;
        const char* Messages = "C";  // LC_ALL for the run: without --lang, the window's choice
    };
    // The language rows work as a pair: under pt_BR without --lang the pattern is Portuguese,
    // while under pt_PT with --lang en it is English, so the option wins over the locale.
    const Case cases[] = {
        {{}, 80, 24, pattern::Paper::A4, pattern::Style::Color},
        {{"--width", "30"},
         30,
         24,
         pattern::Paper::A4,
         pattern::Style::Color,
         {},
         pattern::Language::Portuguese,
         "pt_BR.UTF-8"},
        {{"--lang", "en", "--width", "30"},
         30,
         24,
         pattern::Paper::A4,
         pattern::Style::Color,
         {},
         pattern::Language::English,
         "pt_PT.UTF-8"},
        {{"--lang=pt", "--bw", "--width", "30"},
         30,
         24,
         pattern::Paper::A4,
         pattern::Style::BlackWhite,
         {},
         pattern::Language::Portuguese},
        {{"--threads", "full", "--match=perceptual", "--cleanup", "--width", "30"},
         30,
         24,
         pattern::Paper::A4,
         pattern::Style::Color,
         {backend::ThreadRange::Full, backend::Matching::Perceptual, true}},
        {{"--paper", "letter", "--bw", "--width", "30"},
         30,
         24,
         pattern::Paper::Letter,
         pattern::Style::BlackWhite},
        {{"--paper=a3", "--colors=5"}, 80, 5, pattern::Paper::A3, pattern::Style::Color},
    };
    for (const auto& c : cases) {
        auto args = c.Options;
        args.insert(args.begin(), "pattern");
        args.push_back(path);
        args.push_back(out);
        const char* kept = std::getenv("LC_ALL");
        // Copied before setenv, which may invalidate the text getenv pointed to. After that,
        // `kept` only tells whether the variable was set, so that one set to an empty text is not
        // confused with one that was unset.
        const std::string keptValue = kept ? kept : "";
        setenv("LC_ALL", c.Messages, 1);
        const auto result = chart(dir, args);
        // Restored before the assertions, because a failed ASSERT leaves the test at once and
        // would leave the changed locale to the tests after it.
        if (kept)
            setenv("LC_ALL", keptValue.c_str(), 1);
        else
            unsetenv("LC_ALL");
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_TRUE(result.Out.empty());
        // The same bytes as the renderer's own for the same chart, titled with the file's name
        // and dated with the photo's.
        const auto expected = backend::ProcessImageWith(path, c.Width, c.Colors, c.Chart);
        ASSERT_TRUE(expected);
        pattern::PatternOptions options;
        options.Title = "photo.png";
        options.Sheet = c.Sheet;
        options.Look = c.Look;
        options.Lang = c.Lang;
        // A date taken from the clock could differ between the tool's run and this one and break
        // the byte comparison; the photo's date is the same for both.
        options.CreationDate = pattern::photoDate(path);
        const auto direct = dir.file("direct.pdf");
        ASSERT_TRUE(pattern::SavePattern(direct, *expected, options));
        EXPECT_EQ(testpics::readFile(out), testpics::readFile(direct));
    }
}

TEST(ChartTool, ConvertWritesTheEnginesJSON) {
    testpics::TempDir dir;
    const auto path = photo(dir);
    struct Case {
        std::vector<std::string> Options;
        std::int64_t Width, Colors;
    };
    const Case cases[] = {
        {{}, 80, 24},
        {{"--width", "12", "--colors", "3"}, 12, 3},
        {{"--colors=0", "--width=30"}, 30, 0},
    };
    for (const auto& c : cases) {
        auto args = c.Options;
        args.insert(args.begin(), "convert");
        args.push_back(path);
        const auto result = chart(dir, args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        const auto expected = backend::ProcessImage(path, c.Width, c.Colors);
        ASSERT_TRUE(expected);
        // Same grid; the listed colours may come in another order, so compare their count too.
        const auto json = backend::ChartJSON(*expected);
        // Both texts are cut at the position found in the engine's JSON. With a width of 12, for
        // instance, a grid of another size or order differs before that point.
        EXPECT_EQ(result.Out.substr(0, json.find("\"dmcList\"")),
                  json.substr(0, json.find("\"dmcList\"")));
        // The extra byte is the newline that the tool prints after the JSON.
        EXPECT_EQ(result.Out.size(), json.size() + 1);
        EXPECT_EQ(result.Out.back(), '\n');
        EXPECT_TRUE(result.Err.empty());
    }
}

TEST(ChartTool, ChartOptionsReachTheEngine) {
    testpics::TempDir dir;
    const auto path = photo(dir);
    using backend::Matching;
    using backend::ThreadRange;
    struct Case {
        std::vector<std::string> Options;
        backend::ChartOptions Chart;
    };
    // The first row spells out basic and rgb and expects the chart of default options, so naming
    // the defaults changes nothing. The others mix both ways of writing a value and vary the
    // order.
    const Case cases[] = {
        {{"--threads", "basic", "--match", "rgb"}, {}},
        {{"--threads=full", "--match=perceptual"},
         {ThreadRange::Full, Matching::Perceptual, false}},
        {{"--match", "perceptual", "--cleanup"}, {ThreadRange::Basic, Matching::Perceptual, true}},
        {{"--cleanup", "--threads", "full"}, {ThreadRange::Full, Matching::RGB, true}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", "--width", "20", "--colors", "6"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(path);
        const auto result = chart(dir, args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        const auto expected = backend::ProcessImageWith(path, 20, 6, c.Chart);
        ASSERT_TRUE(expected);
        EXPECT_EQ(result.Out, backend::ChartJSON(*expected) + "\n") << c.Options[0];
    }
    const auto saved = dir.file("full.jpg");
    ASSERT_EQ(
        chart(dir, {"export", "--threads", "full", "--match", "perceptual", path, saved}).Status,
        0);
    // A JPEG begins with the byte 0xFF. On an empty file, at(0) throws and the test fails instead
    // of reading past the end.
    EXPECT_EQ(testpics::readFile(saved).at(0), 0xFF);
}

TEST(ChartTool, ExportCellSizes) {
    testpics::TempDir dir;
    const auto path = photo(dir);
    const auto out = dir.file("chart.jpg");
    struct Case {
        std::vector<std::string> Options;
        std::int64_t Width, Cell;
    };
    // A cell of 4 is not refused but drawn at the default 20, whereas 5 and 31 are used as given.
    const Case cases[] = {
        {{}, 80, 20},
        {{"--cell", "4"}, 80, 20},
        {{"--cell", "5", "--width", "16"}, 16, 5},
        {{"--width", "16", "--cell", "31", "--colors", "2"}, 16, 31},
    };
    for (const auto& c : cases) {
        auto args = c.Options;
        args.insert(args.begin(), "export");
        args.push_back(path);
        args.push_back(out);
        const auto result = chart(dir, args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        // Read within the loop, since the next case overwrites the same file.
        const auto picture = testpics::readJPEG(out);
        // The chart keeps the photo's 4:3 shape: 80 wide gives 60 rows and 16 gives 12, both
        // exact. Multiplying first matters, as 48 / 64 alone is 0 in integers.
        const std::int64_t height = c.Width * 48 / 64;
        EXPECT_EQ(picture.Width, backend::canvasExtent(c.Width, c.Cell));
        EXPECT_EQ(picture.Height, backend::canvasExtent(height, c.Cell));
    }
}

}  // namespace

namespace {

TEST(ChartTool, ChartFilesRoundTripAndStandInForThePhoto) {
    testpics::TempDir dir;
    const auto picture = photo(dir);
    const auto made = chart(dir, {"chart", "--width", "24", "--colors", "6", "--threads", "full",
                                  picture, dir.file("a.oxs")});
    ASSERT_EQ(made.Status, 0) << made.Err;
    // Written back, the chart file is the same file.
    ASSERT_EQ(chart(dir, {"chart", dir.file("a.oxs"), dir.file("b.oxs")}).Status, 0);
    EXPECT_EQ(testpics::readFile(dir.file("a.oxs")), testpics::readFile(dir.file("b.oxs")));

    // In place of the photo, the chart file gives what the photo gave with its settings.
    const std::vector<std::string> settings = {"--width", "24",        "--colors",
                                               "6",       "--threads", "full"};
    // Takes the arguments by value and returns the changed copy. With `at` 1 the settings land
    // between the command and its files: {"convert", picture} becomes convert --width 24 --colors
    // 6 --threads full, then the picture. `at` must not exceed the number of arguments.
    const auto withSettings = [&](std::vector<std::string> args, std::size_t at) {
        args.insert(args.begin() + at, settings.begin(), settings.end());
        return args;
    };
    EXPECT_EQ(chart(dir, {"convert", dir.file("a.oxs")}).Out,
              chart(dir, withSettings({"convert", picture}, 1)).Out);
    ASSERT_EQ(chart(dir, {"export", dir.file("a.oxs"), dir.file("a.jpg")}).Status, 0);
    ASSERT_EQ(chart(dir, withSettings({"export", picture, dir.file("p.jpg")}, 1)).Status, 0);
    EXPECT_EQ(testpics::readFile(dir.file("a.jpg")), testpics::readFile(dir.file("p.jpg")));
    const auto pattern = chart(dir, {"pattern", "--bw", dir.file("a.oxs"), dir.file("a.pdf")});
    EXPECT_EQ(pattern.Status, 0) << pattern.Err;

    // The options that make a chart from a photo mean nothing for a chart file.
    for (const std::string option : {"--width=30", "--colors=3", "--threads=full", "--cleanup"}) {
        const auto refused = chart(dir, {"export", option, dir.file("a.oxs"), dir.file("x.jpg")});
        EXPECT_EQ(refused.Status, 2) << option;
        // "--width=30" gives "--width"; "--cleanup" has no '=', so find returns npos and substr
        // keeps the whole word.
        const std::string name = option.substr(0, option.find('='));
        // The whole of stderr is compared: this refusal has status 2 like other command-line
        // errors, but no usage follows it.
        EXPECT_EQ(refused.Err, "tramelia-chart: " + name + " makes a chart from a photo; " +
                                   dir.file("a.oxs") + " is a chart already\n");
    }
    // Checked once after the loop, since the four refused exports all named this output.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.jpg")));

    const auto bad = chart(dir, {"chart", dir.file("missing.oxs"), dir.file("c.oxs")});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err,
              "tramelia-chart: open " + dir.file("missing.oxs") + ": No such file or directory\n");
    // A position of 0 means that stderr begins with this message; what follows it is left open.
    EXPECT_EQ(chart(dir, {"chart", picture})
                  .Err.find("tramelia-chart: chart needs a PHOTO and "
                            "an OUT.oxs\n"),
              0u);
}

}  // namespace
