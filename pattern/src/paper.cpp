/*
 * Gives paper sizes in points, upright, with their display names, and chooses a paper from option
 * text or from the system's locale. A4 is the fallback throughout, except that unknown option text
 * is an error.
 */
#include "pattern/paper.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>

#include "core/excerpt.hpp"

namespace pattern {

namespace {
// A point is 1/72 inch, so A4's 210 mm come to about 595.3 points.
constexpr double pointsPerMm = 72.0 / 25.4;
}

PaperSize paperSize(Paper paper) {
    switch (paper) {
        case Paper::A3:
            return {297 * pointsPerMm, 420 * pointsPerMm};
        case Paper::Letter:
            return {612, 792};
        case Paper::A4:
            break;
    }
    return {210 * pointsPerMm, 297 * pointsPerMm};
}

std::string_view paperName(Paper paper) {
    switch (paper) {
        case Paper::A3:
            return "A3";
        case Paper::Letter:
            return "US Letter";
        case Paper::A4:
            break;
    }
    return "A4";
}

// Matches lower-case words exactly; the display name "US Letter" isn't accepted.
backend::Result<Paper> parsePaper(std::string_view text) {
    if (text == "a4")
        return Paper::A4;
    if (text == "a3")
        return Paper::A3;
    if (text == "letter")
        return Paper::Letter;
    return backend::fail("unknown paper \"" + backend::excerpt(text) + "\"");
}

Paper systemPaper() {
    // An empty name takes LC_PAPER (or LC_ALL / LANG) from the environment, as setlocale would.
    locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return Paper::A4;
    // glibc hands the paper's millimetres back as a number stored in the pointer itself.
    const auto width = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    // Freed only after both reads, which need the locale alive.
    freelocale(locale);
    // US Letter in whole millimetres; other sizes, A3 included, give A4.
    return width == 216 && height == 279 ? Paper::Letter : Paper::A4;
}

}  // namespace pattern
