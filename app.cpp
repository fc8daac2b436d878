#include "app.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend/fileio.hpp"
#include "pattern/pattern.hpp"

namespace {

// The whole file, or "<operation> <path>: <reason>" as the engine words its file errors.
backend::Result<std::string> readWholeFile(const std::string& path) {
    backend::FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return backend::fail(backend::fileError("open", path, errno));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) {
            if (std::ferror(file.get()))
                return backend::fail(backend::fileError("read", path, errno));
            break;
        }
    }
    return bytes;
}

shell::CallResult asCall(const backend::Result<std::string>& text) {
    if (!text)
        return std::unexpected(text.error().Message);
    return shell::jsonString(*text);
}

}  // namespace

void App::startup(shell::WindowContext context) {
    ctx = std::move(context);
}

shell::DialogOptions openDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Selecione uma imagem";
    options.Filters = {{"Imagens (*.png;*.jpg;*.jpeg)", "*.png;*.jpg;*.jpeg"}};
    return options;
}

shell::DialogOptions saveDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.jpg";
    options.Filters = {{"Imagens JPG", "*.jpg"}};
    return options;
}

shell::DialogOptions patternDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.pdf";
    options.Filters = {{"Documentos PDF", "*.pdf"}};
    return options;
}

backend::Result<std::string> App::PickFile() {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto chosen = ctx->openFile(openDialogOptions());
    if (!chosen)
        return backend::fail(chosen.error());
    return *chosen;
}

std::string imageMediaType(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    std::string extension;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot);
    }
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".png" ? "image/png" : "image/jpeg";
}

std::string base64Encode(const std::string& bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        *o++ = alphabet[v >> 6 & 63];
        *o++ = alphabet[v & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        if (rest == 2)
            *o++ = alphabet[v >> 6 & 63];
    }
    return out;
}

backend::Result<std::string> App::GetImageBase64(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::string type = imageMediaType(path);
    std::string encoded = base64Encode(*bytes);
    std::string url;
    url.reserve(5 + type.size() + 8 + encoded.size());
    url.append("data:").append(type).append(";base64,").append(encoded);
    return url;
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
        return std::unexpected(saved.error());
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
    if (target->empty())
        return std::string();
    auto chart = backend::ProcessImageWith(path, width, colorLimit, options);
    if (!chart)
        return std::unexpected(chart.error());
    if (auto written = backend::SaveToJPG(*target, *chart, backend::printableCellSize(cellSize));
        !written)
        return std::unexpected(written.error());
    return *target;
}

std::expected<chartOptionsArgument, std::string> chartOptionsArgument::readJSON(
    const nlohmann::json& value) {
    auto object = shell::detail::readArgument<shell::JsonObject>(value);
    if (!object)
        return std::unexpected(object.error());
    chartOptionsArgument parsed;
    backend::ChartOptions& options = parsed.Value;
    for (const auto& [key, v] : object->Value.items()) {
        if (key == "threads") {
            if (v == "basic")
                options.Threads = backend::ThreadRange::Basic;
            else if (v == "full")
                options.Threads = backend::ThreadRange::Full;
            else
                return std::unexpected("\"threads\" must be \"basic\" or \"full\", got " +
                                       v.dump());
        } else if (key == "match") {
            if (v == "rgb")
                options.Match = backend::Matching::RGB;
            else if (v == "perceptual")
                options.Match = backend::Matching::Perceptual;
            else
                return std::unexpected("\"match\" must be \"rgb\" or \"perceptual\", got " +
                                       v.dump());
        } else if (key == "cleanup") {
            if (!v.is_boolean())
                return std::unexpected("\"cleanup\" must be true or false, got " + v.dump());
            options.Cleanup = v.get<bool>();
        } else {
            return std::unexpected("unknown option " + nlohmann::json(key).dump());
        }
    }
    return parsed;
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
    if (!ctx)
        return backend::fail("the window is not ready");
    auto target = ctx->saveFile(patternDialogOptions());
    if (!target)
        return backend::fail(target.error());
    if (target->empty())
        return std::string();
    auto chart = backend::ProcessImageWith(path, width, colorLimit, chartOptions);
    if (!chart)
        return std::unexpected(chart.error());
    // Titled and dated from the photo, so the window's file is the command line's, byte for byte.
    options.Title = pattern::patternTitle(path);
    options.CreationDate = pattern::photoDate(path);
    if (auto saved = pattern::SavePattern(*target, *chart, options); !saved)
        return std::unexpected(saved.error());
    return *target;
}

shell::BoundObject App::binding() {
    using std::int64_t;
    using std::string;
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
                        return std::unexpected(chart.error().Message);
                    return backend::ChartJSON(*chart);
                }),
            shell::bindMethod<string, int64_t, int64_t, int64_t>(
                "SaveImage",
                [this](string path, int64_t width, int64_t colorLimit,
                       int64_t cellSize) -> shell::CallResult {
                    auto saved = SaveImage(path, width, colorLimit, cellSize);
                    if (!saved)
                        return std::unexpected(saved.error().Message);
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
                        return std::unexpected(chart.error().Message);
                    return backend::ChartJSON(*chart);
                }),
            shell::bindMethod<string, int64_t, int64_t, int64_t, chartOptionsArgument>(
                "SaveImageWith",
                [this](string path, int64_t width, int64_t colorLimit, int64_t cellSize,
                       chartOptionsArgument options) -> shell::CallResult {
                    return asCall(SaveImageWith(path, width, colorLimit, cellSize, options.Value));
                }),
        }};
}

shell::Response imageRequest(const shell::Request& request) {
    auto path = shell::percentDecode(request.Path);
    if (!path || *path != "/image")
        return shell::errorResponse(404, "404 page not found");
    auto file = shell::queryValue(request.Query, "path").value_or("");
    if (file.empty())
        return shell::errorResponse(404, "File not found");
    auto bytes = readWholeFile(file);
    if (!bytes)
        return shell::errorResponse(404, "File not found");
    shell::Response response;
    response.Body = std::move(*bytes);
    return response;
}
