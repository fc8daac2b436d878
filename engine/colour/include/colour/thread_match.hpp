#pragma once
// Matching a stitch's colour to a thread of the chosen range: by plain RGB distance, or by
// CIEDE2000 between CIELAB colours. The perceptual search is exact (the thread it returns has the
// smallest CIEDE2000 difference of all, the earlier row on ties) but visits few threads: the
// threads are kept in order of lightness, and a thread whose lightness alone, or a cheap bound on
// its chroma and hue, already puts it further away than the best found so far is passed over.
// With blends, the candidates are the threads and every blend of two different threads of the
// range (one strand each), about 100,000 for the full range, laid out in a tree of boxes in Lab
// whose bounds rule out whole boxes: the search stays exact and works out the difference to
// about a dozen of them. Immutable once made; any thread, several at once.

#include <cstdint>
#include <span>
#include <vector>

#include "colour/blend.hpp"
#include "colour/colors.hpp"
#include "colour/lab.hpp"
#include "core/chart_options.hpp"

namespace backend {

// A candidate of the matcher: a thread's row in its table, or, past the threads, a blend.
using threadIndex = std::uint32_t;

// The threads of a candidate, as rows of the matcher's table: the same row twice for a thread.
struct strandPair {
    std::uint16_t First = 0, Second = 0;

    bool blend() const { return First != Second; }
    friend bool operator==(const strandPair&, const strandPair&) = default;
};

// The thread table of a range: dmcPalette or dmcFullPalette.
std::span<const DMCColor> threadsOf(ThreadRange range);

// A stitch's colour as matching sees it: 8-bit sRGB for RGB distance, CIELAB for CIEDE2000.
struct stitchColor {
    std::uint8_t R = 0, G = 0, B = 0;
    Lab Perceived;
};

stitchColor stitchColorOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// What the perceptual search's lower bound needs of one colour, worked out once.
struct boundTerms {
    double L = 0, a = 0, b = 0;
    double Chroma = 0;
    double LightnessWeight = 1;  // CIEDE2000's SL at this lightness
    double Rotation = 0;         // CIEDE2000's RC at 1.5 times this chroma
    bool Calm = false;           // hue far from the blues, where the rotation term acts
};

class threadMatcher {
  public:
    // `blends`: the candidates are the threads, then every blend of two different threads (rows
    // i < j, in order of i, then j), so that on a tie a thread wins over a blend.
    threadMatcher(std::span<const DMCColor> threads, Matching match, bool blends = false);

    // Candidates: the threads, and the blends when asked for.
    std::size_t size() const { return colors_.size(); }
    std::size_t threadCount() const { return threads_.size(); }
    const DMCColor& thread(std::size_t row) const { return threads_[row]; }
    Matching matching() const { return match_; }

    // The threads of candidate `k`, and the colour it shows (a blend's mix).
    strandPair strands(threadIndex k) const;
    rgb8 color(threadIndex k) const { return colors_[k]; }

    // The difference the chart is made with: colorDistance or CIEDE2000.
    double difference(const stitchColor& color, threadIndex k) const;

    // The nearest candidate of all. `hint`, a candidate likely to be near (the match of the
    // stitch before), is tried first so that the search can rule out more candidates early; it
    // never changes the answer. Ties go to the earlier candidate.
    threadIndex nearest(const stitchColor& color, threadIndex hint = noHint) const;
    static constexpr threadIndex noHint = 0xffffffff;
    // The nearest of `candidates`, candidate indices in ascending order (not empty).
    threadIndex nearestOf(const stitchColor& color, std::span<const threadIndex> candidates) const;

  private:
    std::span<const DMCColor> threads_;
    Matching match_;
    std::vector<rgb8> colors_;       // of each candidate
    std::vector<strandPair> pairs_;  // of each blend, candidate size() - pairs_.size() on
    // Without blends: of each candidate, and in order of lightness.
    std::vector<Lab> labs_;
    std::vector<boundTerms> terms_;         // for the search's bound
    std::vector<threadIndex> byLightness_;  // candidate indices, darkest first
    std::vector<boundTerms> sortedTerms_;   // terms_ in the order of byLightness_
    // A candidate's Lab and bound terms: in terms_, or with blends in treeTerms_.
    const boundTerms& termsAt(threadIndex k) const {
        return positions_.empty() ? terms_[k] : treeTerms_[positions_[k]];
    }
    Lab labOf(threadIndex k) const {
        if (positions_.empty()) {
            return labs_[k];
        }
        const boundTerms& t = treeTerms_[positions_[k]];
        return {t.L, t.a, t.b};
    }

    // With blends, the candidates also lie in a tree of boxes in Lab, each box split in two
    // across its widest side until a few candidates are left; every box knows the largest
    // chroma, rotation and lightness weight inside it, so one lower bound rules out all of it.
    struct box {
        double LMin = 0, LMax = 0, aMin = 0, aMax = 0, bMin = 0, bMax = 0;
        double MaxChroma = 0, MaxRotation = 0, MaxLightnessWeight = 1;
        bool Calm = true;                    // every candidate inside has a calm hue
        std::uint32_t First = 0, Last = 0;   // in treeTerms_
        std::uint32_t Lower = 0, Upper = 0;  // the two halves, none (0) for a leaf
    };
    std::vector<box> boxes_;                // the root first
    std::vector<boundTerms> treeTerms_;     // of each candidate, in the order of the leaves
    std::vector<threadIndex> treeOrder_;    // candidate indices, in the same order
    std::vector<std::uint32_t> positions_;  // of each candidate in that order
    void buildTree();
    threadIndex nearestInTree(const stitchColor& color, threadIndex hint) const;
};

// The full range's threads and blends for perceptual matching, the candidates every chart with
// blends is matched against: made on first use (by whichever thread comes first; any other waits
// for it) and kept for the life of the process, so that the next chart is not laid out again.
// About 9 MB.
const threadMatcher& fullRangeWithBlends();

}  // namespace backend
