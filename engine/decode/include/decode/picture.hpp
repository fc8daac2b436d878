#pragma once
// The decoders' shared vocabulary: a picture's size, how a raster pixel takes its colour from the
// picture, and the small raster the decoders sample into. Plain data; any thread.

#include <cstdint>
#include <functional>
#include <vector>

namespace backend {

struct PictureSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// The sampled picture: Width x Height pixels, three bytes each (red, green, blue), row-major from
// the top-left. Colours are premultiplied by alpha exactly as a nearest-neighbour resize with
// source-over onto transparent black leaves them: 8-bit c, a -> floor(floor(c*a*257/255)/256);
// 16-bit samples are premultiplied at 16 bits (high byte of floor(c*a/65535)). Alpha is dropped.
struct SampledPicture {
    PictureSize Source;  // the decoded picture's size, upright
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<std::uint8_t> RGB;
    // Sampling::Area only: the mean colour of each stitch's footprint in linear light (0..1),
    // three floats a pixel in the order of RGB; RGB then holds the same means in 8-bit sRGB.
    std::vector<float> Linear;
    // Sampling::AreaByAlpha of a picture that can be transparent only (empty for one without
    // alpha or a transparent colour, and for every JPEG): the mean alpha of each stitch's
    // footprint, 0..1. Below one half exactly when the
    // footprint's alpha sums to less than half its pixels' (no rounding tips a footprint over).
    std::vector<float> Coverage;
};

// How a raster pixel takes its colour from the picture.
enum class Sampling {
    Centre,  // the source pixel under the raster pixel's centre (the rule below)
    // The mean, in linear light, of every source pixel of the raster pixel's footprint: column x
    // covers source columns [floor(x*Ws/W), floor((x+1)*Ws/W)), rows alike; when the raster is
    // larger than the picture, a footprint that would be empty takes the one pixel at its start.
    // Each source pixel counts with its colour composited onto black as Centre does.
    Area,
    // As Area, but each source pixel's own colour counts by its alpha, so what lies under a
    // transparent pixel never tints the stitch: the mean is sum(alpha * colour) / sum(alpha), and
    // the footprint's mean alpha goes to Coverage. A footprint without any alpha is black. A
    // picture without alpha or a transparent colour gives exactly what Area gives.
    AreaByAlpha,
};

// Called once with the picture's upright size, before any pixel is decoded; returns the raster
// size to sample into. Destination pixel (x, y) takes source column floor((2x+1)*Ws/(2*W)) and
// row floor((2y+1)*Hs/(2*H)), computed in unsigned 64-bit integers.
using ChooseSize = std::function<PictureSize(PictureSize source)>;

}  // namespace backend
