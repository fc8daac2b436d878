#pragma once
// The document as the page holds it and sends it back to be saved: written here, and read back
// and checked whole before anything is written. One form, one set of limits, those of the chart
// file. Any thread.
//
//   {"Width":W,"Height":H,"Title":"..","Designer":"..","Copyright":"..",
//    "Origin":{"Photo":"..","Width":80,"ColorLimit":24,
//              "Options":{"threads":"basic","match":"rgb","cleanup":false}} or null,
//    "Palette":[{"ID":"310","Name":"Black","Hex":"#000000","R":0,"G":0,"B":0,"Brand":"DMC",
//                "Strands":2,"LineStrands":1,"Keep":{...}}],
//    "Cells":[0,1,-1,...],   // row-major palette indices, -1 where nothing is stitched
//    "Kept":[{"Section":"backstitches","Count":2,"XML":"..","Attributes":[["name","value"]]}],
//    "Fabric":{"Hex":"#rrggbb","Name":"cloth","Kind":"Aida","Count":14,"Keep":{...}},
//    "Parts":[[x,y,shape,corner,entry],...],   // shape 0 '/', 1 '\', 2 quarter,
//                                              // 3 three-quarter, 4 petite;
//                                              // corner 0 TL, 1 TR, 2 BL, 3 BR
//    "Lines":[[x1,y1,x2,y2,entry,kind],...],   // kind 0 backstitch, 1 straight stitch
//    "Points":[[x,y,entry,kind],...]}          // kind 0 knot, 1 bead
//
// "Origin" is null for a chart not made from a photo. "Kept" holds what the chart file had that
// the page does not draw, "Keep" what a file wrote of a thread or of the cloth (and of the file's
// properties, root and full stitches), and a part, line or point may end in one more item, an
// object {"k": ...} with what the file wrote of it: the page sends all of them back as it got
// them, and makes none. Strands and LineStrands are 0 where the file does not say. The fields
// after "Kept" are written only when the chart has them, and absent ones mean none.
//
// With `symbols` (one per palette entry, as backend::paletteSymbols gives them), each entry whose
// symbol is not empty also carries it, "Symbol":"+", for the page's symbol views; a document sent
// back may keep it, and it is passed over.

#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>

#include "core/chart_document.hpp"
#include "core/chart_options.hpp"
#include "core/error.hpp"

namespace backend {

std::string DocumentJSON(const ChartDocument& document, std::span<const std::string> symbols = {});

// The fields of the document's JSON after "Kept" (",\"Fabric\":{...},\"Parts\":[...]" ...), those
// the chart has; empty for a chart of full crosses on plain cloth, as a photo's chart is.
std::string KindsJSON(const ChartDocument& document);

// Reads the document as the page sends it back, checked whole: sizes, every index of every kind,
// coordinates on the chart, the palette's colours and texts, how it was made, the kept sections
// and what a file wrote, under the chart file's limits. Errors start with "chart: " and say which
// field is wrong, e.g. `chart: Cells[12] is 7, but the palette has 5 entries (-1 for no stitch)`,
// `chart: Lines[3] has no length`.
Result<ChartDocument> ReadDocumentJSON(const nlohmann::json& value);

// ReadDocumentJSON with the proof of its check, for a save that hands the document to a writer.
Result<CheckedChart> ReadCheckedDocumentJSON(const nlohmann::json& value);

// The chart options object as the page sends it: {"threads": "basic"|"full", "match": "rgb"|
// "perceptual", "cleanup": true|false, "blends": true|false}. A missing key keeps the basic
// default; an unknown key or a wrong value is refused with the reason, e.g. `unknown option
// "colour"`, `expected an object, got a list`.
Result<ChartOptions> ChartOptionsJSON(const nlohmann::json& value);

}  // namespace backend
