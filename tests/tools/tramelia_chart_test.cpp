/*
 * Runs the tramelia-chart program as a process of its own and checks its exit status, what it
 * prints and the files it leaves. A test makes a temporary folder, puts pictures or chart files
 * into it, runs the program through a shell command and compares the outcome with fixed text or
 * with what the same engine and renderer calls give inside the test process. Usage errors are
 * expected to exit with 2, and failures met while doing the work with 1. Runs that share a folder
 * also share the two files their output is captured in, so they have to come one after another.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "export/canvas.hpp"
#include "export/chart_json.hpp"
#include "export/text_chart.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"

namespace {

// The outcome of one finished run, with both output streams held in full as strings. Status is the
// exit code, and stays -1 when the command did not end by exiting, so it can't be mistaken for a
// real code from 0 to 255.
struct run {
    int Status = -1;
    std::string Out, Err;
};

// Appends `arg` to a shell command line as one single-quoted word.
void appendQuoted(std::string& command, const std::string& arg) {
    command.push_back('\'');
    for (const char c : arg) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // is added, and a new quote is opened. The argument it's becomes 'it'\''s', which the
            // shell joins back into one word.
            command.append("'\\''");
        } else {
            command.push_back(c);
        }
    }
    command.push_back('\'');
}

// Runs `program` with `args` through the shell, waits for it and returns its status and output. A
// program name without a slash is looked up in PATH, which lets tests wrap the run in tools such
// as timeout or env. The output goes to files named stdout and stderr in `dir`; the next call with
// the same folder overwrites them, so a test must not use those names for its own files.
run chart(const testpics::TempDir& dir, const std::vector<std::string>& args,
          const std::string& program = TRAMELIA_CHART) {
    std::string command;
    // Each word is quoted separately, so spaces, quotes and bytes that are not text reach the
    // program unchanged.
    appendQuoted(command, program);
    for (const auto& arg : args) {
        command.push_back(' ');
        appendQuoted(command, arg);
    }
    const auto out = dir.file("stdout"), err = dir.file("stderr");
    command.append(" >");
    appendQuoted(command, out);
    command.append(" 2>");
    appendQuoted(command, err);
    const int status = std::system(command.c_str());
    run result;
    // std::system gives a wait status, not an exit code: an exit with 2 is commonly the number 512
    // there, and WEXITSTATUS takes the 2 out. If no shell could be started the value is -1, which
    // does not count as an exit either.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto o = testpics::readFile(out), e = testpics::readFile(err);
    // The contents are copied out of the files here, so a result stays valid after later runs have
    // replaced them.
    result.Out.assign(o.begin(), o.end());
    result.Err.assign(e.begin(), e.end());
    return result;
}

// Writes a 64 × 48 RGB picture as photo.png and returns its path. Calling it again in the same
// folder writes the same picture to the same path, so it can be called within an argument list.
// Its 4:3 shape sets the chart heights expected below: 80 stitches wide gives 60 rows.
std::string photo(const testpics::TempDir& dir) {
    const auto path = dir.file("photo.png");
    testpics::PngImage pic;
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
    EXPECT_EQ(chart(dir, {"export", "--help"}).Status, 0);

    // Each of these must fail on its arguments alone. The picture names are never created by the
    // test, so a status of 2 and not 1 shows that the command line is judged before any picture is
    // opened. Besides missing and surplus words, the list has options without a value, values that
    // are no number or no known choice, flags given a value, and options that belong to another
    // command, such as --cell with convert.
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
        // The first case has no arguments at all, so args[0] may be read only after the check for
        // empty.
        EXPECT_EQ(result.Status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(result.Err.starts_with("tramelia-chart: ")) << result.Err;
        // Errors go to stderr alone, so output that is piped on never has a message mixed into it.
        EXPECT_TRUE(result.Out.empty());
    }
}

// Here the command line is well formed and the work itself fails. The whole of stderr is compared,
// which also shows that no usage text follows the message, unlike after a usage error.
TEST(ChartTool, EngineErrorsExitOne) {
    testpics::TempDir dir;
    const auto missing = dir.file("missing.png");
    const auto notes = dir.file("notes.txt");
    testpics::writeFile(notes, {'h', 'i'});
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // The negative width is paired with a missing picture on purpose: the message about the width
    // shows that it is checked before the file is opened. The two cases with no/folder use a good
    // photo, so that what fails is opening the output.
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

// The message must repeat the refused value and list the accepted ones, with the usage text
// starting on the very next line. Neither file exists, so the paper size has to be refused first.
TEST(ChartTool, UsageNamesThePatternError) {
    testpics::TempDir dir;
    const auto result = chart(dir, {"pattern", "--paper=legal", "a.png", "b.pdf"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_TRUE(result.Err.starts_with(
        "tramelia-chart: --paper needs a4, a3 or letter, not \"legal\"\nUsage:"))
        << result.Err;
}

// The PDF is written by a program of its own, found beside tramelia-chart (or in the package's
// libexec folder); without it, pattern fails with a reason and writes nothing.
TEST(ChartTool, PatternWithoutItsWriterSaysSo) {
    testpics::TempDir dir;
    // A copy of the program in an otherwise empty folder has no writer near it. This works because
    // the writer is looked for from where the running program lies, not from where it was built.
    const auto alone = dir.file("tramelia-chart");
    testpics::writeFile(alone, testpics::readFile(TRAMELIA_CHART));
    // The shell can only start the copy if it is marked executable; without this the run would
    // fail for a reason that has nothing to do with the writer.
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

TEST(ChartTool, PatternIsTheRenderersPdf) {
    testpics::TempDir dir;
    const auto path = photo(dir);
    const auto out = dir.file("pattern.pdf");
    // Options is what the command line gets, and the other fields are the settings those options
    // should lead to. The expected PDF is built from these fields, so a case with a wrong field
    // fails even if the program is right.
    struct Case {
        std::vector<std::string> Options;
        std::int64_t Width, Colors;
        pattern::Paper Sheet;
        pattern::Style Look;
        backend::ChartOptions Chart{};
        pattern::Language Lang = pattern::Language::English;
        const char* Messages = "C";  // LC_ALL for the run: without --lang, the window's choice
    };
    // The first case fixes the defaults: 80 stitches wide, 24 colours, A4 and colour. The language
    // cases go in pairs: a pt_BR locale alone gives Portuguese, while --lang en wins over a pt_PT
    // locale and --lang=pt wins over the C locale.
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
        // The value is copied because the setenv below may overwrite or free the text that getenv
        // points to. After that, `kept` serves only to tell an unset variable from an empty one.
        const std::string keptValue = kept ? kept : "";
        // The program inherits the environment of the test process through the shell, so the
        // locale is changed here just for the run.
        setenv("LC_ALL", c.Messages, 1);
        const auto result = chart(dir, args);
        // The old state is put back before the first ASSERT, which leaves the test at once on
        // failure and would otherwise leave the changed locale to the tests that follow.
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
        options.CreationDate = pattern::photoDate(path);
        const auto direct = dir.file("direct.pdf");
        ASSERT_TRUE(pattern::SavePattern(direct, *expected, options));
        // Comparing bytes works only because the title and the date are given above; a PDF dated
        // with the time of writing would differ from run to run.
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
    // The last case gives --colors=0 and expects the engine to be handed that 0 as it is, not the
    // default of 24.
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
        // Only the text before the dmcList key is compared byte for byte, because it does not
        // depend on the order of the colours.
        EXPECT_EQ(result.Out.substr(0, json.find("\"dmcList\"")),
                  json.substr(0, json.find("\"dmcList\"")));
        // The one extra byte is the newline the command adds after the JSON. Equal sizes catch a
        // missing or an additional colour whatever the order of the list.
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
    // The first case spells out basic and rgb and expects the same chart as default options, which
    // fixes what the defaults are. The others mix both ways of giving a value, --name value and
    // --name=value, in changing order.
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
        // The whole JSON is compared here, including the order of the colours.
        EXPECT_EQ(result.Out, backend::ChartJSON(*expected) + "\n") << c.Options[0];
    }
    const auto saved = dir.file("full.jpg");
    ASSERT_EQ(
        chart(dir, {"export", "--threads", "full", "--match", "perceptual", path, saved}).Status,
        0);
    // A JPEG file starts with the byte 0xFF. Reading it with at() makes an empty file fail the
    // test with an exception instead of reading past the end.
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
    // A cell of 4 comes out as 20, the same as with no --cell at all, while 5 and 31 are used as
    // given.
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
        const auto picture = testpics::readJPEG(out);
        // The photo's proportions give the rows: 80 wide makes 80 × 48 / 64 = 60, and 16 wide
        // makes 12. Both divide evenly, so rounding plays no part.
        const std::int64_t height = c.Width * 48 / 64;
        EXPECT_EQ(picture.Width, backend::canvasExtent(c.Width, c.Cell));
        EXPECT_EQ(picture.Height, backend::canvasExtent(height, c.Cell));
    }
}

}  // namespace

namespace {

// tramelia-chart under `timeout`, so that a run held by what it opens fails instead of hanging.
run chartWithin10s(const testpics::TempDir& dir, std::vector<std::string> args) {
    // The first word is the limit in seconds and the second the program that timeout starts; the
    // caller's arguments follow. When the limit is reached timeout exits with 124, which no caller
    // expects, so a hanging run shows as a wrong status. The list is taken by value, so the
    // caller's own stays as it was.
    args.insert(args.begin(), {"10", TRAMELIA_CHART});
    return chart(dir, args, "timeout");
}

// The hidden temporary files of saves in `folder`.
int temporaries(const std::string& folder) {
    // Counts the entries directly in the folder whose names start with .tramelia-, without going
    // into subfolders. A true comparison adds 1. Tests use it both to see that a save has begun
    // and to see that nothing was left behind.
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        n += entry.path().filename().string().starts_with(".tramelia-");
    }
    return n;
}

}  // namespace

// A FIFO, a device or a folder given as the photo is refused at once by every command.
TEST(ChartTool, PicturesThatCouldHoldItAreRefusedAtOnce) {
    testpics::TempDir dir;
    const auto fifo = dir.file("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.png"));
    // Each kind could trap a plain read: opening a FIFO waits until something opens it for
    // writing, and /dev/zero never comes to an end. The folder has a message of its own, the
    // system's text for opening a directory as a file.
    const std::pair<std::string, std::string> pictures[] = {
        {fifo, "open " + fifo + ": not a regular file"},
        {"/dev/zero", "open /dev/zero: not a regular file"},
        {dir.file("folder.png"), "open " + dir.file("folder.png") + ": Is a directory"},
    };
    for (const auto& [picture, error] : pictures) {
        const std::vector<std::string> commands[] = {
            {"convert", picture},
            {"export", picture, dir.file("out.jpg")},
            {"pattern", picture, dir.file("out.pdf")},
        };
        for (const auto& args : commands) {
            const auto result = chartWithin10s(dir, args);
            EXPECT_EQ(result.Status, 1) << args[0] << " " << picture;
            EXPECT_EQ(result.Err, "tramelia-chart: " + error + "\n") << args[0];
        }
    }
    // No command got as far as making its output, so neither name may exist after all nine runs.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

// A FIFO named as a chart file is refused at once by every command, as a picture's would be.
TEST(ChartTool, AFIFONamedAsAChartIsRefusedAtOnce) {
    testpics::TempDir dir;
    const auto fifo = dir.file("f.oxs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The chart command is included as well, since it also accepts a chart file as its input.
    const std::vector<std::string> commands[] = {
        {"convert", fifo},
        {"export", fifo, dir.file("out.jpg")},
        {"pattern", fifo, dir.file("out.pdf")},
        {"chart", fifo, dir.file("out.oxs")},
    };
    for (const auto& args : commands) {
        const auto result = chartWithin10s(dir, args);
        EXPECT_EQ(result.Status, 1) << args[0];
        EXPECT_EQ(result.Err, "tramelia-chart: open " + fifo + ": not a regular file\n");
    }
    EXPECT_EQ(temporaries(dir.path()), 0);
}

// What a chart file could not hold is refused before any file is made, with the limit named;
// what is written is read back by the command and by xmllint.
TEST(ChartTool, AChartFileIsWrittenOnlyWithinTheChartLimits) {
    testpics::TempDir dir;
    const auto picture = photo(dir);
    const auto out = dir.file("out.oxs");
    struct refusal {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    // The first three are refused from the options alone and count as usage errors, with status 2.
    // The last can only be judged once the picture's shape is known, so it exits with 1: 20 × 40
    // at 600 wide needs 600 × 40 / 20 = 1200 rows, over the limit of 1000.
    const refusal refused[] = {
        {{"chart", "--width", "1001", picture, out},
         2,
         "tramelia-chart: --width is at most 1000 stitches for a chart file, not 1001\n"},
        {{"chart", "--colors=1000001", picture, out},
         2,
         "tramelia-chart: --colors is from -1000000 to 1000000 for a chart file, not 1000001\n"},
        {{"chart", "--colors", "-1000001", picture, out},
         2,
         "tramelia-chart: --colors is from -1000000 to 1000000 for a chart file, not -1000001\n"},
        // 64 × 48 at 1000 wide is 750 tall; a photo twice as tall as wide is not.
        {{"chart", "--width", "600", dir.file("tall.png"), out},
         1,
         "tramelia-chart: chart: a chart is at most 1000 × 1000 stitches, not 600 × 1200\n"},
    };
    // The table above holds only the path of this picture; the file has to be there before the
    // loop runs, or the last case would report a missing file instead.
    testpics::writeAsymmetricPNG(dir.file("tall.png"), 20, 40);
    for (const auto& r : refused) {
        const auto result = chart(dir, r.Args);
        EXPECT_EQ(result.Status, r.Status) << r.Err;
        // Only the first line is compared, as a usage error goes on with the usage text. Without
        // any newline find gives npos, and adding 1 wraps it to 0, so the compared text is empty
        // and the check fails.
        EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1), r.Err);
        EXPECT_FALSE(std::filesystem::exists(out)) << r.Err;
    }
    // Blends without a limit on a noisy photo stay within the entries a chart file holds: the
    // file is written and reads back.
    testpics::PngImage noise;
    noise.Width = noise.Height = 60;
    noise.Kind = testpics::PngKind::RGB;
    std::uint32_t state = 7;
    for (int i = 0; i < 60 * 60 * 3; ++i) {
        // The arithmetic wraps at 32 bits, and the fixed start makes the same noise in every run.
        // The first step turns 7 into 1025555898, whose top byte is 61. The top byte is taken
        // because the low bits of such a generator repeat after very few steps.
        state = state * 1664525u + 1013904223u;
        noise.Samples.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    testpics::writePNG(dir.file("noise.png"), noise);
    // The width equals the picture's, so the chart has 60 × 60 = 3600 stitches to choose threads
    // for.
    const auto blends =
        chart(dir, {"chart", "--width", "60", "--colors", "0", "--threads", "full", "--match",
                    "perceptual", "--blends", dir.file("noise.png"), dir.file("noise.oxs")});
    ASSERT_EQ(blends.Status, 0) << blends.Err;
    // With --noout xmllint only parses, and with --stream it does so without holding the whole
    // document in memory. It gives 0 for well-formed XML. If the tool is missing, the shell's
    // status 127 fails the check as well.
    EXPECT_EQ(std::system(
                  ("xmllint --noout --stream '" + dir.file("noise.oxs") + "' 2>/dev/null").c_str()),
              0);
    EXPECT_EQ(chart(dir, {"chart", dir.file("noise.oxs"), dir.file("noise-again.oxs")}).Status, 0);
    // Reading a chart file and writing it again must give the same bytes; an entry that was lost
    // or changed on the way in would show here.
    EXPECT_EQ(testpics::readFile(dir.file("noise.oxs")),
              testpics::readFile(dir.file("noise-again.oxs")));
    // The same options mean what they always did for the other commands.
    EXPECT_EQ(chart(dir, {"convert", "--width", "1001", "--colors", "2000000", picture}).Status, 0);

    // At the limits: written, then read back by Tramelia and by xmllint.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"chart", "--width", "1000", "--colors", "1000000", picture, out},
          {"chart", "--width", "10", "--colors", "-1000000", picture, out}}) {
        const auto made = chart(dir, args);
        // This has to stop the test on failure, because the steps below read the file that this
        // run should have written.
        ASSERT_EQ(made.Status, 0) << made.Err;
        EXPECT_EQ(std::system(("xmllint --noout --stream '" + out + "' 2>/dev/null").c_str()), 0);
        const auto again = chart(dir, {"chart", out, dir.file("again.oxs")});
        ASSERT_EQ(again.Status, 0) << again.Err;
        EXPECT_EQ(testpics::readFile(out), testpics::readFile(dir.file("again.oxs")));
    }
}

// A photo named with bytes that are no text and an escape character: the chart file and the
// PDF carry its name as valid text, and both read back.
TEST(ChartTool, APhotosNameThatIsNoTextIsWrittenAsText) {
    testpics::TempDir dir;
    // The byte 0xFF never occurs in UTF-8, and the escape character 0x1B is not allowed in XML 1.0
    // even as a reference, so neither can be copied into the chart file as it stands.
    const auto picture = dir.file("ga\xff\x1brden.png");
    std::filesystem::copy_file(photo(dir), picture);
    const auto made = chart(dir, {"chart", "--width", "12", picture, dir.file("a.oxs")});
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(
        std::system(("xmllint --noout --stream '" + dir.file("a.oxs") + "' 2>/dev/null").c_str()),
        0);
    const auto bytes = testpics::readFile(dir.file("a.oxs"));
    const std::string text(bytes.begin(), bytes.end());
    // The three bytes EF BF BD are the UTF-8 form of U+FFFD, the replacement character. Each of
    // the two bad bytes becomes one of its own, and the rest of the name is kept.
    EXPECT_NE(text.find("charttitle=\"ga\xef\xbf\xbd\xef\xbf\xbdrden.png\""), std::string::npos);
    EXPECT_NE(text.find("tramelia_photo=\"ga\xef\xbf\xbd\xef\xbf\xbdrden.png\""),
              std::string::npos);
    ASSERT_EQ(chart(dir, {"chart", dir.file("a.oxs"), dir.file("b.oxs")}).Status, 0);
    EXPECT_EQ(testpics::readFile(dir.file("a.oxs")), testpics::readFile(dir.file("b.oxs")));

    // The PDF of the photo, and of a chart file without a title under a name that is no text
    // (the pattern is titled by its source), saved under such a name too: no warning, and its
    // title is text.
    const auto pdf = chart(dir, {"pattern", "--width", "12", picture, dir.file("p.pdf")});
    ASSERT_EQ(pdf.Status, 0) << pdf.Err;
    EXPECT_EQ(pdf.Err, "");
    std::string untitled(text);
    // The cut covers 12 characters of charttitle=" with its opening quote, 16 bytes of title and 1
    // closing quote. The title has 16 bytes because ga is 2, the two replacement characters are 3
    // each and rden.png is 8. If the name of the picture changes, this number has to change with
    // it.
    untitled.replace(untitled.find("charttitle=\""), 12 + 16 + 1, "charttitle=\"\"");
    const std::vector<std::uint8_t> untitledBytes(untitled.begin(), untitled.end());
    testpics::writeFile(dir.file("\xfeuntitled.oxs"), untitledBytes);
    const auto named = chart(dir, {"pattern", dir.file("\xfeuntitled.oxs"), dir.file("\xfe.pdf")});
    ASSERT_EQ(named.Status, 0) << named.Err;
    EXPECT_EQ(named.Err, "");
    for (const auto& file : {dir.file("p.pdf"), dir.file("\xfe.pdf")}) {
        // Both output streams of pdfinfo go into one file, so that its complaints are part of the
        // text shown when the check below fails.
        const std::string command = "pdfinfo '" + file + "' >'" + dir.file("info") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << file;
        const auto shown = testpics::readFile(dir.file("info"));
        const std::string infoText(shown.begin(), shown.end());
        EXPECT_NE(infoText.find("\xef\xbf\xbd"), std::string::npos) << infoText;
    }
}

// A picture far wider than tall gives a chart without rows: nothing is saved as if it were one.
TEST(ChartTool, AnEmptyChartIsNeverSaved) {
    testpics::TempDir dir;
    const auto wide = dir.file("wide.png");
    // At 200 stitches wide, a picture of 201 × 1 has 200 × 1 / 201 rows, which is less than one
    // and is cut to 0. With a width of 0 the usual photo has neither columns nor rows, hence the
    // two different messages.
    testpics::writeAsymmetricPNG(wide, 201, 1);
    const std::string rows =
        "tramelia-chart: the chart is empty (200 × 0 stitches); try a "
        "larger --width\n";
    const std::string columns =
        "tramelia-chart: the chart is empty (0 × 0 stitches); try a "
        "larger --width\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    const Case cases[] = {
        {{"export", "--width", "200", wide, dir.file("out.jpg")}, rows},
        {{"pattern", "--width", "200", wide, dir.file("out.pdf")}, rows},
        {{"export", "--width", "0", photo(dir), dir.file("out.jpg")}, columns},
        {{"pattern", "--width=0", photo(dir), dir.file("out.pdf")}, columns},
    };
    for (const auto& c : cases) {
        const auto result = chart(dir, c.Args);
        EXPECT_EQ(result.Status, 1) << c.Args[0];
        EXPECT_EQ(result.Err, c.Err);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_EQ(temporaries(dir.path()), 0);
    // The JSON keeps its empty chart, as the engine makes it.
    const auto json = chart(dir, {"convert", "--width", "200", wide});
    EXPECT_EQ(json.Status, 0) << json.Err;
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the whole text.
    EXPECT_EQ(json.Out.rfind("{\"width\":200,\"height\":0,", 0), 0u) << json.Out.substr(0, 80);
}

// A long value comes back cut to 100 characters.
TEST(ChartTool, ErrorsQuoteAtMostAHundredCharacters) {
    testpics::TempDir dir;
    // The shell gets the whole command line as a single argument, which Linux limits to 128 KiB
    // with the usual 4 KiB pages. A value of 100000 characters is far beyond the cut and still
    // fits; two of them in one command would not.
    const std::string value(100000, '9');
    const std::string name(100000, 'n');
    // For the unknown option the two dashes count towards the hundred, so 98 characters of the
    // name remain. For the other cases the quoted value itself gives all 100, and the ellipsis
    // comes on top.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"convert", "--width=" + value, "a.png"},
         "tramelia-chart: --width needs a whole number, not \"" + value.substr(0, 100) + "…\"\n"},
        {{"pattern", "--paper", value, "a.png", "b.pdf"},
         "tramelia-chart: --paper needs a4, a3 or letter, not \"" + value.substr(0, 100) + "…\"\n"},
        {{"convert", "--" + name, "a.png"},
         "tramelia-chart: unknown option --" + name.substr(0, 98) + "…\n"},
        {{name, "a.png"}, "tramelia-chart: unknown command \"" + name.substr(0, 100) + "…\"\n"},
    };
    for (const auto& [args, err] : cases) {
        const auto result = chart(dir, args);
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1), err);
    }
    // At 5001 characters the path is longer than Linux accepts, so opening it fails with a system
    // error and status 1. The path in that message is cut in the same way as the values above.
    const std::string path = "/" + std::string(5000, 'p');
    const auto result = chart(dir, {"convert", path});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err,
              "tramelia-chart: open " + path.substr(0, 100) + "…: File name too long\n");
}

// Ctrl+C or SIGTERM in the middle of a save: the program ends by the signal, and neither the
// chart nor its temporary file is left behind.
TEST(ChartTool, AnInterruptedSaveLeavesNoFile) {
    testpics::TempDir dir;
    const auto picture = photo(dir);
    struct Case {
        std::string Command, Out;
        int Signal;
    };
    // Large enough that the save is still being written when the signal comes.
    const Case cases[] = {
        {"export", "out.jpg", SIGINT},
        {"export", "out.jpg", SIGTERM},
        {"pattern", "out.pdf", SIGINT},
        {"pattern", "out.pdf", SIGTERM},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.Out);
        std::vector<std::string> args = {TRAMELIA_CHART, c.Command, "--width",
                                         "1000",         picture,   out};
        // These pointers lead into the strings of `args`, which must therefore stay alive and
        // unchanged until the program has been started. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The program is started directly and not through the shell, so that `pid` is its own: the
        // signal then reaches the program itself, and waitpid tells how it ended. posix_spawn
        // returns 0 on success and an error number otherwise.
        ASSERT_EQ(::posix_spawn(&pid, TRAMELIA_CHART, nullptr, nullptr, argv.data(), environ), 0);
        // The save has begun once its temporary file is there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writing = false;
        int status = 0;
        // The wait ends when a temporary file appears, when the program ends early or after 60
        // seconds. The folder is looked at first: once a save is seen, waitpid is not called, so
        // the program has not been collected and its pid still belongs to it when the signal is
        // sent. It also relies on the case before having left no temporary file.
        while (!(writing = temporaries(dir.path()) > 0) && ::waitpid(pid, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // If the program ended without a save being seen, waitpid has already collected it, and
        // its pid must not be signalled any more. Leaving the test here prevents that.
        ASSERT_TRUE(writing) << c.Command << ": no save began";
        ::kill(pid, c.Signal);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The program must really be ended by the signal. Catching it, tidying up and then exiting
        // with a code of its own would not pass, as a calling shell could not tell that it was
        // interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
            << c.Command << " ended with status " << status;
        EXPECT_EQ(temporaries(dir.path()), 0) << c.Command << " " << c.Signal;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.Command << " " << c.Signal;
    }
}

// The pattern writer runs only from where the installed layout puts it, and only when no one
// else could have put another program there.
TEST(ChartTool, PatternWriterIsFoundOnlyInItsOwnSafePlace) {
    testpics::TempDir dir;
    namespace fs = std::filesystem;
    const auto prefix = dir.file("prefix");
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/libexec/tramelia");
    const auto program = prefix + "/bin/tramelia-chart";
    testpics::writeFile(program, testpics::readFile(TRAMELIA_CHART));
    // Exit code 7 is one the other cases never expect, so seeing it shows both that this script
    // ran and that its status was passed on by tramelia-chart.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    // A stand-in writer that says it ran.
    const std::string script = "#!/bin/sh\necho \"stand-in ran\" >&2\nexit 7\n";
    // Writes the script to `path` and sets its mode to 0755, which lets it be run by everyone but
    // changed only by its owner.
    auto place = [&](const std::string& path) {
        testpics::writeFile(path, {script.begin(), script.end()});
        ::chmod(path.c_str(), 0755);
    };
    const auto installed = prefix + "/libexec/tramelia/tramelia-chart-pattern";
    const auto elsewhere = dir.file("elsewhere");
    fs::create_directories(elsewhere);
    place(elsewhere + "/tramelia-chart-pattern");
    place(prefix + "/bin/tramelia-chart-pattern");  // beside it, but not its layout's place

    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        int Status;
        std::string ErrStart;
    };
    // The cases depend on their order, as each Arrange changes what the one before left. The
    // second installs the script, and the third opens the libexec folder to everyone. The fourth
    // first closes that folder again, since otherwise its message would come instead, and then
    // gives others write permission on the writer itself with 0757.
    const Case cases[] = {
        {"not installed", [] {}, 1, "tramelia-chart: the pattern writer is not installed beside "},
        {"installed", [&] { place(installed); }, 7, "stand-in ran"},
        {"folder others may write", [&] { ::chmod((prefix + "/libexec").c_str(), 0777); }, 1,
         "tramelia-chart: the pattern writer " + installed + " is not run: " + prefix +
             "/libexec may be changed by others"},
        {"writer others may write",
         [&] {
             ::chmod((prefix + "/libexec").c_str(), 0755);
             ::chmod(installed.c_str(), 0757);
         },
         1,
         "tramelia-chart: the pattern writer " + installed + " is not run: " + installed +
             " may be changed by others"},
    };
    for (const auto& c : cases) {
        c.Arrange();
        // Neither the working folder nor PATH is where a writer is looked for.
        std::string command = "cd ";
        // This folder holds a script with the right name and is both the working folder and the
        // first entry in PATH. If either were searched, the first case would give 7 and not 1.
        appendQuoted(command, elsewhere);
        command += " && PATH=";
        appendQuoted(command, elsewhere + ":/usr/bin:/bin");
        command += " ";
        appendQuoted(command, program);
        command += " pattern ";
        appendQuoted(command, photo(dir));
        command += " ";
        appendQuoted(command, dir.file("out.pdf"));
        command += " 2>";
        appendQuoted(command, dir.file("stderr"));
        const int status = std::system(command.c_str());
        const auto err = testpics::readFile(dir.file("stderr"));
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.Status) << c.Name;
        // The rest of the message is left open; only its beginning is compared.
        EXPECT_EQ(std::string(err.begin(), err.end()).rfind(c.ErrStart, 0), 0u)
            << c.Name << ": " << std::string(err.begin(), err.end());
    }
    EXPECT_FALSE(fs::exists(dir.file("out.pdf")));
}

namespace {

// Checks that a chart file holds all that the other commands need: it is made once from the photo
// and then given in the photo's place, and the results are compared with those made straight from
// the photo.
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
    // Returns the arguments with the settings inserted before index `at`. With 1 they come right
    // after the command, so convert and the picture become convert --width 24 --colors 6 --threads
    // full and the picture. The list is a copy, so nothing of the caller's changes.
    const auto withSettings = [&](std::vector<std::string> args, std::size_t at) {
        args.insert(args.begin() + at, settings.begin(), settings.end());
        return args;
    };
    EXPECT_EQ(chart(dir, {"convert", dir.file("a.oxs")}).Out,
              chart(dir, withSettings({"convert", picture}, 1)).Out);
    ASSERT_EQ(chart(dir, {"export", dir.file("a.oxs"), dir.file("a.jpg")}).Status, 0);
    ASSERT_EQ(chart(dir, withSettings({"export", picture, dir.file("p.jpg")}, 1)).Status, 0);
    // Equal JPEG bytes mean that the cells, colours and symbols drawn from the chart file are the
    // same as those drawn from the photo.
    EXPECT_EQ(testpics::readFile(dir.file("a.jpg")), testpics::readFile(dir.file("p.jpg")));
    const auto pattern = chart(dir, {"pattern", "--bw", dir.file("a.oxs"), dir.file("a.pdf")});
    EXPECT_EQ(pattern.Status, 0) << pattern.Err;

    // The options that make a chart from a photo mean nothing for a chart file.
    for (const std::string option : {"--width=30", "--colors=3", "--threads=full", "--cleanup"}) {
        const auto refused = chart(dir, {"export", option, dir.file("a.oxs"), dir.file("x.jpg")});
        EXPECT_EQ(refused.Status, 2) << option;
        // Takes the option's name without its value, so --width=30 gives --width. For --cleanup
        // there is no equals sign, find gives npos, and substr then keeps the whole word.
        const std::string name = option.substr(0, option.find('='));
        // The whole of stderr is compared: although the status is 2, this message is not followed
        // by the usage text.
        EXPECT_EQ(refused.Err, "tramelia-chart: " + name + " makes a chart from a photo; " +
                                   dir.file("a.oxs") + " is a chart already\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.jpg")));

    const auto bad = chart(dir, {"chart", dir.file("missing.oxs"), dir.file("c.oxs")});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err,
              "tramelia-chart: open " + dir.file("missing.oxs") + ": No such file or directory\n");
    EXPECT_EQ(chart(dir, {"chart", picture})
                  .Err.find("tramelia-chart: chart needs a PHOTO and "
                            "an OUT.oxs\n"),
              0u);
}

}  // namespace

// With no usable font the pattern would print without its symbols, or blank: nothing is saved
// and the command says why.
TEST(ChartTool, APatternWithoutItsFontIsNotSaved) {
    testpics::TempDir dir;
    std::filesystem::create_directory(dir.file("no-fonts"));
    // This configuration replaces the system's own for the run and names a single font folder,
    // which is empty, so no installed font can be found. The cache is placed in the test's folder
    // too, so that the run neither uses nor changes the user's font cache.
    const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file("no-fonts") +
                               "</dir><cachedir>" + dir.file("cache") +
                               "</cachedir></fontconfig>\n";
    testpics::writeFile(dir.file("fonts.conf"), {config.begin(), config.end()});
    // The env tool sets FONTCONFIG_FILE for this one run and then starts the program, so the
    // environment of the test process does not change and needs no restoring.
    const auto result = chart(dir,
                              {"FONTCONFIG_FILE=" + dir.file("fonts.conf"), TRAMELIA_CHART,
                               "pattern", photo(dir), dir.file("out.pdf")},
                              "env");
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, "tramelia-chart: pdf: the symbol font DejaVu Sans is not installed\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}
