#pragma once
// The document as the page holds it and sends it back to be saved. Any thread.
//
//   {"Width":W,"Height":H,"Title":"..","Designer":"..","Copyright":"..",
//    "Origin":{"Photo":"..","Width":80,"ColorLimit":24,
//              "Options":{"threads":"basic","match":"rgb","cleanup":false}} or null,
//    "Palette":[{"ID":"310","Name":"Black","Hex":"#000000","R":0,"G":0,"B":0,"Brand":"DMC"}],
//    "Cells":[0,1,-1,...],   // row-major palette indices, -1 where nothing is stitched
//    "Kept":[{"Section":"backstitches","Count":2,"XML":".."}]}
//
// "Origin" is null for a chart not made from a photo. "Kept" holds what the chart file had that
// the page does not draw; the page sends it back as it got it.
//
// With `symbols` (one per palette entry), each entry whose symbol is not empty also carries it,
// "Symbol":"+", for the page's symbol views; the page never sends it back.

#include <span>
#include <string>

#include "core/chart_document.hpp"

namespace backend {

std::string DocumentJSON(const ChartDocument& document, std::span<const std::string> symbols = {});

}  // namespace backend
