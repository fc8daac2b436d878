#include "colour/thread_match.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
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
[[gnu::always_inline]] inline double lowerBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double dl = (x.L - y.L) / std::max(x.LightnessWeight, y.LightnessWeight);
    const double da = x.a - y.a, db = x.b - y.b;
    const double weight = 1.0 + 0.03375 * (x.Chroma + y.Chroma);
    const double share =
        x.Calm && y.Calm ? 1.0 - 3e-7 : 1.0 - 0.4330127018922193 * std::max(x.Rotation, y.Rotation);
    return dl * dl + share * (da * da + db * db) / (weight * weight);
}

// The same bound, tighter, for a pair that passed it: the lightness weight at the mean lightness
// itself, and the chroma weight and the stretch of a worked out from the mean chroma as
// CIEDE2000 does (G), the stretched a' giving C' <= (1 + G) C. It costs two roots, about a third
// of the difference itself. Equal to the difference for some pairs (both on the a axis), so it is
// given the slightest margin below, against rounding.
double tighterBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double meanL = (x.L + y.L) / 2.0;
    const double dl = (x.L - y.L) / lightnessWeightAt(meanL);
    const double meanC = (x.Chroma + y.Chroma) / 2.0;
    const double c7 = meanC * meanC * meanC * meanC * meanC * meanC * meanC;
    const double stretch = 1.5 - 0.5 * std::sqrt(c7 / (c7 + 6103515625.0));
    const double da = stretch * (x.a - y.a), db = x.b - y.b;
    const double weight = 1.0 + 0.0225 * stretch * (x.Chroma + y.Chroma);
    const double share =
        x.Calm && y.Calm ? 1.0 - 3e-7 : 1.0 - 0.4330127018922193 * std::max(x.Rotation, y.Rotation);
    return (dl * dl + share * (da * da + db * db) / (weight * weight)) * (1.0 - 1e-9);
}

// The tightest bound, for a pair that passed the others: the chroma and hue differences taken
// apart (from the stretched a' as CIEDE2000 forms them, C' and the vector difference giving
// dH'^2 = |dv'|^2 - dC'^2), the hue's weight SH at its largest for the mean C' (the hue factor T
// never exceeds 1.5725), the chroma's SC as it is. Four roots, about half the difference itself.
double tightestBoundSquared(const boundTerms& x, const boundTerms& y) {
    const double meanL = (x.L + y.L) / 2.0;
    const double dl = (x.L - y.L) / lightnessWeightAt(meanL);
    const double meanC = (x.Chroma + y.Chroma) / 2.0;
    const double c7 = meanC * meanC * meanC * meanC * meanC * meanC * meanC;
    const double stretch = 1.5 - 0.5 * std::sqrt(c7 / (c7 + 6103515625.0));
    const double a1 = stretch * x.a, a2 = stretch * y.a;
    const double c1 = std::sqrt(a1 * a1 + x.b * x.b), c2 = std::sqrt(a2 * a2 + y.b * y.b);
    const double dc = c2 - c1, da = a2 - a1, db = y.b - x.b;
    const double dh2 = std::max(0.0, da * da + db * db - dc * dc);
    const double meanCp = (c1 + c2) / 2.0;
    const double sc = 1.0 + 0.045 * meanCp, sh = 1.0 + 0.015 * 1.5725 * meanCp;
    const double share =
        x.Calm && y.Calm ? 1.0 - 3e-7 : 1.0 - 0.4330127018922193 * std::max(x.Rotation, y.Rotation);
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
    if (blends) {
        buildTree();
        return;
    }
    labs_.resize(count);
    terms_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        labs_[k] = labFromRGB(colors_[k].R, colors_[k].G, colors_[k].B);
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

namespace {

// Puts at `middle` the element that belongs there in the order `before` (a strict order
// without ties), every one before it earlier and every one after it later, as nth_element
// does; `scratch` holds at least last - first elements. Quickselect whose partition never
// branches on the data: along a side of a box of colours each comparison is a coin toss, and a
// mispredicted branch per element costs more than writing every element twice, to the front of
// the range and to the scratch, and keeping the copy that counts.
template <class T, class Before>
void selectMiddle(T* first, T* middle, T* last, T* scratch, Before before) {
    auto medianOf = [&](T* x, T* y, T* z) {
        if (before(*x, *y)) {
            return before(*y, *z) ? y : (before(*x, *z) ? z : x);
        }
        return before(*x, *z) ? x : (before(*y, *z) ? z : y);
    };
    while (last - first > 16) {
        std::swap(*medianOf(first, first + (last - first) / 2, last - 1), *(last - 1));
        const T pivot = *(last - 1);
        T* earlier = first;
        std::size_t later = 0;
        for (T* p = first; p < last - 1; ++p) {
            const T e = *p;
            const bool isEarlier = before(e, pivot);
            *earlier = e;
            scratch[later] = e;
            earlier += isEarlier;
            later += !isEarlier;
        }
        *earlier = pivot;
        std::copy(scratch, scratch + later, earlier + 1);
        if (middle == earlier) {
            return;
        }
        if (middle < earlier) {
            last = earlier;
        } else {
            first = earlier + 1;
        }
    }
    for (T* p = first + 1; p < last; ++p) {
        for (T* q = p; q > first && before(*q, *(q - 1)); --q) {
            std::swap(*q, *(q - 1));
        }
    }
}

// How many boxes a tree over `size` candidates takes, cut at medians down to `leafSize`.
std::uint32_t boxesFor(std::size_t size, std::size_t leafSize) {
    if (size <= leafSize) {
        return 1;
    }
    return 1 + boxesFor(size / 2, leafSize) + boxesFor(size - size / 2, leafSize);
}

}  // namespace

// Boxes of at most sixteen candidates: a leaf costs a few bounds, and a deeper tree more boxes
// and a longer layout. A box is cut at the median of its widest side, a and b counting about a
// third as much as lightness (CIEDE2000 divides them by a chroma weight of 1.5 to 4 where most
// threads lie, lightness by about 1): on photos a search then does a third of the work it does
// in boxes cut by their plain widest side. The boxes lie depth first, a box's lower half right
// after it and its upper half after the lower's boxes; the top few levels are cut here, and the
// boxes under them each by one worker, in the numbers their size sets aside for them.
void threadMatcher::buildTree() {
    constexpr std::size_t leafSize = 16;
    const std::size_t count = colors_.size();
    // What cutting needs, small enough that a pass over the candidates stays cheap.
    struct entry {
        std::array<double, 3> Lab;
        threadIndex Candidate;
    };
    // The blends' hundred thousand colours are worth starting workers for.
    std::vector<entry> entries(count);
    inBands(count, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            const Lab lab = labFromRGB(colors_[k].R, colors_[k].G, colors_[k].B);
            entries[k] = {{lab.L, lab.a, lab.b}, static_cast<threadIndex>(k)};
        }
    });
    boxes_.resize(boxesFor(count, leafSize));
    // Measures box i over [first, last) and, unless it is a leaf, sorts its candidates around
    // the median of its widest side; returns the median's position.
    auto cut = [&](std::uint32_t i, std::uint32_t first, std::uint32_t last, entry* scratch) {
        box& b = boxes_[i];
        b.First = first;
        b.Last = last;
        // Six running values kept in registers: through an array they would wait on memory.
        double lMin = entries[first].Lab[0], lMax = lMin, aMin = entries[first].Lab[1], aMax = aMin,
               bMin = entries[first].Lab[2], bMax = bMin;
        for (std::uint32_t p = first + 1; p < last; ++p) {
            const std::array<double, 3>& v = entries[p].Lab;
            lMin = std::min(lMin, v[0]);
            lMax = std::max(lMax, v[0]);
            aMin = std::min(aMin, v[1]);
            aMax = std::max(aMax, v[1]);
            bMin = std::min(bMin, v[2]);
            bMax = std::max(bMax, v[2]);
        }
        b.LMin = lMin;
        b.LMax = lMax;
        b.aMin = aMin;
        b.aMax = aMax;
        b.bMin = bMin;
        b.bMax = bMax;
        const std::uint32_t middle = first + (last - first) / 2;
        if (last - first <= leafSize) {
            return middle;
        }
        const double spanL = lMax - lMin, spanA = 0.35 * (aMax - aMin),
                     spanB = 0.35 * (bMax - bMin);
        std::size_t side = 0;
        if (spanA > spanL && spanA >= spanB) {
            side = 1;
        } else if (spanB > spanL && spanB > spanA) {
            side = 2;
        }
        selectMiddle(entries.data() + first, entries.data() + middle, entries.data() + last,
                     scratch, [side](const entry& x, const entry& y) {
                         const double vx = x.Lab[side], vy = y.Lab[side];
                         return (vx < vy) | ((vx == vy) & (x.Candidate < y.Candidate));
                     });
        return middle;
    };
    // Lays out box i over [first, last) and every box under it, cutting with `scratch` (at
    // least last - first long); returns the next free number.
    auto grow = [&](auto& self, std::uint32_t i, std::uint32_t first, std::uint32_t last,
                    entry* scratch) -> std::uint32_t {
        const std::uint32_t middle = cut(i, first, last, scratch);
        if (last - first <= leafSize) {
            return i + 1;
        }
        boxes_[i].Lower = i + 1;
        boxes_[i].Upper = self(self, i + 1, first, middle, scratch);
        return self(self, boxes_[i].Upper, middle, last, scratch);
    };
    // The top levels, until there are as many boxes below as workers.
    struct subtree {
        std::uint32_t Box, First, Last;
    };
    std::vector<subtree> below;
    // Not cleared: a cut writes each element of it before reading it.
    const std::unique_ptr<entry[]> scratch(new entry[count]);
    const std::size_t workers = workerCount();
    auto top = [&](auto& self, std::uint32_t i, std::uint32_t first, std::uint32_t last,
                   std::size_t share) -> std::uint32_t {
        if (share <= 1 || last - first <= leafSize) {
            below.push_back({i, first, last});
            return i + boxesFor(last - first, leafSize);
        }
        const std::uint32_t middle = cut(i, first, last, scratch.get());
        boxes_[i].Lower = i + 1;
        boxes_[i].Upper = self(self, i + 1, first, middle, share / 2);
        return self(self, boxes_[i].Upper, middle, last, share - share / 2);
    };
    top(top, 0, 0, static_cast<std::uint32_t>(count), workers);
    inBands(below.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t s = first; s < last; ++s) {
            grow(grow, below[s].Box, below[s].First, below[s].Last, scratch.get() + below[s].First);
        }
    });
    // The candidates' terms lie in the leaves' order only: a search reads them in sequence, and
    // a candidate's own are found through its position.
    treeOrder_.resize(count);
    positions_.resize(count);
    treeTerms_.resize(count);
    inBands(count, [&](std::size_t first, std::size_t last) {
        for (std::size_t p = first; p < last; ++p) {
            const entry& e = entries[p];
            treeOrder_[p] = e.Candidate;
            positions_[e.Candidate] = static_cast<std::uint32_t>(p);
            treeTerms_[p] = termsOf(Lab{e.Lab[0], e.Lab[1], e.Lab[2]});
        }
    });
    // The weights and rotation a box's bound takes are the largest inside it: the leaves' from
    // their candidates, every other box's from its halves, which come after it.
    for (std::size_t i = boxes_.size(); i-- > 0;) {
        box& b = boxes_[i];
        if (b.Lower == 0) {
            for (std::uint32_t p = b.First; p < b.Last; ++p) {
                const boundTerms& t = treeTerms_[p];
                b.MaxChroma = std::max(b.MaxChroma, t.Chroma);
                b.MaxRotation = std::max(b.MaxRotation, t.Rotation);
                b.MaxLightnessWeight = std::max(b.MaxLightnessWeight, t.LightnessWeight);
                b.Calm = b.Calm && t.Calm;
            }
            continue;
        }
        for (const box* half : {&boxes_[b.Lower], &boxes_[b.Upper]}) {
            b.MaxChroma = std::max(b.MaxChroma, half->MaxChroma);
            b.MaxRotation = std::max(b.MaxRotation, half->MaxRotation);
            b.MaxLightnessWeight = std::max(b.MaxLightnessWeight, half->MaxLightnessWeight);
            b.Calm = b.Calm && half->Calm;
        }
    }
}

// Depth first through the boxes, the nearer half first; a box whose bound exceeds the best so
// far is passed over whole, and inside a leaf every candidate whose own bound does. A candidate
// passed over is further than the best, so the answer is a full scan's, ties included.
threadIndex threadMatcher::nearestInTree(const stitchColor& color, threadIndex hint) const {
    const Lab& lab = color.Perceived;
    const boundTerms own = termsOf(lab);
    double bestDifference = std::numeric_limits<double>::infinity();
    double bestSquared = bestDifference;
    threadIndex best = 0;
    if (hint < colors_.size()) {
        bestDifference = ciede2000(lab, labOf(hint));
        bestSquared = bestDifference * bestDifference;
        best = hint;
    }
    // How far a value lies outside [low, high].
    auto outside = [](double value, double low, double high) {
        return std::max(0.0, std::max(low - value, value - high));
    };
    // lowerBoundSquared with each of the box's terms at its least: the distance to the box on
    // each side, the largest weights and rotation inside it.
    auto boundOf = [&](const box& b) {
        const double dl =
            outside(lab.L, b.LMin, b.LMax) / std::max(own.LightnessWeight, b.MaxLightnessWeight);
        const double da = outside(lab.a, b.aMin, b.aMax);
        const double db = outside(lab.b, b.bMin, b.bMax);
        const double weight = 1.0 + 0.03375 * (own.Chroma + b.MaxChroma);
        const double share = own.Calm && b.Calm
                                 ? 1.0 - 3e-7
                                 : 1.0 - 0.4330127018922193 * std::max(own.Rotation, b.MaxRotation);
        return dl * dl + share * (da * da + db * db) / (weight * weight);
    };
    // A box is ruled out only clearly beyond the best, so rounding in its bound never hides a
    // candidate that ties.
    constexpr double margin = 1.0 + 1e-9;
    struct pending {
        std::uint32_t Box;
        double Bound;
    };
    // The tree is cut at medians, so it is at most 32 boxes deep, and at most one half of each
    // level waits.
    std::array<pending, 64> stack;
    std::size_t waiting = 0;
    stack[waiting++] = {0, boundOf(boxes_[0])};
    while (waiting > 0) {
        const pending next = stack[--waiting];
        if (next.Bound > bestSquared * margin) {
            continue;
        }
        const box& b = boxes_[next.Box];
        if (b.Lower == 0) {
            for (std::uint32_t p = b.First; p < b.Last; ++p) {
                const boundTerms& t = treeTerms_[p];
                if (lowerBoundSquared(own, t) > bestSquared ||
                    tighterBoundSquared(own, t) > bestSquared ||
                    tightestBoundSquared(own, t) > bestSquared) {
                    continue;
                }
                const threadIndex k = treeOrder_[p];
                const double d = ciede2000(lab, Lab{t.L, t.a, t.b});
                if (d < bestDifference || (d == bestDifference && k < best)) {
                    bestDifference = d;
                    bestSquared = d * d;
                    best = k;
                }
            }
            continue;
        }
        const double lower = boundOf(boxes_[b.Lower]), upper = boundOf(boxes_[b.Upper]);
        if (lower <= upper) {
            stack[waiting++] = {b.Upper, upper};
            stack[waiting++] = {b.Lower, lower};
        } else {
            stack[waiting++] = {b.Lower, lower};
            stack[waiting++] = {b.Upper, upper};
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
    return ciede2000(color.Perceived, labOf(k));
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
        const boundTerms& t = termsAt(k);
        if (lowerBoundSquared(own, t) > bestDifference * bestDifference) {
            continue;
        }
        const double d = ciede2000(color.Perceived, Lab{t.L, t.a, t.b});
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
    if (!boxes_.empty()) {
        return nearestInTree(color, hint);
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
        bestDifference = ciede2000(lab, labOf(hint));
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
