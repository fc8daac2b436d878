#pragma once
// The printed pattern: a chart of the engine written as a PDF a stitcher can stitch from, with a
// cover (title and credits, picture, page map, what to buy and cut, a scale bar), the thread key
// and the chart split evenly over pages of numbered squares, each holding its thread's symbol,
// all in English or Portuguese. Synchronous; keeps nothing between calls; any thread, several at
// once.
//
// The window passes the page's language, and the chart document's title, designer and copyright,
// in PatternOptions; the command line passes --lang or the language the window would choose
// (systemLanguage). The same options give the same bytes from both.

#include <string>
#include <string_view>

#include "core/chart_document.hpp"
#include "core/error.hpp"
#include "export/text_chart.hpp"
#include "pattern/language.hpp"
#include "pattern/paper.hpp"

namespace pattern {

enum class Style {
    Color,       // squares filled with their thread's colour, symbols in black or white
    BlackWhite,  // symbols only, nothing filled on the chart pages
};

// "color" or "bw"; anything else: `unknown style "<text>"`.
backend::Result<Style> parseStyle(std::string_view text);

struct PatternOptions {
    // Shown on the cover and every page's foot: the chart document's title, or the photo's file
    // name when it has none. Empty: Source's file name, or without one "Cross-stitch pattern"
    // ("Gráfico de ponto cruz"); never the PDF's own name.
    std::string Title;
    std::string Source;     // the photo or chart file the chart came from, when known
    std::string Designer;   // the cover and every foot, when not empty
    std::string Copyright;  // the same, after "©"
    Paper Sheet = Paper::A4;
    Style Look = Style::Color;
    Language Lang = Language::English;  // every text of the file
    // The file's creation date, "YYYY-MM-DDThh:mm:ssZ". The same chart and options always make
    // the same bytes, so callers pass a date of the photo rather than the clock's.
    std::string CreationDate = "2000-01-01T00:00:00Z";
};

// Writes `document` to `path` as a PDF: one key row and one symbol per palette entry with
// stitches (a blend's row names both threads, and a blend table and the threads to buy follow
// the key), no-stitch cells as empty squares. The file appears complete or not at all; an
// existing file is left untouched on failure. Errors: "open <path>: <reason>",
// "write <path>: <reason>", "pdf: <cairo's reason>", and for a document that is not a whole chart
// those of backend::checkChartForm ("chart: the chart is empty", ...).
backend::Status SaveDocumentPattern(const std::string& path, const backend::ChartDocument& document,
                                    const PatternOptions& options);
// The same for a chart already checked, which is not checked again.
backend::Status SaveDocumentPattern(const std::string& path, const backend::CheckedChart& chart,
                                    const PatternOptions& options);

// Writes `chart` to `path` as a PDF: SaveDocumentPattern of the chart as a document
// (printedDocument), so a photo's chart prints as its document does. Errors:
// "pattern: the chart is empty", "pattern: the chart's rows do not match its size", and those
// of SaveDocumentPattern.
backend::Status SavePattern(const std::string& path, const backend::ProcessedImage& chart,
                            const PatternOptions& options);

// The pattern's title for a photo: its file name, without the folders.
std::string patternTitle(const std::string& photoPath);

// The photo's modification time in UTC as "YYYY-MM-DDThh:mm:ssZ"; the default date of
// PatternOptions when the photo cannot be read.
std::string photoDate(const std::string& photoPath);

}  // namespace pattern
