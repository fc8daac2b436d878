#pragma once
// The sheets a pattern is printed on, upright, in PDF points (1/72 inch); the layout turns the
// chart pages when that saves one.

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace pattern {

enum class Paper { A4, A3, Letter };

struct PaperSize {
    double Width = 0;  // points
    double Height = 0;
};

PaperSize paperSize(Paper paper);

// "A4", "A3" or "US Letter", as the cover names the sheet.
std::string_view paperName(Paper paper);

// "a4", "a3" or "letter"; anything else: `unknown paper "<text>"`.
backend::Result<Paper> parsePaper(std::string_view text);

// The sheet of the process's LC_PAPER locale category: US Letter when the locale's paper is
// 216 x 279 mm, A4 for anything else (A3 is never a system default). Reads the locale with
// newlocale, so it is safe on any thread and leaves the process's locale alone.
Paper systemPaper();

}  // namespace pattern
