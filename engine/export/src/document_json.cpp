// The document's JSON, written by hand in one pass like the chart's: a 200 x 300 chart is 60,000
// small numbers, about 150 kB.
#include "export/document_json.hpp"

#include "chart/document.hpp"
#include "json_text.hpp"

namespace backend {

namespace {

void appendField(std::string& out, const char* key, std::string_view text) {
    out.append(key);
    appendJSONString(out, text);
}

// {"ID":…,"Name":…,"Hex":…,"R":…,"G":…,"B":…,"Brand":…}
void appendThread(std::string& out, const Thread& floss) {
    appendField(out, "{\"ID\":", floss.Code);
    appendField(out, ",\"Name\":", floss.Name);
    appendField(out, ",\"Hex\":", hexText(floss.R, floss.G, floss.B));
    out.append(",\"R\":");
    appendJSONNumber(out, floss.R);
    out.append(",\"G\":");
    appendJSONNumber(out, floss.G);
    out.append(",\"B\":");
    appendJSONNumber(out, floss.B);
    appendField(out, ",\"Brand\":", floss.Brand);
    out.push_back('}');
}

}  // namespace

std::string DocumentJSON(const ChartDocument& document, std::span<const std::string> symbols) {
    std::string out;
    out.reserve(256 + document.Cells.size() * 3 + document.Palette.size() * 110);
    out.append("{\"Width\":");
    appendJSONNumber(out, document.Width);
    out.append(",\"Height\":");
    appendJSONNumber(out, document.Height);
    appendField(out, ",\"Title\":", document.Title);
    appendField(out, ",\"Designer\":", document.Designer);
    appendField(out, ",\"Copyright\":", document.Copyright);
    out.append(",\"Origin\":");
    const ChartOrigin& origin = document.Origin;
    if (origin.Photo.empty()) {
        out.append("null");
    } else {
        appendField(out, "{\"Photo\":", origin.Photo);
        out.append(",\"Width\":");
        appendJSONNumber(out, origin.Width);
        out.append(",\"ColorLimit\":");
        appendJSONNumber(out, origin.ColorLimit);
        out.append(",\"Options\":{");
        bool first = true;
        for (const std::string_view option : chartOptionNames()) {
            if (!chartOptionWritten(origin.Options, option)) {
                continue;
            }
            out.append(first ? "" : ",");
            first = false;
            appendJSONString(out, option);
            out.push_back(':');
            const std::string_view value = chartOptionText(origin.Options, option);
            if (chartOptionFlag(option)) {
                out.append(value);  // a JSON boolean, as the page sends it
            } else {
                appendJSONString(out, value);
            }
        }
        out.append("}}");
    }
    out.append(",\"Palette\":[");
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        const PaletteEntry& entry = document.Palette[i];
        out.append(i > 0 ? "," : "");
        appendThread(out, entry.Floss);
        if (entry.Blend) {
            // A blend: its second thread, and the colour the two strands show together.
            out.pop_back();
            out.append(",\"Blend\":");
            appendThread(out, *entry.Blend);
            const rgb8 mix = entryColor(entry);
            appendField(out, ",\"MixHex\":", hexText(mix.R, mix.G, mix.B));
            out.push_back('}');
        }
        if (i < symbols.size() && !symbols[i].empty()) {
            out.pop_back();
            appendField(out, ",\"Symbol\":", symbols[i]);
            out.push_back('}');
        }
    }
    out.append("],\"Cells\":[");
    for (std::size_t i = 0; i < document.Cells.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        appendJSONNumber(out, document.Cells[i]);
    }
    out.append("],\"Kept\":[");
    for (std::size_t i = 0; i < document.Kept.size(); ++i) {
        const KeptSection& section = document.Kept[i];
        out.append(i > 0 ? "," : "");
        appendField(out, "{\"Section\":", section.Name);
        out.append(",\"Count\":");
        appendJSONNumber(out, section.Count);
        appendField(out, ",\"XML\":", section.XML);
        out.push_back('}');
    }
    out.append("]}");
    return out;
}

}  // namespace backend
