/*
 * Checks the reader, the field writer and the choice of the longest record through tables of named
 * cases and a few single tests. scan_all turns a whole input into one line of text, so a case can
 * state its records, errors and overflows as a single expected string. The writer's cases use it
 * as well, to read back what was written.
 */
#include "lists/csv_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every record of the input, as "COUNT:F1|F2|..." or "ERR@BYTE" (1-based)
// or "OVERFLOW", joined by " ; ".
std::string scan_all(std::string_view input, int longest, char delimiter = ',', char qualifier = '"') {
  std::string out;
  csv_store store;
  std::size_t at = 0;
  // The bound ends the loop even if the reader should stop making progress and never report the
  // end.
  for (int guard = 0; guard < 100; ++guard) {
    std::size_t used = 0;
    const int r = scan_csv_text(input.substr(at), &used, store, delimiter, qualifier, longest);
    // The bytes used include the line ends after the record, so the next pass starts on a new
    // record.
    at += used;
    if (r == kCsvEof) break;
    if (!out.empty()) out += " ; ";
    if (r == kCsvSyntax) {
      out += "ERR@" + std::to_string(store.error_pos + 1);
    } else if (r == kCsvOverflow) {
      out += "OVERFLOW";
    } else {
      out += std::to_string(r) + ":";
      for (int i = 0; i < r && i < kCsvMaxFields; ++i) {
        if (i > 0) out += "|";
        out += store.field(i);
      }
    }
  }
  return out;
}

struct CsvCase {
  const char* name;
  std::string input;
  int longest;
  std::string records;
};

// In LetterAfterClosingQualifier the c is at offset 4, hence ERR@5, and reading resumes after the
// line end. UnclosedRunsToEnd takes all 11 characters as quoted text, so its error is at byte 12.
// The NUL case passes its length, 9, because a string built from the bare literal would stop at
// the NUL.
const CsvCase kCsvCases[] = {
    {"QuotedComma", "a,\"b,c\",d\n", 100, "3:a|b,c|d"},
    {"DoubledQualifiers", "\"\"\"hi\"\"\"\n", 100, "1:\"hi\""},
    {"EmptyQuoted", "\"\",x\n", 100, "2:|x"},
    {"LetterAfterClosingQualifier", "\"ab\"c,d\nnext\n", 100, "ERR@5 ; 1:next"},
    {"QualifierInsideUnquoted", "ab\"c\n", 100, "ERR@3"},
    {"UnclosedRunsToEnd", "\"abc\nx,y\nz\n", 100, "ERR@12"},
    {"CrLfInsideQuotes", "\"a\r\nb\",c\r\nd\r\n", 100, "2:a\r\nb|c ; 1:d"},
    {"EmptyLinesVanish", "a\r\n\r\n\nb\n\n", 100, "1:a ; 1:b"},
    {"LastRecordWithoutLineEnd", "a,b\nc", 100, "2:a|b ; 1:c"},
    {"NulIsAnError", std::string("ab\0c,d\ne\n", 9), 100, "ERR@3 ; 1:e"},
    {"ExactlyLongest", std::string(10, 'x') + "\nnext\n", 10, "OVERFLOW ; 1:next"},
    {"OneBelowLongest", std::string(9, 'x') + "\n", 10, "1:" + std::string(9, 'x')},
    {"EmptyFields", ",,\n", 100, "3:||"},
};

class CsvScan : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvScan, ReadsRecords) {
  const CsvCase& c = GetParam();
  EXPECT_EQ(scan_all(c.input, c.longest), c.records);
}

// The case name becomes part of the test name, so names must be unique and hold only characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Inputs, CsvScan, testing::ValuesIn(kCsvCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The input is 514 one-digit fields. Those at indexes 511, 512 and 513 hold 1, 2 and 3, and they
// run together as 123 in the last stored field, while the count stays 514.
TEST(CsvScan, FieldsBeyondTheLastRunOnIntoIt) {
  std::string input;
  for (int i = 0; i < kCsvMaxFields + 2; ++i) input += (i > 0 ? "," : "") + std::to_string(i % 10);
  csv_store store;
  ASSERT_EQ(scan_csv_text(input, nullptr, store, ',', '"', 1 << 16), kCsvMaxFields + 2);
  EXPECT_EQ(store.field(kCsvMaxFields - 1), "123");
}

struct QualifyCase {
  const char* name;
  std::string field;
  const csv_dialect* dialect;
  char qualifier;
  std::string written;
};

// The two HighByte cases differ only in the dialect, which decides whether byte 0xD1 calls for
// qualifiers.
const QualifyCase kQualifyCases[] = {
    {"Plain", "abc", &kListCsv, '"', "abc"},
    {"Comma", "a,b", &kListCsv, '"', "\"a,b\""},
    {"Qualifier", "say \"hi\"", &kListCsv, '"', "\"say \"\"hi\"\"\""},
    {"HighByte", "Ni\xd1o", &kListCsv, '"', "\"Ni\xd1o\""},
    {"HighByteBatch", "Ni\xd1o", &kBatchCsv, '"', "Ni\xd1o"},
    {"ControlBatch", "a\rb", &kBatchCsv, '"', "\"a\rb\""},
    {"Empty", "", &kListCsv, '"', ""},
    {"NoQualifier", "a,\"b", &kListCsv, '\0', "a,\"b"},
};

class CsvQualify : public testing::TestWithParam<QualifyCase> {};

TEST_P(CsvQualify, WritesField) {
  const QualifyCase& c = GetParam();
  std::string out;
  qualify_field(out, c.field, ',', c.qualifier, *c.dialect);
  EXPECT_EQ(out, c.written);
  // What is written reads back as the field.
  if (c.qualifier != '\0' && !c.field.empty()) {
    // An empty field is left out because its line would be blank and vanish; a case without a
    // qualifier is left out because scan_all reads with one by default.
    EXPECT_EQ(scan_all(out + "\n", 100), "1:" + c.field);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvQualify, testing::ValuesIn(kQualifyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CsvQualify, RefusesAFieldThatDoesNotFit) {
  char small[6];
  // Five characters and the NUL fill the buffer exactly; one more letter makes the next call fail.
  EXPECT_EQ(qualify_field(small, sizeof small, "a,b", ',', '"'), small + 5);
  EXPECT_STREQ(small, "\"a,b\"");
  EXPECT_EQ(qualify_field(small, sizeof small, "a,bc", ',', '"'), nullptr);
  EXPECT_STREQ(small, "");
}

TEST(CsvDialect, ChoosesTheLongestRecord) {
  EXPECT_EQ(csv_longest(kListCsv, 100), 8192);
  EXPECT_EQ(csv_longest(kListCsv, 10000), 10000);
  EXPECT_EQ(csv_longest(kBatchCsv, 100), 4096);
  EXPECT_EQ(csv_longest(kBatchCsv, 6000), 6000);
}

}  // namespace
