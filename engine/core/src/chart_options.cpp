/*
 * Converts chart options to and from text. The value tables serve both directions: setChartOption
 * finds the text's position in its table and sets the field from it, while chartOptionText picks
 * the text at the position that stands for the field. An unknown name has an empty list of values,
 * which is how setChartOption tells it from a bad value.
 */
#include "core/chart_options.hpp"

#include <array>

namespace backend {

namespace {

constexpr std::array<std::string_view, 4> names{"threads", "match", "cleanup", "blends"};
// Order matters: position 1 is read and written as Full here, and as Perceptual in the next table.
constexpr std::array<std::string_view, 2> threadValues{"basic", "full"};
constexpr std::array<std::string_view, 2> matchValues{"rgb", "perceptual"};
// Here position 0 means on, the reverse of the tables above.
constexpr std::array<std::string_view, 2> cleanupValues{"true", "false"};  // and blends'

// The position of `value` among the values of `name`, or -1.
int valueIndex(std::string_view name, std::string_view value) {
    const auto values = chartOptionValues(name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::span<const std::string_view> chartOptionNames() {
    return names;
}

std::span<const std::string_view> chartOptionValues(std::string_view name) {
    if (name == "threads") {
        return threadValues;
    }
    if (name == "match") {
        return matchValues;
    }
    if (name == "cleanup" || name == "blends") {
        return cleanupValues;
    }
    return {};
}

OptionReading setChartOption(ChartOptions& options, std::string_view name, std::string_view value) {
    if (chartOptionValues(name).empty()) {
        return OptionReading::UnknownName;
    }
    const int index = valueIndex(name, value);
    if (index < 0) {
        return OptionReading::BadValue;
    }
    if (name == "threads") {
        options.Threads = index == 1 ? ThreadRange::Full : ThreadRange::Basic;
    } else if (name == "match") {
        options.Match = index == 1 ? Matching::Perceptual : Matching::RGB;
    } else if (name == "cleanup") {
        options.Cleanup = index == 0;
    } else {
        // Only blends can get here, since unknown names returned at the top; a name added to the
        // tables needs its own branch before this one.
        options.Blends = index == 0;
    }
    return OptionReading::Set;
}

std::string_view chartOptionText(const ChartOptions& options, std::string_view name) {
    if (name == "threads") {
        return threadValues[options.Threads == ThreadRange::Full ? 1 : 0];
    }
    if (name == "match") {
        return matchValues[options.Match == Matching::Perceptual ? 1 : 0];
    }
    if (name == "cleanup") {
        return cleanupValues[options.Cleanup ? 0 : 1];
    }
    if (name == "blends") {
        return cleanupValues[options.Blends ? 0 : 1];
    }
    return "";
}

bool chartOptionFlag(std::string_view name) {
    return name == "cleanup" || name == "blends";
}

// Blends counts as written only while it is on; other names give true whatever their value.
bool chartOptionWritten(const ChartOptions& options, std::string_view name) {
    return name != "blends" || options.Blends;
}

std::string chartOptionChoices(std::string_view name, std::string_view quote) {
    std::string out;
    const auto values = chartOptionValues(name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            // Only the last value is preceded by "or": two values read "a or b", three would read
            // "a, b or c".
            out += i + 1 == values.size() ? " or " : ", ";
        }
        out.append(quote).append(values[i]).append(quote);
    }
    return out;
}

}  // namespace backend
