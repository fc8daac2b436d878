// The document the page sends back, read and checked whole before any file is made: what is
// accepted here the chart file's writer writes and its reader reads again.
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "chart/document.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "core/excerpt.hpp"
#include "export/document_json.hpp"
#include "export/oxs.hpp"
#include "oxs_elements.hpp"
#include "oxs_names.hpp"

namespace backend {

namespace {

using json = nlohmann::json;

// Gives the reason its "chart: " prefix. The returned std::unexpected converts to whichever Result
// the caller returns. Errors that already passed through here are handed on with fail(x.error()),
// so that the prefix is not put on twice.
std::unexpected<Error> refuse(const std::string& reason) {
    return fail("chart: " + reason);
}

// By default dump throws on invalid UTF-8; the replace handler keeps an error message from turning
// into an exception. The text is cut after 40 bytes, so a huge list sent in the wrong place does
// not fill the message.
std::string shown(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// What a value is, in the words of the bridge's argument errors.
std::string describe(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        // nlohmann tells signed, unsigned and floating numbers apart; they are one kind to the
        // page.
        default:
            return "a number";
    }
}

Result<std::int64_t> whole(const json& value, const std::string& field, std::int64_t low,
                           std::int64_t high) {
    // A value written 3.0 is a floating number to nlohmann and is refused. The last test is for
    // unsigned values above INT64_MAX: 18446744073709551615 reads as -1 through
    // get<std::int64_t>() and would pass wherever `low` is negative, as it is for the colour
    // limit.
    if (!value.is_number_integer() || value.get<std::int64_t>() < low ||
        value.get<std::int64_t>() > high ||
        (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
        return refuse(field + " must be a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", got " + shown(value));
    }
    return value.get<std::int64_t>();
}

Result<double> decimal(const json& value, const std::string& field, double low, double high) {
    // isfinite is needed because NaN compares false with both bounds and would get through them.
    // Whole numbers are accepted as well. The message prints the bounds without fractions, so
    // callers should pass whole ones.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < low ||
        value.get<double>() > high) {
        return refuse(field + " must be a number from " + std::to_string(std::int64_t(low)) +
                      " to " + std::to_string(std::int64_t(high)) + ", got " + shown(value));
    }
    return value.get<double>();
}

// Whether a text holds a character an XML file cannot hold: C0 control characters other than
// tab, line feed and carriage return, and U+FFFE and U+FFFF.
bool unwritable(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return true;
        }
        // In UTF-8, U+FFFE is the bytes ef bf be and U+FFFF is ef bf bf. The test on i + 2 comes
        // first, so a text ending in ef or ef bf is not read past its end.
        if (c == 0xef && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xbf &&
            (static_cast<unsigned char>(text[i + 2]) == 0xbe ||
             static_cast<unsigned char>(text[i + 2]) == 0xbf)) {
            return true;
        }
    }
    return false;
}

// A text that goes into the chart file as it is, checked as every chart's text is
// (core/chart_text.hpp).
Result<std::string> text(const json& value, const std::string& field) {
    if (!value.is_string()) {
        return refuse(field + " must be a text, got " + shown(value));
    }
    std::string out = value.get<std::string>();
    if (auto bad = checkChartText(field, out); !bad) {
        return std::unexpected(bad.error());
    }
    return out;
}

// A photo's path: only its file name is written, made text by nameAsText, so any name the
// system gave (one holding an escape character) comes back as it was sent.
Result<std::string> path(const json& value, const std::string& field) {
    if (!value.is_string()) {
        return refuse(field + " must be a text, got " + shown(value));
    }
    std::string out = value.get<std::string>();
    // The limit counts bytes, not characters. Control characters other than NUL pass here, since
    // the path does not go into the file as it is.
    if (out.size() > chartLimits.TextBytes) {
        return refuse(field + " is longer than " + std::to_string(chartLimits.TextBytes) +
                      " bytes");
    }
    if (out.find('\0') != std::string::npos) {
        return refuse(field + " holds a NUL character");
    }
    return out;
}

// Refuses keys other than `known`, and objects that lack one of the first `required` of them.
template <std::size_t N>
Status checkKeys(const json& object, const std::string& field,
                 const std::array<std::string_view, N>& known, std::size_t required) {
    // Once this has succeeded, callers may read the required keys with value["..."] without asking
    // again; nlohmann leaves a const operator[] on a missing key undefined. Keys after the first
    // `required` still need a contains() before they are read.
    if (!object.is_object()) {
        return refuse(field + " must be an object, got " + shown(object));
    }
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const auto k : known) {
            found = found || k == key;
        }
        if (!found) {
            return refuse(field + " has an unknown field " + json(key).dump());
        }
    }
    // The order of `known` carries meaning: with `required` 5, readThread's lists demand ID, Name,
    // R, G and B. Moving "Hex" ahead of "B" in them would make it mandatory and let "B" be
    // missing.
    for (std::size_t i = 0; i < required; ++i) {
        if (!object.contains(known[i])) {
            return refuse(field + " has no " + std::string(known[i]));
        }
    }
    return {};
}

// [["name","value"],...]: attributes as a file wrote them, which the writer writes beside those
// of `fields` and so may not repeat them; a prefixed name needs its namespace declared among them
// (the reader carries declarations of outer elements onto the element).
Result<Attributes> readAttributes(const json& value, const std::string& field,
                                  std::initializer_list<std::string_view> fields) {
    // The cap leaves room for an element's own attributes and for the namespace declarations
    // carried onto it. It also bounds the work below, where each name is compared with all those
    // before it.
    if (!value.is_array() || value.size() > maxElementAttributes + maxNamespaceDeclarations) {
        return refuse(field + " must be a list of at most " +
                      std::to_string(maxElementAttributes + maxNamespaceDeclarations) +
                      " [name, value] pairs");
    }
    Attributes out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& pair = value[i];
        const std::string at = field + "[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            return refuse(at + " must be a [name, value] pair of texts, got " + shown(pair));
        }
        std::string name = pair[0].get<std::string>();
        std::string content = pair[1].get<std::string>();
        if (!isXMLName(name) || name.size() > maxTextBytes) {
            return refuse(at + " is named " + shown(pair[0]) + ", which is no attribute's name");
        }
        if (unwritable(content) || content.size() > static_cast<std::size_t>(maxChartFileBytes)) {
            return refuse(at + " holds a character a chart file cannot hold");
        }
        // XML allows an attribute name once in an element. A name from `fields` would be written a
        // second time beside the document's own value, and the file could not be parsed again.
        for (const auto f : fields) {
            if (f == name) {
                return refuse(at + " is " + json(name).dump() +
                              ", which is written from the document's own fields");
            }
        }
        for (const Attribute& earlier : out) {
            if (earlier.Name == name) {
                return refuse(at + " names " + json(name).dump() + " twice");
            }
        }
        out.push_back({std::move(name), std::move(content)});
    }
    // A second pass, because a declaration may stand after the name that uses it. The name a:b
    // needs xmlns:a somewhere in the list; names starting with xmlns: are declarations themselves,
    // and the XML standard binds the xml prefix without one.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::string& name = out[i].Name;
        const auto colon = name.find(':');
        if (colon == std::string::npos || name.starts_with("xmlns:") || name.starts_with("xml:")) {
            continue;
        }
        const std::string declaration = "xmlns:" + name.substr(0, colon);
        bool declared = false;
        for (const Attribute& a : out) {
            declared = declared || a.Name == declaration;
        }
        if (!declared) {
            return refuse(field + "[" + std::to_string(i) + "] has the prefix of " +
                          json(name).dump() + " without its namespace");
        }
    }
    return out;
}

// One thread; an entry's own fields may add a blend's ("Blend", "MixHex"), what a file wrote, and
// the symbol the page was given for it ("Symbol", passed over: the PDF works its symbols out from
// the chart as it is).
Result<Thread> readThread(const json& value, const std::string& field, bool entry) {
    static constexpr std::array<std::string_view, 13> keys{
        "ID",    "Name",   "R",       "G",           "B",    "Hex",   "Brand",
        "Blend", "MixHex", "Strands", "LineStrands", "Keep", "Symbol"};
    static constexpr std::array<std::string_view, 7> threadKeys{"ID", "Name", "R",    "G",
                                                                "B",  "Hex",  "Brand"};
    // A blend's second thread is read with `entry` false, so it cannot carry a "Blend", strands or
    // a symbol of its own, and blends do not nest. Both lists begin with the same five required
    // keys.
    if (auto wrong =
            entry ? checkKeys(value, field, keys, 5) : checkKeys(value, field, threadKeys, 5);
        !wrong) {
        return fail(wrong.error());
    }
    Thread floss;
    // The checks are chained: when `code` has failed, `name` takes over its error and nothing
    // further is read, so the one test on `name` covers both. The readers below use the same
    // pattern, and the last result of a chain is the one to test.
    auto code = text(value["ID"], field + ".ID");
    auto name = code ? text(value["Name"], field + ".Name") : code;
    if (!name) {
        return fail(name.error());
    }
    if (code->empty()) {
        return refuse(field + ".ID is empty");
    }
    // The chart file writes maker and code as one number, "DMC 310", and reads the last word as
    // the code: a code is one word, a maker words with single spaces between them.
    if (code->find_first_of(" \t\n\r") != std::string::npos) {
        return refuse(field + ".ID must be one word, got " + shown(value["ID"]));
    }
    if (*code == "[+]") {
        return refuse(field + ".ID is a blend's mark, not a thread's code");
    }
    if (unwritable(*code) || unwritable(*name)) {
        return refuse(field + " holds a character a chart file cannot hold");
    }
    floss.Code = *code;
    floss.Name = *name;
    // A thread sent without "Brand" keeps the value a new Thread starts with.
    if (value.contains("Brand")) {
        auto brand = text(value["Brand"], field + ".Brand");
        if (!brand) {
            return fail(brand.error());
        }
        // An empty maker is a number written without one.
        const bool words = brand->empty() || (brand->front() != ' ' && brand->back() != ' ' &&
                                              brand->find("  ") == std::string::npos &&
                                              brand->find_first_of("\t\n\r") == std::string::npos &&
                                              !unwritable(*brand));
        if (!words) {
            return refuse(field + ".Brand must be words with single spaces, got " +
                          shown(value["Brand"]));
        }
        floss.Brand = *brand;
    }
    // The two arrays run in parallel. `whole` has already held each channel to 0 to 255, so the
    // cast to one byte loses nothing.
    std::uint8_t* channels[] = {&floss.R, &floss.G, &floss.B};
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto channel = whole(value[names[i]], field + "." + names[i], 0, 255);
        if (!channel) {
            return fail(channel.error());
        }
        *channels[i] = static_cast<std::uint8_t>(*channel);
    }
    // "Hex" is only compared, not stored: the colour is taken from R, G and B. The sent text is
    // lower-cased first, so #AA00FF and #aa00ff count as the same.
    if (value.contains("Hex")) {
        std::string expected = hexText(floss.R, floss.G, floss.B);
        std::string given = value["Hex"].is_string() ? value["Hex"].get<std::string>() : "";
        for (char& c : given) {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which bytes above 0x7f become where char is signed.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (given != expected) {
            return refuse(field + ".Hex must be " + expected + ", the colour of R, G and B, got " +
                          shown(value["Hex"]));
        }
    }
    return floss;
}

// {"k": ...}: what a file wrote, as DocumentJSON gives it.
Result<const json*> keep(const json& value, const std::string& field) {
    // Returns a pointer into `value`, not a copy, so the JSON passed in must outlive its use.
    // Exactly one key is accepted; what stands under "k" differs by element and is checked by the
    // caller.
    if (!value.is_object() || value.size() != 1 || !value.contains("k")) {
        return refuse(field + " must be the object {\"k\": ...} it was sent as");
    }
    return &value["k"];
}

// A palette entry: a thread, or with "Blend" (the second thread) a blend, whose "MixHex", when
// sent, must be the mix of the two; its strands and what a file wrote of it.
Result<PaletteEntry> readEntry(const json& value, const std::string& field) {
    auto floss = readThread(value, field, true);
    if (!floss) {
        return fail(floss.error());
    }
    PaletteEntry entry{std::move(*floss), std::nullopt};
    // Each count is optional and runs from 0 to 99; one that is not sent leaves the entry's own
    // default in place.
    const char* strandKeys[] = {"Strands", "LineStrands"};
    std::int32_t* strands[] = {&entry.Strands, &entry.LineStrands};
    for (int i = 0; i < 2; ++i) {
        if (value.contains(strandKeys[i])) {
            auto count = whole(value[strandKeys[i]], field + "." + strandKeys[i], 0, 99);
            if (!count) {
                return fail(count.error());
            }
            *strands[i] = static_cast<std::int32_t>(*count);
        }
    }
    if (value.contains("Keep")) {
        auto kept = keep(value["Keep"], field + ".Keep");
        // The first star opens the Result, the second follows the pointer that `keep` returned.
        // "index" is reserved because the writer gives the palette item that attribute itself.
        auto extra = kept ? readAttributes(**kept, field + ".Keep.k", {"index"})
                          : Result<Attributes>(fail(kept.error()));
        if (!extra) {
            return fail(extra.error());
        }
        entry.Extra = std::move(*extra);
    }
    // Strands and kept attributes belong to plain threads too, so they are read before this early
    // return. A mix colour without a second thread is refused instead of being silently dropped.
    if (!value.contains("Blend")) {
        if (value.contains("MixHex")) {
            return refuse(field + ".MixHex is only for a blend");
        }
        return entry;
    }
    auto second = readThread(value["Blend"], field + ".Blend", false);
    if (!second) {
        return fail(second.error());
    }
    // Has to be stored before "MixHex" is checked, because entryColor works the mix out from the
    // entry and needs both threads in it.
    entry.Blend = std::move(*second);
    if (value.contains("MixHex")) {
        const rgb8 mix = entryColor(entry);
        const std::string expected = hexText(mix.R, mix.G, mix.B);
        std::string given = value["MixHex"].is_string() ? value["MixHex"].get<std::string>() : "";
        for (char& c : given) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (given != expected) {
            return refuse(field + ".MixHex must be " + expected +
                          ", the mix of its two threads, got " + shown(value["MixHex"]));
        }
    }
    return entry;
}

Result<ChartOrigin> readOrigin(const json& value) {
    static constexpr std::array<std::string_view, 4> keys{"Photo", "Width", "ColorLimit",
                                                          "Options"};
    if (auto wrong = checkKeys(value, "Origin", keys, 4); !wrong) {
        return fail(wrong.error());
    }
    ChartOrigin origin;
    auto photo = path(value["Photo"], "Origin.Photo");
    if (!photo) {
        return fail(photo.error());
    }
    // DocumentJSON marks a chart without an origin by an empty photo, so an object with one would
    // be lost on the next writing. A chart without an origin is sent as null or without the key.
    if (photo->empty()) {
        return refuse("Origin.Photo is empty");
    }
    origin.Photo = *photo;
    // A width of 0 is accepted, and the colour limit may be negative, down to the same size as its
    // upper bound.
    auto width = whole(value["Width"], "Origin.Width", 0, chartLimits.Side);
    auto limit = width ? whole(value["ColorLimit"], "Origin.ColorLimit", -chartLimits.ColorLimit,
                               chartLimits.ColorLimit)
                       : width;
    if (!limit) {
        return fail(limit.error());
    }
    origin.Width = *width;
    origin.ColorLimit = *limit;
    // ChartOptionsJSON gives its errors without the "chart: " prefix, so its message is wrapped by
    // `refuse` here and not handed on as it is.
    auto options = ChartOptionsJSON(value["Options"]);
    if (!options) {
        return refuse("Origin.Options: " + options.error().Message);
    }
    origin.Options = *options;
    return origin;
}

// Reads the plain fields first, then lets checkKeptSection judge the filled section, and only
// after that looks for palette indices in it. `paletteSize` must be the final size, so the palette
// has to be read before any section.
Result<KeptSection> readKept(const json& value, const std::string& field, std::size_t paletteSize) {
    static constexpr std::array<std::string_view, 4> keys{"Section", "Count", "XML", "Attributes"};
    if (auto wrong = checkKeys(value, field, keys, 3); !wrong) {
        return fail(wrong.error());
    }
    KeptSection section;
    auto name = text(value["Section"], field + ".Section");
    auto count = name ? whole(value["Count"], field + ".Count", 0, maxChartElements)
                      : Result<std::int64_t>(fail(name.error()));
    if (!count) {
        return fail(count.error());
    }
    if (!value["XML"].is_string()) {
        return refuse(field + ".XML must be a text, got " + shown(value["XML"]));
    }
    section.Name = *name;
    section.Count = *count;
    section.XML = value["XML"].get<std::string>();
    if (value.contains("Attributes")) {
        auto own = readAttributes(value["Attributes"], field + ".Attributes", {});
        if (!own) {
            return fail(own.error());
        }
        section.Extra = std::move(*own);
    }
    if (auto checked = checkKeptSection(section); !checked) {
        return fail(checked.error());
    }
    const auto largest = largestKeptIndex(section);
    if (!largest) {
        return refuse(field + " has a palette index that is not a whole number");
    }
    // An index equal to the palette's size is allowed here: with 3 entries, 3 passes and 4 is
    // refused. entryIndex, which counts the entries from 0, stops at 2 for the same palette.
    if (*largest > static_cast<std::int64_t>(paletteSize)) {
        return refuse(field + " names palette item " + std::to_string(*largest) +
                      ", but the palette has " + std::to_string(paletteSize) + " entries");
    }
    return section;
}

// The index of a palette entry an element names.
Result<std::int32_t> entryIndex(const json& value, const std::string& field, std::size_t size) {
    // With an empty palette the upper bound becomes -1 and every value fails. The message would
    // then speak of a range from 0 to -1, so that case gets words of its own.
    auto index = whole(value, field, 0, static_cast<std::int64_t>(size) - 1);
    if (!index) {
        if (size == 0) {
            return refuse(field + " names an entry, but the palette is empty");
        }
        return fail(index.error());
    }
    return static_cast<std::int32_t>(*index);
}

// The elements of one kind: a list of arrays of `fields` numbers, maybe with a {"k": ...} after.
Result<const json*> elementList(const json& document, const char* key, std::size_t fields,
                                std::int64_t& elements) {
    // A missing key is read as an empty list, so callers need no special case. The static value
    // lives as long as the program; otherwise the pointer leads into `document`, which must stay
    // alive and unchanged while the list is read.
    static const json none = json::array();
    if (!document.contains(key)) {
        return &none;
    }
    const json& list = document[key];
    if (!list.is_array()) {
        return refuse(std::string(key) + " must be a list, got " + shown(list));
    }
    // `elements` is one running total: it comes in holding the counts of the kept sections and
    // grows with each list, so the limit holds for all of them together. Checking it before the
    // items means an oversized list is refused without being walked.
    elements += static_cast<std::int64_t>(list.size());
    if (elements > maxChartElements) {
        return refuse("a chart holds at most " + std::to_string(maxChartElements) +
                      " stitches besides its full crosses and kept elements");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        // After this the readers may index an item up to fields - 1 without further checks, and an
        // item of one more than `fields` is the sign that a {"k": ...} follows.
        if (!item.is_array() || (item.size() != fields && item.size() != fields + 1)) {
            return refuse(std::string(key) + "[" + std::to_string(i) + "] must be a list of " +
                          std::to_string(fields) + " numbers, got " + shown(item));
        }
    }
    return &list;
}

// Expects a list that elementList has passed and a document whose size and palette are already
// filled, since both bound what is accepted. On a failure the parts read so far stay in
// `document`; readDocument then drops the whole of it.
Status readParts(const json& list, ChartDocument& document) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        const std::string at = "Parts[" + std::to_string(i) + "]";
        // Parts sit in squares, so the last column is Width - 1: on a chart 10 wide, x runs from 0
        // to 9.
        auto x = whole(item[0], at + " x", 0, document.Width - 1);
        auto y = x ? whole(item[1], at + " y", 0, document.Height - 1) : x;
        // These ranges are what makes the casts to PartShape and Corner below valid. A new shape
        // or corner needs its bound raised here, or the page's own documents are refused.
        auto shape = y ? whole(item[2], at + " shape", 0, 4) : y;
        auto corner = shape ? whole(item[3], at + " corner", 0, 3) : shape;
        if (!corner) {
            return fail(corner.error());
        }
        auto entry = entryIndex(item[4], at + " entry", document.Palette.size());
        if (!entry) {
            return fail(entry.error());
        }
        PartStitch part{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y),
                        static_cast<PartShape>(*shape), static_cast<Corner>(*corner), *entry};
        if (item.size() == 6) {
            auto kept = keep(item[5], at + "'s last item");
            // `k` stays null when `keep` failed; the test on `kept` stands first in the condition,
            // so the null pointer is not followed. The list must be [form, attributes], with the
            // form from 0 to 2.
            const json* k = kept ? *kept : nullptr;
            if (!kept || !k->is_array() || k->size() != 2 || !(*k)[0].is_number_integer() ||
                (*k)[0].get<std::int64_t>() < 0 || (*k)[0].get<std::int64_t>() > 2) {
                return refuse(at + "'s last item must be the object {\"k\": ...} it was sent as");
            }
            // The form has to be in place before isObjectPart is given the part, because the part
            // is passed whole.
            part.Form = static_cast<ElementForm>((*k)[0].get<std::int64_t>());
            // The attributes the part's own element is written with, which its extra ones may
            // not repeat.
            const bool half =
                part.Shape == PartShape::HalfForward || part.Shape == PartShape::HalfBackward;
            // The reserved names follow the element the part is written as. One that is no object
            // part reserves the square's attributes with two palette indices; an object part
            // reserves the object attributes, with "direction" for a half stitch and "petit" for
            // the other shapes.
            auto extra = !isObjectPart(part)
                             ? readAttributes((*k)[1], at + ".k",
                                              {"x", "y", "palindex1", "palindex2", "direction"})
                         : half
                             ? readAttributes((*k)[1], at + ".k",
                                              {"x1", "y1", "palindex", "objecttype", "direction"})
                             : readAttributes((*k)[1], at + ".k",
                                              {"x1", "y1", "palindex", "objecttype", "petit"});
            if (!extra) {
                return fail(extra.error());
            }
            part.Extra = std::move(*extra);
        }
        document.Parts.push_back(std::move(part));
    }
    return {};
}

Status readLines(const json& list, ChartDocument& document) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        const std::string at = "Lines[" + std::to_string(i) + "]";
        double ends[4] = {};
        const char* names[] = {" x1", " y1", " x2", " y2"};
        for (int c = 0; c < 4; ++c) {
            // Even positions are x and are bounded by the width, odd ones are y and are bounded by
            // the height. The bound itself is allowed, because line ends lie on the grid and not
            // in squares: on a chart 10 wide, x may be 10, where a part stops at 9.
            const double side = static_cast<double>(c % 2 == 0 ? document.Width : document.Height);
            auto value = decimal(item[c], at + names[c], 0, side);
            if (!value) {
                return fail(value.error());
            }
            ends[c] = *value;
        }
        // Compares the numbers exactly, so only a line whose two ends are the same point is
        // refused; a very short one is accepted.
        if (ends[0] == ends[2] && ends[1] == ends[3]) {
            return refuse(at + " has no length");
        }
        auto entry = entryIndex(item[4], at + " entry", document.Palette.size());
        // When the entry has failed, the 0 only fills `kind`; the test below looks at the entry
        // first and reports its error. With a good entry, 0 is a backstitch and 1 a straight
        // stitch.
        auto kind = entry ? whole(item[5], at + " kind", 0, 1) : Result<std::int64_t>(0);
        if (!entry || !kind) {
            return fail(!entry ? entry.error() : kind.error());
        }
        StitchLine line{{ends[0], ends[1]},
                        {ends[2], ends[3]},
                        *entry,
                        *kind == 1 ? LineKind::Straight : LineKind::Backstitch};
        if (item.size() == 7) {
            // The attributes stand directly under "k" here, as appendLines writes them, while
            // parts and points hold a pair there.
            auto kept = keep(item[6], at + "'s last item");
            auto extra = kept ? readAttributes(**kept, at + ".k",
                                               {"x1", "y1", "x2", "y2", "palindex", "objecttype"})
                              : Result<Attributes>(fail(kept.error()));
            if (!extra) {
                return fail(extra.error());
            }
            line.Extra = std::move(*extra);
        }
        document.Lines.push_back(std::move(line));
    }
    return {};
}

// Works like readLines, with one position in place of two ends: fractions are allowed, and the far
// edges of the chart are included.
Status readPoints(const json& list, ChartDocument& document) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        const std::string at = "Points[" + std::to_string(i) + "]";
        auto x = decimal(item[0], at + " x", 0, static_cast<double>(document.Width));
        auto y = x ? decimal(item[1], at + " y", 0, static_cast<double>(document.Height)) : x;
        if (!y) {
            return fail(y.error());
        }
        auto entry = entryIndex(item[2], at + " entry", document.Palette.size());
        auto kind = entry ? whole(item[3], at + " kind", 0, 1) : Result<std::int64_t>(0);
        if (!entry || !kind) {
            return fail(!entry ? entry.error() : kind.error());
        }
        StitchPoint point{{*x, *y}, *entry, *kind == 1 ? PointKind::Bead : PointKind::Knot};
        if (item.size() == 5) {
            auto kept = keep(item[4], at + "'s last item");
            // As in readParts, the pointer is null when `keep` failed and the condition stops
            // before it is used. The pair is [type, attributes], both needed even if one is empty.
            const json* k = kept ? *kept : nullptr;
            if (!kept || !k->is_array() || k->size() != 2) {
                return refuse(at + "'s last item must be the object {\"k\": ...} it was sent as");
            }
            auto type = text((*k)[0], at + " type");
            auto extra =
                type ? readAttributes((*k)[1], at + ".k", {"x1", "y1", "palindex", "objecttype"})
                     : Result<Attributes>(fail(type.error()));
            if (!extra) {
                return fail(extra.error());
            }
            // The type is tested for characters XML cannot hold as well as by `text`, before it is
            // stored in the point.
            if (unwritable(*type)) {
                return refuse(at + " type holds a character a chart file cannot hold");
            }
            point.Type = std::move(*type);
            point.Extra = std::move(*extra);
        }
        document.Points.push_back(std::move(point));
    }
    return {};
}

// Only "Hex" is required; fields that are not sent keep the defaults of a new Fabric. It also
// fills the document's properties, root attributes and stitch extras, which travel under "Keep",
// and needs the size and the cells to be read before it.
Status readFabric(const json& value, ChartDocument& document) {
    static constexpr std::array<std::string_view, 5> keys{"Hex", "Name", "Kind", "Count", "Keep"};
    if (auto wrong = checkKeys(value, "Fabric", keys, 1); !wrong) {
        return wrong;
    }
    Fabric& cloth = document.Cloth;
    std::string hex = value["Hex"].is_string() ? value["Hex"].get<std::string>() : "";
    bool valid = hex.size() == 7 && hex[0] == '#';
    // `valid` is tested before each step, so a text of the wrong length or without the # is not
    // indexed at all. Digits of either case are accepted.
    for (std::size_t i = 1; valid && i < 7; ++i) {
        valid = std::isxdigit(static_cast<unsigned char>(hex[i])) != 0;
    }
    if (!valid) {
        return refuse("Fabric.Hex must be a colour \"#rrggbb\", got " + shown(value["Hex"]));
    }
    // Takes two digits from position `at`: #1a2b3c gives 26 at 1, 43 at 3 and 60 at 5. std::stoi
    // throws on text that is no number, which the digit check above has ruled out.
    const auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16));
    };
    cloth.R = channel(1);
    cloth.G = channel(3);
    cloth.B = channel(5);
    // Pairs each key with the field it fills, so a new text of the cloth needs only another pair
    // here and its name in `keys`.
    for (const auto& [key, field] :
         {std::pair{"Name", &cloth.Name}, std::pair{"Kind", &cloth.Kind}}) {
        if (value.contains(key)) {
            auto read = text(value[key], std::string("Fabric.") + key);
            if (!read) {
                return fail(read.error());
            }
            if (unwritable(*read)) {
                return refuse(std::string("Fabric.") + key +
                              " holds a character a chart file cannot hold");
            }
            *field = std::move(*read);
        }
    }
    if (value.contains("Count")) {
        auto count = decimal(value["Count"], "Fabric.Count", 0, 1000);
        if (!count) {
            return fail(count.error());
        }
        cloth.Count = *count;
    }
    if (!value.contains("Keep")) {
        return {};
    }
    static constexpr std::array<std::string_view, 4> keepKeys{"k", "p", "r", "s"};
    const json& kept = value["Keep"];
    if (auto wrong = checkKeys(kept, "Fabric.Keep", keepKeys, 0); !wrong) {
        return wrong;
    }
    // The same letters as in appendFabric: k for the cloth, p for the properties, r for the root.
    // The two tables must change together, or a list comes back in the wrong place or is refused
    // as unknown.
    const std::pair<const char*, Attributes*> lists[] = {
        {"k", &cloth.Extra}, {"p", &document.Properties}, {"r", &document.Root}};
    for (const auto& [key, list] : lists) {
        if (kept.contains(key)) {
            // Only the cloth's list reserves a name, "index"; the properties and the root are
            // passed an empty list of fields, though repeated names and undeclared prefixes are
            // still refused for them.
            auto read = readAttributes(kept[key], std::string("Fabric.Keep.") + key,
                                       std::string_view(key) == "k"
                                           ? std::initializer_list<std::string_view>{"index"}
                                           : std::initializer_list<std::string_view>{});
            if (!read) {
                return fail(read.error());
            }
            *list = std::move(*read);
        }
    }
    if (kept.contains("s")) {
        const json& stitches = kept["s"];
        // The cap is taken from the cells, so they must already have their final size when the
        // fabric is read.
        if (!stitches.is_array() || stitches.size() > document.Cells.size()) {
            return refuse("Fabric.Keep.s must be a list of at most one item a square");
        }
        for (std::size_t i = 0; i < stitches.size(); ++i) {
            const json& item = stitches[i];
            const std::string at = "Fabric.Keep.s[" + std::to_string(i) + "]";
            if (!item.is_array() || item.size() != 3) {
                return refuse(at + " must be [x, y, attributes], got " + shown(item));
            }
            auto x = whole(item[0], at + " x", 0, document.Width - 1);
            auto y = x ? whole(item[1], at + " y", 0, document.Height - 1) : x;
            auto extra = y ? readAttributes(item[2], at, {"x", "y", "palindex"})
                           : Result<Attributes>(fail(y.error()));
            if (!extra) {
                return fail(extra.error());
            }
            document.StitchExtras.push_back(
                {static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y), std::move(*extra)});
        }
    }
    return {};
}

// Reads in an order the checks depend on: the size first, then the palette, then the cells, since
// everything after them is measured against the chart's sides, its number of entries or its number
// of squares. The first failure ends the reading, and the partly filled document goes with it.
Result<CheckedChart> readDocument(const json& value) {
    static constexpr std::array<std::string_view, 13> keys{
        "Width",  "Height", "Palette", "Cells", "Title", "Designer", "Copyright",
        "Origin", "Kept",   "Fabric",  "Parts", "Lines", "Points"};
    // Only the first four keys are required, so a document of just Width, Height, Palette and
    // Cells is complete.
    if (auto wrong = checkKeys(value, "the document", keys, 4); !wrong) {
        return fail(wrong.error());
    }
    ChartDocument document;
    // The chart file's limits, so that whatever the page sends can be saved as a chart file.
    const ChartLimits& limits = chartLimits;
    auto width = whole(value["Width"], "Width", 1, limits.Side);
    auto height = width ? whole(value["Height"], "Height", 1, limits.Side) : width;
    if (!height) {
        return fail(height.error());
    }
    document.Width = *width;
    document.Height = *height;

    const json& palette = value["Palette"];
    if (!palette.is_array() || palette.size() > maxPaletteEntries) {
        return refuse("Palette must be a list of at most " + std::to_string(maxPaletteEntries) +
                      " threads");
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        auto entry = readEntry(palette[i], "Palette[" + std::to_string(i) + "]");
        if (!entry) {
            return fail(entry.error());
        }
        document.Palette.push_back(std::move(*entry));
    }

    const json& cells = value["Cells"];
    const auto count = static_cast<std::size_t>(document.Width * document.Height);
    // The list's length is compared before the cells are resized, so the memory taken follows what
    // was really sent, not just the two sides claimed.
    if (!cells.is_array() || cells.size() != count) {
        return refuse("Cells must be a list of Width x Height = " + std::to_string(count) +
                      " palette indices");
    }
    document.Cells.resize(count);
    const auto entries = static_cast<std::int64_t>(document.Palette.size());
    for (std::size_t i = 0; i < count; ++i) {
        const json& cell = cells[i];
        // With 5 entries, -1 to 4 are accepted. The last test matters here: an unsigned
        // 18446744073709551615 reads as -1 when signed and would pass for a square without a
        // stitch. The message is put together only on failure, where `whole` would need a field
        // name for every cell.
        if (!cell.is_number_integer() || cell.get<std::int64_t>() < noStitch ||
            cell.get<std::int64_t>() >= entries ||
            (cell.is_number_unsigned() && cell.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
            return refuse("Cells[" + std::to_string(i) + "] is " + shown(cell) +
                          ", but the palette has " + std::to_string(entries) +
                          " entries (-1 for no stitch)");
        }
        document.Cells[i] = static_cast<std::int32_t>(cell.get<std::int64_t>());
    }

    // The keys and their targets run in parallel. All three are optional, and one that is missing
    // leaves its field as the new document has it.
    std::string* texts[] = {&document.Title, &document.Designer, &document.Copyright};
    const char* textKeys[] = {"Title", "Designer", "Copyright"};
    for (int i = 0; i < 3; ++i) {
        if (value.contains(textKeys[i])) {
            auto field = text(value[textKeys[i]], textKeys[i]);
            if (!field) {
                return fail(field.error());
            }
            *texts[i] = std::move(*field);
        }
    }
    if (value.contains("Origin") && !value["Origin"].is_null()) {
        auto origin = readOrigin(value["Origin"]);
        if (!origin) {
            return fail(origin.error());
        }
        document.Origin = std::move(*origin);
    }
    // Counts the elements of the kept sections and then of the parts, lines and points, against
    // one common limit.
    std::int64_t elements = 0;
    if (value.contains("Kept")) {
        const json& kept = value["Kept"];
        if (!kept.is_array() || kept.size() > maxKeptSections) {
            return refuse("Kept must be a list of at most " + std::to_string(maxKeptSections) +
                          " sections");
        }
        // Sections that could not fit in a chart file together are refused before any is
        // parsed.
        std::int64_t bytes = 0;
        for (const json& section : kept) {
            // A section of the wrong shape is passed over in this sum; readKept refuses it with a
            // proper message in the loop below. get_ref looks at the text without copying it,
            // which matters for sections of many megabytes.
            if (section.is_object() && section.contains("XML") && section["XML"].is_string()) {
                bytes +=
                    static_cast<std::int64_t>(section["XML"].get_ref<const std::string&>().size());
            }
        }
        if (bytes > limits.FileBytes) {
            // The size sent is rounded up to whole megabytes: 1048577 bytes are shown as 2 MB.
            // Rounded down, a total just over the limit would be shown as equal to it.
            return refuse("the kept sections hold " +
                          std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB, more than the " +
                          std::to_string(limits.FileBytes >> 20) + " MB a chart file may have");
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            auto section =
                readKept(kept[i], "Kept[" + std::to_string(i) + "]", document.Palette.size());
            if (!section) {
                return fail(section.error());
            }
            // Section names must be unique within a document. The search through all earlier ones
            // stays short because the number of sections is capped above.
            for (const auto& earlier : document.Kept) {
                if (earlier.Name == section->Name) {
                    return refuse("Kept holds " + section->Name + " twice");
                }
            }
            elements += section->Count;
            document.Kept.push_back(std::move(*section));
        }
    }
    // Has to come after the cells, whose number limits the stitch extras that readFabric accepts.
    if (value.contains("Fabric")) {
        if (auto fabric = readFabric(value["Fabric"], document); !fabric) {
            return fail(fabric.error());
        }
    }
    // All three lists are checked for their shape and their common total before a single element
    // is read. `elements` goes from one call to the next, and `points` carries the first error of
    // the chain.
    auto parts = elementList(value, "Parts", 5, elements);
    auto lines = parts ? elementList(value, "Lines", 6, elements) : parts;
    auto points = lines ? elementList(value, "Points", 4, elements) : lines;
    if (!points) {
        return fail(points.error());
    }
    // The first star opens the Result, the second follows the pointer into the JSON, or to the
    // shared empty list when the key was missing.
    if (auto read = readParts(**parts, document); !read) {
        return fail(read.error());
    }
    if (auto read = readLines(**lines, document); !read) {
        return fail(read.error());
    }
    if (auto read = readPoints(**points, document); !read) {
        return fail(read.error());
    }
    // All together: the elements of every kind and the file they make.
    return checkedChart(std::move(document));
}

}  // namespace

Result<CheckedChart> ReadCheckedDocumentJSON(const json& value) {
    return readDocument(value);
}

// Goes through the same checks as ReadCheckedDocumentJSON, then takes the plain document out of
// its checked wrapper for callers that want only the chart.
Result<ChartDocument> ReadDocumentJSON(const json& value) {
    auto document = readDocument(value);
    if (!document) {
        return std::unexpected(document.error());
    }
    return std::move(*document).release();
}

// Used by readOrigin and open to other callers, so its errors name the option or the kind of value
// but carry no "chart: " prefix and no field path; a caller adds those itself.
Result<ChartOptions> ChartOptionsJSON(const json& value) {
    if (!value.is_object()) {
        return fail("expected an object, got " + describe(value));
    }
    // Options that are not sent keep the defaults of ChartOptions, so an empty object is accepted.
    ChartOptions parsed;
    for (const auto& [key, v] : value.items()) {
        // Clean-up and blends are JSON booleans, the others texts; all are read by the one table.
        const bool isFlag = chartOptionFlag(key);
        // A value of the wrong JSON type is not converted: a flag sent as the text "true" leaves
        // `given` empty, just as a number sent for a text option does, and setChartOption is given
        // that.
        std::string given;
        if (isFlag && v.is_boolean()) {
            given = v.get<bool>() ? "true" : "false";
        } else if (!isFlag && v.is_string()) {
            given = v.get<std::string>();
        }
        switch (setChartOption(parsed, key, given)) {
            case OptionReading::Set:
                break;
            case OptionReading::UnknownName:
                return fail("unknown option " + excerpt(json(key).dump()));
            case OptionReading::BadValue:
                // The choices are listed as they must be sent: bare for a flag, which is a JSON
                // boolean, and in quotes for the text options.
                return fail(json(key).dump() + " must be " +
                            chartOptionChoices(key, isFlag ? "" : "\"") + ", got " +
                            excerpt(v.dump()));
        }
    }
    return parsed;
}

}  // namespace backend
