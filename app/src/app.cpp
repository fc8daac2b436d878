/*
 * Carries out the page's operations on photos and chart files, from opening them to saving a JPEG,
 * a PDF or a chart file. Saves that ask for a target go through saveThrough, which shows the
 * dialog, remembers the folder and then runs the writing step it was given. Language, last folder,
 * current chart file and start file are shared between worker threads under one mutex. It is held
 * just long enough to read or set them, not during a dialog or while a file is read or written,
 * and it is not recursive, so a method must release it before calling another that locks.
 */
#include "app/app.hpp"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/picture_files.hpp"
#include "chart/document.hpp"
#include "charts/chart_files.hpp"
#include "charts/chart_pattern.hpp"
#include "colour/thread_match.hpp"
#include "core/excerpt.hpp"
#include "core/picture_file.hpp"
#include "core/signatures.hpp"
#include "dialog_settings.hpp"
#include "export/oxs.hpp"
#include "pattern/language.hpp"
#include "pattern/pattern.hpp"

namespace {

// A bare file name has no parent and gives "", which inThisRun treats as no folder at all.
std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// An empty path gives an empty name, which SaveChartPattern relies on when it tries one source of
// a name after another.
std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Whether the file at `path` starts as a PNG or a JPEG picture does (false for a file that
// cannot be read, whose reason the chart reader gave already).
bool isPicture(const std::string& path) {
    auto file = backend::openPicture(path);
    if (!file)
        return false;
    char head[8] = {};
    // The view covers only the bytes really read, so a file shorter than the buffer is not judged
    // by the zeros behind them. Eight bytes are enough for the whole PNG signature.
    const std::size_t got = std::fread(head, 1, sizeof head, file->get());
    return !backend::pictureType(std::string_view(head, got)).empty();
}

}  // namespace

void App::startup(shell::WindowContext context) {
    // ctx is written without the mutex, so this has to be finished before a worker thread runs an
    // operation that reads it.
    ctx = std::move(context);
}

void App::openAtStart(const std::string& path) {
    std::error_code failed;
    // The form with an error code does not throw; when no absolute path can be made, the path is
    // kept as it was given.
    auto absolute = std::filesystem::absolute(path, failed);
    std::lock_guard lock(mutex_);
    // Normalising works on the text alone: "/home/a/../b.oxs" becomes "/home/b.oxs" without a look
    // at the disk.
    startFile_ = failed ? path : absolute.lexically_normal().string();
}

// Locks the mutex itself, so a caller that already holds it would deadlock.
std::string App::language() const {
    std::lock_guard lock(mutex_);
    if (!lang_.empty())
        return lang_;
    return std::string(pattern::languageCode(pattern::systemLanguage()));
}

shell::DialogOptions App::inThisRun(shell::DialogOptions dialog) const {
    // Asked before the lock below, because language() takes the same mutex.
    dialog.Language = language();
    std::lock_guard lock(mutex_);
    // A folder the caller has set wins over the last one used; SaveChartAs depends on this.
    if (dialog.DefaultDirectory.empty())
        dialog.DefaultDirectory = folder_;
    return dialog;
}

void App::chosen(const std::string& path) {
    // A cancelled dialog arrives here as an empty path and must not wipe the remembered folder.
    // PickFile counts on this and passes its answer on unchecked.
    if (path.empty())
        return;
    std::lock_guard lock(mutex_);
    folder_ = folderOf(path);
}

backend::Result<std::string> App::saveThrough(
    shell::DialogOptions dialog,
    const std::function<backend::Status(const std::string& target)>& write) {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto target = ctx->saveFile(inThisRun(std::move(dialog)));
    if (!target)
        return backend::fail(target.error());
    // Cancelling is a success with an empty path, and `write` is not called, so whatever work it
    // holds is not begun.
    if (target->empty())
        return std::string();
    // Remembered before the writing, so after a failed save the next dialog still starts in the
    // folder just chosen.
    chosen(*target);
    if (auto written = write(*target); !written)
        return backend::fail(written.error());
    return *target;
}

backend::Status App::SetEditState(const editStateArgument& state) {
    // The guard's question is replaced on each call, and is none once nothing is unsaved, so
    // telling the state after a save also stops the asking.
    closing->ask(closeQuestion(state));
    std::lock_guard lock(mutex_);
    // From here on language() answers this value; an empty one would bring back the system's
    // language.
    lang_ = state.Lang;
    return {};
}

backend::Status App::CloseWindow() {
    return closing->close();
}

backend::Status App::RequestClose() {
    return closing->requestClose();
}

backend::Result<std::string> App::PickFile() {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto picked = ctx->openFile(inThisRun(openDialogOptions()));
    if (!picked)
        return backend::fail(picked.error());
    chosen(*picked);
    return *picked;
}

backend::Result<backend::ProcessedImage> App::ProcessImage(const std::string& path,
                                                           std::int64_t width,
                                                           std::int64_t colorLimit) {
    return backend::ProcessImage(path, width, colorLimit);
}

backend::Status App::SaveImage(const std::string& path, std::int64_t width, std::int64_t colorLimit,
                               std::int64_t cellSize) {
    // Only success or failure is passed on: a cancelled dialog, an empty path from SaveImageWith,
    // counts as success here.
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
    // "system" is settled here; the other names go to parsePaper, which refuses those it does not
    // know.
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
    // The lambda holds references to this call's arguments, which is sound because saveThrough
    // runs it before returning. The photo is converted inside it, so a photo that cannot be read
    // is reported only after a target was chosen.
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
    // Done outside the lambda so that a wrong paper or style fails before the dialog; the lambda
    // then uses the finished look by reference.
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
    // chartFile_ is left alone: a chart file opened earlier stays remembered while the page shows
    // a photo's chart. That is why SaveChartFile compares the path the page sends before it
    // writes.
    return backend::MakeChart(path, width, colorLimit, options);
}

backend::Result<std::string> App::pickChartFile() {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto picked = ctx->openFile(inThisRun(chartOpenDialogOptions(language())));
    if (!picked)
        return backend::fail(picked.error());
    // The folder is remembered as soon as a file is picked, even if reading it fails afterwards.
    if (!picked->empty())
        chosen(*picked);
    return std::move(*picked);
}

backend::Result<std::optional<backend::ChartDocument>> App::OpenChart() {
    auto picked = pickChartFile();
    if (!picked)
        return std::unexpected(picked.error());
    if (picked->empty())
        return std::nullopt;
    auto document = backend::ReadOXS(*picked);
    if (!document)
        return std::unexpected(document.error());
    // Reached only after a successful read, so a file that fails to open does not replace the
    // chart file remembered before.
    std::lock_guard lock(mutex_);
    chartFile_ = *picked;
    return std::move(*document);
}

backend::Result<openedChart> App::readChartFile(const std::string& path) {
    // The reader decides first; the file's opening bytes are looked at only once it has refused,
    // so a readable chart is never turned away as a picture.
    auto document = backend::ReadOXS(path);
    if (!document) {
        // A picture taken for a chart reads as text that is not UTF-8: the code says what it is,
        // the reader's text stays as it is.
        if (!isPicture(path))
            return std::unexpected(document.error());
        return backend::fail(document.error().Message, backend::ErrorCode::PictureNotChart);
    }
    std::lock_guard lock(mutex_);
    // This exact text is what SaveChartFile later compares with the page's path to save without a
    // dialog.
    chartFile_ = path;
    return openedChart{path, std::move(*document)};
}

backend::Result<std::optional<openedChart>> App::OpenChartFile() {
    auto picked = pickChartFile();
    if (!picked)
        return std::unexpected(picked.error());
    if (picked->empty())
        return std::nullopt;
    auto opened = readChartFile(*picked);
    if (!opened)
        return std::unexpected(opened.error());
    return std::move(*opened);
}

backend::Result<std::optional<startingFile>> App::StartFile() {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        // Taking and clearing the path under one lock means that two calls at once cannot both get
        // the file. It is used up even if reading it then fails. The block ends here because
        // chosen and readChartFile lock the same mutex.
        path = std::exchange(startFile_, std::string());
    }
    if (path.empty())
        return std::nullopt;
    // Photo or chart, the file given at the start sets the folder of the first dialog, as a picked
    // one would.
    chosen(path);
    // One member is filled in each answer: the path for a photo here, the chart with an empty
    // Photo below.
    if (!charts::isChartFile(path))
        return startingFile{path, std::nullopt};
    auto opened = readChartFile(path);
    if (!opened)
        return std::unexpected(opened.error());
    return startingFile{"", std::move(*opened)};
}

backend::Status App::writeChartFile(const std::string& target, const backend::CheckedChart& chart) {
    // Threads the stitcher's edits left without stitches are not hers to buy or read past in
    // the key: the file leaves them out.
    const auto kept = backend::withoutUnusedEntries(chart);
    // The trimmed chart is a value of its own; the caller's chart keeps its unused entries, and
    // only the file lacks them.
    if (auto saved = charts::saveChartFile(target, kept); !saved)
        return backend::fail(saved.error());
    // Set after the write succeeded, so a failed Save As leaves the earlier chart file as the one
    // Save writes.
    std::lock_guard lock(mutex_);
    chartFile_ = target;
    return {};
}

backend::Result<std::string> App::SaveChart(const backend::CheckedChart& chart) {
    // Through writeChartFile the chosen target becomes the current chart file, so the next save to
    // it needs no dialog.
    return saveThrough(chartSaveDialogOptions(chart->Title, language()),
                       [&](const std::string& target) { return writeChartFile(target, chart); });
}

backend::Result<std::string> App::SaveChartFile(const backend::CheckedChart& chart,
                                                const std::string& path) {
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        // Without the test for empty, "" would equal the initial chartFile_ and the chart would be
        // written to no name. The comparison is by text: "/a/./x.oxs" does not match "/a/x.oxs"
        // and leads to the dialog.
        known = !path.empty() && path == chartFile_;
    }
    // The lock has ended with the block above; SaveChart locks again on its way through
    // saveThrough.
    if (!known)
        return SaveChart(chart);
    // Written straight to the known path, without chosen, so the folder for the next dialog stays
    // as it was.
    if (auto written = writeChartFile(path, chart); !written)
        return backend::fail(written.error());
    return path;
}

backend::Result<std::string> App::SaveChartAs(const backend::CheckedChart& chart,
                                              const std::string& path) {
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        // The same test as in SaveChartFile, but here it only shapes what the dialog offers; the
        // stitcher is asked either way.
        known = !path.empty() && path == chartFile_;
    }
    auto dialog =
        chartSaveAsDialogOptions(known ? nameOf(path) : std::string(), chart->Title, language());
    // With a chart from "/a/x.oxs" and a photo picked later in "/b", the dialog still opens in
    // "/a" and offers x.oxs, because inThisRun fills in only an empty folder.
    if (known)
        dialog.DefaultDirectory = folderOf(path);
    return saveThrough(std::move(dialog),
                       [&](const std::string& target) { return writeChartFile(target, chart); });
}

backend::Result<std::string> App::SaveChartImage(const backend::CheckedChart& chart,
                                                 std::int64_t cellSize) {
    // The document is already made, so only the image is produced after the dialog; nothing is
    // converted from the photo again.
    return saveThrough(saveDialogOptions(), [&](const std::string& target) -> backend::Status {
        return charts::saveChartImage(target, *chart, cellSize);
    });
}

backend::Result<std::string> App::SaveChartPattern(const backend::CheckedChart& chart,
                                                   const std::string& paper,
                                                   const std::string& style,
                                                   const std::string& lang) {
    auto look = patternLook(paper, style);
    if (!look)
        return std::unexpected(look.error());
    // From here to the end of the method this local hides the member function language(); the
    // dialog below takes `lang`, the text already accepted here.
    auto language = pattern::parseLanguage(lang);
    if (!language)
        return std::unexpected(language.error());
    look->Lang = *language;
    // The PDF is named as the chart is: its title, else the photo's or the chart file's name.
    std::string name = chart->Title;
    // A chart without a photo gives an empty name here too, and the search goes on below.
    if (name.empty())
        name = nameOf(chart->Origin.Photo);
    if (chart->Origin.Photo.empty()) {
        // A chart from a file, untitled: the pattern is titled with that file's name, as the
        // command line titles it, never with the PDF's own.
        std::lock_guard lock(mutex_);
        // Copied under the lock, which ends with this block, before saveThrough needs the mutex. A
        // titled chart gets its Source too, but keeps its title as the name.
        look->Source = chartFile_;
    }
    // An untitled chart opened from "/a/rosa.oxs" arrives here without a name, takes "/a/rosa.oxs"
    // as Source and offers the dialog "rosa.oxs".
    if (name.empty())
        name = nameOf(look->Source);
    return saveThrough(chartPatternDialogOptions(name, lang),
                       [&](const std::string& target) -> backend::Status {
                           return charts::saveChartPattern(target, chart, *look);
                       });
}

backend::Result<std::span<const backend::DMCColor>> App::ThreadRange(const std::string& name) {
    backend::ChartOptions options;
    // The name is read by the same parser as the "threads" chart option, so both accept the same
    // words; any answer but Set is a refusal. The message quotes the name as JSON with invalid
    // UTF-8 replaced, since dump would otherwise throw on it.
    if (backend::setChartOption(options, "threads", name) != backend::OptionReading::Set)
        return backend::fail("thread range must be " +
                             backend::chartOptionChoices("threads", "\"") + ", got " +
                             backend::excerpt(nlohmann::json(name).dump(
                                 -1, ' ', false, nlohmann::json::error_handler_t::replace)));
    // The answer is a span: it views the threads and owns none of them.
    return backend::threadsOf(options.Threads);
}

backend::Result<std::string> App::GetImageBase64(const std::string& path) {
    auto bytes = readPictureFile(path);
    if (!bytes)
        return backend::fail(bytes.error());
    std::string type = imageMediaType(path);
    std::string url;
    // Room for the whole URL at once, so appending does not move it: 5 for "data:", the type, 8
    // for ";base64," and the padded base64. Four bytes typed image/jpeg need 5 + 10 + 8 + 8 = 31.
    url.reserve(5 + type.size() + 8 + (bytes->size() + 2) / 3 * 4);
    url.append("data:").append(type).append(";base64,");
    appendBase64(url, *bytes);
    return url;
}
