#pragma once
// Every text the pattern prints, in English and Portuguese, and the way each language writes its
// numbers. The PDF says nothing that is not here. Any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/language.hpp"
#include "pattern/paper.hpp"

namespace pattern {

struct Words {
    Language Lang = Language::English;
    // The cover
    std::string_view Picture, PageMap, Planning;
    std::string_view FabricHeader, FinishedHeader, CutHeader, StrandsHeader;
    std::array<std::string_view, 5> Fabrics;  // the fabrics of finishedSizes, in its order
    std::array<std::string_view, 5> Strands;
    std::string_view Inches;
    std::string_view CutNote;
    std::array<std::string_view, 3> Notes;
    std::string_view ScaleCheck;
    std::string_view DesignedBy;  // before the designer's name
    std::string_view Untitled;    // the title of a chart with no title and no source named
    // The key
    std::string_view Key, KeyContinued, KeyContinues;
    std::string_view SymbolHeader, ColourHeader, ThreadHeader, NameHeader, StitchesHeader,
        SkeinsHeader;
    std::string_view Brand;      // before each listed thread's code
    std::string_view StrayName;  // a stitch colour the chart does not list
    std::string_view SkeinsNote;
    // Blends: the strands on a blend's key row, the blend table, the threads to buy and the
    // notes on threading and counting them.
    std::string_view BlendStrands;
    std::string_view Blends, BlendsContinued, FirstThreadHeader, SecondThreadHeader;
    std::string_view Purchases, PurchasesContinued, InBlendsHeader;
    std::array<std::string_view, 2> BlendNotes;
    // Other kinds of stitch: their tables, column heads and the cover's words for them.
    std::string_view Backstitch, BackstitchContinued, LineHeader, LengthHeader;
    std::string_view Knots, KnotsContinued, Beads, BeadsContinued, KnotHeader, BeadHeader,
        CountHeader;
    std::string_view FabricIs;     // before the fabric's name and colour
    std::string_view CountSuffix;  // after the fabric's count
    std::string_view ColourIs;     // before the fabric's colour
    std::string_view HoldsIntro;   // before the list of kinds
    std::string_view And;          // before the list's last kind
    // full crosses, part stitches, backstitch, straight stitches, French knots, beads
    std::array<std::string_view, 6> KindNames;
    std::string_view KindsHow;   // after the list: how each kind is drawn
    std::string_view LinesNote;  // how backstitch and knots count in the skeins
};

// The kinds of stitch a chart holds, for the cover's sentence that names them.
struct Kinds {
    bool Full = false, Parts = false, Backstitch = false, Straight = false, Knots = false,
         Beads = false;
};

// "This chart holds full crosses, backstitch and French knots. ..."; the plain full-cross
// sentence (Notes[0]) when it holds full crosses only.
std::string kindsText(const Words& words, const Kinds& kinds);

const Words& wordsFor(Language language);

// One decimal, with the language's mark whatever the process's locale: the window runs in the
// stitcher's locale, which need not be the pattern's language.
std::string decimal(double value, Language language);

// "200 × 300 stitches · 40 threads · 6 chart pages on A4 · colour and symbols", with the square
// size and the sheet's turn when they are not the usual 3 mm upright.
struct Summary {
    std::int64_t Width = 0, Height = 0;
    std::size_t Threads = 0, Pages = 0;
    std::size_t ThreadsToBuy = 0;  // with blends: each thread once, however many blends hold it
    Paper Sheet = Paper::A4;
    bool Colour = true;
    bool Landscape = false;
    double SquareMm = 3;
};
std::string summaryText(const Words& words, const Summary& summary);

// "Total: 60000 stitches, 33 skeins".
std::string totalsText(const Words& words, std::int64_t stitches, std::int64_t skeins);

// "Page 4 of 11 — chart part 2 of 9 · columns 1–56, rows 1–85": the page as the file (and a
// print dialog) counts it, then its place among the chart pages.
std::string pageFootText(const Words& words, int page, int pages, int part, std::size_t parts,
                         std::string_view columns, std::string_view rows);

// "Page 1 of 11 · Thread key continues overleaf".
std::string keyFootText(const Words& words, int page, int pages, std::string_view what);

}  // namespace pattern
