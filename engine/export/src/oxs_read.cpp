// The chart file read through libxml2's SAX parser: the file is walked once, stitches go straight
// into the document, and no tree of a million elements is ever built. A DTD stops the parse where
// it starts, before any declaration in it is read, so no entity is ever declared, expanded or
// fetched; the parser never touches the network.
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "chart/document.hpp"
#include "colour/dmc_full.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "core/fileio.hpp"
#include "core/input_file.hpp"
#include "export/oxs.hpp"
#include "oxs_attribute_count.hpp"
#include "oxs_elements.hpp"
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

enum class place { Outside, Palette, Full, Stitches, Kept };

// A namespace bound by an open element: the depth of the element that declared it.
struct binding {
    std::string Prefix, URI;
    int Depth = 0;
};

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
        if (auto limit = attributeLimitError(bytes)) {
            return fail(std::move(*limit));
        }
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &guarded<&oxsParser::onStart>::call;
        handler.endElementNs = &guarded<&oxsParser::onEnd>::call;
        handler.characters = &guarded<&oxsParser::onCharacters>::call;
        // CDATA is kept as text, which reads the same.
        handler.cdataBlock = &guarded<&oxsParser::onCharacters>::call;
        handler.comment = &guarded<&oxsParser::onComment>::call;
        handler.processingInstruction = &guarded<&oxsParser::onInstruction>::call;
        handler.internalSubset = &guarded<&oxsParser::onDoctype>::call;
        handler.serror = &guarded<&oxsParser::onError>::call;
        // The whole file is at hand, so the parser knows where it ends: a tag cut short is never
        // taken for a whole one.
        HandlePtr<xmlParserCtxt, xmlFreeParserCtxt> owner(
            xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
        if (!owner) {
            return fail("chart: not enough memory to read the file", ErrorCode::TooLarge);
        }
        ctxt_ = owner.get();
        // Without XML_PARSE_HUGE the parser gives up ("Huge input lookup") on a long attribute
        // value some 10 MB into a file, which a chart of many stitches and a comment box is;
        // the file's own size is bounded before the parse.
        xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
        *ctxt_->sax = handler;  // into the context's own handler, which goes with it
        ctxt_->userData = this;
        xmlParseDocument(ctxt_);
        owner.reset();
        ctxt_ = nullptr;
        if (outOfMemory_) {
            return fail("chart: not enough memory to read the file", ErrorCode::TooLarge);
        }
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
        // A section that held nothing and said nothing of itself keeps nothing: other writers'
        // habit of writing every section, empty or not.
        std::erase_if(document_.Kept, [&](const KeptSection& k) {
            return !keptOnly_ && k.Count == 0 && k.XML.empty() && k.Extra.empty() &&
                   isWrittenSection(k.Name);
        });
        settleProperties();
        // In the order they are written back, whatever order the file had them in.
        std::stable_sort(document_.Kept.begin(), document_.Kept.end(),
                         [](const KeptSection& a, const KeptSection& b) {
                             return writtenRank(a.Name) < writtenRank(b.Name);
                         });
        return std::move(document_);
    }

    // The names of the elements of a kept section sent back, in their order.
    const std::vector<std::string>& topNames() const { return topNames_; }

  private:
    // A section's place among those a chart file writes; other programs' sections come after.
    static int writtenRank(std::string_view name) {
        const std::string_view order[] = {paletteSection, fullSection,   partSection,
                                          lineSection,    objectSection, commentSection};
        for (int i = 0; i < 6; ++i) {
            if (order[i] == name) {
                return i;
            }
        }
        return 6;
    }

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

    // A callback as libxml2 calls it: nothing thrown leaves it into libxml2's C frames; a
    // failure (memory, for a string that grows) stops the parser instead.
    template <auto Callback>
    struct guarded;
    template <class... Args, void (*Callback)(void*, Args...)>
    struct guarded<Callback> {
        static void call(void* data, Args... args) noexcept {
            try {
                Callback(data, args...);
            } catch (...) {
                oxsParser& p = self(data);
                p.outOfMemory_ = true;
                if (p.ctxt_ != nullptr) {
                    xmlStopParser(p.ctxt_);
                }
            }
        }
    };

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
        p.flushText();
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
        p.prefix_ = view(prefix);
        p.bindingMarks_.push_back(p.bindings_.size());
        if (namespaceCount > 0) {
            for (const auto& n : p.namespaces_) {
                p.bindings_.push_back({std::string(n.Prefix), textOf(n.URI), p.open_});
            }
        }
        p.start(p.prefix_.empty() ? std::string(view(localName))
                                  : std::string(p.prefix_) + ":" + std::string(view(localName)));
        ++p.open_;
    }

    static void onEnd(void* data, const xmlChar* localName, const xmlChar*, const xmlChar*) {
        oxsParser& p = self(data);
        p.flushText();
        --p.open_;
        p.end(reinterpret_cast<const char*>(localName));
        if (!p.bindingMarks_.empty()) {
            p.bindings_.resize(p.bindingMarks_.back());
            p.bindingMarks_.pop_back();
        }
    }

    // Inside a kept element, or loose in a section whose content is kept.
    bool keepingContent() const {
        return !error_ && (keptTop_ > 0 || (open_ == sectionDepth() + 1 && keptIndex_ >= 0 &&
                                            place_ != place::Outside));
    }

    static void onCharacters(void* data, const xmlChar* text, int length) {
        oxsParser& p = self(data);
        const std::string_view content(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(length));
        if (p.keptTop_ > 0) {
            p.closeStartTag();
            appendEscaped(p.kept().XML, content, false);
        } else if (!p.error_) {
            // Between elements, or in a stitch just placed: whether it is content or only the
            // file's layout is known once the whole text is, at the next tag.
            p.pendingText_.append(content);
        }
    }

    // Text between elements that is more than blanks is content: kept where it stands, and a
    // stitch holding it is kept as it is.
    void flushText() {
        if (pendingText_.empty()) {
            return;
        }
        const bool blank = pendingText_.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!blank && !error_) {
            if (std::string* xml = contentKept()) {
                appendEscaped(*xml, pendingText_, false);
            }
        }
        pendingText_.clear();
    }

    // Where content between elements goes: a stitch just placed around it is kept as it was
    // written instead, and the content goes on the kept text; nullptr where nothing keeps it.
    std::string* contentKept() {
        if (placedOpen()) {
            unplace();
        }
        if (!keepingContent()) {
            return nullptr;
        }
        closeStartTag();
        return &kept().XML;
    }

    static void onComment(void* data, const xmlChar* text) {
        oxsParser& p = self(data);
        p.flushText();
        if (std::string* xml = p.contentKept()) {
            xml->append("<!--").append(view(text)).append("-->");
        }
    }

    static void onInstruction(void* data, const xmlChar* target, const xmlChar* text) {
        oxsParser& p = self(data);
        p.flushText();
        if (std::string* xml = p.contentKept()) {
            xml->append("<?").append(view(target));
            if (!view(text).empty()) {
                xml->append(" ").append(view(text));
            }
            xml->append("?>");
        }
    }

    // The depth of a section's element: under the root in a file, the wrapper itself for a kept
    // section sent back.
    int sectionDepth() const { return keptOnly_ ? 0 : 1; }

    KeptSection& kept() { return document_.Kept[static_cast<std::size_t>(keptIndex_)]; }

    void closeStartTag() {
        std::string& xml = kept().XML;
        if (!xml.empty() && xml.back() == '\x01') {
            xml.back() = '>';
        }
    }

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
    // `decimals`: a whole number may be written as a decimal one ("3.0", "3,0"), as a full
    // stitch's coordinates are by some programs.
    std::optional<std::int64_t> number(const std::string& element, std::string_view name,
                                       std::int64_t low, std::int64_t high, bool decimals = false) {
        const auto text = find(name);
        if (!text) {
            refuse(element, "it has no " + std::string(name));
            return std::nullopt;
        }
        auto value = wholeNumber(*text);
        if (!value && decimals) {
            const auto decimal = decimalNumber(*text);
            if (decimal && *decimal == std::floor(*decimal) && std::fabs(*decimal) < 1e15) {
                value = static_cast<std::int64_t>(*decimal);
            }
        }
        if (!value || *value < low || *value > high) {
            refuse(element, std::string(name) + " must be a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                                textOf(*text) + "\"");
            return std::nullopt;
        }
        return value;
    }

    // A palette index of a stitch element, when it has the attribute: 0 (the cloth) to the
    // palette's size.
    std::optional<std::int64_t> paletteIndex(const std::string& element, std::string_view name) {
        if (!find(name)) {
            return 0;
        }
        return number(element, name, 0, std::ssize(document_.Palette));
    }

    // A coordinate: a number, with "." or "," as its decimal mark.
    std::optional<double> coordinate(const std::string& element, std::string_view name) {
        const auto text = find(name);
        if (!text) {
            refuse(element, "it has no " + std::string(name));
            return std::nullopt;
        }
        const auto value = decimalNumber(*text);
        if (!value) {
            refuse(element, std::string(name) + " must be a number, not \"" + textOf(*text) + "\"");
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

    // The namespace a prefix ("" for the default) has at this point, and the depth it was bound.
    const binding* bound(std::string_view prefix) const {
        for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
            if (b->Prefix == prefix) {
                return &*b;
            }
        }
        return nullptr;
    }

    // The attributes of the element being read as a file wrote them, but for those named in
    // `fields`: its own namespace declarations first, then those of outer elements that its
    // attributes' prefixes need, so that the element reads alone.
    Attributes extraAttributes(std::initializer_list<std::string_view> fields) {
        Attributes extra;
        for (const auto& n : namespaces_) {
            extra.push_back(
                {n.Prefix.empty() ? "xmlns" : "xmlns:" + std::string(n.Prefix), textOf(n.URI)});
        }
        for (const auto& a : attributes_) {
            if (!a.Prefix.empty()) {
                carry(extra, a.Prefix, open_);
            }
        }
        for (const auto& a : attributes_) {
            bool field = false;
            for (const auto f : fields) {
                field = field || (a.Prefix.empty() && a.Name == f);
            }
            if (field) {
                continue;
            }
            extra.push_back({a.Prefix.empty() ? std::string(a.Name)
                                              : std::string(a.Prefix) + ":" + std::string(a.Name),
                             textOf(a.Value)});
        }
        return extra;
    }

    // Adds to `extra` the declaration of `prefix` when an element outside depth `top` bound it
    // and it is not there yet.
    void carry(Attributes& extra, std::string_view prefix, int top) {
        if (prefix == "xml") {
            return;
        }
        const binding* b = bound(prefix);
        if (b == nullptr || b->Depth >= top) {
            return;
        }
        const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
        for (const Attribute& a : extra) {
            if (a.Name == name) {
                return;
            }
        }
        if (prefix.empty() && b->URI.empty()) {
            return;
        }
        extra.push_back({name, b->URI});
    }

    void countElement(const std::string& element) {
        if (++elements_ > maxChartElements) {
            refuse(element, "a chart holds at most " + std::to_string(maxChartElements) +
                                " stitches besides its full crosses and kept elements");
        }
    }

    void start(const std::string& name) {
        if (error_) {
            return;
        }
        if (placedOpen()) {
            unplace();
        }
        if (open_ == 0) {
            rootSeen_ = true;
            if (keptOnly_) {
                document_.Kept.push_back({});
                keptIndex_ = 0;
                place_ = place::Kept;
            } else if (name != "chart") {
                refuse(name, "a chart file's root is <chart>");
            } else {
                document_.Root = extraAttributes({});
            }
            return;
        }
        if (keptTop_ > 0) {
            startKept(name);
            return;
        }
        if (open_ == sectionDepth()) {
            startSection(name);
            return;
        }
        if (open_ == sectionDepth() + 1) {
            if (place_ == place::Palette && name == "palette_item") {
                paletteItem(name);
                return;
            }
            if (place_ == place::Full && name == "stitch") {
                stitch(name);
                return;
            }
            if (place_ == place::Stitches && !keptOnly_) {
                countElement(name);
                if (error_ || placeStitch(name)) {
                    return;
                }
            } else if (place_ == place::Kept) {
                countElement(name);
                if (error_) {
                    return;
                }
                if (keptOnly_) {
                    topNames_.push_back(name);
                }
            }
            if ((place_ == place::Palette || place_ == place::Full) && !keptOnly_) {
                countElement(name);  // kept as other sections' elements are, and counted so
                if (error_) {
                    return;
                }
            }
            if (keptIndex_ >= 0 && place_ != place::Outside) {
                keptTop_ = open_;
                ++kept().Count;
                startKept(name);
            }
            return;
        }
        if (open_ == sectionDepth() + 2 && place_ == place::Palette && name == "blend") {
            blendStrand(name);
        }
    }

    // After the end of an element, `open_` is its depth (the root's is 0).
    void end(const std::string&) {
        if (error_) {
            return;  // the element's start was not read either
        }
        if (placedDepth_ >= 0 && open_ == placedDepth_) {
            placedDepth_ = -1;  // a stitch without content: placed for good
            return;
        }
        if (itemOpen_ && open_ == sectionDepth() + 1) {
            itemOpen_ = false;
            ownEntry(document_.Palette.back());
            return;
        }
        if (keptTop_ > 0 && open_ >= keptTop_) {
            std::string& xml = kept().XML;
            if (xml.back() == '\x01') {  // no content: close it as an empty element
                xml.back() = '/';
                xml.push_back('>');
            } else {
                xml.append("</").append(keptNames_.back()).push_back('>');
            }
            keptNames_.pop_back();
            carried_.resize(carriedMarks_.back());
            carriedMarks_.pop_back();
            if (open_ == keptTop_) {
                keptTop_ = 0;
            }
        } else if (open_ == sectionDepth()) {
            place_ = place::Outside;
            keptIndex_ = keptOnly_ ? 0 : -1;
        }
    }

    // The kept section of `name`, made when the file has not given it yet: a section given twice
    // is one section, as it is written back, its elements following on from the first time's.
    int keptSection(const std::string& name) {
        auto& kept = document_.Kept;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].Name == name) {
                return static_cast<int>(i);
            }
        }
        if (kept.size() >= maxKeptSections) {
            refuse(name, "a chart file has at most " + std::to_string(maxKeptSections) +
                             " sections besides its properties");
            return -1;
        }
        kept.push_back({name, 0, "", {}});
        return static_cast<int>(kept.size() - 1);
    }

    void startSection(const std::string& name) {
        if (name == propertiesSection) {
            properties(name);
            return;
        }
        if ((name == paletteSection || name == fullSection || isStitchSection(name)) &&
            !propertiesSeen_) {
            refuse(name, "it comes before <properties>");
            return;
        }
        keptIndex_ = keptSection(name);
        if (keptIndex_ < 0) {
            return;
        }
        Attributes own = extraAttributes({});
        for (Attribute& a : own) {
            // A section given twice says what it says once.
            const bool known = std::any_of(kept().Extra.begin(), kept().Extra.end(),
                                           [&](const Attribute& k) { return k.Name == a.Name; });
            if (!known) {
                kept().Extra.push_back(std::move(a));
            }
        }
        // Declarations first, as an element's are read.
        std::stable_partition(kept().Extra.begin(), kept().Extra.end(), [](const Attribute& a) {
            return a.Name == "xmlns" || a.Name.starts_with("xmlns:");
        });
        if (name == paletteSection) {
            place_ = place::Palette;
        } else if (name == fullSection) {
            place_ = place::Full;
        } else if (isStitchSection(name)) {
            place_ = place::Stitches;
            section_ = name;
        } else {
            place_ = place::Kept;
        }
    }

    void startKept(const std::string& name) {
        KeptSection& section = kept();
        closeStartTag();
        std::string& xml = section.XML;
        xml.append("<").append(name);
        carriedMarks_.push_back(carried_.size());
        // The namespaces it uses that outer elements outside the kept ones declared, carried onto
        // it so that the kept elements read alone.
        const auto carryOnto = [&](std::string_view prefix) {
            if (prefix == "xml" ||
                std::find(carried_.begin(), carried_.end(), prefix) != carried_.end()) {
                return;
            }
            for (const auto& n : namespaces_) {
                if (n.Prefix == prefix) {
                    return;  // it declares the prefix itself
                }
            }
            const binding* b = bound(prefix);
            if (b == nullptr || b->Depth >= keptTop_ || (prefix.empty() && b->URI.empty())) {
                return;
            }
            xml.append(prefix.empty() ? " xmlns" : " xmlns:").append(prefix).append("=\"");
            appendEscaped(xml, b->URI, true);
            xml.push_back('"');
            carried_.emplace_back(prefix);
        };
        carryOnto(prefix_);
        for (const auto& a : attributes_) {
            if (!a.Prefix.empty()) {
                carryOnto(a.Prefix);
            }
        }
        for (const auto& n : namespaces_) {
            xml.append(n.Prefix.empty() ? " xmlns" : " xmlns:").append(n.Prefix);
            xml.append("=\"");
            appendEscaped(xml, textOf(n.URI), true);
            xml.push_back('"');
        }
        for (const auto& a : attributes_) {
            xml.append(" ");
            if (!a.Prefix.empty()) {
                xml.append(a.Prefix).push_back(':');
            }
            xml.append(a.Name).append("=\"");
            appendEscaped(xml, textOf(a.Value), true);
            xml.push_back('"');
        }
        xml.push_back('\x01');  // "/>" or ">" once the element's content is known
        keptNames_.push_back(name);
    }

    // --- Stitches of the sections Tramelia draws ---------------------------------------------

    // Places the element being read as stitches of the document when it is one Tramelia draws
    // and it lies on the chart; false when it is to be kept as it is. Refuses coordinates that
    // are no numbers, palette indices outside the palette and lines of no length.
    bool placeStitch(const std::string& name) {
        for (const std::string_view index : {"palindex", "palindex1", "palindex2"}) {
            if (!paletteIndex(name, index)) {
                return true;
            }
        }
        if (!prefix_.empty()) {
            return false;
        }
        if (section_ == partSection && name == "partstitch") {
            return placePartStitch(name);
        }
        if (section_ == lineSection && name == "backstitch") {
            return placeLine(name);
        }
        if (section_ == objectSection && name == "object") {
            return placeObject(name);
        }
        return false;
    }

    // A square's position: whole numbers on the chart.
    std::optional<std::pair<std::int32_t, std::int32_t>> square(double x, double y) const {
        if (x != std::floor(x) || y != std::floor(y) || x < 0 || y < 0 ||
            x >= static_cast<double>(document_.Width) ||
            y >= static_cast<double>(document_.Height)) {
            return std::nullopt;
        }
        return std::pair{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }

    bool onChart(double x, double y) const {
        return x >= 0 && y >= 0 && x <= static_cast<double>(document_.Width) &&
               y <= static_cast<double>(document_.Height);
    }

    void placed(std::size_t parts, std::size_t lines, std::size_t points) {
        placedDepth_ = open_;
        placedParts_ = parts;
        placedLines_ = lines;
        placedPoints_ = points;
    }

    bool placePartStitch(const std::string& name) {
        const auto x = coordinate(name, "x");
        const auto y = x ? coordinate(name, "y") : std::nullopt;
        if (!y) {
            return true;
        }
        const auto at = square(*x, *y);
        const auto direction = wholeNumber(find("direction").value_or(""));
        const auto left = *paletteIndex(name, "palindex1");
        const auto right = *paletteIndex(name, "palindex2");
        if (!at || !direction || *direction < 1 || *direction > 4 || (left == 0 && right == 0)) {
            return false;
        }
        Attributes extra = extraAttributes({"x", "y", "palindex1", "palindex2", "direction"});
        const auto make = [&](PartShape shape, Corner corner, std::int64_t index) {
            document_.Parts.push_back({at->first, at->second, shape, corner,
                                       static_cast<std::int32_t>(index - 1), extra,
                                       ElementForm::PartStitch});
        };
        if (*direction >= 3) {
            // A half: its thread is palindex1's (palindex2's in files that put it there).
            make(*direction == 3 ? PartShape::HalfForward : PartShape::HalfBackward,
                 Corner::TopLeft, left != 0 ? left : right);
            if (left != 0 && right != 0) {
                return unplaced(1, 0, 0);  // two threads for one half: not a stitch to draw
            }
            placed(1, 0, 0);
            return true;
        }
        std::size_t count = 0;
        if (left != 0) {
            make(PartShape::ThreeQuarter, threeQuarterCorner(static_cast<int>(*direction), true),
                 left);
            ++count;
        }
        if (right != 0) {
            make(PartShape::ThreeQuarter, threeQuarterCorner(static_cast<int>(*direction), false),
                 right);
            ++count;
        }
        placed(count, 0, 0);
        return true;
    }

    // Takes back the stitches just placed and keeps the element as written instead.
    bool unplaced(std::size_t parts, std::size_t lines, std::size_t points) {
        document_.Parts.resize(document_.Parts.size() - parts);
        document_.Lines.resize(document_.Lines.size() - lines);
        document_.Points.resize(document_.Points.size() - points);
        return false;
    }

    bool placeLine(const std::string& name) {
        const auto type = find("objecttype");
        const bool back = type && *type == backstitchType;
        const bool straight = type && *type == straightType;
        double ends[4] = {};
        const char* names[] = {"x1", "y1", "x2", "y2"};
        for (int i = 0; i < 4; ++i) {
            const auto value = coordinate(name, names[i]);
            if (!value) {
                return true;
            }
            ends[i] = *value;
        }
        const auto index = *paletteIndex(name, "palindex");
        if ((!back && !straight) || index == 0 || !onChart(ends[0], ends[1]) ||
            !onChart(ends[2], ends[3])) {
            return false;
        }
        if (ends[0] == ends[2] && ends[1] == ends[3]) {
            refuse(name, "a line from x " + textOf(*find("x1")) + ", y " + textOf(*find("y1")) +
                             " to the same point has no length");
            return true;
        }
        document_.Lines.push_back(
            {{ends[0], ends[1]},
             {ends[2], ends[3]},
             static_cast<std::int32_t>(index - 1),
             straight ? LineKind::Straight : LineKind::Backstitch,
             extraAttributes({"x1", "y1", "x2", "y2", "palindex", "objecttype"})});
        placed(0, 1, 0);
        return true;
    }

    bool placeObject(const std::string& name) {
        const auto x = coordinate(name, "x1");
        const auto y = x ? coordinate(name, "y1") : std::nullopt;
        if (!y) {
            return true;
        }
        const auto index = *paletteIndex(name, "palindex");
        const std::string_view type = find("objecttype").value_or("");
        if (index == 0 || type.empty()) {
            return false;
        }
        const auto entry = static_cast<std::int32_t>(index - 1);
        if (type == knotType || isBeadType(type)) {
            if (!onChart(*x, *y)) {
                return false;
            }
            document_.Points.push_back({{*x, *y},
                                        entry,
                                        type == knotType ? PointKind::Knot : PointKind::Bead,
                                        std::string(type),
                                        extraAttributes({"x1", "y1", "palindex", "objecttype"})});
            placed(0, 0, 1);
            return true;
        }
        if (type == quarterType) {
            // The quarter square whose top-left corner is (x1, y1) on the half-stitch grid.
            const double doubledX = *x * 2, doubledY = *y * 2;
            if (doubledX != std::floor(doubledX) || doubledY != std::floor(doubledY)) {
                return false;
            }
            const auto at = square(std::floor(*x), std::floor(*y));
            if (!at) {
                return false;
            }
            const bool right = *x != std::floor(*x), bottom = *y != std::floor(*y);
            const std::string_view petit = find("petit").value_or("true");
            const bool petite = !(petit == "false" || petit == "False" || petit == "FALSE");
            document_.Parts.push_back(
                {at->first, at->second, petite ? PartShape::Petite : PartShape::Quarter,
                 bottom ? (right ? Corner::BottomRight : Corner::BottomLeft)
                        : (right ? Corner::TopRight : Corner::TopLeft),
                 entry, extraAttributes({"x1", "y1", "palindex", "objecttype", "petit"}),
                 ElementForm::Object});
            placed(1, 0, 0);
            return true;
        }
        if (type == tentType) {
            const auto at = square(*x, *y);
            const auto direction = wholeNumber(find("direction").value_or(""));
            if (!at || !direction || (*direction != 1 && *direction != 2)) {
                return false;
            }
            document_.Parts.push_back(
                {at->first, at->second,
                 *direction == 1 ? PartShape::HalfBackward : PartShape::HalfForward,
                 Corner::TopLeft, entry,
                 extraAttributes({"x1", "y1", "palindex", "objecttype", "direction"}),
                 ElementForm::Object});
            placed(1, 0, 0);
            return true;
        }
        return false;
    }

    bool placedOpen() const { return placedDepth_ >= 0 && open_ > placedDepth_; }

    // A placed stitch turned out to hold content (elements, text, comments): no stitch Tramelia
    // draws does, so it is kept as it is, written as the writer writes it, and its content after.
    void unplace() {
        std::string element;
        const std::size_t parts = document_.Parts.size();
        if (placedParts_ == 2) {
            appendPartStitch(element, document_.Parts[parts - 2], &document_.Parts[parts - 1]);
        } else if (placedParts_ == 1) {
            const PartStitch& part = document_.Parts.back();
            if (isObjectPart(part)) {
                appendObjectPart(element, part);
            } else {
                appendPartStitch(element, part, nullptr);
            }
        } else if (placedLines_ == 1) {
            appendLine(element, document_.Lines.back());
        } else {
            appendPoint(element, document_.Points.back());
        }
        unplaced(placedParts_, placedLines_, placedPoints_);
        const std::size_t nameEnd = element.find_first_of(" />", 1);
        const std::string name = element.substr(1, nameEnd - 1);
        element.resize(element.size() - 3);  // "/>\n"
        closeStartTag();
        kept().XML.append(element).push_back('\x01');
        ++kept().Count;
        keptNames_.push_back(name);
        carriedMarks_.push_back(carried_.size());
        keptTop_ = placedDepth_;
        placedDepth_ = -1;
    }

    // --- Properties and palette -----------------------------------------------------------------

    // The properties the document's fields say, as the writer writes them from the fields: a
    // file read, written and read again gives the same document.
    void settleProperties() {
        for (Attribute& a : document_.Properties) {
            if (a.Name == "chartwidth") {
                a.Value = std::to_string(document_.Width);
            } else if (a.Name == "chartheight") {
                a.Value = std::to_string(document_.Height);
            } else if (a.Name == "charttitle") {
                a.Value = document_.Title;
            } else if (a.Name == "author") {
                a.Value = document_.Designer;
            } else if (a.Name == "copyright") {
                a.Value = document_.Copyright;
            } else if (a.Name == "palettecount") {
                a.Value = std::to_string(document_.Palette.size());
            } else if (a.Name == "stitchesperinch" && document_.Cloth.Count > 0) {
                a.Value.clear();
                appendNumber(a.Value, document_.Cloth.Count);
            }
        }
    }

    // A chart file Tramelia wrote says of its properties and threads no more than the document's
    // fields, and reads back as the document it was written from: nothing is kept beside them.
    void ownProperties() {
        static constexpr std::string_view own[] = {
            "oxsversion",      "software",          "software_version",
            "chartwidth",      "chartheight",       "charttitle",
            "author",          "copyright",         "instructions",
            "stitchesperinch", "stitchesperinch_y", "palettecount"};
        const Attributes& written = document_.Properties;
        if (written.size() != std::size(own)) {
            return;
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i].Name != own[i]) {
                return;
            }
        }
        if (written[0].Value != "1.0" || written[1].Value != "Tramelia" ||
            !written[8].Value.empty() || written[9].Value != written[10].Value) {
            return;
        }
        document_.Properties.clear();
        if (document_.Cloth.Count == 14) {
            document_.Cloth.Count = 0;  // what Tramelia writes when nothing says otherwise
        }
    }

    void ownEntry(PaletteEntry& entry) {
        static constexpr std::string_view own[] = {
            "number",  "name",   "color",       "printcolor", "blendcolor", "comment",
            "strands", "symbol", "dashpattern", "bsstrands",  "bscolor"};
        const Attributes& written = entry.Extra;
        if (written.size() != std::size(own)) {
            return;
        }
        for (std::size_t i = 0; i < std::size(own); ++i) {
            if (written[i].Name != own[i]) {
                return;
            }
        }
        const rgb8 mix = entryColor(entry);
        const std::string color = colorText(mix.R, mix.G, mix.B);
        const std::string number =
            entry.Blend ? numberText(entry.Floss) + " [+]" : numberText(entry.Floss);
        const std::string name =
            entry.Blend ? entry.Floss.Name + " + " + entry.Blend->Name : entry.Floss.Name;
        const std::string blend =
            entry.Blend ? colorText(entry.Blend->R, entry.Blend->G, entry.Blend->B) : "nil";
        const auto strands = wholeNumber(written[6].Value);
        const auto lines = wholeNumber(written[9].Value);
        if (written[0].Value != number || written[1].Value != name || written[2].Value != color ||
            written[3].Value != color || written[4].Value != blend || !written[5].Value.empty() ||
            !strands || !written[8].Value.empty() || !lines || written[10].Value != color) {
            return;
        }
        entry.Extra.clear();
        // Two strands are what Tramelia writes when nothing says otherwise.
        entry.Strands = entry.Strands == 2 ? 0 : entry.Strands;
        entry.LineStrands = entry.LineStrands == 2 ? 0 : entry.LineStrands;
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
        if (const auto count = find("stitchesperinch")) {
            const auto value = decimalNumber(*count);
            document_.Cloth.Count = value && *value > 0 && *value <= 1000 ? *value : 0;
        }
        document_.Properties = extraAttributes({});
        // How Tramelia made the chart is its origin's, written from it.
        std::erase_if(document_.Properties,
                      [](const Attribute& a) { return a.Name.starts_with(optionPrefix); });
        ownProperties();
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

    void cloth() {
        Fabric& fabric = document_.Cloth;
        const double count = fabric.Count;
        fabric = Fabric{};
        fabric.Count = count;
        fabric.Name = textOf(find("name").value_or(""));
        fabric.Kind = textOf(find("kind").value_or(""));
        // The cloth's colour as the file gives it; white where it says none ("nil") or none
        // that reads.
        std::string color = textOf(find("color").value_or(""));
        if (!color.empty() && color[0] == '#') {
            color.erase(0, 1);
        }
        bool valid = color.size() == 6;
        for (const char c : color) {
            valid = valid && hexValue(c) >= 0;
        }
        if (valid) {
            fabric.R = static_cast<std::uint8_t>(hexValue(color[0]) * 16 + hexValue(color[1]));
            fabric.G = static_cast<std::uint8_t>(hexValue(color[2]) * 16 + hexValue(color[3]));
            fabric.B = static_cast<std::uint8_t>(hexValue(color[4]) * 16 + hexValue(color[5]));
        }
        fabric.Extra = extraAttributes({"index"});
        // Tramelia's own cloth item says no more than the fields.
        static constexpr std::string_view own[] = {
            "number",  "name",   "color",       "printcolor", "blendcolor", "comment",
            "strands", "symbol", "dashpattern", "bsstrands",  "bscolor"};
        const std::string color6 = colorText(fabric.R, fabric.G, fabric.B);
        Attributes expected;
        for (const auto name : own) {
            expected.push_back({std::string(name), ""});
        }
        const std::string values[] = {"cloth", fabric.Name.empty() ? "cloth" : fabric.Name,
                                      color6,  color6,
                                      "nil",   "",
                                      "2",     "",
                                      "",      "2",
                                      color6};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expected[i].Value = values[i];
        }
        if (!fabric.Kind.empty()) {
            expected.insert(expected.begin() + 3, {"kind", fabric.Kind});
        }
        if (fabric.Extra == expected) {
            fabric.Extra.clear();
            fabric.Name = fabric.Name == "cloth" ? "" : fabric.Name;
        }
    }

    void paletteItem(const std::string& element) {
        if (!clothSeen_) {
            clothSeen_ = true;  // item 0 is the cloth the chart is stitched on
            cloth();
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
            const bool dmc = entry.Floss.Brand == "DMC" || entry.Floss.Brand.empty();
            if (dmc && first != nullptr && other != nullptr) {
                entry.Floss = dmcThread(*first);
                entry.Blend = dmcThread(*other);
            }
        }
        for (const auto& [name, strands] :
             {std::pair{"strands", &entry.Strands}, std::pair{"bsstrands", &entry.LineStrands}}) {
            const auto value = wholeNumber(find(name).value_or(""));
            *strands = value && *value >= 1 && *value <= 99 ? static_cast<std::int32_t>(*value) : 0;
        }
        entry.Extra = extraAttributes({"index"});
        for (Attribute& a : entry.Extra) {
            // Strands that read are written as numbers: "02" is 2.
            if (a.Name == "strands" && entry.Strands > 0) {
                a.Value = std::to_string(entry.Strands);
            } else if (a.Name == "bsstrands" && entry.LineStrands > 0) {
                a.Value = std::to_string(entry.LineStrands);
            }
        }
        document_.Palette.push_back(std::move(entry));
        itemOpen_ = true;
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
    // set when the number ends in a blend's "[+]" after a code (which is then no part of it).
    // A number without a maker stays without one.
    std::optional<Thread> threadOf(const std::string& element, bool* marked) {
        Thread floss;
        const std::string number = text(element, "number");
        threadNumber read = numberOf(number);
        if (read.Code.empty()) {
            refuse(element, "it has no thread number");
            return std::nullopt;
        }
        if (read.Code == "[+]") {
            refuse(element,
                   "its number \"" + number + "\" is a blend's mark without a thread code");
            return std::nullopt;
        }
        if (marked != nullptr) {
            *marked = read.Marked;
        }
        floss.Brand = std::move(read.Brand);
        floss.Code = std::move(read.Code);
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
        const auto x = number(element, "x", 0, document_.Width - 1, true);
        const auto y = x ? number(element, "y", 0, document_.Height - 1, true) : std::nullopt;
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
        if (attributes_.size() > 3 || !namespaces_.empty()) {
            Attributes extra = extraAttributes({"x", "y", "palindex"});
            if (!extra.empty() && *index != 0) {
                document_.StitchExtras.push_back({static_cast<std::int32_t>(*x),
                                                  static_cast<std::int32_t>(*y), std::move(extra)});
            }
        }
    }

    bool keptOnly_;
    xmlParserCtxtPtr ctxt_ = nullptr;  // while parse() runs; owned there
    bool outOfMemory_ = false;
    ChartDocument document_;
    std::optional<std::string> error_;
    int errorLine_ = 0;
    int errorCode_ = 0;  // libxml2's, for a parser error
    bool errorAtEnd_ = false;
    int open_ = 0;  // elements open around the parser's position
    place place_ = place::Outside;
    std::string section_;   // the stitch section being read
    int keptIndex_ = -1;    // the kept section of the section being read
    int keptTop_ = 0;       // the depth of the kept element being read, 0 outside one
    int placedDepth_ = -1;  // the depth of the stitch element just placed, while it is open
    std::size_t placedParts_ = 0, placedLines_ = 0, placedPoints_ = 0;
    std::int64_t elements_ = 0;  // of the sections besides the palette and the full stitches
    bool rootSeen_ = false;
    bool propertiesSeen_ = false;
    bool clothSeen_ = false;
    bool itemOpen_ = false;  // a thread's palette item, until its end
    int strands_ = 0;        // blend children of the current palette item so far
    Thread firstStrand_;     // the first of them
    std::vector<bool> taken_;
    std::vector<attribute> attributes_;
    std::vector<namespaceDeclaration> namespaces_;
    std::string_view prefix_;  // of the element being read
    std::vector<binding> bindings_;
    std::vector<std::size_t> bindingMarks_;  // bindings_'s size before each open element's own
    std::vector<std::string> carried_;       // prefixes carried onto open kept elements
    std::vector<std::size_t> carriedMarks_;
    std::vector<std::string> keptNames_;
    std::vector<std::string> topNames_;
    std::string pendingText_;  // text since the last tag, outside kept elements
};

}  // namespace

Result<ChartDocument> ParseOXS(std::string_view bytes) {
    if (static_cast<std::int64_t>(bytes.size()) > maxChartFileBytes) {
        return fail("chart: the file is larger than 64 MB", ErrorCode::TooLarge);
    }
    oxsParser parser(false);
    auto document = parser.parse(bytes);
    // What the writer would refuse is refused here too, so every chart read can be saved again.
    if (auto within = document ? checkChart(*document) : Status{}; !within) {
        document = std::unexpected(within.error());
    }
    if (!document && document.error().Code == ErrorCode::Failed) {
        document.error().Code = ErrorCode::NotAChart;
    }
    return document;
}

Result<ChartDocument> ReadOXS(const std::string& path) {
    auto bytes = readInputFile(path, chartFileInput());
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return ParseOXS(*bytes);
}

Status checkKeptSection(const KeptSection& section) {
    if (!isXMLName(section.Name) || section.Name == propertiesSection) {
        return fail("chart: \"" + section.Name + "\" is not a section a chart keeps");
    }
    if (section.XML.size() > static_cast<std::size_t>(maxChartFileBytes)) {
        return fail("chart: <" + section.Name + "> is larger than 64 MB");
    }
    // The section as the writer writes it, read under the rules of a file.
    std::string text = "<" + section.Name;
    for (const Attribute& a : section.Extra) {
        appendAttribute(text, a.Name, a.Value);
    }
    text.append(">").append(section.XML).append("</").append(section.Name).append(">");
    oxsParser parser(true);
    auto parsed = parser.parse(text);
    if (!parsed) {
        // Where in the wrapped text it broke would mean nothing to anyone.
        return fail("chart: the kept <" + section.Name + "> elements are not well-formed XML");
    }
    // What the chart's own fields write is never kept beside them: a thread would shift every
    // palette index after it, a full stitch stand twice in its square.
    const std::string_view own = section.Name == paletteSection ? "palette_item"
                                 : section.Name == fullSection  ? "stitch"
                                                                : "";
    for (const std::string& name : parser.topNames()) {
        if (!own.empty() && name == own) {
            return fail("chart: the kept <" + section.Name + "> elements hold a <" + name +
                        ">, which the chart writes from its own fields");
        }
    }
    if (parsed->Kept.front().Count != section.Count) {
        return fail("chart: <" + section.Name + "> holds " +
                    std::to_string(parsed->Kept.front().Count) + " elements, not " +
                    std::to_string(section.Count));
    }
    return {};
}

}  // namespace backend
