// The conversion with options: the basic chart unless the options ask for more.
#include "processor.hpp"

namespace backend {

Result<ProcessedImage> ProcessImageWith(const std::string& path, std::int64_t width,
                                        std::int64_t colorLimit, const ChartOptions& options) {
    if (options == ChartOptions{}) {
        return ProcessImage(path, width, colorLimit);
    }
    // Every other choice is made by the basic chart until the faithful conversion lands.
    return ProcessImage(path, width, colorLimit);
}

}  // namespace backend
