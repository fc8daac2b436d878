// The chart file read through libxml2's SAX parser: the file is walked once, stitches go straight
// into the document, and no tree of a million elements is ever built. A DTD stops the parse where
// it starts, before any declaration in it is read, so no entity is ever declared, expanded or
// fetched; the parser never touches the network.
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "chart/document.hpp"
#include "colour/dmc_full.hpp"
#include "core/chart_text.hpp"
#include "core/fileio.hpp"
#include "core/input_file.hpp"
#include "export/oxs.hpp"

#include <algorithm>
#include "oxs_names.hpp"

namespace backend {

namespace {

// The line where an invalid UTF-8 sequence starts, or 0 when the text is valid UTF-8.
std::int64_t firstBadUTF8Line(std::string_view text) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t min = 0;
        if ((c & 0xe0) == 0xc0) {
            length = 2, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4, min = 0x10000;
        } else {
            return line;
        }
        if (i + length > text.size()) {
            return line;
        }
        std::uint32_t code = c & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return line;
            }
            code = code << 6 | (next & 0x3f);
        }
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return line;
        }
        i += length;
    }
    return 0;
}

struct attribute {
    std::string_view Name;
    std::string_view Prefix;  // empty without a namespace
    std::string_view Value;   // as the parser gives it: "&" stays "&#38;", the rest decoded
};

// A namespace an element declares: its prefix (empty for the default one) and address.
struct namespaceDeclaration {
    std::string_view Prefix, URI;
};

// An attribute's text with the parser's "&#38;" turned back into "&".
std::string textOf(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.substr(i, 5) == "&#38;") {
            out.push_back('&');
            i += 4;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A kept section's place among the sections a chart file writes.
std::size_t keptRank(std::string_view name) {
    return static_cast<std::size_t>(
        std::find(keptSectionNames.begin(), keptSectionNames.end(), name) -
        keptSectionNames.begin());
}

enum class place { Outside, Palette, Stitches, Kept, Skipped };

class oxsParser {
  public:
    explicit oxsParser(bool keptOnly) : keptOnly_(keptOnly) {}

    Result<ChartDocument> parse(std::string_view bytes) {
        if (bytes.empty()) {
            return fail("chart: the file is empty");
        }
        if (const std::int64_t line = firstBadUTF8Line(bytes); line > 0) {
            return fail("chart: line " + std::to_string(line) + ": the text is not UTF-8");
        }
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &oxsParser::onStart;
        handler.endElementNs = &oxsParser::onEnd;
        handler.characters = &oxsParser::onCharacters;
        handler.cdataBlock = &oxsParser::onCharacters;  // kept as text, which reads the same
        handler.internalSubset = &oxsParser::onDoctype;
        handler.serror = &oxsParser::onError;
        // The whole file is at hand, so the parser knows where it ends: a tag cut short is never
        // taken for a whole one.
        ctxt_ = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
        if (ctxt_ == nullptr) {
            return fail("chart: not enough memory to read the file");
        }
        // Without XML_PARSE_HUGE the parser gives up ("Huge input lookup") on a long attribute
        // value some 10 MB into a file, which a chart of many stitches and a comment box is;
        // the file's own size is bounded before the parse.
        xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
        xmlSAXHandlerPtr own = ctxt_->sax;
        ctxt_->sax = &handler;
        ctxt_->userData = this;
        xmlParseDocument(ctxt_);
        ctxt_->sax = own;
        xmlFreeParserCtxt(ctxt_);
        ctxt_ = nullptr;
        if (error_) {
            // A file cut short makes libxml2 report whatever it was reading when the bytes ran
            // out; the stitcher's word for all of them is a file that ends too soon.
            const bool cut = errorAtEnd_;
            if (cut && open_ > 0) {
                return fail("chart: line " + std::to_string(errorLine_) +
                            ": the file ends before <" + std::string(rootName()) + "> is closed");
            }
            if (errorCode_ == XML_ERR_DOCUMENT_EMPTY) {
                return fail("chart: the file is not XML");
            }
            return fail(std::move(*error_));
        }
        if (!rootSeen_) {
            return fail("chart: the file has no elements");
        }
        if (!keptOnly_ && !propertiesSeen_) {
            return fail("chart: the file has no <properties>");
        }
        // In the order they are written back, whatever order the file had them in.
        std::stable_sort(document_.Kept.begin(), document_.Kept.end(),
                         [](const KeptSection& a, const KeptSection& b) {
                             return keptRank(a.Name) < keptRank(b.Name);
                         });
        return std::move(document_);
    }

  private:
    std::string_view rootName() const { return keptOnly_ ? "section" : "chart"; }

    int line() const { return ctxt_ ? xmlSAX2GetLineNumber(ctxt_) : 0; }

    void refuse(const std::string& element, const std::string& reason) {
        if (error_) {
            return;
        }
        error_ = "chart: line " + std::to_string(line()) + ": <" + element + ">: " + reason;
        xmlStopParser(ctxt_);
    }

    static oxsParser& self(void* data) { return *static_cast<oxsParser*>(data); }

    static void onDoctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
        oxsParser& p = self(data);
        p.refuse("!DOCTYPE", "a chart file may not have a DTD");
    }

    static void onError(void* data, xmlErrorPtr error) {
        oxsParser& p = self(data);
        if (p.error_ || error == nullptr || error->level < XML_ERR_ERROR) {
            return;
        }
        std::string message = error->message ? error->message : "unknown error";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
        p.errorLine_ = error->line;
        p.errorCode_ = error->code;
        p.errorAtEnd_ = p.atInputEnd();
        p.error_ =
            "chart: line " + std::to_string(error->line) + ": not well-formed XML: " + message;
        // libxml2 reads on past a namespace error (an undeclared prefix); the chart does not.
        if (error->domain == XML_FROM_NAMESPACE && p.ctxt_ != nullptr) {
            xmlStopParser(p.ctxt_);
        }
    }

    bool atInputEnd() const {
        const xmlParserInputPtr input = ctxt_ ? ctxt_->input : nullptr;
        return input != nullptr && input->cur != nullptr && input->cur >= input->end;
    }

    static std::string_view view(const xmlChar* text) {
        return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
    }

    static void onStart(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                        int namespaceCount, const xmlChar** namespaces, int count, int,
                        const xmlChar** raw) {
        oxsParser& p = self(data);
        // libxml2 reports a start tag before it looks for its closing ">": one the file cuts
        // short is not read.
        if (p.atInputEnd()) {
            ++p.open_;
            return;
        }
        p.attributes_.clear();
        for (int i = 0; i < count; ++i) {
            const auto* a = raw + 5 * i;
            p.attributes_.push_back({view(a[0]), view(a[1]),
                                     std::string_view(reinterpret_cast<const char*>(a[3]),
                                                      static_cast<std::size_t>(a[4] - a[3]))});
        }
        p.namespaces_.clear();
        for (int i = 0; i < namespaceCount; ++i) {
            p.namespaces_.push_back({view(namespaces[2 * i]), view(namespaces[2 * i + 1])});
        }
        p.start(view(prefix).empty()
                    ? std::string(view(localName))
                    : std::string(view(prefix)) + ":" + std::string(view(localName)));
        ++p.open_;
    }

    static void onEnd(void* data, const xmlChar* localName, const xmlChar*, const xmlChar*) {
        oxsParser& p = self(data);
        --p.open_;
        p.end(reinterpret_cast<const char*>(localName));
    }

    static void onCharacters(void* data, const xmlChar* text, int length) {
        oxsParser& p = self(data);
        if (p.place_ == place::Kept && p.open_ >= (p.keptOnly_ ? 2 : 3)) {
            if (p.kept().XML.back() == '\x01') {
                p.kept().XML.back() = '>';
            }
            appendEscaped(p.kept().XML,
                          std::string_view(reinterpret_cast<const char*>(text), length), false);
        }
    }

    KeptSection& kept() { return document_.Kept.back(); }

    // Once refused, the parser has dropped its input and the attributes' views with it: nothing
    // is read any more.
    std::optional<std::string_view> find(std::string_view name) const {
        if (error_) {
            return std::nullopt;
        }
        for (const auto& a : attributes_) {
            if (a.Name == name && a.Prefix.empty()) {
                return a.Value;
            }
        }
        return std::nullopt;
    }

    // A whole number attribute within [low, high]; refuses the element otherwise.
    std::optional<std::int64_t> number(const std::string& element, std::string_view name,
                                       std::int64_t low, std::int64_t high) {
        const auto text = find(name);
        if (!text) {
            refuse(element, "it has no " + std::string(name));
            return std::nullopt;
        }
        const auto value = wholeNumber(*text);
        if (!value || *value < low || *value > high) {
            refuse(element, std::string(name) + " must be a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                                textOf(*text) + "\"");
            return std::nullopt;
        }
        return value;
    }

    std::string text(const std::string& element, std::string_view name) {
        const std::string value = textOf(find(name).value_or(""));
        if (value.size() > maxTextBytes) {
            refuse(element, std::string(name) + " is longer than " + std::to_string(maxTextBytes) +
                                " bytes");
        }
        return value;
    }

    void start(const std::string& name) {
        if (error_) {
            return;
        }
        if (open_ == 0) {
            rootSeen_ = true;
            if (keptOnly_) {
                document_.Kept.push_back({});
                place_ = place::Kept;
            } else if (name != "chart") {
                refuse(name, "a chart file's root is <chart>");
            }
            return;
        }
        if (place_ == place::Kept) {
            startKept(name);
            return;
        }
        if (open_ == 1) {
            startSection(name);
            return;
        }
        if (open_ == 2 && place_ == place::Palette && name == "palette_item") {
            paletteItem(name);
        } else if (open_ == 3 && place_ == place::Palette && name == "blend") {
            blendStrand(name);
        } else if (open_ == 2 && place_ == place::Stitches && name == "stitch") {
            stitch(name);
        }
    }

    // After the end of an element, `open_` is its depth (the root's is 0). A kept section's
    // elements stand at depth 2 in a file, at depth 1 under the root of a section sent back.
    void end(const std::string&) {
        if (error_) {
            return;  // the element's start was not read either
        }
        const int keptDepth = keptOnly_ ? 1 : 2;
        if (place_ == place::Kept && open_ >= keptDepth) {
            KeptSection& section = kept();
            if (section.XML.back() == '\x01') {  // no content: close it as an empty element
                section.XML.back() = '/';
                section.XML.push_back('>');
            } else {
                section.XML.append("</").append(keptNames_.back()).push_back('>');
            }
            keptNames_.pop_back();
        } else if (open_ == keptDepth - 1) {
            if (place_ == place::Kept && !keptOnly_ && kept().Count == 0) {
                document_.Kept.pop_back();  // an empty section: other writers' habit, nothing kept
            }
            place_ = place::Outside;
        }
    }

    void startSection(const std::string& name) {
        if (name == "properties") {
            properties(name);
        } else if (name == "palette") {
            if (!propertiesSeen_) {
                refuse(name, "it comes before <properties>");
                return;
            }
            place_ = place::Palette;
        } else if (name == "fullstitches") {
            if (!propertiesSeen_) {
                refuse(name, "it comes before <properties>");
                return;
            }
            place_ = place::Stitches;
        } else if (isKeptSection(name)) {
            place_ = place::Kept;
            // A section given twice is one section, as it is written back: its elements follow
            // on from the first time's.
            auto& kept = document_.Kept;
            const auto earlier = std::find_if(kept.begin(), kept.end(),
                                              [&](const KeptSection& k) { return k.Name == name; });
            if (earlier == kept.end()) {
                kept.push_back({name, 0, ""});
            } else {
                std::rotate(earlier, earlier + 1, kept.end());
            }
        } else {
            place_ = place::Skipped;
        }
    }

    void startKept(const std::string& name) {
        KeptSection& section = kept();
        if (!section.XML.empty() && section.XML.back() == '\x01') {
            section.XML.back() = '>';
        }
        if (open_ == (keptOnly_ ? 1 : 2)) {
            ++section.Count;
            // Stopped at the limit, not after millions more: checkChart counts the stitches too.
            if (++keptElements_ > chartLimits.Elements) {
                refuse(name, "a chart holds at most " + std::to_string(chartLimits.Elements) +
                                 " stitches and kept elements");
                return;
            }
        }
        section.XML.append("<").append(name);
        for (const auto& n : namespaces_) {
            section.XML.append(n.Prefix.empty() ? " xmlns" : " xmlns:").append(n.Prefix);
            section.XML.append("=\"");
            appendEscaped(section.XML, n.URI, true);
            section.XML.push_back('"');
        }
        for (const auto& a : attributes_) {
            section.XML.append(" ");
            if (!a.Prefix.empty()) {
                section.XML.append(a.Prefix).push_back(':');
            }
            section.XML.append(a.Name).append("=\"");
            appendEscaped(section.XML, textOf(a.Value), true);
            section.XML.push_back('"');
        }
        section.XML.push_back('\x01');  // "/>" or ">" once the element's content is known
        keptNames_.push_back(name);
    }

    void properties(const std::string& element) {
        if (propertiesSeen_) {
            refuse(element, "a chart file has one <properties>");
            return;
        }
        propertiesSeen_ = true;
        const auto width = number(element, "chartwidth", 1, maxChartSide);
        const auto height = width ? number(element, "chartheight", 1, maxChartSide) : std::nullopt;
        if (!width || !height) {
            return;
        }
        document_.Width = *width;
        document_.Height = *height;
        document_.Cells.assign(static_cast<std::size_t>(*width * *height), noStitch);
        taken_.assign(document_.Cells.size(), false);
        document_.Title = text(element, "charttitle");
        document_.Designer = text(element, "author");
        document_.Copyright = text(element, "copyright");
        // Only a photo's file name is ever written; a name without one says nothing.
        std::string photo = text(element, photoAttribute);
        photo.erase(0, photo.rfind('/') == std::string::npos ? 0 : photo.rfind('/') + 1);
        if (!photo.empty()) {
            ChartOrigin& origin = document_.Origin;
            // As the writer writes it, so that a name read is written back unchanged.
            origin.Photo = nameAsText(photo);
            const auto made = number(element, widthAttribute, 0, maxChartSide);
            const auto limit =
                made ? number(element, colorsAttribute, -1'000'000, 1'000'000) : std::nullopt;
            if (!made || !limit) {
                return;
            }
            origin.Width = *made;
            origin.ColorLimit = *limit;
            for (const std::string_view option : chartOptionNames()) {
                const std::string attributeName = std::string(optionPrefix) + std::string(option);
                const auto value = find(attributeName);
                if (value && setChartOption(origin.Options, option, *value) != OptionReading::Set) {
                    refuse(element, attributeName + " must be " + chartOptionChoices(option, "") +
                                        ", not \"" + textOf(*value) + "\"");
                    return;
                }
            }
        }
    }

    void paletteItem(const std::string& element) {
        if (!clothSeen_) {
            clothSeen_ = true;  // item 0 is the cloth the chart is stitched on
            return;
        }
        if (document_.Palette.size() >= maxPaletteEntries) {
            refuse(element,
                   "a palette has at most " + std::to_string(maxPaletteEntries) + " threads");
            return;
        }
        strands_ = 0;
        bool marked = false;  // a blend's number: the first thread's, then "[+]"
        auto floss = threadOf(element, &marked);
        if (!floss) {
            return;
        }
        PaletteEntry entry{std::move(*floss), std::nullopt};
        const std::string blendColor = textOf(find("blendcolor").value_or("nil"));
        if (marked && blendColor != "nil" && !blendColor.empty()) {
            // A blend told by its attributes alone: the first thread by its code, the second by
            // its colour, both of the DMC range (the item's own colour is their mix).
            const auto second = colorOf(element, "blendcolor", blendColor);
            if (!second) {
                return;
            }
            // Threads of other makers cannot be told by colour: such an item stays one thread
            // of its own colour, unless strands of its own follow.
            const DMCColor* first = dmcByCode(entry.Floss.Code);
            const DMCColor* other = dmcByColor(*second);
            if (entry.Floss.Brand == "DMC" && first != nullptr && other != nullptr) {
                entry.Floss = dmcThread(*first);
                entry.Blend = dmcThread(*other);
            }
        }
        document_.Palette.push_back(std::move(entry));
    }

    // One strand of a blend, a child of its palette item: two make the item that blend, in
    // place of what its own attributes say.
    void blendStrand(const std::string& element) {
        if (document_.Palette.empty()) {
            return;  // under the cloth
        }
        auto strand = threadOf(element, nullptr);
        if (!strand) {
            return;
        }
        PaletteEntry& entry = document_.Palette.back();
        if (++strands_ == 1) {
            firstStrand_ = std::move(*strand);
        } else if (strands_ == 2) {
            entry.Floss = std::move(firstStrand_);
            entry.Blend = std::move(*strand);
        } else {
            refuse(element, "a blend has two threads");
        }
    }

    static Thread dmcThread(const DMCColor& color) {
        return {"DMC", std::string(color.ID), std::string(color.Name), color.R, color.G, color.B};
    }

    static const DMCColor* dmcByCode(std::string_view code) {
        for (const DMCColor& c : dmcFullPalette) {
            if (c.ID == code) {
                return &c;
            }
        }
        return nullptr;
    }

    static const DMCColor* dmcByColor(rgb8 color) {
        for (const DMCColor& c : dmcFullPalette) {
            if (c.R == color.R && c.G == color.G && c.B == color.B) {
                return &c;
            }
        }
        return nullptr;
    }

    // The colour in attribute `name` (`value`): six hexadecimal digits, with or without "#".
    std::optional<rgb8> colorOf(const std::string& element, const std::string& name,
                                std::string color) {
        const std::string shown = color;
        if (!color.empty() && color[0] == '#') {
            color.erase(0, 1);
        }
        bool valid = color.size() == 6;
        for (const char c : color) {
            valid = valid && hexValue(c) >= 0;
        }
        if (!valid) {
            refuse(element, name + " must be six hexadecimal digits, not \"" + shown + "\"");
            return std::nullopt;
        }
        return rgb8{static_cast<std::uint8_t>(hexValue(color[0]) * 16 + hexValue(color[1])),
                    static_cast<std::uint8_t>(hexValue(color[2]) * 16 + hexValue(color[3])),
                    static_cast<std::uint8_t>(hexValue(color[4]) * 16 + hexValue(color[5]))};
    }

    // The thread an element's number, name and color attributes name. `marked`, when given, is
    // set when the number ends in a blend's "[+]" (which is then no part of the code).
    std::optional<Thread> threadOf(const std::string& element, bool* marked) {
        Thread floss;
        // The code is the number's last word, however many spaces stand before it; the words
        // before it are the maker.
        const std::string number = text(element, "number");
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < number.size()) {
            while (i < number.size() && (number[i] == ' ' || number[i] == '\t')) {
                ++i;
            }
            std::size_t end = i;
            while (end < number.size() && number[end] != ' ' && number[end] != '\t') {
                ++end;
            }
            if (end > i) {
                words.push_back(number.substr(i, end - i));
            }
            i = end;
        }
        if (marked != nullptr && words.size() > 1 && words.back() == "[+]") {
            *marked = true;
            words.pop_back();
        }
        if (words.empty()) {
            refuse(element, "it has no thread number");
            return std::nullopt;
        }
        floss.Code = words.back();
        words.pop_back();
        floss.Brand.clear();
        for (const auto& word : words) {
            floss.Brand += (floss.Brand.empty() ? "" : " ") + word;
        }
        if (floss.Brand.empty()) {
            floss.Brand = "DMC";  // a bare code, as some programs write DMC's
        }
        floss.Name = text(element, "name");
        const auto color = colorOf(element, "color", textOf(find("color").value_or("")));
        if (!color) {
            return std::nullopt;
        }
        floss.R = color->R;
        floss.G = color->G;
        floss.B = color->B;
        return floss;
    }

    void stitch(const std::string& element) {
        const auto x = number(element, "x", 0, document_.Width - 1);
        const auto y = x ? number(element, "y", 0, document_.Height - 1) : std::nullopt;
        const auto index =
            y ? number(element, "palindex", 0, std::ssize(document_.Palette)) : std::nullopt;
        if (!index) {
            return;
        }
        const auto cell = static_cast<std::size_t>(*y * document_.Width + *x);
        if (taken_[cell]) {
            refuse(element,
                   "a second stitch at x " + std::to_string(*x) + ", y " + std::to_string(*y));
            return;
        }
        taken_[cell] = true;
        document_.Cells[cell] = *index == 0 ? noStitch : static_cast<std::int32_t>(*index - 1);
    }

    bool keptOnly_;
    xmlParserCtxtPtr ctxt_ = nullptr;
    ChartDocument document_;
    std::optional<std::string> error_;
    int errorLine_ = 0;
    int errorCode_ = 0;  // libxml2's, for a parser error
    bool errorAtEnd_ = false;
    int open_ = 0;  // elements open around the parser's position
    place place_ = place::Outside;
    bool rootSeen_ = false;
    bool propertiesSeen_ = false;
    bool clothSeen_ = false;
    int strands_ = 0;     // blend children of the current palette item so far
    Thread firstStrand_;  // the first of them
    std::vector<bool> taken_;
    std::vector<attribute> attributes_;
    std::vector<namespaceDeclaration> namespaces_;
    std::vector<std::string> keptNames_;
    std::int64_t keptElements_ = 0;  // the kept sections' own elements, all sections together
};

}  // namespace

Result<ChartDocument> ParseOXS(std::string_view bytes) {
    if (static_cast<std::int64_t>(bytes.size()) > maxChartFileBytes) {
        return fail("chart: the file is larger than 64 MB");
    }
    oxsParser parser(false);
    auto read = parser.parse(bytes);
    // What the writer would refuse is refused here too, so every chart read can be saved again.
    if (auto within = read ? checkChart(*read) : Status{}; !within) {
        return std::unexpected(within.error());
    }
    return read;
}

Result<ChartDocument> ReadOXS(const std::string& path) {
    auto bytes = readInputFile(path, chartFileInput());
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return ParseOXS(*bytes);
}

Status checkKeptSection(const KeptSection& section) {
    if (!isKeptSection(section.Name)) {
        return fail("chart: \"" + section.Name + "\" is not a section a chart keeps");
    }
    if (section.XML.size() > static_cast<std::size_t>(maxChartFileBytes)) {
        return fail("chart: <" + section.Name + "> is larger than 64 MB");
    }
    oxsParser parser(true);
    auto parsed = parser.parse("<section>" + section.XML + "</section>");
    if (!parsed) {
        // Where in the wrapped text it broke would mean nothing to anyone.
        return fail("chart: the kept <" + section.Name + "> elements are not well-formed XML");
    }
    if (parsed->Kept.front().Count != section.Count) {
        return fail("chart: <" + section.Name + "> holds " +
                    std::to_string(parsed->Kept.front().Count) + " elements, not " +
                    std::to_string(section.Count));
    }
    return {};
}

}  // namespace backend
