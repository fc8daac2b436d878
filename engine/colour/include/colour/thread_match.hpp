#pragma once
// Matching a stitch's colour to a thread of the chosen range: by plain RGB distance, or by
// CIEDE2000 between CIELAB colours. The perceptual search is exact (the thread it returns has the
// smallest CIEDE2000 difference of all, the earlier row on ties) but visits few threads: the
// threads are kept in order of lightness, and a thread whose lightness alone, or a cheap bound on
// its chroma and hue, already puts it further away than the best found so far is passed over.
// Immutable once made; any thread, several at once.

#include <cstdint>
#include <span>
#include <vector>

#include "colour/colors.hpp"
#include "colour/lab.hpp"
#include "core/chart_options.hpp"

namespace backend {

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
    threadMatcher(std::span<const DMCColor> threads, Matching match);

    std::size_t size() const { return threads_.size(); }
    const DMCColor& thread(std::size_t index) const { return threads_[index]; }
    Matching matching() const { return match_; }

    // The difference the chart is made with: colorDistance or CIEDE2000.
    double difference(const stitchColor& color, std::size_t thread) const;

    // The nearest thread of the whole range. `hint`, a thread likely to be near (the match of
    // the stitch before), is tried first so that the search can rule out more threads early; it
    // never changes the answer.
    std::uint16_t nearest(const stitchColor& color, std::uint16_t hint = noHint) const;
    static constexpr std::uint16_t noHint = 0xffff;
    // The nearest of `candidates`, thread indices in ascending order (not empty).
    std::uint16_t nearestOf(const stitchColor& color,
                            std::span<const std::uint16_t> candidates) const;

  private:
    std::span<const DMCColor> threads_;
    Matching match_;
    std::vector<Lab> labs_;                   // of each thread
    std::vector<boundTerms> terms_;           // of each thread, for the search's bound
    std::vector<std::uint16_t> byLightness_;  // thread indices, darkest first
};

}  // namespace backend
