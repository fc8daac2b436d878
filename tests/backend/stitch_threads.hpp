#pragma once
// Every stitch element of a chart file with the thread it names, read with libxml2 alone (not by
// the reader under test): "<stitch> x=1 y=2 : DMC 310 #000000". Two files that list the same
// lines, in any order, stitch the same chart with the same threads, whatever their palettes'
// order.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testpics {

inline std::string attributeOf(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

// A number as a file may write it, "0,5" or "0.50", in one form.
inline std::string numberForm(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
        return text;
    }
    char out[32];
    std::snprintf(out, sizeof out, "%g", value);
    return out;
}

// A thread as the file names it: its number with single spaces, its colour in capitals.
inline std::string threadForm(xmlNodePtr item) {
    std::string number, spaced = attributeOf(item, "number");
    for (const char c : spaced) {
        if (c != ' ' || (!number.empty() && number.back() != ' ')) {
            number.push_back(c);
        }
    }
    std::string color = attributeOf(item, "color");
    color.erase(0, color.starts_with("#") ? 1 : 0);
    std::transform(color.begin(), color.end(), color.begin(), ::toupper);
    return number + " #" + color;
}

inline std::vector<std::string> stitchThreads(const std::string& text) {
    std::vector<std::string> out;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "chart.oxs", nullptr,
                                  XML_PARSE_NONET);
    if (doc == nullptr) {
        return {"not XML"};
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    std::vector<std::string> palette;
    for (xmlNodePtr section = root->children; section; section = section->next) {
        if (section->type == XML_ELEMENT_NODE &&
            std::string(reinterpret_cast<const char*>(section->name)) == "palette") {
            for (xmlNodePtr item = section->children; item; item = item->next) {
                if (item->type == XML_ELEMENT_NODE) {
                    palette.push_back(threadForm(item));
                }
            }
        }
    }
    const auto threadOf = [&](const std::string& index) -> std::string {
        char* end = nullptr;
        const long i = std::strtol(index.c_str(), &end, 10);
        if (index.empty() || *end != '\0' || i < 0 || i >= static_cast<long>(palette.size())) {
            return "item " + index + "?";
        }
        return i == 0 ? "cloth" : palette[static_cast<std::size_t>(i)];
    };
    const char* places[] = {"x", "y", "x1", "y1", "x2", "y2", "direction", "objecttype", "petit"};
    for (xmlNodePtr section = root->children; section; section = section->next) {
        if (section->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string name = reinterpret_cast<const char*>(section->name);
        if (name != "fullstitches" && name != "partstitches" && name != "backstitches" &&
            name != "ornaments_inc_knots_and_beads") {
            continue;
        }
        for (xmlNodePtr stitch = section->children; stitch; stitch = stitch->next) {
            if (stitch->type != XML_ELEMENT_NODE) {
                continue;
            }
            std::string line = "<" + std::string(reinterpret_cast<const char*>(stitch->name)) + ">";
            for (const char* place : places) {
                const std::string value = attributeOf(stitch, place);
                // Tramelia writes "petit" for every quarter; a quarter without one is a petite.
                if (!value.empty() && !(std::string(place) == "petit" && value == "true")) {
                    line += std::string(" ") + place + "=" + numberForm(value);
                }
            }
            for (const char* index : {"palindex", "palindex1", "palindex2"}) {
                const std::string value = attributeOf(stitch, index);
                if (!value.empty() && value != "0") {
                    line += std::string(" : ") + threadOf(value);
                }
            }
            out.push_back(line);
        }
    }
    xmlFreeDoc(doc);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace testpics
