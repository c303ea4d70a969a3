// A batch of identifiers answered in one pass: the same records, query by query, as one
// lookup for each.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "search/identifier_lookup.h"
#include "tests/support/random_draws.h"
#include "tests/support/sample_catalog.h"

namespace {

IdQuery query(const wchar_t* text) {
    std::optional<IdQuery> q = parseIdQuery(text);
    EXPECT_TRUE(q.has_value()) << "not an identifier";
    return q.value_or(IdQuery{});
}

TEST(IdentifierBatchTest, EachQueryGetsTheRecordsOfItsOwnLookup) {
    const Catalog& catalog = sampleCatalog();
    std::vector<IdQuery> batch;
    // A star with two identifiers, a Hipparcos number of three stars, repeats, identifiers no
    // star carries, and a run of consecutive Tycho numbers.
    for (const wchar_t* text : {L"HIP 103542", L"TYC 9502-209-1", L"HIP 1007", L"TYC 1-1-1", L"HIP 103542",
                                L"9325-1020-2", L"HIP 120404", L"TYC 9502-209-1", L"1-8-1"})
        batch.push_back(query(text));
    for (int n = 1; n <= 300; ++n)
        batch.push_back(query((L"TYC 9502-" + std::to_wstring(n) + L"-1").c_str()));
    for (int n = 1; n <= 300; ++n) batch.push_back(query((L"HIP " + std::to_wstring(n * 397)).c_str()));

    const std::vector<IdentifierHit> hits = findByIdentifiers(catalog, batch);
    size_t at = 0, answered = 0;
    for (uint32_t q = 0; q < batch.size(); ++q) {
        const MatchList one = findByIdentifier(catalog, batch[q]);
        answered += one.empty() ? 0 : 1;
        for (const Match& m : one.entries) {
            ASSERT_LT(at, hits.size());
            EXPECT_EQ(hits[at].query, q);
            EXPECT_EQ(hits[at].record, m.record);
            EXPECT_EQ(std::memcmp(&hits[at].star, catalog.records + m.record, sizeof(StarRecord)), 0);
            ++at;
        }
    }
    EXPECT_EQ(at, hits.size());
    EXPECT_GT(answered, 100u);
    EXPECT_EQ(findByIdentifier(catalog, query(L"HIP 103542")).size(), 3u);
}

// A batch long enough for two threads: each query's records, from a map of every record's
// identifiers made here.
TEST(IdentifierBatchTest, ALongBatchGetsEveryRecordOfEachQuery) {
    const Catalog& catalog = sampleCatalog();
    std::map<std::string, std::vector<uint32_t>> byTyc;
    std::map<int32_t, std::vector<uint32_t>> byHip;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        byTyc[std::string(catalog.records[n].tyc, 12)].push_back(n);
        if (catalog.records[n].hip != 0) byHip[catalog.records[n].hip].push_back(n);
    }
    std::vector<IdQuery> batch;
    std::vector<std::vector<uint32_t>> expected;
    RandomDraws draws{5};
    for (int i = 0; i < 4000; ++i) {
        const uint32_t n = static_cast<uint32_t>(draws.next() % kRecordCount);
        const StarRecord& r = catalog.records[n];
        IdQuery q;
        if (i % 3 == 2 && r.hip != 0) {
            q.kind = IdKind::Hip;
            q.hipNumber = static_cast<uint32_t>(r.hip);
            expected.push_back(byHip[r.hip]);
        } else {
            q.kind = IdKind::Tyc;
            std::memcpy(q.tycKey.data(), r.tyc, 12);
            expected.push_back(byTyc[std::string(r.tyc, 12)]);
        }
        batch.push_back(q);
    }
    const std::vector<IdentifierHit> hits = findByIdentifiers(catalog, batch);
    size_t at = 0;
    for (uint32_t q = 0; q < batch.size(); ++q) {
        for (uint32_t record : expected[q]) {
            ASSERT_LT(at, hits.size());
            ASSERT_EQ(hits[at].query, q);
            ASSERT_EQ(hits[at].record, record);
            ++at;
        }
    }
    EXPECT_EQ(at, hits.size());
}

// Batches of exactly as many Tycho keys as fill a power of two, one either side, and one long
// enough for two readers, whose halves meet at the middle record: every query finds its star,
// those either side of the halfway record among them.
TEST(IdentifierBatchTest, BatchesOfEverySizeFinishAndFindTheRecordsAtTheHalfway) {
    const Catalog& catalog = sampleCatalog();
    constexpr uint32_t kHalf = kRecordCount / 2;
    for (uint32_t size : {63u, 64u, 65u, 256u, 1000u, 1024u, 4096u}) {
        std::vector<uint32_t> records = {kHalf - 1, kHalf, kHalf + 1, 0, kRecordCount - 1};
        for (uint32_t n = 1; records.size() < size; ++n) records.push_back(n * (kRecordCount / size - 1));
        records.resize(size);
        std::vector<IdQuery> batch;
        for (uint32_t n : records) {
            IdQuery q;
            std::memcpy(q.tycKey.data(), catalog.records[n].tyc, 12);
            batch.push_back(q);
        }
        const std::vector<IdentifierHit> hits = findByIdentifiers(catalog, batch);
        std::vector<bool> found(size, false);
        for (const IdentifierHit& hit : hits)
            if (hit.record == records[hit.query]) found[hit.query] = true;
        for (uint32_t q = 0; q < size; ++q) EXPECT_TRUE(found[q]) << size << " queries: record " << records[q];
    }
}

// A catalogue of its own whose records share identifiers across the whole of it, long enough
// for the pass to be shared among threads: each of a key's records, found by different threads
// in no order, comes in record order.
TEST(IdentifierBatchTest, RecordsOfOneIdentifierFoundBySeveralReadersComeInRecordOrder) {
    constexpr uint32_t kRecords = 300'000;
    std::vector<StarRecord> records(kRecords);
    std::vector<uint32_t> index(kIndexEntryCount, 0);
    index[kCellCount] = kRecords;
    std::vector<uint32_t> withHip, withTyc;
    for (uint32_t n = 0; n < kRecords; ++n) {
        StarRecord& r = records[n];
        std::memcpy(r.tyc, "0002 00002 2", 12);
        if (n % 3 == 0) {
            r.hip = 42;
            withHip.push_back(n);
        }
        if (n % 7 == 0) {
            std::memcpy(r.tyc, "0001 00001 1", 12);
            withTyc.push_back(n);
        }
    }
    const Catalog catalog{index.data(), records.data()};
    std::vector<IdQuery> batch{query(L"HIP 42"), query(L"TYC 1-1-1"), query(L"HIP 42")};
    for (int n = 100; batch.size() < 2000; ++n) batch.push_back(query((L"HIP " + std::to_wstring(n)).c_str()));

    const std::vector<IdentifierHit> hits = findByIdentifiers(catalog, batch);
    std::vector<std::pair<uint32_t, uint32_t>> expected;  // query, record
    for (uint32_t n : withHip) expected.emplace_back(0, n);
    for (uint32_t n : withTyc) expected.emplace_back(1, n);
    for (uint32_t n : withHip) expected.emplace_back(2, n);
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t k = 0; k < hits.size(); ++k) {
        ASSERT_EQ(hits[k].query, expected[k].first) << k;
        ASSERT_EQ(hits[k].record, expected[k].second) << k;
        ASSERT_EQ(std::memcmp(&hits[k].star, &records[hits[k].record], sizeof(StarRecord)), 0) << k;
    }
}

// One batch answered from two catalogues, the main one and a part of it: each query gets the
// records of its own lookup in that catalogue.
TEST(IdentifierBatchTest, OneBatchAnswersFromEachCatalogueAsItsOwnLookups) {
    const Catalog& catalog = sampleCatalog();
    std::vector<StarRecord> copy(catalog.records + 1000, catalog.records + 6000);
    std::vector<uint32_t> index(kIndexEntryCount, 0);
    index[kCellCount] = static_cast<uint32_t>(copy.size());
    const Catalog part{index.data(), copy.data()};
    // A hundred identifiers, each asked for ten times over: enough queries for a shared pass.
    std::vector<IdQuery> distinct;
    RandomDraws draws{11};
    for (int i = 0; i < 98; ++i) {
        IdQuery q;
        std::memcpy(q.tycKey.data(), catalog.records[draws.next() % 10000].tyc, 12);
        distinct.push_back(q);
    }
    distinct.push_back(query(L"HIP 1007"));
    distinct.push_back(query(L"HIP 103542"));  // three stars
    std::vector<IdQuery> batch;
    for (int i = 0; i < 1000; ++i) batch.push_back(distinct[draws.next() % distinct.size()]);

    const IdentifierBatch keys = numberIdentifiers(batch);
    std::vector<const BatchRecord*> records;
    for (const Catalog* from : {&catalog, &part}) {
        std::map<std::string, std::vector<uint32_t>> lookups;  // by the query's bytes
        const BatchAnswers answers = answerBatch(*from, keys);
        size_t queriesAnswered = 0;
        for (size_t q = 0; q < batch.size(); ++q) {
            const std::string bytes(reinterpret_cast<const char*>(&batch[q]), sizeof(IdQuery));
            if (!lookups.contains(bytes))
                for (const Match& m : findByIdentifier(*from, batch[q]).entries) lookups[bytes].push_back(m.record);
            std::vector<uint32_t> found;
            for (const BatchRecord* r : recordsOf(answers, q, records)) found.push_back(r->record);
            EXPECT_EQ(found, lookups[bytes]) << "query " << q;
            EXPECT_EQ(answered(answers, q), !found.empty());
            queriesAnswered += found.empty() ? 0 : 1;
        }
        EXPECT_GT(queriesAnswered, from == &part ? 10u : 900u);
    }
}

TEST(IdentifierBatchTest, AnEmptyBatchHasNoHits) {
    EXPECT_TRUE(findByIdentifiers(sampleCatalog(), {}).empty());
}

}  // namespace
