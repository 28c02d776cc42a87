/*
 * Checks orvxValidOVD by writing small descriptions into a temporary folder and comparing both the
 * result and the complete text. The case table pairs delimited and fixed-field lists with
 * descriptions of either kind, and a separate test names a description that does not exist.
 */
#include "listproduct/description_check.h"

#include <gtest/gtest.h>

#include <string>

#include "listproduct/list_analysis.h"
#include "tests/support/test_support.h"

namespace {

// A description whose largest position is 7, with no lengths (delimited).
constexpr const char* kDelimited = "key 1 0\nname 2 0\naddress 7 0\n";
// A fixed-field description of 120-character records.
constexpr const char* kFixed = "key 1 10\nname 11 30\nend 120 0\n";

struct ovd_case {
  const char* name;
  const char* description;
  // A record_length of 0 selects a delimited list, judged by the two field counts; with any other
  // value the field counts play no part.
  int32_t record_length, min_fields, max_fields;
  int32_t result;
  const char* text;
};

// For kDelimited the deciding number is 7: a minimum of 7 passes, 5 to 9 warns and a maximum of 6
// fails. For kFixed it is the 120 of the "end" line. The last case shows a position too large for
// an int held at 2147483647 and not wrapped round.
const ovd_case kCases[] = {
    {"delimited_min_reaches_position", kDelimited, 0, 7, 9, 1, ""},
    {"delimited_min_below_position_warns", kDelimited, 0, 5, 9, 1,
     "WARNING: Delimited-field list min fields per record 5\nis less than file description max address field 7."},
    {"delimited_max_below_position", kDelimited, 0, 3, 6, 0,
     "INVALID: Delimited-field list max fields per record 6\nis less than file description max address field 7."},
    {"delimited_list_fixed_description", kFixed, 0, 9, 9, 0,
     "INVALID: Delimited-field address list incompatible\nwith the fixed-field file description selected."},
    {"fixed_same_length", kFixed, 120, 0, 0, 1, ""},
    {"fixed_other_length", kFixed, 100, 0, 0, 0,
     "INVALID: Fixed-field address list record length 100\ndisagrees with file description record length 120."},
    {"fixed_list_delimited_description", kDelimited, 120, 0, 0, 0,
     "INVALID: Fixed-field address list incompatible\nwith the delimited-field file description selected."},
    {"huge_position_held_to_int", "address 99999999999 0\n", 0, 5, 9, 0,
     "INVALID: Delimited-field list max fields per record 9\nis less than file description max address field "
     "2147483647."},
};

class ValidOvd : public testing::TestWithParam<ovd_case> {};

TEST_P(ValidOvd, JudgesTheList) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("list.ovd"), GetParam().description);
  // Starting from "?" shows that a compatible list really gets an empty text written, not merely
  // an untouched buffer.
  char out[ORVX_MESSAGE_SIZE] = "?";
  EXPECT_EQ(orvxValidOVD(dir.file("list.ovd").c_str(), out, &GetParam().record_length, &GetParam().min_fields,
                         &GetParam().max_fields),
            GetParam().result);
  EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Lists, ValidOvd, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ValidOvdFile, MissingDescriptionIsIncompatible) {
  char out[ORVX_MESSAGE_SIZE] = "?";
  // The numbers do not matter here: the failed open is answered before any of them is compared.
  const int32_t zero = 0;
  EXPECT_EQ(orvxValidOVD("/nonexistent/list.ovd", out, &zero, &zero, &zero), 0);
  EXPECT_STREQ(out, "INVALID: Cannot open file description /nonexistent/list.ovd");
}

}  // namespace
