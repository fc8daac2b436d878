// The chart file written through libxml2's text writer, streamed into one atomic file: a chart
// of a million stitches is about 40 MB of text, never held whole.
#include <libxml/xmlwriter.h>

#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <new>

#include "chart/document.hpp"
#include "core/atomic_file.hpp"
#include "core/chart_text.hpp"
#include "core/fileio.hpp"
#include "core/handle.hpp"
#include "export/oxs.hpp"
#include "oxs_names.hpp"

namespace backend {

namespace {

using writerPtr = HandlePtr<xmlTextWriter, xmlFreeTextWriter>;

const xmlChar* x(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Writes elements and attributes, remembering the first failure (only running out of memory).
class oxsWriter {
  public:
    explicit oxsWriter(xmlTextWriterPtr writer) : writer_(writer) {}

    void start(const char* name) { check(xmlTextWriterStartElement(writer_, x(name))); }
    void end() { check(xmlTextWriterEndElement(writer_)); }
    void attribute(const char* name, const std::string& value) {
        check(xmlTextWriterWriteAttribute(writer_, x(name), x(value.c_str())));
    }
    void attribute(const char* name, std::int64_t value) {
        char text[24];
        *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
        check(xmlTextWriterWriteAttribute(writer_, x(name), x(text)));
    }
    void raw(const std::string& text) { check(xmlTextWriterWriteRaw(writer_, x(text.c_str()))); }
    void check(int status) { failed_ = failed_ || status < 0; }
    bool failed() const { return failed_; }

  private:
    xmlTextWriterPtr writer_;
    bool failed_ = false;
};

std::string colorText(rgb8 color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t c : {color.R, color.G, color.B}) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

std::string colorText(const Thread& floss) {
    return colorText(rgb8{floss.R, floss.G, floss.B});
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeProperties(oxsWriter& out, const ChartDocument& document) {
    out.start("properties");
    out.attribute("oxsversion", "1.0");
    out.attribute("software", "Tramelia");
    out.attribute("software_version", TRAMELIA_VERSION);
    out.attribute("chartwidth", document.Width);
    out.attribute("chartheight", document.Height);
    out.attribute("charttitle", document.Title);
    out.attribute("author", document.Designer);
    out.attribute("copyright", document.Copyright);
    out.attribute("instructions", "");
    out.attribute("stitchesperinch", 14);
    out.attribute("stitchesperinch_y", 14);
    out.attribute("palettecount", std::ssize(document.Palette));
    const ChartOrigin& origin = document.Origin;
    if (!origin.Photo.empty()) {
        // Only the file name: the folders of the stitcher's disk stay on her disk.
        out.attribute(photoAttribute, nameAsText(fileNameOf(origin.Photo)));
        out.attribute(widthAttribute, origin.Width);
        out.attribute(colorsAttribute, origin.ColorLimit);
        for (const std::string_view option : chartOptionNames()) {
            if (!chartOptionWritten(origin.Options, option)) {
                continue;
            }
            const std::string name = std::string(optionPrefix) + std::string(option);
            out.attribute(name.c_str(), std::string(chartOptionText(origin.Options, option)));
        }
    }
    out.end();
}

// `blend`: the two threads of a blend, written as readers of either habit expect: the first
// thread's number marked "[+]" with the second's colour as blendcolor, and one child per strand.
void writePaletteItem(oxsWriter& out, std::int64_t index, const std::string& number,
                      const std::string& name, const std::string& color, const std::string& symbol,
                      std::span<const Thread> blend = {}) {
    out.start("palette_item");
    out.attribute("index", index);
    out.attribute("number", blend.empty() ? number : number + " [+]");
    out.attribute("name", name);
    out.attribute("color", color);
    out.attribute("printcolor", color);
    out.attribute("blendcolor", blend.empty() ? std::string("nil") : colorText(blend[1]));
    out.attribute("comment", "");
    out.attribute("strands", 2);
    out.attribute("symbol", symbol);
    out.attribute("dashpattern", "");
    out.attribute("bsstrands", 2);
    out.attribute("bscolor", color);
    for (const Thread& strand : blend) {
        out.start("blend");
        out.attribute("number", strand.Brand + " " + strand.Code);
        out.attribute("name", strand.Name);
        out.attribute("color", colorText(strand));
        out.attribute("strands", 1);
        out.end();
    }
    out.end();
}

}  // namespace

namespace {

// Where the text goes: a string, or a file descriptor with the first error kept.
struct textSink {
    std::string* Text = nullptr;
    int Fd = -1;
    int Error = 0;
};

int sinkWrite(void* context, const char* bytes, int length) {
    auto& sink = *static_cast<textSink*>(context);
    if (sink.Text != nullptr) {
        sink.Text->append(bytes, static_cast<std::size_t>(length));
        return length;
    }
    int done = 0;
    while (done < length) {
        const ssize_t wrote =
            ::write(sink.Fd, bytes + done, static_cast<std::size_t>(length - done));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            sink.Error = errno;
            return -1;
        }
        done += static_cast<int>(wrote);
    }
    return length;
}

// Streams the file's text to `sink` as it is made, so not even a million stitches' text is ever
// held whole. False when the sink or memory failed.
bool writeText(const ChartDocument& document, std::span<const std::string> symbols,
               textSink& sink) {
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(sinkWrite, nullptr, &sink, nullptr);
    if (output == nullptr) {
        throw std::bad_alloc();
    }
    // The writer owns the output buffer from here and closes it with itself.
    writerPtr writer(xmlNewTextWriter(output));
    if (!writer) {
        xmlOutputBufferClose(output);
        throw std::bad_alloc();
    }
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), x(""));
    oxsWriter out(writer.get());
    out.check(xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr));
    out.start("chart");
    writeProperties(out, document);

    out.start("palette");
    writePaletteItem(out, 0, "cloth", "cloth", "FFFFFF", "");
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        const PaletteEntry& entry = document.Palette[i];
        const Thread& floss = entry.Floss;
        const std::string symbol = i < symbols.size() ? symbols[i] : "";
        if (entry.Blend) {
            const Thread strands[] = {floss, *entry.Blend};
            writePaletteItem(out, static_cast<std::int64_t>(i + 1), floss.Brand + " " + floss.Code,
                             floss.Name + " + " + entry.Blend->Name, colorText(entryColor(entry)),
                             symbol, strands);
        } else {
            writePaletteItem(out, static_cast<std::int64_t>(i + 1), floss.Brand + " " + floss.Code,
                             floss.Name, colorText(floss), symbol);
        }
    }
    out.end();

    out.start("fullstitches");
    for (std::int64_t y = 0; y < document.Height && !out.failed(); ++y) {
        for (std::int64_t x = 0; x < document.Width; ++x) {
            const std::int32_t index =
                document.Cells[static_cast<std::size_t>(y * document.Width + x)];
            if (index == noStitch) {
                continue;  // the cloth shows: nothing is stitched there
            }
            out.start("stitch");
            out.attribute("x", x);
            out.attribute("y", y);
            out.attribute("palindex", index + 1);
            out.end();
        }
    }
    out.end();

    for (const auto name : keptSectionNames) {
        out.start(std::string(name).c_str());
        for (const KeptSection& section : document.Kept) {
            if (section.Name == name && !section.XML.empty()) {
                out.raw(section.XML);
            }
        }
        out.check(xmlTextWriterFullEndElement(writer.get()));
    }
    out.end();
    out.check(xmlTextWriterEndDocument(writer.get()));
    out.check(xmlTextWriterFlush(writer.get()));
    writer.reset();
    return !out.failed() && sink.Error == 0;
}

}  // namespace

std::string OXSText(const ChartDocument& document, std::span<const std::string> symbols) {
    std::string text;
    textSink sink;
    sink.Text = &text;
    if (!writeText(document, symbols, sink)) {
        throw std::bad_alloc();
    }
    return text;
}

Status SaveOXS(const std::string& path, const ChartDocument& document,
               std::span<const std::string> symbols) try {
    if (auto within = checkChartFile(document); !within) {
        return within;
    }
    auto file = AtomicFile::create(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    textSink sink;
    sink.Fd = file->fd();
    if (!writeText(document, symbols, sink)) {
        if (sink.Error != 0) {
            return fail(fileError("write", path, sink.Error));
        }
        return fail("chart: not enough memory to write the chart");
    }
    return file->commit();
} catch (const std::bad_alloc&) {
    return fail("chart: not enough memory to write the chart");
}

}  // namespace backend
