// One search result and the list of them that becomes the table's rows.
#pragma once

#include <cstdint>
#include <vector>

struct Match {
    uint32_t record;    // number of the matching StarRecord
    double separation;  // in arcminutes from the search centre; 0 for an identifier match
};

// Owned by value and moved, never copied: the copy constructor is deleted so that an
// accidental copy of a 20,000-entry result does not compile.
struct MatchList {
    std::vector<Match> entries;

    MatchList() = default;
    MatchList(MatchList&&) noexcept = default;
    MatchList& operator=(MatchList&&) noexcept = default;
    MatchList(const MatchList&) = delete;
    MatchList& operator=(const MatchList&) = delete;

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const Match& operator[](size_t i) const { return entries[i]; }
};

// Nearer first; equal separations fall back on the record number.
inline bool matchLess(const Match& a, const Match& b) {
    if (a.separation == b.separation) return a.record < b.record;
    return a.separation < b.separation;
}
