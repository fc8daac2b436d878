#pragma once
// The command line of tramelia-chart: its usage, its options and how they are read, and the
// commands that need the chart engine alone. Shared by tramelia-chart and its pattern writer,
// so both read a command line the same way and answer it with the same texts.
//
// Exit statuses: 0 done, 1 the engine refused (its message on stderr), 2 the command line is
// wrong.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/chart_document.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"
#include "pattern/language.hpp"
#include "pattern/paper.hpp"

struct chartCommand {
    std::string Command;  // convert, export, pattern or chart
    std::int64_t Width = 80;
    std::int64_t Colors = 24;
    std::int64_t Cell = 20;
    pattern::Paper Sheet = pattern::Paper::A4;
    bool BlackWhite = false;
    pattern::Language Lang = pattern::Language::English;  // --lang, else the window's choice
    backend::ChartOptions Chart;
    std::vector<std::string> Files;
    std::vector<std::string> Given;  // the options given, by name ("--width")
};

// The command `argv` asks for, or the status to exit with at once: 0 after printing the usage
// for --help, 2 after printing what is wrong and the usage to stderr.
std::variant<chartCommand, int> readCommandLine(int argc, char** argv);

// "tramelia-chart: <message>" on stderr; returns 1.
int engineError(const backend::Error& error);

// Whether `chart` may be saved: one without rows or columns (a picture far wider than tall, or
// --width 0) would make an empty file that looks saved. "the chart is empty (W × H stitches);
// try a larger --width". Every command that writes a file asks before writing.
backend::Status refuseEmptyChart(const backend::ChartDocument& chart);

// The chart's JSON on stdout.
int convert(const chartCommand& command);
// The chart as a printable JPEG.
int exportChart(const chartCommand& command);
// The chart as a chart file.
int saveChart(const chartCommand& command);
// The document of the command's PHOTO or chart file.
backend::Result<backend::ChartDocument> chartOfCommand(const chartCommand& command);

// A whole run: clears unfinished saves on SIGINT and SIGTERM (removeUnfinishedOnSignals), reads
// the command line, then runs convert, export or chart, or hands `pattern` to `pattern` (with the
// command read and the program's own argv). Returns the exit status.
using patternCommand = int (*)(const chartCommand& command, char** argv);
int runChartCommand(int argc, char** argv, patternCommand pattern);
