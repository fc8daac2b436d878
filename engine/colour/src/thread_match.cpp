#include "colour/thread_match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "colour/dmc_full.hpp"

namespace backend {

namespace {

// The largest CIEDE2000 lightness weight, at lightness 0 or 100.
const double maxLightnessWeight = 1.0 + 0.015 * 2500.0 / std::sqrt(2520.0);

// Whether a colour's hue stays more than 100 degrees from 275 (the blues, where CIEDE2000's
// rotation term acts) even after a is stretched by up to 1.5, as the a' of the formulation is:
// hue angle of (a, b) between 23 and 171 degrees. The mean hue of two such colours lies between
// them, so their rotation term is below 3e-7.
bool calmHue(double a, double b) {
    return a >= 0 ? b > 0.4245 * a : b > 0.1584 * -a;
}

double lightnessWeightAt(double lightness) {
    const double d = (lightness - 50.0) * (lightness - 50.0);
    return 1.0 + 0.015 * d / std::sqrt(20.0 + d);
}

boundTerms termsOf(const Lab& lab) {
    const double chroma = std::hypot(lab.a, lab.b);
    const double c = 1.5 * chroma, c7 = c * c * c * c * c * c * c;
    return {lab.L,
            lab.a,
            lab.b,
            chroma,
            lightnessWeightAt(lab.L),
            2.0 * std::sqrt(c7 / (c7 + 6103515625.0)),
            calmHue(lab.a, lab.b)};
}

// What the rotation term leaves of the chroma and hue terms, at the least: between calm hues
// nearly all, else 1 - RC sin 60 deg / 2 with RC at its largest for the two.
[[gnu::always_inline]] inline double rotationShare(const boundTerms& x, const boundTerms& y) {
    return x.Calm && y.Calm ? 1.0 - 3e-7
                            : 1.0 - 0.4330127018922193 * std::max(x.Rotation, y.Rotation);
}

// CIEDE2000's stretch of a (1 + G) at a mean chroma.
double stretchAt(double meanC) {
    const double c7 = meanC * meanC * meanC * meanC * meanC * meanC * meanC;
    return 1.5 - 0.5 * std::sqrt(c7 / (c7 + 6103515625.0));
}

// A lower bound on the square of CIEDE2000, from the lightness term and the a, b difference.
// SL at the mean lightness is at most the larger SL of the two (it grows with the distance from
// 50). The chroma and hue terms c, h satisfy c^2 + h^2 >= (da'^2 + db^2) / SC^2 >=
// (da^2 + db^2) / SC^2, as SH <= SC and a' stretches a; SC = 1 + 0.045 C'mean <=
// 1 + 0.03375 (C1 + C2). The rotation term takes at most |RT|/2 of c^2 + h^2, with |RT| <=
// RC sin 60 deg and RC at most its value at 1.5 times the larger chroma; between calm hues it is
// nothing.
[[gnu::always_inline]] inline double lowerBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double dl = (x.L - y.L) / std::max(x.LightnessWeight, y.LightnessWeight);
    const double da = x.a - y.a, db = x.b - y.b;
    const double weight = 1.0 + 0.03375 * (x.Chroma + y.Chroma);
    const double share = rotationShare(x, y);
    return dl * dl + share * (da * da + db * db) / (weight * weight);
}

// The same bound, tighter, for a pair that passed it: the lightness weight at the mean lightness
// itself, and the chroma weight and the stretch of a worked out from the mean chroma as
// CIEDE2000 does (G), the stretched a' giving C' <= (1 + G) C. It costs two roots, about a third
// of the difference itself. Equal to the difference for some pairs (both on the a axis), so it is
// given the slightest margin below, against rounding.
double tighterBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double dl = (x.L - y.L) / lightnessWeightAt((x.L + y.L) / 2.0);
    const double stretch = stretchAt((x.Chroma + y.Chroma) / 2.0);
    const double da = stretch * (x.a - y.a), db = x.b - y.b;
    const double weight = 1.0 + 0.0225 * stretch * (x.Chroma + y.Chroma);
    const double share = rotationShare(x, y);
    return (dl * dl + share * (da * da + db * db) / (weight * weight)) * (1.0 - 1e-9);
}

// The tightest bound, for a pair that passed the others: the chroma and hue differences taken
// apart (from the stretched a' as CIEDE2000 forms them, C' and the vector difference giving
// dH'^2 = |dv'|^2 - dC'^2), the hue's weight SH at its largest for the mean C' (the hue factor T
// never exceeds 1.5725), the chroma's SC as it is. Four roots, about half the difference itself.
double tightestBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double dl = (x.L - y.L) / lightnessWeightAt((x.L + y.L) / 2.0);
    const double stretch = stretchAt((x.Chroma + y.Chroma) / 2.0);
    const double a1 = stretch * x.a, a2 = stretch * y.a;
    const double c1 = std::sqrt(a1 * a1 + x.b * x.b), c2 = std::sqrt(a2 * a2 + y.b * y.b);
    const double dc = c2 - c1, da = a2 - a1, db = y.b - x.b;
    const double dh2 = std::max(0.0, da * da + db * db - dc * dc);
    const double meanCp = (c1 + c2) / 2.0;
    const double sc = 1.0 + 0.045 * meanCp, sh = 1.0 + 0.015 * 1.5725 * meanCp;
    const double share = rotationShare(x, y);
    return (dl * dl + share * (dc * dc / (sc * sc) + dh2 / (sh * sh))) * (1.0 - 1e-9);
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

threadMatcher::threadMatcher(std::span<const DMCColor> threads, Matching match, bool blends)
    : threads_(threads), match_(match) {
    const std::size_t n = threads.size();
    colors_.reserve(n);
    for (const DMCColor& t : threads) {
        colors_.push_back({t.R, t.G, t.B});
        labs_.push_back(labFromRGB(t.R, t.G, t.B));
    }
    if (blends) {
        firstPair_.reserve(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            firstPair_.push_back(static_cast<std::uint32_t>(pairs_.size()));
            for (std::size_t j = i + 1; j < n; ++j) {
                if (ciede2000(labs_[i], labs_[j]) <= blendPairLimit) {
                    pairs_.push_back(
                        {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)});
                }
            }
        }
        firstPair_.push_back(static_cast<std::uint32_t>(pairs_.size()));
        for (const strandPair& p : pairs_) {
            const rgb8 mix = blendColor(colors_[p.First], colors_[p.Second]);
            colors_.push_back(mix);
            labs_.push_back(labFromRGB(mix.R, mix.G, mix.B));
        }
    }
    const std::size_t count = colors_.size();
    terms_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        terms_[k] = termsOf(labs_[k]);
    }
    byLightness_.resize(count);
    std::iota(byLightness_.begin(), byLightness_.end(), threadIndex{0});
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [&](threadIndex a, threadIndex b) { return labs_[a].L < labs_[b].L; });
    sortedTerms_.reserve(count);
    for (const threadIndex k : byLightness_) {
        sortedTerms_.push_back(terms_[k]);
    }
}

threadIndex threadMatcher::blendOf(std::size_t first, std::size_t second) const {
    if (first == second || firstPair_.empty()) {
        return noHint;
    }
    const auto i = static_cast<std::uint16_t>(std::min(first, second));
    const auto j = static_cast<std::uint16_t>(std::max(first, second));
    const auto begin = pairs_.begin() + firstPair_[i], end = pairs_.begin() + firstPair_[i + 1];
    const auto found = std::lower_bound(
        begin, end, j, [](const strandPair& p, std::uint16_t row) { return p.Second < row; });
    if (found == end || found->Second != j) {
        return noHint;
    }
    return static_cast<threadIndex>(threads_.size() + (found - pairs_.begin()));
}

std::vector<threadIndex> threadMatcher::withBlendsOf(std::span<const threadIndex> threads) const {
    std::vector<threadIndex> out(threads.begin(), threads.end());
    for (std::size_t a = 0; a < threads.size(); ++a) {
        for (std::size_t b = a + 1; b < threads.size(); ++b) {
            if (const threadIndex k = blendOf(threads[a], threads[b]); k != noHint) {
                out.push_back(k);
            }
        }
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(threads.size()), out.end());
    return out;
}

strandPair threadMatcher::strands(threadIndex k) const {
    if (k < threads_.size()) {
        return {static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(k)};
    }
    return pairs_[k - threads_.size()];
}

double threadMatcher::difference(const stitchColor& color, threadIndex k) const {
    if (match_ == Matching::RGB) {
        const rgb8& t = colors_[k];
        return colorDistance(color.R, color.G, color.B, t.R, t.G, t.B);
    }
    return ciede2000(color.Perceived, labs_[k]);
}

threadIndex threadMatcher::nearestOf(const stitchColor& color,
                                     std::span<const threadIndex> candidates) const {
    threadIndex best = candidates.front();
    if (match_ == Matching::RGB) {
        int bestSum = std::numeric_limits<int>::max();
        for (const threadIndex k : candidates) {
            const rgb8& t = colors_[k];
            const int dr = int{color.R} - t.R, dg = int{color.G} - t.G, db = int{color.B} - t.B;
            const int sum = dr * dr + dg * dg + db * db;
            if (sum < bestSum) {
                bestSum = sum;
                best = k;
            }
        }
        return best;
    }
    const boundTerms own = termsOf(color.Perceived);
    double bestDifference = std::numeric_limits<double>::infinity();
    const std::size_t threads = threads_.size();
    for (const threadIndex k : candidates) {
        const boundTerms& t = terms_[k];
        if (k < threads) {
            if (lowerBoundSquared(own, t) > bestDifference * bestDifference) {
                continue;
            }
        } else {
            // A blend must come within the best less its margin (a later candidate never wins a
            // tie), and blends lie close to many colours: the tighter bounds rule more of them out
            // before the difference is worked out.
            const double reach = bestDifference - blendMargin;
            const double reachSquared = reach * reach;
            if (reach <= 0 || lowerBoundSquared(own, t) > reachSquared ||
                tighterBoundSquared(own, t) > reachSquared ||
                tightestBoundSquared(own, t) > reachSquared) {
                continue;
            }
        }
        const double d = ciede2000(color.Perceived, labs_[k]) + (k < threads ? 0.0 : blendMargin);
        if (d < bestDifference || (d == bestDifference && k < best)) {
            bestDifference = d;
            best = k;
        }
    }
    return best;
}

// Walks outward from the stitch's lightness in both directions, nearer lightness first; a
// direction ends once its lightness difference alone exceeds the best difference found. The
// candidates' bound terms lie in lightness order, so the walk reads memory in sequence.
threadIndex threadMatcher::nearest(const stitchColor& color, threadIndex hint) const {
    if (match_ == Matching::RGB) {
        int bestSum = std::numeric_limits<int>::max();
        threadIndex best = 0;
        for (std::size_t k = 0; k < colors_.size(); ++k) {
            const rgb8& t = colors_[k];
            const int dr = int{color.R} - t.R, dg = int{color.G} - t.G, db = int{color.B} - t.B;
            const int sum = dr * dr + dg * dg + db * db;
            if (sum < bestSum) {
                bestSum = sum;
                best = static_cast<threadIndex>(k);
            }
        }
        return best;
    }
    const Lab& lab = color.Perceived;
    const boundTerms own = termsOf(lab);
    const auto start =
        std::lower_bound(sortedTerms_.begin(), sortedTerms_.end(), lab.L,
                         [](const boundTerms& t, double lightness) { return t.L < lightness; });
    std::ptrdiff_t up = start - sortedTerms_.begin();  // next to visit going lighter
    std::ptrdiff_t down = up - 1;                      // next to visit going darker
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(sortedTerms_.size());
    double bestDifference = std::numeric_limits<double>::infinity();
    threadIndex best = 0;
    auto visit = [&](std::ptrdiff_t position) {
        const boundTerms& t = sortedTerms_[static_cast<std::size_t>(position)];
        if (lowerBoundSquared(own, t) > bestDifference * bestDifference) {
            return;
        }
        const threadIndex k = byLightness_[static_cast<std::size_t>(position)];
        const double d = ciede2000(lab, Lab{t.L, t.a, t.b});
        if (d < bestDifference || (d == bestDifference && k < best)) {
            bestDifference = d;
            best = k;
        }
    };
    if (hint < colors_.size()) {
        bestDifference = ciede2000(lab, labs_[hint]);
        best = hint;
    }
    // How far in lightness a candidate may lie and still beat the best: the lightness term alone
    // is |dL| / SL(mean L), and SL over a stretch of lightness is largest at one of its ends.
    double reachUp = 0, reachDown = 0, reachFor = -1;
    for (;;) {
        if (bestDifference != reachFor) {
            reachFor = bestDifference;
            const double widest = bestDifference * maxLightnessWeight;
            reachUp = bestDifference * std::max(own.LightnessWeight,
                                                lightnessWeightAt(std::min(100.0, lab.L + widest)));
            reachDown = bestDifference * std::max(own.LightnessWeight,
                                                  lightnessWeightAt(std::max(0.0, lab.L - widest)));
        }
        const bool canUp = up < count && sortedTerms_[up].L - lab.L <= reachUp;
        const bool canDown = down >= 0 && lab.L - sortedTerms_[down].L <= reachDown;
        if (!canUp && !canDown) {
            break;
        }
        if (canUp && (!canDown || sortedTerms_[up].L - lab.L <= lab.L - sortedTerms_[down].L)) {
            visit(up++);
        } else {
            visit(down--);
        }
    }
    return best;
}

const threadMatcher& fullRangeWithBlends() {
    static const threadMatcher matcher(dmcFullPalette, Matching::Perceptual, true);
    return matcher;
}

}  // namespace backend
