#include "app/app.hpp"

#include "app/picture_files.hpp"
#include "chart/document.hpp"
#include "charts/chart_files.hpp"
#include "charts/chart_pattern.hpp"
#include "colour/thread_match.hpp"
#include "core/excerpt.hpp"
#include "dialog_settings.hpp"
#include "export/oxs.hpp"
#include "pattern/pattern.hpp"

void App::startup(shell::WindowContext context) {
    ctx = std::move(context);
}

backend::Result<std::string> App::saveThrough(
    const shell::DialogOptions& dialog,
    const std::function<backend::Status(const std::string& target)>& write) {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto target = ctx->saveFile(dialog);
    if (!target)
        return backend::fail(target.error());
    if (target->empty())
        return std::string();
    if (auto written = write(*target); !written)
        return backend::fail(written.error());
    return *target;
}

backend::Status App::SetEditState(const editStateArgument& state) {
    closing->ask(closeQuestion(state));
    return {};
}

backend::Status App::CloseWindow() {
    return closing->close();
}

backend::Result<std::string> App::PickFile() {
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

namespace {

// The pattern's paper and style as the page names them; refused before any dialog opens.
backend::Result<pattern::PatternOptions> patternLook(const std::string& paper,
                                                     const std::string& style) {
    pattern::PatternOptions options;
    if (paper == "system") {
        options.Sheet = pattern::systemPaper();
    } else {
        auto sheet = pattern::parsePaper(paper);
        if (!sheet)
            return std::unexpected(sheet.error());
        options.Sheet = *sheet;
    }
    auto look = pattern::parseStyle(style);
    if (!look)
        return std::unexpected(look.error());
    options.Look = *look;
    return options;
}

}  // namespace

backend::Result<std::string> App::SaveImageWith(const std::string& path, std::int64_t width,
                                                std::int64_t colorLimit, std::int64_t cellSize,
                                                const backend::ChartOptions& options) {
    return saveThrough(saveDialogOptions(), [&](const std::string& target) -> backend::Status {
        auto document = backend::MakeChart(path, width, colorLimit, options);
        if (!document)
            return backend::fail(document.error());
        return charts::saveChartImage(target, *document, cellSize);
    });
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
    auto look = patternLook(paper, style);
    if (!look)
        return std::unexpected(look.error());
    return saveThrough(patternDialogOptions(), [&](const std::string& target) -> backend::Status {
        auto document = backend::MakeChart(path, width, colorLimit, chartOptions);
        if (!document)
            return backend::fail(document.error());
        // Titled and dated from the photo, so the window's file is the command line's, byte for
        // byte.
        return charts::saveChartPattern(target, *document, *look);
    });
}

backend::Result<backend::ChartDocument> App::ProcessChart(const std::string& path,
                                                          std::int64_t width,
                                                          std::int64_t colorLimit,
                                                          const backend::ChartOptions& options) {
    return backend::MakeChart(path, width, colorLimit, options);
}

backend::Result<std::optional<backend::ChartDocument>> App::OpenChart() {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto chosen = ctx->openFile(chartOpenDialogOptions());
    if (!chosen)
        return backend::fail(chosen.error());
    if (chosen->empty())
        return std::nullopt;
    auto document = backend::ReadOXS(*chosen);
    if (!document)
        return std::unexpected(document.error());
    return std::move(*document);
}

backend::Result<std::string> App::SaveChart(const backend::ChartDocument& document) {
    return saveThrough(chartSaveDialogOptions(document.Title),
                       [&](const std::string& target) -> backend::Status {
                           // Threads the stitcher's edits left without stitches are not
                           // hers to buy or read past in the key: the file leaves them out.
                           const auto kept = backend::withoutUnusedEntries(document);
                           if (auto saved = charts::saveChartFile(target, kept); !saved)
                               return backend::fail(saved.error());
                           return {};
                       });
}

backend::Result<std::string> App::SaveChartImage(const backend::ChartDocument& document,
                                                 std::int64_t cellSize) {
    return saveThrough(saveDialogOptions(), [&](const std::string& target) -> backend::Status {
        return charts::saveChartImage(target, document, cellSize);
    });
}

backend::Result<std::string> App::SaveChartPattern(const backend::ChartDocument& document,
                                                   const std::string& paper,
                                                   const std::string& style,
                                                   const std::string& lang) {
    auto look = patternLook(paper, style);
    if (!look)
        return std::unexpected(look.error());
    auto language = pattern::parseLanguage(lang);
    if (!language)
        return std::unexpected(language.error());
    look->Lang = *language;
    if (auto printable = charts::checkPrintable(document); !printable)
        return std::unexpected(printable.error());
    return saveThrough(patternDialogOptions(), [&](const std::string& target) -> backend::Status {
        return charts::saveChartPattern(target, document, *look);
    });
}

backend::Result<std::span<const backend::DMCColor>> App::ThreadRange(const std::string& name) {
    backend::ChartOptions options;
    if (backend::setChartOption(options, "threads", name) != backend::OptionReading::Set)
        return backend::fail("thread range must be " +
                             backend::chartOptionChoices("threads", "\"") + ", got " +
                             backend::excerpt(nlohmann::json(name).dump(
                                 -1, ' ', false, nlohmann::json::error_handler_t::replace)));
    return backend::threadsOf(options.Threads);
}

backend::Result<std::string> App::GetImageBase64(const std::string& path) {
    auto bytes = readPictureFile(path);
    if (!bytes)
        return backend::fail(bytes.error());
    std::string type = imageMediaType(path);
    std::string url;
    url.reserve(5 + type.size() + 8 + (bytes->size() + 2) / 3 * 4);
    url.append("data:").append(type).append(";base64,");
    appendBase64(url, *bytes);
    return url;
}
