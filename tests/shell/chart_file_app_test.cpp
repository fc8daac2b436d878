// What the App keeps for one run, as the page calls it: the chart file the chart belongs to
// (Save writes it again without a dialog, Save As always asks), the folder every dialog starts
// in, the dialogs' language, and the file the program was started with.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "backend/pictures.hpp"
#include "shell/app_fixture.hpp"
#include "shell/scripted_dialogs.hpp"

namespace {

using nlohmann::json;
using testing_dialogs::ScriptedDialogs;

// The folder that holds `file`, as a dialog is told to start in it.
std::string folderOf(const std::string& file) {
    return std::filesystem::path(file).parent_path().string();
}

class ChartFileApp : public AppWithPhoto {
  protected:
    void speak(const char* lang) {
        ASSERT_TRUE(call("SetEditState", json::array({{{"Unsaved", false}, {"Lang", lang}}})));
    }

    // The chart file at `name`, read back as the page would get it.
    json chartIn(const std::string& name) {
        dialogs->push(dir.file(name));
        return json::parse(call("OpenChart", json::array()).value());
    }

    std::size_t asked() const { return dialogs->log().size(); }
};

TEST_F(ChartFileApp, SaveWritesTheChartsFileAgainWithoutADialogAndSaveAsAlwaysAsks) {
    speak("en");
    json chart = document();
    const std::string first = dir.file("first.oxs");
    const std::string second = dir.file("second.oxs");

    // A photo's chart has no file yet: Save asks, offering the photo's name.
    dialogs->push(first);
    EXPECT_EQ(call("SaveChartFile", json::array({chart, ""})).value(), json(first).dump());
    ASSERT_EQ(asked(), 1u);
    EXPECT_EQ(dialogs->log()[0].options.Title, "Save Chart");
    EXPECT_EQ(dialogs->log()[0].options.DefaultFilename, "garden.oxs");

    // Saved again: the same file, the new chart, no dialog.
    chart["Designer"] = "Ana";
    EXPECT_EQ(call("SaveChartFile", json::array({chart, first})).value(), json(first).dump());
    EXPECT_EQ(asked(), 1u);
    json back = chartIn("first.oxs");
    EXPECT_EQ(back["Designer"], "Ana");
    const std::size_t afterOpen = asked();

    // A path the window did not open or save is never written unasked.
    dialogs->push(std::string());
    EXPECT_EQ(call("SaveChartFile", json::array({chart, dir.file("other.oxs")})).value(), "\"\"");
    EXPECT_EQ(asked(), afterOpen + 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.oxs")));

    // Save As asks even with a file, offering that file in its folder; the new file is then
    // the one Save writes.
    dialogs->push(second);
    EXPECT_EQ(call("SaveChartAs", json::array({chart, first})).value(), json(second).dump());
    const auto saveAs = dialogs->log().back().options;
    EXPECT_EQ(saveAs.Title, "Save Chart As…");
    EXPECT_EQ(saveAs.DefaultFilename, "first.oxs");
    EXPECT_EQ(saveAs.DefaultDirectory, folderOf(dir.file("x")));
    chart["Copyright"] = "© Ana";
    EXPECT_EQ(call("SaveChartFile", json::array({chart, second})).value(), json(second).dump());
    EXPECT_EQ(asked(), afterOpen + 2);
    EXPECT_EQ(chartIn("second.oxs")["Copyright"], "© Ana");
    EXPECT_EQ(chartIn("first.oxs")["Copyright"], "");
}

TEST_F(ChartFileApp, AnOpenedChartFileIsTheOneSaveWrites) {
    const json chart = document();
    dialogs->push(dir.file("rose.oxs"));
    ASSERT_TRUE(call("SaveChart", json::array({chart})));

    dialogs->push(dir.file("rose.oxs"));
    const json opened = json::parse(call("OpenChartFile", json::array()).value());
    EXPECT_EQ(opened["Path"], dir.file("rose.oxs"));
    EXPECT_EQ(opened["Document"]["Width"], 20);
    const std::size_t before = asked();
    json edited = opened["Document"];
    edited["Title"] = "Rosa";
    EXPECT_EQ(call("SaveChartFile", json::array({edited, dir.file("rose.oxs")})).value(),
              json(dir.file("rose.oxs")).dump());
    EXPECT_EQ(asked(), before);
    EXPECT_EQ(chartIn("rose.oxs")["Title"], "Rosa");

    // Cancelled: nothing; a picture taken for a chart says what it is by its code, with the
    // reader's text.
    EXPECT_EQ(call("OpenChartFile", json::array()).value(), "null");
    dialogs->push(photo);
    const auto refused = call("OpenChartFile", json::array()).error();
    EXPECT_EQ(refused.Code, backend::ErrorCode::PictureNotChart);
    EXPECT_TRUE(refused.Message.starts_with("chart: ")) << refused.Message;
    dialogs->push(photo);
    EXPECT_EQ(call("OpenChart", json::array()).error().Message, refused.Message);
    testpics::writeFile(dir.file("bad.oxs"), {'<', 'x', '/', '>'});
    dialogs->push(dir.file("bad.oxs"));
    const auto notChart = call("OpenChartFile", json::array()).error();
    EXPECT_EQ(notChart.Message, "chart: line 1: <x>: a chart file's root is <chart>");
    EXPECT_EQ(notChart.Code, backend::ErrorCode::NotAChart);
}

// The first line of the PDF's text: its cover's title.
std::string patternTitleIn(const std::string& pdf) {
    const std::string command = "pdftotext -l 1 '" + pdf + "' - 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return {};
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    pclose(out);
    std::string title = read ? line : "";
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
        title.pop_back();
    return title;
}

TEST_F(ChartFileApp, AnUntitledChartFilesPatternIsTitledWithTheFilesName) {
    speak("en");
    json chart = document();
    chart["Title"] = "";
    chart["Origin"] = nullptr;  // drawn, not made from a photo
    dialogs->push(dir.file("rose garden.oxs"));
    ASSERT_TRUE(call("SaveChart", json::array({chart})));
    dialogs->push(dir.file("rose garden.oxs"));
    const json opened = json::parse(call("OpenChartFile", json::array()).value());
    ASSERT_EQ(opened["Document"]["Title"], "");

    dialogs->push(dir.file("printed.pdf"));
    ASSERT_TRUE(call("SaveChartPattern", json::array({opened["Document"], "a4", "color", "en"})));
    EXPECT_EQ(dialogs->log().back().options.DefaultFilename, "rose garden.pdf");
    EXPECT_EQ(patternTitleIn(dir.file("printed.pdf")), "rose garden.oxs");
}

TEST_F(ChartFileApp, EveryDialogStartsInTheLastFolderChosenAndSpeaksThePagesLanguage) {
    std::filesystem::create_directory(dir.file("photos"));
    std::filesystem::create_directory(dir.file("charts"));
    const std::string inPhotos = dir.file("photos/cat.png");
    const std::string inCharts = dir.file("charts/cat.oxs");
    const json chart = document();

    speak("pt");
    dialogs->push(inPhotos);
    ASSERT_TRUE(call("PickFile", json::array()));
    dialogs->push(inCharts);
    ASSERT_TRUE(call("SaveChart", json::array({chart})));
    ASSERT_TRUE(call("OpenChart", json::array()));  // cancelled
    speak("en");
    ASSERT_TRUE(call("OpenChart", json::array()));
    ASSERT_TRUE(call("SaveChartImage", json::array({chart, 4})));
    ASSERT_TRUE(call("SaveChartPattern", json::array({chart, "a4", "color", "pt"})));
    ASSERT_TRUE(call("PickFile", json::array()));

    struct expected {
        std::string folder, language, title, filter, name;
    };
    // The photo's and the JPEG's dialogs keep their words; the others speak the page's language
    // (the PDF's, the pattern's); every dialog's own buttons speak the page's.
    const expected rows[] = {
        {"", "pt", "Selecione uma imagem", "Imagens (*.png;*.jpg;*.jpeg)", ""},
        {folderOf(inPhotos), "pt", "Salvar Gráfico", "Gráficos OXS (*.oxs)", "garden.oxs"},
        {folderOf(inCharts), "pt", "Abrir Gráfico", "Gráficos OXS (*.oxs)", ""},
        {folderOf(inCharts), "en", "Open Chart", "OXS charts (*.oxs)", ""},
        {folderOf(inCharts), "en", "Salvar Gráfico de Ponto Cruz", "Imagens JPG", "ponto_cruz.jpg"},
        {folderOf(inCharts), "en", "Salvar PDF", "Documentos PDF (*.pdf)", "garden.pdf"},
        {folderOf(inCharts), "en", "Selecione uma imagem", "Imagens (*.png;*.jpg;*.jpeg)", ""},
    };
    const auto log = dialogs->log();
    ASSERT_EQ(log.size(), std::size(rows));
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto& o = log[i].options;
        EXPECT_EQ(o.DefaultDirectory, rows[i].folder) << i;
        EXPECT_EQ(o.Language, rows[i].language) << i;
        EXPECT_EQ(o.Title, rows[i].title) << i;
        ASSERT_EQ(o.Filters.size(), 1u) << i;
        EXPECT_EQ(o.Filters[0].DisplayName, rows[i].filter) << i;
        EXPECT_EQ(o.DefaultFilename, rows[i].name) << i;
    }

    // A chart without a title or a photo offers its own file's name for the PDF; nothing left
    // of a name offers the language's own.
    json untitled = chart;
    untitled["Title"] = "";
    untitled["Origin"] = nullptr;
    dialogs->push(dir.file("charts/Rosa.oxs"));
    ASSERT_TRUE(call("SaveChart", json::array({untitled})));
    EXPECT_EQ(dialogs->log().back().options.DefaultFilename, "cross_stitch.oxs");
    ASSERT_TRUE(call("SaveChartPattern", json::array({untitled, "a4", "color", "en"})));
    EXPECT_EQ(dialogs->log().back().options.DefaultFilename, "Rosa.pdf");
    EXPECT_EQ(dialogs->log().back().options.Title, "Save PDF");
}

TEST(StartFile, TheCommandLinesFileOpensOnceAsAPhotoOrAChart) {
    testpics::TempDir dir;
    const std::string photo = testpics::writeAsymmetricPNG(dir.file("cat.png"), 20, 10);
    auto dialogs = std::make_shared<ScriptedDialogs>();

    auto startWith = [&](const std::string& file, auto check) {
        App app;
        app.startup(dialogs);
        if (!file.empty())
            app.openAtStart(file);
        std::vector<shell::BoundObject> objects{app.binding()};
        auto call = [&](const char* method, const json& arguments) {
            return shell::callBound(objects, "App", method, arguments);
        };
        check(call);
        EXPECT_EQ(call("StartFile", json::array()).value(), "null") << "answered once";
    };

    startWith("", [](auto call) { EXPECT_EQ(call("StartFile", json::array()).value(), "null"); });
    startWith(photo, [&](auto call) {
        EXPECT_EQ(json::parse(call("StartFile", json::array()).value()), json({{"Photo", photo}}));
        // Its folder is where the first dialog starts.
        ASSERT_TRUE(call("PickFile", json::array()));
        EXPECT_EQ(dialogs->log().back().options.DefaultDirectory, folderOf(dir.file("x")));
    });

    // A chart file: read, and the file Save writes without a dialog.
    std::string chartFile = dir.file("cat.oxs");
    startWith("", [&](auto call) {
        auto chart = call("ProcessChart", json::array({photo, 10, 4, json::object()})).value();
        dialogs->push(chartFile);
        ASSERT_TRUE(call("SaveChart", json::array({json::parse(chart)})));
    });
    startWith(chartFile, [&](auto call) {
        const json start = json::parse(call("StartFile", json::array()).value());
        EXPECT_EQ(start["Chart"]["Path"], chartFile);
        EXPECT_EQ(start["Chart"]["Document"]["Width"], 10);
        const std::size_t before = dialogs->log().size();
        EXPECT_EQ(
            call("SaveChartFile", json::array({start["Chart"]["Document"], chartFile})).value(),
            json(chartFile).dump());
        EXPECT_EQ(dialogs->log().size(), before);
    });

    // A relative name is the working folder's; a chart that cannot be read says why.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(folderOf(dir.file("x")));
    startWith("missing.oxs", [&](auto call) {
        EXPECT_EQ(call("StartFile", json::array()).error().Message,
                  "open " + dir.file("missing.oxs") + ": No such file or directory");
    });
    startWith("cat.png", [&](auto call) {
        EXPECT_EQ(json::parse(call("StartFile", json::array()).value()), json({{"Photo", photo}}));
    });
    std::filesystem::current_path(here);
}

}  // namespace
