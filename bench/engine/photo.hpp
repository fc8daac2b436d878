#pragma once
// Photo-like test pictures for the benchmarks: smooth value noise in several octaves over a
// sky-to-ground gradient, with round "faces" that carry small blue eyes and a fine grain, so the
// picture neither compresses like a flat drawing nor looks like pure noise. Exits on failure.

namespace benchpics {

// Writes the same WIDTH x HEIGHT picture as a quality-90 4:2:0 JPEG and as an 8-bit RGB PNG;
// either path may be null. Another seed gives another landscape and other faces.
void makePhoto(int width, int height, const char* jpegPath, const char* pngPath, unsigned seed = 0);

// A quality-90 JPEG of smooth waves of every hue with a fine grain: a picture that uses most of
// the 40 thread colours, where the choice of the kept colours matters most.
void makeColourField(int width, int height, const char* jpegPath);

// The 40 thread colours as a 40 x 1 RGB PNG.
void makePalette(const char* path);

}  // namespace benchpics
