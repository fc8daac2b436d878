// The window's document operations as the page calls them: the chart of a photo as a document,
// saved and opened again, its saves the same files as the photo's, and documents the page must
// not be able to save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "backend/other_programs_charts.hpp"
#include "backend/pictures.hpp"
#include "backend/stitch_threads.hpp"
#include "charts/chart_files.hpp"
#include "charts/chart_pattern.hpp"
#include "core/chart_text.hpp"
#include "export/document_json.hpp"
#include "shell/app_fixture.hpp"
#include "shell/scripted_dialogs.hpp"
#include "symbols/palette_symbols.hpp"

namespace {

using nlohmann::json;
using testing_dialogs::ScriptedDialogs;

class ChartDocumentApp : public AppWithPhoto {
  protected:
    std::vector<std::uint8_t> bytes(const std::string& name) {
        return testpics::readFile(dir.file(name));
    }
};

TEST_F(ChartDocumentApp, SavesOfAPhotosDocumentAreThePhotoSavesByteForByte) {
    for (const json& options :
         {json::object(),
          json::parse(R"({"threads":"full","match":"perceptual","cleanup":true})")}) {
        const json sent = document(options);
        dialogs->push(dir.file("photo.jpg"));
        dialogs->push(dir.file("chart.jpg"));
        ASSERT_TRUE(call("SaveImageWith", json::array({photo, 20, 8, 4, options})));
        EXPECT_EQ(call("SaveChartImage", json::array({sent, 4})).value(),
                  json(dir.file("chart.jpg")).dump());
        EXPECT_EQ(bytes("photo.jpg"), bytes("chart.jpg"));

        dialogs->push(dir.file("photo.pdf"));
        dialogs->push(dir.file("chart.pdf"));
        ASSERT_TRUE(call("SavePatternWith", json::array({photo, 20, 8, "a4", "bw", options})));
        EXPECT_EQ(call("SaveChartPattern", json::array({sent, "a4", "bw", "en"})).value(),
                  json(dir.file("chart.pdf")).dump());
        EXPECT_EQ(bytes("photo.pdf"), bytes("chart.pdf"));
    }
    // The JPEG's dialog is the photo's; the chart's PDF is named after the chart, in the
    // pattern's language.
    const auto asked = dialogs->log();
    ASSERT_EQ(asked.size(), 8u);
    for (std::size_t i = 0; i < asked.size(); i += 4) {
        EXPECT_EQ(asked[i].options.DefaultFilename, asked[i + 1].options.DefaultFilename);
        EXPECT_EQ(asked[i].options.Title, asked[i + 1].options.Title);
        EXPECT_EQ(asked[i + 2].options.DefaultFilename, "ponto_cruz.pdf");
        EXPECT_EQ(asked[i + 3].options.DefaultFilename, "garden.pdf");
        EXPECT_EQ(asked[i + 3].options.Title, "Save PDF");
    }
}

// Each entry of the document the page gets carries the symbol the PDF gives it, for the page's
// symbol views, and the document goes back with them as the page got it.
TEST_F(ChartDocumentApp, ThePagesDocumentNamesEachEntrysSymbol) {
    const json sent = document();
    const auto read = backend::ReadDocumentJSON(sent);
    ASSERT_TRUE(read) << read.error().Message;
    const std::vector<std::string> symbols = backend::paletteSymbols(*read);
    ASSERT_EQ(sent["Palette"].size(), symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        ASSERT_FALSE(symbols[i].empty()) << i;  // every entry of a photo's chart has stitches
        EXPECT_EQ(sent["Palette"][i]["Symbol"], symbols[i]) << i;
    }
    dialogs->push(dir.file("symbols.oxs"));
    EXPECT_TRUE(call("SaveChart", json::array({sent})));
}

TEST_F(ChartDocumentApp, ASavedChartOpensAsTheSameDocument) {
    ASSERT_TRUE(call("SetEditState", json::array({{{"Unsaved", false}, {"Lang", "pt"}}})));
    json sent = document(json::parse(R"({"threads":"full"})"));
    EXPECT_EQ(sent["Title"], "garden.png");
    EXPECT_EQ(sent["Origin"]["Photo"], photo);
    EXPECT_EQ(sent["Cells"].size(), 20u * 15u);
    sent["Designer"] = "Ana";
    sent["Copyright"] = "© Ana";

    dialogs->push(dir.file("garden.oxs"));
    EXPECT_EQ(call("SaveChart", json::array({sent})).value(), json(dir.file("garden.oxs")).dump());
    dialogs->push(dir.file("garden.oxs"));
    json opened = json::parse(call("OpenChart", json::array()).value());
    json expected = sent;
    expected["Origin"]["Photo"] = "garden.png";  // the folders stay on the stitcher's disk
    EXPECT_EQ(opened, expected);

    // Cancelled, nothing is saved or opened.
    EXPECT_EQ(call("SaveChart", json::array({sent})).value(), "\"\"");
    EXPECT_EQ(call("OpenChart", json::array()).value(), "null");

    const auto asked = dialogs->log();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].options.Title, "Salvar Gráfico");
    EXPECT_EQ(asked[0].options.DefaultFilename, "garden.oxs");
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(asked[1].options.Title, "Abrir Gráfico");
    ASSERT_EQ(asked[1].options.Filters.size(), 1u);
    EXPECT_EQ(asked[1].options.Filters[0].Pattern, "*.oxs");

    // A file that is no chart says why, and the page gets nothing to show.
    testpics::writeFile(dir.file("bad.oxs"), {'<', 'x', '/', '>'});
    dialogs->push(dir.file("bad.oxs"));
    EXPECT_EQ(call("OpenChart", json::array()).error().Message,
              "chart: line 1: <x>: a chart file's root is <chart>");

    // Edits that leave the first thread without stitches: the saved file leaves it out, and
    // every stitch keeps its thread.
    json edited = sent;
    for (auto& cell : edited["Cells"]) {
        if (cell == 0)
            cell = 1;
    }
    dialogs->push(dir.file("edited.oxs"));
    ASSERT_TRUE(call("SaveChart", json::array({edited})));
    dialogs->push(dir.file("edited.oxs"));
    const json pruned = json::parse(call("OpenChart", json::array()).value());
    ASSERT_EQ(pruned["Palette"].size(), sent["Palette"].size() - 1);
    ASSERT_EQ(pruned["Cells"].size(), edited["Cells"].size());
    for (std::size_t i = 0; i < edited["Cells"].size(); ++i) {
        const int was = edited["Cells"][i];
        const int now = pruned["Cells"][i];
        // The same thread; its symbol is the PDF's for the chart as it is now.
        json thread = pruned["Palette"][now];
        json before = sent["Palette"][was];
        thread.erase("Symbol");
        before.erase("Symbol");
        EXPECT_EQ(thread, before) << i;
    }
}

// Threads no full stitch takes: one only kept elements name, one no stitch of any kind names
// (between them, so that dropping it moves the others), one only a knot and a bead name.
constexpr const char* unusedThreadFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<chart>
<properties chartwidth="3" chartheight="3" charttitle="Frame"/>
<palette>
<palette_item index="0" number="cloth" name="cloth" color="E0D0C0" kind="Linen"/>
<palette_item index="1" number="DMC 310" name="Black" color="000000" bsstrands="1"/>
<palette_item index="2" number="DMC 321" name="Red" color="C72B3B"/>
<palette_item index="3" number="DMC 699" name="Green" color="056517"/>
<palette_item index="4" number="Mill Hill 00557" name="Gold" color="D4AF37"/>
<palette_item index="5" number="DMC B5200" name="Snow White" color="FFFFFF"/>
</palette>
<fullstitches>
<stitch x="1" y="1" palindex="5"/>
</fullstitches>
<partstitches>
<partstitch x="0" y="0" palindex1="1" palindex2="5" direction="2"/>
</partstitches>
<backstitches>
<backstitch x1="0" y1="0" x2="3" y2="0" palindex="1" objecttype="backstitch"/>
<backstitch x1="0" y1="3" x2="3" y2="3" palindex="2" objecttype="daisy"/>
</backstitches>
<ornaments_inc_knots_and_beads>
<object x1="1.5" y1="1.5" palindex="4" objecttype="bead2.5mm"/>
<object x1="2" y1="2" palindex="4" objecttype="knot"/>
<object x1="9" y1="9" palindex="2" objecttype="knot"/>
</ornaments_inc_knots_and_beads>
</chart>
)";

std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A chart file opened in the window and saved again without an edit: the chart file, the JPEG
// and the PDF are what the command line writes from the same file, and every stitch of every kind,
// kept ones too, names the thread it named (code and colour).
TEST_F(ChartDocumentApp, AnUneditedChartFileSavesAsTheCommandLineSavesIt) {
    std::vector<const char*> files(std::begin(testpics::charts::otherProgramsCharts),
                                   std::end(testpics::charts::otherProgramsCharts));
    files.push_back(unusedThreadFile);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::string path = dir.file("other" + std::to_string(i) + ".oxs");
        testpics::writeFile(path,
                            std::vector<std::uint8_t>(files[i], files[i] + std::strlen(files[i])));
        dialogs->push(path);
        const json opened = json::parse(call("OpenChart", json::array()).value());
        dialogs->push(dir.file("window.oxs"));
        ASSERT_TRUE(call("SaveChart", json::array({opened})));
        dialogs->push(dir.file("window.jpg"));
        ASSERT_TRUE(call("SaveChartImage", json::array({opened, 20})));
        dialogs->push(dir.file("window.pdf"));
        ASSERT_TRUE(call("SaveChartPattern", json::array({opened, "a4", "color", "en"})));

        // What `tramelia-chart chart` and `export` do with the file.
        const auto document = charts::chartOf(path, 80, 24, backend::ChartOptions{});
        ASSERT_TRUE(document) << document.error().Message;
        ASSERT_TRUE(charts::saveChartFile(dir.file("command.oxs"), *document));
        ASSERT_TRUE(charts::saveChartImage(dir.file("command.jpg"), *document, 20));
        // A chart without a title is titled with its chart file's name, as `pattern` titles it:
        // in the window that is the file it was just saved as. The PDF is written elsewhere under
        // the same name, so only the source can name it.
        testpics::TempDir elsewhere;
        pattern::PatternOptions look;
        look.Source = dir.file("window.oxs");
        ASSERT_TRUE(charts::saveChartPattern(elsewhere.file("window.pdf"), *document, look));

        const auto stitches = testpics::stitchThreads(files[i]);
        ASSERT_GE(stitches.size(), 3u);
        EXPECT_EQ(testpics::stitchThreads(textOf(bytes("window.oxs"))), stitches);
        EXPECT_EQ(testpics::stitchThreads(textOf(bytes("command.oxs"))), stitches);
        if (files[i] != unusedThreadFile) {
            EXPECT_EQ(bytes("window.oxs"), bytes("command.oxs"));
        } else {
            // The window leaves the thread without stitches out; the rest is the same file.
            EXPECT_EQ(textOf(bytes("window.oxs")).find("DMC 699"), std::string::npos);
            EXPECT_NE(textOf(bytes("command.oxs")).find("DMC 699"), std::string::npos);
        }
        EXPECT_EQ(bytes("window.jpg"), bytes("command.jpg"));
        EXPECT_EQ(bytes("window.pdf"), testpics::readFile(elsewhere.file("window.pdf")));
    }
}

TEST_F(ChartDocumentApp, DocumentsThatCannotBeSavedAreRefusedBeforeAnyDialog) {
    const json good = document();
    const auto changed = [&](const std::function<void(json&)>& change) {
        json d = good;
        change(d);
        return d;
    };
    const std::pair<json, std::string> cases[] = {
        {changed([](json& d) { d.erase("Cells"); }), "chart: the document has no Cells"},
        {changed([](json& d) { d["Extra"] = 1; }),
         "chart: the document has an unknown field \"Extra\""},
        {changed([](json& d) { d["Width"] = 0; }),
         "chart: Width must be a whole number from 1 to 1000, got 0"},
        {changed([](json& d) {
             d["Width"] = 4096;
             d["Height"] = 4096;
         }),
         "chart: Width must be a whole number from 1 to 1000, got 4096"},
        {changed([](json& d) { d["Width"] = 21; }),
         "chart: Cells must be a list of Width x Height = 315 palette indices"},
        {changed([](json& d) { d["Cells"][12] = static_cast<int>(d["Palette"].size()); }),
         "chart: Cells[12] is " + std::to_string(good["Palette"].size()) +
             ", but the palette has " + std::to_string(good["Palette"].size()) +
             " entries (-1 for no stitch)"},
        {changed([](json& d) { d["Cells"][3] = -2; }),
         "chart: Cells[3] is -2, but the palette has " + std::to_string(good["Palette"].size()) +
             " entries (-1 for no stitch)"},
        {changed([](json& d) { d["Cells"][3] = "#000000"; }),
         "chart: Cells[3] is \"#000000\", but the palette has " +
             std::to_string(good["Palette"].size()) + " entries (-1 for no stitch)"},
        {changed([](json& d) { d["Palette"][0]["R"] = 256; }),
         "chart: Palette[0].R must be a whole number from 0 to 255, got 256"},
        {changed([](json& d) { d["Palette"][1]["Hex"] = "#123456"; }),
         "chart: Palette[1].Hex must be " + good["Palette"][1]["Hex"].get<std::string>() +
             ", the colour of R, G and B, got \"#123456\""},
        {changed([](json& d) { d["Palette"][0]["ID"] = ""; }), "chart: Palette[0].ID is empty"},
        {changed([](json& d) { d["Palette"][0]["ID"] = "31 0"; }),
         "chart: Palette[0].ID must be one word, got \"31 0\""},
        {changed([](json& d) { d["Palette"][0]["Brand"] = "Anchor  Mouliné"; }),
         "chart: Palette[0].Brand must be words with single spaces, got \"Anchor  Mouliné\""},
        {changed([](json& d) { d["Title"] = std::string(5000, 'a'); }),
         "chart: Title is longer than 4096 bytes"},
        {changed([](json& d) { d["Origin"]["Options"] = json::parse(R"({"threads":"all"})"); }),
         "chart: Origin.Options: \"threads\" must be \"basic\" or \"full\", got \"all\""},
        {changed([](json& d) {
             d["Kept"] = json::array({{{"Section", "backstitches"}, {"Count", 1}, {"XML", "<a>"}}});
         }),
         "chart: the kept <backstitches> elements are not well-formed XML"},
        {changed([](json& d) {
             d["Kept"] = json::array(
                 {{{"Section", "backstitches"}, {"Count", 2}, {"XML", "<backstitch/>"}}});
         }),
         "chart: <backstitches> holds 1 elements, not 2"},
        {changed([](json& d) {
             d["Kept"] = json::array({{{"Section", "properties"}, {"Count", 1}, {"XML", "<a/>"}}});
         }),
         "chart: \"properties\" is not a section a chart keeps"},
        {changed([](json& d) {
             d["Kept"] = json::array({{{"Section", "fullstitches"},
                                       {"Count", 1},
                                       {"XML", R"(<stitch x="0" y="0" palindex="1"/>)"}}});
         }),
         "chart: the kept <fullstitches> elements hold a <stitch>, which the chart writes from its "
         "own fields"},
    };
    for (const auto& [sent, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(call("SaveChart", json::array({sent})).error().Message, message);
        EXPECT_EQ(call("SaveChartImage", json::array({sent, 20})).error().Message, message);
        EXPECT_EQ(
            call("SaveChartPattern", json::array({sent, "a4", "color", "en"})).error().Message,
            message);
    }
    EXPECT_EQ(call("SaveChartPattern", json::array({good, "a4", "color", "fr"})).error().Message,
              "unknown language \"fr\"");
    EXPECT_EQ(call("SaveChartPattern", json::array({good, "a5", "color", "en"})).error().Message,
              call("SavePattern", json::array({photo, 20, 8, "a5", "color"})).error().Message);
    EXPECT_TRUE(dialogs->log().empty());

    // Kept sections, bare cells and texts of any script pass.
    json rich = changed([](json& d) {
        d["Cells"][0] = -1;
        d["Title"] = "Jardim de inverno 🌸";
        d["Origin"] = nullptr;
        d["Kept"] = json::array(
            {{{"Section", "backstitches"}, {"Count", 1}, {"XML", R"(<backstitch x1="0"/>)"}}});
    });
    dialogs->push(std::string());
    EXPECT_EQ(call("SaveChart", json::array({rich})).value(), "\"\"");
    EXPECT_EQ(dialogs->log().back().options.DefaultFilename, "Jardim de inverno 🌸.oxs");
}

// The page's document holds the chart file's limits and texts: what it sends is either refused
// with the field and the limit named, or saved as a chart file that reads back as it was sent.
TEST_F(ChartDocumentApp, TheDocumentHoldsTheChartFilesLimits) {
    const json good = document();
    const auto changed = [&](const std::function<void(json&)>& change) {
        json d = good;
        change(d);
        return d;
    };
    // A square chart of `side` stitches a side, every thread of the palette stitched.
    const auto square = [](int side) {
        return [side](json& d) {
            d["Width"] = side;
            d["Height"] = side;
            std::vector<int> cells(static_cast<std::size_t>(side) * side);
            for (std::size_t i = 0; i < cells.size(); ++i)
                cells[i] = static_cast<int>(i % d["Palette"].size());
            d["Cells"] = cells;
        };
    };
    const auto kept = [](std::size_t sections, std::size_t elements, std::size_t bytes) {
        return [=](json& d) {
            const char* names[] = {"partstitches", "backstitches", "ornaments_inc_knots_and_beads",
                                   "commentboxes"};
            std::string one = "<a n=\"" + std::string(bytes - 9, 'n') + "\"/>";
            std::string xml;
            for (std::size_t i = 0; i < elements; ++i)
                xml += one;
            d["Kept"] = json::array();
            for (std::size_t i = 0; i < sections; ++i)
                d["Kept"].push_back({{"Section", names[i]}, {"Count", elements}, {"XML", xml}});
        };
    };
    std::vector<std::pair<json, std::string>> cases = {
        // Refused on its size, before any of its 4,194,304 cells is read.
        {changed([](json& d) {
             d["Width"] = 2048;
             d["Height"] = 2048;
         }),
         "chart: Width must be a whole number from 1 to 1000, got 2048"},
        {changed([](json& d) { d["Height"] = 1001; }),
         "chart: Height must be a whole number from 1 to 1000, got 1001"},
        {changed([](json& d) { d["Origin"]["ColorLimit"] = 1000001; }),
         "chart: Origin.ColorLimit must be a whole number from -1000000 to 1000000, got 1000001"},
        {changed([](json& d) { d["Origin"]["Width"] = 1001; }),
         "chart: Origin.Width must be a whole number from 0 to 1000, got 1001"},
        {changed([](json& d) {
             d["Kept"] =
                 json::array({{{"Section", "backstitches"}, {"Count", 1000001}, {"XML", "<a/>"}}});
         }),
         "chart: Kept[0].Count must be a whole number from 0 to 1000000, got 1000001"},
    };
    // A control character or a non-character in every text the page sends.
    const std::pair<std::string, std::function<json&(json&)>> fields[] = {
        {"Title", [](json& d) -> json& { return d["Title"]; }},
        {"Designer", [](json& d) -> json& { return d["Designer"]; }},
        {"Copyright", [](json& d) -> json& { return d["Copyright"]; }},
        {"Palette[1].ID", [](json& d) -> json& { return d["Palette"][1]["ID"]; }},
        {"Palette[1].Name", [](json& d) -> json& { return d["Palette"][1]["Name"]; }},
        {"Palette[1].Brand",
         [](json& d) -> json& {
             d["Palette"][1]["Brand"] = "DMC";
             return d["Palette"][1]["Brand"];
         }},
    };
    for (const auto& [field, text] : fields) {
        for (const auto& [bad, fault] :
             {std::pair<std::string, std::string>{"\x1b", "holds the control character U+001B"},
              {"\x7f", "holds the control character U+007F"},
              {"\xc2\x85", "holds the control character U+0085"},
              {"\xef\xbf\xbe", "holds U+FFFE, which is not a character"},
              {"\xef\xb7\x90", "holds U+FDD0, which is not a character"}}) {
            cases.push_back({changed([&, text = text, bad = bad](json& d) {
                                 json& t = text(d);
                                 t = t.get<std::string>() + bad;
                             }),
                             "chart: " + field + " " + fault});
        }
    }
    for (const auto& [sent, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(call("SaveChart", json::array({sent})).error().Message, message);
        EXPECT_EQ(call("SaveChartImage", json::array({sent, 20})).error().Message, message);
    }
    // Kept sections past the file, made one at a time (they are large): on their own, and
    // within the file on their own but past it with the stitches and the palette.
    const std::pair<std::function<void(json&)>, std::string> large[] = {
        {kept(4, 1, 18'000'000),
         "chart: the kept sections hold 69 MB, more than the 64 MB a chart file may have"},
        {[&](json& d) {
             square(999)(d);
             kept(1, 1, 30'000'000)(d);
         },
         "chart: the chart file would take at least 65.5 MB, more than the 64 MB a chart file "
         "may have"},
    };
    for (const auto& [change, message] : large) {
        EXPECT_EQ(call("SaveChart", json::array({changed(change)})).error().Message, message);
    }
    EXPECT_TRUE(dialogs->log().empty());

    // At the limits, and with a photo whose name holds an escape character: saved, read back by
    // Tramelia and by xmllint as it was sent.
    const json atLimits[] = {
        changed(square(1000)),
        changed([](json& d) {
            d["Title"] = "Rosa\tde\nMaio\r & <Junho>";
            d["Origin"]["Photo"] = "/fotos/ga\x1brden.png";
            d["Origin"]["ColorLimit"] = -1000000;
        }),
    };
    for (const json& sent : atLimits) {
        const std::string path = dir.file("limit.oxs");
        dialogs->push(path);
        ASSERT_EQ(call("SaveChart", json::array({sent})).value(), json(path).dump());
        EXPECT_EQ(std::system(("xmllint --noout --stream '" + path + "' 2>/dev/null").c_str()), 0);
        dialogs->push(path);
        json expected = sent;
        const std::string photo = sent["Origin"]["Photo"];
        expected["Origin"]["Photo"] = backend::nameAsText(photo.substr(photo.rfind('/') + 1));
        // Each entry's symbol is the PDF's for the chart as it is now.
        json opened = json::parse(call("OpenChart", json::array()).value());
        for (json* document : {&opened, &expected}) {
            for (auto& entry : (*document)["Palette"]) {
                entry.erase("Symbol");
            }
        }
        EXPECT_TRUE(opened == expected);
    }
}

// A FIFO named as a chart file is refused at once, and the worker is free for the next chart.
TEST_F(ChartDocumentApp, AFIFONamedAsAChartIsRefusedAtOnce) {
    const std::string fifo = dir.file("pipe.oxs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opened = std::async(std::launch::async, [&] {
        dialogs->push(fifo);
        return call("OpenChart", json::array());
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "OpenChart held by a FIFO";
        std::_Exit(1);  // the stuck thread cannot be joined
    }
    EXPECT_EQ(opened.get().error().Message, "open " + fifo + ": not a regular file");
}

TEST_F(ChartDocumentApp, ABlendedChartTravelsToThePageAndBack) {
    // Blends go where shades meet: the photo becomes a soft gradient between two violets.
    testpics::PngImage gradient;
    gradient.Width = 40;
    gradient.Height = 30;
    for (std::uint32_t y = 0; y < gradient.Height; ++y) {
        for (std::uint32_t x = 0; x < gradient.Width; ++x) {
            const double u = x / 39.0, dark = 1 - 0.2 * y / 29.0;
            gradient.Samples.insert(gradient.Samples.end(),
                                    {static_cast<std::uint16_t>((152 + 31 * u) * dark),
                                     static_cast<std::uint16_t>((145 + 12 * u) * dark),
                                     static_cast<std::uint16_t>((182 - 15 * u) * dark)});
        }
    }
    testpics::writePNG(photo, gradient);
    const json sent =
        document(json::parse(R"({"threads":"full","match":"perceptual","blends":true})"));
    EXPECT_EQ(sent["Origin"]["Options"]["blends"], true);
    json blend;
    for (const auto& entry : sent["Palette"]) {
        if (entry.contains("Blend")) {
            blend = entry;
        }
    }
    ASSERT_FALSE(blend.is_null()) << sent["Palette"].dump();
    EXPECT_TRUE(blend["MixHex"].is_string());

    dialogs->push(dir.file("blend.oxs"));
    EXPECT_EQ(call("SaveChart", json::array({sent})).value(), json(dir.file("blend.oxs")).dump());
    dialogs->push(dir.file("blend.oxs"));
    json expected = sent;
    expected["Origin"]["Photo"] = "garden.png";
    EXPECT_EQ(json::parse(call("OpenChart", json::array()).value()), expected);

    // Without blends the document is as before blends existed.
    EXPECT_FALSE(document()["Origin"]["Options"].contains("blends"));

    json wrongMix = sent;
    for (auto& entry : wrongMix["Palette"]) {
        if (entry == blend) {
            entry["MixHex"] = "#123456";
        }
    }
    EXPECT_NE(call("SaveChart", json::array({wrongMix}))
                  .error()
                  .Message.find("MixHex must be " + blend["MixHex"].get<std::string>()),
              std::string::npos);
    // The pattern prints it, its blends in the key.
    dialogs->push(dir.file("blend.pdf"));
    EXPECT_EQ(call("SaveChartPattern", json::array({sent, "a4", "color", "en"})).value(),
              json(dir.file("blend.pdf")).dump());
    std::ifstream pdf(dir.file("blend.pdf"), std::ios::binary);
    std::string start(5, '\0');
    pdf.read(start.data(), 5);
    EXPECT_EQ(start, "%PDF-");
}

TEST(ChartFileName, FromTheTitleSafeForAnyFolder) {
    const std::pair<std::string, std::string> rows[] = {
        {"garden.png", "garden.oxs"},
        {"Garden.JPEG", "Garden.oxs"},
        {"roses/tulips", "roses_tulips.oxs"},
        {".hidden", "_hidden.oxs"},
        {"", "ponto_cruz.oxs"},
        {"   ", "ponto_cruz.oxs"},
        {"a\nb", "a_b.oxs"},
        {std::string(98, 'a') + "ção", std::string(98, 'a') + "ç.oxs"},
    };
    for (const auto& [title, name] : rows)
        EXPECT_EQ(charts::fileNameFor(title, ".oxs", "ponto_cruz.oxs"), name) << title;
}

}  // namespace
