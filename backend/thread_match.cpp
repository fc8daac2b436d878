/*
 * Finds the thread closest to a stitch's colour, by squared RGB distance or by CIEDE2000. The
 * matcher converts its threads to Lab once, when built, and also sorts their indices by lightness.
 * A perceptual search over all threads starts at the stitch's lightness and works outward, using
 * cheap lower bounds to avoid most of the costly full formula; a search over a given candidate
 * list uses the same bound without the walk. The bounds only skip threads that cannot win, so the
 * result is that of a full comparison.
 */
#include "thread_match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dmc_full.hpp"

namespace backend {

namespace {

// The largest CIEDE2000 lightness weight, at lightness 0 or 100.
const double maxLightnessWeight = 1.0 + 0.015 * 2500.0 / std::sqrt(2520.0);

// A lower bound on CIEDE2000 beyond the lightness term. The chroma and hue terms are at least
// (1 - |RT|/2) of their plain sum, and |RT| <= 2 sin 60 deg; their plain sum is at least the
// squared a, b difference over the largest weight, 1 + 0.045 C'; C' is at most 1.5 C.
double lowerBound(const Lab& x, double cx, const Lab& y, double cy) {
    // 0.866 is sin 60 degrees, half the largest |RT|, which leaves a share of about 0.134. The
    // result must never exceed the true CIEDE2000 value, or the searches would skip the nearest
    // thread.
    constexpr double rotationShare = 1.0 - 0.8660254037844387;
    const double lightness = ciede2000LightnessBound(x, y);
    const double da = x.a - y.a, db = x.b - y.b;
    // Uses the sum of the chromas where the formula has their mean, which only enlarges the weight
    // and so keeps the bound low enough. Chromas of 20 and 20 give 1 + 0.0675 * 40 = 3.7.
    const double weight = 1.0 + 0.0675 * (cx + cy);
    return std::sqrt(lightness * lightness +
                     rotationShare * (da * da + db * db) / (weight * weight));
}

}  // namespace

std::span<const DMCColor> threadsOf(ThreadRange range) {
    if (range == ThreadRange::Full) {
        return dmcFullPalette;
    }
    return dmcPalette;
}

stitchColor stitchColorOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, labFromRGB(r, g, b)};
}

// labs_ and chroma_ are indexed by thread number; byLightness_ holds those numbers, darkest first.
// They are 16-bit, so a palette may have at most 65536 threads. The sort reads labs_ and has to
// follow the loop that fills it.
threadMatcher::threadMatcher(std::span<const DMCColor> threads, Matching match)
    : threads_(threads), match_(match) {
    labs_.reserve(threads.size());
    for (const DMCColor& t : threads) {
        labs_.push_back(labFromRGB(t.R, t.G, t.B));
        chroma_.push_back(std::hypot(labs_.back().a, labs_.back().b));
        byLightness_.push_back(static_cast<std::uint16_t>(byLightness_.size()));
    }
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return labs_[a].L < labs_[b].L; });
}

double threadMatcher::difference(const stitchColor& color, std::size_t thread) const {
    if (match_ == Matching::RGB) {
        const DMCColor& t = threads_[thread];
        return colorDistance(color.R, color.G, color.B, t.R, t.G, t.B);
    }
    return ciede2000(color.Perceived, labs_[thread]);
}

// `candidates` must not be empty. On equal RGB sums the candidate listed first wins; on equal
// CIEDE2000 values the lowest thread number does, whatever the list's order.
std::uint16_t threadMatcher::nearestOf(const stitchColor& color,
                                       std::span<const std::uint16_t> candidates) const {
    std::uint16_t best = candidates.front();
    if (match_ == Matching::RGB) {
        int bestSum = std::numeric_limits<int>::max();
        for (const std::uint16_t k : candidates) {
            const DMCColor& t = threads_[k];
            const int dr = int{color.R} - t.R, dg = int{color.G} - t.G, db = int{color.B} - t.B;
            const int sum = dr * dr + dg * dg + db * db;
            if (sum < bestSum) {
                bestSum = sum;
                best = k;
            }
        }
        return best;
    }
    const double chroma = std::hypot(color.Perceived.a, color.Perceived.b);
    double bestDifference = std::numeric_limits<double>::infinity();
    for (const std::uint16_t k : candidates) {
        // Strictly greater, so a thread whose bound equals the best is still computed and can win
        // a tie by its lower number.
        if (lowerBound(color.Perceived, chroma, labs_[k], chroma_[k]) > bestDifference) {
            continue;
        }
        const double d = ciede2000(color.Perceived, labs_[k]);
        if (d < bestDifference || (d == bestDifference && k < best)) {
            bestDifference = d;
            best = k;
        }
    }
    return best;
}

// Walks outward from the stitch's lightness in both directions, nearer lightness first; a
// direction ends once its lightness difference alone exceeds the best difference found.
std::uint16_t threadMatcher::nearest(const stitchColor& color) const {
    if (match_ == Matching::RGB) {
        int bestSum = std::numeric_limits<int>::max();
        std::uint16_t best = 0;
        for (std::size_t k = 0; k < threads_.size(); ++k) {
            const DMCColor& t = threads_[k];
            const int dr = int{color.R} - t.R, dg = int{color.G} - t.G, db = int{color.B} - t.B;
            const int sum = dr * dr + dg * dg + db * db;
            if (sum < bestSum) {
                bestSum = sum;
                best = static_cast<std::uint16_t>(k);
            }
        }
        return best;
    }
    const Lab& lab = color.Perceived;
    const double chroma = std::hypot(lab.a, lab.b);
    // First thread at least as light as the stitch. With lightnesses 20, 40, 60, 80 and a stitch
    // at 50, `up` starts at 2 and `down` at 1. For a stitch darker than every thread `down` is -1,
    // hence the signed indices.
    const auto start =
        std::lower_bound(byLightness_.begin(), byLightness_.end(), lab.L,
                         [&](std::uint16_t k, double lightness) { return labs_[k].L < lightness; });
    std::ptrdiff_t up = start - byLightness_.begin();  // next to visit going lighter
    std::ptrdiff_t down = up - 1;                      // next to visit going darker
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(byLightness_.size());
    double bestDifference = std::numeric_limits<double>::infinity();
    std::uint16_t best = 0;
    auto visit = [&](std::uint16_t k) {
        if (lowerBound(lab, chroma, labs_[k], chroma_[k]) > bestDifference) {
            return;
        }
        const double d = ciede2000(lab, labs_[k]);
        if (d < bestDifference || (d == bestDifference && k < best)) {
            bestDifference = d;
            best = k;
        }
    };
    for (;;) {
        // CIEDE2000 is at least the lightness difference over this weight, about 1.75, so with a
        // best of 4 a thread more than about 7 away in lightness cannot win. The threads beyond it
        // in that direction are further still, and the reach only shrinks, so an ended direction
        // stays ended. Before the first visit it is infinite.
        const double reach = bestDifference * maxLightnessWeight;
        const bool canUp = up < count && labs_[byLightness_[up]].L - lab.L <= reach;
        const bool canDown = down >= 0 && lab.L - labs_[byLightness_[down]].L <= reach;
        if (!canUp && !canDown) {
            break;
        }
        if (canUp && (!canDown ||
                      labs_[byLightness_[up]].L - lab.L <= lab.L - labs_[byLightness_[down]].L)) {
            visit(byLightness_[up++]);
        } else {
            visit(byLightness_[down--]);
        }
    }
    return best;
}

}  // namespace backend
