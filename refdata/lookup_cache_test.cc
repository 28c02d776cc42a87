// The lookup cache: what it keeps, what it evicts, and that the query
// layer's runners give the same results from it as from the database, and
// see a changed database after a reopen.
#include "refdata/lookup_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/config.h"
#include "refdata/address_lookups.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_test_support.h"
#include "refdata/lookup_sql.h"
#include "refdata/refdata_open.h"
#include "refdata/universe_data_test_support.h"

namespace {

// 1,048,576 bytes, far more than the small results stored under it need, so a missing entry in
// those tests is not down to a lack of room.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// The cache on with `bytes` for the test, off after it.
class cache_scope {
 public:
  explicit cache_scope(std::size_t bytes) { lookup_cache_open(bytes); }
  ~cache_scope() { lookup_cache_close(); }
  // A copy would run the destructor twice and close the cache while the other scope still counts
  // on it being on.
  cache_scope(const cache_scope&) = delete;
  cache_scope& operator=(const cache_scope&) = delete;
};

// Builds a result from one flat list, row after row: {"12", nullptr, "", "MAIN"} with 2 fields is
// the rows (12, NULL) and (empty, MAIN). A null pointer stands for NULL and "" for an empty value.
lookup_result table_of(std::initializer_list<const char*> values, unsigned fields) {
  lookup_result r;
  r.fields = fields;
  // The length is taken only after the null check, because strlen of a null pointer is undefined.
  for (const char* v : values) r.add_value(v, v != nullptr ? std::strlen(v) : 0, v == nullptr);
  return r;
}

// The flags and boundaries are compared as well as the text: a NULL and an empty value both add no
// characters, so text alone could not tell them apart.
bool same(const lookup_result& a, const lookup_result& b) {
  return a.count == b.count && a.missing == b.missing && a.fields == b.fields && a.text == b.text &&
         a.ends == b.ends && a.nulls == b.nulls;
}

TEST(LookupCache, AStoredResultComesBackWhole) {
  const cache_scope on(kMiB);
  const lookup_result stored = table_of({"12", nullptr, "", "MAIN"}, 2);
  lookup_result found;
  EXPECT_FALSE(lookup_cache_find(lookup_kind::table, "SELECT a,b FROM t", &found));
  lookup_cache_store(lookup_kind::table, "SELECT a,b FROM t", stored);
  // An assertion that ends the test, since the checks below read what this call put into found.
  ASSERT_TRUE(lookup_cache_find(lookup_kind::table, "SELECT a,b FROM t", &found));
  EXPECT_TRUE(same(found, stored));
  ASSERT_EQ(found.rows(), 2u);
  // Row 1, field 1 is the value at 1 * 2 + 1 = 3 in the flat list, the last one.
  EXPECT_EQ(found.value(1, 1), "MAIN");
  EXPECT_TRUE(found.is_null(0, 1));
  EXPECT_FALSE(found.is_null(1, 0));  // empty, not NULL
  // Another kind of result of the same statement is another entry.
  EXPECT_FALSE(lookup_cache_find(lookup_kind::rows, "SELECT a,b FROM t", &found));
  // Three lookups ran: the table kind before the store missed, the table kind after it hit, and
  // the rows kind missed. That makes one hit and two misses.
  const lookup_cache_counts c = lookup_cache_report();
  EXPECT_EQ(c.entries, 1);
  EXPECT_EQ(c.hits, 1u);
  EXPECT_EQ(c.misses, 2u);
}

struct PassCase {
  const char* name;
  std::size_t bytes;
  const char* statement;
};
// Statements that are never kept: the cache is off, or they do not only read.
const PassCase kPassCases[] = {
    {"Off", 0, "SELECT 1"},
    {"IndexPreload", kMiB, "LOAD INDEX INTO CACHE zp5_0"},
    {"PsqlStatement", kMiB, "SET STATEMENT max_statement_time=10 FOR SELECT 1"},
    {"Write", kMiB, "INSERT INTO ps3553 VALUES (1)"},
    {"LowerCaseSelect", kMiB, "select 1"},
};
class LookupCachePasses : public testing::TestWithParam<PassCase> {};

TEST_P(LookupCachePasses, KeepsNothingAndCountsNothing) {
  const cache_scope on(GetParam().bytes);
  lookup_result r = table_of({"1"}, 1);
  // The letter case counts: "select 1" only reads, yet it is passed over like the writes.
  EXPECT_FALSE(lookup_cache_takes(GetParam().statement));
  // The store is called although the cache has just refused the statement, to show that it drops
  // the result by itself and does not rely on callers asking first.
  lookup_cache_store(lookup_kind::count, GetParam().statement, r);
  EXPECT_FALSE(lookup_cache_find(lookup_kind::count, GetParam().statement, &r));
  const lookup_cache_counts c = lookup_cache_report();
  // One sum covers all four counters. The unsigned pair is cast first so that the addition stays
  // signed.
  EXPECT_EQ(c.entries + c.bytes + static_cast<std::int64_t>(c.hits + c.misses), 0);
}
// GoogleTest builds the test names from these case names, so each must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Statements, LookupCachePasses, testing::ValuesIn(kPassCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LookupCache, AnEntryLargerThanAShardsShareIsNotKept) {
  // The limit is for all shards together, so this gives each one 4096 bytes, half of the text
  // stored below.
  const cache_scope on(kLookupCacheShards * 4096);
  lookup_result big;
  // Only the size matters here, so the text is filled directly, without values or fields.
  big.text.assign(8192, 'x');
  lookup_cache_store(lookup_kind::rows, "SELECT big", big);
  EXPECT_EQ(lookup_cache_report().entries, 0);
  EXPECT_FALSE(lookup_cache_find(lookup_kind::rows, "SELECT big", &big));
}

TEST(LookupCache, EvictionKeepsTheEntryReadSinceTheHandPassed) {
  // A share of a few entries: each new statement of the shard evicts one.
  const cache_scope on(kLookupCacheShards * 2048);
  lookup_result value;
  // With 200 characters in each value, a share of 2048 bytes has room for ten entries at the very
  // most, before keys and overhead.
  value.text.assign(200, 'v');
  lookup_cache_store(lookup_kind::rows, "SELECT hot", value);
  lookup_result found;
  // The hot entry is read before every store, so whichever store makes its shard evict, the entry
  // has been read since the store before. The cold statements are each stored once and not read
  // again.
  for (int i = 0; i < 2000; ++i) {
    // Stops at the first loss; i is then the number of cold statements stored so far.
    ASSERT_TRUE(lookup_cache_find(lookup_kind::rows, "SELECT hot", &found)) << "evicted after " << i;
    lookup_cache_store(lookup_kind::rows, "SELECT cold " + std::to_string(i), value);
  }
  const lookup_cache_counts c = lookup_cache_report();
  EXPECT_LE(c.bytes, c.limit);
  // 2001 different statements were stored, the hot one included, so fewer than 2000 entries means
  // that at least two are gone.
  EXPECT_LT(c.entries, 2000);  // the cold ones were evicted
}

TEST(LookupCache, OpenAndCloseEmptyIt) {
  // Opened and closed by hand, not through cache_scope, because the state between the two opens is
  // what is tested.
  lookup_cache_open(kMiB);
  lookup_result r = table_of({"1"}, 1);
  lookup_cache_store(lookup_kind::count, "SELECT 1", r);
  // This hit also gives the counter something to lose: the zero expected after the second open
  // shows a reset.
  EXPECT_TRUE(lookup_cache_find(lookup_kind::count, "SELECT 1", &r));
  lookup_cache_close();
  EXPECT_EQ(lookup_cache_report().entries, 0);
  EXPECT_EQ(lookup_cache_report().limit, 0);
  lookup_cache_open(kMiB);
  EXPECT_FALSE(lookup_cache_find(lookup_kind::count, "SELECT 1", &r));
  EXPECT_EQ(lookup_cache_report().hits, 0u);  // counted from the open
  lookup_cache_close();
}

// The runners of the query layer on the test universe: each result as one
// text, with its count and flags.
using runner = std::string (*)(const char* sql);

// The statement goes in as an argument of "%s", so a percent sign in it is not taken as a format.
// missing starts at -1 to show whether the call set it, and the thread's own missing_table flag is
// part of the text, so a cached answer has to restore that too.
std::string run_count(const char* sql) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  int missing = -1;
  const int rc = CountAMSII("fx()", &missing);
  return std::to_string(rc) + "/" + std::to_string(missing) + "/" + std::to_string(thread_amsii_context().missing_table);
}

std::string run_fetch(const char* sql) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  int rows = 0;
  const std::string text = FetchAMSII("fx()", &rows, nullptr, 0);
  return std::to_string(rows) + ":" + text;
}

std::string run_fetch_small(const char* sql) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  int rows = 0;
  // Too short for the rows of the overflow case; the text is copied out before the buffer goes out
  // of scope.
  char buffer[24];
  const std::string text = FetchAMSII("fx()", &rows, buffer, sizeof buffer);
  return std::to_string(rows) + ":" + text;
}

std::string run_list(const char* sql) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  int rows = 0;
  const std::string text = FetchAMSII_CD("fx()", &rows);
  return std::to_string(rows) + ":" + text;
}

// Works for both row readers, which share next, fields, is_null and text. A row of 3, NULL and an
// empty text becomes "'3',NULL,'',;": the quotes keep an empty value, or the word NULL as data,
// apart from a real NULL.
template <typename rows_reader>
std::string all_rows(rows_reader& r) {
  std::string out;
  while (r.next()) {
    for (unsigned f = 0; f < r.fields(); ++f) out += (r.is_null(f) ? "NULL" : "'" + std::string(r.text(f)) + "'") + ",";
    out += ";";
  }
  return out;
}

std::string run_stored(const char* sql) {
  sql_statement s;
  s.add(sql);
  stored_rows r;
  const int rc = r.run(s, "fx()", true);
  return std::to_string(rc) + "/" + std::to_string(r.rows()) + ":" + all_rows(r);
}

std::string run_stream(const char* sql) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  row_stream r;
  const int rc = r.run("fx()");
  // The rows are read in a statement of their own, because the operands of + have no fixed order
  // and end() must come after the last row.
  std::string out = std::to_string(rc) + ":" + all_rows(r);
  return out + "/" + std::to_string(r.end("fx()"));
}

struct RunnerCase {
  const char* name;
  runner run;
  // The kind under which the runner's result is filed; the memo test needs it to look the entry up
  // directly.
  lookup_kind kind;
  const char* sql;
  bool kept;  // a second run is a hit
};
// A missing table and an empty result are answers and are kept. A count that yields two rows, a
// fetch too long for its buffer and a failed statement are not, so they go to the database each
// time.
const RunnerCase kRunnerCases[] = {
    {"Count", run_count, lookup_kind::count, "SELECT count(*) FROM zp5_0", true},
    {"CountOfAMissingTable", run_count, lookup_kind::count, "SELECT count(*) FROM zp5_5", true},
    {"CountOfTwoRowsFailsEachTime", run_count, lookup_kind::count, "SELECT zp5 FROM zp5_0 WHERE apz < 3", false},
    {"Fetch", run_fetch, lookup_kind::rows, "SELECT apz, zp5, NULL, '' FROM zp5_0 ORDER BY apz", true},
    {"FetchThatOverflowsASmallBuffer", run_fetch_small, lookup_kind::rows, "SELECT apz, zp5 FROM zp5_0 ORDER BY apz",
     false},
    {"FetchNoRows", run_fetch, lookup_kind::rows, "SELECT zp5 FROM zp5_0 WHERE apz < 0", true},
    {"CommaList", run_list, lookup_kind::list, "SELECT apz FROM zp5_0 ORDER BY apz", true},
    {"StoredRows", run_stored, lookup_kind::table, "SELECT apz, NULL, '' FROM zp5_0 ORDER BY apz", true},
    {"StoredRowsOfAMissingTable", run_stored, lookup_kind::table, "SELECT apz FROM zp5_5", true},
    {"StreamedRows", run_stream, lookup_kind::table, "SELECT apz, zp5, NULL FROM zp5_0 ORDER BY apz", true},
    {"AFailedStatement", run_fetch, lookup_kind::rows, "SELECT nothing FROM zp5_0", false},
};

class CachedRunners : public testing::TestWithParam<RunnerCase> {
 protected:
  void SetUp() override { env_.connect(); }
  amsii_test::amsii_env env_{amsii_test::kTestUniverseDatabase};
};

TEST_P(CachedRunners, AMissAndAHitGiveWhatTheDatabaseGives) {
  const RunnerCase& c = GetParam();
  // Run before the cache is opened, so this is the database's own answer for both later runs to
  // match.
  const std::string direct = c.run(c.sql);
  const cache_scope on(kMiB);
  EXPECT_EQ(c.run(c.sql), direct);
  EXPECT_EQ(c.run(c.sql), direct);
  const lookup_cache_counts counts = lookup_cache_report();
  // A kept result misses on the first run and hits on the second: 1 entry, 1 hit, 1 miss. One that
  // is not kept misses twice and leaves nothing.
  EXPECT_EQ(counts.entries, c.kept ? 1 : 0);
  EXPECT_EQ(counts.hits, c.kept ? 1u : 0u);
  EXPECT_EQ(counts.misses, c.kept ? 1u : 2u);
}
// With the cache off, the address's own memo answers a statement that the
// address runs again, and forgets it with the address.
TEST_P(CachedRunners, WithinOneAddressTheCacheOffAnswersARepeatFromMemory) {
  const RunnerCase& c = GetParam();
  lookup_cache_close();
  const std::string direct = c.run(c.sql);
  const std::uint64_t hits = lookup_cache_report().hits;
  lookup_result kept;
  {
    const address_lookups_scope address;
    EXPECT_EQ(c.run(c.sql), direct);
    // Looked up between the two runs, so it shows what the first one left behind. Where nothing is
    // kept, the second run must still give the same text.
    EXPECT_EQ(address_memo_find(c.kind, c.sql, &kept), c.kept);
    EXPECT_EQ(c.run(c.sql), direct);
  }
  EXPECT_EQ(lookup_cache_report().hits, hits) << "the shared entries are off";
  // The first address ended with the block above, so this one has to start with an empty memo.
  const address_lookups_scope next;
  EXPECT_FALSE(address_memo_find(c.kind, c.sql, &kept));
}

INSTANTIATE_TEST_SUITE_P(Runners, CachedRunners, testing::ValuesIn(kRunnerCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CachedRunners, AStreamReadHalfwayIsNotKept) {
  amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  env.connect();
  const cache_scope on(kMiB);
  {
    ASSERT_GT(amsii_statement("SELECT apz FROM zp5_0 ORDER BY apz"), 0);
    // The stream lives only in this block: it is destroyed after one row, before the entries are
    // counted.
    row_stream r;
    ASSERT_EQ(r.run("fx()"), kAmsiiOk);
    ASSERT_TRUE(r.next());
  }
  EXPECT_EQ(lookup_cache_report().entries, 0);
  (void)run_stream("SELECT apz FROM zp5_0 ORDER BY apz");
  // The same statement read to its end is kept, so the zero above came from stopping early and not
  // from the statement.
  EXPECT_EQ(lookup_cache_report().entries, 1);
}

TEST(CachedRunners, AReopenSeesTheChangedDatabase) {
  // The test deletes a row, so it works on a copy. Being declared first, the copy is destroyed
  // after the environment that uses it.
  const amsii_test::database_copy copy(amsii_test::kTestUniverseDatabase);
  amsii_test::amsii_env env(copy.name());
  ASSERT_EQ(universe_data::open(env.host_text()), kZtOk) << env.log();
  ASSERT_GT(lookup_cache_report().limit, 0) << "the default AMS_CACHE_MB turns the cache on";
  const char* count = "SELECT count(*) FROM zp5_0";
  const std::string before = run_count(count);
  // One row less is enough to change the count that run_count puts into its text.
  ASSERT_EQ(amsii_test::admin_sql("DELETE FROM " + copy.name() + ".zp5_0 LIMIT 1"), "");
  EXPECT_EQ(run_count(count), before);  // the data are not meant to change while open
  ASSERT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(lookup_cache_report().entries, 0);
  ASSERT_EQ(universe_data::open(env.host_text()), kZtOk) << env.log();
  EXPECT_NE(run_count(count), before);
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(CachedRunners, NoMegabytesLeaveTheCacheOffAfterTheOpen) {
  amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  // Set before the open, which is when the size is taken.
  nuv_config.AMS_CACHE_MB = 0;
  ASSERT_EQ(universe_data::open(env.host_text()), kZtOk) << env.log();
  // The configuration is shared by the whole test program, so the default goes back at once; the
  // cache stays off all the same.
  nuv_config.AMS_CACHE_MB = nuv_config_record{}.AMS_CACHE_MB;
  EXPECT_FALSE(lookup_cache_takes("SELECT 1"));
  EXPECT_EQ(ZtClose(), kZtOk);
}

}  // namespace
