// The record layer end to end: lines, fixed-field and delimited records
// read, normalised and written back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "lists/delimited_record.h"
#include "lists/description_parser.h"
#include "lists/field_ids.h"
#include "lists/fixed_field.h"
#include "lists/line_reader.h"
#include "lists/list_files.h"
#include "lists/lists_test_support.h"
#include "lists/relist.h"
#include "lists/user_flags.h"
#include "tests/support/test_support.h"

namespace {

// One input file as raw bytes, the lines ztgets must return for it, and the line end mode it must
// have learned by the end.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  uint8_t mode;
};

// Empty lines between others are returned, those at the end of the file are not. In the pair case
// the line end is LF CR, so the CR after each LF must not show up as the start of the next line.
const LineCase kLineCases[] = {
    {"CrLf", "a\r\nb\r\n", {"a", "b"}, kLineEndCrLf},
    {"LfAlone", "a\nb\n", {"a", "b"}, kLineEndSingle},
    {"LastLineWithoutEnd", "a\nb", {"a", "b"}, kLineEndSingle},
    {"EmptyLineInCrLf", "a\r\n\r\nb\r\n", {"a", "", "b"}, kLineEndCrLf},
    {"EmptyLineInSingle", "a\nb\n\nc\n", {"a", "b", "", "c"}, kLineEndSingle},
    {"EmptyLineInPair", "a\n\rb\n\r\n\rc\n\r", {"a", "b", "", "c"}, kLineEndPair},
    {"TrailingEmptyLinesIgnored", "a\nb\n\n\n\n", {"a", "b"}, kLineEndSingle},
    {"TrailingEmptyCrLfLinesIgnored", "a\r\n\r\n\r\n", {"a"}, kLineEndCrLf},
};

class LineReading : public ListsTest, public testing::WithParamInterface<LineCase> {};

// Reads until ztgets returns null, so a line too many fails the comparison just as a missing one
// does.
TEST_P(LineReading, ReturnsEveryLine) {
  const LineCase& c = GetParam();
  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(c.bytes.data(), 1, c.bytes.size(), in);
  std::rewind(in);
  // Carried from call to call: what ztgets learns from one line end decides how it reads the next,
  // so the variable must not be reset inside the loop.
  uint8_t mode = kLineEndUnlearned;
  std::vector<std::string> got;
  char buffer[64];
  while (ztgets(buffer, sizeof buffer, in, mode) != nullptr) got.push_back(buffer);
  std::fclose(in);
  EXPECT_EQ(got, c.lines);
  EXPECT_EQ(mode, c.mode);
}

// The case name becomes part of the test name, where googletest takes only letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Files, LineReading, testing::ValuesIn(kLineCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A file of records and its description in a temporary folder.
class RecordFiles : public ListsTest {
 protected:
  // Tests on this fixture change the global nuv_config; without the reset their settings would
  // leak into the tests that follow.
  void TearDown() override {
    config_reset_defaults();
    ListsTest::TearDown();
  }
  // A failed parse is recorded, but the test goes on with the description as it is, because
  // EXPECT_EQ does not stop it.
  imp_def parse(const std::string& text) {
    imp_def def;
    int bad = 0;
    EXPECT_EQ(parse_description(def, text.c_str(), &bad, true), 0) << note();
    return def;
  }
  // Relists the input through the description; returns the output bytes.
  std::string relisted(const imp_def* def, const std::string& input, relist_counts* counts) {
    // With def null there is no description, and the input has to open with a header line that
    // names its columns.
    nuvtest::write_file(dir_.file("in.txt"), input);
    EXPECT_EQ(relist(def, nullptr, dir_.file("in.txt"), dir_.file("out.txt"), counts), 0);
    return nuvtest::read_file(dir_.file("out.txt"));
  }
  // What relist wrote about the records it could not take; the round trip tests print it when the
  // comparison fails.
  std::string exceptions() { return nuvtest::read_file(dir_.file("out.txt.ztx")); }
  nuvtest::temp_dir dir_;
};

// Each line gives a field id, its first column counted from 1, its length and a name. The fields
// follow each other without gaps: KEY fills columns 1 to 5 and DL starts at 6. The line with id 0
// closes the description at column 80, the length of a record. The two lines with id 39 are
// separate user flags, VIP and NEW.
constexpr const char* kFixedDesc =
    "1 1 5 KEY\r\n9 6 30 DL\r\n10 36 20 CITY\r\n11 56 2 ST\r\n12 58 5 ZIP\r\n34 63 6 PMB\r\n"
    "33 69 4 ERR\r\n35 73 1 LACS\r\n36 74 1 DFLT\r\n39 75 3 VIP\r\n39 78 3 NEW\r\n0 80 1 END\r\n";

// Builds one record of 80 bytes in the layout of kFixedDesc. pad also cuts a value that is too
// long, so the columns after it stay in place. lacs and dflt are not padded and must be exactly
// one character each. flags covers both user flags: "Y  N  " sets VIP to Y and NEW to N.
std::string fixed_line(const std::string& key, const std::string& dl, const std::string& city, const std::string& st,
                       const std::string& zip, const std::string& pmb = "", const std::string& err = "",
                       const std::string& lacs = " ", const std::string& dflt = " ",
                       const std::string& flags = "      ") {
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return pad(key, 5) + pad(dl, 30) + pad(city, 20) + pad(st, 2) + pad(zip, 5) + pad(pmb, 6) + pad(err, 4) + lacs +
         dflt + pad(flags, 6);
}

// The values are already in normal form, so any difference in the output would be a change the
// record layer must not make.
TEST_F(RecordFiles, FixedFieldCrLfComesBackByteIdentical) {
  const imp_def def = parse(kFixedDesc);
  const std::string input = fixed_line("00001", "123 MAIN ST", "SPRINGFIELD", "IL", "62701") + "\r\n" +
                            fixed_line("00002", "PO BOX 5", "AUSTIN", "TX", "78701", "", "", " ", " ", "Y  N  ") +
                            "\r\n";
  relist_counts counts;
  EXPECT_EQ(relisted(&def, input, &counts), input);
  EXPECT_EQ(counts.written, 2);
  EXPECT_EQ(counts.exceptions, 0);
}

// The output ends its lines with CR LF whatever line end the input had.
TEST_F(RecordFiles, FixedFieldLfComesBackWithCrLf) {
  const imp_def def = parse(kFixedDesc);
  const std::string a = fixed_line("00001", "123 MAIN ST", "SPRINGFIELD", "IL", "62701");
  const std::string b = fixed_line("00002", "9 ELM", "AUSTIN", "TX", "78701");
  relist_counts counts;
  EXPECT_EQ(relisted(&def, a + "\n" + b + "\n", &counts), a + "\r\n" + b + "\r\n");
}

// The only changes a round trip makes: the record layer's normalisations.
struct NormalisationCase {
  const char* name;
  std::string in;
  std::string out;
};

// A ZIP of 123 is filled up to 00123, while 00000 counts as no ZIP and leaves five blanks. A PMB
// found in the delivery line is copied to its own field but also stays in the line, so "9 ELM PMB
// 12" keeps its text and gains 12 in the PMB columns.
const NormalisationCase kNormalisations[] = {
    {"TrailingWhiteSpace", fixed_line("1", "9 ELM\t", "AUSTIN", "TX", "78701"),
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701")},
    {"ShortZipPadded", fixed_line("1", "9 ELM", "AUSTIN", "TX", "123"),
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "00123")},
    {"ZeroZipEmptied", fixed_line("1", "9 ELM", "AUSTIN", "TX", "00000"), fixed_line("1", "9 ELM", "AUSTIN", "TX", "")},
    {"PmbSplitOut", fixed_line("1", "9 ELM PMB 12", "AUSTIN", "TX", "78701"),
     fixed_line("1", "9 ELM PMB 12", "AUSTIN", "TX", "78701", "12")},
    {"PmbPrefixDropped", fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "PMB 7"),
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "7")},
    {"StarBecomesPlus", fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "*A1"),
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "+A1")},
    // Read as L and D (see LacsAndDefaultBecomeLAndD); result level 0 writes no CASS results.
    {"LacsAndDefaultFlags", fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "", "Y", "X"),
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "", " ", " ")},
};

class FixedNormalisation : public RecordFiles, public testing::WithParamInterface<NormalisationCase> {};

// The whole output is compared, so a change in a column the case does not mention fails as well.
TEST_P(FixedNormalisation, IsTheOnlyChange) {
  const imp_def def = parse(kFixedDesc);
  relist_counts counts;
  EXPECT_EQ(relisted(&def, GetParam().in + "\r\n", &counts), GetParam().out + "\r\n") << exceptions();
}

INSTANTIATE_TEST_SUITE_P(Records, FixedNormalisation, testing::ValuesIn(kNormalisations),
                         [](const auto& i) { return std::string(i.param.name); });

// Records the reader refuses, each with its code; the next record is read.
struct RefusedCase {
  const char* name;
  std::string desc;
  std::string line;
  int code;
};

// Each line breaks a single rule. ShortLine loses its first byte and has 79 instead of 80. NulByte
// gives the length 2 explicitly, since the literal would otherwise end at its null byte, and drops
// two bytes of the rest to stay at 80. The 300-byte field sits in a line of the right 340 bytes,
// so only its store is too small. In the last case VIP holds "a>b", and > is the character that
// closes a flag in the joined <NAME=value> text.
const RefusedCase kRefused[] = {
    {"ShortLine", kFixedDesc, fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701").substr(1), kFixedWrongLength},
    {"NulByte", kFixedDesc, std::string("1\0", 2) + fixed_line("", "9 ELM", "AUSTIN", "TX", "78701").substr(2),
     kFixedNulByte},
    {"FieldLongerThanItsStore", "9 1 300 DL\n15 301 40 LL\n0 340 1 END\n", std::string(300, 'x') + std::string(40, 'y'),
     kFixedFieldTooLong},
    {"JoinedFlagHoldsGreaterThan", kFixedDesc,
     fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "", " ", " ", "a>bN  "), kFixedFlagOverflow},
};

class FixedRefused : public RecordFiles, public testing::WithParamInterface<RefusedCase> {};

TEST_P(FixedRefused, ReportsTheRecord) {
  const RefusedCase& c = GetParam();
  lists().file_desc = parse(c.desc);
  // The same bad line comes twice: the second read gives the same code only if the first consumed
  // its record completely and left the file at the start of the next.
  nuvtest::write_file(dir_.file("in.txt"), c.line + "\r\n" + c.line + "\r\n");
  ASSERT_EQ(ImpOpen(dir_.file("in.txt").c_str(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(read_address_record(0, true), c.code);
  EXPECT_EQ(read_address_record(1, true), c.code);
  // Records are numbered from 0, so number 2 lies past the two lines and the read reports the end
  // of the file.
  EXPECT_EQ(read_address_record(2, true), -9999);
  EXPECT_EQ(ImpClose(), 0);
}

INSTANTIATE_TEST_SUITE_P(Records, FixedRefused, testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

// The input marks are Y and X, but the record holds L and D, whatever character stood in the
// columns.
TEST_F(RecordFiles, LacsAndDefaultBecomeLAndD) {
  lists().file_desc = parse(kFixedDesc);
  nuvtest::write_file(dir_.file("in.txt"),
                      fixed_line("1", "9 ELM", "AUSTIN", "TX", "78701", "", "", "Y", "X") + "\r\n");
  ASSERT_EQ(ImpOpen(dir_.file("in.txt").c_str(), 0, nullptr, nullptr), 0);
  ASSERT_EQ(read_address_record(0, true), 0);
  // Field ids start at 1 and the array at 0, hence the - 1 here and in the other tests.
  EXPECT_STREQ(lists().record.field[kIdCassLacs - 1], "L");
  EXPECT_STREQ(lists().record.field[kIdCassDefault - 1], "D");
  lists().record.result_digit = 3;  // with a match result they are written
  std::string out;
  ASSERT_EQ(create_fixed_field(out), 0) << out;
  // Offset 72 counted from 0 is column 73, so the two characters are the LACS and DFLT columns of
  // kFixedDesc.
  EXPECT_EQ(out.substr(72, 2), "LD");
}

// With a single line of id 39 the value is stored bare, without the <NAME=value> form that joined
// flags take, so all 254 characters are kept.
TEST_F(RecordFiles, OneUserFlagOf254IsTakenWhole) {
  lists().file_desc = parse("39 1 254 FLAG\n9 255 10 DL\n0 264 1 END\n");
  nuvtest::write_file(dir_.file("in.txt"), std::string(254, 'f') + "9 ELM     \r\n");
  ASSERT_EQ(ImpOpen(dir_.file("in.txt").c_str(), 0, nullptr, nullptr), 0);
  ASSERT_EQ(read_fixed_field(0, true), 0);
  EXPECT_EQ(std::string(lists().record.field[kIdUserFlags - 1]), std::string(254, 'f'));
}

// A > inside a value would end the flag too early when the joined text is read back. The refused
// second flag must leave the text of the first as it was.
TEST_F(RecordFiles, DelimitedFlagValueHoldingGreaterThanFails) {
  lists().file_desc = parse("39 1 0 A\n39 2 0 B\n");
  EXPECT_EQ(set_delimited_field(kIdFirstFlag, "x", kJoinFlags), 0);
  EXPECT_EQ(set_delimited_field(kIdFirstFlag + 1, "y>z", kJoinFlags), -1);
  EXPECT_STREQ(lists().record.field[kIdUserFlags - 1], "<A=x>");
}

// Delimited round trip with a header, over odd values.
struct OddValue {
  const char* name;
  std::string value;
};

// The Latin1 literal is split after \xd1 because a hex escape takes in every hex digit that
// follows, and the A of the name would be read as one. 254 characters is the longest NAME that
// passes; ValueLongerThanItsStoreIsRefused shows 255 failing.
const OddValue kOddValues[] = {
    {"Latin1",
     "PE\xd1"
     "A CAF\xc9"},
    {"Apostrophe", "O'Brien"},
    {"Backslash", "a\\b"},
    {"QuotesAndCommas", "say \"hi\", then \"\"bye\"\""},
    {"CrLfInside", "line one\r\nline two"},
    {"Longest", std::string(254, 'w')},
    {"Empty", ""},
};

class DelimitedRoundTrip : public RecordFiles, public testing::WithParamInterface<OddValue> {
 protected:
  // Writes the table that translates header names to field ids, such as DL=9, and points SPC_FSPEC
  // at it. This has to happen before relist reads a header. The columns U1, U2 and so on are
  // mapped to user-defined fields.
  void SetUp() override {
    RecordFiles::SetUp();
    std::string xlate = "KEY=1\nNAME=2\nDL=9\nLL=15\n";
    for (int i = 1; i <= kMaxUdfs; ++i) xlate += "U" + std::to_string(i) + "=USER_User-Defined-Field\n";
    nuvtest::write_file(dir_.file("xlate.hdr"), xlate);
    std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%s", dir_.file("xlate.hdr").c_str());
  }
  // Quotes the value with the library's own qualify_field, so the input already has the form
  // expected in the output and can be compared byte for byte.
  static std::string field(const std::string& value) {
    std::string out;
    qualify_field(out, value, ',', '"');
    return out;
  }
};

// The odd value goes through two fields, NAME in the first record and DL in the second. The header
// line comes back too but is not counted in written.
TEST_P(DelimitedRoundTrip, IsByteIdentical) {
  const std::string v = field(GetParam().value);
  const std::string input = "KEY,NAME,DL,LL\r\n1," + v + ",123 MAIN ST,AUSTIN TX 78701\r\n2,plain," + v + ",X\r\n";
  relist_counts counts;
  EXPECT_EQ(relisted(nullptr, input, &counts), input) << exceptions();
  EXPECT_EQ(counts.written, 2);
}

INSTANTIATE_TEST_SUITE_P(Values, DelimitedRoundTrip, testing::ValuesIn(kOddValues),
                         [](const auto& i) { return std::string(i.param.name); });

// As a TEST_F this has no parameter, which works because SetUp does not call GetParam.
TEST_F(DelimitedRoundTrip, SixtyFourUserDefinedFieldsOf1024) {
  // With 64 fields the record has 23 + 64 * 1025 = 65623 bytes before its CR LF, which is below
  // this value.
  nuv_config.SPC_DELIM = 70000;
  std::string header = "KEY,DL,LL", record = "1,9 ELM,AUSTIN TX 78701";
  for (int i = 1; i <= kMaxUdfs; ++i) {
    header += ",U" + std::to_string(i);
    // Neighbouring fields get different letters, so values that change places show up in the
    // comparison.
    record += "," + std::string(1024, char('A' + i % 26));
  }
  const std::string input = header + "\r\n" + record + "\r\n";
  relist_counts counts;
  EXPECT_EQ(relisted(nullptr, input, &counts), input) << exceptions();
  EXPECT_EQ(counts.exceptions, 0);
}

// One bad record must not stop the run: it is left out and counted as an exception, while the
// header and the record after it are written.
TEST_F(DelimitedRoundTrip, ValueLongerThanItsStoreIsRefused) {
  const std::string input = "KEY,NAME,DL,LL\r\n1," + std::string(255, 'n') + ",9 ELM,X\r\n2,ok,9 ELM,X\r\n";
  relist_counts counts;
  EXPECT_EQ(relisted(nullptr, input, &counts), "KEY,NAME,DL,LL\r\n2,ok,9 ELM,X\r\n");
  EXPECT_EQ(counts.exceptions, 1);
}

}  // namespace

namespace {

struct FlagCase {
  const char* name;
  const char* flags;
  const char* flag;
  const char* value;
};

// Flag names match without regard to case, but the value keeps its own. A missing flag and a flag
// with an empty value both give empty text, so the caller cannot tell them apart.
const FlagCase kFlagCases[] = {
    {"AsWritten", "<VIP=Y><NEW=N>", "NEW", "N"},
    {"OtherCase", "<Vip=yes>", "VIP", "yes"},
    {"Missing", "<VIP=Y>", "OLD", ""},
    {"EmptyValue", "<A=>", "A", ""},
};

class UserFlagValue : public ListsTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(UserFlagValue, IsFound) {
  std::string value, upper;
  set_user_flag(value, GetParam().flags, upper, GetParam().flag);
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Flags, UserFlagValue, testing::ValuesIn(kFlagCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AddressRecord, ClearedRecordIsEmptyAndTheLastUdfFits) {
  static address_record record;
  static pave_values pave;
  // Statics start out as zeros, so without this fill the checks below would pass even if
  // clear_address_record did nothing.
  std::memset(&record, 'x', sizeof record);
  clear_address_record(record);
  EXPECT_EQ(record.firm_source, nullptr);
  EXPECT_STREQ(record.field[0], "");
  EXPECT_STREQ(record.udf[kMaxUdfs - 1], "");
  int size = 0;
  // The user-defined fields take the ids from kIdUdf to kIdUdf + kMaxUdfs - 1; the next id must
  // give null rather than a slot past the array.
  EXPECT_EQ(address_slot(record, pave, kIdUdf + kMaxUdfs - 1, &size), record.udf[kMaxUdfs - 1]);
  EXPECT_EQ(size, kUdfValueSize);
  EXPECT_EQ(address_slot(record, pave, kIdUdf + kMaxUdfs, &size), nullptr);
}

}  // namespace

namespace {

struct ComponentCase {
  const char* name;
  const char* line;  // number, street name, unit type, unit number, ZIP, city, state
  const char* delivery;
  const char* zip;
  const char* last;
};

// The number goes before a street name but after a box word: 5 with PO BOX becomes "PO BOX 5". The
// ZIP is brought to five digits, 926 to 00926 and 627011234 to 62701. A ZIP of zeros is dropped
// from the last line as well.
const ComponentCase kComponentCases[] = {
    {"NumberBeforeName", "12,MAIN ST,APT,4,62701,SPRINGFIELD,IL", "12 MAIN ST APT 4", "62701", "SPRINGFIELD IL 62701"},
    {"BoxWordTakesNumberAfter", "5,PO BOX,,,62701,SPRINGFIELD,IL", "PO BOX 5", "62701", "SPRINGFIELD IL 62701"},
    {"PuertoRicoBoxWord", "7,APARTADO,,,00926,SAN JUAN,PR", "APARTADO 7", "00926", "SAN JUAN PR 00926"},
    {"NoNumber", ",RURAL ROUTE 2,,,62701,SPRINGFIELD,IL", "RURAL ROUTE 2", "62701", "SPRINGFIELD IL 62701"},
    {"ThreeDigitZip", "1,ELM,,,926,SAN JUAN,PR", "1 ELM", "00926", "SAN JUAN PR 00926"},
    {"NineDigitZip", "1,ELM,,,627011234,SPRINGFIELD,IL", "1 ELM", "62701", "SPRINGFIELD IL 62701"},
    {"ZeroZip", "1,ELM,,,00000,SPRINGFIELD,IL", "1 ELM", "", "SPRINGFIELD IL"},
};

class ComponentRecord : public RecordFiles, public testing::WithParamInterface<ComponentCase> {};

TEST_P(ComponentRecord, IsNormalised) {
  // For delimited input the second number is the position of the column and the length is 0. The
  // file has no header line, so this description alone assigns the columns.
  lists().file_desc = parse("4 1 0 NUM\n5 2 0 NAME\n6 3 0 UT\n8 4 0 UN\n12 5 0 ZIP\n10 6 0 CITY\n11 7 0 ST\n");
  nuvtest::write_file(dir_.file("in.csv"), std::string(GetParam().line) + "\r\n");
  ASSERT_EQ(ImpOpen(dir_.file("in.csv").c_str(), 0, nullptr, nullptr), 0);
  ASSERT_EQ(read_address_record(0, true), 0);
  const address_record& r = lists().record;
  EXPECT_STREQ(r.field[kIdDeliveryLine - 1], GetParam().delivery);
  EXPECT_STREQ(r.field[kIdZip - 1], GetParam().zip);
  EXPECT_STREQ(r.field[kIdLastLine - 1], GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Records, ComponentRecord, testing::ValuesIn(kComponentCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The record stays the same while only result_digit changes. Level 0 leaves all five columns
// empty, which gives four commas; level 2 writes the delivery line and city but withholds ZIP+4,
// delivery point and address type.
TEST_F(RecordFiles, DelimitedOutputWritesExactResultsOnlyAtLevelsThreeAndFour) {
  lists().file_desc = parse("22 1 0 DL\n26 2 0 Z4\n29 3 0 DP\n37 4 0 AT\n23 5 0 CITY\n");
  address_record& r = lists().record;
  std::snprintf(r.field[kIdCassDeliveryLine - 1], kFieldValueSize, "1 ELM ST");
  std::snprintf(r.field[kIdCassZip4 - 1], kFieldValueSize, "1234");
  std::snprintf(r.field[kIdCassDeliveryPoint - 1], kFieldValueSize, "56");
  std::snprintf(r.field[kIdCassAddressType - 1], kFieldValueSize, "S");
  std::snprintf(r.field[kIdCassCity - 1], kFieldValueSize, "AUSTIN");
  std::string out;
  const struct {
    int level;
    const char* record;
  } levels[] = {{0, ",,,,"}, {2, "1 ELM ST,,,,AUSTIN"}, {3, "1 ELM ST,1234,56,S,AUSTIN"}, {4, "1 ELM ST,1234,56,S,AUSTIN"}};
  for (const auto& l : levels) {
    r.result_digit = uint8_t(l.level);
    // out is reused for each level, so create_delimited has to replace the old text and not append
    // to it.
    ASSERT_GE(create_delimited(out), 0);
    EXPECT_EQ(out, l.record) << "level " << l.level;
  }
}

}  // namespace
