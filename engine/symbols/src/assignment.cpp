#include "symbols/assignment.hpp"

#include <algorithm>
#include <numeric>

#include "symbols/symbol_set.hpp"

namespace backend {

std::vector<std::size_t> rankByStitches(const std::vector<std::int64_t>& stitches) {
    std::vector<std::size_t> order(stitches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stitches[a] > stitches[b]; });
    std::vector<std::size_t> rank(stitches.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank[order[i]] = i;
    }
    return rank;
}

std::vector<std::string> assignSymbols(const std::vector<std::int64_t>& stitches,
                                       const Touching& touching, bool halfStitches) {
    const auto list = symbolList();
    const std::size_t families = familyCount();
    const std::size_t threads = stitches.size();
    // "/" and "\\" sit out a chart with half stitches: one family fewer to go round.
    const bool onePerFamily = threads < families - (halfStitches ? 1 : 0);
    // Every symbol a thread may take, plainest first: the list, then as many pairs as threads,
    // each pair a family of its own.
    struct candidate {
        std::string Symbol;
        std::size_t Family;
        SymbolOutline Outline;
        bool Lines;
    };
    std::vector<candidate> pool;
    pool.reserve(list.size() + threads);
    for (const std::string_view symbol : list) {
        const std::size_t family = familyOf(symbol);
        pool.push_back({std::string(symbol), family, outlineOf(family), readsAsLines(family)});
    }
    for (std::size_t i = 0; i < threads; ++i) {
        pool.push_back({symbolForRank(list.size() + i), families + i, SymbolOutline::None, false});
    }
    const std::size_t familyIds = families + threads;
    const std::size_t slash = familyOf("/");
    constexpr std::size_t outlines = static_cast<std::size_t>(SymbolOutline::Arrow) + 1;

    // A thread passes over a plainer symbol only for a few places, and only for an outline it
    // shares with neighbours that make up more than a twentieth of its edges.
    constexpr std::size_t lookAhead = 6;
    constexpr double outlineTolerance = 0.05;
    // A thread with more than this share of the stitches may fill an area, where a field of
    // lines would read as the grid's own.
    constexpr double linesShare = 0.01;
    std::int64_t total = 0;
    for (const std::int64_t n : stitches) {
        total += n;
    }

    std::vector<std::size_t> order(threads);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stitches[a] > stitches[b]; });
    std::vector<std::size_t> held(threads, pool.size());  // thread -> pool index
    std::vector<bool> taken(pool.size(), false);
    std::vector<bool> familyUsed(familyIds, false);
    // The families' weights around the thread choosing, set and cleared through `weighed` so
    // that each choice costs its own neighbours, not every family.
    std::vector<std::int64_t> familyWeight(familyIds, 0);
    std::vector<std::size_t> weighed;
    std::size_t firstFree = 0;  // every candidate before it is taken
    std::size_t freeFamilies = families - (halfStitches ? 1 : 0);
    std::size_t freeLineFamilies = 0;
    for (std::size_t f = 0; f < families; ++f) {
        freeLineFamilies += readsAsLines(f) ? 1 : 0;
    }
    std::size_t chosenSoFar = 0;
    for (const std::size_t t : order) {
        std::int64_t outlineWeight[outlines] = {};
        std::int64_t edges = 0;
        bool slashNearby = false;
        for (const Touching::Neighbour& n : touching.neighbours(t)) {
            const std::int64_t w = n.Thread == t ? 0 : n.Meetings;
            edges += w;
            if (w == 0 || held[n.Thread] == pool.size()) {
                continue;
            }
            const candidate& theirs = pool[held[n.Thread]];
            if (familyWeight[theirs.Family] == 0) {
                weighed.push_back(theirs.Family);
            }
            familyWeight[theirs.Family] += w;
            if (theirs.Outline != SymbolOutline::None) {
                outlineWeight[static_cast<std::size_t>(theirs.Outline)] += w;
            }
            slashNearby = slashNearby || theirs.Family == slash;
        }
        const double tolerance = outlineTolerance * static_cast<double>(edges);
        // ... unless the families left would then run short for the threads still to choose.
        const bool fillsAreas =
            static_cast<double>(stitches[t]) > linesShare * static_cast<double>(total) &&
            (!onePerFamily || freeFamilies - freeLineFamilies >= threads - chosenSoFar);
        std::size_t chosen = pool.size();
        std::size_t leastFamily = pool.size();
        std::size_t leastOutline = pool.size();
        std::size_t seen = 0;
        while (firstFree < pool.size() && taken[firstFree]) {
            ++firstFree;
        }
        for (std::size_t i = firstFree; i < pool.size() && seen < lookAhead; ++i) {
            const candidate& c = pool[i];
            if (taken[i] || (onePerFamily && familyUsed[c.Family])) {
                continue;
            }
            if (((slashNearby || halfStitches) && c.Family == slash) || (fillsAreas && c.Lines)) {
                continue;
            }
            if (familyWeight[c.Family] > 0) {
                if (leastFamily == pool.size() ||
                    familyWeight[c.Family] < familyWeight[pool[leastFamily].Family]) {
                    leastFamily = i;
                }
                continue;
            }
            ++seen;
            const std::int64_t shared = c.Outline == SymbolOutline::None
                                            ? 0
                                            : outlineWeight[static_cast<std::size_t>(c.Outline)];
            if (static_cast<double>(shared) <= tolerance) {
                chosen = i;
                break;
            }
            if (leastOutline == pool.size() ||
                shared < outlineWeight[static_cast<std::size_t>(pool[leastOutline].Outline)]) {
                leastOutline = i;
            }
        }
        if (chosen == pool.size()) {
            chosen = leastOutline != pool.size() ? leastOutline : leastFamily;
        }
        for (const std::size_t f : weighed) {
            familyWeight[f] = 0;
        }
        weighed.clear();
        held[t] = chosen;
        taken[chosen] = true;
        if (!familyUsed[pool[chosen].Family] && pool[chosen].Family < families) {
            --freeFamilies;
            freeLineFamilies -= pool[chosen].Lines ? 1 : 0;
        }
        familyUsed[pool[chosen].Family] = true;
        ++chosenSoFar;
    }
    std::vector<std::string> symbols(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        symbols[t] = pool[held[t]].Symbol;
    }
    return symbols;
}

}  // namespace backend
