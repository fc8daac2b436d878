// The chart as a document and its file: a photo's chart as a document, the chart file written
// and read back, files of other programs, files that must be refused, and the JPEG of a chart
// with bare cells.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "chart/document.hpp"
#include "chart_meaning.hpp"
#include "core/chart_options.hpp"
#include "export/document_json.hpp"
#include "export/export.hpp"
#include "export/oxs.hpp"
#include "export/text_chart.hpp"
#include "other_programs_charts.hpp"
#include "pictures.hpp"

namespace {

using backend::ChartDocument;
using backend::noStitch;

// A small chart with what a file must carry: two makers, bare cells, texts that need escaping.
ChartDocument sampleChart() {
    ChartDocument chart;
    chart.Width = 4;
    chart.Height = 3;
    chart.Palette = {{{"DMC", "310", "Black", 0, 0, 0}, std::nullopt},
                     {{"DMC", "BLANC", "White", 252, 251, 248}, std::nullopt},
                     {{"Anchor", "403", "Black & \"Jet\" <dark>", 10, 11, 12}, std::nullopt}};
    // Cells run row by row, index y * Width + x, so the two bare ones are x 3, y 0 and x 2, y 1.
    // All three palette entries are used, which lets the sample stand as its own expected result
    // when unused entries are dropped.
    chart.Cells = {0, 1, 2, noStitch, 1, 1, noStitch, 0, 2, 2, 2, 2};
    chart.Title = "Rosa\tde <Maio> & \"Junho\"";
    chart.Designer = "Ana Lúcia";
    chart.Copyright = "© 2026\nall rights";
    // The photo's full path is kept in memory; the file test below expects only its last part
    // after a save and a read.
    chart.Origin = {"/home/ana/fotos/rosa.png",
                    4,
                    24,
                    {backend::ThreadRange::Full, backend::Matching::Perceptual, true}};
    return chart;
}

// Entries left without stitches by edits go; the rest keep their order, and every cell its
// thread.
TEST(ChartDocument, WithoutUnusedEntriesKeepsEveryStitchsThread) {
    const ChartDocument sample = sampleChart();
    // The sample with unused entries before, between and after its own: a thread and a blend.
    ChartDocument padded = sample;
    const backend::PaletteEntry unused{{"DMC", "321", "Red", 199, 43, 59}, std::nullopt};
    const backend::PaletteEntry unusedBlend{
        {"DMC", "310", "Black", 0, 0, 0}, backend::Thread{"DMC", "413", "Pewter Gray", 86, 86, 86}};
    // The sample's entries 0, 1 and 2 now sit at 1, 3 and 4. The unused blend shares its first
    // thread, DMC 310, with a used entry, so an entry has to be judged by the cells that point at
    // it and not by its thread's code.
    padded.Palette = {unused, sample.Palette[0], unusedBlend, sample.Palette[1], sample.Palette[2],
                      unused};
    const std::int32_t moved[] = {1, 3, 4};
    // The bare value has to be tested first, since it is no index into the table: the document's
    // JSON shows it as -1. A cell that held 2 becomes 4.
    for (auto& cell : padded.Cells)
        cell = cell == noStitch ? noStitch : moved[cell];
    ChartDocument bare = sample;
    bare.Cells.assign(bare.Cells.size(), noStitch);
    ChartDocument bareExpected = bare;
    // With no stitch left no entry is in use, so the expected palette is empty while size, texts
    // and origin stay.
    bareExpected.Palette.clear();
    const struct {
        const char* Name;
        ChartDocument Given, Expected;
    } rows[] = {
        {"every entry used", sample, sample},
        {"unused entries around and between", padded, sample},
        {"no stitch at all", bare, bareExpected},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(backend::withoutUnusedEntries(row.Given), row.Expected) << row.Name;
        // A checked chart stays checked without them, and is the same chart.
        const auto checked = backend::checkedChart(row.Given);
        // An assertion that ends the test is needed here, because the next step dereferences the
        // result.
        ASSERT_TRUE(checked) << row.Name;
        const backend::CheckedChart kept = backend::withoutUnusedEntries(*checked);
        EXPECT_EQ(*kept, row.Expected) << row.Name;
        // The pruned chart is checked once more from scratch, so the checked type it carries is
        // not taken at its word.
        EXPECT_TRUE(backend::checkChartFile(*kept)) << row.Name;
    }
}

// Only a check makes a checked chart: its refusals are checkChartFile's, and the page's document
// read with the proof is the document read without it.
TEST(ChartDocument, ACheckedChartIsMadeOnlyByItsCheck) {
    ChartDocument wide = sampleChart();
    wide.Width = 1001;
    wide.Height = 1;
    // The cell count follows the new size, 1001 * 1, so the width, one over the limit of 1000, is
    // what there is to refuse.
    wide.Cells.assign(1001, 0);
    ChartDocument outside = sampleChart();
    // The line ends at x 4.5 on a chart 4 cells wide, half a cell past the right edge.
    outside.Lines.push_back({{0, 0}, {4.5, 1}});
    for (const ChartDocument& refused : {wide, outside, ChartDocument{}}) {
        const auto checked = backend::checkedChart(refused);
        ASSERT_FALSE(checked);
        // Comparing the messages ties both entry points to the same rules without repeating the
        // wording here; a default chart, which is empty, is the third refusal.
        EXPECT_EQ(checked.error().Message, backend::checkChartFile(refused).error().Message);
    }
    const auto page = nlohmann::json::parse(backend::DocumentJSON(sampleChart()));
    const auto read = backend::ReadCheckedDocumentJSON(page);
    ASSERT_TRUE(read);
    // The first star opens the result and the second the checked chart inside it, leaving a plain
    // document to compare.
    EXPECT_EQ(**read, *backend::ReadDocumentJSON(page));
    EXPECT_EQ(backend::ReadCheckedDocumentJSON(nlohmann::json::object()).error().Message,
              backend::ReadDocumentJSON(nlohmann::json::object()).error().Message);
}

TEST(ChartFile, WrittenAndReadBackIsTheSameChart) {
    testpics::TempDir dir;
    const ChartDocument chart = sampleChart();
    const std::string path = dir.file("rosa.oxs");
    // The symbols go by palette position, one for each of the three entries.
    ASSERT_TRUE(backend::SaveOXS(path, chart, std::vector<std::string>{"/", "+", "x"}));
    const auto read = backend::ReadOXS(path);
    ASSERT_TRUE(read) << read.error().Message;
    ChartDocument expected = chart;
    // The origin comparisons below would fail without this, as the written file drops the folders.
    expected.Origin.Photo = "rosa.png";  // only the file name leaves the stitcher's disk
    EXPECT_EQ(testpics::meaningOf(read->Palette), testpics::meaningOf(expected.Palette));
    EXPECT_EQ(read->Cells, expected.Cells);
    EXPECT_EQ(read->Title, expected.Title);
    EXPECT_EQ(read->Designer, expected.Designer);
    EXPECT_EQ(read->Copyright, expected.Copyright);
    EXPECT_EQ(read->Origin, expected.Origin);
    EXPECT_EQ(testpics::meaningOf(*read), testpics::meaningOf(expected));

    // Written again, the file is the same, byte for byte.
    EXPECT_EQ(backend::OXSText(*read, std::vector<std::string>{"/", "+", "x"}),
              backend::OXSText(expected, std::vector<std::string>{"/", "+", "x"}));

    // Other readers see the thread codes with their maker and the symbols the pattern gives.
    const std::string text = backend::OXSText(chart, std::vector<std::string>{"/", "+", "x"});
    // Maker and code are joined in one attribute, and the colour is written as six digits without
    // a #.
    EXPECT_NE(text.find(R"(number="DMC 310" name="Black" color="000000")"), std::string::npos);
    EXPECT_NE(text.find(R"(number="Anchor 403")"), std::string::npos);
    EXPECT_NE(text.find(R"(strands="2" symbol="+")"), std::string::npos);
    // File indices are one higher than palette positions, since entry 0 of the file's palette is
    // the cloth: the cell at x 1, y 0 holds 1 and is written as 2.
    EXPECT_NE(text.find(R"(<stitch x="1" y="0" palindex="2"/>)"), std::string::npos);
    EXPECT_EQ(text.find(R"(<stitch x="3" y="0")"), std::string::npos);  // bare: not written
    // Sections with nothing in them are still written, as an opening and a closing tag.
    for (const char* empty : {"<partstitches></partstitches>", "<backstitches></backstitches>",
                              "<commentboxes></commentboxes>"}) {
        EXPECT_NE(text.find(empty), std::string::npos) << empty;
    }
}

TEST(ChartFile, APhotosChartNamesTheThreadOfTheJSONChartAtEveryStitch) {
    testpics::TempDir dir;
    const std::string photo = testpics::writeAsymmetricPNG(dir.file("photo.png"), 60, 40);
    // Two settings are tried, the defaults and the full range with perceptual matching and
    // cleanup, so the agreement does not rest on one way of choosing threads.
    for (const backend::ChartOptions options :
         {backend::ChartOptions{},
          backend::ChartOptions{backend::ThreadRange::Full, backend::Matching::Perceptual, true}}) {
        // The same photo, width and colour limit go through both routes: one gives rows of colour
        // texts, the other a palette with cell indices. The loops below compare them after the
        // document has also been through a file.
        const auto chart = backend::ProcessImageWith(photo, 30, 12, options);
        const auto document = backend::MakeChart(photo, 30, 12, options);
        ASSERT_TRUE(chart && document);
        EXPECT_EQ(document->Title, "photo.png");
        // In memory the origin keeps the whole path, while the title is only the file name.
        EXPECT_EQ(document->Origin, (backend::ChartOrigin{photo, 30, 12, options}));

        const std::string path = dir.file("photo.oxs");
        ASSERT_TRUE(backend::SaveOXS(path, *document, {}));
        const auto read = backend::ReadOXS(path);
        ASSERT_TRUE(read) << read.error().Message;
        // Both sizes must agree before the loops, which use the JSON chart's width to find a cell
        // in the file's flat list.
        ASSERT_EQ(read->Width, chart->Width);
        ASSERT_EQ(read->Height, chart->Height);
        for (std::int64_t y = 0; y < chart->Height; ++y) {
            for (std::int64_t x = 0; x < chart->Width; ++x) {
                const auto index = read->Cells[static_cast<std::size_t>(y * chart->Width + x)];
                // A photo's chart has no bare cells, and the check also keeps the bare value from
                // being used as a palette index on the next line.
                ASSERT_NE(index, noStitch);
                const auto& floss = read->Palette[static_cast<std::size_t>(index)].Floss;
                // The thread's three numbers are turned back into text for the comparison, so a
                // changed colour in the file would show at the first stitch that uses it.
                EXPECT_EQ(backend::hexText(floss.R, floss.G, floss.B),
                          chart->Pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
                EXPECT_EQ(floss.Brand, "DMC");
            }
        }
        // The older chart form of the document is the photo's chart itself.
        const auto image = backend::imageOf(*document);
        EXPECT_EQ(image.Pixels, chart->Pixels);
        EXPECT_EQ(image.DMCList, chart->DMCList);
    }
}

TEST(ChartFile, OtherProgramsFilesOpenAndKeepWhatIsNotDrawn) {
    const auto read = backend::ParseOXS(testpics::charts::paddedFile);
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_EQ(read->Width, 3);
    EXPECT_EQ(read->Height, 2);
    EXPECT_EQ(read->Title, "Owl");
    EXPECT_EQ(read->Designer, "Bea");
    EXPECT_TRUE(read->Origin.Photo.empty());
    ASSERT_EQ(read->Palette.size(), 3u);
    EXPECT_EQ(read->Palette[0].Floss, (backend::Thread{"DMC", "310", "Black", 0, 0, 0}));
    EXPECT_EQ(read->Palette[1].Floss, (backend::Thread{"Anchor", "403", "Black", 30, 30, 30}));
    EXPECT_EQ(read->Palette[2].Floss, (backend::Thread{"DMC", "BLANC", "White", 255, 255, 255}));
    // Two rows of three: x 0 and x 1 of the top row hold entries 0 and 2, and the last cell of the
    // bottom row holds entry 1. The rest is bare.
    EXPECT_EQ(read->Cells, (std::vector<std::int32_t>{0, 2, noStitch, noStitch, noStitch, 1}));

    // The stitches it draws are the chart's; the backstitch off the chart and the comment boxes
    // are kept as they are, and so is the format section.
    EXPECT_EQ(read->Parts.size(), 1u);
    EXPECT_EQ(read->Lines.size(), 1u);
    EXPECT_EQ(read->Points.size(), 1u);
    // The loop below reads three sections by position, so the count has to be settled first.
    ASSERT_EQ(read->Kept.size(), 3u);
    const std::pair<const char*, std::int64_t> counts[] = {
        {"backstitches", 1}, {"commentboxes", 2}, {"format", 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read->Kept[i].Name, counts[i].first);
        EXPECT_EQ(read->Kept[i].Count, counts[i].second);
    }

    // Written back, every element it did not draw is there, attribute for attribute.
    const std::string written = backend::OXSText(*read, {});
    // The second backstitch ends at x 4 on a chart 3 cells wide, so it is the one held back from
    // Lines; both must appear in the output. The comment boxes show that nested elements, a
    // namespace prefix with its declaration, and escaped characters survive too.
    for (
        const char* kept :
        {R"(<partstitch x="1" y="1" palindex1="1" palindex2="0" direction="3"/>)",
         R"(<backstitch x1="0" y1="0" x2="2" y2="2" palindex="1" objecttype="backstitch" sequence="0"/>)",
         R"(<backstitch x1="2" y1="2" x2="4" y2="0" palindex="2" objecttype="backstitch" sequence="1"/>)",
         R"(<object x1="3" y1="1" palindex="3" objecttype="knot"/>)",
         R"(<commentbox x="0" y="0" width="4" height="2" text="eyes &amp; beak"><line>two &lt;strands></line></commentbox>)",
         R"(<commentbox xmlns:ed="urn:editor" x="1" y="1" ed:colour="red">a &lt; b</commentbox>)",
         R"(number="Anchor 403" name="Black" color="#1E1E1E")"}) {
        EXPECT_NE(written.find(kept), std::string::npos) << kept;
    }
    // Reading the written text again shows that nothing moves between drawn and kept parts on a
    // second pass, which a search for single elements could not tell.
    const auto again = backend::ParseOXS(written);
    ASSERT_TRUE(again) << again.error().Message;
    EXPECT_EQ(again->Palette, read->Palette);
    EXPECT_EQ(again->Cells, read->Cells);
    EXPECT_EQ(again->Parts, read->Parts);
    EXPECT_EQ(again->Lines, read->Lines);
    EXPECT_EQ(again->Points, read->Points);
    EXPECT_EQ(again->Kept, read->Kept);
    for (const auto& section : read->Kept) {
        EXPECT_TRUE(backend::checkKeptSection(section)) << section.Name;
    }
}

// The head of a file with a 3 x 2 chart and one thread, for bad files to go on from.
std::string fileWith(const std::string& stitches, const std::string& size = "3\" chartheight=\"2") {
    return "<?xml version=\"1.0\"?>\n<chart>\n<properties chartwidth=\"" + size +
           "\"/>\n<palette>\n<palette_item number=\"cloth\" color=\"ffffff\"/>\n"
           "<palette_item number=\"DMC 310\" color=\"000000\"/>\n</palette>\n<fullstitches>\n" +
           stitches + "</fullstitches>\n</chart>\n";
}

TEST(ChartFile, BadFilesAreRefusedWithWhatAndWhere) {
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE chart [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<chart><properties charttitle=\"&b;\"/></chart>",
         "chart: line 2: <!DOCTYPE>: a chart file may not have a DTD"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE chart [<!ENTITY secret SYSTEM "
         "\"file:///etc/passwd\">]>\n<chart>&secret;</chart>",
         "chart: line 2: <!DOCTYPE>: a chart file may not have a DTD"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE chart SYSTEM \"http://example.com/oxs.dtd\">\n"
         "<chart/>",
         "chart: line 2: <!DOCTYPE>: a chart file may not have a DTD"},
        {"<chart>\n<properties charttitle=\"&secret;\"/>\n</chart>",
         "chart: line 2: not well-formed XML: Entity 'secret' not defined"},
        {"<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"/>\n</palette>\n</chart>",
         "chart: line 3: not well-formed XML: Opening and ending tag mismatch: chart line 1 and "
         "palette"},
        {"GIF89a\x01\x00\x01\x00", "chart: the file is not XML"},
        {"<pattern><properties/></pattern>",
         "chart: line 1: <pattern>: a chart file's root is <chart>"},
        {fileWith("<stitch x=\"1\" y=\"1\" palindex=\"2\"/>\n"),
         "chart: line 9: <stitch>: palindex must be a whole number from 0 to 1, not \"2\""},
        {fileWith("<stitch x=\"3\" y=\"1\" palindex=\"1\"/>\n"),
         "chart: line 9: <stitch>: x must be a whole number from 0 to 2, not \"3\""},
        {fileWith("<stitch x=\"0\" y=\"-1\" palindex=\"1\"/>\n"),
         "chart: line 9: <stitch>: y must be a whole number from 0 to 1, not \"-1\""},
        {fileWith("<stitch x=\"1\" y=\"1\" palindex=\"1\"/>\n<stitch x=\"1\" y=\"1\" "
                  "palindex=\"1\"/>\n"),
         "chart: line 10: <stitch>: a second stitch at x 1, y 1"},
        {fileWith("", "1001\" chartheight=\"2"),
         "chart: line 3: <properties>: chartwidth must be a whole number from 1 to 1000, not "
         "\"1001\""},
        {fileWith("", "3\" chartheight=\"lots"),
         "chart: line 3: <properties>: chartheight must be a whole number from 1 to 1000, not "
         "\"lots\""},
        {"<chart>\n<properties chartwidth=\"2\" chartheight=\"2\"/>\n<palette>\n<palette_item/>\n"
         "<palette_item number=\"DMC 1\" color=\"12345\"/>\n</palette>\n</chart>",
         "chart: line 5: <palette_item>: color must be six hexadecimal digits, not \"12345\""},
        {"<chart>\n<properties chartwidth=\"2\" chartheight=\"2\"/>\n<palette>\n<palette_item/>\n"
         "<palette_item number=\"  \" color=\"123456\"/>\n</palette>\n</chart>",
         "chart: line 5: <palette_item>: it has no thread number"},
        {"<chart>\n<fullstitches/>\n</chart>",
         "chart: line 2: <fullstitches>: it comes before <properties>"},
        {"<chart>\n<properties charttitle=\"Ma\xe7\xe3\"/>\n</chart>",
         "chart: line 2: the text is not UTF-8"},
        {"<chart>\n<properties chartwidth=\"1\" chartheight=\"1\"/>\n<backstitches>\n"
         "<backstitch ed:x=\"1\"/>\n</backstitches>\n</chart>",
         "chart: line 4: not well-formed XML: Namespace prefix ed for x on backstitch is not "
         "defined"},
        {"<chart/>", "chart: the file has no <properties>"},
        {"", "chart: the file is empty"},
    };
    for (const auto& [file, message] : cases) {
        const auto read = backend::ParseOXS(file);
        // A file that was read by mistake has no error to look at, so the test must stop here
        // before the message is compared.
        ASSERT_FALSE(read) << message;
        EXPECT_EQ(read.error().Message, message);
    }

    // Cut anywhere inside the root, a file is one that ends too soon.
    const std::string whole = fileWith("<stitch x=\"0\" y=\"0\" palindex=\"1\"/>\n");
    // The first cut falls right after the 7 characters of the root's opening tag. The closing tag
    // and its newline take 9, so the bound keeps every cut short of that tag. Steps of 7 land
    // inside tags, names and attribute values as well as between elements.
    for (std::size_t length = whole.find("<chart>") + 7; length + 9 < whole.size(); length += 7) {
        const std::string cut = whole.substr(0, length);
        const auto read = backend::ParseOXS(cut);
        ASSERT_FALSE(read) << cut;
        EXPECT_TRUE(read.error().Message.starts_with("chart: line ")) << cut;
        EXPECT_TRUE(read.error().Message.ends_with(": the file ends before <chart> is closed"))
            << cut << "\n"
            << read.error().Message;
    }

    std::string palette = "<chart>\n<properties chartwidth=\"2\" chartheight=\"2\"/>\n<palette>\n";
    for (int i = 0; i <= 1001; ++i) {
        palette += "<palette_item number=\"X " + std::to_string(i) + "\" color=\"000000\"/>\n";
    }
    EXPECT_EQ(backend::ParseOXS(palette + "</palette>\n</chart>").error().Message,
              "chart: line 1005: <palette_item>: a palette has at most 1000 threads");

    // One byte over the limit, and all spaces: the answer names the size and not the missing XML,
    // so the size has to be checked before the content.
    std::string huge(backend::maxChartFileBytes + 1, ' ');
    EXPECT_EQ(backend::ParseOXS(huge).error().Message, "chart: the file is larger than 64 MB");
}

TEST(ChartFile, AFailedSaveLeavesTheOldFileAndMissingFilesSaySo) {
    testpics::TempDir dir;
    const std::string path = dir.file("old.oxs");
    testpics::writeFile(path, {'o', 'l', 'd'});
    // A default chart has no size and no cells, so the save is refused, and the three bytes
    // written above must still be there afterwards.
    ChartDocument empty;
    EXPECT_EQ(backend::SaveOXS(path, empty, {}).error().Message, "chart: the chart is empty");
    EXPECT_EQ(testpics::readFile(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // The folder "none" does not exist; the save reports that and does not create it.
    EXPECT_EQ(backend::SaveOXS(dir.file("none/x.oxs"), sampleChart(), {}).error().Message,
              "open " + dir.file("none/x.oxs") + ": No such file or directory");
    EXPECT_EQ(backend::ReadOXS(dir.file("gone.oxs")).error().Message,
              "open " + dir.file("gone.oxs") + ": No such file or directory");
    // Here the path exists but is a folder. Only the failure is required, not a particular
    // message.
    std::filesystem::create_directory(dir.file("folder.oxs"));
    EXPECT_FALSE(backend::ReadOXS(dir.file("folder.oxs")));
}

TEST(ChartDocumentJPEG, BareCellsAreFabricWhiteAndAPhotosChartIsUnchanged) {
    testpics::TempDir dir;
    ChartDocument chart;
    chart.Width = 2;
    chart.Height = 1;
    chart.Palette = {{{"DMC", "310", "Black", 0, 0, 0}, std::nullopt}};
    chart.Cells = {0, noStitch};
    const std::string path = dir.file("bare.jpg");
    ASSERT_TRUE(backend::SaveChartJPG(path, chart, 20));
    const auto picture = testpics::readJPEG(path);
    ASSERT_EQ(picture.Width, 43u);  // 2 * 21 + 1: the grid goes round the bare square too
    // Gives the first of a pixel's three bytes, red, with green and blue after it; x and y are
    // pixels, not cells.
    const auto at = [&](int x, int y) { return &picture.RGB[3 * (y * picture.Width + x)]; };
    // With cell 20 the stitch covers pixels 1 to 20 and the bare cell 22 to 41, so x 10 and x 32
    // lie well inside them. The limits leave some room because JPEG does not keep colours exactly.
    EXPECT_LT(at(10, 10)[0], 20);   // the stitch
    EXPECT_GT(at(32, 10)[0], 235);  // the fabric
    EXPECT_GT(at(32, 10)[2], 235);
    // The closing line is the single pixel column 42, drawn in grey 180, so it must come out
    // clearly darker than the white beside it.
    EXPECT_LT(at(42, 10)[0], 215);  // the grid's closing line is still drawn

    const std::string photo = testpics::writeAsymmetricPNG(dir.file("photo.png"), 50, 30);
    const backend::ChartOptions full{backend::ThreadRange::Full, backend::Matching::Perceptual,
                                     false};
    for (const auto& options : {backend::ChartOptions{}, full}) {
        const auto image = backend::ProcessImageWith(photo, 25, 8, options);
        const auto document = backend::MakeChart(photo, 25, 8, options);
        ASSERT_TRUE(backend::SaveToJPG(dir.file("a.jpg"), *image, 7));
        ASSERT_TRUE(backend::SaveChartJPG(dir.file("b.jpg"), *document, 7));
        // Equal bytes mean equal pixels and equal encoding settings, so a chart saved as a
        // document gives the same picture as the photo's chart saved directly.
        EXPECT_EQ(testpics::readFile(dir.file("a.jpg")), testpics::readFile(dir.file("b.jpg")));
    }
}

TEST(DocumentJSON, CellsAsIndicesAndAChartOfAPhotoTravelsSmall) {
    const std::string json = backend::DocumentJSON(sampleChart());
    // The whole text is compared, so the order of the keys counts as well as the values. Bare
    // cells appear as -1, and Hex repeats R, G and B: 252, 251, 248 gives #fcfbf8. The photo's
    // path is whole here, unlike in the chart file.
    EXPECT_EQ(
        json,
        R"({"Width":4,"Height":3,"Title":"Rosa\tde <Maio> & \"Junho\"","Designer":"Ana Lúcia",)"
        R"("Copyright":"© 2026\nall rights","Origin":{"Photo":"/home/ana/fotos/rosa.png",)"
        R"("Width":4,"ColorLimit":24,"Options":{"threads":"full","match":"perceptual",)"
        R"("cleanup":true}},"Palette":[{"ID":"310","Name":"Black","Hex":"#000000","R":0,)"
        R"("G":0,"B":0,"Brand":"DMC"},{"ID":"BLANC","Name":"White","Hex":"#fcfbf8","R":252,)"
        R"("G":251,"B":248,"Brand":"DMC"},{"ID":"403","Name":"Black & \"Jet\" <dark>",)"
        R"("Hex":"#0a0b0c","R":10,"G":11,"B":12,"Brand":"Anchor"}],)"
        R"("Cells":[0,1,2,-1,1,1,-1,0,2,2,2,2],"Kept":[]})");

    // With symbols, an entry carries its own, one without a symbol nothing more.
    const std::vector<std::string> symbols = {"+", "", "\u25b2"};
    const std::string shown = backend::DocumentJSON(sampleChart(), symbols);
    EXPECT_NE(shown.find(R"("Brand":"DMC","Symbol":"+"},{"ID":"BLANC")"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(R"("Brand":"DMC"},{"ID":"403")"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"Brand\":\"Anchor\",\"Symbol\":\"\u25b2\"}]"), std::string::npos)
        << shown;
    // The length may grow by the two symbol fields alone, which shows that the empty symbol added
    // nothing and that no other part of the text changed.
    EXPECT_EQ(shown.size(), json.size() + std::string(R"(,"Symbol":"+")").size() +
                                std::string(",\"Symbol\":\"\u25b2\"").size());

    testpics::TempDir dir;
    const std::string photo = testpics::writeAsymmetricPNG(dir.file("photo.png"), 400, 600);
    const auto document = backend::MakeChart(
        photo, 200, 0, {backend::ThreadRange::Full, backend::Matching::Perceptual, false});
    ASSERT_TRUE(document);
    // The height follows the photo's proportions: 200 * 600 / 400 = 300, which makes 60,000 cells.
    EXPECT_EQ(document->Height, 300);
    // That leaves fewer than 7 bytes a cell, palette included. An index of up to three digits and
    // its comma take at most 4, while a colour text for every cell would not fit.
    EXPECT_LT(backend::DocumentJSON(*document).size(), 400'000u);
}

TEST(ChartOptionTable, EveryOptionReadsBackWhatItWrites) {
    for (const auto name : backend::chartOptionNames()) {
        for (const auto value : backend::chartOptionValues(name)) {
            // Fresh options for each value, so a setting left from the previous round cannot make
            // a failed one look right.
            backend::ChartOptions options;
            ASSERT_EQ(backend::setChartOption(options, name, value), backend::OptionReading::Set);
            EXPECT_EQ(backend::chartOptionText(options, name), value);
        }
        backend::ChartOptions options;
        // A bad value must be reported and leave the options as they were, which the comparison
        // with the defaults confirms.
        EXPECT_EQ(backend::setChartOption(options, name, "maybe"),
                  backend::OptionReading::BadValue);
        EXPECT_EQ(options, backend::ChartOptions{});
    }
    backend::ChartOptions options;
    // The value is one that the threads option accepts, so the refusal can only be about the name.
    EXPECT_EQ(backend::setChartOption(options, "colour", "full"),
              backend::OptionReading::UnknownName);
    // The second argument is the mark put around each choice, here a double quote.
    EXPECT_EQ(backend::chartOptionChoices("match", "\""), R"("rgb" or "perceptual")");
}

}  // namespace
