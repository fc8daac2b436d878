/*
 * Compares threads in layers, each deciding only what the one before it left equal. entryBefore
 * puts single threads before blends and passes their threads to threadBefore, which settles the
 * maker and leaves the code to codeBefore. Equal inputs give false both ways round, as
 * std::stable_sort needs.
 */
#include "symbols/thread_order.hpp"

#include <algorithm>

namespace backend {

namespace {

// 0 for BLANC, 1 for ECRU, 2 for numeric codes, 3 for anything else.
int codeGroup(const std::string& code) {
    if (code == "BLANC") {
        return 0;
    }
    if (code == "ECRU") {
        return 1;
    }
    // all_of holds for an empty range, so an empty code is ruled out first and lands in group 3.
    if (!code.empty() &&
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 2;
    }
    return 3;
}

// DMC's threads (and stray colours, which stand among them) before other makers', which go by
// maker.
int makerGroup(const std::string& brand) {
    return brand.empty() || brand == "DMC" ? 0 : 1;
}

}  // namespace

bool codeBefore(const std::string& a, const std::string& b) {
    const int ga = codeGroup(a);
    const int gb = codeGroup(b);
    if (ga != gb) {
        return ga < gb;
    }
    if (ga == 2) {
        // Numeric order without parsing: drop leading zeros, then shorter is smaller.
        const auto strip = [](const std::string& s) {
            // "007" becomes "7" and sorts before "12"; "0" becomes empty, the smallest.
            const auto nonZero = s.find_first_not_of('0');
            return nonZero == std::string::npos ? std::string() : s.substr(nonZero);
        };
        const std::string na = strip(a);
        const std::string nb = strip(b);
        if (na.size() != nb.size()) {
            return na.size() < nb.size();
        }
        if (na != nb) {
            return na < nb;
        }
    }
    // Also settles codes equal as numbers: "05" comes before "5".
    return a < b;
}

bool threadBefore(const std::string& brandA, const std::string& codeA, const std::string& brandB,
                  const std::string& codeB) {
    const int ga = makerGroup(brandA);
    const int gb = makerGroup(brandB);
    if (ga != gb) {
        return ga < gb;
    }
    if (ga == 1 && brandA != brandB) {
        return brandA < brandB;
    }
    return codeBefore(codeA, codeB);
}

bool entryBefore(const PaletteEntry& a, const PaletteEntry& b) {
    if (a.Blend.has_value() != b.Blend.has_value()) {
        return !a.Blend.has_value();
    }
    if (threadBefore(a.Floss.Brand, a.Floss.Code, b.Floss.Brand, b.Floss.Code)) {
        return true;
    }
    // Past this test the first threads tie and both entries are blends, so both second threads can
    // be read.
    if (threadBefore(b.Floss.Brand, b.Floss.Code, a.Floss.Brand, a.Floss.Code) || !a.Blend) {
        return false;
    }
    return threadBefore(a.Blend->Brand, a.Blend->Code, b.Blend->Brand, b.Blend->Code);
}

}  // namespace backend
