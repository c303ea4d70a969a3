// Tycho-2 Supplement 1 as malvoran-cli reads it: the blob's checks, the searches on it, and the
// joining of its answers with the main catalogue's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalog/file_mapping.h"
#include "catalog/supplement.h"
#include "search/cone_search.h"
#include "search/cross_match.h"
#include "search/identifier_lookup.h"
#include "search/proper_motion.h"
#include "search/supplement_join.h"
#include "support/sample_catalog.h"

namespace {

const Supplement& sampleSupplement() {
    static const std::optional<BlobBytes> bytes = mapFileReadOnly(MALVORAN_TEST_SUPPLEMENT_BLOB);
    static const std::optional<Supplement> supplement =
        bytes ? validateSupplementBlob(bytes->data, bytes->size) : std::nullopt;
    if (!supplement) ADD_FAILURE() << "no valid supplement blob at " << MALVORAN_TEST_SUPPLEMENT_BLOB;
    static const Supplement none{};
    return supplement ? *supplement : none;
}

std::vector<unsigned char> supplementCopy() {
    const std::optional<BlobBytes> bytes = mapFileReadOnly(MALVORAN_TEST_SUPPLEMENT_BLOB);
    if (!bytes) return {};
    return std::vector<unsigned char>(bytes->data, bytes->data + bytes->size);
}

TEST(SupplementBlob, SampleHoldsEveryRecordInItsCell) {
    const Supplement& supplement = sampleSupplement();
    EXPECT_EQ(supplement.recordCount, kSupplementRecordCount);
    EXPECT_EQ(findSupplementFault(supplement), std::nullopt);
}

// Damaged copies: each breaks one rule, and the checks say which, or refuse the blob.
TEST(SupplementBlob, DamagedCopiesAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
        bool validates;              // passes validateSupplementBlob
        const char* faultContains;   // then findSupplementFault's words
    };
    const Case cases[] = {
        {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }, false, ""},
        {"index not starting at 0", [](std::vector<unsigned char>& b) { b[0] = 1; }, false, ""},
        {"index going down",
         [](std::vector<unsigned char>& b) {
             const uint32_t big = 17'000;
             std::memcpy(b.data() + 4 * 1000, &big, 4);
         },
         false, ""},
        {"record 0 moved to declination 0",
         [](std::vector<unsigned char>& b) { std::memset(b.data() + kSupplementRecordsOffset + 8, 0, 8); }, true,
         "record 0: it is filed in cell"},
        {"record 5 outside the sky",
         [](std::vector<unsigned char>& b) {
             const int64_t farNorth = 9'100'000'000;
             std::memcpy(b.data() + kSupplementRecordsOffset + 5 * kRecordBytes + 8, &farNorth, 8);
         },
         true, "record 5: its position lies outside the sky"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = supplementCopy();
        ASSERT_EQ(bytes.size(), kSupplementBlobBytes);
        c.damage(bytes);
        const std::optional<Supplement> supplement = validateSupplementBlob(bytes.data(), bytes.size());
        ASSERT_EQ(supplement.has_value(), c.validates) << c.what;
        if (!supplement) continue;
        const std::optional<std::string> fault = findSupplementFault(*supplement);
        ASSERT_TRUE(fault.has_value()) << c.what;
        EXPECT_NE(fault->find(c.faultContains), std::string::npos) << c.what << ": " << *fault;
    }
}

// The brightest sample star, HIP 54711: found by either identifier and by a cone, with its Hp.
TEST(SupplementSearch, BrightestStarFoundByIdentifierAndCone) {
    const Supplement& supplement = sampleSupplement();
    IdQuery hip{};
    hip.kind = IdKind::Hip;
    hip.hipNumber = 54711;
    const MatchList byHip = findByIdentifier(supplement.stars, hip);
    ASSERT_EQ(byHip.size(), 1u);
    const StarRecord star = supplementRecord(supplement, byHip[0].record);
    EXPECT_EQ(std::string(star.tyc, 12), "8476 02226 1");
    EXPECT_EQ(star.raE8, 15'527'282'530);
    EXPECT_EQ(star.decE8, -5'610'219'503);
    EXPECT_TRUE(star.vt != star.vt) << "an mflag-H star has no VT";
    EXPECT_FLOAT_EQ(supplementHpOf(supplement, byHip[0].record), -1.460f);

    const std::vector<IdQuery> batch = {hip, hip};
    const std::vector<IdentifierHit> hits = findByIdentifiers(supplement.stars, batch);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].query, 1u);
    EXPECT_EQ(hits[1].record, byHip[0].record);

    const MatchList cone = coneSearch(supplement.stars, 155.2728253, -56.10219503, 0.05);
    ASSERT_GE(cone.size(), 1u);
    EXPECT_EQ(cone[0].record, byHip[0].record);
    EXPECT_LT(cone[0].separation, 1e-9);  // the centre given in decimal, the star in 1e-8 deg
}

// A cross-match at another epoch reads the supplement's own records only (its fastest star
// sets the reach), and finds the star where its motion takes it.
TEST(SupplementSearch, CrossMatchAtAnEpoch) {
    const Supplement& supplement = sampleSupplement();
    const SkyPosition moved = positionAtEpoch(155.2728253, -56.10219503, 42.7f, 25.3f, yearsSinceJ2000(2500));
    CrossMatchSettings settings;
    settings.radiusArcsec = 0.01;
    settings.atEpoch = true;
    settings.years = yearsSinceJ2000(2500);
    const CrossMatchResult found = crossMatch(supplement.stars, {&moved.raDeg, 1}, {&moved.decDeg, 1}, settings);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].star.hip, 54711);
}

Match at(uint32_t record, double separation) { return Match{record, separation}; }

MatchList listOf(std::vector<Match> entries) {
    MatchList list;
    list.entries = std::move(entries);
    return list;
}

TEST(SupplementJoin, ConeNearestFirstMainFirstOnTies) {
    const std::vector<SourcedMatch> joined =
        joinNearestFirst(listOf({at(7, 0.5), at(3, 2.0), at(9, 3.0)}), listOf({at(1, 0.1), at(2, 2.0), at(4, 5.0)}));
    const std::vector<std::pair<uint32_t, StarSource>> expected = {
        {1, StarSource::Supplement}, {7, StarSource::Main}, {3, StarSource::Main},
        {2, StarSource::Supplement}, {9, StarSource::Main}, {4, StarSource::Supplement}};
    ASSERT_EQ(joined.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(joined[i].match.record, expected[i].first) << i;
        EXPECT_EQ(joined[i].source, expected[i].second) << i;
    }
}

TEST(SupplementJoin, BatchInQueryOrderMainFirst) {
    auto hit = [](uint32_t query, uint32_t record) { return IdentifierHit{query, record, StarRecord{}}; };
    const std::vector<SourcedHit> joined = joinBatchAnswers({hit(0, 10), hit(2, 20), hit(2, 21)}, {hit(1, 5), hit(2, 6)});
    const std::vector<std::pair<uint32_t, StarSource>> expected = {{10, StarSource::Main},
                                                                   {5, StarSource::Supplement},
                                                                   {20, StarSource::Main},
                                                                   {21, StarSource::Main},
                                                                   {6, StarSource::Supplement}};
    ASSERT_EQ(joined.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(joined[i].hit.record, expected[i].first) << i;
        EXPECT_EQ(joined[i].source, expected[i].second) << i;
    }
}

// Pairs of a cross-match from both catalogues: with every star, all in target order and nearest
// first; with the nearest only, the nearer of each target's two.
TEST(SupplementJoin, CrossMatchesKeepTargetOrderAndTheNearest) {
    auto result = [](std::vector<TargetMatch> pairs) {
        CrossMatchResult r;
        r.lists.push_back(pairs);
        for (uint32_t i = 0; i < pairs.size(); ++i) r.order.push_back(PairPlace{0, i});
        return r;
    };
    auto pair = [](uint32_t target, uint32_t record, double separation) {
        return TargetMatch{target, Match{record, separation}, StarRecord{}};
    };
    struct Case {
        bool everyStar;
        std::vector<std::pair<uint32_t, StarSource>> expected;  // record and catalogue, in order
    };
    const Case cases[] = {
        {true,
         {{1, StarSource::Main}, {50, StarSource::Supplement}, {51, StarSource::Supplement}, {2, StarSource::Main},
          {52, StarSource::Supplement}}},
        {false, {{1, StarSource::Main}, {51, StarSource::Supplement}, {52, StarSource::Supplement}}},
    };
    for (const Case& c : cases) {
        // Target 0: a tie, the main catalogue's first; target 1: the supplement's nearer; target 2:
        // the supplement's alone.
        const JoinedCrossMatch joined = joinCrossMatches(result({pair(0, 1, 0.1), pair(1, 2, 0.4)}),
                                                         result({pair(0, 50, 0.1), pair(1, 51, 0.2), pair(2, 52, 1.0)}),
                                                         c.everyStar);
        std::vector<std::pair<uint32_t, StarSource>> got;
        for (size_t k = 0; k < joined.result.size(); ++k) {
            if (!c.everyStar && k > 0) {
                EXPECT_NE(joined.result[k].target, joined.result[k - 1].target);
            }
            got.emplace_back(joined.result[k].match.record, joined.sourceOf(k));
        }
        EXPECT_EQ(got, c.expected) << (c.everyStar ? "every star" : "nearest only");
    }
}

}  // namespace
