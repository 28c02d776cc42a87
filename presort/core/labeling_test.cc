// The labeling tables on the hand-made set (testdata/labeling): every
// lookup, both l00.dat forms and their failures, the origin mixed ADC lines,
// and damaged files refused at load.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/log.h"
#include "presort/core/l201a.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "tests/support/test_support.h"

namespace {

// This folder is in the source tree, so tests that damage or change a file work on a copy in a
// temporary folder.
std::string hand_made_folder() { return nuvtest::source_dir() + "/presort/core/testdata/labeling"; }

// Loads the hand-made set once; every entry logged goes to a file of the
// fixture, read back by log().
class Labeling : public testing::Test {
 protected:
  // The parameterized suites derived from this fixture inherit this pair of functions, so the set
  // is loaded once for each suite and not once per test. A failed load stops here with the
  // loader's own fault as the message.
  static void SetUpTestSuite() {
    tables_ = new labeling_tables;
    std::string error;
    ASSERT_EQ(load_labeling_tables(hand_made_folder(), *tables_, &error), 0) << error;
  }
  static void TearDownTestSuite() {
    delete tables_;
    // The pointer is static and shared with the derived suites, so it is cleared after the delete
    // and the next suite stores a new set.
    tables_ = nullptr;
  }
  // GoogleTest builds a new fixture object for each test, so dir_ and the log in it start fresh
  // and one test cannot see another's entries.
  void SetUp() override { NUVLogInit(dir_.file("labeling.log").c_str(), "", 0); }
  // Runs while dir_ still exists, since members are destroyed only after TearDown.
  void TearDown() override { NUVLogInit("", "", 0); }
  std::string log() const {
    // A log file that was not created reads as no entries, so a test can expect silence without
    // checking for the file first.
    return std::filesystem::exists(dir_.file("labeling.log")) ? nuvtest::read_file(dir_.file("labeling.log")) : "";
  }
  // Const because the set is shared by the whole suite; a test that needs a change copies it
  // first.
  const labeling_tables& t() const { return *tables_; }

  nuvtest::temp_dir dir_;
  static labeling_tables* tables_;
};
labeling_tables* Labeling::tables_ = nullptr;

// One row per lookup and class: the lookup's name, the class code, the ZIP
// and the text expected.
struct lookup_case {
  const char* name;
  int class_code;
  const char* zip;
  // One signature for every row. Lookups that need no class columns are wrapped below in functions
  // that ignore that argument.
  std::string (*lookup)(const labeling_tables&, const labeling_columns&, std::string_view);
  const char* expected;
};

std::string zip3(const labeling_tables& t, const labeling_columns&, std::string_view z) { return zip3_text(t, z); }
std::string scf(const labeling_tables& t, const labeling_columns&, std::string_view z) { return scf_text(t, z); }
std::string flats_scf_code(const labeling_tables& t, const labeling_columns&, std::string_view z) {
  return flats_scf_code_text(t, z);
}
std::string flats_scf(const labeling_tables& t, const labeling_columns&, std::string_view z) {
  return flats_scf_text(t, z);
}
std::string letters5(const labeling_tables& t, const labeling_columns&, std::string_view z) {
  return letters_scheme5_text(t, z);
}
std::string flats5(const labeling_tables& t, const labeling_columns&, std::string_view z) {
  return flats_scheme5_text(t, z);
}
// The code text and text of the class-column levels.
template <destination_level level>
std::string code_text(const labeling_tables& t, const labeling_columns& c, std::string_view z) {
  // The level is a template argument, not a parameter, so that &code_text<kAdc> is a plain
  // function pointer that fits lookup_case.
  return destination_of(t, c, level, z).code_text;
}
template <destination_level level>
std::string text(const labeling_tables& t, const labeling_columns& c, std::string_view z) {
  return destination_of(t, c, level, z).text;
}
constexpr auto kAdc = destination_level::adc;
constexpr auto kAadc = destination_level::aadc;
constexpr auto kMixedFlats = destination_level::mixed_flats;
constexpr auto kMixedLetters = destination_level::mixed_letters;

// Joins marker and text into one string so that a single comparison covers both. A marker of 0 is
// shown as "-", giving "-|ALBANY NY 121" for a row outside the schemes and "S|SCH NEW YORK NY 100"
// for one inside.
std::string tray_label(const labeling_tables& t, const labeling_columns& c, std::string_view z) {
  const scheme_tray_label label = scheme3_tray_label(t, c, z);
  return (label.marker ? std::string(1, label.marker) : std::string("-")) + "|" + label.text;
}

// The class code selects the column: ZIP 06103 goes to AADC 01152 for class 0 and to 060 for class
// 1. A named destination shows the five digits that end its text, not its table code of 1000 or
// more. A ZIP without a destination gives an empty text, while the scheme code text gives "000".
// The first field becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
const lookup_case kLookups[] = {
    {"AdcPrefixCode", 0, "10301", &code_text<kAdc>, "100"},
    {"AdcPrefixText", 0, "10301", &text<kAdc>, "ADC NEW YORK NY 100"},
    {"AdcNamedGivesFiveDigits", 0, "07102", &code_text<kAdc>, "07099"},
    {"AdcNamedText", 1, "07102", &text<kAdc>, "ADC DV DANIELS NJ 07099"},
    {"AdcPeriodicalsColumn", 2, "07102", &code_text<kAdc>, "070"},
    {"AdcNoneForUnusedPrefix", 0, "99999", &text<kAdc>, ""},
    {"AadcFirstClassNamed", 0, "06103", &code_text<kAadc>, "01152"},
    {"AadcStandardPrefix", 1, "06103", &code_text<kAadc>, "060"},
    {"AadcText", 3, "06103", &text<kAadc>, "AADC HARTFORD CT 060"},
    {"Scheme3Code", 0, "10101", &scheme3_code_text, "100"},
    {"Scheme3CodeOwnPrefix", 0, "10301", &scheme3_code_text, "103"},
    {"Scheme3CodeNoRow", 0, "99999", &scheme3_code_text, "000"},
    {"Zip3Text", 0, "00501", &zip3, "MID-ISLAND NY 005"},
    {"TrayLabelOfSchemeRow", 0, "10101", &tray_label, "S|SCH NEW YORK NY 100"},
    {"TrayLabelEmptyGivesText", 1, "10101", &tray_label, "S|NEW YORK NY 100"},
    {"TrayLabelNoScheme", 0, "12101", &tray_label, "-|ALBANY NY 121"},
    {"ScfText", 0, "12101", &scf, "SCF ALBANY NY 120"},
    {"FlatsScfCode", 0, "12101", &flats_scf_code, "120"},
    {"FlatsScfCodeZero", 0, "12001", &flats_scf_code, "000"},
    {"FlatsScfTextOwnPrefix", 0, "12001", &flats_scf, "ALBANY NY 120"},
    {"FlatsScfTextOfCode", 0, "10301", &flats_scf, "NEW YORK NY 100"},
    {"MixedFlatsFirstClass", 0, "10001", &code_text<kMixedFlats>, "120"},
    {"MixedFlatsPeriodicalsNamed", 2, "10001", &code_text<kMixedFlats>, "31293"},
    {"MixedFlatsText", 2, "10001", &text<kMixedFlats>, "MXD MACON GA 31293"},
    {"MixedLettersText", 1, "06101", &text<kMixedLetters>, "MXD HARTFORD CT 060"},
    {"Letters5InScheme", 0, "10002", &letters5, "10001"},
    {"Letters5InNoSchemeKeepsItself", 0, "10003", &letters5, "10003"},
    {"Flats5InScheme", 0, "10003", &flats5, "10001"},
    {"Flats5InNoSchemeKeepsItself", 0, "10002", &flats5, "10002"},
    {"NotAZip", 0, "1A001", &text<kAdc>, ""},
};

class LabelingLookup : public Labeling, public testing::WithParamInterface<lookup_case> {};

TEST_P(LabelingLookup, Gives) {
  const lookup_case& c = GetParam();
  EXPECT_EQ(c.lookup(t(), labeling_columns_for_class(c.class_code), c.zip), c.expected);
  // Rows without a destination, and the one that is not a ZIP, must also leave the log empty:
  // having no answer is a normal result here, not an error.
  EXPECT_EQ(log(), "");
}

INSTANTIATE_TEST_SUITE_P(HandMade, LabelingLookup, testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Labeling, CodesAndKeys) {
  const labeling_columns first_class = labeling_columns_for_class(0);
  EXPECT_EQ(scf_code(t(), "10301"), 100);
  EXPECT_EQ(scf_flag(t(), "10301", 100), 1);
  // The SCF of prefix 121 is 120, so it does not match an entry SCF of 100.
  EXPECT_EQ(scf_flag(t(), "12101", 100), 0);
  EXPECT_EQ(scf_flag(t(), "99999", 0), 0);  // no SCF is never the entry SCF
  // The code stored for prefix 120 is 0, which stands for the prefix itself; the number resolves
  // that to 120, while the code text in kLookups stays "000".
  EXPECT_EQ(flats_scf_number(t(), "12001"), 120);
  EXPECT_TRUE(scheme3_marked(t(), "10101"));
  EXPECT_FALSE(scheme3_marked(t(), "10301"));
  // Prefix codes key as code * 100; named ones by the 5 digits ending their text.
  EXPECT_EQ(destination_of(t(), first_class, kAdc, "10301").key, 10000);
  // The text ends in "07099"; as a number the leading zero is lost and the key is 7099. It is not
  // multiplied by 100 as a prefix code is, where 100 gives 10000.
  EXPECT_EQ(destination_of(t(), first_class, kAdc, "07102").key, 7099);
  // The code remains the table's own number, so code and key of a named destination differ.
  EXPECT_EQ(destination_of(t(), first_class, kAdc, "07102").code, 1000);
  EXPECT_EQ(destination_key(t().aadc, 1000), 1152);
  EXPECT_EQ(destination_of(t(), first_class, kAdc, "99999").key, 0);
  EXPECT_EQ(letters_scheme5(t(), "12208"), 12203);
  // The numeric lookup reports a ZIP in no scheme as -1, whereas the text form in kLookups gives
  // back the ZIP itself.
  EXPECT_EQ(letters_scheme5(t(), "12209"), -1);
}

TEST_F(Labeling, NamedCodePastItsListIsEmptyAndLogged) {
  // Built by hand, because the loader refuses a code without a named row. A default table already
  // has its 1000 prefix rows, so row 70 can be set directly.
  labeling_tables damaged;
  damaged.adc.codes[70][0] = 1003;  // one named ADC short of 1003
  // Code 1003 means index 3, and the list has one entry, so the lookup must not read it.
  damaged.adc.named = {"ADC DV DANIELS NJ 07099"};
  const labeling_columns c = labeling_columns_for_class(0);
  const level_destination d = destination_of(damaged, c, kAdc, "07001");
  // The code is still reported as stored; text, code text and key come back empty or 0.
  EXPECT_EQ(d.code, 1003);
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.code_text, "");
  EXPECT_EQ(d.key, 0);
  // The entry gives the code twice, as error number and in the message, and the length of the list
  // in parentheses.
  EXPECT_NE(log().find("*** ERROR 1003 *** destination_of() ***\nnamed destination 1003 past its list (1)"),
            std::string::npos)
      << log();
}

TEST_F(Labeling, EntryScf) {
  entry_scf entry;
  ASSERT_EQ(resolve_entry_scf(t(), "12101", entry), 0);
  EXPECT_EQ(entry.code, 120);
  EXPECT_EQ(entry.text, "SCF ALBANY NY 120");
  EXPECT_EQ(entry.number, "120");
  // Prefix 999 has no SCF, which is an error for an entry ZIP: the call fails and logs the ZIP,
  // although the same ZIP is silent in the plain lookups.
  EXPECT_EQ(resolve_entry_scf(t(), "99999", entry), -1);
  EXPECT_NE(log().find("*** ERROR -1 *** init() ***\nSCF ERROR: Entry Zip(99999)"), std::string::npos) << log();
}

// Line 1 of l00.dat: one row per form and per failure.
struct line1_case {
  const char* name;
  // The functions under test fit this type directly, since none of them takes class columns.
  std::string (*lookup)(const labeling_tables&, std::string_view);
  const char* zip;
  const char* expected;
  const char* logged;  // the entry logged, or "" for none
};

// The scheme lookups first replace the ZIP by its scheme: 12208 reads the line of 12203 for
// letters, and 10003 reads that of 10001 for flats but its own for letters. 99951 lies one past
// the last slot of the offset table and 10009 has no offset, and both report the same fault. The
// expected entries carry the name of the function called, so each lookup must log under its own
// name.
const line1_case kLine1[] = {
    {"NameAndZip", &Line1_LTRS_5DG_L00, "10001", "NEW YORK NY 10001", ""},
    {"ShortNameOfLongName", &Line1_FLTS_5DG_L00, "12101", "RENSLRVL STA NY 12101", ""},
    {"ShortNameIgnoredForShortName", &Line1_LTRS_5DG_L00, "12210", "ALBANY NY 12210", ""},
    {"LettersSchemeLine", &Line1_LTRS_5DGS_L012, "12208", "ALBANY NY 12203", ""},
    {"LettersNoSchemeLine", &Line1_LTRS_5DGS_L012, "10003", "NEW YORK NY 10003", ""},
    {"FlatsSchemeLine", &Line1_FLTS_5DGS_L012, "10003", "NEW YORK NY 10001", ""},
    {"AboveLastZip", &Line1_LTRS_5DGS_L012, "99951", "",
     "*** ERROR 0 *** Line1_LTRS_5DGS_L012() ***\nNo OFFSET FOR (99951)\n"},
    {"NoLine", &Line1_LTRS_5DG_L00, "10009", "", "*** ERROR 0 *** Line1_LTRS_5DG_L00() ***\nNo OFFSET FOR (10009)\n"},
    {"NoNewlineIn63Bytes", &Line1_FLTS_5DG_L00, "10004", "",
     "*** ERROR 0 *** Line1_FLTS_5DG_L00() ***\nno newline for zip (89/10004) buf\n"},
    {"EmptyName", &Line1_LTRS_5DG_L00, "10005", "",
     "*** ERROR 0 *** Line1_LTRS_5DG_L00() ***\nNULL buffer offset(164) zip (10005)\n"},
};

class LabelingLine1 : public Labeling, public testing::WithParamInterface<line1_case> {};

TEST_P(LabelingLine1, Reads) {
  const line1_case& c = GetParam();
  EXPECT_EQ(c.lookup(t(), c.zip), c.expected);
  // Compares the whole log, not a part of it, so a second entry or any entry on a successful row
  // fails the test.
  EXPECT_EQ(log(), c.logged);
}

INSTANTIATE_TEST_SUITE_P(HandMade, LabelingLine1, testing::ValuesIn(kLine1),
                         [](const auto& info) { return std::string(info.param.name); });

// Origin mixed ADC lines.
TEST_F(Labeling, L201aThreeDigitCodeWhenProbeIsBlank) {
  l201a_origin origin;
  ASSERT_EQ(set_l201a(t(), origin, 100), 0);
  // The destination is the name without its padding, then a blank and the code; the two blanks
  // after a 3-digit code are dropped.
  EXPECT_EQ(origin.destination, "ADC NEW YORK NY 100");
  EXPECT_EQ(origin.code, "100");
  // Prefix d has its mark at offset d + 2, so 120 is read at 122 and 005 at 7. Only the first
  // three digits of the ZIP count.
  EXPECT_EQ(omx_marked(origin, "12001"), 1);
  EXPECT_EQ(omx_marked(origin, "12101"), 0);
  EXPECT_EQ(omx_marked(origin, "00501"), 1);
}

TEST_F(Labeling, L201aFiveDigitCodeOtherwise) {
  l201a_origin origin;
  ASSERT_EQ(set_l201a(t(), origin, 120), 0);
  EXPECT_EQ(origin.destination, "ADC DV DANIELS NJ 07099");
  EXPECT_EQ(origin.code, "07099");
  // Takes prefixes as numbers, so 61 stands for 061. It is asked here for the origin that is
  // already loaded.
  EXPECT_EQ(Is_PER_FLTS_OMX_L201(t(), origin, 120, 61), 1);
  EXPECT_EQ(Is_PER_FLTS_OMX_L201(t(), origin, 120, 100), 0);
}

TEST_F(Labeling, L201aRefusals) {
  // The set has two lines, for origins 100 and 120. For 101 the skip is 100, so the line number is
  // 101 - 100 = 1, the line of 120, and the origin digits there do not match.
  l201a_origin origin;
  // 101 has no line: its line number is the next origin's line.
  EXPECT_EQ(set_l201a(t(), origin, 101), kL201aOffsetFailure);
  // A refused origin leaves -1 behind, so the object does not pass for a loaded one.
  EXPECT_EQ(origin.origin, -1);
  EXPECT_NE(log().find("*** ERROR -5 *** set_l201a() ***\nL201A TXT OFFSET FAILURE"), std::string::npos) << log();
  // Past the last line.
  EXPECT_EQ(set_l201a(t(), origin, 999), kL201aSeekFailure);
  // -1 is distinct from 0, which means that the origin was read and the prefix is not marked.
  EXPECT_EQ(Is_PER_FLTS_OMX_L201(t(), origin, 101, 120), -1);
  EXPECT_NE(log().find("*** ERROR -1 *** Is_PER_FLTS_OMX_L201() ***\nL201A set_l201a() FAILURE"), std::string::npos);
}

TEST_F(Labeling, L201aFileGoneOrCutAfterLoad) {
  // A copy of the tables whose L201A.txt is changed after the load.
  labeling_tables copy = t();
  // The file does not exist yet in the temporary folder, so the first call fails to open it.
  copy.l201a_path = dir_.file("L201A.txt");
  l201a_origin origin;
  EXPECT_EQ(set_l201a(copy, origin, 100), kL201aOpenFailure);
  // Keeps the whole line of origin 100 and 500 bytes of the next. Origin 120 starts at 1043 and
  // needs 1039 bytes, so its read comes up short.
  nuvtest::write_file(copy.l201a_path, nuvtest::read_file(hand_made_folder() + "/L201A.txt").substr(0, 1043 + 500));
  EXPECT_EQ(set_l201a(copy, origin, 120), kL201aReadFailure);
  EXPECT_NE(log().find("L201A TXT OPEN FAILURE"), std::string::npos);
  EXPECT_NE(log().find("L201A READ FAILURE"), std::string::npos);
}

TEST_F(Labeling, SetFcmL201WritesMxd) {
  l201a_origin origin;
  ASSERT_EQ(Set_FCM_L201(t(), origin, "12001"), 0);
  // The line in the file says "ADC DV DANIELS NJ"; this call gives the same destination with "MXD"
  // in place of "ADC".
  EXPECT_EQ(origin.destination, "MXD DV DANIELS NJ 07099");
  EXPECT_EQ(Set_FCM_L201(t(), origin, "10301"), -1);
  EXPECT_NE(log().find("*** ERROR -1 *** Set_FCM_L201() ***\nL201A set_l201a() FAILURE"), std::string::npos);
}

// Damaged files: each row changes one file of a copy of the hand-made set
// and names the fault the load must report.
struct damage_case {
  const char* name;
  const char* file;
  const char* find;     // text replaced (empty: the file is removed)
  const char* replace;  // by this
  const char* fault;    // part of the error
};

// Each row breaks one rule and leaves the rest of the set intact. "# gone" turns a named row into
// a comment, so the fault appears only when code 1000 is checked after the last row. In l00.idx,
// 266 is the start of a line, so 267 is inside it. Two more bytes make L201A.txt 2088 bytes long,
// 2 more than its two lines of 1043. Origin 099 after 100 breaks the ascending order.
const damage_case kDamage[] = {
    {"MissingFile", "lbl_aadc.txt", "", "", "lbl_aadc.txt: cannot open"},
    {"TextNotEndingInPrefix", "lbl_adc.txt", "ADC ALBANY NY 120", "ADC ALBANY NY 121", "lbl_adc.txt line 11"},
    {"CodeWithoutText", "lbl_aadc.txt", "071\t70\t70", "071\t71\t70", "names destination 71"},
    {"NamedCodeMissing", "lbl_mxd_flats.txt", "1000\tMXD MACON GA 31293", "# gone", "names destination 1000"},
    {"NamedOutOfOrder", "lbl_adc.txt", "\n1000\tADC", "\n1001\tADC", "named code 1001 out of order"},
    {"PrefixTwice", "lbl_scf_flats.txt", "122\t120", "121\t120", "prefix 121 given twice"},
    {"FieldMissing", "lbl_3digit.txt", "122\t122\t122\t120\t", "122\t122\t120\t", "needs 9 fields"},
    {"BadMarker", "lbl_3digit.txt", "\tS\tNEW YORK NY 101", "\tX\tNEW YORK NY 101", "marker"},
    {"SchemeZipOutOfOrder", "lbl_5dgs_letters.txt", "12208", "10000", "out of order"},
    {"OffsetPastEnd", "l00.idx", "12210\t266", "12210\t281", "offset past the end"},
    {"OffsetInsideLine", "l00.idx", "12210\t266", "12210\t267", "not at the start"},
    {"ZipAboveLast", "l00.idx", "12210\t266", "99951\t266", "above 99950"},
    {"L201aCut", "L201A.txt", "ADC DV DANIELS NJ", "ADC DV DANIELS NJ\r\n", "not a multiple of 1043"},
    {"L201aBadMark", "L201A.txt", "0000", "00X0", "bad line layout"},
    {"L201aOriginsOutOfOrder", "L201A.txt", "120000", "099000", "origin out of order"},
};

class LabelingDamage : public Labeling, public testing::WithParamInterface<damage_case> {};

TEST_P(LabelingDamage, RefusedAtLoad) {
  const damage_case& c = GetParam();
  nuvtest::temp_dir copy;
  // The whole set is copied because the loader reads every table and stops at the first fault; a
  // file left out would be reported in place of the damage.
  for (const auto& entry : std::filesystem::directory_iterator(hand_made_folder())) {
    std::filesystem::copy_file(entry.path(), copy.file(entry.path().filename().string()));
  }
  const std::string path = copy.file(c.file);
  if (*c.find == '\0') {
    std::filesystem::remove(path);
  } else {
    std::string text = nuvtest::read_file(path);
    const std::size_t at = text.find(c.find);
    // Without this check a change to the hand-made set could leave a row replacing nothing, and
    // the load would then succeed for a reason hard to see.
    ASSERT_NE(at, std::string::npos);
    // Only the first occurrence is replaced, so the find text must reach the intended row first; a
    // leading newline or tab in some rows serves to anchor it.
    text.replace(at, std::strlen(c.find), c.replace);
    nuvtest::write_file(path, text);
  }
  labeling_tables loaded;
  std::string error;
  EXPECT_EQ(load_labeling_tables(copy.path(), loaded, &error), -1);
  EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  // The log entry must be the returned error with "FATAL: " before it, so both name the same file,
  // line and fault.
  EXPECT_NE(log().find("*** ERROR -1 *** load_labeling_tables() ***\nFATAL: " + error), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(HandMade, LabelingDamage, testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Labeling, FullWidthDestinationLineKeepsEveryCharacter) {
  // A 32-character name and a 5-digit code: 38 characters with the blank,
  // one more than a 38-byte buffer with its NUL could hold.
  nuvtest::temp_dir copy;
  std::string lines = nuvtest::read_file(hand_made_folder() + "/L201A.txt");
  const std::string name = "ADC NORTH METRO FACILITY WEST GA";
  // The replacement must have exactly the width of the field, or the code and line end behind it
  // would move.
  ASSERT_EQ(name.size(), 32u);
  // 1043 skips the line of origin 100, so the name written is that of origin 120, at byte 2045.
  lines.replace(1043 + kL201aNameStart, name.size(), name);
  nuvtest::write_file(copy.file("L201A.txt"), lines);
  // The loaded tables can be reused with the new file, because origins and line lengths are
  // unchanged and the skip table still fits.
  labeling_tables copied = t();
  copied.l201a_path = copy.file("L201A.txt");
  l201a_origin origin;
  ASSERT_EQ(set_l201a(copied, origin, 120), 0);
  EXPECT_EQ(origin.destination, name + " 07099");
  // 32 characters of name, one blank and 5 digits.
  EXPECT_EQ(origin.destination.size(), 38u);
}

TEST_F(Labeling, SkipCountsPastByteRange) {
  // Origins 998 and 999 alone: 998 lower prefixes lack a line.
  nuvtest::temp_dir copy;
  for (const auto& entry : std::filesystem::directory_iterator(hand_made_folder())) {
    std::filesystem::copy_file(entry.path(), copy.file(entry.path().filename().string()));
  }
  std::string lines = nuvtest::read_file(hand_made_folder() + "/L201A.txt");
  // Overwrites just the three origin digits of each line, so the layout stays valid and 998 before
  // 999 keeps the order the loader demands.
  lines.replace(0, 3, "998");
  lines.replace(1043, 3, "999");
  nuvtest::write_file(copy.file("L201A.txt"), lines);
  labeling_tables loaded;
  ASSERT_EQ(load_labeling_tables(copy.path(), loaded), 0);
  EXPECT_EQ(loaded.l201a_skip[999], 998);
  l201a_origin origin;
  ASSERT_EQ(set_l201a(loaded, origin, 999), 0);
  // The second line still carries the code it had as origin 120, which shows that the right line
  // was read.
  EXPECT_EQ(origin.code, "07099");
}

}  // namespace
