// The document's JSON, written by hand in one pass like the chart's: a 200 x 300 chart is 60,000
// small numbers, about 150 kB.
#include "export/document_json.hpp"

#include "chart/document.hpp"
#include "json_text.hpp"
#include "oxs_names.hpp"

namespace backend {

namespace {

// `key` goes out raw, so it must bring its own comma, quotes and colon, and any opening brace;
// only `text` is escaped. The callers therefore decide where commas stand.
void appendField(std::string& out, const char* key, std::string_view text) {
    out.append(key);
    appendJSONString(out, text);
}

// {"ID":…,"Name":…,"Hex":…,"R":…,"G":…,"B":…,"Brand":…}
void appendThread(std::string& out, const Thread& floss) {
    // "Hex" is worked out from the channels and not stored beside them, so it agrees with R, G and
    // B, which readThread demands when the page sends the thread back.
    appendThreadFields(out, floss.Code, floss.Name, hexText(floss.R, floss.G, floss.B), floss.R,
                       floss.G, floss.B);
    appendField(out, ",\"Brand\":", floss.Brand);
    out.push_back('}');
}

// [["name","value"],...]
void appendAttributes(std::string& out, const Attributes& attributes) {
    appendJSONList(out, attributes, [](std::string& o, const Attribute& attribute) {
        o.push_back('[');
        appendJSONString(o, attribute.Name);
        o.push_back(',');
        appendJSONString(o, attribute.Value);
        o.push_back(']');
    });
}

// A coordinate: a whole number as one, a fraction as the shortest text that reads back the same.
void appendCoordinate(std::string& out, double value) {
    // Negative zero compares equal to 0 and is replaced by plain zero, so that its sign does not
    // reach the text.
    appendNumber(out, value == 0 ? 0.0 : value);
}

// Starts with a comma, so it can only follow an earlier member of the document's object. The
// "Fabric" brace opened with the first field stays open until the last line, with "Keep" nested
// inside it when there is something to keep.
void appendFabric(std::string& out, const ChartDocument& document) {
    const Fabric& cloth = document.Cloth;
    appendField(out, ",\"Fabric\":{\"Hex\":", hexText(cloth.R, cloth.G, cloth.B));
    appendField(out, ",\"Name\":", cloth.Name);
    appendField(out, ",\"Kind\":", cloth.Kind);
    out.append(",\"Count\":");
    appendCoordinate(out, cloth.Count);
    // What the file wrote of the cloth, of its properties and of its root, and the full stitches'
    // own attributes: the page keeps them as they are.
    if (!cloth.Extra.empty() || !document.Properties.empty() || !document.Root.empty() ||
        !document.StitchExtras.empty()) {
        out.append(",\"Keep\":{");
        // `comma` is empty until a first list has been written, because empty lists are left out:
        // with only the properties and the root filled, the result is {"p":[...],"r":[...]} with
        // no comma at the front.
        const char* comma = "";
        const std::pair<const char*, const Attributes*> lists[] = {
            {"k", &cloth.Extra}, {"p", &document.Properties}, {"r", &document.Root}};
        for (const auto& [key, list] : lists) {
            if (!list->empty()) {
                out.append(comma).append("\"").append(key).append("\":");
                appendAttributes(out, *list);
                comma = ",";
            }
        }
        // Unlike the three lists above, each item here carries its square: [x, y,
        // [["name","value"],...]]. readFabric takes exactly these three items.
        if (!document.StitchExtras.empty()) {
            out.append(comma).append("\"s\":");
            appendJSONList(out, document.StitchExtras,
                           [](std::string& o, const StitchExtra& extra) {
                               o.push_back('[');
                               appendJSONNumber(o, extra.X);
                               o.push_back(',');
                               appendJSONNumber(o, extra.Y);
                               o.push_back(',');
                               appendAttributes(o, extra.Extra);
                               o.push_back(']');
                           });
        }
        out.push_back('}');
    }
    out.push_back('}');
}

// Each part becomes [x, y, shape, corner, entry], with a sixth item only when there is more to
// keep. Shape and corner go out as the numbers of their enumerators, and readParts casts the same
// numbers back, so renumbering either enum changes what already sent documents mean.
void appendParts(std::string& out, const std::vector<PartStitch>& parts) {
    out.append(",\"Parts\":");
    appendJSONList(out, parts, [](std::string& o, const PartStitch& part) {
        o.push_back('[');
        for (const std::int64_t value :
             {std::int64_t{part.X}, std::int64_t{part.Y}, std::int64_t(part.Shape),
              std::int64_t(part.At), std::int64_t{part.Entry}}) {
            appendJSONNumber(o, value);
            o.push_back(',');
        }
        // Takes off the comma the loop wrote after the fifth number; the optional item below
        // brings its own.
        o.pop_back();
        // readParts recognises this item by the array's length of 6, so it is added as one object
        // holding both the form and the attributes, even when just one of them calls for it.
        if (part.Form != ElementForm::Own || !part.Extra.empty()) {
            o.append(",{\"k\":[");
            appendJSONNumber(o, static_cast<std::int64_t>(part.Form));
            o.push_back(',');
            appendAttributes(o, part.Extra);
            o.append("]}");
        }
        o.push_back(']');
    });
}

// Each line becomes [x1, y1, x2, y2, entry, kind], and {"k": attributes} follows as a seventh item
// only if the file wrote extra attributes. Ends may be fractions, so they go through
// appendCoordinate while entry and kind are whole numbers.
void appendLines(std::string& out, const std::vector<StitchLine>& lines) {
    out.append(",\"Lines\":");
    appendJSONList(out, lines, [](std::string& o, const StitchLine& line) {
        o.push_back('[');
        for (const double value : {line.From.X, line.From.Y, line.To.X, line.To.Y}) {
            appendCoordinate(o, value);
            o.push_back(',');
        }
        appendJSONNumber(o, line.Entry);
        o.push_back(',');
        appendJSONNumber(o, static_cast<std::int64_t>(line.Kind));
        if (!line.Extra.empty()) {
            o.append(",{\"k\":");
            appendAttributes(o, line.Extra);
            o.push_back('}');
        }
        o.push_back(']');
    });
}

// Each point becomes [x, y, entry, kind]; a fifth item {"k":[type, attributes]} is added when
// either of the two has content, and then holds both, since readPoints expects exactly two items
// in it.
void appendPoints(std::string& out, const std::vector<StitchPoint>& points) {
    out.append(",\"Points\":");
    appendJSONList(out, points, [](std::string& o, const StitchPoint& point) {
        o.push_back('[');
        appendCoordinate(o, point.At.X);
        o.push_back(',');
        appendCoordinate(o, point.At.Y);
        o.push_back(',');
        appendJSONNumber(o, point.Entry);
        o.push_back(',');
        appendJSONNumber(o, static_cast<std::int64_t>(point.Kind));
        if (!point.Type.empty() || !point.Extra.empty()) {
            o.append(",{\"k\":[");
            appendJSONString(o, point.Type);
            o.push_back(',');
            appendAttributes(o, point.Extra);
            o.append("]}");
        }
        o.push_back(']');
    });
}

}  // namespace

// Returns a run of members, each starting with its comma, or an empty string for a chart without
// any of them. It is no JSON value by itself: DocumentJSON puts it after "Kept" and before the
// closing brace.
std::string KindsJSON(const ChartDocument& document) {
    std::string out;
    // The kinds beyond full crosses and the fabric, when the chart has them.
    if (document.Cloth != Fabric{} || !document.Properties.empty() || !document.Root.empty() ||
        !document.StitchExtras.empty()) {
        appendFabric(out, document);
    }
    if (!document.Parts.empty()) {
        appendParts(out, document.Parts);
    }
    if (!document.Lines.empty()) {
        appendLines(out, document.Lines);
    }
    if (!document.Points.empty()) {
        appendPoints(out, document.Points);
    }
    return out;
}

std::string DocumentJSON(const ChartDocument& document, std::span<const std::string> symbols) {
    std::string out;
    // A guess at the final size, to avoid regrowing: 3 bytes a cell are a two-digit index and its
    // comma. Longer indices or texts are still written whole.
    out.reserve(256 + document.Cells.size() * 3 + document.Palette.size() * 110 +
                document.Parts.size() * 16 + document.Lines.size() * 24 +
                document.Points.size() * 16);
    out.append("{\"Width\":");
    appendJSONNumber(out, document.Width);
    out.append(",\"Height\":");
    appendJSONNumber(out, document.Height);
    appendField(out, ",\"Title\":", document.Title);
    appendField(out, ",\"Designer\":", document.Designer);
    appendField(out, ",\"Copyright\":", document.Copyright);
    out.append(",\"Origin\":");
    const ChartOrigin& origin = document.Origin;
    // An empty photo stands for a chart without an origin and is written as null, which
    // readDocument treats like a missing "Origin"; readOrigin refuses an object with an empty
    // "Photo".
    if (origin.Photo.empty()) {
        out.append("null");
    } else {
        appendField(out, "{\"Photo\":", origin.Photo);
        out.append(",\"Width\":");
        appendJSONNumber(out, origin.Width);
        out.append(",\"ColorLimit\":");
        appendJSONNumber(out, origin.ColorLimit);
        out.append(",\"Options\":{");
        // Options that need no writing are skipped, so the loop's position cannot tell whether a
        // comma is due; `first` changes only when an option is really written.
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
        // appendThread closes its object. Each optional group below takes that brace off, adds its
        // fields and puts it back, so the blend, the strands and the symbol can be present in any
        // combination. A group that forgot either half would break the JSON.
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
        // The two strand counts are written together once anything in this group is set: 2 and 0
        // give "Strands":2,"LineStrands":0, and an entry with only extra attributes gets both as
        // 0.
        if (entry.Strands != 0 || entry.LineStrands != 0 || !entry.Extra.empty()) {
            out.pop_back();
            out.append(",\"Strands\":");
            appendJSONNumber(out, entry.Strands);
            out.append(",\"LineStrands\":");
            appendJSONNumber(out, entry.LineStrands);
            if (!entry.Extra.empty()) {
                out.append(",\"Keep\":{\"k\":");
                appendAttributes(out, entry.Extra);
                out.push_back('}');
            }
            out.push_back('}');
        }
        // `symbols` runs parallel to the palette but may be shorter; entries past its end, or with
        // an empty symbol, go without the field.
        if (i < symbols.size() && !symbols[i].empty()) {
            out.pop_back();
            appendField(out, ",\"Symbol\":", symbols[i]);
            out.push_back('}');
        }
    }
    out.append("],\"Cells\":");
    appendJSONList(out, document.Cells,
                   [](std::string& o, std::int32_t cell) { appendJSONNumber(o, cell); });
    out.append(",\"Kept\":");
    appendJSONList(out, document.Kept, [](std::string& o, const KeptSection& section) {
        appendField(o, "{\"Section\":", section.Name);
        o.append(",\"Count\":");
        appendJSONNumber(o, section.Count);
        appendField(o, ",\"XML\":", section.XML);
        if (!section.Extra.empty()) {
            o.append(",\"Attributes\":");
            appendAttributes(o, section.Extra);
        }
        o.push_back('}');
    });
    out.append(KindsJSON(document));
    out.push_back('}');
    return out;
}

}  // namespace backend
