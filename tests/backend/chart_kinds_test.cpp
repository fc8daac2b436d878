// Chart files of other pattern programs with every kind of stitch, written here by hand in their
// styles: read, written back and read again, compared by meaning and attribute for attribute;
// files that must be refused, with what and where; and every file written read back by xmllint.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "chart_meaning.hpp"
#include "core/chart_document.hpp"
#include "export/oxs.hpp"
#include "other_programs_charts.hpp"
#include "pictures.hpp"

namespace {

using namespace testpics::charts;
using backend::ChartDocument;
using backend::Corner;
using backend::PartShape;

// Every element of a file as (path of element names, attributes), for comparing files by what
// they hold whatever their layout.
struct element {
    // Starts with a slash and runs from the root, such as /chart/palette/palette_item, so equal
    // names under different parents do not match.
    std::string Path;
    // Keyed by name with its prefix. libxml2 keeps namespace declarations apart from attributes,
    // so xmlns entries are not in here and are not compared.
    std::map<std::string, std::string> Attributes;
    std::string Text;  // its own text, comments and instructions
};

// Walks node and its following siblings, adding each element before its children, so the list is
// in document order. The root is passed with an empty parent.
void collect(xmlNodePtr node, const std::string& parent, std::vector<element>& out) {
    for (xmlNodePtr child = node; child != nullptr; child = child->next) {
        // Text, comments and instructions are skipped here because the loop over the children
        // below has already added them to the element that holds them.
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        std::string name = reinterpret_cast<const char*>(child->name);
        // The prefix goes back in front of the name, since libxml2 stores the two apart and
        // p:curve would otherwise equal a plain curve.
        if (child->ns != nullptr && child->ns->prefix != nullptr) {
            name = std::string(reinterpret_cast<const char*>(child->ns->prefix)) + ":" + name;
        }
        element e{parent + "/" + name, {}, {}};
        for (xmlAttrPtr a = child->properties; a != nullptr; a = a->next) {
            std::string attribute = reinterpret_cast<const char*>(a->name);
            if (a->ns != nullptr && a->ns->prefix != nullptr) {
                attribute =
                    std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + attribute;
            }
            // The string is allocated by libxml2 and must go back through xmlFree. It can be null
            // for an empty value, which the next line turns into an empty string.
            xmlChar* value = xmlNodeListGetString(child->doc, a->children, 1);
            e.Attributes[attribute] = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
        }
        for (xmlNodePtr c = child->children; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
                c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE) {
                const std::string content =
                    c->content ? reinterpret_cast<const char*>(c->content) : "";
                // Pieces of pure white space are dropped, so a different indentation of the
                // written file makes no difference. Any other piece is added whole, with the
                // spaces around it.
                if (content.find_first_not_of(" \n\t") != std::string::npos) {
                    e.Text += content;
                }
            }
        }
        out.push_back(e);
        collect(child->children, e.Path, out);
    }
}

// Gives an empty list when libxml2 cannot parse the text; for a written file that makes every
// element of the original count as missing. The elements hold copies of their strings, so they
// outlive the freed document.
std::vector<element> elementsOf(const std::string& text) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "chart.oxs", nullptr,
                                  XML_PARSE_NONET);
    std::vector<element> out;
    if (doc != nullptr) {
        collect(xmlDocGetRootElement(doc), "", out);
        xmlFreeDoc(doc);
    }
    return out;
}

// Two attribute values that say the same: equal, or equal numbers ("0,5" and "0.5").
bool sameValue(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    // Work on copies with each comma turned into a point, because strtod in the C locale stops at
    // a comma and would read "0,5" as 0.
    std::string x = a, y = b;
    for (char& c : x) {
        c = c == ',' ? '.' : c;
    }
    for (char& c : y) {
        c = c == ',' ? '.' : c;
    }
    char* endX = nullptr;
    char* endY = nullptr;
    const double u = std::strtod(x.c_str(), &endX);
    const double v = std::strtod(y.c_str(), &endY);
    // Both strings must be numbers to their last character, so "1a" equals only itself. The checks
    // for empty are needed because strtod gives 0 for an empty string with the end pointer on its
    // terminator, and "" would then equal "0".
    return !x.empty() && !y.empty() && *endX == '\0' && *endY == '\0' && u == v;
}

// The elements of `original` that `written` lacks: one with the same path, every attribute of
// the original's, and its text.
std::vector<std::string> missingElements(const std::string& original, const std::string& written) {
    // Matches greedily: each original element claims the first free written one that fits. The
    // comparison goes one way, so elements and attributes that only the written file has are not
    // reported.
    std::vector<element> theirs = elementsOf(written);
    // A written element can be claimed once. Two identical stitches in the original therefore need
    // two in the written file, and losing one of them shows up.
    std::vector<bool> used(theirs.size(), false);
    std::vector<std::string> missing;
    for (const element& e : elementsOf(original)) {
        bool found = false;
        for (std::size_t i = 0; i < theirs.size() && !found; ++i) {
            if (used[i] || theirs[i].Path != e.Path || theirs[i].Text != e.Text) {
                continue;
            }
            bool all = true;
            for (const auto& [name, value] : e.Attributes) {
                const auto it = theirs[i].Attributes.find(name);
                // The lookup result is tested before it is dereferenced, and values are compared
                // by sameValue, so "0,5" written back as "0.5" counts as kept.
                all = all && it != theirs[i].Attributes.end() && sameValue(it->second, value);
            }
            if (all) {
                used[i] = found = true;
            }
        }
        if (!found) {
            // The whole element is spelled out, attributes and text included, so that a failed
            // comparison with an empty list shows which stitch was lost.
            std::string shown = e.Path;
            for (const auto& [name, value] : e.Attributes) {
                shown += " " + name + "=" + value;
            }
            missing.push_back(shown + " '" + e.Text + "'");
        }
    }
    return missing;
}

// Whether xmllint reads the text as well-formed XML.
bool xmllintReads(const std::string& text) {
    testpics::TempDir dir;
    const std::string path = dir.file("written.oxs");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before xmllint opens it; a named stream would still be open and might hold
    // unwritten text.
    std::ofstream(path, std::ios::binary) << text;
    const std::string command = "xmllint --noout --nonet '" + path + "' 2>/dev/null";
    // Only an exit status of 0 counts as read, so the result is also false where xmllint is not
    // installed. Its messages are discarded, which is why callers print the text themselves.
    return std::system(command.c_str()) == 0;
}

// The sizes of a document's lists, with what was kept as raw XML counted per section, to compare a
// read file with one row of a table.
struct kindCounts {
    std::size_t Parts, Lines, Points;
    std::vector<std::pair<std::string, std::int64_t>> Kept;  // sections and their elements
};

// Sections stay in the document's order, so comparing Kept also checks the order in which they
// were read.
kindCounts countsOf(const ChartDocument& document) {
    kindCounts counts{document.Parts.size(), document.Lines.size(), document.Points.size(), {}};
    for (const auto& section : document.Kept) {
        counts.Kept.emplace_back(section.Name, section.Count);
    }
    return counts;
}

// Each row gives a file and how its elements divide between stitches that are understood and
// sections kept as they are. A section may be kept with a count of 0, as format is in the first
// row.
TEST(ChartKinds, OtherProgramsFilesReadWriteBackAndReadAgainTheSame) {
    const struct {
        const char* Name;
        const char* File;
        std::size_t Parts, Lines, Points;
        std::vector<std::pair<std::string, std::int64_t>> Kept;
    } files[] = {
        {"padded numbers",
         paddedFile,
         1,
         1,
         1,
         {{"backstitches", 1}, {"commentboxes", 2}, {"format", 0}}},
        {"numbers without a maker, comma decimals", bareNumbersFile, 0, 2, 2, {}},
        {"every kind",
         everyKindFile,
         10,
         1,
         1,
         {{"partstitches", 2},
          {"backstitches", 2},
          {"ornaments_inc_knots_and_beads", 2},
          {"special_stitch_models", 1}}},
        {"namespaces", namespacesFile, 0, 1, 0, {{"backstitches", 1}, {"commentboxes", 1}}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        // The result is asserted before it is dereferenced below, so one unreadable file ends the
        // test and the files after it are not tried.
        const auto read = backend::ParseOXS(file.File);
        ASSERT_TRUE(read) << read.error().Message;
        const kindCounts counts = countsOf(*read);
        EXPECT_EQ(counts.Parts, file.Parts);
        EXPECT_EQ(counts.Lines, file.Lines);
        EXPECT_EQ(counts.Points, file.Points);
        EXPECT_EQ(counts.Kept, file.Kept);
        for (const auto& section : read->Kept) {
            // Every kept section must pass the check on its own, cut out of the file it came from.
            EXPECT_TRUE(backend::checkKeptSection(section)) << section.Name << ": " << section.XML;
        }

        // Three different demands follow: nothing of the original is missing from the text, the
        // text reads back as an equal document, and writing that document gives the same bytes.
        // The first catches losses that the other two would miss, such as an attribute dropped at
        // the first reading.
        const std::string written = backend::OXSText(*read, {});
        EXPECT_TRUE(xmllintReads(written)) << written;
        EXPECT_EQ(missingElements(file.File, written), std::vector<std::string>{}) << written;
        auto again = backend::ParseOXS(written);
        ASSERT_TRUE(again) << again.error().Message << "\n" << written;
        EXPECT_EQ(*again, *read) << written;
        // And once more: the second file is the first, byte for byte.
        EXPECT_EQ(backend::OXSText(*again, {}), written);
    }
}

TEST(ChartKinds, EachKindReadsAsTheStitchItIs) {
    const auto padded = backend::ParseOXS(paddedFile);
    const auto bare = backend::ParseOXS(bareNumbersFile);
    const auto kinds = backend::ParseOXS(everyKindFile);
    ASSERT_TRUE(padded && bare && kinds);

    // Makers as written: padded, run together with the number, or none at all.
    EXPECT_EQ(padded->Palette[0].Floss, (backend::Thread{"DMC", "310", "Black", 0, 0, 0}));
    // A maker in front of the number moves to the first field and leaves only the code in the
    // second.
    EXPECT_EQ(padded->Palette[1].Floss, (backend::Thread{"Anchor", "403", "Black", 30, 30, 30}));
    EXPECT_EQ(bare->Palette[0].Floss, (backend::Thread{"", "310", "Black", 0, 0, 0}));
    // When no maker is split off, the first field stays empty and the code holds the whole number
    // as written, instead of a maker being assumed.
    EXPECT_EQ(bare->Palette[1].Floss, (backend::Thread{"", "Millhill00423", "Ice", 232, 240, 248}));
    EXPECT_EQ(bare->Palette[2].Floss, (backend::Thread{"Madeira", "2400", "Snow", 255, 255, 255}));
    EXPECT_EQ(bare->Palette[0].Strands, 2);
    EXPECT_EQ(bare->Palette[0].LineStrands, 1);
    EXPECT_EQ(bare->Palette[2].Strands, 0);
    // The fragments below are searched for as plain text, so they fix the order of the attributes,
    // the quoting and the escapes as well as the values. A quote inside a value must come out as
    // an entity, and halves with a decimal point.
    const std::string bareText = backend::OXSText(*bare, {});
    for (const char* written :
         {R"(number="310")", R"(number="Millhill00423")", R"(bsstrands="1" bscolor="101010")",
          R"(colorcmyk="000000FF" symbol="100" fontname="Stitch Symbols" locked="true")",
          R"(misc1="a" misc2="" company="Studio &quot;Fio&quot;")",
          R"(name="Dusty Rose" color="C8A096" kind="Aida" comments="tea-dyed")",
          R"(<stitch x="1" y="1" palindex="1" marked="true"/>)",
          R"(<backstitch x1="0.5" y1="1" x2="2.5" y2="1" palindex="1" objecttype="backstitch"/>)",
          R"(stitchesperinch="18")"}) {
        EXPECT_NE(bareText.find(written), std::string::npos) << written << "\n" << bareText;
    }
    // Numbers that came without a maker must not gain one when written.
    EXPECT_EQ(bareText.find("DMC"), std::string::npos) << bareText;

    // The fabric: its colour, name, kind and count.
    EXPECT_EQ(bare->Cloth.R, 0xC8);
    EXPECT_EQ(bare->Cloth.G, 0xA0);
    EXPECT_EQ(bare->Cloth.B, 0x96);
    EXPECT_EQ(bare->Cloth.Name, "Dusty Rose");
    EXPECT_EQ(bare->Cloth.Kind, "Aida");
    EXPECT_EQ(bare->Cloth.Count, 18);
    EXPECT_EQ(padded->Cloth.R, 0xf0);

    // Lines at halves written with a comma, a straight stitch across the chart, points.
    ASSERT_EQ(bare->Lines.size(), 2u);
    EXPECT_EQ(bare->Lines[0].From, (backend::ChartPoint{0.5, 1}));
    EXPECT_EQ(bare->Lines[0].To, (backend::ChartPoint{2.5, 1}));
    EXPECT_EQ(bare->Lines[0].Kind, backend::LineKind::Backstitch);
    EXPECT_EQ(bare->Lines[1].Kind, backend::LineKind::Straight);
    // Entries count from 0 while palindex counts threads from 1, item 0 being the fabric. The
    // first line shows it: entry 0 is written with palindex 1.
    EXPECT_EQ(bare->Lines[1].Entry, 2);
    // Attributes that no field of the line takes up are carried in Extra, so they can be written
    // out again.
    EXPECT_EQ(bare->Lines[1].Extra, (backend::Attributes{{"marked", "false"}}));
    ASSERT_EQ(bare->Points.size(), 2u);
    EXPECT_EQ(bare->Points[0].At, (backend::ChartPoint{1.5, 1.5}));
    EXPECT_EQ(bare->Points[0].Kind, backend::PointKind::Bead);
    // The kind only says that it is a bead. The type keeps the file's own word, without which the
    // size in "bead3mm" would be lost.
    EXPECT_EQ(bare->Points[0].Type, "bead3mm");
    EXPECT_EQ(bare->Points[0].Entry, 1);
    EXPECT_EQ(bare->Points[1].Kind, backend::PointKind::Knot);

    // Part stitches: the two sides of one element, halves and quarters of both forms.
    const struct {
        std::int32_t X, Y;
        PartShape Shape;
        Corner At;
        std::int32_t Entry;
    } parts[] = {
        {1, 1, PartShape::ThreeQuarter, Corner::BottomLeft, 0},
        {1, 1, PartShape::ThreeQuarter, Corner::TopRight, 1},
        {2, 1, PartShape::ThreeQuarter, Corner::TopLeft, 1},
        {3, 1, PartShape::ThreeQuarter, Corner::BottomRight, 0},
        {4, 1, PartShape::HalfBackward, Corner::TopLeft, 0},
        {2, 2, PartShape::Petite, Corner::TopLeft, 0},
        {3, 2, PartShape::Quarter, Corner::TopRight, 1},
        {2, 3, PartShape::Petite, Corner::BottomRight, 0},
        {4, 3, PartShape::HalfBackward, Corner::TopLeft, 1},
        {4, 4, PartShape::HalfForward, Corner::TopLeft, 1},
    };
    // The order counts, as part i is compared with row i. The first two rows come from a single
    // element: its palindex1 of 1 is entry 0 at the bottom left, its palindex2 of 2 is entry 1 at
    // the top right.
    ASSERT_EQ(kinds->Parts.size(), std::size(parts));
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        const auto& part = kinds->Parts[i];
        EXPECT_EQ(part.X, parts[i].X) << i;
        EXPECT_EQ(part.Y, parts[i].Y) << i;
        EXPECT_EQ(part.Shape, parts[i].Shape) << i;
        // A half stitch runs along a whole diagonal, so its corner is not compared and the TopLeft
        // in those rows is only a filler.
        if (part.Shape != PartShape::HalfForward && part.Shape != PartShape::HalfBackward) {
            EXPECT_EQ(part.At, parts[i].At) << i;
        }
        EXPECT_EQ(part.Entry, parts[i].Entry) << i;
    }
    EXPECT_EQ(kinds->Parts[2].Extra, (backend::Attributes{{"marked", "true"}}));
    ASSERT_EQ(kinds->Points.size(), 1u);
    EXPECT_EQ(kinds->Points[0].Type, "bead");
    const std::string kindsText = backend::OXSText(*kinds, {});
    // Both sides of a three-quarter pair stay one element; comments and instructions stay.
    for (const char* written :
         {R"(<partstitch x="1" y="1" palindex1="1" palindex2="2" direction="1"/>)",
          "<!-- a stitch of a direction no program here knows -->", "<?editor keep-this?>",
          R"(<object x1="4" y1="3" palindex="2" objecttype="tent" direction="1"/>)"}) {
        // Searching for the complete element proves that the pair, held as two parts in the
        // document, is joined again when written. Two separate elements would not contain this
        // text.
        EXPECT_NE(kindsText.find(written), std::string::npos) << written << "\n" << kindsText;
    }
}

// A kept element is stored apart from its file, so the prefixes it uses must be declared on the
// element itself. The first one uses p and ed and gets both declarations; the second uses only ed
// and gets only that. An ampersand must appear as one entity, not escaped a second time.
TEST(ChartKinds, KeptElementsCarryTheNamespacesTheyUseAndTextIsEscapedOnce) {
    const auto read = backend::ParseOXS(namespacesFile);
    ASSERT_TRUE(read) << read.error().Message;
    ASSERT_EQ(read->Kept.size(), 2u);
    EXPECT_EQ(read->Kept[0].XML,
              R"(<p:curve xmlns:p="urn:pen" xmlns:ed="urn:editor?a&amp;b" x1="0" y1="0" )"
              R"(ed:kind="arc">a > b &amp; c</p:curve>)");
    EXPECT_EQ(read->Kept[1].XML,
              R"(<ed:note xmlns:ed="urn:editor?a&amp;b" at="1">x > y</ed:note>)");
    ASSERT_EQ(read->Lines.size(), 1u);
    // On an element that is understood, the declaration travels as an ordinary extra attribute,
    // ahead of the attribute that uses its prefix.
    EXPECT_EQ(read->Lines[0].Extra,
              (backend::Attributes{{"xmlns:p", "urn:pen"}, {"p:width", "3"}}));
    EXPECT_EQ(read->Palette[0].Extra.back(), (backend::Attribute{"ed:tag", "dark"}));
}

// The head of a 3 x 2 chart with one thread, for bad stitch elements to go in.
std::string chartWith(const std::string& sections) {
    return "<?xml version=\"1.0\"?>\n<chart>\n<properties chartwidth=\"3\" chartheight=\"2\"/>\n"
           "<palette>\n<palette_item number=\"cloth\" color=\"ffffff\"/>\n"
           "<palette_item number=\"DMC 310\" color=\"000000\"/>\n</palette>\n" +
           sections + "</chart>\n";
}

TEST(ChartKinds, BadStitchesAreRefusedWithWhatAndWhere) {
    std::string manyAttributes = "<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"";
    // These 257 attributes pass the limit of 256 by themselves; with the chart's width and height
    // the element has 259.
    for (int i = 0; i < 257; ++i) {
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    }
    std::string manyNamespaces = "<chart>\n\n<properties";
    for (int i = 0; i < 65; ++i) {
        manyNamespaces += " xmlns:n" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    }
    // Each file is paired with its full message, so the wording is fixed too. Some values are
    // wrong only once converted: "1,0" is the same coordinate as "1", which leaves a line without
    // length, and "1e999" is too large for a double and is refused as no number.
    const std::pair<std::string, std::string> cases[] = {
        {chartWith("<backstitches>\n<backstitch x1=\"a\" y1=\"0\" x2=\"1\" y2=\"1\" palindex=\"1\" "
                   "objecttype=\"backstitch\"/>\n</backstitches>\n"),
         "chart: line 9: <backstitch>: x1 must be a number, not \"a\""},
        {chartWith("<backstitches>\n<backstitch x1=\"1\" y1=\"1\" x2=\"1,0\" y2=\"1\" "
                   "palindex=\"1\" objecttype=\"backstitch\"/>\n</backstitches>\n"),
         "chart: line 9: <backstitch>: a line from x 1, y 1 to the same point has no length"},
        {chartWith("<backstitches>\n<backstitch x1=\"0\" y1=\"0\" x2=\"1\" palindex=\"1\" "
                   "objecttype=\"backstitch\"/>\n</backstitches>\n"),
         "chart: line 9: <backstitch>: it has no y2"},
        {chartWith("<partstitches>\n<partstitch x=\"0\" y=\"0\" palindex1=\"2\" palindex2=\"0\" "
                   "direction=\"3\"/>\n</partstitches>\n"),
         "chart: line 9: <partstitch>: palindex1 must be a whole number from 0 to 1, not \"2\""},
        {chartWith("<ornaments_inc_knots_and_beads>\n<object x1=\"0\" y1=\"0\" palindex=\"-1\" "
                   "objecttype=\"knot\"/>\n</ornaments_inc_knots_and_beads>\n"),
         "chart: line 9: <object>: palindex must be a whole number from 0 to 1, not \"-1\""},
        // Kept as it is or not, an element names a thread of the palette.
        {chartWith("<backstitches>\n<backstitch x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" palindex=\"5\" "
                   "objecttype=\"daisy\"/>\n</backstitches>\n"),
         "chart: line 9: <backstitch>: palindex must be a whole number from 0 to 1, not \"5\""},
        {chartWith("<ornaments_inc_knots_and_beads>\n<object x1=\"0\" y1=\"1e999\" palindex=\"1\" "
                   "objecttype=\"bead\"/>\n</ornaments_inc_knots_and_beads>\n"),
         "chart: line 9: <object>: y1 must be a number, not \"1e999\""},
        {manyAttributes + "/>\n</chart>",
         "chart: line 2: <properties>: an element has at most 256 attributes"},
        {manyNamespaces + "/>\n</chart>",
         "chart: line 3: <properties>: an element declares at most 64 namespaces"},
        {"<chart>\n<properties chartwidth=\"2\" chartheight=\"2\"/>\n<palette>\n<palette_item/>\n"
         "<palette_item number=\"[+]\" color=\"123456\"/>\n</palette>\n</chart>",
         "chart: line 5: <palette_item>: its number \"[+]\" is a blend's mark without a thread "
         "code"},
    };
    for (const auto& [file, message] : cases) {
        const auto read = backend::ParseOXS(file);
        // Success must stop the test here, since there is no error to read the message from on the
        // next line.
        ASSERT_FALSE(read) << message;
        EXPECT_EQ(read.error().Message, message);
    }

    // At most a million elements besides the full crosses, kept ones included.
    std::string many = chartWith("<extras>\n");
    // The closing tag is cut off so that elements can be added inside the open section; it is put
    // back after the loop.
    many.erase(many.rfind("</chart>"));
    // Each added element is four characters long, so about four million bytes are set aside at
    // once instead of the string growing again and again.
    many.reserve(many.size() + 4'000'020);
    for (int i = 0; i <= 1'000'000; ++i) {
        many += "<e/>";
    }
    many += "\n</extras>\n</chart>\n";
    const auto tooMany = backend::ParseOXS(many);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error().Message,
              "chart: line 9: <e>: a chart holds at most 1000000 stitches besides its full "
              "crosses and kept elements");
}

// A chart Tramelia made with every kind, as the page would send it: written, read by xmllint
// and by Tramelia, with the same meaning.
TEST(ChartKinds, TramelisOwnStitchesOfEveryKindReadBack) {
    ChartDocument chart;
    chart.Width = 4;
    chart.Height = 3;
    chart.Palette = {{{"DMC", "310", "Black", 0, 0, 0}, std::nullopt},
                     {{"DMC", "BLANC", "White", 252, 251, 248}, std::nullopt}};
    // One value per square, row by row: 4 times 3 is 12. All start without a stitch and only the
    // top left square gets a full cross, in the second thread.
    chart.Cells.assign(12, backend::noStitch);
    chart.Cells[0] = 1;
    chart.Parts = {{1, 0, PartShape::HalfForward, Corner::TopLeft, 0, {}},
                   {2, 0, PartShape::ThreeQuarter, Corner::BottomRight, 1, {}},
                   {3, 0, PartShape::Quarter, Corner::BottomLeft, 0, {}},
                   {3, 1, PartShape::Petite, Corner::TopRight, 1, {}}};
    // Lines and points lie on the grid, not in squares, so coordinates run up to and including the
    // chart's size: 4, 3 is the bottom right corner here.
    chart.Lines = {{{0, 0}, {4, 3}, 0, backend::LineKind::Backstitch, {}},
                   {{0.5, 1.5}, {1, 1}, 1, backend::LineKind::Straight, {}}};
    // The types are left empty on purpose, which leaves it to the writer to name each kind.
    chart.Points = {{{2, 2}, 0, backend::PointKind::Knot, "", {}},
                    {{2.5, 2.5}, 1, backend::PointKind::Bead, "", {}}};
    chart.Cloth.R = 200;
    chart.Cloth.Kind = "Aida";
    chart.Cloth.Count = 16;
    const std::string text = backend::OXSText(chart, {});
    EXPECT_TRUE(xmllintReads(text)) << text;
    const auto read = backend::ParseOXS(text);
    ASSERT_TRUE(read) << read.error().Message;
    // The document read back differs from the one written in one way: empty point types return as
    // the words put in the file. The copy is adjusted for that before comparing.
    ChartDocument expected = chart;
    expected.Points[0].Type = "knot";
    expected.Points[1].Type = "bead";
    // Parts are compared through meaningOf, while lines and points must be equal field by field
    // and in the same order.
    EXPECT_EQ(testpics::meaningOf(*read).Parts, testpics::meaningOf(expected).Parts);
    EXPECT_EQ(read->Lines, expected.Lines);
    EXPECT_EQ(read->Points, expected.Points);
    EXPECT_EQ(read->Cloth.R, 200);
    EXPECT_EQ(read->Cloth.Kind, "Aida");
    EXPECT_EQ(read->Cloth.Count, 16);
    // Every stitch written must be understood when read; one falling back to a kept section would
    // show up here.
    EXPECT_EQ(read->Kept, std::vector<backend::KeptSection>{});
}

}  // namespace

namespace {

// Entries no stitch of any kind names go; every kind, kept elements included, keeps its thread.
TEST(ChartKinds, DroppingUnusedEntriesKeepsEveryKindsThread) {
    // The code serves as the name too, and the colours are all black, so an entry can be told only
    // by its code.
    const auto entry = [](const char* code) {
        return backend::PaletteEntry{{"DMC", code, code, 0, 0, 0}, std::nullopt};
    };
    ChartDocument chart;
    chart.Width = 2;
    chart.Height = 1;
    chart.Palette = {entry("1"), entry("2"), entry("3"), entry("4"),
                     entry("5"), entry("6"), entry("7")};
    chart.Cells = {1, backend::noStitch};
    chart.Parts = {{0, 0, PartShape::HalfForward, Corner::TopLeft, 2, {}}};
    chart.Lines = {{{0, 0}, {1, 1}, 3, backend::LineKind::Backstitch, {}}};
    chart.Points = {{{1, 1}, 4, backend::PointKind::Knot, "knot", {}}};
    // Kept elements name entries by their item's number, 1 for the first; their children and
    // other programs' sections are not stitches of the chart.
    chart.Kept = {
        {"backstitches",
         2,
         R"(<backstitch x1="0" y1="0" x2="1" y2="1" palindex="7" objecttype="daisy"/>)"
         R"(<!-- palindex="1" --><backstitch palindex='0' objecttype="bugle"><n palindex="1"/>)"
         R"(</backstitch>)",
         {}},
        {"special_stitch_models", 1, R"(<model><backstitch palindex="1"/></model>)", {}}};
    const ChartDocument kept = backend::withoutUnusedEntries(chart);
    // Five entries remain. Were the palindex of 1 inside the comment, the child element or the
    // other section taken as a use, code 1 would stay as well and there would be six.
    ASSERT_EQ(kept.Palette.size(), 5u);
    const char* codes[] = {"2", "3", "4", "5", "7"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kept.Palette[i].Floss.Code, codes[i]);
    }
    // Removing position 0 moves code 2 from 1 to 0. A square without a stitch keeps its special
    // value and must not be renumbered.
    EXPECT_EQ(kept.Cells, (std::vector<std::int32_t>{0, backend::noStitch}));
    EXPECT_EQ(kept.Parts[0].Entry, 1);
    EXPECT_EQ(kept.Lines[0].Entry, 2);
    EXPECT_EQ(kept.Points[0].Entry, 3);
    // Code 7 is now the fifth entry, so its palindex goes from 7 to 5. The rest of the text stays
    // as it was, down to the single quotes and the 0, which names no thread.
    EXPECT_EQ(
        kept.Kept[0].XML,
        R"(<backstitch x1="0" y1="0" x2="1" y2="1" palindex="5" objecttype="daisy"/>)"
        R"(<!-- palindex="1" --><backstitch palindex='0' objecttype="bugle"><n palindex="1"/>)"
        R"(</backstitch>)");
    // A section that does not hold the chart's stitches is left alone, even though its palindex
    // names an entry that has been dropped.
    EXPECT_EQ(kept.Kept[1].XML, chart.Kept[1].XML);
    EXPECT_TRUE(backend::checkKeptSection(kept.Kept[0]));
}

}  // namespace

#include <nlohmann/json.hpp>

#include "export/document_json.hpp"

namespace {

// The page gets every kind and what the file wrote, and sends them back as the same document.
TEST(ChartKindsJSON, EveryKindTravelsToThePageAndBackUnchanged) {
    // Comparing the documents shows that no field is lost on the way; comparing their texts shows
    // that the chart file saved after the trip is the same too.
    for (const char* file : {paddedFile, bareNumbersFile, everyKindFile, namespacesFile}) {
        const auto read = backend::ParseOXS(file);
        ASSERT_TRUE(read) << read.error().Message;
        const std::string text = backend::DocumentJSON(*read);
        const auto json = nlohmann::json::parse(text);
        const auto back = backend::ReadDocumentJSON(json);
        ASSERT_TRUE(back) << back.error().Message << "\n" << text;
        EXPECT_EQ(*back, *read) << text;
        EXPECT_EQ(backend::OXSText(*back, {}), backend::OXSText(*read, {}));
    }
    // The fields as the page reads them.
    const auto bare = backend::ParseOXS(bareNumbersFile);
    const auto json = nlohmann::json::parse(backend::DocumentJSON(*bare));
    // Colours go to the page in lower case with a hash sign, whatever case the chart file used.
    EXPECT_EQ(json["Fabric"]["Hex"], "#c8a096");
    EXPECT_EQ(json["Fabric"]["Kind"], "Aida");
    EXPECT_EQ(json["Fabric"]["Count"], 18);
    // A line is sent as x1, y1, x2, y2, entry and kind. The final 0 is a backstitch; the next
    // check shows 1 for a straight stitch.
    EXPECT_EQ(json["Lines"][0], nlohmann::json::parse("[0.5,1,2.5,1,0,0]"));
    EXPECT_EQ(json["Lines"][1][5], 1);
    EXPECT_EQ(json["Points"][0].size(), 5u);  // a bead of a size: its type in the last item
    EXPECT_EQ(json["Points"][0][3], 1);
    EXPECT_EQ(json["Palette"][0]["Strands"], 2);
    EXPECT_EQ(json["Palette"][0]["LineStrands"], 1);
    EXPECT_EQ(json["Palette"][0]["Brand"], "");
    const auto kinds = backend::ParseOXS(everyKindFile);
    const auto parts = nlohmann::json::parse(backend::DocumentJSON(*kinds))["Parts"];
    // A part is sent as x, y, shape, corner and entry, here shape 3 for a three-quarter stitch and
    // corner 2 for the bottom left. The object at the end holds what the file wrote beyond those
    // numbers.
    EXPECT_EQ(parts[0], nlohmann::json::parse(R"([1,1,3,2,0,{"k":[1,[]]}])"));

    // Elements the page makes carry nothing more, and a photo's document no new field at all.
    ChartDocument made = *kinds;
    made.Parts = {{0, 0, PartShape::Petite, Corner::BottomRight, 1, {}}};
    made.Points = {{{1, 1}, 0, backend::PointKind::Bead, "", {}}};
    const auto sent = nlohmann::json::parse(backend::DocumentJSON(made));
    // With nothing extra to carry, the last item is left out, not sent empty: five numbers for a
    // part and four for a point. Shape 4 is a petite and corner 3 the bottom right.
    EXPECT_EQ(sent["Parts"], nlohmann::json::parse("[[0,0,4,3,1]]"));
    EXPECT_EQ(sent["Points"], nlohmann::json::parse("[[1,1,0,1]]"));
}

TEST(ChartKindsJSON, DocumentsThatCouldNotBeWrittenOrReadBackAreRefused) {
    const auto read = backend::ParseOXS(bareNumbersFile);
    ASSERT_TRUE(read);
    const nlohmann::json good = nlohmann::json::parse(backend::DocumentJSON(*read));
    // Changes a fresh copy of a document that reads well, so a refusal can come only from the one
    // change and no case affects the next.
    const auto changed = [&](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json d = good;
        change(d);
        return d;
    };
    using nlohmann::json;
    // The ranges in the messages follow from the chart used: it is 4 squares wide, so a line's x
    // goes from 0 to 4 but a square's only to 3, and its three threads are entries 0 to 2.
    const std::pair<json, std::string> cases[] = {
        {changed([](json& d) {
             // Moves the line's end onto its start at 0.5, 1.
             d["Lines"][0][2] = 0.5;
             d["Lines"][0][3] = 1;
         }),
         "chart: Lines[0] has no length"},
        {changed([](json& d) { d["Lines"][0][0] = 4.5; }),
         "chart: Lines[0] x1 must be a number from 0 to 4, got 4.5"},
        {changed([](json& d) { d["Lines"][0][4] = 3; }),
         "chart: Lines[0] entry must be a whole number from 0 to 2, got 3"},
        {changed([](json& d) { d["Lines"][0].erase(5); }),
         "chart: Lines[0] must be a list of 6 numbers, got [0.5,1,2.5,1,0]"},
        {changed([](json& d) { d["Parts"] = json::parse("[[4,0,0,0,0]]"); }),
         "chart: Parts[0] x must be a whole number from 0 to 3, got 4"},
        {changed([](json& d) { d["Parts"] = json::parse("[[0,0,5,0,0]]"); }),
         "chart: Parts[0] shape must be a whole number from 0 to 4, got 5"},
        {changed([](json& d) { d["Points"][0][3] = 2; }),
         "chart: Points[0] kind must be a whole number from 0 to 1, got 2"},
        {changed([](json& d) { d["Points"][1][4] = json::parse(R"({"x":1})"); }),
         "chart: Points[1]'s last item must be the object {\"k\": ...} it was sent as"},
        {changed([](json& d) { d["Lines"][1][6]["k"][0][0] = "x1"; }),
         "chart: Lines[1].k[0] is \"x1\", which is written from the document's own fields"},
        {changed([](json& d) { d["Lines"][1][6]["k"][0][0] = "a b"; }),
         "chart: Lines[1].k[0] is named \"a b\", which is no attribute's name"},
        {changed([](json& d) { d["Lines"][1][6]["k"][0][0] = "ed:marked"; }),
         "chart: Lines[1].k[0] has the prefix of \"ed:marked\" without its namespace"},
        {changed([](json& d) { d["Lines"][1][6]["k"][0][1] = "a\x01"; }),
         "chart: Lines[1].k[0] holds a character a chart file cannot hold"},
        {changed([](json& d) {
             // The entry already has eleven attributes, 0 to 10, one of them called name, so the
             // added one is number 11 and repeats it.
             d["Palette"][0]["Keep"]["k"].push_back({"name", "again"});
         }),
         "chart: Palette[0].Keep.k[11] names \"name\" twice"},
        {changed([](json& d) { d["Palette"][0]["ID"] = "[+]"; }),
         "chart: Palette[0].ID is a blend's mark, not a thread's code"},
        {changed([](json& d) { d["Fabric"]["Hex"] = "pink"; }),
         "chart: Fabric.Hex must be a colour \"#rrggbb\", got \"pink\""},
        {changed([](json& d) {
             // Items count from 1, so with three threads 3 is the highest a kept stitch may name
             // and 4 is one too many.
             d["Kept"] =
                 json::array({{{"Section", "backstitches"},
                               {"Count", 1},
                               {"XML", R"(<backstitch palindex="4" objecttype="daisy"/>)"}}});
         }),
         "chart: Kept[0] names palette item 4, but the palette has 3 entries"},
        {changed([](json& d) {
             d["Parts"] = json::array();
             // The document still has two lines and two points. With 999997 parts that makes
             // 1000001 stitches, one over the limit.
             for (int i = 0; i < 1'000'001 - 4; ++i) {
                 d["Parts"].push_back(json::parse("[0,0,0,0,0]"));
             }
         }),
         "chart: a chart holds at most 1000000 stitches besides its full crosses and kept "
         "elements"},
    };
    for (const auto& [sent, message] : cases) {
        const auto back = backend::ReadDocumentJSON(sent);
        ASSERT_FALSE(back) << message;
        EXPECT_EQ(back.error().Message, message);
    }
}

}  // namespace

namespace {

// A chart whose file no reader would take back is not made, and an older file stays.
TEST(ChartKinds, AFileLargerThanAnyReaderTakesIsNotWritten) {
    ChartDocument chart;
    chart.Width = 1000;
    chart.Height = 1000;
    chart.Palette = {{{"DMC", "310", "Black", 0, 0, 0}, std::nullopt}};
    chart.Cells.assign(1'000'000, 0);
    // 600000 lines stay below the limit on the number of stitches, so only the size can be
    // refused. At more than 30 bytes for each of a million crosses and more than 70 for each line,
    // the text passes 72 MB.
    chart.Lines.assign(600'000, {{0.5, 0.5}, {999.5, 999.5}, 0, backend::LineKind::Straight, {}});
    testpics::TempDir dir;
    const std::string path = dir.file("large.oxs");
    // Something has to be at the path already, to show that a refused save neither empties nor
    // replaces it.
    testpics::writeFile(path, {'o', 'l', 'd'});
    const auto saved = backend::SaveOXS(path, chart, {});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Message,
              "chart: the chart file would be larger than 64 MB, more than any chart file read");
    EXPECT_EQ(testpics::readFile(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

}  // namespace

namespace {

// "[+]" marks a blend only after a code, and a number keeps it as written either way.
TEST(ChartKinds, ABlendsMarkFollowsACode) {
    // The fabric comes first as item 0, so the first item passed in becomes entry 0 of the
    // palette.
    const auto withNumbers = [](const std::string& numbers) {
        return "<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"/>\n<palette>\n"
               "<palette_item number=\"cloth\" color=\"FFFFFF\"/>\n" +
               numbers + "</palette>\n</chart>\n";
    };
    const auto read = backend::ParseOXS(
        withNumbers(R"(<palette_item number="DMC [+]" name="Odd" color="101010"/>)"
                    "\n"
                    R"(<palette_item number="158[+]" color="52635B" blendcolor="587141"/>)"
                    "\n"));
    ASSERT_TRUE(read) << read.error().Message;
    // With no number after it, DMC is taken as the code and not as the maker. The mark is then not
    // a blend's, and no second thread is set.
    EXPECT_EQ(read->Palette[0].Floss, (backend::Thread{"", "DMC", "Odd", 16, 16, 16}));
    EXPECT_FALSE(read->Palette[0].Blend);
    EXPECT_EQ(read->Palette[1].Floss.Code, "158");
    // The second thread must exist before its code is read on the next line.
    ASSERT_TRUE(read->Palette[1].Blend);
    // The item's number does not name the second thread. Its code, 987, comes from the blend
    // colour 587141.
    EXPECT_EQ(read->Palette[1].Blend->Code, "987");
    const std::string written = backend::OXSText(*read, {});
    // The mark is in neither the code nor the blend, yet the number must be written with it, or
    // the file would change on saving.
    EXPECT_NE(written.find(R"(number="DMC [+]")"), std::string::npos) << written;
    const auto again = backend::ParseOXS(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *read);
    EXPECT_EQ(backend::OXSText(*again, {}), written);
}

}  // namespace
