/*
 * Turns a photo the user picks into a chart and saves it as a JPEG or a PDF, and hands picture
 * bytes to the page. The page's calls arrive through the table built by binding(), which runs the
 * App operations and turns their results into JSON text or a plain error message. Picture requests
 * come in through imageRequest instead and share readWholeFile with GetImageBase64. App holds the
 * window context but no chart, so each save converts the photo again. startup must run before an
 * operation that opens a dialog; until then those answer "the window is not ready".
 */
#include "app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend/fileio.hpp"
#include "pattern/pattern.hpp"
#include "shell/page_service.hpp"

namespace {

// A file descriptor closed on every way out.
class fileDescriptor {
  public:
    // Takes ownership of the descriptor. The -1 of a failed open may be passed straight in: it
    // tests false and is not closed.
    explicit fileDescriptor(int fd) : fd(fd) {}
    ~fileDescriptor() {
        // On an error return the message is built before this destructor runs, so close cannot
        // disturb the errno it reports.
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same number twice, and by the second time another thread may have
    // been given that number for its own file.
    fileDescriptor(const fileDescriptor&) = delete;
    fileDescriptor& operator=(const fileDescriptor&) = delete;
    explicit operator bool() const { return fd >= 0; }
    int get() const { return fd; }

  private:
    int fd;
};

// Opens `path` for reading only when it names a regular file of at most maxPictureBytes:
// refused at once, without reading, are folders, devices (/dev/zero), FIFOs and sockets (which
// could block or never end) and files over the limit. Errors in the engine's form.
backend::Result<std::string> readWholeFile(const std::string& path) {
    // c_str() ends at the first NUL for the system calls, so "a.png\0b" would open "a.png", a
    // different file from the one named.
    if (path.find('\0') != std::string::npos)
        return backend::fail("open: the path holds a NUL character");
    struct stat info {};
    // Checked before the open because merely opening a FIFO or a device can block or have effects.
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0)
        return backend::fail(backend::fileError("open", path, errno));
    // A folder can be opened read-only and would fail only at the read, so the familiar error is
    // given here by hand.
    if (S_ISDIR(info.st_mode))
        return backend::fail(backend::fileError("open", path, EISDIR));
    if (!S_ISREG(info.st_mode))
        return backend::fail("open " + path + ": not a regular file");
    // O_NONBLOCK: should the path have become a FIFO since, the open does not wait for a writer.
    fileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return backend::fail(backend::fileError("open", path, errno));
    // The path may name something else by now. This asks about the file actually opened, and the
    // type and size checks below rest on that answer.
    if (::fstat(fd.get(), &info) != 0)
        return backend::fail(backend::fileError("read", path, errno));
    if (!S_ISREG(info.st_mode))
        return backend::fail("open " + path + ": not a regular file");
    // Shifting by 20 turns bytes into whole megabytes: 268435456 would be shown as 256.
    auto tooLarge = [&] {
        return backend::fail("read " + path + ": larger than the " +
                             std::to_string(maxPictureBytes >> 20) + " MB a picture may have");
    };
    // Refuses on the reported size before a buffer is allocated; a file of exactly the limit
    // passes.
    if (info.st_size > static_cast<off_t>(maxPictureBytes))
        return tooLarge();
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    // The first `filled` bytes hold what was read so far. There must be free room before each
    // read: a read of zero bytes returns 0, which would look like the end of the file.
    for (;;) {
        if (filled == bytes.size()) {
            // The buffer may grow to one byte past the limit, and filling that byte proves the
            // file too large. A file of 100 bytes fills its buffer, grows it to 65636, reads 0 and
            // stops.
            if (bytes.size() > maxPictureBytes)
                return tooLarge();
            // The file may have grown since: look for more, a little at a time.
            bytes.resize(std::min(bytes.size() + (1 << 16), maxPictureBytes + 1));
        }
        ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        // A signal arrived before any data did; nothing was consumed, so the same read is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return backend::fail(backend::fileError("read", path, errno));
        if (n == 0)
            break;
        // A read may deliver less than was asked for; the next round continues behind it.
        filled += static_cast<std::size_t>(n);
    }
    // Drops the zero bytes behind the data, left by the last growth or by a file that shrank after
    // its size was taken.
    bytes.resize(filled);
    return bytes;
}

// "image/png" or "image/jpeg" from a body's signature; empty for anything else.
std::string pictureType(std::string_view bytes) {
    // The content decides here, not the name. A body shorter than the signature does not match, so
    // an empty file gets no type.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return "image/jpeg";
    return {};
}

// A text result as JSON. A text that is not valid UTF-8 (a file name in another encoding) is
// refused rather than altered, since the page would hand back a name that opens nothing.
shell::CallResult asCall(const backend::Result<std::string>& text) {
    // Only the message crosses to the page; the rest of the backend error stays here.
    if (!text)
        return std::unexpected(text.error().Message);
    if (!shell::isUTF8(*text)) {
        // The replace handler puts a substitute character where bytes are invalid, so the message
        // itself can be carried. The strict handler would throw on this very text.
        std::string shown =
            nlohmann::json(*text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return std::unexpected("the name " + shown +
                               " is not valid UTF-8, which the page cannot carry unchanged");
    }
    return shell::jsonString(*text);
}

}  // namespace

// Must come before the dialog operations, which test ctx first.
void App::startup(shell::WindowContext context) {
    ctx = std::move(context);
}

// Lists the two formats pictureType recognises, JPEG under both of its usual extensions.
shell::DialogOptions openDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Selecione uma imagem";
    options.Filters = {{"Imagens (*.png;*.jpg;*.jpeg)", "*.png;*.jpg;*.jpeg"}};
    return options;
}

// Used by SaveImageWith, and so by SaveImage; the suggested name ends in .jpg to match the one
// filter.
shell::DialogOptions saveDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.jpg";
    options.Filters = {{"Imagens JPG", "*.jpg"}};
    return options;
}

// Bears the same title as the JPEG dialog; the suggested name and the filter are what tell them
// apart.
shell::DialogOptions patternDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.pdf";
    options.Filters = {{"Documentos PDF", "*.pdf"}};
    return options;
}

// The path is returned without opening or checking the file; that happens when a later call reads
// it.
backend::Result<std::string> App::PickFile() {
    if (!ctx)
        return backend::fail("the window is not ready");
    auto chosen = ctx->openFile(openDialogOptions());
    if (!chosen)
        return backend::fail(chosen.error());
    return *chosen;
}

// Goes by the name alone and does not open the file. "/x/Foto.PNG" gives ".PNG", then ".png", then
// "image/png"; other extensions, or none, give "image/jpeg".
std::string imageMediaType(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    std::string extension;
    // A dot counts only behind the last slash, so "/home/a.b/photo" has no extension rather than
    // ".b/photo".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot);
    }
    // Lowers ASCII letters only, so the result does not depend on the locale.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".png" ? "image/png" : "image/jpeg";
}

namespace {

// Appends the base64 form of `bytes` to `out`.
void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t start = out.size();
    // Three bytes become four characters, with a short last group rounded up: 4 bytes need (4 + 2)
    // / 3 * 4 = 8. Filling with '=' puts the padding in place beforehand, and the code below
    // overwrites the rest.
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    // Taken after the resize, which may move the text to new storage.
    char* o = out.data() + start;
    std::size_t i = 0;
    // char may be signed; without the cast a byte of 0x80 or more would become negative and spill
    // set bits over its neighbours in v.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs three bytes into 24 bits and takes them out six at a time, highest first. Bytes 1,
        // 2, 3 give 0x010203, the indexes 0, 16, 8, 3 and the text "AQID".
        unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        *o++ = alphabet[v >> 6 & 63];
        *o++ = alphabet[v & 63];
    }
    // One or two bytes may be left, and the missing ones count as zero bits. A single byte 1 gives
    // the indexes 0 and 16, so "AQ" followed by the two '=' already there.
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        // Two bytes fill 16 bits, which need a third character; one '=' then remains.
        if (rest == 2)
            *o++ = alphabet[v >> 6 & 63];
    }
}

}  // namespace

// An empty input gives an empty text.
std::string base64Encode(const std::string& bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}

// Builds a data URL the page can use as an image source. The type is taken from the name, whereas
// imageRequest takes it from the content.
backend::Result<std::string> App::GetImageBase64(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::string type = imageMediaType(path);
    std::string url;
    // The exact final length, so a large picture is not copied by a growing string: 5 for "data:"
    // and 8 for ";base64,". Three bytes of "image/png" take 5 + 9 + 8 + 4 = 26.
    url.reserve(5 + type.size() + 8 + (bytes->size() + 2) / 3 * 4);
    url.append("data:").append(type).append(";base64,");
    appendBase64(url, *bytes);
    return url;
}

// The backend:: prefix matters: without it the name would find this method, which would call
// itself without end.
backend::Result<backend::ProcessedImage> App::ProcessImage(const std::string& path,
                                                           std::int64_t width,
                                                           std::int64_t colorLimit) {
    return backend::ProcessImage(path, width, colorLimit);
}

// Drops the path SaveImageWith returns, so a cancelled dialog counts as success here just as a
// finished save does.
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

// Asks for the target before converting, so a cancelled dialog costs no work. The answer is the
// saved path, or an empty text on cancel.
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
    // Converted afresh from the photo, so the settings must be those of the chart on the page for
    // the file to match it.
    auto chart = backend::ProcessImageWith(path, width, colorLimit, options);
    if (!chart)
        return std::unexpected(chart.error());
    // The page's cell size goes through printableCellSize first and does not reach the writer as
    // given.
    if (auto written = backend::SaveToJPG(*target, *chart, backend::printableCellSize(cellSize));
        !written)
        return std::unexpected(written.error());
    return *target;
}

// Reads the options object the page sends. Keys left out keep the defaults of ChartOptions, so {}
// means the same as the calls without options. The first bad entry ends the reading, and nothing
// half-read is returned.
std::expected<chartOptionsArgument, std::string> chartOptionsArgument::readJSON(
    const nlohmann::json& value) {
    auto object = shell::detail::readArgument<shell::JsonObject>(value);
    if (!object)
        return std::unexpected(object.error());
    chartOptionsArgument parsed;
    backend::ChartOptions& options = parsed.Value;
    for (const auto& [key, v] : object->Value.items()) {
        if (key == "threads") {
            // A value of another type, such as a number, equals neither text and so lands in the
            // refusal, quoted as it came.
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
            // Checked before get<bool>, which throws on other types; 1 and "true" are refused
            // rather than converted.
            if (!v.is_boolean())
                return std::unexpected("\"cleanup\" must be true or false, got " + v.dump());
            options.Cleanup = v.get<bool>();
        } else {
            // Refused rather than skipped, so a misspelt key cannot quietly leave a default in
            // force.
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

// Paper and style are settled first, so a wrong name is refused before a dialog opens. Then come
// the target, the conversion and the writing, each step reached only if the one before it
// succeeded.
backend::Result<std::string> App::SavePatternWith(const std::string& path, std::int64_t width,
                                                  std::int64_t colorLimit, const std::string& paper,
                                                  const std::string& style,
                                                  const backend::ChartOptions& chartOptions) {
    pattern::PatternOptions options;
    // "system" is answered here and does not go to parsePaper, which handles the other names.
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

// The lambdas hold `this`, so the App must stay alive and in place while the object can be called.
// The type list of each bindMethod must match its lambda's parameters in order, and the quoted
// names are the ones the page calls.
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
                    // The JSON text for "no value", as SaveImage has nothing to report on success.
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

// Serves a picture from disk at "/image?path=...". The path is compared after percent-decoding, so
// "/%69mage" matches as well.
shell::Response imageRequest(const shell::Request& request) {
    auto path = shell::percentDecode(request.Path);
    if (!path || *path != "/image")
        return shell::errorResponse(404, "404 page not found");
    // A missing parameter and an empty one are treated alike.
    auto file = shell::queryValue(request.Query, "path").value_or("");
    if (file.empty())
        return shell::errorResponse(404, "File not found");
    auto bytes = readWholeFile(file);
    // Whatever the reason, a failed read gives the same 404, and the detailed message is not sent.
    if (!bytes)
        return shell::errorResponse(404, "File not found");
    // Only pictures are served, typed by their signature and never sniffed into anything else,
    // under the page's policy: a document on disk never runs as our page.
    std::string type = pictureType(*bytes);
    if (type.empty())
        return shell::errorResponse(415, "Not a PNG or JPEG picture");
    shell::Response response;
    response.setHeader("Content-Type", type);
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Content-Security-Policy", std::string(shell::pagePolicy));
    // Moved, not copied, since a picture can be large; `type` is a text of its own and does not
    // depend on the bytes.
    response.Body = std::move(*bytes);
    return response;
}
