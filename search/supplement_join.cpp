// Joining the main catalogue's answers and the supplement's.
#include "search/supplement_join.h"

#include <utility>

std::vector<SourcedMatch> joinNearestFirst(const MatchList& main, const MatchList& supplement) {
    std::vector<SourcedMatch> joined;
    joined.reserve(main.size() + supplement.size());
    size_t m = 0, s = 0;
    while (m < main.size() || s < supplement.size()) {
        const bool takeMain =
            s == supplement.size() || (m < main.size() && main[m].separation <= supplement[s].separation);
        if (takeMain) joined.push_back({main[m++], StarSource::Main});
        else joined.push_back({supplement[s++], StarSource::Supplement});
    }
    return joined;
}

std::vector<SourcedMatch> joinIdentifierAnswers(const MatchList& main, const MatchList& supplement) {
    std::vector<SourcedMatch> joined;
    joined.reserve(main.size() + supplement.size());
    for (const Match& match : main.entries) joined.push_back({match, StarSource::Main});
    for (const Match& match : supplement.entries) joined.push_back({match, StarSource::Supplement});
    return joined;
}

std::vector<SourcedHit> joinBatchAnswers(const std::vector<IdentifierHit>& main,
                                         const std::vector<IdentifierHit>& supplement) {
    std::vector<SourcedHit> joined;
    joined.reserve(main.size() + supplement.size());
    size_t m = 0, s = 0;
    while (m < main.size() || s < supplement.size()) {
        // Both lists are in query order: the lower query goes first, the main catalogue's on a tie.
        const bool takeMain = s == supplement.size() || (m < main.size() && main[m].query <= supplement[s].query);
        if (takeMain) joined.push_back({main[m++], StarSource::Main});
        else joined.push_back({supplement[s++], StarSource::Supplement});
    }
    return joined;
}

JoinedCrossMatch joinCrossMatches(CrossMatchResult main, CrossMatchResult supplement, bool everyStar) {
    JoinedCrossMatch joined;
    joined.firstSupplementList = static_cast<uint32_t>(main.lists.size());
    const std::vector<PairPlace> mainOrder = std::move(main.order);
    std::vector<PairPlace> supplementOrder = std::move(supplement.order);
    for (PairPlace& place : supplementOrder) place.list += joined.firstSupplementList;
    CrossMatchResult& result = joined.result;
    result.lists = std::move(main.lists);
    for (std::vector<TargetMatch>& list : supplement.lists) result.lists.push_back(std::move(list));

    auto pairAt = [&result](PairPlace place) -> const TargetMatch& { return result.lists[place.list][place.index]; };
    // Whether the main catalogue's pair goes before the supplement's: a lower target, or the
    // same target and a separation no larger.
    auto mainFirst = [&](PairPlace m, PairPlace s) {
        const TargetMatch &a = pairAt(m), &b = pairAt(s);
        if (a.target != b.target) return a.target < b.target;
        return a.match.separation <= b.match.separation;
    };
    result.order.reserve(mainOrder.size() + supplementOrder.size());
    size_t m = 0, s = 0;
    while (m < mainOrder.size() || s < supplementOrder.size()) {
        const bool takeMain = s == supplementOrder.size() || (m < mainOrder.size() && mainFirst(mainOrder[m], supplementOrder[s]));
        const PairPlace place = takeMain ? mainOrder[m++] : supplementOrder[s++];
        // Only the nearest: a target's first pair stays, the other catalogue's is dropped.
        if (!everyStar && !result.order.empty() && pairAt(result.order.back()).target == pairAt(place).target)
            continue;
        result.order.push_back(place);
    }
    return joined;
}
