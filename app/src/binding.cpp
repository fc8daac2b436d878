// The App's operations as the bridge publishes them: arguments read from the page's JSON, results
// written back as JSON, errors passed on as their text.

#include <cstdint>
#include <span>
#include <string>

#include "app/app.hpp"
#include "app/options_argument.hpp"
#include "core/chart_limits.hpp"
#include "core/excerpt.hpp"
#include "document_argument.hpp"
#include "export/chart_json.hpp"
#include "export/document_json.hpp"
#include "shell/bind.hpp"
#include "symbols/palette_symbols.hpp"

namespace {

// The document as the page takes it, each palette entry with the symbol the PDF gives it, for the
// chart's symbol views.
std::string documentForPage(const backend::ChartDocument& document) {
    return backend::DocumentJSON(document, backend::paletteSymbols(document));
}

// The limits every chart is held to, as the page applies them to its document before a save:
// the same record the chart file's reader and writer use, so that the page never keeps what a save
// would refuse.
std::string chartLimitsJSON() {
    const auto& l = backend::chartLimits;
    return nlohmann::ordered_json{
        {"Side", l.Side},           {"Entries", l.Entries},           {"Elements", l.Elements},
        {"TextBytes", l.TextBytes}, {"KeptSections", l.KeptSections}, {"ColorLimit", l.ColorLimit},
        {"FileBytes", l.FileBytes}}
        .dump();
}

// A text result as JSON. A text that is not valid UTF-8 (a file name in another encoding) is
// refused rather than altered, since the page would hand back a name that opens nothing.
shell::CallResult asCall(const backend::Result<std::string>& text) {
    if (!text)
        return backend::fail(text.error());
    if (!shell::isUTF8(*text)) {
        std::string shown = nlohmann::json(backend::excerpt(*text))
                                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return backend::fail("the name " + shown +
                             " is not valid UTF-8, which the page cannot carry unchanged");
    }
    return shell::jsonString(*text);
}

// The page's document, read and checked whole, handed to `save`. It is read here rather than as
// a typed argument, so that its refusals read "chart: ..." like the chart file's.
template <class Save>
shell::CallResult withDocument(const shell::JsonObject& sent, Save save) {
    auto document = readChartDocument(sent.Value);
    if (!document)
        return std::unexpected(document.error());
    return asCall(save(*document));
}

// Threads as the page's chart JSON lists them: {"ID","Name","Hex","R","G","B"}, in that order.
std::string threadsJSON(std::span<const backend::DMCColor> threads) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& t : threads)
        list.push_back({{"ID", std::string(t.ID)},
                        {"Name", std::string(t.Name)},
                        {"Hex", std::string(t.Hex)},
                        {"R", t.R},
                        {"G", t.G},
                        {"B", t.B}});
    return list.dump();
}

// A text as a JSON string, refused as asCall refuses it.
backend::Result<std::string> jsonText(const std::string& text) {
    auto call = asCall(text);
    if (!call)
        return std::unexpected(call.error());
    return *call;
}

// {"Path": <path>, "Document": <document>}.
shell::CallResult openedJSON(const openedChart& opened) {
    auto path = jsonText(opened.Path);
    if (!path)
        return std::unexpected(path.error());
    return "{\"Path\":" + *path + ",\"Document\":" + backend::DocumentJSON(opened.Document) + "}";
}

}  // namespace

shell::BoundObject App::binding() {
    using std::int64_t;
    using std::string;
    using document = backend::ChartDocument;
    auto openChart = [this]() -> shell::CallResult {
        auto opened = OpenChart();
        if (!opened)
            return std::unexpected(opened.error());
        return *opened ? documentForPage(**opened) : std::string("null");
    };
    auto saveChart = [this](shell::JsonObject sent) {
        return withDocument(sent, [&](const document& d) { return SaveChart(d); });
    };
    auto openChartFile = [this]() -> shell::CallResult {
        auto opened = OpenChartFile();
        if (!opened)
            return std::unexpected(opened.error());
        return *opened ? openedJSON(**opened) : std::string("null");
    };
    auto startFile = [this]() -> shell::CallResult {
        auto start = StartFile();
        if (!start)
            return std::unexpected(start.error());
        if (!*start)
            return std::string("null");
        if ((*start)->Chart) {
            auto chart = openedJSON(*(*start)->Chart);
            if (!chart)
                return chart;
            return "{\"Chart\":" + *chart + "}";
        }
        auto photo = jsonText((*start)->Photo);
        if (!photo)
            return std::unexpected(photo.error());
        return "{\"Photo\":" + *photo + "}";
    };
    auto saveChartFile = [this](shell::JsonObject sent, string path) {
        return withDocument(sent, [&](const document& d) { return SaveChartFile(d, path); });
    };
    auto saveChartAs = [this](shell::JsonObject sent, string path) {
        return withDocument(sent, [&](const document& d) { return SaveChartAs(d, path); });
    };
    auto saveChartImage = [this](shell::JsonObject sent, int64_t cellSize) {
        return withDocument(sent, [&](const document& d) { return SaveChartImage(d, cellSize); });
    };
    auto saveChartPattern = [this](shell::JsonObject sent, string paper, string style,
                                   string lang) {
        return withDocument(
            sent, [&](const document& d) { return SaveChartPattern(d, paper, style, lang); });
    };
    auto nothing = [](const backend::Status& done) -> shell::CallResult {
        if (!done)
            return std::unexpected(done.error());
        return std::string("null");
    };
    return shell::BoundObject{
        "App",
        {
            shell::bindMethod<>("PickFile", [this]() { return asCall(PickFile()); }),
            shell::bindMethod<string>("GetImageBase64",
                                      [this](string path) { return asCall(GetImageBase64(path)); }),
            shell::bindMethod<string, int64_t, int64_t>(
                "ProcessImage",
                [this](string path, int64_t width, int64_t colorLimit) -> shell::CallResult {
                    auto chart = ProcessImage(path, width, colorLimit);
                    if (!chart)
                        return backend::fail(chart.error());
                    return backend::ChartJSON(*chart);
                }),
            shell::bindMethod<string, int64_t, int64_t, int64_t>(
                "SaveImage",
                [this](string path, int64_t width, int64_t colorLimit,
                       int64_t cellSize) -> shell::CallResult {
                    auto saved = SaveImage(path, width, colorLimit, cellSize);
                    if (!saved)
                        return backend::fail(saved.error());
                    return std::string("null");
                }),
            shell::bindMethod<string, int64_t, int64_t, string, string>(
                "SavePattern",
                [this](string path, int64_t width, int64_t colorLimit, string paper, string style) {
                    return asCall(SavePattern(path, width, colorLimit, paper, style));
                }),
            shell::bindMethod<string, int64_t, int64_t, string, string, chartOptionsArgument>(
                "SavePatternWith",
                [this](string path, int64_t width, int64_t colorLimit, string paper, string style,
                       chartOptionsArgument options) {
                    return asCall(
                        SavePatternWith(path, width, colorLimit, paper, style, options.Value));
                }),
            shell::bindMethod<string, int64_t, int64_t, chartOptionsArgument>(
                "ProcessImageWith",
                [this](string path, int64_t width, int64_t colorLimit,
                       chartOptionsArgument options) -> shell::CallResult {
                    auto chart = ProcessImageWith(path, width, colorLimit, options.Value);
                    if (!chart)
                        return backend::fail(chart.error());
                    return backend::ChartJSON(*chart);
                }),
            shell::bindMethod<string, int64_t, int64_t, int64_t, chartOptionsArgument>(
                "SaveImageWith",
                [this](string path, int64_t width, int64_t colorLimit, int64_t cellSize,
                       chartOptionsArgument options) -> shell::CallResult {
                    return asCall(SaveImageWith(path, width, colorLimit, cellSize, options.Value));
                }),
            shell::bindMethod<string, int64_t, int64_t, chartOptionsArgument>(
                "ProcessChart",
                [this](string path, int64_t width, int64_t colorLimit,
                       chartOptionsArgument options) -> shell::CallResult {
                    auto document = ProcessChart(path, width, colorLimit, options.Value);
                    if (!document)
                        return std::unexpected(document.error());
                    return documentForPage(*document);
                }),
            shell::bindMethod<>("OpenChart", openChart),
            shell::bindMethod<shell::JsonObject>("SaveChart", saveChart),
            shell::bindMethod<>("OpenChartFile", openChartFile),
            shell::bindMethod<>("StartFile", startFile),
            shell::bindMethod<shell::JsonObject, string>("SaveChartFile", saveChartFile),
            shell::bindMethod<shell::JsonObject, string>("SaveChartAs", saveChartAs),
            shell::bindMethod<shell::JsonObject, int64_t>("SaveChartImage", saveChartImage),
            shell::bindMethod<shell::JsonObject, string, string, string>("SaveChartPattern",
                                                                         saveChartPattern),
            shell::bindMethod<string>("ThreadRange",
                                      [this](string name) -> shell::CallResult {
                                          auto threads = ThreadRange(name);
                                          if (!threads)
                                              return std::unexpected(threads.error());
                                          return threadsJSON(*threads);
                                      }),
            shell::bindMethod<>("ChartLimits",
                                []() -> shell::CallResult { return chartLimitsJSON(); }),
            shell::bindMethod<editStateArgument>(
                "SetEditState",
                [this, nothing](editStateArgument state) { return nothing(SetEditState(state)); }),
            shell::bindMethod<>("CloseWindow",
                                [this, nothing]() { return nothing(CloseWindow()); }),
            shell::bindMethod<>("RequestClose",
                                [this, nothing]() { return nothing(RequestClose()); }),
        }};
}
