#pragma once
// A chart document's stitches other than full crosses, as pixels on the exported canvas: part
// stitches fill the part of their square they cover, backstitch and straight stitches are lines
// over the squares and the grid in their thread's colour and strands' weight, knots dots and
// beads rings on the grid's points. Painted row by row over the canvas rows the band feeder makes,
// so no more than a row is ever held. Internal to the export; any thread.

#include <cstdint>
#include <span>
#include <vector>

#include "core/chart_document.hpp"
#include "export/canvas.hpp"

namespace backend {

class canvasKinds {
  public:
    canvasKinds() = default;
    // The document's parts, lines and points on a canvas of `cellSize` squares.
    canvasKinds(const ChartDocument& document, std::int64_t cellSize);

    bool empty() const { return shapes_.empty(); }
    // Whether anything is painted on canvas row `y`.
    bool covers(std::int64_t y) const;
    // Paints what lies on canvas row `y` over `row` (RGB, the canvas's width).
    void paint(std::int64_t y, std::span<std::uint8_t> row) const;

  private:
    enum class form : std::uint8_t { box, band, line, disc, ring };
    struct shape {
        form Form = form::box;
        rgbColor Colour{};
        double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // a box's corners, a band's or line's ends,
                                                // a disc's or ring's centre (X0, Y0)
        double Size = 0;                        // a band's, line's or ring's width, a radius
        bool Backward = false;                  // a band from top-left to bottom-right
        std::int64_t Top = 0, Bottom = 0;       // the canvas rows it covers
    };
    std::vector<shape> shapes_;
    // The shapes on each band of bandRows canvas rows, in the document's order: a row looks at
    // its own band's shapes only, so time follows the shapes near it, not all of them.
    static constexpr std::int64_t bandRows = 16;
    std::vector<std::vector<std::uint32_t>> bands_;
};

}  // namespace backend
