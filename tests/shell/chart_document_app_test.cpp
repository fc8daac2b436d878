// The window's document operations as the page calls them: the chart of a photo as a document,
// saved and opened again, its saves the same files as the photo's, and documents the page must
// not be able to save.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "backend/pictures.hpp"
#include "charts/chart_files.hpp"
#include "shell/scripted_dialogs.hpp"

namespace {

using nlohmann::json;
using testing_dialogs::ScriptedDialogs;

class ChartDocumentApp : public ::testing::Test {
  protected:
    void SetUp() override {
        app.startup(dialogs);
        photo = testpics::writeAsymmetricPNG(dir.file("garden.png"), 40, 30);
        objects.push_back(app.binding());
    }

    shell::CallResult call(const char* method, const json& arguments) {
        return shell::callBound(objects, "App", method, arguments);
    }

    // The document of the photo's chart, as the page holds it.
    json document(const json& options = json::object()) {
        return json::parse(call("ProcessChart", json::array({photo, 20, 8, options})).value());
    }

    std::vector<std::uint8_t> bytes(const std::string& name) {
        return testpics::readFile(dir.file(name));
    }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    App app;
    std::vector<shell::BoundObject> objects;
    testpics::TempDir dir;
    std::string photo;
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
    const auto asked = dialogs->log();
    ASSERT_EQ(asked.size(), 8u);
    for (std::size_t i = 0; i < asked.size(); i += 2) {
        EXPECT_EQ(asked[i].options.DefaultFilename, asked[i + 1].options.DefaultFilename);
        EXPECT_EQ(asked[i].options.Title, asked[i + 1].options.Title);
    }
}

TEST_F(ChartDocumentApp, ASavedChartOpensAsTheSameDocument) {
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
        EXPECT_EQ(pruned["Palette"][now], sent["Palette"][was]) << i;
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
             d["Kept"] =
                 json::array({{{"Section", "fullstitches"}, {"Count", 1}, {"XML", "<a/>"}}});
         }),
         "chart: \"fullstitches\" is not a section a chart keeps"},
    };
    for (const auto& [sent, message] : cases) {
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

TEST_F(ChartDocumentApp, ABlendedChartTravelsToThePageAndBack) {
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
