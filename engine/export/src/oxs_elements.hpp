#pragma once
// The chart file's stitch elements (<partstitch>, <backstitch>, <object>) made from the document's
// stitches: the fields in Tramelia's attributes, then what the file wrote beside them. Each
// element ends in "/>" and a line break. Pure; any thread.

#include <string>

#include "core/chart_document.hpp"

namespace backend {

// Whether `a` and `b` (in that order) are the left and right of one <partstitch> they were read
// from, written back as one element.
bool pairedParts(const PartStitch& a, const PartStitch& b);

// Whether the part is written as an <object> of the ornaments (quarters, petites, halves read
// from such objects) rather than as a <partstitch>.
bool isObjectPart(const PartStitch& part);

// `right`, when given, is the right side of a pair (pairedParts(part, *right)).
void appendPartStitch(std::string& out, const PartStitch& part, const PartStitch* right);
void appendObjectPart(std::string& out, const PartStitch& part);
void appendLine(std::string& out, const StitchLine& line);
void appendPoint(std::string& out, const StitchPoint& point);

}  // namespace backend
