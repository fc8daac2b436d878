// The pattern of a chart document: one key row per palette entry, other makers' threads, blends
// and the threads to buy, read back from the written PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <regex>
#include <set>
#include <sstream>

#include "chart/document.hpp"
#include "colour/blend.hpp"
#include "core/chart_limits.hpp"
#include "export/oxs.hpp"
#include "pattern/key.hpp"
#include "pattern/pattern.hpp"
#include "pictures.hpp"
#include "readback.hpp"
#include "words.hpp"  // the pattern's own texts, which a test reads to check none is cut

namespace {

const backend::Thread black{"DMC", "310", "Black", 0, 0, 0};
const backend::Thread grey{"DMC", "413", "Pewter Gray", 86, 86, 86};
const backend::Thread red{"DMC", "321", "Red", 199, 43, 59};
// Shares its name with DMC 310 but not its maker, number or colour, so a row found by name alone
// would not tell the two apart.
const backend::Thread anchorBlack{"Anchor", "403", "Black", 30, 30, 30};

// Cells run row by row, each a palette index or noStitch. Nothing is checked here, so the refusal
// test can build charts whose cells do not fit their size or palette.
backend::ChartDocument documentOf(std::int64_t width, std::int64_t height,
                                  std::vector<backend::PaletteEntry> palette,
                                  std::vector<std::int32_t> cells) {
    backend::ChartDocument document;
    document.Width = width;
    document.Height = height;
    document.Palette = std::move(palette);
    document.Cells = std::move(cells);
    document.Title = "Hand chart";
    return document;
}

std::string saved(const testpics::TempDir& dir, const backend::ChartDocument& document,
                  pattern::Language language, const std::string& name) {
    pattern::PatternOptions options;
    options.Title = document.Title;
    options.Lang = language;
    const std::string path = dir.file(name);
    const auto written = pattern::SaveDocumentPattern(path, document, options);
    // An EXPECT, because ASSERT needs a function that returns nothing. After a failure the path
    // still comes back, and the reading that follows has to cope with it.
    EXPECT_TRUE(written) << (written ? "" : written.error().Message);
    return path;
}

// -f and -l with the same number give that page alone, and the last "-" sends the text to standard
// output. -layout keeps a table row on one line, which the row patterns below depend on.
std::string layoutText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return readback::run("pdftotext -layout -f " + n + " -l " + n + " " + readback::quoted(pdf) +
                         " -");
}

// Every match of `pattern` in `text`, line by line: the captured groups of each.
std::vector<std::vector<std::string>> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::vector<std::string>> found;
    const std::regex line(pattern);
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        // Takes the first match of a line only, anywhere in it, so patterns meant for a whole row
        // carry their own ^ and $.
        if (std::regex_search(l, m, line)) {
            std::vector<std::string> groups;
            // Group 0 is the whole match and is left out. A pattern without groups still adds an
            // empty entry, so the result's size counts the matching lines.
            for (std::size_t i = 1; i < m.size(); ++i)
                groups.push_back(m[i]);
            found.push_back(groups);
        }
    }
    return found;
}

// Two entries of one thread and one colour, another maker's thread, and an entry nothing uses.
TEST(DocumentPattern, EveryEntryItsRowAndAnotherMakerItsName) {
    // Entries 0, 1 and 2 have three stitches each and entry 3 has two; one cell is bare and entry
    // 4 is never used.
    const auto document =
        documentOf(6, 2, {{black, {}}, {black, {}}, {anchorBlack, {}}, {red, {}}, {grey, {}}},
                   {0, 0, 1, 1, 2, 2, 3, 3, backend::noStitch, 2, 0, 1});
    const pattern::Key key = pattern::buildKey(document);
    ASSERT_EQ(key.Threads.size(), 4u);
    // EntryRows goes from palette entry to key row; an entry without stitches has no row and holds
    // bareCell instead.
    EXPECT_EQ(key.EntryRows[4], pattern::bareCell);
    EXPECT_NE(key.Threads[key.EntryRows[0]].Symbol, key.Threads[key.EntryRows[1]].Symbol);
    // DMC by number, then other makers; each thread bought once, both 310 rows counted in it.
    const std::vector<std::string> codes = {key.Threads[0].Code, key.Threads[1].Code,
                                            key.Threads[2].Code, key.Threads[3].Code};
    EXPECT_EQ(codes, (std::vector<std::string>{"310", "310", "321", "403"}));
    EXPECT_EQ(key.Threads[3].Brand, "Anchor");
    ASSERT_EQ(key.Purchases.size(), 3u);
    EXPECT_EQ(key.Purchases[0].Thread.Code, "310");
    // Three stitches from each of the two 310 entries.
    EXPECT_EQ(key.Purchases[0].Alone, 6);
    EXPECT_FALSE(key.HasBlends);

    testpics::TempDir dir;
    const std::string pdf = saved(dir, document, pattern::Language::English, "makers.pdf");
    const std::string cover = layoutText(pdf, 1);
    // The groups are the symbol, the stitches and the skeins.
    const auto black310 = matches(cover, R"(^\s*(\S+)\s+DMC\s+310\s+Black\s+(\d+)\s+(\d+)\s*$)");
    ASSERT_EQ(black310.size(), 2u) << cover;
    EXPECT_NE(black310[0][0], black310[1][0]);
    EXPECT_EQ(black310[0][2], "1");
    const auto anchor = matches(cover, R"(^\s*\S+\s+Anchor\s+403\s+Black\s+3\s+1\s*$)");
    EXPECT_EQ(anchor.size(), 1u) << cover;
    // Without blends, neither a blend table nor a list to buy from.
    EXPECT_EQ(cover.find("Blends"), std::string::npos);
    EXPECT_EQ(cover.find("Threads to buy"), std::string::npos);
}

// 1500 stitches of 310 alone and 700 of a blend of 310 and 413: 310 takes 1500 + 700 / 2 = 1850
// stitches' thread, past the 1826 a skein stitches, so 2 skeins; 413 takes 350, 1 skein.
TEST(DocumentPattern, ABlendInTheKeyTheBlendTableAndEachThreadsSkeins) {
    std::vector<std::int32_t> cells(50 * 44, 1);
    std::fill(cells.begin(), cells.begin() + 1500, 0);
    const auto document = documentOf(50, 44, {{black, {}}, {black, grey}}, cells);
    const pattern::Key key = pattern::buildKey(document);
    ASSERT_EQ(key.Threads.size(), 2u);
    EXPECT_TRUE(key.HasBlends);
    const pattern::KeyThread& blend = key.Threads[1];
    ASSERT_EQ(blend.Blend.size(), 2u);
    EXPECT_EQ(blend.Blend[0].Code, "310");
    EXPECT_EQ(blend.Blend[1].Code, "413");
    EXPECT_EQ(blend.Stitches, 700);
    EXPECT_EQ(blend.Skeins, 0);
    const backend::rgb8 mix = backend::blendColor({0, 0, 0}, {86, 86, 86});
    EXPECT_EQ(blend.Hex, backend::hexText(mix.R, mix.G, mix.B));
    EXPECT_EQ(key.Threads[0].Skeins, 2);
    ASSERT_EQ(key.Purchases.size(), 2u);
    const auto bought = [&](std::size_t i) {
        const auto& p = key.Purchases[i];
        return std::vector<std::int64_t>{p.Alone, p.Blended, p.Skeins};
    };
    EXPECT_EQ(bought(0), (std::vector<std::int64_t>{1500, 700, 2}));
    EXPECT_EQ(bought(1), (std::vector<std::int64_t>{0, 700, 1}));

    testpics::TempDir dir;
    struct language {
        pattern::Language Lang;
        const char *Total, *Strands, *Blends, *Buy;  // Strands as a pattern
        const char* ToBuy;  // the cover's count: each thread once, the blend's two included
    } languages[] = {
        {pattern::Language::English, "Total: 2200 stitches, 3 skeins", R"(1 \+ 1 strands)",
         "Blends", "Threads to buy", "50 × 44 stitches · 2 threads to buy ·"},
        {pattern::Language::Portuguese, "Total: 2200 pontos, 3 meadas", R"(1 \+ 1 fios)",
         "Misturas", "Linhas a comprar", "50 × 44 pontos · 2 linhas a comprar ·"},
    };
    for (const auto& l : languages) {
        const std::string pdf = saved(dir, document, l.Lang, "blend.pdf");
        const std::string cover = layoutText(pdf, 1);
        EXPECT_NE(cover.find(l.Total), std::string::npos) << cover;
        EXPECT_NE(cover.find(l.ToBuy), std::string::npos) << cover;
        // The key's row: both codes and names, the strands, the stitches, no skeins of its own.
        const auto row =
            matches(cover, R"(^\s*(\S+)\s+DMC\s+310 \+ 413\s+Black \+ Pewter Gray\s+)" +
                               std::string(l.Strands) + R"(\s+700\s*$)");
        ASSERT_EQ(row.size(), 1u) << cover;
        EXPECT_EQ(row[0][0], blend.Symbol);
        // The blend table under its heading: symbol, first thread, second thread.
        const auto heading = cover.find(std::string("\n") + l.Blends + "\n");
        ASSERT_NE(heading, std::string::npos) << cover;
        const auto table = matches(cover.substr(heading),
                                   R"(^\s*(\S+)\s+DMC 310\s+Black\s+DMC 413\s+Pewter Gray\s*$)");
        ASSERT_EQ(table.size(), 1u) << cover;
        EXPECT_EQ(table[0][0], blend.Symbol);
        // The threads to buy: alone, in blends, skeins.
        const auto buy = cover.substr(cover.find(l.Buy));
        EXPECT_EQ(matches(buy, R"(^\s*DMC\s+310\s+Black\s+1500\s+700\s+2\s*$)").size(), 1u) << buy;
        EXPECT_EQ(matches(buy, R"(^\s*DMC\s+413\s+Pewter Gray\s+0\s+700\s+1\s*$)").size(), 1u)
            << buy;
        // On the chart page every blended square holds the blend's symbol.
        const std::string chart = readback::pageText(pdf, readback::pageCount(pdf));
        std::size_t symbols = 0;
        for (auto at = chart.find(blend.Symbol); at != std::string::npos;
             at = chart.find(blend.Symbol, at + 1))
            ++symbols;
        EXPECT_EQ(symbols, 700u);
    }
}

TEST(DocumentPattern, HalfStitchesShareTheSkeinArithmetic) {
    // No stitches still give one skein. 3652 halves are 1826 whole stitches, the most one skein
    // covers, and 3653 start a second. 7305 fit in two although 2 * 3652 is 7304, so rounding a
    // skein down to whole stitches before multiplying would fail here.
    const std::pair<std::int64_t, std::int64_t> halves[] = {
        {0, 1}, {700, 1}, {3652, 1}, {3653, 2}, {3700, 2}, {7305, 2}, {7307, 3}};
    for (const auto& [count, skeins] : halves)
        EXPECT_EQ(pattern::skeinsForHalves(count), skeins) << count;
    // A whole stitch is two halves, so both functions must agree on either side of a skein's end,
    // as at 1826 and 1827.
    for (const std::int64_t stitches : {1, 1826, 1827, 5000, 123456})
        EXPECT_EQ(pattern::skeinsFor(stitches), pattern::skeinsForHalves(2 * stitches));
}

TEST(DocumentPattern, ADocumentItCannotDrawIsRefusedBeforeAnyFile) {
    const auto with = [](auto change) {
        backend::ChartDocument document = documentOf(2, 1, {{black, {}}}, {0, 0});
        change(document);
        return document;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        backend::ChartDocument Document;
        const char* Message;
    } rows[] = {
        {documentOf(0, 3, {{black, {}}}, {}), "chart: the chart is empty"},
        {documentOf(2, 2, {{black, {}}}, {0, 0, 0}),
         "chart: the chart's cells do not match its size"},
        {documentOf(2, 1, {{black, {}}}, {0, 1}),
         "chart: the stitch at x 1, y 0 names no thread of the palette"},
        {documentOf(2, 1, {{black, {}}}, {0, -2}),
         "chart: the stitch at x 1, y 0 names no thread of the palette"},
        {with([](auto& d) { d.Parts.push_back({.X = 0, .Y = 0, .Entry = 1}); }),
         "chart: a part stitch, line, knot or bead names no thread of the palette"},
        {with([](auto& d) { d.Parts.push_back({.X = 2, .Y = 0}); }),
         "chart: a part stitch, line, knot or bead lies outside the chart"},
        {with([](auto& d) {
             d.Lines.push_back({{0, 0}, {2, 1.5}});
         }),
         "chart: a part stitch, line, knot or bead lies outside the chart"},
        {with([&](auto& d) {
             d.Points.push_back({{nan, 0}});
         }),
         "chart: a part stitch, line, knot or bead lies outside the chart"},
    };
    testpics::TempDir dir;
    for (const auto& row : rows) {
        EXPECT_EQ(backend::checkChartForm(row.Document).error().Message, row.Message);
        const std::string pdf = dir.file("refused.pdf");
        EXPECT_EQ(pattern::SaveDocumentPattern(pdf, row.Document, {}).error().Message, row.Message);
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
    // A chart wider than a chart file may be still prints: the pattern asks only that it be whole.
    backend::ChartDocument wide =
        documentOf(1001, 1, {{black, {}}}, std::vector<std::int32_t>(1001, 0));
    wide.Lines.push_back({{0, 0}, {1001, 1}});
    EXPECT_TRUE(backend::checkChartForm(wide));
    EXPECT_FALSE(backend::checkChart(wide));
}

// Threads a stitcher buys, from a blended chart's document: each thread once, its strands alone
// and in blends together.
std::set<std::string> threadsOf(const backend::ChartDocument& document) {
    std::vector<bool> used(document.Palette.size(), false);
    for (const std::int32_t cell : document.Cells) {
        if (cell >= 0) {
            used[static_cast<std::size_t>(cell)] = true;
        }
    }
    std::set<std::string> threads;
    for (std::size_t i = 0; i < document.Palette.size(); ++i) {
        if (used[i]) {
            const backend::PaletteEntry& entry = document.Palette[i];
            threads.insert(entry.Floss.Code);
            if (entry.Blend) {
                threads.insert(entry.Blend->Code);
            }
        }
    }
    return threads;
}

// A chart made with blends from a photo of soft gradients, at a limit of 6 threads: more entries
// than threads, and the threads to buy in the key, in the PDF and in the chart file read back are
// the chart's distinct threads, each once, within the limit.
TEST(DocumentPattern, ABlendedChartsThreadsToBuyAreEachThreadOnce) {
    testpics::TempDir dir;
    testpics::PngImage png;
    png.Width = 80;
    png.Height = 40;
    for (std::uint32_t y = 0; y < png.Height; ++y) {
        for (std::uint32_t x = 0; x < png.Width; ++x) {
            // Skin shades across, a sky's blues down the right.
            const double u = x / 79.0, v = y / 39.0;
            png.Samples.insert(png.Samples.end(),
                               {static_cast<std::uint16_t>(230 - 90 * u * v),
                                static_cast<std::uint16_t>(190 - 40 * u + 20 * v * u),
                                static_cast<std::uint16_t>(160 - 60 * u + 90 * u * v)});
        }
    }
    const std::string photo = dir.file("gradients.png");
    testpics::writePNG(photo, png);
    const backend::ChartOptions blends{backend::ThreadRange::Full, backend::Matching::Perceptual,
                                       false, true};
    const auto document = backend::MakeChart(photo, 40, 6, blends);
    ASSERT_TRUE(document) << document.error().Message;
    const std::set<std::string> threads = threadsOf(*document);
    ASSERT_LE(threads.size(), 6u);
    ASSERT_GT(document->Palette.size(), threads.size()) << "no blend on the chart";

    const pattern::Key key = pattern::buildKey(*document);
    std::multiset<std::string> bought;
    for (const pattern::KeyPurchase& p : key.Purchases) {
        bought.insert(p.Thread.Code);
    }
    EXPECT_EQ(std::set<std::string>(bought.begin(), bought.end()), threads);
    EXPECT_EQ(bought.size(), threads.size());

    // In the PDF, a thread to buy is a line of its own: maker, code, name, stitches alone, in
    // blends, skeins (a key row starts with its symbol).
    const std::string pdf = saved(dir, *document, pattern::Language::English, "blended.pdf");
    std::multiset<std::string> listed;
    for (int page = 1; page <= readback::pageCount(pdf); ++page) {
        for (const auto& m : matches(layoutText(pdf, page),
                                     R"(^\s*DMC\s+(\S+)\s+.*\S\s+(\d+)\s+(\d+)\s+(\d+)\s*$)")) {
            listed.insert(m[0]);
        }
    }
    EXPECT_EQ(listed, bought);

    // The chart file keeps the blends as blends: read back, the same threads to buy.
    std::vector<std::string> symbols;
    for (std::size_t i = 0; i < document->Palette.size(); ++i) {
        symbols.push_back(std::string(1, static_cast<char>('A' + i % 26)));
    }
    const auto read = backend::ParseOXS(backend::OXSText(*document, symbols));
    ASSERT_TRUE(read) << read.error().Message;
    EXPECT_EQ(threadsOf(*read), threads);
    std::multiset<std::string> boughtAgain;
    for (const pattern::KeyPurchase& p : pattern::buildKey(*read).Purchases) {
        boughtAgain.insert(p.Thread.Code);
    }
    EXPECT_EQ(boughtAgain, bought);
}

}  // namespace

namespace {

// No text of the file is cut, in either language: the notes under the key, long thread and
// blend names, another maker's long name and a long title come whole, over two lines or more
// where one is not enough; no "…" anywhere.
TEST(DocumentPattern, NoTextCutInEitherLanguage) {
    const backend::Thread rose{"DMC", "3716", "Very Light Dusty Rose", 255, 189, 189};
    const backend::Thread avocado{"DMC", "934", "Black Avocado Green Very Dark Shade", 49, 57, 25};
    const backend::Thread longMaker{"Sullivans Six Strand Cotton Embroidery Floss",
                                    "45025",
                                    "Pale Antique Mauve Pink with a Long Name of Its Own",
                                    200,
                                    150,
                                    160};
    auto document = documentOf(8, 2, {{rose, avocado}, {longMaker, {}}, {rose, {}}, {avocado, {}}},
                               {0, 0, 1, 1, 2, 2, 3, 3, 0, 1, 2, 3, 0, 1, 2, 3});
    document.Title =
        "A garden of roses under the evening sky, with the old stone wall and its "
        "ivy, stitched for my grandmother's eightieth birthday";
    document.Designer = "Ana Lima de Albuquerque e Vasconcelos";
    testpics::TempDir dir;
    for (const auto language : {pattern::Language::Portuguese, pattern::Language::English}) {
        pattern::PatternOptions options;
        options.Title = document.Title;
        options.Designer = document.Designer;
        options.Lang = language;
        const std::string pdf = dir.file(std::string(pattern::languageCode(language)) + ".pdf");
        ASSERT_TRUE(pattern::SaveDocumentPattern(pdf, document, options));
        std::string text;
        for (int page = 1; page <= readback::pageCount(pdf); ++page)
            text += readback::pageText(pdf, page) + "\n";
        EXPECT_EQ(text.find("…"), std::string::npos) << text;
        std::set<std::string> inFile;
        std::istringstream all(text);
        for (std::string word; all >> word;)
            inFile.insert(word);
        const pattern::Words& say = pattern::wordsFor(language);
        std::vector<std::string> whole = {std::string(say.SkeinsNote),
                                          document.Title,
                                          document.Designer,
                                          avocado.Name,
                                          longMaker.Brand,
                                          longMaker.Name};
        for (const auto note : say.BlendNotes)
            whole.emplace_back(note);
        for (const auto note : say.Notes)
            whole.emplace_back(note);
        whole.emplace_back(say.CutNote);
        for (const std::string& sentence : whole) {
            std::istringstream words(sentence);
            for (std::string word; words >> word;)
                EXPECT_TRUE(inFile.contains(word)) << pattern::languageCode(language) << ": \""
                                                   << word << "\" of \"" << sentence << "\"";
        }
    }
}

}  // namespace
