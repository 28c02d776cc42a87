// The configuration tables: key order, checks, the saved file's layout and
// the field list.
#include "common/config_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/config_fields.h"

namespace {

// Compares the table with a second, handwritten list, so a row inserted in the middle or swapped
// with another shows up here with its index. A new key goes at the end of both.
TEST(ConfigKeys, KeepTheirNumbers) {
  // A key's number is its row: the 80 keys in the order files have always
  // had, then CMD_PDF, PSQL_TIMEOUT, REQ_DEADLINE, PEER_SLOTS and AMS_CACHE_MB.
  const char* const kOrder[] = {"PH_PERMIT",     "PH_NAM",           "PH_CONTACT",      "PH_ADD",
                                "PH_POB",        "PH_CTY",           "PH_STC",          "PH_ZIP",
                                "PH_TEL",        "MA_NAM",           "MA_CONTACT",      "MA_ADD",
                                "MA_CTY",        "MA_STC",           "MA_ZIP",          "MA_TEL",
                                "CUS_NAM",       "CUS_CONTACT",      "CUS_ADD",         "CUS_CTY",
                                "CUS_STC",       "CUS_ZIP",          "PIN_FED",         "CMD_OVERWRITE",
                                "ORIGIN",        "COUNTY",           "CLASS",           "PERMIT_TYPE",
                                "MAILID",        "PUBNAM",           "PUBNUM",          "PUBEDT",
                                "GHOSTNUM",      "PER_TRAY",         "WSP_LBS",         "HEIGHT",
                                "WIDTH",         "THICKNESS",        "SACK_MAX",        "CARDS",
                                "CRIS_SORT",     "NON_AUTO",         "NON_PROFIT",      "NEWS",
                                "NONMACHINABLE", "DFLD_QUAL",        "DFLD_DELIM",      "SPC_DELIM",
                                "SPC_FSPEC",     "EMM_TRAY",         "SCF_DISCOUNT",    "ADC_DISCOUNT",
                                "MAILERID",      "IMB_DATA",         "OEL_1ST_ONLY",    "EDIT_CASE",
                                "XTRA_NAD_DATA", "PRESORT_OVERRIDE", "CUSTOMIZE_STIDS", "MYNUV",
                                "SVC_TYPE",      "SVC_ENABLE",       "POOL_THREADS",    "PERS_THREADS",
                                "PERS_TIMEOUT",  "SVC_HOST",         "SVC_PORT",        "PMB_FORMAT",
                                "FIRM_AT",       "PR_BLDG",          "PR_RR_SHD",       "PR_PO_SHD",
                                "PHY_MARKUP",    "DEL_LIMIT",        "Z4_DPV_CACHE",    "LOAD_KEYS",
                                "ZP4_PATH",      "DPV_PATH",         "LAX_PATH",        "LOT_PATH",
                                "CMD_PDF",       "PSQL_TIMEOUT",     "REQ_DEADLINE",    "PEER_SLOTS",
                                "AMS_CACHE_MB"};
  // Stops compilation when the list and the declared count differ, which also keeps the loop below
  // inside kOrder.
  static_assert(std::size(kOrder) == kConfigKeyCount);
  for (std::size_t i = 0; i < kConfigKeyCount; ++i) EXPECT_STREQ(config_keys[i].key, kOrder[i]) << i;
}

TEST(ConfigKeys, FoundOnlyByExactKey) {
  // Row 65 is SVC_HOST, counting from 0. Comparing addresses instead of texts shows that the
  // table's own row is returned.
  EXPECT_EQ(config_key_find("SVC_HOST"), &config_keys[65]);
  EXPECT_EQ(config_key_find("svc_host"), nullptr);
  EXPECT_EQ(config_key_find("SVC_HOST "), nullptr);
  EXPECT_EQ(config_key_find(""), nullptr);
}

TEST(ConfigKeys, EachSettableKeyNamesItsField) {
  for (const CONFIG_KEY& row : config_keys) {
    SCOPED_TRACE(row.key);
    ASSERT_NE(row.binding.store, nullptr);
    const bool has_field = config_field_find(row.key) != nullptr;
    // Both or neither: a key with a writer must have a field of the same name in config_fields,
    // and a key without a writer must have none there. Adding a row for a stored value therefore
    // also means listing its field.
    EXPECT_EQ(has_field, row.binding.write != nullptr);
  }
}

struct CheckCase {
  const char* name;
  config_check check;
  const char* value;
  const char* arg;
  int result;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ConfigChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(ConfigChecks, PassOrFail) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(c.check(c.value, c.arg), c.result);
}

// The same list as the check argument of PERMIT_TYPE, but a copy, so a change of that row does not
// reach these cases.
constexpr const char* kPermits = "PERMIT IMPRINT,PI,POSTAGE METER,PM,PRECANCELED STAMPS,PS";

// The empty value shows how the checks differ: length 0 is within the maximum of 5 and passes,
// while a list refuses it even when the list holds an empty element, as in "A,,B". "PI,PM" is
// refused because the whole value is compared with one element at a time.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigChecks,
                         testing::Values(CheckCase{"LengthEmpty", cfg_max_len, "", "5", 1},
                                         CheckCase{"LengthAtMaximum", cfg_max_len, "12345", "5", 1},
                                         CheckCase{"LengthOverMaximum", cfg_max_len, "123456", "5", 0},
                                         CheckCase{"LengthNullValue", cfg_max_len, nullptr, "5", 0},
                                         CheckCase{"ListFirst", cfg_in_list, "PERMIT IMPRINT", kPermits, 1},
                                         CheckCase{"ListLast", cfg_in_list, "PS", kPermits, 1},
                                         CheckCase{"ListCaseCounts", cfg_in_list, "pi", kPermits, 0},
                                         CheckCase{"ListPrefixOfElement", cfg_in_list, "PERMIT", kPermits, 0},
                                         CheckCase{"ListTwoElements", cfg_in_list, "PI,PM", kPermits, 0},
                                         CheckCase{"ListEmptyValue", cfg_in_list, "", kPermits, 0},
                                         CheckCase{"ListEmptyValueEvenWithEmptyElement", cfg_in_list, "", "A,,B", 0},
                                         CheckCase{"YesNoYes", cfg_yes_no, "YES", nullptr, 1},
                                         CheckCase{"YesNoNo", cfg_yes_no, "NO", nullptr, 1},
                                         CheckCase{"YesNoLowerCase", cfg_yes_no, "yes", nullptr, 0},
                                         CheckCase{"YesNoEmpty", cfg_yes_no, "", nullptr, 0},
                                         CheckCase{"YesNoTrailingBlank", cfg_yes_no, "YES ", nullptr, 0},
                                         CheckCase{"YesNoNull", cfg_yes_no, nullptr, nullptr, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Two passes are needed: the first rejects layout lines that name an unknown key or one without a
// writer, the second finds writable keys that are left out or listed twice.
TEST(ConfigWriteLayout, WritesEveryWritableKeyOnce) {
  std::map<std::string, int> seen;
  for (const config_write_row& line : config_write_layout) {
    // Holds when exactly one of the two pointers is null, so a line with both or with neither
    // fails.
    ASSERT_NE(line.section == nullptr, line.key == nullptr);
    if (line.key == nullptr) continue;
    const CONFIG_KEY* row = config_key_find(line.key);
    ASSERT_NE(row, nullptr) << line.key;
    EXPECT_NE(row->binding.write, nullptr) << line.key;
    ++seen[line.key];
  }
  for (const CONFIG_KEY& row : config_keys) {
    if (row.binding.write == nullptr) continue;
    // A key absent from the layout was not counted; operator[] then creates its entry with 0,
    // which fails against 1.
    EXPECT_EQ(seen[row.key], 1) << row.key;
  }
}

// The alignment expected for each kind inside the record; the default covers single bytes and
// arrays of them.
std::size_t alignment_of(config_field_kind kind) {
  switch (kind) {
    case config_field_kind::int32:
    case config_field_kind::float32:
      return 4;
    case config_field_kind::float64:
      return 8;
    default:
      return 1;
  }
}

TEST(ConfigFields, CoverTheWholeRecordInOrder) {
  // Each field starts where the one before ends, give or take its alignment:
  // a field missing from the list would leave a gap.
  std::size_t end = 0;
  std::vector<std::string> names;
  for (const config_field& f : config_fields) {
    const std::size_t align = alignment_of(f.kind);
    // Rounds end up to the next multiple of align: with end 29 and align 4, (29 + 3) / 4 * 4 is
    // 32; with align 1 it stays 29.
    EXPECT_EQ(f.offset, (end + align - 1) / align * align) << f.name;
    end = f.offset + f.size;
    names.push_back(f.name);
  }
  // The size is rounded up to a multiple of 8, the alignment of the float64 kind, so up to 7 bytes
  // of padding may follow the last field.
  EXPECT_EQ(sizeof(nuv_config_record), (end + 7) / 8 * 8);
  // Sorting brings equal names side by side, the only place adjacent_find looks. Names have to be
  // unique because config_field_find is given nothing but a name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "names repeat";
}

TEST(ConfigFields, ShownAsText) {
  // DFLD_QUAL, WSP_LBS, PMB_FORMAT and SVC_HOST are not set below, so their expected texts are the
  // record's defaults; 34 is the code of the double quote.
  nuv_config_record r{};
  r.DFLD_DELIM = '\t';
  r.HEIGHT = 4.25f;
  r.PR_BLDG = 1;
  std::memcpy(r.PRESORT_TEXT, "0123456789ABCDEF", 16);  // all 16 bytes, no NUL
  const struct {
    const char* name;
    const char* text;
  } kShown[] = {
      {"DFLD_DELIM", "9"}, {"DFLD_QUAL", "34"}, {"HEIGHT", "4.250000"},    {"WSP_LBS", "0.062500"},
      {"PR_BLDG", "1"},    {"PMB_FORMAT", "3"}, {"SVC_HOST", "localhost"}, {"PRESORT_TEXT", "0123456789ABCDEF"},
      {"reserved", ""}};
  for (const auto& s : kShown) {
    const config_field* f = config_field_find(s.name);
    ASSERT_NE(f, nullptr) << s.name;
    EXPECT_EQ(config_field_text(*f, r), s.text) << s.name;
  }
}

}  // namespace
