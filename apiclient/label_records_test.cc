// The record set of label replies and the parsers of its lines.
#include "apiclient/label_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected texts are compared by content with the returned views, so "" also matches a field
// that was never set.
struct LastLineCase {
  const char* name;
  const char* line;
  const char* city;
  const char* state;
  const char* zip;
};

class LastLine : public testing::TestWithParam<LastLineCase> {};

TEST_P(LastLine, SplitsFromTheEnd) {
  const last_line_fields f = split_last_line(GetParam().line);
  EXPECT_EQ(f.city, GetParam().city);
  EXPECT_EQ(f.state, GetParam().state);
  EXPECT_EQ(f.zip, GetParam().zip);
}

// In addon_not_digits neither ZIP form fits, so the state comes from the very end, "A4", and the
// '2' before it, being no blank, leaves the city empty. In zip_alone nothing precedes the blank,
// so the split ends before it looks for a state.
constexpr LastLineCase kLastLines[] = {
    {"zip_with_addon", "SPRINGFIELD IL 62701-1234", "SPRINGFIELD", "IL", "62701-1234"},
    {"zip5", "SPRINGFIELD IL 62701", "SPRINGFIELD", "IL", "62701"},
    {"no_zip", "SPRINGFIELD IL", "SPRINGFIELD", "IL", ""},
    {"city_of_two_words", "SAN JUAN PR 00901", "SAN JUAN", "PR", "00901"},
    {"short_line", "IL", "", "IL", ""},
    {"one_character", "X", "", "", ""},
    {"empty", "", "", "", ""},
    {"zip_alone", " 62701", "", "", "62701"},
    {"addon_not_digits", "CITY IL 62701-12A4", "", "A4", ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, LastLine, testing::ValuesIn(kLastLines),
                         [](const auto& i) { return std::string(i.param.name); });

struct KeyCase {
  const char* name;
  const char* line;
  const char* key;
  const char* value;
};

class KeyValue : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyValue, ReadsToTheNextBlankOrTheLineEnd) {
  std::size_t from = 0;
  EXPECT_EQ(key_value(GetParam().line, GetParam().key, &from), GetParam().value);
}

// The cases missing and empty_value both yield an empty view; they differ only in from, which
// moves for the empty value.
constexpr KeyCase kKeys[] = {
    {"inside", "//KEY=1 REL=98 AQF=S", "REL=", "98"},
    {"last_on_line", "//KEY=1 REL=98 AQF=S", "AQF=", "S"},
    {"missing", "//KEY=1 REL=98", "DPV=", ""},
    {"empty_value", "//KEY=1 REL= AQF=S", "REL=", ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, KeyValue, testing::ValuesIn(kKeys),
                         [](const auto& i) { return std::string(i.param.name); });

struct StateCase {
  const char* name;
  const char* line;
  const char* state;
};

class DpvState : public testing::TestWithParam<StateCase> {};

TEST_P(DpvState, TakesTheStateBeforeTheZip) { EXPECT_EQ(dpv_state(GetParam().line), GetParam().state); }

// A state needs a blank before it here, so "AE" alone gives nothing, whereas split_last_line
// accepts "IL" alone.
constexpr StateCase kStates[] = {
    {"state_last", "APO AE", "AE"},
    {"zip5", "APO AE 09001", "AE"},
    {"zip_plus4", "APO AP 96201-1234", "AP"},
    {"short", "AE", ""},
    {"empty", "", ""},
    {"no_blanks", "ABCDEFGHIJKLMNOP", ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, DpvState, testing::ValuesIn(kStates),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LabelRecords, KeepsFiveLinesPerRecordAndDropsALetterAddon) {
  label_record_set set;
  // The second record has an empty third line, which must still count as a line, and an add-on of
  // digits, which must stay.
  const std::string reply =
      "//KEY=1\r\nA\r\nB\r\nCITY ST 12345-ABC\r\n/1/\r\n"
      "//KEY=2\r\nC\r\n\r\nCITY ST 12345-6789\r\n/2/\r\n";
  keep_label_records(set, reply, 2);
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(label_record(set, 1)[3], "CITY ST 12345");
  EXPECT_EQ(label_record(set, 2)[3], "CITY ST 12345-6789");
  EXPECT_EQ(label_record(set, 2)[2], "");
  // Indexes start at 1, so 0 and count + 1 are the nearest ones outside the set.
  EXPECT_EQ(label_record(set, 0), nullptr);
  EXPECT_EQ(label_record(set, 3), nullptr);
}

// Five of the six lines make one record; the sixth begins a second that never completes, so the
// requested 3 falls to 1.
TEST(LabelRecords, CountBeyondTheLinesKeepsOnlyWholeRecords) {
  label_record_set set;
  keep_label_records(set, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n", 3);
  EXPECT_EQ(set.count, 1);
}

}  // namespace
