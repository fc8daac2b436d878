#pragma once
// Matching a stitch's colour to a thread of the chosen range: by plain RGB distance, or by
// CIEDE2000 between CIELAB colours. The perceptual search is exact (the thread it returns has the
// smallest CIEDE2000 difference of all, the earlier row on ties) but visits few threads: the
// threads are kept in order of lightness, and a thread whose lightness alone, or a cheap bound on
// its chroma and hue, already puts it further away than the best found so far is passed over.
//
// With blends, the candidates are the threads and every blend of two neighbouring shades of the
// range (one strand each): two threads at most blendPairLimit apart, about 16,000 blends for the
// full range. A blend is chosen for a stitch only where it earns its place: where it comes nearer
// the stitch's colour than every single thread on offer by more than blendMargin (nearestOf), so
// that flat areas stay single threads and blends appear where shades meet. Immutable once made;
// any thread, several at once.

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

// The most CIEDE2000 two threads of a blend may lie apart. Up close a blend shows its two strands
// side by side; two neighbouring shades read as one colour with a little texture, as designers
// use them for the steps of a gradient, while threads further apart show as a tweed of two
// colours in every square, whatever their mix looks like from across the room.
inline constexpr double blendPairLimit = 20.0;

// How much nearer (CIEDE2000) a blend must come to a stitch's colour than the best single thread
// on offer to be chosen instead: more than a step a stitcher sees (about 2.3), so a blend is
// threaded only where it shows. Measured on the fidelity bench's twelve photos at width 80 and
// 24 threads, the margin against how much nearer the chart comes than without blends and the
// share of stitches blended: 1 gives 36% nearer with 62% blended, 2 gives 28% with 39%, 3 gives
// 18% with 20%, 4 gives 9% with 9%. At 3, flat areas stay single threads, blends keep to where
// shades meet, and the chart still comes clearly nearer than without them.
inline constexpr double blendMargin = 3.0;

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
    // `blends`: the candidates are the threads, then every blend of two different threads at most
    // blendPairLimit apart (rows i < j, in order of i, then j), so that on a tie a thread wins
    // over a blend.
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

    // The blend of threads `first` and `second` (rows, either order), or noHint when the two are
    // one thread or too far apart to be blended.
    threadIndex blendOf(std::size_t first, std::size_t second) const;
    // `threads` (rows, ascending) and the blends of every two of them, ascending: the candidates
    // a chart keeping those threads may take.
    std::vector<threadIndex> withBlendsOf(std::span<const threadIndex> threads) const;

    // The nearest candidate of all, blends weighed as they are (without blendMargin). `hint`, a
    // candidate likely to be near (the match of the stitch before), is tried first so that the
    // search can rule out more candidates early; it never changes the answer. Ties go to the
    // earlier candidate.
    threadIndex nearest(const stitchColor& color, threadIndex hint = noHint) const;
    static constexpr threadIndex noHint = 0xffffffff;
    // What a stitch of `color` takes of `candidates`, candidate indices in ascending order (not
    // empty): the nearest, a blend's difference counted blendMargin larger, so that a blend is
    // taken only when it comes nearer than every single thread of them by more than the margin.
    // Ties go to the earlier candidate.
    threadIndex nearestOf(const stitchColor& color, std::span<const threadIndex> candidates) const;

  private:
    std::span<const DMCColor> threads_;
    Matching match_;
    std::vector<rgb8> colors_;       // of each candidate
    std::vector<strandPair> pairs_;  // of each blend, candidate size() - pairs_.size() on
    // Of each candidate, and in order of lightness.
    std::vector<Lab> labs_;
    std::vector<boundTerms> terms_;         // for the search's bound
    std::vector<threadIndex> byLightness_;  // candidate indices, darkest first
    std::vector<boundTerms> sortedTerms_;   // terms_ in the order of byLightness_
    // Of each thread, where its blends with later threads start in pairs_ (and one past the end).
    std::vector<std::uint32_t> firstPair_;
};

// The full range's threads and blends for perceptual matching, the candidates every chart with
// blends is matched against: made on first use (by whichever thread comes first; any other waits
// for it) and kept for the life of the process. About 3 MB.
const threadMatcher& fullRangeWithBlends();

}  // namespace backend
