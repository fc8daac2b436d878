/*
 * Lets tests compare a chart with the one read back from its own file, and makes a failed
 * comparison readable. The meaningOf overloads reduce a document to what matters to a stitcher:
 * attributes that come only from the file are cleared, and unset values become the defaults the
 * file states. The document overload calls the palette overload, which calls the one for a single
 * entry. The PrintTo overloads nest in the same way, from the document down to single attributes.
 */
#pragma once
// A chart Tramelia made, as it reads back from its own file: the file gives every thread the
// attributes Tramelia writes for it (its number, printcolor, symbol, two strands, ...) and the
// chart the properties and cloth it writes. What the chart means to the stitcher is the same;
// these take the written attributes away again to compare.

#include <gtest/gtest.h>

#include <ostream>

#include "core/chart_document.hpp"

// How the document's records show in a failed expectation.
namespace backend {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in the
// namespace of the types they print.
inline void PrintTo(const Attribute& a, std::ostream* out) {
    *out << a.Name << "=\"" << a.Value << "\"";
}
// The int casts matter because a byte-sized value would be streamed as a character and not as a
// number.
inline void PrintTo(const Thread& t, std::ostream* out) {
    *out << "{" << t.Brand << "|" << t.Code << "|" << t.Name << "|" << int(t.R) << "," << int(t.G)
         << "," << int(t.B) << "}";
}
inline void PrintTo(const PaletteEntry& e, std::ostream* out) {
    PrintTo(e.Floss, out);
    if (e.Blend) {
        *out << "+";
        PrintTo(*e.Blend, out);
    }
    *out << " strands " << e.Strands << "/" << e.LineStrands << " "
         << ::testing::PrintToString(e.Extra);
}
inline void PrintTo(const PartStitch& p, std::ostream* out) {
    *out << "part(" << p.X << "," << p.Y << " shape " << int(p.Shape) << " at " << int(p.At)
         << " entry " << p.Entry << " form " << int(p.Form) << " "
         << ::testing::PrintToString(p.Extra) << ")";
}
inline void PrintTo(const StitchLine& l, std::ostream* out) {
    *out << "line(" << l.From.X << "," << l.From.Y << "-" << l.To.X << "," << l.To.Y << " entry "
         << l.Entry << " kind " << int(l.Kind) << " " << ::testing::PrintToString(l.Extra) << ")";
}
inline void PrintTo(const StitchPoint& p, std::ostream* out) {
    *out << "point(" << p.At.X << "," << p.At.Y << " entry " << p.Entry << " kind " << int(p.Kind)
         << " " << p.Type << " " << ::testing::PrintToString(p.Extra) << ")";
}
inline void PrintTo(const KeptSection& k, std::ostream* out) {
    *out << "kept(" << k.Name << " " << k.Count << " " << ::testing::PrintToString(k.Extra) << " "
         << k.XML << ")";
}
inline void PrintTo(const Fabric& f, std::ostream* out) {
    *out << "fabric(" << int(f.R) << "," << int(f.G) << "," << int(f.B) << " " << f.Name << " "
         << f.Kind << " " << f.Count << " " << ::testing::PrintToString(f.Extra) << ")";
}
inline void PrintTo(const StitchExtra& e, std::ostream* out) {
    *out << "extra(" << e.X << "," << e.Y << " " << ::testing::PrintToString(e.Extra) << ")";
}
inline void PrintTo(const ChartDocument& d, std::ostream* out) {
    *out << d.Width << "x" << d.Height << " " << d.Title << "\npalette "
         << ::testing::PrintToString(d.Palette) << "\nparts " << ::testing::PrintToString(d.Parts)
         << "\nlines " << ::testing::PrintToString(d.Lines) << "\npoints "
         << ::testing::PrintToString(d.Points) << "\nkept " << ::testing::PrintToString(d.Kept)
         << "\ncloth " << ::testing::PrintToString(d.Cloth) << "\nextras "
         << ::testing::PrintToString(d.StitchExtras) << "\nproperties "
         << ::testing::PrintToString(d.Properties) << "\nroot " << ::testing::PrintToString(d.Root);
}

}  // namespace backend

namespace testpics {

// A strand count of 0 stands for "not set" and equals the two strands written to the file, so 0
// and 2 compare equal while 1 or 3 still differ.
inline backend::PaletteEntry meaningOf(backend::PaletteEntry entry) {
    entry.Extra.clear();
    entry.Strands = entry.Strands == 0 ? 2 : entry.Strands;
    entry.LineStrands = entry.LineStrands == 0 ? 2 : entry.LineStrands;
    return entry;
}

inline std::vector<backend::PaletteEntry> meaningOf(std::vector<backend::PaletteEntry> palette) {
    for (auto& entry : palette) {
        entry = meaningOf(std::move(entry));
    }
    return palette;
}

// Both sides of a comparison should go through this, since it fills in defaults as well as
// clearing attributes. Cells, title, lines, points and kept sections pass through unchanged, so a
// difference there still counts.
inline backend::ChartDocument meaningOf(backend::ChartDocument document) {
    document.Palette = meaningOf(std::move(document.Palette));
    document.Properties.clear();
    document.Root.clear();
    document.Cloth.Extra.clear();
    // A chart without a cloth name or count reads back as "cloth" and 14, so the unset values are
    // raised to those before comparing.
    document.Cloth.Name = document.Cloth.Name.empty() ? "cloth" : document.Cloth.Name;
    document.Cloth.Count = document.Cloth.Count == 0 ? 14 : document.Cloth.Count;
    for (auto& part : document.Parts) {
        // How a part stitch was spelled in the file is levelled out; its place, shape and thread
        // still have to match.
        part.Form = backend::ElementForm::Own;
    }
    return document;
}

}  // namespace testpics
