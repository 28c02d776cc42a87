// The address scope's memo: what it keeps, for how long, and that a close
// or an open of the data empties it.
#include "refdata/address_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "refdata/statement_tally.h"

namespace {

// A result of one row whose text is the given string; the tests tell results apart by the text
// alone.
lookup_result text_result(std::string text) {
  lookup_result r;
  r.count = 1;
  r.text = std::move(text);
  return r;
}

TEST(AddressMemo, KeepsWhatTheCacheDoesNotForTheAddressAlone) {
  // With the cache closed, only the memo can answer the finds below.
  lookup_cache_close();
  lookup_result found;
  lookup_cache_store(lookup_kind::rows, "SELECT 1", text_result("1\r\n"));
  EXPECT_FALSE(lookup_cache_find(lookup_kind::rows, "SELECT 1", &found)) << "no scope, no cache: nothing kept";
  {
    const address_lookups_scope address;
    // With a scope open, the cache accepts statements even while closed, and the share it states
    // is the memo's whole bound.
    EXPECT_TRUE(lookup_cache_takes("SELECT 1"));
    EXPECT_EQ(lookup_cache_share(), kAddressMemoBytes);
    lookup_cache_store(lookup_kind::rows, "SELECT 1", text_result("1\r\n"));
    {
      // Its end lowers the depth from 2 to 1, so the memo must survive it; the find after this
      // block proves that.
      const address_lookups_scope retry;  // part of the same address
    }
    ASSERT_TRUE(lookup_cache_find(lookup_kind::rows, "SELECT 1", &found));
    EXPECT_EQ(found.text, "1\r\n");
    EXPECT_FALSE(lookup_cache_find(lookup_kind::list, "SELECT 1", &found)) << "another kind";
  }
  // A new outermost scope on the same thread starts with nothing, although the statement was
  // stored in the one before.
  const address_lookups_scope next;
  EXPECT_FALSE(lookup_cache_find(lookup_kind::rows, "SELECT 1", &found));
}

TEST(AddressMemo, TakesWhatIsTooLargeForAShardWithoutStretchingTheShard) {
  lookup_cache_open(kLookupCacheShards * 1024);
  {
    const address_lookups_scope address;
    lookup_result found;
    // The text has 4096 characters against the 1024 bytes per shard that the cache was opened
    // with. The cache must stay empty and within its limit while the memo holds the result.
    lookup_cache_store(lookup_kind::rows, "SELECT wide", text_result(std::string(4096, 'w')));
    EXPECT_EQ(lookup_cache_report().entries, 0);
    EXPECT_LE(lookup_cache_report().bytes, lookup_cache_report().limit);
    EXPECT_TRUE(address_memo_find(lookup_kind::rows, "SELECT wide", &found));
  }
  lookup_cache_close();
}

TEST(AddressMemo, KeepsNoWriteAndNothingBeyondItsBound) {
  const address_lookups_scope address;
  lookup_result found;
  address_memo_store(lookup_kind::count, "LOAD INDEX INTO CACHE zp5_0", text_result(""));
  EXPECT_FALSE(address_memo_find(lookup_kind::count, "LOAD INDEX INTO CACHE zp5_0", &found));
  // The text alone is as large as the bound, so the key and the result's own size push it over.
  address_memo_store(lookup_kind::rows, "SELECT big", text_result(std::string(kAddressMemoBytes, 'x')));
  EXPECT_FALSE(address_memo_find(lookup_kind::rows, "SELECT big", &found));
  // Each half has 524288 characters. The first fits, but its key and fixed size also count, so
  // less than half is left for the second.
  address_memo_store(lookup_kind::rows, "SELECT half", text_result(std::string(kAddressMemoBytes / 2, 'x')));
  address_memo_store(lookup_kind::rows, "SELECT other half", text_result(std::string(kAddressMemoBytes / 2, 'y')));
  EXPECT_TRUE(address_memo_find(lookup_kind::rows, "SELECT half", &found));
  EXPECT_FALSE(address_memo_find(lookup_kind::rows, "SELECT other half", &found)) << "over what is left";
}

TEST(AddressMemo, AReopenOfTheDataEmptiesIt) {
  const address_lookups_scope address;
  lookup_result found;
  address_memo_store(lookup_kind::rows, "SELECT 1", text_result("1\r\n"));
  lookup_cache_open(0);
  EXPECT_FALSE(address_memo_find(lookup_kind::rows, "SELECT 1", &found));
  // Stored again so that the close below has something to empty; without it the last find would
  // fail on an empty memo and prove nothing.
  address_memo_store(lookup_kind::rows, "SELECT 1", text_result("1\r\n"));
  lookup_cache_close();
  EXPECT_FALSE(address_memo_find(lookup_kind::rows, "SELECT 1", &found));
}

// A statement and the shape expected of it, in which values give way to placeholders.
struct ShapeCase {
  const char* name;
  const char* statement;
  const char* shape;
};
// Numbers become N and keep their sign outside, while digits inside names such as str_0 and key1
// stay. A quoted text of either kind becomes one question mark: an escaped quote does not end it,
// and one that is never closed runs to the end of the statement.
const ShapeCase kShapeCases[] = {
    {"Numbers", "SELECT sfx FROM sfx WHERE apk=12", "SELECT sfx FROM sfx WHERE apk=N"},
    {"NamesKeepTheirDigits", "SELECT a FROM str_0 WHERE key1=-7", "SELECT a FROM str_0 WHERE key1=-N"},
    {"Literals", "SELECT 1 FROM t WHERE nam='O\\'NEIL' OR x=\"2\"", "SELECT N FROM t WHERE nam=? OR x=?"},
    {"UnendedLiteral", "SELECT 'abc", "SELECT ?"},
};
class StatementShape : public testing::TestWithParam<ShapeCase> {};
TEST_P(StatementShape, HidesTheValues) { EXPECT_EQ(statement_shape(GetParam().statement), GetParam().shape); }
// The case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statements, StatementShape, testing::ValuesIn(kShapeCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
