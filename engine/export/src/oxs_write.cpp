// The chart file written as text in one pass, streamed into one atomic file in pieces of 1 MB: a
// chart of a million stitches is about 40 MB of text, never held whole. A chart Tramelia made is
// written in Tramelia's own form; what a file wrote (attributes, sections, elements it could not
// place) goes back as it was, beside what the fields say.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "chart/document.hpp"
#include "core/atomic_file.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "core/fileio.hpp"
#include "export/oxs.hpp"
#include "oxs_elements.hpp"
#include "oxs_names.hpp"
#include "symbols/palette_symbols.hpp"

namespace backend {

namespace {

// Where the text goes: a string, or a file descriptor with the first error kept.
class textSink {
  public:
    explicit textSink(std::string* text) : text_(text) {}
    explicit textSink(int fd) : fd_(fd) { buffer_.reserve(flushBytes + 4096); }

    std::string& out() { return text_ != nullptr ? *text_ : buffer_; }

    // Called between elements: sends what has gathered once it is large.
    void flushIfLarge() {
        if (text_ == nullptr && buffer_.size() >= flushBytes) {
            flush();
        }
    }

    bool finish() {
        if (text_ == nullptr) {
            flush();
        }
        return error_ == 0 && !tooLarge();
    }
    int error() const { return error_; }
    // Whether the text grew past what a reader takes: the file is not made.
    bool tooLarge() const {
        return tooLarge_ || written_ + (text_ != nullptr ? text_->size() : buffer_.size()) >
                                static_cast<std::size_t>(maxChartFileBytes);
    }

  private:
    static constexpr std::size_t flushBytes = 1 << 20;

    void flush() {
        if (tooLarge()) {
            tooLarge_ = true;
            buffer_.clear();
            return;  // nothing more is sent of a file that will not be kept
        }
        written_ += buffer_.size();
        std::size_t done = 0;
        while (error_ == 0 && done < buffer_.size()) {
            const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (wrote < 0) {
                if (errno != EINTR) {
                    error_ = errno;
                }
                continue;
            }
            done += static_cast<std::size_t>(wrote);
        }
        buffer_.clear();
    }

    std::string* text_ = nullptr;
    std::string buffer_;
    std::size_t written_ = 0;  // bytes sent to the file so far
    bool tooLarge_ = false;
    int fd_ = -1;
    int error_ = 0;
};

std::string threadColorText(const Thread& floss) {
    return colorText(floss.R, floss.G, floss.B);
}

// Whether `text` is a colour of six hexadecimal digits (with or without "#") equal to r, g, b.
bool sameColor(std::string_view text, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (!text.empty() && text[0] == '#') {
        text.remove_prefix(1);
    }
    const std::string ours = colorText(r, g, b);
    if (text.size() != 6) {
        return false;
    }
    for (std::size_t i = 0; i < 6; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != ours[i]) {
            return false;
        }
    }
    return true;
}

bool readsAsColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        text.remove_prefix(1);
    }
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Keeps what follows the last slash, so "/home/me/cat.png" gives "cat.png". A path without a slash
// comes back whole.
std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void appendExtra(std::string& out, const Attributes& extra) {
    for (const Attribute& a : extra) {
        appendAttribute(out, a.Name, a.Value);
    }
}

void appendOrigin(std::string& out, const ChartOrigin& origin) {
    if (origin.Photo.empty()) {
        return;
    }
    // Only the file name: the folders of the stitcher's disk stay on her disk.
    appendAttribute(out, photoAttribute, nameAsText(fileNameOf(origin.Photo)));
    appendAttribute(out, widthAttribute, origin.Width);
    appendAttribute(out, colorsAttribute, origin.ColorLimit);
    for (const std::string_view option : chartOptionNames()) {
        if (chartOptionWritten(origin.Options, option)) {
            appendAttribute(out, std::string(optionPrefix) + std::string(option),
                            chartOptionText(origin.Options, option));
        }
    }
}

void writeProperties(std::string& out, const ChartDocument& document) {
    out.append("<properties");
    const auto palettecount = static_cast<std::int64_t>(document.Palette.size());
    if (document.Properties.empty()) {
        appendAttribute(out, "oxsversion", "1.0");
        appendAttribute(out, "software", "Tramelia");
        appendAttribute(out, "software_version", TRAMELIA_VERSION);
        appendAttribute(out, "chartwidth", document.Width);
        appendAttribute(out, "chartheight", document.Height);
        appendAttribute(out, "charttitle", document.Title);
        appendAttribute(out, "author", document.Designer);
        appendAttribute(out, "copyright", document.Copyright);
        appendAttribute(out, "instructions", "");
        if (document.Cloth.Count > 0) {
            appendAttribute(out, "stitchesperinch", document.Cloth.Count);
            appendAttribute(out, "stitchesperinch_y", document.Cloth.Count);
        } else {
            appendAttribute(out, "stitchesperinch", std::int64_t{14});
            appendAttribute(out, "stitchesperinch_y", std::int64_t{14});
        }
        appendAttribute(out, "palettecount", palettecount);
    } else {
        // Another program's properties: every attribute in its place, those the chart's fields
        // say from the fields.
        struct field {
            std::string_view Name;
            std::string Value;
            bool Written = false;
        };
        field fields[] = {
            {"oxsversion", "1.0"},
            {"software", "Tramelia"},
            {"software_version", TRAMELIA_VERSION},
            {"chartwidth", std::to_string(document.Width)},
            {"chartheight", std::to_string(document.Height)},
            {"charttitle", document.Title},
            {"author", document.Designer},
            {"copyright", document.Copyright},
            {"palettecount", std::to_string(palettecount)},
            {"stitchesperinch", ""},
        };
        if (document.Cloth.Count > 0) {
            appendNumber(fields[9].Value, document.Cloth.Count);
        }
        for (const Attribute& a : document.Properties) {
            if (a.Name.starts_with(optionPrefix)) {
                continue;  // how Tramelia made it is written from the chart's origin
            }
            field* known = nullptr;
            for (field& f : fields) {
                known = f.Name == a.Name ? &f : known;
            }
            // The program that wrote the file stays named: its own elements and attributes are
            // in the file still, and a reader may read them by it.
            if (known == nullptr || known->Name == "oxsversion" || known->Name == "software" ||
                known->Name == "software_version" ||
                (known->Name == "stitchesperinch" && known->Value.empty())) {
                appendAttribute(out, a.Name, a.Value);
            } else {
                appendAttribute(out, a.Name, known->Value);
            }
            if (known != nullptr) {
                known->Written = true;
            }
        }
        // What the file did not say is added only where the chart says it now: its size, its
        // texts and its count.
        for (const field& f : fields) {
            const bool derived = f.Name == "oxsversion" || f.Name == "palettecount" ||
                                 f.Name == "software" || f.Name == "software_version";
            if (!f.Written && !f.Value.empty() && !derived) {
                appendAttribute(out, f.Name, f.Value);
            }
        }
    }
    appendOrigin(out, document.Origin);
    out.append("/>\n");
}

void writeCloth(std::string& out, const Fabric& cloth) {
    out.append("<palette_item index=\"0\"");
    const std::string color = colorText(cloth.R, cloth.G, cloth.B);
    if (cloth.Extra.empty()) {
        appendAttribute(out, "number", "cloth");
        appendAttribute(out, "name", cloth.Name.empty() ? "cloth" : cloth.Name);
        appendAttribute(out, "color", color);
        if (!cloth.Kind.empty()) {
            appendAttribute(out, "kind", cloth.Kind);
        }
        appendAttribute(out, "printcolor", color);
        appendAttribute(out, "blendcolor", "nil");
        appendAttribute(out, "comment", "");
        appendAttribute(out, "strands", std::int64_t{2});
        appendAttribute(out, "symbol", "");
        appendAttribute(out, "dashpattern", "");
        appendAttribute(out, "bsstrands", std::int64_t{2});
        appendAttribute(out, "bscolor", color);
        out.append("/>\n");
        return;
    }
    bool named = false, colored = false, kinded = false;
    for (const Attribute& a : cloth.Extra) {
        if (a.Name == "name") {
            appendAttribute(out, a.Name, cloth.Name);
            named = true;
        } else if (a.Name == "color") {
            // A colour that does not read ("nil", nothing) is the reader's white.
            const bool white = cloth.R == 255 && cloth.G == 255 && cloth.B == 255;
            const bool asWritten =
                sameColor(a.Value, cloth.R, cloth.G, cloth.B) || (white && !readsAsColor(a.Value));
            appendAttribute(out, a.Name, asWritten ? a.Value : color);
            colored = true;
        } else if (a.Name == "kind") {
            appendAttribute(out, a.Name, cloth.Kind);
            kinded = true;
        } else {
            appendAttribute(out, a.Name, a.Value);
        }
    }
    if (!named && !cloth.Name.empty()) {
        appendAttribute(out, "name", cloth.Name);
    }
    if (!colored && !(cloth.R == 255 && cloth.G == 255 && cloth.B == 255)) {
        appendAttribute(out, "color", color);  // a file's cloth without a colour is white
    }
    if (!kinded && !cloth.Kind.empty()) {
        appendAttribute(out, "kind", cloth.Kind);
    }
    out.append("/>\n");
}

// The two strands of a blend, as children of its item.
void writeStrands(std::string& out, const PaletteEntry& entry) {
    out.append(">\n");
    for (const Thread* strand : {&entry.Floss, &*entry.Blend}) {
        out.append("<blend");
        appendAttribute(out, "number", numberText(*strand));
        appendAttribute(out, "name", strand->Name);
        appendAttribute(out, "color", threadColorText(*strand));
        appendAttribute(out, "strands", std::int64_t{1});
        out.append("/>\n");
    }
    out.append("</palette_item>\n");
}

// A thread Tramelia chose, written as pattern programs of either habit read a blend: the first
// thread's number marked "[+]" with the second's colour as blendcolor, and one child per strand.
void writeOwnEntry(std::string& out, const PaletteEntry& entry, const std::string& symbol) {
    const Thread& floss = entry.Floss;
    const std::string color =
        entry.Blend ? [&] {
            const rgb8 mix = entryColor(entry);
            return colorText(mix.R, mix.G, mix.B);
        }()
                    : threadColorText(floss);
    appendAttribute(out, "number", entry.Blend ? numberText(floss) + " [+]" : numberText(floss));
    appendAttribute(out, "name", entry.Blend ? floss.Name + " + " + entry.Blend->Name : floss.Name);
    appendAttribute(out, "color", color);
    appendAttribute(out, "printcolor", color);
    appendAttribute(out, "blendcolor",
                    entry.Blend ? threadColorText(*entry.Blend) : std::string("nil"));
    appendAttribute(out, "comment", "");
    appendAttribute(out, "strands", std::int64_t{entry.Strands > 0 ? entry.Strands : 2});
    appendAttribute(out, "symbol", symbol);
    appendAttribute(out, "dashpattern", "");
    appendAttribute(out, "bsstrands", std::int64_t{entry.LineStrands > 0 ? entry.LineStrands : 2});
    appendAttribute(out, "bscolor", color);
    if (entry.Blend) {
        writeStrands(out, entry);
    } else {
        out.append("/>\n");
    }
}

// A thread read from a file: its attributes as written, those the entry's fields say from the
// fields where they differ in meaning. Its symbol is the designer's, or none: a symbol of
// Tramelia's own would change how the other program shows it.
void writeFileEntry(std::string& out, const PaletteEntry& entry) {
    const Thread& floss = entry.Floss;
    bool numbered = false, named = false, colored = false, stranded = false, lined = false;
    for (const Attribute& a : entry.Extra) {
        if (a.Name == "number") {
            const threadNumber written = numberOf(a.Value);
            // A blend's first thread written by its code alone is DMC's, as it was read.
            const bool maker = written.Brand == floss.Brand ||
                               (entry.Blend && written.Brand.empty() && floss.Brand == "DMC");
            const bool same =
                maker && written.Code == floss.Code && (!entry.Blend || written.Marked);
            appendAttribute(
                out, a.Name,
                same ? a.Value : (entry.Blend ? numberText(floss) + " [+]" : numberText(floss)));
            numbered = true;
        } else if (a.Name == "name" && !entry.Blend) {
            appendAttribute(out, a.Name, floss.Name);
            named = true;
        } else if (a.Name == "color" && !entry.Blend) {
            appendAttribute(
                out, a.Name,
                sameColor(a.Value, floss.R, floss.G, floss.B) ? a.Value : threadColorText(floss));
            colored = true;
        } else if (a.Name == "strands" && entry.Strands > 0) {
            appendAttribute(out, a.Name, std::int64_t{entry.Strands});
            stranded = true;
        } else if (a.Name == "bsstrands" && entry.LineStrands > 0) {
            appendAttribute(out, a.Name, std::int64_t{entry.LineStrands});
            lined = true;
        } else {
            appendAttribute(out, a.Name, a.Value);
            named = named || a.Name == "name";
            colored = colored || a.Name == "color";
        }
    }
    if (!numbered) {
        appendAttribute(out, "number",
                        entry.Blend ? numberText(floss) + " [+]" : numberText(floss));
    }
    if (!named && !entry.Blend && !floss.Name.empty()) {  // a blend's item name says nothing
        appendAttribute(out, "name", floss.Name);
    }
    if (!colored) {
        const rgb8 mix = entryColor(entry);
        appendAttribute(out, "color", colorText(mix.R, mix.G, mix.B));
    }
    if (!stranded && entry.Strands > 0) {
        appendAttribute(out, "strands", std::int64_t{entry.Strands});
    }
    if (!lined && entry.LineStrands > 0) {
        appendAttribute(out, "bsstrands", std::int64_t{entry.LineStrands});
    }
    if (entry.Blend) {
        writeStrands(out, entry);
    } else {
        out.append("/>\n");
    }
}

// A full stitch's own attributes in the order of the cells, looked up as the rows are written.
class stitchExtras {
  public:
    explicit stitchExtras(const std::vector<StitchExtra>& extras) {
        sorted_.reserve(extras.size());
        for (const StitchExtra& e : extras) {
            sorted_.push_back(&e);
        }
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const StitchExtra* a, const StitchExtra* b) {
                             return a->Y != b->Y ? a->Y < b->Y : a->X < b->X;
                         });
    }

    // The extra attributes of the stitch at (x, y); calls come in the cells' order.
    const Attributes* at(std::int64_t x, std::int64_t y) {
        while (next_ < sorted_.size() &&
               (sorted_[next_]->Y < y || (sorted_[next_]->Y == y && sorted_[next_]->X < x))) {
            ++next_;
        }
        if (next_ < sorted_.size() && sorted_[next_]->Y == y && sorted_[next_]->X == x) {
            return &sorted_[next_]->Extra;
        }
        return nullptr;
    }

  private:
    std::vector<const StitchExtra*> sorted_;
    std::size_t next_ = 0;
};

void writeFullStitches(textSink& sink, const ChartDocument& document, const KeptSection* kept) {
    std::string& out = sink.out();
    out.append("<fullstitches");
    if (kept != nullptr) {
        appendExtra(out, kept->Extra);
    }
    stitchExtras extras(document.StitchExtras);
    bool any = false;
    for (std::int64_t y = 0; y < document.Height; ++y) {
        for (std::int64_t x = 0; x < document.Width; ++x) {
            const std::int32_t index =
                document.Cells[static_cast<std::size_t>(y * document.Width + x)];
            if (index == noStitch) {
                continue;  // the cloth shows: nothing is stitched there
            }
            out.append(any ? "<stitch x=\"" : ">\n<stitch x=\"");
            any = true;
            appendNumber(out, x);
            out.append("\" y=\"");
            appendNumber(out, y);
            out.append("\" palindex=\"");
            appendNumber(out, std::int64_t{index} + 1);
            out.push_back('"');
            if (const Attributes* extra = extras.at(x, y)) {
                appendExtra(out, *extra);
            }
            out.append("/>\n");
        }
        sink.flushIfLarge();
    }
    if (kept != nullptr && !kept->XML.empty()) {
        if (any && kept->XML[0] != '<') {
            out.pop_back();  // kept text after the last stitch: its line break is not the text's
        }
        out.append(any ? "" : ">").append(kept->XML).append("</fullstitches>\n");
    } else {
        out.append(any ? "</fullstitches>\n" : "/>\n");
    }
}

const KeptSection* keptNamed(const ChartDocument& document, std::string_view name) {
    for (const KeptSection& section : document.Kept) {
        if (section.Name == name) {
            return &section;
        }
    }
    return nullptr;
}

// A section: its own attributes as a file had them, the stitches the chart places in it, then
// the elements kept as they were.
template <typename Elements>
void writeSection(textSink& sink, const ChartDocument& document, std::string_view name,
                  Elements elements) {
    std::string& out = sink.out();
    const KeptSection* kept = keptNamed(document, name);
    out.push_back('<');
    out.append(name);
    if (kept != nullptr) {
        appendExtra(out, kept->Extra);
    }
    out.push_back('>');
    const std::size_t start = out.size();
    elements(out);
    if (out.size() > start) {
        out.insert(start, "\n");
    }
    if (kept != nullptr) {
        // Kept text right after the stitches: the last stitch's line break would become part
        // of it.
        if (!kept->XML.empty() && kept->XML[0] != '<' && out.size() > start) {
            out.pop_back();
        }
        out.append(kept->XML);
    }
    out.append("</").append(name).append(">\n");
    sink.flushIfLarge();
}

// Streams the file's text to `sink` as it is made. False when the sink failed.
bool writeText(const ChartDocument& document, std::span<const std::string> symbols,
               textSink& sink) {
    std::string& out = sink.out();
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chart");
    appendExtra(out, document.Root);
    out.append(">\n");
    writeProperties(out, document);

    const KeptSection* palette = keptNamed(document, paletteSection);
    out.append("<palette");
    if (palette != nullptr) {
        appendExtra(out, palette->Extra);
    }
    out.append(">\n");
    writeCloth(out, document.Cloth);
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        const PaletteEntry& entry = document.Palette[i];
        const std::string& symbol = i < symbols.size() ? symbols[i] : std::string();
        out.append("<palette_item");
        appendAttribute(out, "index", static_cast<std::int64_t>(i + 1));
        if (entry.Extra.empty()) {
            writeOwnEntry(out, entry, symbol);
        } else {
            writeFileEntry(out, entry);
        }
    }
    if (palette != nullptr) {
        if (!palette->XML.empty() && palette->XML[0] != '<') {
            out.pop_back();  // as after the last stitch of a section
        }
        out.append(palette->XML);
    }
    out.append("</palette>\n");
    sink.flushIfLarge();

    const KeptSection* full = keptNamed(document, fullSection);
    writeFullStitches(sink, document, full);

    writeSection(sink, document, partSection, [&](std::string& text) {
        for (std::size_t i = 0; i < document.Parts.size(); ++i) {
            const PartStitch& part = document.Parts[i];
            if (isObjectPart(part)) {
                continue;
            }
            const bool paired =
                i + 1 < document.Parts.size() && pairedParts(part, document.Parts[i + 1]);
            appendPartStitch(text, part, paired ? &document.Parts[i + 1] : nullptr);
            i += paired ? 1 : 0;
            if ((i & 1023) == 0) {
                sink.flushIfLarge();
            }
        }
    });
    writeSection(sink, document, lineSection, [&](std::string& text) {
        for (std::size_t i = 0; i < document.Lines.size(); ++i) {
            appendLine(text, document.Lines[i]);
            if ((i & 1023) == 0) {
                sink.flushIfLarge();
            }
        }
    });
    writeSection(sink, document, objectSection, [&](std::string& text) {
        for (const PartStitch& part : document.Parts) {
            if (isObjectPart(part)) {
                appendObjectPart(text, part);
            }
        }
        for (std::size_t i = 0; i < document.Points.size(); ++i) {
            appendPoint(text, document.Points[i]);
            if ((i & 1023) == 0) {
                sink.flushIfLarge();
            }
        }
    });
    writeSection(sink, document, commentSection, [](std::string&) {});
    // Sections of other programs, after Tramelia's own, in the order the file had them.
    for (const KeptSection& section : document.Kept) {
        if (!isWrittenSection(section.Name)) {
            writeSection(sink, document, section.Name, [](std::string&) {});
        }
    }
    sink.out().append("</chart>\n");
    return sink.finish();
}

}  // namespace

std::string OXSText(const ChartDocument& document, std::span<const std::string> symbols) {
    std::string text;
    textSink sink(&text);
    writeText(document, symbols, sink);
    return text;
}

namespace {

// The file of a chart already checked.
Status writeOXS(const std::string& path, const ChartDocument& document,
                std::span<const std::string> symbols) try {
    auto file = AtomicFile::create(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    textSink sink(file->fd());
    if (!writeText(document, symbols, sink)) {
        if (sink.error() == 0 && sink.tooLarge()) {
            return fail(
                "chart: the chart file would be larger than 64 MB, more than any chart "
                "file read");
        }
        return fail(fileError("write", path, sink.error()));
    }
    return file->commit();
} catch (const std::bad_alloc&) {
    return fail("chart: not enough memory to write the chart");
}

// The symbols are worked out only once the chart is checked: for a palette past the limit that
// would take longer than the refusal.
Status writeOXS(const std::string& path, const ChartDocument& document) try {
    return writeOXS(path, document, paletteSymbols(document));
} catch (const std::bad_alloc&) {
    return fail("chart: not enough memory to write the chart");
}

}  // namespace

Status SaveOXS(const std::string& path, const ChartDocument& document,
               std::span<const std::string> symbols) {
    if (auto within = checkChartFile(document); !within) {
        return within;
    }
    return writeOXS(path, document, symbols);
}

std::string OXSText(const ChartDocument& document) {
    return OXSText(document, paletteSymbols(document));
}

Status SaveOXS(const std::string& path, const ChartDocument& document) {
    if (auto within = checkChartFile(document); !within) {
        return within;
    }
    return writeOXS(path, document);
}

Status SaveOXS(const std::string& path, const CheckedChart& chart) {
    return writeOXS(path, *chart);
}

}  // namespace backend
