#pragma once
// The order a key lists threads in, which the symbols follow where stitch counts tie: DMC's
// BLANC, ECRU, numeric codes by number, then other codes; then other makers' threads by maker in
// the same order; then the blends by their first and second threads. Any thread.

#include <string>

#include "core/chart_document.hpp"

namespace backend {

// True when code `a` comes before `b`.
bool codeBefore(const std::string& a, const std::string& b);

// True when one maker's thread comes before another's: DMC's (and colours without a maker, which
// stand among them) first, then the others by maker, each by code.
bool threadBefore(const std::string& brandA, const std::string& codeA, const std::string& brandB,
                  const std::string& codeB);

// True when palette entry `a` comes before `b`: single threads first, then blends by their
// first thread and then their second.
bool entryBefore(const PaletteEntry& a, const PaletteEntry& b);

}  // namespace backend
