#include "colour/thread_match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "colour/dmc_full.hpp"
#include "core/parallel.hpp"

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

// A lower bound on the square of CIEDE2000, from the lightness term and the a, b difference.
// SL at the mean lightness is at most the larger SL of the two (it grows with the distance from
// 50). The chroma and hue terms c, h satisfy c^2 + h^2 >= (da'^2 + db^2) / SC^2 >=
// (da^2 + db^2) / SC^2, as SH <= SC and a' stretches a; SC = 1 + 0.045 C'mean <=
// 1 + 0.03375 (C1 + C2). The rotation term takes at most |RT|/2 of c^2 + h^2, with |RT| <=
// RC sin 60 deg and RC at most its value at 1.5 times the larger chroma; between calm hues it is
// nothing.
double lowerBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double dl = (x.L - y.L) / std::max(x.LightnessWeight, y.LightnessWeight);
    const double da = x.a - y.a, db = x.b - y.b;
    const double weight = 1.0 + 0.03375 * (x.Chroma + y.Chroma);
    const double share =
        x.Calm && y.Calm ? 1.0 - 3e-7 : 1.0 - 0.4330127018922193 * std::max(x.Rotation, y.Rotation);
    return dl * dl + share * (da * da + db * db) / (weight * weight);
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
    const std::size_t count = blends ? n + n * (n - 1) / 2 : n;
    colors_.reserve(count);
    for (const DMCColor& t : threads) {
        colors_.push_back({t.R, t.G, t.B});
    }
    if (blends) {
        pairs_.reserve(count - n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                pairs_.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)});
                colors_.push_back(blendColor(colors_[i], colors_[j]));
            }
        }
    }
    labs_.resize(count);
    terms_.resize(count);
    auto work = [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            labs_[k] = labFromRGB(colors_[k].R, colors_[k].G, colors_[k].B);
            terms_[k] = termsOf(labs_[k]);
        }
    };
    // Only the blends' hundred thousand colours are worth starting workers for.
    if (blends) {
        inBands(count, work);
    } else {
        work(0, count);
    }
    byLightness_.resize(count);
    std::iota(byLightness_.begin(), byLightness_.end(), threadIndex{0});
    std::stable_sort(byLightness_.begin(), byLightness_.end(),
                     [&](threadIndex a, threadIndex b) { return labs_[a].L < labs_[b].L; });
    sortedTerms_.reserve(count);
    for (const threadIndex k : byLightness_) {
        sortedTerms_.push_back(terms_[k]);
    }
    if (!blends) {
        return;
    }
    // Slabs one unit of lightness thick, about a thousand blends each, cut by chroma: the reach
    // in a and b grows with the largest chroma of a slab, so the greys' slabs stay narrow. The
    // parts of one slab share its lightness range, which keeps the slabs in lightness order.
    constexpr double chromaBands[] = {12.0, 25.0, 40.0, 60.0};
    auto bandOf = [&](threadIndex k) {
        std::size_t band = 0;
        while (band < std::size(chromaBands) && terms_[k].Chroma >= chromaBands[band]) {
            ++band;
        }
        return band;
    };
    for (std::size_t first = 0; first < count;) {
        const double floor = std::floor(sortedTerms_[first].L);
        std::size_t last = first;
        while (last < count && sortedTerms_[last].L < floor + 1.0) {
            ++last;
        }
        std::vector<threadIndex> members(byLightness_.begin() + static_cast<std::ptrdiff_t>(first),
                                         byLightness_.begin() + static_cast<std::ptrdiff_t>(last));
        std::stable_sort(members.begin(), members.end(), [&](threadIndex x, threadIndex y) {
            const std::size_t bx = bandOf(x), by = bandOf(y);
            return bx != by ? bx < by : labs_[x].a < labs_[y].a;
        });
        for (std::size_t i = 0; i < members.size();) {
            slab s;
            s.LMin = sortedTerms_[first].L;
            s.LMax = sortedTerms_[last - 1].L;
            s.First = slabbed_.size();
            const std::size_t band = bandOf(members[i]);
            for (; i < members.size() && bandOf(members[i]) == band; ++i) {
                const boundTerms& t = terms_[members[i]];
                s.MaxChroma = std::max(s.MaxChroma, t.Chroma);
                s.MaxRotation = std::max(s.MaxRotation, t.Rotation);
                s.MaxLightnessWeight = std::max(s.MaxLightnessWeight, t.LightnessWeight);
                slabbed_.push_back(members[i]);
                slabbedTerms_.push_back(t);
            }
            s.Last = slabbed_.size();
            slabs_.push_back(s);
        }
        first = last;
    }
}

// Visits the slabs outward from the stitch's lightness; in each, only the candidates whose a
// and b lie within reach of the best so far. A candidate passed over has a lower bound above the
// best, so the answer is the walk's, ties included.
threadIndex threadMatcher::nearestInSlabs(const stitchColor& color, threadIndex hint) const {
    const Lab& lab = color.Perceived;
    const boundTerms own = termsOf(lab);
    double bestDifference = std::numeric_limits<double>::infinity();
    threadIndex best = 0;
    if (hint < colors_.size()) {
        bestDifference = ciede2000(lab, labs_[hint]);
        best = hint;
    }
    auto visitSlab = [&](const slab& s) {
        const double dl = std::max({0.0, s.LMin - lab.L, lab.L - s.LMax}) /
                          std::max(own.LightnessWeight, s.MaxLightnessWeight);
        if (dl > bestDifference) {
            return;
        }
        auto from = slabbedTerms_.begin() + static_cast<std::ptrdiff_t>(s.First);
        auto to = slabbedTerms_.begin() + static_cast<std::ptrdiff_t>(s.Last);
        double reach = std::numeric_limits<double>::infinity();
        if (bestDifference < std::numeric_limits<double>::infinity()) {
            // share * da^2 / weight^2 <= the bound: beyond this reach in a, it exceeds the best.
            const double weight = 1.0 + 0.03375 * (own.Chroma + s.MaxChroma);
            const double share = 1.0 - 0.4330127018922193 * std::max(own.Rotation, s.MaxRotation);
            reach = bestDifference * weight / std::sqrt(share) * (1.0 + 1e-9);
            const double low = lab.a - reach, high = lab.a + reach;
            from = std::lower_bound(from, to, low,
                                    [](const boundTerms& t, double v) { return t.a < v; });
            to = std::upper_bound(from, to, high,
                                  [](double v, const boundTerms& t) { return v < t.a; });
        }
        for (auto it = from; it != to; ++it) {
            const boundTerms& t = *it;
            // The same reach holds for b, and costs one comparison.
            if (std::abs(t.b - lab.b) > reach ||
                lowerBoundSquared(own, t) > bestDifference * bestDifference) {
                continue;
            }
            const threadIndex k = slabbed_[static_cast<std::size_t>(it - slabbedTerms_.begin())];
            const double d = ciede2000(lab, Lab{t.L, t.a, t.b});
            if (d < bestDifference || (d == bestDifference && k < best)) {
                bestDifference = d;
                best = k;
            }
        }
    };
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(slabs_.size());
    std::ptrdiff_t up = std::lower_bound(slabs_.begin(), slabs_.end(), lab.L,
                                         [](const slab& s, double l) { return s.LMax < l; }) -
                        slabs_.begin();
    std::ptrdiff_t down = up - 1;
    // A slab further in lightness than the best allows, at the largest weight, ends its side.
    for (;;) {
        const double reach = bestDifference * maxLightnessWeight;
        const bool canUp = up < count && slabs_[up].LMin - lab.L <= reach;
        const bool canDown = down >= 0 && lab.L - slabs_[down].LMax <= reach;
        if (!canUp && !canDown) {
            break;
        }
        if (canUp && (!canDown || slabs_[up].LMin - lab.L <= lab.L - slabs_[down].LMax)) {
            visitSlab(slabs_[up++]);
        } else {
            visitSlab(slabs_[down--]);
        }
    }
    return best;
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
    for (const threadIndex k : candidates) {
        if (lowerBoundSquared(own, terms_[k]) > bestDifference * bestDifference) {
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
    if (!slabs_.empty()) {
        return nearestInSlabs(color, hint);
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

}  // namespace backend
