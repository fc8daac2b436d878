#pragma once
// How a chart is made beyond the basic rule: which threads it may use, how a stitch is matched to
// one, and whether the finished chart is cleaned up. The default record is the basic chart: 40
// threads, the colour under each stitch's centre matched by plain RGB distance, nothing cleaned.

namespace backend {

enum class ThreadRange {
    Basic,  // the 40 threads of dmcPalette
    Full,   // the whole six-strand range (dmcFullPalette)
};

enum class Matching {
    RGB,         // the pixel under the stitch's centre, nearest by RGB distance
    Perceptual,  // the average of the stitch's whole footprint, nearest by CIEDE2000
};

struct ChartOptions {
    ThreadRange Threads = ThreadRange::Basic;
    Matching Match = Matching::RGB;
    // Absorbs isolated stitches into their surroundings and merges threads that too few stitches
    // use into their nearest kept thread.
    bool Cleanup = false;
    // Lets a stitch take a blend (one strand each of two threads) where that is nearer than any
    // thread: with the full range and perceptual matching only.
    bool Blends = false;

    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};

}  // namespace backend
