/*
 * Turns the command line into a chartCommand and runs the command it names. runChartCommand is the
 * way in: readCommandLine checks the arguments against one table of options and gives back either
 * a filled command or an exit status. The convert, export and chart commands then build their
 * document through chartOfCommand and write it here, while pattern goes to the function the caller
 * passed in. Errors go to standard error, which keeps standard output for the JSON and the help
 * text. The exit status is 0 for success, 1 when the work failed and 2 when the command line was
 * refused.
 */
#include "chart_command.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "chart/document.hpp"
#include "charts/chart_files.hpp"
#include "core/chart_limits.hpp"
#include "core/excerpt.hpp"
#include "export/chart_json.hpp"
#include "export/document_json.hpp"
#include "export/export.hpp"
#include "signal_cleanup.hpp"

namespace {

// Printed on standard output for --help and after the message on standard error for a usage error.
// The defaults and limits in it are plain text, so a change to one in the code has to be made here
// by hand.
constexpr const char* usageText =
    "Usage:\n"
    "  tramelia-chart convert [--width N] [--colors N] PHOTO|CHART.oxs\n"
    "  tramelia-chart export [--width N] [--colors N] [--cell N] PHOTO|CHART.oxs OUT.jpg\n"
    "  tramelia-chart pattern [--width N] [--colors N] [--paper a4|a3|letter] [--bw] "
    "[--lang pt|en]\n"
    "                         PHOTO|CHART.oxs OUT.pdf\n"
    "  tramelia-chart chart [--width N] [--colors N] PHOTO|CHART.oxs OUT.oxs\n"
    "\n"
    "Turns a PNG or JPEG photo into a cross-stitch chart in DMC thread colours: the basic 40, or\n"
    "the full range with --threads full.\n"
    "  convert   writes the chart as JSON to standard output\n"
    "  export    saves the chart as a printable JPEG with a counting grid\n"
    "  pattern   saves the chart as a PDF pattern: cover, thread key, numbered pages of symbols\n"
    "  chart     saves the chart as a chart file (OXS) that pattern programs open\n"
    "A saved chart file (.oxs) may stand in place of the photo: it is used as it is, so the\n"
    "options that make a chart from a photo (--width, --colors and the chart options) are "
    "refused.\n"
    "\n"
    "Options:\n"
    "  --width N    stitches per row (default 80); the rows follow the photo's proportions\n"
    "  --colors N   most thread colours the chart may use; 0 or less for no limit (default 24)\n"
    "  --cell N     side of a stitch's square in pixels, export only (default 20; below 5 is 20)\n"
    "  --paper P    a4, a3 or letter, pattern only (default a4); the chart pages turn to\n"
    "               landscape only when that saves a page\n"
    "  --bw         pattern only: symbols alone, for printing in black and white\n"
    "  --lang L     pattern only: pt or en, the language of the PDF's texts (default: the\n"
    "               window's, Portuguese when LC_ALL, LC_MESSAGES or LANG starts with pt)\n"
    "  --help       this text\n"
    "\n"
    "Chart options, for every command (the defaults make the basic chart):\n"
    "  --threads basic|full     the basic 40 threads, or the full DMC range (default basic)\n"
    "  --match rgb|perceptual   the colour under each stitch's centre by RGB distance, or the\n"
    "                           average of its whole footprint by CIEDE2000 (default rgb)\n"
    "  --cleanup                absorb isolated stitches, merge threads of fewer than 10\n"
    "  --blends                 with --threads full --match perceptual: a stitch may take a "
    "blend,\n"
    "                           one strand each of two neighbouring shades, where that is\n"
    "                           clearly nearer the photo; --colors then counts the threads to "
    "buy\n";

// The options that make a chart from a photo, refused for a chart file.
constexpr std::string_view photoOptions[] = {"--width", "--colors",  "--threads",
                                             "--match", "--cleanup", "--blends"};

// One option: which commands take it, and how its value is read into `opts`. A flag takes no
// value; any other option's value follows as "--name=value" or as the next argument. Returns an
// error text for a value it refuses.
struct optionSpec {
    // Written with its dashes, as typed. The same spelling goes into Given and is compared with
    // photoOptions.
    std::string_view Name;
    std::vector<std::string_view> Commands;  // empty: every command
    bool Flag = false;
    // Completes the sentence "--width needs a number". Flags leave it empty, as they are not asked
    // for a value.
    std::string_view Wants;  // what a missing value should have been: "a number"
    // A plain function pointer, so the lambdas in the table cannot capture anything. No text back
    // means the value was taken.
    std::optional<std::string> (*Read)(chartCommand& opts, std::string_view value);
};

std::optional<std::string> readNumber(std::int64_t& target, std::string_view name,
                                      std::string_view value);

// The whole text must be a number that fits 64 bits: "12" and "-3" are read, while "12px", "+5", "
// 7", an empty text and a number too large give nothing. from_chars stops at the first character
// it cannot use, so `end` is compared with the end of the text.
std::optional<std::int64_t> parseNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// `target` is written only after the value was accepted, so a refused one leaves the default in
// place.
std::optional<std::string> readNumber(std::int64_t& target, std::string_view name,
                                      std::string_view value) {
    const auto number = parseNumber(value);
    if (!number) {
        return std::string(name) + " needs a whole number, not \"" + backend::excerpt(value) + "\"";
    }
    target = *number;
    return std::nullopt;
}

// A chart option given by name, read by the engine's table that the window reads too.
template <std::size_t N>
struct optionName {
    // Not explicit, so that a string literal can be a template argument, as in
    // readChartOption<"threads">. N counts the closing zero, which is copied too and lets Text be
    // read as a C string.
    constexpr optionName(const char (&text)[N]) { std::copy_n(text, N, Text); }
    char Text[N];
};

// The name is part of the type because Read is a bare function pointer and has no room for it;
// each name makes its own function.
template <optionName Name>
std::optional<std::string> readChartOption(chartCommand& opts, std::string_view value) {
    const std::string_view name = Name.Text;
    // The engine's table knows the option without its dashes, so they are put back only for the
    // message.
    if (backend::setChartOption(opts.Chart, name, value) != backend::OptionReading::Set) {
        return "--" + std::string(name) + " needs " + backend::chartOptionChoices(name, "") +
               ", not \"" + backend::excerpt(value) + "\"";
    }
    return std::nullopt;
}

const std::vector<optionSpec>& optionTable() {
    // Built on the first call and kept until the program ends, so the pointers findOption gives
    // out stay valid.
    static const std::vector<optionSpec> table = {
        {"--width",
         {},
         false,
         "a number",
         [](chartCommand& o, std::string_view v) { return readNumber(o.Width, "--width", v); }},
        {"--colors",
         {},
         false,
         "a number",
         [](chartCommand& o, std::string_view v) { return readNumber(o.Colors, "--colors", v); }},
        {"--cell",
         {"export"},
         false,
         "a number",
         [](chartCommand& o, std::string_view v) { return readNumber(o.Cell, "--cell", v); }},
        {"--paper",
         {"pattern"},
         false,
         "a4, a3 or letter",
         [](chartCommand& o, std::string_view v) -> std::optional<std::string> {
             const auto paper = pattern::parsePaper(v);
             if (!paper) {
                 return "--paper needs a4, a3 or letter, not \"" + backend::excerpt(v) + "\"";
             }
             // Reached only with a value that was understood; a refused one returned its message
             // above.
             o.Sheet = *paper;
             return std::nullopt;
         }},
        {"--bw",
         {"pattern"},
         true,
         "",
         [](chartCommand& o, std::string_view) -> std::optional<std::string> {
             o.BlackWhite = true;
             return std::nullopt;
         }},
        {"--lang",
         {"pattern"},
         false,
         "pt or en",
         [](chartCommand& o, std::string_view v) -> std::optional<std::string> {
             const auto language = pattern::parseLanguage(v);
             if (!language) {
                 return "--lang needs pt or en, not \"" + backend::excerpt(v) + "\"";
             }
             o.Lang = *language;
             return std::nullopt;
         }},
        {"--threads", {}, false, "basic or full", readChartOption<"threads">},
        {"--match", {}, false, "rgb or perceptual", readChartOption<"match">},
        {"--cleanup",
         {},
         true,
         "",
         [](chartCommand& o, std::string_view) -> std::optional<std::string> {
             // A flag carries no text, so the engine's table is handed "true" in its place.
             backend::setChartOption(o.Chart, "cleanup", "true");
             return std::nullopt;
         }},
        {"--blends",
         {},
         true,
         "",
         [](chartCommand& o, std::string_view) -> std::optional<std::string> {
             backend::setChartOption(o.Chart, "blends", "true");
             return std::nullopt;
         }},
    };
    return table;
}

// Null means either that no option has this name or that this command does not take it. Both are
// reported alike: "--cell" is found for export, but for convert it is an unknown option.
const optionSpec* findOption(std::string_view command, std::string_view name) {
    for (const auto& option : optionTable()) {
        if (option.Name != name) {
            continue;
        }
        if (option.Commands.empty()) {
            return &option;
        }
        for (const auto c : option.Commands) {
            if (c == command) {
                return &option;
            }
        }
    }
    return nullptr;
}

// Returns the status so that a caller can report and leave in one statement, with `return
// usageError(...)`.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tramelia-chart: %s\n%s", message.c_str(), usageText);
    return 2;
}

}  // namespace

// For failures of the work itself: the usage text would not help there, so only the message is
// printed, and the status is 1 instead of 2. The pattern writer uses it too, hence its place
// outside the unnamed namespace.
int engineError(const backend::Error& error) {
    std::fprintf(stderr, "tramelia-chart: %s\n", error.Message.c_str());
    return 1;
}

// One side of zero is enough to refuse, for instance 80 × 0 stitches. The commands that save a
// file call this before they write, so an empty chart does not touch the output; convert does not
// call it and writes the JSON of whatever chart it got.
backend::Status refuseEmptyChart(const backend::ChartDocument& chart) {
    if (chart.Width > 0 && chart.Height > 0)
        return {};
    return backend::fail("the chart is empty (" + std::to_string(chart.Width) + " × " +
                         std::to_string(chart.Height) + " stitches); try a larger --width");
}

// Files[0] is the input for every command, and readCommandLine has made sure it is there.
backend::Result<backend::ChartDocument> chartOfCommand(const chartCommand& opts) {
    return charts::chartOf(opts.Files[0], opts.Width, opts.Colors, opts.Chart);
}

int convert(const chartCommand& opts) {
    const auto document = chartOfCommand(opts);
    if (!document) {
        return engineError(document.error());
    }
    // The kinds are spliced in just before the last character, which has to be the object's
    // closing brace: {"a":1} with ,"b":2 becomes {"a":1,"b":2}. The text from ChartJSON must
    // therefore end with that brace and nothing after it.
    std::string json = backend::ChartJSON(backend::imageOf(*document));
    // A chart file's other kinds and its fabric in the document's form, their entries indices
    // into dmcList; a photo's chart has none and is the JSON it always was.
    json.insert(json.size() - 1, backend::KindsJSON(*document));
    // Added after the splice: a newline put on earlier would be the last character, and the kinds
    // would land behind the brace.
    json.push_back('\n');
    // Output is buffered, so a full disk or a closed pipe may show only at the flush. Both results
    // are checked, so that a cut-off JSON does not end with status 0.
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tramelia-chart: write to standard output failed\n");
        return 1;
    }
    return 0;
}

int exportChart(const chartCommand& opts) {
    const auto document = chartOfCommand(opts);
    if (!document) {
        return engineError(document.error());
    }
    // Comes between making the chart and saving it, so that nothing is written for a chart without
    // stitches.
    if (const auto empty = refuseEmptyChart(*document); !empty) {
        return engineError(empty.error());
    }
    if (const auto saved = charts::saveChartImage(opts.Files[1], *document, opts.Cell); !saved) {
        return engineError(saved.error());
    }
    return 0;
}

int saveChart(const chartCommand& opts) {
    const auto document = chartOfCommand(opts);
    if (!document) {
        return engineError(document.error());
    }
    if (const auto empty = refuseEmptyChart(*document); !empty) {
        return engineError(empty.error());
    }
    if (const auto saved = charts::saveChartFile(opts.Files[1], *document); !saved) {
        return engineError(saved.error());
    }
    return 0;
}

// Gives back a command that is ready to run or, when there is nothing to run, the exit status: 0
// after the help, 2 after a refusal whose message is already printed. A returned command has a
// known name, exactly the number of files it needs and only options it accepts.
std::variant<chartCommand, int> readCommandLine(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Looked for before anything else and in any place, so help is given even when the rest is
    // wrong, and even where a value was due, as in "export --cell --help".
    for (const auto arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
    }
    if (args.empty()) {
        return usageError("no command given");
    }
    chartCommand opts;
    // The command has to come first: "--width 50 convert" is refused as the unknown command
    // "--width".
    opts.Command = args[0];
    // Set before the options are read, so that --lang can replace it.
    opts.Lang = pattern::systemLanguage();
    if (opts.Command != "convert" && opts.Command != "export" && opts.Command != "pattern" &&
        opts.Command != "chart") {
        return usageError("unknown command \"" + backend::excerpt(opts.Command) + "\"");
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Whatever does not start with two dashes is a file, a name such as "-x.png" included.
        // Files and options may be mixed; only the order among the files counts, input first and
        // output second.
        if (!arg.starts_with("--")) {
            opts.Files.emplace_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Split at the first "=", so "--width=50" gives "--width" and "50". With "--width=" the
        // value is present but empty: it does not take the next argument and is refused by the
        // option's own reader.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const optionSpec* option = findOption(opts.Command, name);
        if (option == nullptr) {
            return usageError("unknown option " + backend::excerpt(name));
        }
        // "--bw=1" ends here; a flag is either given or not.
        if (option->Flag && value) {
            return usageError(backend::excerpt(name) + " takes no value");
        }
        // The next argument is taken as the value whatever it looks like. That is how "--colors
        // -5" works, and why "--width --bw" complains that "--bw" is no whole number.
        if (!option->Flag && !value) {
            if (i + 1 >= args.size()) {
                return usageError(std::string(name) + " needs " + std::string(option->Wants));
            }
            // Moving `i` on keeps the value from being read again as a file or an option.
            value = args[++i];
        }
        // Each reader overwrites what was there, so of an option given twice the later one counts.
        if (const auto refused = option->Read(opts, value.value_or("")); refused) {
            return usageError(*refused);
        }
        // Records that the option was given, whatever its value: the check below on chart files
        // cannot tell "--width 80" from the default by looking at Width.
        opts.Given.emplace_back(option->Name);
    }
    // convert writes to standard output and needs just its input; the others also need a file to
    // write. Too many files are refused with the same message as too few.
    const std::size_t wanted = opts.Command == "convert" ? 1 : 2;
    if (opts.Files.size() != wanted) {
        if (opts.Command == "convert") {
            return usageError("convert needs one PHOTO");
        }
        if (opts.Command == "chart") {
            return usageError("chart needs a PHOTO and an OUT.oxs");
        }
        return usageError(opts.Command == "export" ? "export needs a PHOTO and an OUT.jpg"
                                                   : "pattern needs a PHOTO and an OUT.pdf");
    }
    if (opts.Command == "chart" && !charts::isChartFile(opts.Files[0])) {
        // What a chart file cannot hold is refused before the photo is even opened.
        const auto& limits = backend::chartLimits;
        // Concerns the chart command alone: export and pattern do not write a chart file, so these
        // limits do not bind them here. The messages take their numbers from the same limits as
        // the tests and stay in step with them.
        if (opts.Width > limits.Side) {
            return usageError("--width is at most " + std::to_string(limits.Side) +
                              " stitches for a chart file, not " + std::to_string(opts.Width));
        }
        // The range reaches below zero because 0 or less means no limit on colours, so negative
        // values are valid input.
        if (opts.Colors < -limits.ColorLimit || opts.Colors > limits.ColorLimit) {
            return usageError("--colors is from " + std::to_string(-limits.ColorLimit) + " to " +
                              std::to_string(limits.ColorLimit) + " for a chart file, not " +
                              std::to_string(opts.Colors));
        }
    }
    // Holds for every command. "export --width 80 a.oxs out.jpg" is refused although 80 is the
    // default, while "--cell 10" passes, as it concerns the drawing and not the making of the
    // chart. The first such option on the command line is the one named.
    if (charts::isChartFile(opts.Files[0])) {
        for (const auto& given : opts.Given) {
            if (std::ranges::find(photoOptions, given) != std::end(photoOptions)) {
                std::fprintf(stderr,
                             "tramelia-chart: %s makes a chart from a photo; %s is a chart "
                             "already\n",
                             given.c_str(), opts.Files[0].c_str());
                return 2;
            }
        }
    }
    return opts;
}

int runChartCommand(int argc, char** argv, patternCommand pattern) {
    // Comes first, before any command can have begun to write a file.
    removeUnfinishedOnSignals();
    const auto read = readCommandLine(argc, argv);
    // Null when a command came back; otherwise the message or help is already printed and the
    // status only has to be passed on.
    if (const int* status = std::get_if<int>(&read)) {
        return *status;
    }
    const chartCommand& command = std::get<chartCommand>(read);
    if (command.Command == "pattern") {
        // `argv` goes along untouched, so that the function can hand the whole command line to
        // another program.
        return pattern(command, argv);
    }
    if (command.Command == "chart") {
        return saveChart(command);
    }
    // Only convert and export are left here, since readCommandLine refuses other names. A new
    // command needs its own branch above, or it would run as an export.
    return command.Command == "convert" ? convert(command) : exportChart(command);
}
