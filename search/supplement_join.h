// The searches over the main catalogue and Tycho-2 Supplement 1 together: each runs on both,
// and their answers join in the order the search gives its own.
#pragma once

#include <cstdint>
#include <vector>

#include "search/cross_match.h"
#include "search/identifier_lookup.h"
#include "search/match.h"

enum class StarSource : uint8_t { Main, Supplement };

// A match and the catalogue whose record it names.
struct SourcedMatch {
    Match match;
    StarSource source;
};

// The two lists of a cone search joined nearest first; at equal separations the main
// catalogue's star comes first, then each list's own order.
std::vector<SourcedMatch> joinNearestFirst(const MatchList& main, const MatchList& supplement);

// The two answers of one identifier: the main catalogue's, then the supplement's.
std::vector<SourcedMatch> joinIdentifierAnswers(const MatchList& main, const MatchList& supplement);

// An answer of a batch and the catalogue it comes from.
struct SourcedHit {
    IdentifierHit hit;
    StarSource source;
};

// The answers of a batch in query order; for each query the main catalogue's, then the
// supplement's.
std::vector<SourcedHit> joinBatchAnswers(const std::vector<IdentifierHit>& main,
                                         const std::vector<IdentifierHit>& supplement);

// The pairs of a cross-match of the same targets against both catalogues, as one result: the
// lists of `main`, then those of `supplement` (numbered from firstSupplementList). In target
// order; within a target nearest first, the main catalogue's first at equal separations. With
// everyStar false only the nearer of each target's two pairs is kept.
struct JoinedCrossMatch {
    CrossMatchResult result;
    uint32_t firstSupplementList;

    StarSource sourceOf(size_t k) const {
        return result.order[k].list < firstSupplementList ? StarSource::Main : StarSource::Supplement;
    }
};
JoinedCrossMatch joinCrossMatches(CrossMatchResult main, CrossMatchResult supplement, bool everyStar);
