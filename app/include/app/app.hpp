#pragma once
// App: the one object bound to the page. Its operations wrap the window's file dialogs
// around the chart engine. Between calls it keeps only what a document program keeps for one
// run: what closing the window asks, the page's language, the folder of the last file chosen
// (where every dialog starts), the chart file the page's chart was opened from or last saved to,
// and the file the program was started with. Nothing is stored between runs. Every operation
// runs on a worker thread of the bridge, several at once; none may run on the GUI thread (the
// dialogs block the caller).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/close_question.hpp"
#include "colour/colors.hpp"
#include "core/chart_document.hpp"
#include "core/chart_options.hpp"
#include "export/text_chart.hpp"
#include "shell/bind.hpp"
#include "shell/close_guard.hpp"
#include "shell/dialogs.hpp"

// A chart file the stitcher opened: where it is, and its chart.
struct openedChart {
    std::string Path;
    backend::ChartDocument Document;
};

// The file the program was started with, as StartFile answers it: a photo's path, or a chart
// file read.
struct startingFile {
    std::string Photo;
    std::optional<openedChart> Chart;
};

class App {
  public:
    // The start-up hook: stores the window context. Called once, before the first operation.
    void startup(shell::WindowContext context);
    // The file named on the command line (`tramelia FILE`), made absolute. Called before the
    // window opens; StartFile answers it.
    void openAtStart(const std::string& path);

    // The chosen picture's path, or an empty text when the stitcher cancels.
    backend::Result<std::string> PickFile();
    // "data:<media type>;base64,<bytes>"; the media type comes from the extension alone. Only a
    // PNG or JPEG picture, told by its first bytes as the image request tells it, is answered
    // (else "not a PNG or JPEG picture"); only a regular file of at most 256 MB is read.
    backend::Result<std::string> GetImageBase64(const std::string& path);
    backend::Result<backend::ProcessedImage> ProcessImage(const std::string& path,
                                                          std::int64_t width,
                                                          std::int64_t colorLimit);
    // Asks for the target, converts the picture again and writes the JPEG there. A cancelled
    // dialog converts and writes nothing.
    backend::Status SaveImage(const std::string& path, std::int64_t width, std::int64_t colorLimit,
                              std::int64_t cellSize);

    // Asks for the target with a dialog offering "ponto_cruz.pdf", converts the picture again as
    // SaveImage does and writes the printable pattern there. `paper`: "a4", "a3", "letter" or
    // "system" (the locale's paper); `style`: "color" or "bw"; others are refused before any
    // dialog. Returns the saved file's path, or "" when the stitcher cancelled.
    backend::Result<std::string> SavePattern(const std::string& path, std::int64_t width,
                                             std::int64_t colorLimit, const std::string& paper,
                                             const std::string& style);
    // SavePattern with a choice of threads, matching and clean-up; the default options give
    // exactly what SavePattern gives.
    backend::Result<std::string> SavePatternWith(const std::string& path, std::int64_t width,
                                                 std::int64_t colorLimit, const std::string& paper,
                                                 const std::string& style,
                                                 const backend::ChartOptions& options);
    // The same two with a choice of threads, matching and clean-up; the default options give
    // exactly what the operations above give. SaveImageWith answers the saved file's path, or an
    // empty text when the stitcher cancels.
    backend::Result<backend::ProcessedImage> ProcessImageWith(const std::string& path,
                                                              std::int64_t width,
                                                              std::int64_t colorLimit,
                                                              const backend::ChartOptions& options);
    backend::Result<std::string> SaveImageWith(const std::string& path, std::int64_t width,
                                               std::int64_t colorLimit, std::int64_t cellSize,
                                               const backend::ChartOptions& options);

    // Every dialog starts in the folder of the last file chosen in this run (the desktop's
    // choice before the first) and shows its own buttons in the page's language; the chart
    // file's and the PDF's dialogs speak it throughout (app/dialog_settings.hpp). The page's
    // language is the one SetEditState last told, the system's before.

    // The document: a chart the page holds, edits and sends back to be saved, so that every
    // save writes the chart on screen (JSON in export/document_json.hpp).

    // The document of the photo's chart, made as ProcessImageWith makes it.
    backend::Result<backend::ChartDocument> ProcessChart(const std::string& path,
                                                         std::int64_t width,
                                                         std::int64_t colorLimit,
                                                         const backend::ChartOptions& options);
    // Asks for a chart file with a dialog that lists OXS files and reads it; nullopt when the
    // stitcher cancels. The reader's errors ("chart: ...") as they are.
    backend::Result<std::optional<backend::ChartDocument>> OpenChart();
    // OpenChart with the file's path beside its chart. A file that starts as a PNG or JPEG
    // picture and is no chart file is refused with the reader's text and the code
    // PictureNotChart.
    backend::Result<std::optional<openedChart>> OpenChartFile();
    // Once: the file the program was started with. A chart file (ending in .oxs) is read as
    // OpenChartFile reads it, with its errors; any other file is answered as a photo, for the
    // page to open as Open Photo does. nullopt without one, and on every later call.
    backend::Result<std::optional<startingFile>> StartFile();
    // Asks for the target with a dialog offering "<title>.oxs" ("ponto_cruz.oxs" for a chart
    // without a title, "cross_stitch.oxs" in English) and writes the chart file there, without the
    // palette entries no stitch takes (withoutUnusedEntries); it is then the chart file Save
    // writes. The saved path, or "" when cancelled.
    backend::Result<std::string> SaveChart(const backend::CheckedChart& chart);
    // Save: when `path` is the chart file the page's chart was opened from or last saved to, the
    // chart is written there again, atomically and without a dialog; otherwise (a photo's chart
    // before its first save, "") it is asked for as SaveChart asks. The saved path, or "".
    backend::Result<std::string> SaveChartFile(const backend::CheckedChart& chart,
                                               const std::string& path);
    // Save As: always asks, in the page's language, offering the chart file's own name in its
    // folder when `path` is that file, else what SaveChart offers. The saved path, or "".
    backend::Result<std::string> SaveChartAs(const backend::CheckedChart& chart,
                                             const std::string& path);
    // SaveImageWith for the document: the same dialog, the same JPEG for a chart just made from
    // a photo with the same settings.
    backend::Result<std::string> SaveChartImage(const backend::CheckedChart& chart,
                                                std::int64_t cellSize);
    // The chart saves take the page's document as its reader checked it (backend::CheckedChart)
    // and check it no more.
    // SavePatternWith for the document: the same PDF for a chart just made from a photo. `lang`:
    // "en" or "pt", the pattern's language and its dialog's; others are refused before any dialog.
    // The dialog offers the chart's title as the PDF's name (its photo's, or the chart file's,
    // without one).
    backend::Result<std::string> SaveChartPattern(const backend::CheckedChart& chart,
                                                  const std::string& paper,
                                                  const std::string& style,
                                                  const std::string& lang);

    // Every thread of a range, so the page can offer threads a chart does not use yet: `name`
    // "basic" (the 40) or "full" (the whole six-strand range), in the engine's table order.
    // Another name is refused with "thread range must be "basic" or "full", got <name>".
    backend::Result<std::span<const backend::DMCColor>> ThreadRange(const std::string& name);
    // Closing the window with unsaved edits: the page tells its edit state whenever it changes,
    // and the window asks before it closes while the chart has unsaved edits (in the state's
    // language). CloseWindow closes the window without asking: the page calls it once the save
    // asked for by the close question succeeded. "the window is not open" without a window.
    // The state's language is the page's, for the dialogs too.
    backend::Status SetEditState(const editStateArgument& state);
    backend::Status CloseWindow();
    // Closes the window as its close button does (Ctrl+Q): asking first while edits are unsaved.
    backend::Status RequestClose();
    // What the window asks before closing: the program's window settings take it.
    std::shared_ptr<shell::CloseGuard> closeGuard() const { return closing; }

    // The operations as the bridge publishes them, under the name "App". `this` must
    // outlive every call.
    shell::BoundObject binding();

  private:
    // Asks for the target with `dialog` and hands it to `write`: the saved file's path, or ""
    // when the stitcher cancels (nothing is made then).
    backend::Result<std::string> saveThrough(
        shell::DialogOptions dialog,
        const std::function<backend::Status(const std::string& target)>& write);
    // `dialog` as this run shows it: in the last folder (unless it names one) and the page's
    // language.
    shell::DialogOptions inThisRun(shell::DialogOptions dialog) const;
    // A file the stitcher chose or was given: its folder is where the next dialog starts.
    void chosen(const std::string& path);
    std::string language() const;
    // The chart file the stitcher picks in the open dialog (remembered as chosen), "" when she
    // cancels; "the window is not ready" without a window.
    backend::Result<std::string> pickChartFile();
    // The chart file at `path`, read; a picture is refused as OpenChartFile says.
    backend::Result<openedChart> readChartFile(const std::string& path);
    // Writes the chart file at `target` without the unused entries, and remembers it.
    backend::Status writeChartFile(const std::string& target, const backend::CheckedChart& chart);

    shell::WindowContext ctx;
    mutable std::mutex mutex_;  // guards the four below
    std::string lang_;          // "en" or "pt"; empty: the system's
    std::string folder_;        // the folder of the last file chosen, "" before the first
    std::string chartFile_;     // the chart file last opened or saved, "" before the first
    std::string startFile_;     // the command line's file, until StartFile answers it
    std::shared_ptr<shell::CloseGuard> closing = std::make_shared<shell::CloseGuard>();
};
