// Import, export and natural export of lists through the tables of a
// project database, against the test database server.
#include "lists/list_import.h"

#include <gtest/gtest.h>

#include "common/config.h"
#include "lists/delimited_record.h"
#include "lists/description_exports.h"
#include "lists/description_parser.h"
#include "lists/field_ids.h"
#include "lists/list_export.h"
#include "lists/list_tables.h"
#include "lists/natural_line.h"
#include "lists/project_db_test_support.h"
#include "lists/stage_row.h"

namespace {

// ---- content rules and packing, no database needed ----

struct QuoteCase {
  // The quoted text includes the leading comma that sql_quote writes and that natural_insert drops
  // for the first value of a row.
  const char* name;
  std::string value;
  std::string quoted;
};
// In the second case the quote and the backslash are escaped, the CR before the LF disappears, the
// LF becomes a backslash and n, and the tab stays. Some literals are split because a hex escape
// takes in every hex digit after it: without the break, \x01 followed by b would be one character.
const QuoteCase kQuoteCases[] = {
    {"plain", "MAIN ST", ",'MAIN ST'"},
    {"quote_backslash_crlf_tab", "a'b\\c\r\nd\te", ",'a\\'b\\\\c\\nd\te'"},
    {"lone_cr_is_kept", "a\rb", ",'a\\rb'"},
    {"control_becomes_tilde",
     std::string("a\x01"
                 "b\x7f",
                 4),
     ",'a~b~'"},
    {"latin1_letters_stay",
     "PE\xd1"
     "A CAF\xc9",
     ",'PE\xd1"
     "A CAF\xc9'"},
    {"empty", "", ",''"},
};
class SqlQuote : public testing::TestWithParam<QuoteCase> {};
TEST_P(SqlQuote, AppliesTheTwoContentRulesThenEscapes) {
  std::string out;
  sql_quote(out, GetParam().value, 7, "f1");
  EXPECT_EQ(out, GetParam().quoted);
}
// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, SqlQuote, testing::ValuesIn(kQuoteCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The packed form is the check digit, or a blank without one, then one character of direction,
// four of sequence, and the county. A county without direction and sequence needs five blanks
// before it, so 4 and 85 give "4     85"; with nothing after the check digit no blanks are added.
struct F30Case {
  const char* name;
  const char *check, *direction, *sequence, *county;
  const char* packed;
};
constexpr F30Case kF30Cases[] = {
    {"check_elot_county", "7", "D", "0012", "113", "7D0012113"},
    {"elot_no_county", "7", "A", "0003", "", "7A0003"},
    {"county_no_elot", "4", "", "", "85", "4     85"},
    {"no_check_digit", "", "A", "0001", "1", " A00011"},
    {"nothing", "", "", "", "", " "},
};
class F30Packing : public testing::TestWithParam<F30Case> {};
TEST_P(F30Packing, PacksAndUnpacksTheSameFields) {
  const F30Case& c = GetParam();
  // Static records keep their contents from one case to the next, so both are cleared before use.
  static address_record r;
  clear_address_record(r);
  // Indexes are field ids minus 1: ids 30, 41, 42 and 44 are at 29, 40, 41 and 43.
  std::snprintf(r.field[29], kFieldValueSize, "%s", c.check);
  std::snprintf(r.field[40], kFieldValueSize, "%s", c.direction);
  std::snprintf(r.field[41], kFieldValueSize, "%s", c.sequence);
  std::snprintf(r.field[43], kFieldValueSize, "%s", c.county);
  EXPECT_EQ(pack_f30(r), c.packed);
  static address_record back;
  clear_address_record(back);
  // Unpacks the expected text and not the result of pack_f30, so a mistake made alike in both
  // directions cannot cancel out.
  unpack_f30(c.packed, back);
  EXPECT_STREQ(back.field[29], c.check);
  EXPECT_STREQ(back.field[40], c.direction);
  EXPECT_STREQ(back.field[41], c.sequence);
  EXPECT_STREQ(back.field[43], c.county);
}
INSTANTIATE_TEST_SUITE_P(Fields, F30Packing, testing::ValuesIn(kF30Cases),
                         [](const auto& i) { return std::string(i.param.name); });

// The expected parts depend on the barcode's length: 12 digits split as 5, 4, 2 and 1, so
// 787011234565 gives 78701, 1234, 56 and 5. With 11 the check digit is left alone, with 9 the
// delivery point too, and with 4 nothing is filled.
struct BarcodeCase {
  const char* name;
  const char* barcode;
  const char *zip, *add_on, *dp, *check;
};
constexpr BarcodeCase kBarcodeCases[] = {
    {"twelve", "787011234565", "78701", "1234", "56", "5"},
    {"eleven_keeps_check_digit", "78701123456", "78701", "1234", "56", "k"},
    {"nine", "787011234", "78701", "1234", "d", "k"},
    {"four", "7870", "z", "a", "d", "k"},
};
class BarcodeSplit : public testing::TestWithParam<BarcodeCase> {};
TEST_P(BarcodeSplit, FillsWhatTheLengthGives) {
  static address_record r;
  clear_address_record(r);
  std::snprintf(r.field[kIdCassBarcode - 1], kFieldValueSize, "%s", GetParam().barcode);
  // The letters z, a, d and k mark the old contents; one that is still there afterwards shows that
  // split_barcode did not touch the field.
  std::snprintf(r.field[kIdCassZip - 1], kFieldValueSize, "z");
  std::snprintf(r.field[kIdCassZip4 - 1], kFieldValueSize, "a");
  std::snprintf(r.field[kIdCassDeliveryPoint - 1], kFieldValueSize, "d");
  std::snprintf(r.field[kIdCassCheckDigit - 1], kFieldValueSize, "k");
  split_barcode(r);
  EXPECT_STREQ(r.field[kIdCassZip - 1], GetParam().zip);
  EXPECT_STREQ(r.field[kIdCassZip4 - 1], GetParam().add_on);
  EXPECT_STREQ(r.field[kIdCassDeliveryPoint - 1], GetParam().dp);
  EXPECT_STREQ(r.field[kIdCassCheckDigit - 1], GetParam().check);
}
INSTANTIATE_TEST_SUITE_P(Barcodes, BarcodeSplit, testing::ValuesIn(kBarcodeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Every line is parsed for exactly three values. A quote inside a value must be doubled; after a
// closing quote only a comma or the end of the line may follow, which is why the value closed
// early before a bracket is refused.
struct NaturalCase {
  const char* name;
  const char* line;
  bool ok;
};
constexpr NaturalCase kNaturalCases[] = {
    {"three_values", "'1','a''b',''", true},
    {"value_ends_early_with_statement", "'1','a'); DROP TABLE lists; --',''", false},
    {"missing_closing_quote", "'1','a,''", false},
    {"unquoted_value", "'1',2,''", false},
    {"two_values", "'1','a'", false},
    {"trailing_comma", "'1','a','',", false},
};
class NaturalParse : public testing::TestWithParam<NaturalCase> {};
TEST_P(NaturalParse, AcceptsOnlyTheNaturalForm) {
  std::vector<std::string> values;
  EXPECT_EQ(parse_natural_line(GetParam().line, 3, values), GetParam().ok);
}
INSTANTIATE_TEST_SUITE_P(Lines, NaturalParse, testing::ValuesIn(kNaturalCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A null value is written as an empty one, and the quote is doubled on the way out and single
// again after parsing. The tab becomes a tilde here, although sql_quote keeps it.
TEST(NaturalLine, KeepsLatin1AndMarksOnlyControlCharacters) {
  const char* values[] = {"12",
                          "PE\xd1"
                          "A O'Neil",
                          "a\tb", nullptr};
  std::string out;
  append_natural_line(out, values, 4, 12);
  EXPECT_EQ(out,
            "'12','PE\xd1"
            "A O''Neil','a~b',''\n");
  std::vector<std::string> back;
  // The parser takes the line without its LF, so the last character is cut off.
  ASSERT_TRUE(parse_natural_line(std::string_view(out).substr(0, out.size() - 1), 4, back));
  EXPECT_EQ(back[1],
            "PE\xd1"
            "A O'Neil");
}

// ---- through the database ----

class ListFiles : public ProjectDbTest {
 protected:
  // The base set-up runs first; then the library's message buffer is pointed at msg_, which is how
  // msg() sees the result text of each call.
  void SetUp() override {
    ProjectDbTest::SetUp();
    set_nuv_buffer(lists().msg, sizeof msg_, msg_);
  }
  // Configuration is global, so settings made by a derived fixture would otherwise reach the next
  // test.
  void TearDown() override {
    config_reset_defaults();
    ProjectDbTest::TearDown();
  }
  std::string msg() const { return msg_; }
  // Loads a description text as the file description.
  void use_description(const std::string& text) {
    nuvtest::write_file(dir_.file("desc.ztd"), text);
    ASSERT_GT(NUVReadFileDescription(dir_.file("desc.ztd").c_str()), 0) << note();
  }
  // Imports DIR/in.txt as a new list (or appends with mode "Add").
  int import(int32_t* list, const std::string& input, const char* mode = "", int32_t first = 1, int32_t limit = 0,
             int32_t nth = 0) {
    // The range arguments are this helper's own copies, so the start that NUVImport moves past a
    // header line does not show in the test.
    nuvtest::write_file(dir_.file("in.txt"), input);
    return NUVImport(list, "test list", nullptr, dir_.path().c_str(), "in", ".txt", mode, &first, &limit, &nth, nullptr,
                     nullptr, nullptr);
  }
  // What the front end does before an export: the stored description as
  // the list description, the file description, the availability marks.
  void prepare_export(int32_t list, const std::string& file_desc_path) {
    // The stored text is read back from the lists row, so each export also depends on what the
    // import saved there.
    const std::string stored = value("SELECT impdef FROM lists WHERE apr=" + std::to_string(list));
    ASSERT_GT(NUVLoadListDescription(stored.c_str()), 0);
    ASSERT_GT(NUVReadFileDescription(file_desc_path.c_str()), 0);
    int32_t count = 0;
    NUVAttributeAvailability(&count);
  }
  // Zeros for first, last and nth put no restriction on the export, so by default the whole list
  // is written to NAME.txt in the test's directory.
  int export_list(int32_t list, const char* name, bool natural, const char* where = "", int32_t coded = 0) {
    int32_t presort = 0, nat = natural ? 1 : 0, first = 0, last = 0, nth = 0;
    return NUVExport(&list, &presort, &coded, &nat, where, dir_.path().c_str(), name, ".txt", &first, &last, &nth);
  }
  std::string output(const char* name) { return nuvtest::read_file(dir_.file(std::string(name) + ".txt")); }

  char msg_[1024] = {};
  nuvtest::temp_dir dir_;
};

// A fixed-field layout with two user flags and two user-defined fields.
constexpr const char* kFixedDesc =
    "1 1 5 KEY\r\n2 6 30 FIRM\r\n9 36 254 DL\r\n10 290 20 CITY\r\n11 310 2 ST\r\n12 312 5 ZIP\r\n"
    "39 317 3 VIP\r\n39 320 3 NEW\r\n1000 323 20 NOTE\r\n1000 343 40 MEMO\r\n0 382 1 END\r\n";

// Also cuts a value longer than n: the 24 characters of the DROP TABLE value lose their last four
// in the 20-column NOTE field. The export is compared with the line built here, so the cut does no
// harm.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
// The widths must follow kFixedDesc: 5 + 30 + 254 + 20 + 2 + 5 + 6 + 20 + 40 make 382 columns, the
// column named by its END line. The two flags share the six columns from 317.
std::string fixed_line(int key, const std::string& firm, const std::string& dl, const std::string& flags,
                       const std::string& note, const std::string& memo) {
  char k[8];
  std::snprintf(k, sizeof k, "%05d", key);
  return pad(k, 5) + pad(firm, 30) + pad(dl, 254) + pad("AUSTIN", 20) + "TX" + "78701" + pad(flags, 6) + pad(note, 20) +
         pad(memo, 40) + "\r\n";
}

// Values that must come back as they went in.
const char* const kOddValues[] = {
    "PE\xd1"
    "A CAF\xc9",
    "O'Brien",
    "a\\b",
    "say \"hi\", then \"\"bye\"\"",
    "'); DROP TABLE lists; --",
    "",
};

TEST_F(ListFiles, FixedFieldListComesBackByteIdentical) {
  use_description(kFixedDesc);
  std::string input;
  int key = 1;
  for (const char* v : kOddValues) input += fixed_line(key++, v, std::string("12 ") + v, "Y  N  ", v, v);
  // The seventh record fills FIRM, DL, NOTE and MEMO to their last column, so losing one character
  // at a field's end would show.
  input += fixed_line(key++, std::string(30, 'f'), std::string(254, 'w'), "YESNO ", std::string(20, 'n'),
                      std::string(40, 'm'));
  int32_t list = 0;
  ASSERT_EQ(import(&list, input), 0) << msg();
  EXPECT_EQ(msg(), "Imported=7 Skipped=0");
  EXPECT_EQ(list, 1001);
  // The two user flags have no columns of their own; they are kept by name in msg, without the
  // padding blank of "NO ".
  EXPECT_EQ(value("SELECT msg FROM stgi1001 WHERE apk=7"), "<VIP=YES><NEW=NO>");
  prepare_export(list, dir_.file("desc.ztd"));
  ASSERT_EQ(export_list(list, "out", false), 0) << msg();
  EXPECT_EQ(msg(), "Exported=7 Exception=0 Skipped=0");
  // Compares the whole file, so blanks, Latin-1 bytes and the CR LF line ends all have to survive.
  EXPECT_EQ(output("out"), input);
  // One of the odd values contains a DROP TABLE lists statement; the row still being there shows
  // it was stored as text.
  EXPECT_EQ(value("SELECT count(*) FROM lists"), "1") << "the lists table is untouched";
}

// Delimited input whose header line names its fields through a header
// translation file (its name ends in 'x', which marks delimited input).
class DelimitedListFiles : public ListFiles {
 protected:
  // Both settings must be in place before the input is opened: with SPC_FSPEC set, the first
  // record is taken as the header and its names are looked up in fields.hdx.
  void SetUp() override {
    ListFiles::SetUp();
    nuvtest::write_file(dir_.file("fields.hdx"), "KEY=1\nNAME=2\nDL=9\nLL=15\nNOTE=USER_User-Defined-Field\n");
    std::snprintf(nuv_config.SPC_FSPEC, sizeof nuv_config.SPC_FSPEC, "%s", dir_.file("fields.hdx").c_str());
    nuv_config.SPC_DELIM = 8192;
  }
  // Builds the input with the same quoting that the export produces, which the byte comparison of
  // the whole file depends on.
  static std::string field(const std::string& v) {
    std::string out;
    qualify_field(out, v, ',', '"');
    return out;
  }
};

// The line break lies inside a quoted field, so one record spans two lines of the file. The CR is
// lost in both the stage and the attribute table, while the quote, backslash, LF and tab come back
// unchanged.
TEST_F(DelimitedListFiles, ValueWithQuoteBackslashCrLfAndTabIsStoredWithoutTheCr) {
  const std::string value = "a'b\\c\r\nd\te";
  int32_t list = 0;
  ASSERT_EQ(import(&list, "KEY,NAME,DL,LL,NOTE\r\n1," + field(value) + ",1 ELM,X," + field(value) + "\r\n"), 0)
      << msg();
  // The local string named value hides the fixture's method, hence this->.
  EXPECT_EQ(this->value("SELECT f2 FROM stgi1001"), "a'b\\c\nd\te");
  // The generated description names the field by its column.
  EXPECT_EQ(this->value("SELECT F_5_1 FROM atrb1001"), "a'b\\c\nd\te");
}

TEST_F(DelimitedListFiles, ListWithHeaderComesBackByteIdentical) {
  std::string input = "KEY,NAME,DL,LL,NOTE\r\n";
  int key = 1;
  for (const char* v : kOddValues) {
    input += std::to_string(key++) + "," + field(v) + ",123 MAIN ST,AUSTIN TX 78701," + field(v) + "\r\n";
  }
  // Brings a name of 254 and a note of 1024 characters through the round trip as the seventh
  // record.
  input +=
      std::to_string(key) + "," + field(std::string(254, 'w')) + ",1 ELM,X," + field(std::string(1024, 'u')) + "\r\n";
  int32_t list = 0;
  ASSERT_EQ(import(&list, input), 0) << msg();
  EXPECT_EQ(msg(), "Imported=7 Skipped=1") << "the header line is skipped";
  const std::string stored = value("SELECT impdef FROM lists WHERE apr=1001");
  ASSERT_NE(stored.find("\n<hdr=KEY,NAME,DL,LL,NOTE>"), std::string::npos);
  // The stored text is the description followed by the header line in an hdr mark. Only the part
  // before the mark is a description, so it alone becomes the file description for the export.
  nuvtest::write_file(dir_.file("out.ztd"), stored.substr(0, stored.find("\n<hdr=")));
  prepare_export(list, dir_.file("out.ztd"));
  ASSERT_EQ(export_list(list, "out", false), 0) << msg();
  // The header line is part of the comparison: it has to return from the stored text as the first
  // line of the output.
  EXPECT_EQ(output("out"), input);
}

TEST_F(ListFiles, AppendedRecordsContinueAfterTheHighestKey) {
  use_description(kFixedDesc);
  // The list is built by hand so that its highest key, 250, differs from its row count of 1;
  // numbering by count would then give other keys than 251 to 260.
  ASSERT_EQ(create_stage_table(1001), 0);
  ASSERT_EQ(create_attribute_table(1001, lists().file_desc), 0);
  ASSERT_EQ(insert_list_row(1001, "", "old", 1, 1, kFixedDesc), 0);
  exec("INSERT INTO stgi1001 (apk) VALUES (250)");
  std::string input;
  for (int k = 1; k <= 10; ++k) input += fixed_line(k, "F", "1 MAIN", "", "", "");
  int32_t list = 1001;
  ASSERT_EQ(import(&list, input, "Add"), 0) << msg();
  EXPECT_EQ(value("SELECT concat(min(apk), '-', max(apk), '/', count(*)) FROM stgi1001 WHERE apk > 250"), "251-260/10");
  // The one row from before and the ten appended make 11, while the lists row was written with a
  // count of 1.
  EXPECT_EQ(value("SELECT count FROM lists"), "11") << "statistics updated";
}

TEST_F(ListFiles, RangeArgumentsSkipRecords) {
  use_description(kFixedDesc);
  std::string input;
  for (int k = 1; k <= 10; ++k) input += fixed_line(k, "F", "1 MAIN", "", "", "");
  int32_t list = 0;
  ASSERT_EQ(import(&list, input, "", 3, 8, 2), 0) << msg();
  EXPECT_EQ(msg(), "Imported=3 Skipped=5") << "8 read: 1, 2 before the first, 3, 5, 7 not multiples of 2";
  // Record 10 is also a multiple of 2 but lies past the limit of 8, so it is not read. The keys
  // are 1 to 3 although the records are 4, 6 and 8.
  EXPECT_EQ(value("SELECT group_concat(f1 ORDER BY apk) FROM stgi1001"), "00004,00006,00008");
}

TEST_F(ListFiles, LongNameOrUnusableFieldNameIsRefusedBeforeAnyTable) {
  use_description(kFixedDesc);
  int32_t list = 0, first = 1, limit = 0, nth = 0;
  nuvtest::write_file(dir_.file("in.txt"), fixed_line(1, "F", "1 MAIN", "", "", ""));
  // A name of 26 characters is one over the limit and gives -3, the code shared with a failed
  // stage table.
  EXPECT_EQ(NUVImport(&list, std::string(26, 'n').c_str(), nullptr, dir_.path().c_str(), "in", ".txt", "", &first,
                      &limit, &nth, nullptr, nullptr, nullptr),
            -3);
  // The name apk is already that of the key column in the stage table, so it is refused as a field
  // name. The next description has two names that differ only in case, which are refused as
  // duplicates.
  use_description("1 1 5 KEY\r\n1000 6 5 apk\r\n0 10 1 END\r\n");
  EXPECT_EQ(import(&list, "00001AAAAA\r\n"), -4);
  use_description("1 1 5 KEY\r\n1000 6 5 Note\r\n1000 11 5 NOTE\r\n0 15 1 END\r\n");
  EXPECT_EQ(import(&list, "00001AAAAABBBBB\r\n"), -4);
  EXPECT_EQ(value("SELECT count(*) FROM information_schema.tables WHERE table_schema='" + database_ + "'"), "1")
      << "only the lists table";
}

TEST_F(ListFiles, FailedImportOfANewListLeavesNoTables) {
  use_description(kFixedDesc);
  // The first record is good, so the tables exist and hold a row when the short second one fails.
  // The counting pass does not check fixed-field records, which is why the code is -5 and not -1.
  const std::string input = fixed_line(1, "F", "1 MAIN", "", "", "") + "short line\r\n";
  int32_t list = 0;
  EXPECT_EQ(import(&list, input), -5);
  EXPECT_EQ(value("SELECT count(*) FROM information_schema.tables WHERE table_schema='" + database_ + "'"), "1");
}

// A delimited output that places every field a result level decides on.
constexpr const char* kResultDesc =
    "1 1 0 KEY\r\n25 2 0 ZIP\r\n26 3 0 ZIP4\r\n29 4 0 DP\r\n30 5 0 CHK\r\n32 6 0 BAR\r\n36 7 0 DFLT\r\n"
    "37 8 0 TYPE\r\n41 9 0 LOTAD\r\n42 10 0 LOTSEQ\r\n";

// The same stage row is exported for both cases; only erc differs, so the difference between the
// expected lines comes from it alone.
struct LevelCase {
  const char* name;
  const char* erc;
  const char* line;
};
// Ten fields need nine commas, and they are written even when the values are withheld. With four
// stars, f30 7D0012113 yields check digit 7, direction D and sequence 0012, and the barcode is
// 78701, 1234, 56 and 7 joined together.
const LevelCase kLevelCases[] = {
    {"two_stars_write_no_zip4_results", "**", "5,78701,,,,,,,,\r\n"},
    {"four_stars_write_them", "****", "5,78701,1234,56,7,787011234567,Y,H,D,0012\r\n"},
};
class ExportLevel : public ListFiles, public testing::WithParamInterface<LevelCase> {};
TEST_P(ExportLevel, WritesTheFieldsOfTheLevel) {
  // kResultDesc has no user-defined fields, so the stage table and the lists row are enough for an
  // export.
  ASSERT_EQ(create_stage_table(1001), 0);
  ASSERT_EQ(insert_list_row(1001, "", "l", 1, 1, kResultDesc), 0);
  exec(std::string("INSERT INTO stgi1001 (apk,f1,f25,f26,f29,f30,erc,typ,uk4,dpv) VALUES "
                   "(5,'5','78701','1234','56','7D0012113','") +
       GetParam().erc + "','H','[0]HD',89)");
  nuvtest::write_file(dir_.file("res.ztd"), kResultDesc);
  prepare_export(1001, dir_.file("res.ztd"));
  ASSERT_EQ(export_list(1001, "out", false), 0) << msg();
  EXPECT_EQ(output("out"), GetParam().line);
}
INSTANTIATE_TEST_SUITE_P(Levels, ExportLevel, testing::ValuesIn(kLevelCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ListFiles, ExportWithDpvFieldsOfAnUncertifiedListStops) {
  use_description(kFixedDesc);
  int32_t list = 0;
  ASSERT_EQ(import(&list, fixed_line(1, "F", "1 MAIN", "", "", "")), 0) << msg();
  // Fields 101 and 104 ask for results that a freshly imported list does not have. The export must
  // stop with an error and not write empty values.
  nuvtest::write_file(dir_.file("dpv.ztd"), "1 1 0 KEY\r\n101 2 0 DPV\r\n104 3 0 FOOT\r\n");
  prepare_export(list, dir_.file("dpv.ztd"));
  EXPECT_EQ(export_list(list, "out", false), -1);
  EXPECT_EQ(msg(), "ERROR: Fatal error exporting a reset DPV");
}

TEST_F(ListFiles, WhereClauseWithASecondStatementFailsAndDropsNothing) {
  use_description(kFixedDesc);
  int32_t list = 0;
  ASSERT_EQ(import(&list, fixed_line(1, "F", "1 MAIN", "", "", "")), 0) << msg();
  prepare_export(list, dir_.file("desc.ztd"));
  EXPECT_EQ(export_list(list, "out", false, "WHERE 1=1; DROP TABLE lists"), -1);
  EXPECT_EQ(value("SELECT count(*) FROM lists"), "1");
  // A plain condition afterwards shows that the refused clause has not left the connection or the
  // list unusable.
  EXPECT_EQ(export_list(list, "out", false, "WHERE f2 = 'F'"), 0) << msg();
  EXPECT_EQ(msg(), "Exported=1 Exception=0 Skipped=0");
}

TEST_F(ListFiles, NaturalExportAndImportGiveEqualTables) {
  use_description(kFixedDesc);
  std::string input;
  int key = 1;
  for (const char* v : kOddValues) input += fixed_line(key++, v, std::string("9 ") + v, "Y  N  ", v, v);
  int32_t list = 0;
  ASSERT_EQ(import(&list, input), 0) << msg();
  // The natural file has an empty value for this NULL, and the import must turn it back into NULL
  // for the checksums to agree.
  exec("UPDATE stgi1001 SET dpv = NULL WHERE apk = 2");
  // Gives one row the result columns, so that the comparison covers more than what an import
  // fills.
  exec("UPDATE stgi1001 SET erc = '****', typ = 'H', uk4 = '[0]HD', f30 = '7D0012113' WHERE apk = 3");
  prepare_export(list, dir_.file("desc.ztd"));
  ASSERT_EQ(export_list(list, "nat", true), 0) << msg();
  int32_t back = 0, first = 1, limit = 0, nth = 0;
  ASSERT_EQ(NUVImportNatural(&back, "copy", dir_.path().c_str(), "nat", ".txt", "", &first, &limit, &nth), 0) << msg();
  EXPECT_EQ(msg(), "Inserted Stage=6 Attribute=6 Skipped=0");
  EXPECT_EQ(back, 1002);
  long rows = 0;
  // The server answers with one line per table, its name and its checksum separated by a tab. Only
  // the checksums are compared, since the names differ.
  const std::string sums = FetchProject("test", "CHECKSUM TABLE stgi1001, stgi1002, atrb1001, atrb1002", &rows, false);
  ASSERT_EQ(rows, 4);
  // Skips as many line ends as the row number says, then takes the text between the tab and the
  // next line end; row 0 is stgi1001 and row 1 its copy stgi1002.
  auto sum = [&](int row) {
    size_t at = 0;
    for (int i = 0; i < row; ++i) at = sums.find("\r\n", at) + 2;
    const size_t tab = sums.find('\t', at);
    return sums.substr(tab + 1, sums.find("\r\n", tab) - tab - 1);
  };
  EXPECT_EQ(sum(0), sum(1)) << sums;
  EXPECT_EQ(sum(2), sum(3)) << sums;
  EXPECT_EQ(value("SELECT impdef FROM lists WHERE apr=1002"), value("SELECT impdef FROM lists WHERE apr=1001"));
}

TEST_F(ListFiles, InjectedNaturalLineIsRejectedAndTheListDropped) {
  // A valid line comes first, so the new list already holds a row when the second line is rejected
  // and the drop has something to undo.
  std::string line = "'1'";
  for (int i = 1; i < kStageColumns - 1; ++i) line += ",''";
  line += ",'255'\n";
  // The text replaces one empty value, hence the loop from 2: both lines are meant to have
  // kStageColumns values, and it is the bracket after the closing quote that breaks the form.
  std::string injected = "'2','x'); DROP TABLE lists; --'";
  for (int i = 2; i < kStageColumns - 1; ++i) injected += ",''";
  injected += ",'255'\n";
  nuvtest::write_file(dir_.file("nat.txt"), line + injected);
  // The description has no user-defined fields, so no .udf file is needed. The NUL is added as a
  // character because a string built from a literal ends at its first NUL.
  nuvtest::write_file(dir_.file("nat.txt.ztd"), std::string("1 1 5 KEY\r\n0 5 1 END\r\n") + '\0');
  int32_t back = 0, first = 1, limit = 0, nth = 0;
  EXPECT_EQ(NUVImportNatural(&back, "copy", dir_.path().c_str(), "nat", ".txt", "", &first, &limit, &nth), -4);
  EXPECT_EQ(value("SELECT count(*) FROM information_schema.tables WHERE table_schema='" + database_ + "'"), "1")
      << "lists stays, the new list is dropped";
}

}  // namespace
