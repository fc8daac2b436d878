/*
 * Answers the page's requests: picking a photo, converting it, showing it, and saving it as a JPEG
 * chart or a printable pattern. Both saves ask for the target first and then convert the photo
 * again from its path and settings, so no earlier result is needed or kept. The window context is
 * the only state these methods share; startup has to store it before a dialog can open, while
 * converting and building the data URL work without it. A failure of a lower call is handed back
 * with its error.
 */
#include "app/app.hpp"

#include "app/dialog_settings.hpp"
#include "app/picture_files.hpp"
#include "export/export.hpp"
#include "pattern/pattern.hpp"

void App::startup(shell::WindowContext context) {
    ctx = std::move(context);
}

backend::Result<std::string> App::PickFile() {
    // Before startup has stored a context there is no window to ask, and the dereference below
    // needs one.
    if (!ctx)
        return backend::fail("the window is not ready");
    auto chosen = ctx->openFile(openDialogOptions());
    if (!chosen)
        return backend::fail(chosen.error());
    return *chosen;
}

backend::Result<backend::ProcessedImage> App::ProcessImage(const std::string& path,
                                                           std::int64_t width,
                                                           std::int64_t colorLimit) {
    return backend::ProcessImage(path, width, colorLimit);
}

// The saved path is dropped here, so a cancelled dialog and a finished save both come back as
// success.
backend::Status App::SaveImage(const std::string& path, std::int64_t width, std::int64_t colorLimit,
                               std::int64_t cellSize) {
    auto saved = SaveImageWith(path, width, colorLimit, cellSize, backend::ChartOptions{});
    if (!saved)
        return backend::fail(saved.error());
    return {};
}

backend::Result<backend::ProcessedImage> App::ProcessImageWith(
    const std::string& path, std::int64_t width, std::int64_t colorLimit,
    const backend::ChartOptions& options) {
    return backend::ProcessImageWith(path, width, colorLimit, options);
}

backend::Result<std::string> App::SaveImageWith(const std::string& path, std::int64_t width,
                                                std::int64_t colorLimit, std::int64_t cellSize,
                                                const backend::ChartOptions& options) {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto target = ctx->saveFile(saveDialogOptions());
    if (!target)
        return backend::fail(target.error());
    // An empty target is the cancelled dialog. It is tested before the conversion, so cancelling
    // costs no work and is not an error.
    if (target->empty())
        return std::string();
    auto chart = backend::ProcessImageWith(path, width, colorLimit, options);
    if (!chart)
        return backend::fail(chart.error());
    // The requested cell size passes through printableCellSize first, so the writer gets the
    // engine's adjusted size and not the page's raw number.
    if (auto written = backend::SaveToJPG(*target, *chart, backend::printableCellSize(cellSize));
        !written)
        return backend::fail(written.error());
    return *target;
}

backend::Result<std::string> App::SavePattern(const std::string& path, std::int64_t width,
                                              std::int64_t colorLimit, const std::string& paper,
                                              const std::string& style) {
    return SavePatternWith(path, width, colorLimit, paper, style, backend::ChartOptions{});
}

backend::Result<std::string> App::SavePatternWith(const std::string& path, std::int64_t width,
                                                  std::int64_t colorLimit, const std::string& paper,
                                                  const std::string& style,
                                                  const backend::ChartOptions& chartOptions) {
    pattern::PatternOptions options;
    // "system" is resolved here and never reaches parsePaper, which gets the other names and
    // decides which of them to refuse.
    if (paper == "system") {
        options.Sheet = pattern::systemPaper();
    } else {
        auto sheet = pattern::parsePaper(paper);
        if (!sheet)
            return backend::fail(sheet.error());
        options.Sheet = *sheet;
    }
    auto look = pattern::parseStyle(style);
    if (!look)
        return backend::fail(look.error());
    options.Look = *look;
    // Paper and style are parsed before this test, so a wrong name is reported even when there is
    // no window yet.
    if (!ctx)
        return backend::fail("the window is not ready");
    auto target = ctx->saveFile(patternDialogOptions());
    if (!target)
        return backend::fail(target.error());
    if (target->empty())
        return std::string();
    auto chart = backend::ProcessImageWith(path, width, colorLimit, chartOptions);
    if (!chart)
        return backend::fail(chart.error());
    // Titled and dated from the photo, so the window's file is the command line's, byte for byte.
    options.Title = pattern::patternTitle(path);
    options.CreationDate = pattern::photoDate(path);
    if (auto saved = pattern::SavePattern(*target, *chart, options); !saved)
        return backend::fail(saved.error());
    return *target;
}

backend::Result<std::string> App::GetImageBase64(const std::string& path) {
    auto bytes = readPictureFile(path);
    if (!bytes)
        return backend::fail(bytes.error());
    std::string type = imageMediaType(path);
    std::string url;
    // Reserves the exact length: 5 for "data:", the type, 8 for ";base64," and four characters for
    // each started group of three bytes. Ten bytes typed image/png take 5 + 9 + 8 + 16 = 38.
    url.reserve(5 + type.size() + 8 + (bytes->size() + 2) / 3 * 4);
    url.append("data:").append(type).append(";base64,");
    appendBase64(url, *bytes);
    return url;
}
