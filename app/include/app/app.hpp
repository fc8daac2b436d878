#pragma once
// App: the one object bound to the page. Its operations wrap the window's file dialogs
// around the chart engine and keep nothing between calls but what closing the window asks. Every
// operation runs on a worker thread of the bridge, several at once; none may run on the GUI thread
// (the dialogs block the caller).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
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

class App {
  public:
    // The start-up hook: stores the window context. Called once, before the first operation.
    void startup(shell::WindowContext context);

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
    // Asks for the target with a dialog offering "<title>.oxs" ("ponto_cruz.oxs" for a chart
    // without a title) and writes the chart file there, without the palette entries no stitch
    // takes (withoutUnusedEntries). The saved path, or "" when cancelled.
    backend::Result<std::string> SaveChart(const backend::ChartDocument& document);
    // SaveImageWith for the document: the same dialog, the same JPEG for a chart just made from
    // a photo with the same settings.
    backend::Result<std::string> SaveChartImage(const backend::ChartDocument& document,
                                                std::int64_t cellSize);
    // SavePatternWith for the document: the same dialog and checks, the same PDF for a chart
    // just made from a photo. `lang`: "en" or "pt", the pattern's language; others are refused
    // before any dialog.
    backend::Result<std::string> SaveChartPattern(const backend::ChartDocument& document,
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
    backend::Status SetEditState(const editStateArgument& state);
    backend::Status CloseWindow();
    // What the window asks before closing: the program's window settings take it.
    std::shared_ptr<shell::CloseGuard> closeGuard() const { return closing; }

    // The operations as the bridge publishes them, under the name "App". `this` must
    // outlive every call.
    shell::BoundObject binding();

  private:
    // Asks for the target with `dialog` and hands it to `write`: the saved file's path, or ""
    // when the stitcher cancels (nothing is made then).
    backend::Result<std::string> saveThrough(
        const shell::DialogOptions& dialog,
        const std::function<backend::Status(const std::string& target)>& write);

    shell::WindowContext ctx;
    std::shared_ptr<shell::CloseGuard> closing = std::make_shared<shell::CloseGuard>();
};
