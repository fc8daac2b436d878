// Fuzz target: any bytes as an EXIF block; the orientation read from them is always 1 to 8.

#include <cstdint>
#include <cstdlib>

#include "decode/exif.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int orientation = backend::exifOrientation(data, size);
    if (orientation < 1 || orientation > 8) {
        std::abort();
    }
    return 0;
}
