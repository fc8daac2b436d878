// The export: a chart into a printable JPEG with a counting grid.
//
// The picture goes to the encoder band by band: all rows through one cell row are the same, and
// so are all rows of one line, so at most one cell row and one line row are ever held. The file
// appears complete or not at all (see atomic_file.hpp).

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <vector>

#include "canvas_kinds.hpp"
#include "core/atomic_file.hpp"
#include "core/fileio.hpp"
#include "export/canvas.hpp"
#include "export/export.hpp"
#include "export/text_chart.hpp"
#include "jpeg_writer.hpp"

namespace backend {

namespace {

// JPEG allows 65535 pixels a side, but the encoder stops at 65500; anything wider is refused
// alike, before any file is made.
constexpr std::int64_t maxCanvasSide = 65500;

// Hands the canvas to the encoder band by band, in the encoder's planes. Every canvas row is one
// of few kinds: a thin line, a thick line, or the row through one cell row. Each kind is painted
// and converted once while the bands that show it pass, and each pair of kinds that makes a
// halved chroma row is halved once.
class bandFeeder {
  public:
    bandFeeder(const canvasCells& cells, std::int64_t cellSize, std::int64_t width,
               std::int64_t height, const canvasKinds& kinds)
        : cells_(cells),
          kinds_(kinds),
          cellSize_(cellSize),
          width_(width),
          height_(height),
          paddedWidth_(2 * chromaRowWidth(width)),
          chromaWidth_(chromaRowWidth(width)),
          rgb_(width * 3) {
        for (auto& slot : rows_) {
            slot.Y.resize(paddedWidth_);
            slot.Cb.resize(paddedWidth_);
            slot.Cr.resize(paddedWidth_);
        }
        for (auto& slot : pairs_) {
            slot.Cb.resize(chromaWidth_);
            slot.Cr.resize(chromaWidth_);
        }
    }

    void operator()(std::int64_t firstRow, planeBand& band) {
        std::array<std::int64_t, 16> kinds;
        for (int i = 0; i < 16; ++i) {
            kinds[i] = kindOf(firstRow + i);
        }
        for (auto& slot : rows_) {
            slot.Wanted = std::find(kinds.begin(), kinds.end(), slot.Kind) != kinds.end();
        }
        for (int i = 0; i < 16; ++i) {
            band.Y[i] = rowOf(kinds[i]).Y.data();
        }
        for (auto& slot : pairs_) {
            slot.Wanted = false;
            for (int i = 0; i < 8; ++i) {
                slot.Wanted |= slot.Top == kinds[2 * i] && slot.Bottom == kinds[2 * i + 1];
            }
        }
        for (int i = 0; i < 8; ++i) {
            const halvedPair& pair = pairOf(kinds[2 * i], kinds[2 * i + 1]);
            band.Cb[i] = pair.Cb.data();
            band.Cr[i] = pair.Cr.data();
        }
    }

  private:
    static constexpr std::int64_t thinKind = -1, thickKind = -2, noKind = -3;
    // A row with other kinds of stitch on it is a kind of its own: overlaidKind - y.
    static constexpr std::int64_t overlaidKind = -4;

    struct convertedRow {
        std::int64_t Kind = noKind;
        bool Wanted = false;
        std::vector<std::uint8_t> Y, Cb, Cr;
    };
    struct halvedPair {
        std::int64_t Top = noKind, Bottom = noKind;
        bool Wanted = false;
        std::vector<std::uint8_t> Cb, Cr;
    };

    // Rows below the canvas repeat its last row, as the encoder pads.
    std::int64_t kindOf(std::int64_t y) const {
        y = std::min(y, height_ - 1);
        if (!kinds_.empty() && kinds_.covers(y)) {
            return overlaidKind - y;
        }
        const canvasSpot spot = spotAt(y, cellSize_);
        if (spot.IsLine) {
            return spot.LineColor == thickLineColor ? thickKind : thinKind;
        }
        return spot.Cell;
    }

    // A slot that no row of the current band needs; a band has at most as many kinds as slots.
    template <class Slot, std::size_t N>
    static Slot& freeSlot(std::array<Slot, N>& slots) {
        for (auto& slot : slots) {
            if (!slot.Wanted) {
                slot.Wanted = true;
                return slot;
            }
        }
        return slots.front();  // not reached
    }

    const convertedRow& rowOf(std::int64_t kind) {
        for (const auto& slot : rows_) {
            if (slot.Kind == kind) {
                return slot;
            }
        }
        convertedRow& slot = freeSlot(rows_);
        slot.Kind = kind;
        std::int64_t base = kind;
        if (kind <= overlaidKind) {
            const canvasSpot spot = spotAt(overlaidKind - kind, cellSize_);
            base =
                spot.IsLine ? (spot.LineColor == thickLineColor ? thickKind : thinKind) : spot.Cell;
        }
        if (base >= 0) {
            paintCellRow(cells_, base, cellSize_, rgb_);
        } else {
            const rgbColor color = base == thickKind ? thickLineColor : thinLineColor;
            for (std::int64_t x = 0; x < width_; ++x) {
                std::copy(color.begin(), color.end(), rgb_.begin() + 3 * x);
            }
        }
        if (kind <= overlaidKind) {
            kinds_.paint(overlaidKind - kind, rgb_);
        }
        yccColor last = jfifYCbCr(rgb_[0], rgb_[1], rgb_[2]);
        rgbColor lastRgb{rgb_[0], rgb_[1], rgb_[2]};
        for (std::int64_t x = 0; x < paddedWidth_; ++x) {
            const std::int64_t from = 3 * std::min(x, width_ - 1);
            const rgbColor color{rgb_[from], rgb_[from + 1], rgb_[from + 2]};
            if (color != lastRgb) {
                last = jfifYCbCr(color[0], color[1], color[2]);
                lastRgb = color;
            }
            slot.Y[x] = last.Y;
            slot.Cb[x] = last.Cb;
            slot.Cr[x] = last.Cr;
        }
        return slot;
    }

    const halvedPair& pairOf(std::int64_t top, std::int64_t bottom) {
        for (const auto& slot : pairs_) {
            if (slot.Top == top && slot.Bottom == bottom) {
                return slot;
            }
        }
        const convertedRow& upper = rowOf(top);
        const convertedRow& lower = rowOf(bottom);
        halvedPair& slot = freeSlot(pairs_);
        slot.Top = top;
        slot.Bottom = bottom;
        halveChroma(upper.Cb.data(), lower.Cb.data(), slot.Cb.data(), chromaWidth_);
        halveChroma(upper.Cr.data(), lower.Cr.data(), slot.Cr.data(), chromaWidth_);
        return slot;
    }

    const canvasCells& cells_;
    const canvasKinds& kinds_;
    std::int64_t cellSize_, width_, height_, paddedWidth_, chromaWidth_;
    std::vector<std::uint8_t> rgb_;
    std::array<convertedRow, 16> rows_;
    std::array<halvedPair, 8> pairs_;
};

}  // namespace

std::int64_t printableCellSize(std::int64_t asked) {
    return asked < 5 ? 20 : asked;
}

namespace {

// The canvas's size is checked before the cells are gathered, so no size can overflow.
template <class Cells, class Kinds>
Status saveCanvas(const std::string& path, std::int64_t chartWidth, std::int64_t chartHeight,
                  std::int64_t cellSize, Cells gatherCells, Kinds gatherKinds) try {
    if (cellSize < 1) {
        return fail("jpeg: cell size must be at least 1");
    }
    const std::int64_t width = std::max<std::int64_t>(chartWidth, 0);
    const std::int64_t height = std::max<std::int64_t>(chartHeight, 0);
    if (width > maxCanvasSide || height > maxCanvasSide || cellSize > maxCanvasSide ||
        canvasExtent(width, cellSize) > maxCanvasSide ||
        canvasExtent(height, cellSize) > maxCanvasSide) {
        return fail("jpeg: image is too large to encode", ErrorCode::TooLarge);
    }
    const std::int64_t canvasWidth = canvasExtent(width, cellSize);
    const std::int64_t canvasHeight = canvasExtent(height, cellSize);

    const canvasCells cells = gatherCells();
    const canvasKinds kinds = gatherKinds();
    auto file = AtomicFile::create(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    bandFeeder feeder(cells, cellSize, canvasWidth, canvasHeight, kinds);
    if (auto written = writeJPEG(file->fd(), path, canvasWidth, canvasHeight, std::ref(feeder));
        !written) {
        return written;
    }
    return file->commit();
} catch (const std::bad_alloc&) {
    return fail("jpeg: not enough memory for the picture", ErrorCode::TooLarge);
}

}  // namespace

Status SaveToJPG(const std::string& path, const ProcessedImage& chart, std::int64_t cellSize) {
    return saveCanvas(
        path, chart.Width, chart.Height, cellSize, [&] { return cellsOf(drawnDocumentOf(chart)); },
        [] { return canvasKinds(); });
}

Status SaveChartJPG(const std::string& path, const ChartDocument& document, std::int64_t cellSize) {
    return saveCanvas(
        path, document.Width, document.Height, cellSize, [&] { return cellsOf(document); },
        [&] { return canvasKinds(document, cellSize); });
}

}  // namespace backend
