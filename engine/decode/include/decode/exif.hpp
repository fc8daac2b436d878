#pragma once
// The one EXIF fact the stitcher needs: how the camera was held. Cameras store the sensor's rows
// as they came and record the turn in IFD0's orientation tag; a browser shows the picture turned
// back upright, and so must the chart.

#include <cstddef>
#include <cstdint>

namespace backend {

// The orientation (1..8) recorded in an APP1 payload that starts "Exif\0\0" followed by a TIFF
// block ("II" or "MM", IFD0 tag 0x0112). Anything missing, malformed or out of range gives 1
// (upright); every read is bounds-checked, so any bytes are safe to pass.
int exifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace backend
