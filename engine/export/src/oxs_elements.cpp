// The stitch elements of a chart file, as the writer writes them and the reader rewrites an element
// it placed and then found with content.
#include "oxs_elements.hpp"

#include "oxs_names.hpp"

namespace backend {

namespace {

// Extra attributes follow the element's own, in their stored order. Values are escaped on the way
// out but names are copied as they are, so each must already be a valid XML name.
void appendExtra(std::string& out, const Attributes& extra) {
    for (const Attribute& a : extra) {
        appendAttribute(out, a.Name, a.Value);
    }
}

// The end every line's and point's element shares: its thread, its type, what a file wrote.
void appendEntryAndType(std::string& out, std::int32_t entry, std::string_view type,
                        const Attributes& extra) {
    // Files number palette entries one higher than the document does: entry 0 is written as "1".
    // Widening before the addition keeps the largest 32-bit entry from overflowing.
    appendAttribute(out, "palindex", std::int64_t{entry} + 1);
    appendAttribute(out, "objecttype", type);
    appendExtra(out, extra);
    out.append("/>\n");
}

}  // namespace

// Whether parts i and i + 1 are the two sides of one <partstitch> they were read from.
bool pairedParts(const PartStitch& a, const PartStitch& b) {
    // Order matters: `a` must be the left side. BottomLeft then TopRight both give direction 1 and
    // pair up; TopLeft then TopRight give 2 and 1 and do not. The extras must match because one
    // element can carry only one set.
    return a.Form == ElementForm::PartStitch && b.Form == ElementForm::PartStitch &&
           a.Shape == PartShape::ThreeQuarter && b.Shape == PartShape::ThreeQuarter && a.X == b.X &&
           a.Y == b.Y && partDirection(a.Shape, a.At) == partDirection(b.Shape, b.At) &&
           partOnLeft(a.At) && !partOnLeft(b.At) && a.Extra == b.Extra;
}

bool isObjectPart(const PartStitch& part) {
    // Quarters and petites go this way whatever their Form, since partDirection would give them 1
    // or 2, the values of three-quarter stitches.
    return part.Shape == PartShape::Quarter || part.Shape == PartShape::Petite ||
           (part.Form == ElementForm::Object &&
            (part.Shape == PartShape::HalfForward || part.Shape == PartShape::HalfBackward));
}

void appendPartStitch(std::string& out, const PartStitch& part, const PartStitch* right) {
    out.append("<partstitch");
    appendAttribute(out, "x", std::int64_t{part.X});
    appendAttribute(out, "y", std::int64_t{part.Y});
    // 0 marks a side without a thread. A half stitch keeps its thread in palindex1.
    std::int64_t left = part.Entry + 1, other = 0;
    if (right != nullptr) {
        other = right->Entry + 1;
    } else if (part.Shape == PartShape::ThreeQuarter && !partOnLeft(part.At)) {
        // A lone right side moves to palindex2: entry 4 at BottomRight gives palindex1="0"
        // palindex2="5".
        std::swap(left, other);
    }
    appendAttribute(out, "palindex1", left);
    appendAttribute(out, "palindex2", other);
    appendAttribute(out, "direction", std::int64_t{partDirection(part.Shape, part.At)});
    appendExtra(out, part.Extra);
    out.append("/>\n");
}

void appendObjectPart(std::string& out, const PartStitch& part) {
    out.append("<object");
    const bool half = part.Shape == PartShape::HalfForward || part.Shape == PartShape::HalfBackward;
    if (half) {
        appendAttribute(out, "x1", std::int64_t{part.X});
        appendAttribute(out, "y1", std::int64_t{part.Y});
    } else {
        // A quarter's corner shifts the position by half a cell: X 3, Y 7 at BottomRight gives
        // "3.5" and "7.5", at TopLeft "3" and "7".
        appendAttribute(out, "x1", part.X + (cornerRight(part.At) ? 0.5 : 0.0));
        appendAttribute(out, "y1", part.Y + (cornerBottom(part.At) ? 0.5 : 0.0));
    }
    appendAttribute(out, "palindex", std::int64_t{part.Entry} + 1);
    if (half) {
        appendAttribute(out, "objecttype", tentType);
        // These numbers differ from partDirection's, where the backward half is 4 and the forward
        // half 3.
        appendAttribute(out, "direction",
                        std::int64_t{part.Shape == PartShape::HalfBackward ? 1 : 2});
    } else {
        appendAttribute(out, "objecttype", quarterType);
        appendAttribute(out, "petit", part.Shape == PartShape::Petite ? "true" : "false");
    }
    appendExtra(out, part.Extra);
    out.append("/>\n");
}

void appendLine(std::string& out, const StitchLine& line) {
    out.append("<backstitch");
    appendAttribute(out, "x1", line.From.X);
    appendAttribute(out, "y1", line.From.Y);
    appendAttribute(out, "x2", line.To.X);
    appendAttribute(out, "y2", line.To.Y);
    appendEntryAndType(out, line.Entry,
                       line.Kind == LineKind::Straight ? straightType : backstitchType, line.Extra);
}

void appendPoint(std::string& out, const StitchPoint& point) {
    out.append("<object");
    appendAttribute(out, "x1", point.At.X);
    appendAttribute(out, "y1", point.At.Y);
    // The stored type is kept only when it agrees with Kind, so a longer type starting with "bead"
    // survives on a bead, while a bead typed "knot" is written as plain "bead".
    const bool own =
        point.Kind == PointKind::Knot ? point.Type == knotType : isBeadType(point.Type);
    appendEntryAndType(out, point.Entry,
                       own ? std::string_view(point.Type)
                           : (point.Kind == PointKind::Knot ? knotType : std::string_view("bead")),
                       point.Extra);
}

}  // namespace backend
