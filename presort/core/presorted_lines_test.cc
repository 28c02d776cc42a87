// The presorted list and group file lines: quoting, the keyline, the
// address block and both lines of a hand-made record.
#include "presort/core/presorted_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the record with the real CSV scanner, so quoted and empty fields arrive as they would
// from a list. EXPECT_GT marks a failed scan but does not stop the test, and the store is returned
// all the same.
csv_store record_of(const std::string& text) {
  csv_store store;
  std::size_t consumed = 0;
  EXPECT_GT(scan_csv_text(text, &consumed, store, ',', '"', 8192), 0) << text;
  return store;
}

struct quote_case {
  const char* name;
  std::string field;
  std::string quoted;
};

// The high-byte literals are split after \xd1 because the following A would otherwise be read as
// one more hex digit of the escape.
const quote_case kQuotes[] = {
    {"Plain", "JOHN SMITH", "JOHN SMITH"},
    {"Empty", "", ""},
    {"Comma", "SMITH, JOHN", "\"SMITH, JOHN\""},
    {"Quote", "THE \"BIG\" CO", "\"THE \"\"BIG\"\" CO\""},
    {"Tab", "A\tB", "\"A\tB\""},
    {"HighByte", "PE\xd1" "A", "\"PE\xd1" "A\""},
    {"Apostrophe", "O'NEIL", "O'NEIL"},
};

class CsvQuote : public testing::TestWithParam<quote_case> {};

TEST_P(CsvQuote, QuotesWhatAReaderWouldSplit) {
  // Starting with text in the buffer shows that csv_quote appends and leaves what is already there
  // alone.
  std::string out = "x,";
  csv_quote(out, GetParam().field);
  EXPECT_EQ(out, "x," + GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvQuote, testing::ValuesIn(kQuotes),
                         [](const auto& info) { return std::string(info.param.name); });

// Key, code, name 1, name 2, address 1, address 2, last line, routing.
const std::string kRecord =
    "K7,4av R=C001,JOHN SMITH,ACME CO,SUITE 5,123 MAIN ST,SPRINGFIELD IL 62703-1234,627031234011C,"
    "in1,in2,in3,,,,,ECHO A,\"ECHO, B\"";

struct keyline_case {
  const char* name;
  const char* setting;
  const char* keyline;  // of kRecord, EDIT_CASE 0
};

// Setting field 6 is "123 MAIN ST", 11 characters long. Offset 5 starts at the M; offset 40 lies
// outside the field, so nothing is skipped and the whole field comes back.
const keyline_case kKeylines[] = {
    {"Literal", "T::\"KEY  LINE\"", "KEY LINE"},
    {"WholeField", "B::1", "K7"},
    {"OffsetAndLength", "B::6::5::4", "MAIN"},
    {"OffsetOnly", "B::6::5::0", "MAIN ST"},
    {"LengthPastEnd", "B::6::5::40", "MAIN ST"},
    {"OffsetPastEnd", "B::6::40::2", "123 MAIN ST"},
    {"FieldBeyondRecord", "B::99", ""},
    {"NotANumber", "B::X", ""},
    {"TooShort", "B::", ""},
    {"Empty", "", ""},
};

class Keyline : public testing::TestWithParam<keyline_case> {};

// Parsing and extraction are checked as a pair: a setting that is refused and a field beyond the
// record both show up as an empty keyline.
TEST_P(Keyline, TakesTheConfiguredPart) {
  const keyline_spec spec = parse_keyline(GetParam().setting);
  EXPECT_EQ(extract_keyline(spec, record_of(kRecord), 0), GetParam().keyline);
}

INSTANTIATE_TEST_SUITE_P(Settings, Keyline, testing::ValuesIn(kKeylines),
                         [](const auto& info) { return std::string(info.param.name); });

// The same keyline is edited both ways. Its two blanks are squeezed in each; "and" becomes AND in
// upper case but stays small in proper case, because keylines are cased in name mode.
TEST(KeylineCase, UpperAndProperCase) {
  const keyline_spec spec = parse_keyline("T::3");
  const csv_store r = record_of("1,4av,mcKAY  and SONS,,,1 A ST,X IL 62703-1234");
  EXPECT_EQ(extract_keyline(spec, r, 2), "MCKAY AND SONS");
  EXPECT_EQ(extract_keyline(spec, r, 1), "McKay and Sons");
}

struct block_case {
  const char* name;
  const char* names_and_lines;  // fields 2 to 5
  const char* keyline;
  std::array<std::string, 3> block;
};

// In NoAlternateWithoutDelivery, field 5 is empty, so DEL in field 4 counts as the delivery line
// and stays out of the block. In KeylineWithRecipient, RECIPIENT is the only name line, so 'M'
// puts K under it, and the two lines fill slots 1 and 2.
const block_case kBlocks[] = {
    {"TwoNamesAndAlternate", "A,B,ALT,DEL", "", {"A", "B", "ALT"}},
    {"OneNameBottomAligned", "A,,,DEL", "", {"", "", "A"}},
    {"Recipient", ",,,DEL", "", {"", "", "RECIPIENT"}},
    {"NoAlternateWithoutDelivery", "A,,DEL,", "", {"", "", "A"}},
    {"KeylineTop", "A,B,,DEL", "T::\"K\"", {"K", "A", "B"}},
    {"KeylineMiddle", "A,B,,DEL", "M::\"K\"", {"A", "K", "B"}},
    {"KeylineBelowNames", "A,B,ALT,DEL", "X::\"K\"", {"A", "B", "ALT"}},  // full: left out
    {"KeylineBelow", "A,,ALT,DEL", "X::\"K\"", {"A", "K", "ALT"}},
    {"KeylineWithRecipient", ",,,DEL", "M::\"K\"", {"", "RECIPIENT", "K"}},
};

class AddressBlock : public testing::TestWithParam<block_case> {};

TEST_P(AddressBlock, FillsFromTheBottom) {
  group_line_settings settings;
  settings.keyline = parse_keyline(GetParam().keyline);
  // The prefix supplies fields 0 and 1, so each row's text starts at field 2 and the last line
  // lands in field 6.
  const csv_store r = record_of(std::string("1,4av,") + GetParam().names_and_lines + ",X IL 62703-1234");
  EXPECT_EQ(address_block(r, settings), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AddressBlock, testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresortedLines, AutoListLineCopiesTheRecordAndNumbers) {
  // The four numbers all differ, so two of them written in the wrong order would fail the
  // comparison.
  const piece_numbers n{12, 3, 2, 4};
  // The routing field, in1 to in3 and the four empty fields after them are fields 7 to 14 and must
  // be missing from the result; ECHO A is field 15, the first one copied again.
  EXPECT_EQ(auto_list_line(record_of(kRecord), n, "BARS", "***** 5-DIGIT 62703"),
            "K7,4av R=C001,***** 5-DIGIT 62703,JOHN SMITH,ACME CO,SUITE 5,123 MAIN ST,SPRINGFIELD IL 62703-1234,"
            "BARS,12,3,2,4,ECHO A,\"ECHO, B\"\r\n");
  // A record without echoed fields ends with the numbers.
  EXPECT_EQ(auto_list_line(record_of("K,1ps,\"O\"\"NEIL, J\",,,1 A ST,X IL 62703,62703"), n, "", ""),
            "K,1ps,,\"O\"\"NEIL, J\",,,1 A ST,X IL 62703,,12,3,2,4\r\n");
}

TEST(PresortedLines, GroupLineFields) {
  const piece_numbers n{12, 3, 2, 4};
  // Default settings, with edit_case 0 and no keyline, so the block holds both names and the
  // alternate line, and nothing is recased.
  group_line_settings settings;
  EXPECT_EQ(group_line(record_of(kRecord), n, "BARS", "***** 5-DIGIT 62703", true, settings),
            "JOHN SMITH,ACME CO,SUITE 5,123 MAIN ST,SPRINGFIELD IL 62703-1234,BARS,***** 5-DIGIT 62703,3-12,12\r\n");
  // A later piece of the bundle with OEL_1ST_ONLY.
  EXPECT_EQ(group_line(record_of(kRecord), n, "BARS", "***** 5-DIGIT 62703", false, settings),
            "JOHN SMITH,ACME CO,SUITE 5,123 MAIN ST,SPRINGFIELD IL 62703-1234,BARS,,,12\r\n");
}

TEST(PresortedLines, GroupLineEditsCaseAndBlanks) {
  const csv_store r = record_of("1,4av,MARY O'NEIL,,PO  BOX 7,,SPRINGFIELD IL 62703-1234,62703");
  const piece_numbers n{1, 1, 1, 1};
  group_line_settings settings;
  // The double blank in "PO  BOX 7" goes even with edit_case 0, because squeezing does not depend
  // on the casing setting.
  EXPECT_EQ(group_line(r, n, "", "", true, settings), ",,MARY O'NEIL,PO BOX 7,SPRINGFIELD IL 62703-1234,,,1-1,1\r\n");
  // The squeeze has to come before the casing here: ProperCase knows a box line by the beginning
  // "PO BOX " with single blanks, and "PO  BOX 7" would not match it.
  settings.edit_case = 1;
  EXPECT_EQ(group_line(r, n, "", "", true, settings),
            ",,Mary O'Neil,PO Box 7,Springfield IL 62703-1234,,,1-1,1\r\n");
  const csv_store lower = record_of("1,4av,mary smith,,,1 a st,springfield il 62703-1234,62703");
  // Upper-casing covers the whole last line, so "il" becomes "IL"; the exception for the last two
  // words belongs to proper casing only.
  settings.edit_case = 2;
  EXPECT_EQ(group_line(lower, n, "", "", true, settings),
            ",,MARY SMITH,1 A ST,SPRINGFIELD IL 62703-1234,,,1-1,1\r\n");
}

}  // namespace
