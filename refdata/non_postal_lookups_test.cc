// Non-postal names, the finance area of a search and the rows of unique
// ZIPs, against the test universe.
#include "refdata/non_postal_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "refdata/finance_area.h"
#include "refdata/lookup_test_support.h"
#include "refdata/unique_zip_lookups.h"

namespace {

using lookup_test::kNY;
using lookup_test::lookups;

class NonPostal : public lookups {};

struct MailingCase {
  const char* name;
  const char* city;
  // A ZIP key confines the search to that ZIP, and -1 searches the whole state: MANHATTAN gives 32
  // for ZIP key 4 and for the state, but 0 for ZIP key 7.
  int zip_key;
  int result;
  int full_name;
  int svc_bits;  // both outputs, reduced to bit 32
};
const MailingCase kMailing[] = {
    {"MayBeMailedInItsZip", "MANHATTAN", 4, 32, 0, 32}, {"MayBeMailedInTheState", "MANHATTAN", -1, 32, 0, 32},
    {"MayNotBeMailed", "EBENEZER", -1, 0, 0, 0},        {"FullNameOfAnAbbreviation", "KNICKERBOCKER", 5, 1, 1, 32},
    {"NotInThatZip", "MANHATTAN", 7, 0, 0, 0},          {"Unknown", "NOWHERE", -1, 0, 0, 0},
};

class MailingName : public lookups, public testing::WithParamInterface<MailingCase> {};

TEST_P(MailingName, ApzMailingName) {
  const MailingCase& c = GetParam();
  mailing_name m;
  EXPECT_EQ(ApzMailingName(c.city, c.zip_key, kNY, &m), c.result) << db_.log();
  EXPECT_EQ(m.full_name, c.full_name);
  EXPECT_EQ(m.svc_high, c.svc_bits);
  EXPECT_EQ(m.svc_low, c.svc_bits);
}

INSTANTIATE_TEST_SUITE_P(Names, MailingName, testing::ValuesIn(kMailing),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(NonPostal, FullNamesOfAbbreviations) {
  char name[kCityNameSize];
  EXPECT_EQ(Apn2FullName(kNY, 2, name), 1);
  EXPECT_STREQ(name, "KNICKERBOCKER");
  // The buffer still holds KNICKERBOCKER from the call above, so the empty text proves that a
  // failed call clears it.
  EXPECT_EQ(Apn2FullName(kNY, 1, name), 0);
  EXPECT_STREQ(name, "");

  const char* knickerbocker[] = {"KNICKERBOCKER"};
  // IsApnFullName takes no name: it compares the city words kept in the search scope, so they have
  // to be set first.
  lookup_scope_set_city_words(db_.scope(), knickerbocker);
  EXPECT_EQ(IsApnFullName(kNY, 2), 1);
  EXPECT_EQ(IsApnFullName(kNY, 1), 0);
  const char* two_words[] = {"KNICKER", "BOCKER"};
  // The words are joined with one space, giving KNICKER BOCKER, which does not equal the one-word
  // full name.
  lookup_scope_set_city_words(db_.scope(), two_words);
  EXPECT_STREQ(db_.scope().city_words, "KNICKER BOCKER");
  EXPECT_EQ(IsApnFullName(kNY, 2), 0);
  // 129 characters are more than the scope accepts; it records this in city_words_too_long, and
  // the comparison then answers 0.
  const std::string long_word(129, 'K');
  const char* too_long[] = {long_word.c_str()};
  lookup_scope_set_city_words(db_.scope(), too_long);
  EXPECT_TRUE(db_.scope().city_words_too_long);
  EXPECT_EQ(IsApnFullName(kNY, 2), 0);

  char full[kFullNameSize];
  EXPECT_EQ(NpcAbbrev(kNY, 5, "KNICKRBCKR", full), 'K');
  EXPECT_STREQ(full, "KNICKERBOCKER");
  // MANHATTAN exists in this ZIP but has no full name. It gives the same 0 as the unknown NOPE, so
  // the result does not tell the two apart.
  EXPECT_EQ(NpcAbbrev(kNY, 4, "MANHATTAN", full), 0);
  EXPECT_STREQ(full, "");
  EXPECT_EQ(NpcAbbrev(kNY, 4, "NOPE", full), 0);
}

TEST_F(NonPostal, NdlCtyReadsOneDistinctName) {
  char name[kCityNameSize];
  EXPECT_EQ(NdlCty(kNY, 1, name), 0);  // two rows, one in each ZIP
  EXPECT_STREQ(name, "MANHATTAN");
  EXPECT_EQ(NdlCty(kNY, 99, name), -3);
}

TEST_F(NonPostal, NonPostalDetailListsZipsCitiesFinanceNumbersAndGroups) {
  non_postal_detail d;
  int count = 0;
  // The returned text and count are the ZIP keys; the struct carries the other lists, each with
  // its own count. The two ZIPs here give a single city key.
  EXPECT_STREQ(NonPostalDetail(13, kNY, &d, &count), "4,5");
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(d.city_keys, "1");
  EXPECT_EQ(d.city_count, 1);
  EXPECT_STREQ(d.finances, "3600");
  EXPECT_EQ(d.finance_count, 1);
  EXPECT_STREQ(d.groups, "1");
  EXPECT_EQ(d.group_count, 1);

  // For an unknown key the count carries the code -3, so a caller must not take it for a number of
  // rows.
  EXPECT_STREQ(NonPostalDetail(99, kNY, &d, &count), "");
  EXPECT_EQ(count, -3);
  EXPECT_NE(db_.log().find("No ROWS"), std::string::npos);
}

TEST_F(NonPostal, NPApcListGivesTheCityKeys) {
  int count = 0;
  EXPECT_STREQ(NPApcList(17, kNY, &count), "2");
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(NPApcList(99, kNY, &count), "");
  EXPECT_EQ(count, -3);
}

// Two non-postal entries of one name in one ZIP with different full names.
universe ambiguous_abbreviation() {
  universe u = amsii_test::small_universe();
  u.states[0].non_postal = {{"ABC", {"10001"}, 2, false, "ALPHA"}, {"ABC", {"10001"}, 2, false, "BETA"}};
  return u;
}

TEST(NpcAbbreviation, TwoDifferentFullNamesAreAmbiguous) {
  amsii_test::scoped_universe db(ambiguous_abbreviation(), amsii_test::current_version());
  lookup_test::session s(db);
  char full[kFullNameSize];
  // The call returns -3 although the logged error code is -2, and it stores neither of the two
  // names.
  EXPECT_EQ(NpcAbbrev(kNY, 1, "ABC", full), -3);
  EXPECT_STREQ(full, "");
  EXPECT_NE(s.log().find("*** ERROR -2 *** Ambiguous non-postal abbreviation ***\nBETA\n"), std::string::npos)
      << s.log();
}

struct FinanceCase {
  const char* name;
  int state;
  int city;
  int group;
  int finance;
  const char* list;
  int result;
  // One character for each flag, X for set and a space for clear. The test indexes it up to
  // kFinanceFlags, so it must not be shorter.
  const char* flags;
};
// Only the malformed list returns -1. A missing or unknown state or finance number still returns 1
// with no flag set, so 1 does not mean that an area was found.
const FinanceCase kFinance[] = {
    {"NewYork", kNY, 1, 1, 3600, "", 1, "XXXXX  "},
    {"BuffaloTwoFinanceNumbers", kNY, 6, -6, -1, "3640,3641", 1, "XX   X "},
    {"UniqueZips", kNY, 3, 3, 3502, "", 1, "      X"},
    {"NoState", -1, 1, 1, 3600, "", 1, "       "},
    {"NoFinanceNumberAndNoList", kNY, 5, 5, -1, "", 1, "       "},
    {"UnknownFinanceNumber", kNY, 1, 1, 9999, "", 1, "       "},
    {"StateNotInstalled", 5, 1, 1, 3600, "", 1, "       "},
    {"MalformedList", kNY, 1, 1, -1, "3640) OR (1=1", -1, "       "},
};

class FinanceArea : public lookups, public testing::WithParamInterface<FinanceCase> {};

TEST_P(FinanceArea, SetFnoSetsTheFlagsAndAlwaysTheSearch) {
  const FinanceCase& c = GetParam();
  // Not initialised, so the call has to write each flag, also when it refuses the list with -1.
  int flags[kFinanceFlags];
  EXPECT_EQ(SetFno(c.state, c.city, c.group, c.finance, c.list, &flags), c.result);
  EXPECT_STREQ(db_.scope().service_flags, c.flags);
  for (int i = 0; i < kFinanceFlags; ++i) EXPECT_EQ(flags[i], c.flags[i] == 'X' ? 1 : 0) << i;
  EXPECT_EQ(db_.scope().state_key, c.state);
  EXPECT_EQ(db_.scope().city_key, c.city);
  EXPECT_EQ(db_.scope().city_group, c.group);
  // The scope keeps the sign of the group and this reads it without: for Buffalo -6 is stored and
  // 6 returned.
  EXPECT_EQ(lookup_scope_group(db_.scope()), std::abs(c.group));
}

INSTANTIATE_TEST_SUITE_P(Areas, FinanceArea, testing::ValuesIn(kFinance),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(NonPostal, UniqueZipRows) {
  int count = 0;
  EXPECT_STREQ(Apz2UniqueRows(kNY, 1, &count), "1\tF\t0001\t1\r\n");
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(Apz2UniqueRows(kNY, 2, &count), "");
  EXPECT_EQ(count, 0);
  // 0050 lies between 0002 and 0099, the first two fields of the row, so one row answers for a
  // range of add-ons.
  EXPECT_STREQ(Apz2UniqueZ4(kNY, 1, "0050", &count), "0002\t0099\t2001\tH\t\t0\t8\r\n");
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(Apz2UniqueZ4(kNY, 1, "0001", &count), "0001\t0001\t1\tF\t\t1\t8\r\n");
  EXPECT_STREQ(Apz2UniqueZ4(kNY, 1, "5000", &count), "");
  EXPECT_EQ(count, 0);
  // A text that is no add-on gives no rows and the count 0, not an error code.
  EXPECT_STREQ(Apz2UniqueZ4(kNY, 1, "0'", &count), "");
  EXPECT_EQ(count, 0);
}

}  // namespace
