#include "document_argument.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "app/options_argument.hpp"
#include "chart/document.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "export/oxs.hpp"

namespace {

using json = nlohmann::json;
using failure = std::unexpected<std::string>;

failure refuse(const std::string& reason) {
    return failure("chart: " + reason);
}

std::string shown(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

std::expected<std::int64_t, std::string> whole(const json& value, const std::string& field,
                                               std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < low ||
        value.get<std::int64_t>() > high ||
        (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
        return refuse(field + " must be a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", got " + shown(value));
    }
    return value.get<std::int64_t>();
}

// A text that goes into the chart file as it is, checked as every chart's text is
// (core/chart_text.hpp).
std::expected<std::string, std::string> text(const json& value, const std::string& field) {
    if (!value.is_string()) {
        return refuse(field + " must be a text, got " + shown(value));
    }
    std::string out = value.get<std::string>();
    if (auto bad = backend::checkChartText(field, out); !bad) {
        return failure(bad.error().Message);
    }
    return out;
}

// A photo's path: only its file name is written, made text by nameAsText, so any name the
// system gave (one holding an escape character) comes back as it was sent.
std::expected<std::string, std::string> path(const json& value, const std::string& field) {
    if (!value.is_string()) {
        return refuse(field + " must be a text, got " + shown(value));
    }
    std::string out = value.get<std::string>();
    if (out.size() > backend::chartLimits.TextBytes) {
        return refuse(field + " is longer than " + std::to_string(backend::chartLimits.TextBytes) +
                      " bytes");
    }
    if (out.find('\0') != std::string::npos) {
        return refuse(field + " holds a NUL character");
    }
    return out;
}

// Refuses keys other than `known`, and objects that lack one of the first `required` of them.
template <std::size_t N>
std::optional<std::string> checkKeys(const json& object, const std::string& field,
                                     const std::array<std::string_view, N>& known,
                                     std::size_t required) {
    if (!object.is_object()) {
        return "chart: " + field + " must be an object, got " + shown(object);
    }
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const auto k : known) {
            found = found || k == key;
        }
        if (!found) {
            return "chart: " + field + " has an unknown field " + json(key).dump();
        }
    }
    for (std::size_t i = 0; i < required; ++i) {
        if (!object.contains(known[i])) {
            return "chart: " + field + " has no " + std::string(known[i]);
        }
    }
    return std::nullopt;
}

// One thread; an entry's own fields may add a blend's ("Blend", "MixHex"), read by readEntry.
std::expected<backend::Thread, std::string> readThread(const json& value, const std::string& field,
                                                       bool entry) {
    static constexpr std::array<std::string_view, 9> keys{"ID",  "Name",  "R",     "G",     "B",
                                                          "Hex", "Brand", "Blend", "MixHex"};
    static constexpr std::array<std::string_view, 7> threadKeys{"ID", "Name", "R",    "G",
                                                                "B",  "Hex",  "Brand"};
    if (auto wrong =
            entry ? checkKeys(value, field, keys, 5) : checkKeys(value, field, threadKeys, 5)) {
        return failure(*wrong);
    }
    backend::Thread floss;
    auto code = text(value["ID"], field + ".ID");
    auto name = code ? text(value["Name"], field + ".Name") : code;
    if (!name) {
        return failure(name.error());
    }
    if (code->empty()) {
        return refuse(field + ".ID is empty");
    }
    // The chart file writes maker and code as one number, "DMC 310", and reads the last word as
    // the code: a code is one word, a maker words with single spaces between them.
    if (code->find_first_of(" \t\n\r") != std::string::npos) {
        return refuse(field + ".ID must be one word, got " + shown(value["ID"]));
    }
    floss.Code = *code;
    floss.Name = *name;
    if (value.contains("Brand")) {
        auto brand = text(value["Brand"], field + ".Brand");
        if (!brand) {
            return failure(brand.error());
        }
        const bool words = !brand->empty() && brand->front() != ' ' && brand->back() != ' ' &&
                           brand->find("  ") == std::string::npos &&
                           brand->find_first_of("\t\n\r") == std::string::npos;
        if (!words) {
            return refuse(field + ".Brand must be words with single spaces, got " +
                          shown(value["Brand"]));
        }
        floss.Brand = *brand;
    }
    std::uint8_t* channels[] = {&floss.R, &floss.G, &floss.B};
    const char* names[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto channel = whole(value[names[i]], field + "." + names[i], 0, 255);
        if (!channel) {
            return failure(channel.error());
        }
        *channels[i] = static_cast<std::uint8_t>(*channel);
    }
    if (value.contains("Hex")) {
        static constexpr char digits[] = "0123456789abcdef";
        std::string expected = "#";
        for (const std::uint8_t c : {floss.R, floss.G, floss.B}) {
            expected += digits[c >> 4];
            expected += digits[c & 0xf];
        }
        std::string given = value["Hex"].is_string() ? value["Hex"].get<std::string>() : "";
        for (char& c : given) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (given != expected) {
            return refuse(field + ".Hex must be " + expected + ", the colour of R, G and B, got " +
                          shown(value["Hex"]));
        }
    }
    return floss;
}

// A palette entry: a thread, or with "Blend" (the second thread) a blend, whose "MixHex", when
// sent, must be the mix of the two.
std::expected<backend::PaletteEntry, std::string> readEntry(const json& value,
                                                            const std::string& field) {
    auto floss = readThread(value, field, true);
    if (!floss) {
        return failure(floss.error());
    }
    backend::PaletteEntry entry{std::move(*floss), std::nullopt};
    if (!value.contains("Blend")) {
        if (value.contains("MixHex")) {
            return refuse(field + ".MixHex is only for a blend");
        }
        return entry;
    }
    auto second = readThread(value["Blend"], field + ".Blend", false);
    if (!second) {
        return failure(second.error());
    }
    entry.Blend = std::move(*second);
    if (value.contains("MixHex")) {
        const backend::rgb8 mix = backend::entryColor(entry);
        const std::string expected = backend::hexText(mix.R, mix.G, mix.B);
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

std::expected<backend::ChartOrigin, std::string> readOrigin(const json& value) {
    static constexpr std::array<std::string_view, 4> keys{"Photo", "Width", "ColorLimit",
                                                          "Options"};
    if (auto wrong = checkKeys(value, "Origin", keys, 4)) {
        return failure(*wrong);
    }
    backend::ChartOrigin origin;
    auto photo = path(value["Photo"], "Origin.Photo");
    if (!photo) {
        return failure(photo.error());
    }
    if (photo->empty()) {
        return refuse("Origin.Photo is empty");
    }
    origin.Photo = *photo;
    auto width = whole(value["Width"], "Origin.Width", 0, backend::chartLimits.Side);
    auto limit = width ? whole(value["ColorLimit"], "Origin.ColorLimit",
                               -backend::chartLimits.ColorLimit, backend::chartLimits.ColorLimit)
                       : width;
    if (!limit) {
        return failure(limit.error());
    }
    origin.Width = *width;
    origin.ColorLimit = *limit;
    auto options = chartOptionsArgument::readJSON(value["Options"]);
    if (!options) {
        return refuse("Origin.Options: " + options.error().Message);
    }
    origin.Options = options->Value;
    return origin;
}

std::expected<backend::KeptSection, std::string> readKept(const json& value,
                                                          const std::string& field) {
    static constexpr std::array<std::string_view, 3> keys{"Section", "Count", "XML"};
    if (auto wrong = checkKeys(value, field, keys, 3)) {
        return failure(*wrong);
    }
    backend::KeptSection section;
    auto name = text(value["Section"], field + ".Section");
    auto count = name ? whole(value["Count"], field + ".Count", 1, backend::chartLimits.Elements)
                      : std::expected<std::int64_t, std::string>(failure(name.error()));
    if (!count) {
        return failure(count.error());
    }
    if (!value["XML"].is_string()) {
        return refuse(field + ".XML must be a text, got " + shown(value["XML"]));
    }
    section.Name = *name;
    section.Count = *count;
    section.XML = value["XML"].get<std::string>();
    if (auto checked = backend::checkKeptSection(section); !checked) {
        return failure(checked.error().Message);
    }
    return section;
}

std::expected<backend::ChartDocument, std::string> readDocument(const json& value) {
    static constexpr std::array<std::string_view, 9> keys{
        "Width", "Height", "Palette", "Cells", "Title", "Designer", "Copyright", "Origin", "Kept"};
    if (auto wrong = checkKeys(value, "the document", keys, 4)) {
        return failure(*wrong);
    }
    backend::ChartDocument document;
    // The chart file's limits, so that whatever the page sends can be saved as a chart file.
    const backend::ChartLimits& limits = backend::chartLimits;
    auto width = whole(value["Width"], "Width", 1, limits.Side);
    auto height = width ? whole(value["Height"], "Height", 1, limits.Side) : width;
    if (!height) {
        return failure(height.error());
    }
    document.Width = *width;
    document.Height = *height;

    const json& palette = value["Palette"];
    if (!palette.is_array() || palette.size() > limits.Entries) {
        return refuse("Palette must be a list of at most " + std::to_string(limits.Entries) +
                      " threads");
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        auto entry = readEntry(palette[i], "Palette[" + std::to_string(i) + "]");
        if (!entry) {
            return failure(entry.error());
        }
        document.Palette.push_back(std::move(*entry));
    }

    const json& cells = value["Cells"];
    const auto count = static_cast<std::size_t>(document.Width * document.Height);
    if (!cells.is_array() || cells.size() != count) {
        return refuse("Cells must be a list of Width x Height = " + std::to_string(count) +
                      " palette indices");
    }
    document.Cells.resize(count);
    const auto entries = static_cast<std::int64_t>(document.Palette.size());
    for (std::size_t i = 0; i < count; ++i) {
        const json& cell = cells[i];
        if (!cell.is_number_integer() || cell.get<std::int64_t>() < backend::noStitch ||
            cell.get<std::int64_t>() >= entries ||
            (cell.is_number_unsigned() && cell.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
            return refuse("Cells[" + std::to_string(i) + "] is " + shown(cell) +
                          ", but the palette has " + std::to_string(entries) +
                          " entries (-1 for no stitch)");
        }
        document.Cells[i] = static_cast<std::int32_t>(cell.get<std::int64_t>());
    }

    std::string* texts[] = {&document.Title, &document.Designer, &document.Copyright};
    const char* textKeys[] = {"Title", "Designer", "Copyright"};
    for (int i = 0; i < 3; ++i) {
        if (value.contains(textKeys[i])) {
            auto field = text(value[textKeys[i]], textKeys[i]);
            if (!field) {
                return failure(field.error());
            }
            *texts[i] = std::move(*field);
        }
    }
    if (value.contains("Origin") && !value["Origin"].is_null()) {
        auto origin = readOrigin(value["Origin"]);
        if (!origin) {
            return failure(origin.error());
        }
        document.Origin = std::move(*origin);
    }
    if (value.contains("Kept")) {
        const json& kept = value["Kept"];
        if (!kept.is_array() || kept.size() > limits.KeptSections) {
            return refuse("Kept must be a list of at most " + std::to_string(limits.KeptSections) +
                          " sections");
        }
        // Sections that could not fit in a chart file together are refused before any is
        // parsed.
        std::int64_t bytes = 0;
        for (const json& section : kept) {
            if (section.is_object() && section.contains("XML") && section["XML"].is_string()) {
                bytes +=
                    static_cast<std::int64_t>(section["XML"].get_ref<const std::string&>().size());
            }
        }
        if (bytes > limits.FileBytes) {
            return refuse("the kept sections hold " +
                          std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB, more than the " +
                          std::to_string(limits.FileBytes >> 20) + " MB a chart file may have");
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            auto section = readKept(kept[i], "Kept[" + std::to_string(i) + "]");
            if (!section) {
                return failure(section.error());
            }
            for (const auto& earlier : document.Kept) {
                if (earlier.Name == section->Name) {
                    return refuse("Kept holds " + section->Name + " twice");
                }
            }
            document.Kept.push_back(std::move(*section));
        }
    }
    // All together: the elements of every kind and the file they make.
    if (auto within = backend::checkChartFile(document, limits); !within) {
        return failure(within.error().Message);
    }
    return document;
}

}  // namespace

backend::Result<backend::ChartDocument> readChartDocument(const json& value) {
    auto document = readDocument(value);
    if (!document) {
        return backend::fail(std::move(document.error()));
    }
    return std::move(*document);
}
