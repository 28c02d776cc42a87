// Saving the configuration: the file's form, and that reading it back gives
// the record that was saved.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "common/config.h"
#include "common/config_fields.h"
#include "common/config_keys.h"
#include "common/config_test_fixture.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

// Clears the whole array before copying, so the bytes after the text are zero and a byte-by-byte
// comparison of two records sees only the text. Text that is too long is cut to size - 1
// characters and still ends in a NUL.
void Set(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::snprintf(field, size, "%s", text);
}
// The field must be a char array: sizeof takes its size from the member, and a pointer member
// would give the pointer's size instead.
#define SET(record, field, text) Set((record).field, sizeof(record).field, text)

// Every field a key sets holds a value other than its default; flags that
// default to 1 are at 0.
void EveryFieldChanged(nuv_config_record& r) {
  SET(r, PH_PERMIT, "1024");
  SET(r, PH_NAM, "PRAIRIE STATE MAILERS INC");
  SET(r, PH_CONTACT, "DANA WHITFIELD");
  SET(r, PH_ADD, "2200 S DIRKSEN PKWY");
  SET(r, PH_POB, "PO BOX 1187");
  SET(r, PH_CTY, "SPRINGFIELD");
  SET(r, PH_STC, "IL");
  SET(r, PH_ZIP, "62703-1187");
  SET(r, PH_TEL, "217-555-0148");
  SET(r, MA_NAM, "CAPITAL LETTERSHOP");
  SET(r, MA_CONTACT, "LEE OKAFOR");
  SET(r, MA_ADD, "88 N 5TH ST");
  SET(r, MA_CTY, "PEORIA");
  SET(r, MA_STC, "IA");
  SET(r, MA_ZIP, "61602");
  SET(r, MA_TEL, "309-555-0190");
  SET(r, CUS_NAM, "LINCOLN LAND GARDEN SUPPLY");
  SET(r, CUS_CONTACT, "R ALVAREZ");
  SET(r, CUS_ADD, "415 E ADAMS ST");
  SET(r, CUS_CTY, "DECATUR");
  SET(r, CUS_STC, "IN");
  SET(r, CUS_ZIP, "62521");
  r.PIN_FED = 1;
  r.CMD_OVERWRITE = 1;
  r.CMD_PDF = 1;
  SET(r, ORIGIN, "SPRINGFIELD IL 62703");
  // One COUNTY line carries four fields, so they are set to agree: the text, its state, its number
  // and the option. With the option at 1 the line is written as "COUNTY=IL 167+".
  SET(r, COUNTY, "IL 167");
  SET(r, COUNTY_STATE, "IL");
  r.COUNTY_NUMBER = 167;
  r.COUNTY_NAME_OPTION = 1;
  SET(r, CLASS, "PER_FLTS");
  SET(r, PERMIT_TYPE, "PI");
  SET(r, MAILID, "SPRING CATALOG");
  SET(r, PUBNAM, "PRAIRIE GARDENER");
  SET(r, PUBNUM, "1234-5678");
  SET(r, PUBEDT, "MARCH");
  SET(r, GHOSTNUM, "77");
  r.PER_TRAY = 450;
  r.WSP_10000THS = 2188;
  // The same weight is held twice, as 2188 ten-thousandths and as 0.2188 pounds. The file has only
  // a WSP_LBS line, so both fields must come back from that one value.
  r.WSP_LBS = static_cast<float>(2188 / 10000.0);
  r.HEIGHT = 4.25f;
  r.WIDTH = 9.5f;
  r.THICKNESS = 0.0078125f;  // %f would lose its last digits
  r.SACK_MAX = 55;
  r.CARDS = 1;
  r.CRIS_SORT = 1;
  r.NON_AUTO = 1;
  r.NON_PROFIT = 1;
  r.NEWS = 1;
  r.NONMACHINABLE = 1;
  // A NUL here means no qualifier and is written as the word "none". A NUL in DFLD_DELIM is
  // treated differently: its line is left out.
  r.DFLD_QUAL = '\0';
  r.DFLD_DELIM = '\t';
  r.SPC_DELIM = 16384;
  SET(r, SPC_FSPEC, "C:\\NUV\\HDR\\LIST.HDX");
  r.EMM_TRAY = 1;
  r.SCF_DISCOUNT = 1;
  r.ADC_DISCOUNT = 1;
  SET(r, MAILERID, "902517123");
  r.IMB_DATA = 1;
  r.OEL_1ST_ONLY = 1;
  r.EDIT_CASE = 2;
  SET(r, XTRA_NAD_DATA, "SEASONAL");
  SET(r, PRESORT_OVERRIDE, "N::902517::1024::C1::PI::SPRINGFIELD IL 62703");
  // The three identifiers run together, three characters each: 270, 271 and 272 below are its
  // consecutive pieces. Change them together, or the record read back will differ from the one
  // saved.
  SET(r, CUSTOMIZE_STIDS, "270271272");
  SET(r, STID_FCM, "270");
  SET(r, STID_STD, "271");
  SET(r, STID_PER, "272");
  r.SVC_ENABLE = 44;
  r.POOL_THREADS = 8;
  r.PERS_THREADS = 20;
  r.PERS_TIMEOUT = 30;
  SET(r, SVC_HOST, "ams.example.net");
  SET(r, SVC_PORT, "7600");
  r.PMB_FORMAT = 1;
  r.FIRM_AT = 0;
  r.PR_BLDG = 1;
  r.PR_RR_SHD = 0;
  r.PR_PO_SHD = 0;
  r.PHY_MARKUP = 1;
  r.DEL_LIMIT = 200;
  r.Z4_DPV_CACHE = 7;
  r.LOAD_KEYS = 3;
  r.PSQL_TIMEOUT = 30;
  r.REQ_DEADLINE = 45;
  r.PEER_SLOTS = 3;
  r.AMS_CACHE_MB = 64;
  SET(r, ZP4_PATH, "/srv/nuv/zip4");
  SET(r, DPV_PATH, "/srv/nuv/dpv");
  SET(r, LAX_PATH, "/srv/nuv/lacs");
  SET(r, LOT_PATH, "/srv/nuv/elot");
}

void OtherCharactersAndMeasures(nuv_config_record& r) {
  r.DFLD_QUAL = '\'';
  r.DFLD_DELIM = '|';
  // With six decimals this would be written as 0.000000 and read back as zero, so the case passes
  // only if the writer uses more digits for small values.
  r.HEIGHT = 1e-7f;
  r.WIDTH = 123456.789f;
  r.THICKNESS = -0.5f;
  r.WSP_10000THS = 50000;
  r.WSP_LBS = 5.0;
  r.PMB_FORMAT = 0;
}

// The ends of the finite range: the largest float of either sign and the smallest positive one,
// about 1.4e-45. These must be written and read back exactly, whereas infinity and NaN get no line
// at all.
void MeasuresAtTheFloatLimits(nuv_config_record& r) {
  r.HEIGHT = FLT_MAX;
  r.WIDTH = -FLT_MAX;
  r.THICKNESS = FLT_TRUE_MIN;
}

// The option stays at its default, so this covers a county line without the closing plus. State
// and number are set to match the text, as the reader derives them from it.
void CountyWithoutOption(nuv_config_record& r) {
  SET(r, COUNTY, "TX 201");
  SET(r, COUNTY_STATE, "TX");
  r.COUNTY_NUMBER = 201;
}

// Leaves the county text empty with the option on. The line is then "COUNTY=+", whereas an empty
// county without the option has no line.
void CountyOptionAlone(nuv_config_record& r) { r.COUNTY_NAME_OPTION = 1; }

// These four have defaults that are not empty, such as "localhost" and "7500". The writer must put
// out "SVC_HOST=" with nothing after it; if it skipped the line, the default would come back after
// the reset.
void TextsEmptied(nuv_config_record& r) {
  SET(r, CLASS, "");
  SET(r, PERMIT_TYPE, "");
  SET(r, SVC_HOST, "");
  SET(r, SVC_PORT, "");
}

// Every plain text a key sets, at its full length.
void TextsFull(nuv_config_record& r) {
  for (const CONFIG_KEY& row : config_keys) {
    const config_field* f = config_field_find(row.key);
    // Passes over keys without a field, fields that are not text, and texts with a check other
    // than the length check, since a run of letters need not be a valid value for those.
    if (f == nullptr || f->kind != config_field_kind::text || row.check != cfg_max_len) continue;
    // These two texts also determine other fields: the county's state, number and option, and the
    // three STID fields. Filling the text alone would make a record that its own file could not
    // give back.
    if (std::strcmp(row.key, "COUNTY") == 0 || std::strcmp(row.key, "CUSTOMIZE_STIDS") == 0) continue;
    char* at = reinterpret_cast<char*>(&r) + f->offset;
    // Letters run from A to Z and start again, so a 29-byte field gets A to Z, then A and B, then
    // the NUL. There are no blanks, so the reader's trimming cannot shorten the value.
    for (std::size_t i = 0; i + 1 < f->size; ++i) at[i] = static_cast<char>('A' + i % 26);
    at[f->size - 1] = '\0';
  }
}

struct RoundTripCase {
  const char* name;
  config_profile profile;
  void (*build)(nuv_config_record&);  // null: defaults
};
// GoogleTest finds this overload by the argument's type and prints the case name; without it the
// listing would show the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// ConfigTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second testing::Test base and make the class ambiguous.
class ConfigRoundTrip : public ConfigTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(ConfigRoundTrip, ReadingTheSavedFileGivesTheSameRecord) {
  const RoundTripCase& c = GetParam();
  // Comes before build, so that the values build sets are the last word on the record.
  config_use_profile(c.profile);
  if (c.build != nullptr) c.build(nuv_config);
  const nuv_config_record saved = nuv_config;
  const std::string path = dir_.file("saved.svc");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  EXPECT_EQ(DifferingFields(nuv_config, saved), "") << "WriteConfig changed the record";
  // Without this reset the record would still hold the saved values, and a key missing from the
  // file would go unnoticed.
  config_reset_defaults();
  char message[kConfigMessageSize];
  // ReadConfig reports success as an empty text. The assertion stops here on failure, because
  // comparing a record that was only partly read would tell nothing.
  ASSERT_STREQ(ReadConfig(path.c_str(), 0, message, 0), "");
  EXPECT_EQ(DifferingFields(nuv_config, saved), "") << nuvtest::read_file(path);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ConfigRoundTrip,
    testing::Values(RoundTripCase{"Defaults", config_profile::engine, nullptr},
                    RoundTripCase{"EveryFieldChanged", config_profile::engine, EveryFieldChanged},
                    RoundTripCase{"EveryFieldChanged64", config_profile::engine64,
                                  [](nuv_config_record& r) {
                                    // Must run before the next line, which replaces its
                                    // PERS_THREADS of 20 with 16.
                                    EveryFieldChanged(r);
                                    r.PERS_THREADS = 16;
                                  }},
                    RoundTripCase{"OtherCharactersAndMeasures", config_profile::engine, OtherCharactersAndMeasures},
                    RoundTripCase{"MeasuresAtTheFloatLimits", config_profile::engine, MeasuresAtTheFloatLimits},
                    RoundTripCase{"CountyWithoutOption", config_profile::engine, CountyWithoutOption},
                    RoundTripCase{"CountyOptionAlone", config_profile::engine, CountyOptionAlone},
                    RoundTripCase{"TextsEmptied", config_profile::program, TextsEmptied},
                    RoundTripCase{"TextsFull", config_profile::engine, TextsFull}),
    [](const auto& i) { return std::string(i.param.name); });

// Guards the round trip above: a field that EveryFieldChanged leaves at its default would pass
// there even if its key were neither written nor read. Such a field is named here, so a new key
// needs a line in EveryFieldChanged.
TEST(ConfigRoundTripRecord, EveryKeyedFieldDiffersFromItsDefault) {
  nuv_config_record changed{};
  EveryFieldChanged(changed);
  // Fields that no key sets are the only ones left at their defaults.
  std::string unchanged;
  for (const config_field& f : config_fields) {
    const nuv_config_record defaults{};
    const char* a = reinterpret_cast<const char*>(&changed) + f.offset;
    const char* b = reinterpret_cast<const char*>(&defaults) + f.offset;
    if (std::memcmp(a, b, f.size) == 0) unchanged += std::string(f.name) + " ";
  }
  // Names come in the order of the config_fields table, each followed by a blank, which is why the
  // expected text ends in one.
  EXPECT_EQ(unchanged, "reserved PRESORT_TEXT CRID CRID2 ");
}

TEST_F(ConfigTest, SavedDefaultsResetAChangedRecord) {
  // Every setting is written, so reading a saved default record undoes
  // every change except those a file cannot carry: an unset tray count, an
  // empty county and empty service type identifiers.
  const std::string path = dir_.file("defaults.svc");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  // The record is changed after the save and not reset before reading, so each default that comes
  // back must come from a line in the file.
  EveryFieldChanged(nuv_config);
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(path.c_str(), 0, message, 0), "");
  // Three skipped lines account for the nine names: COUNTY leaves four fields changed, PER_TRAY
  // one, and CUSTOMIZE_STIDS its own text and the three STID fields.
  EXPECT_EQ(DifferingFields(nuv_config, nuv_config_record{}),
            "COUNTY COUNTY_STATE COUNTY_NUMBER COUNTY_NAME_OPTION PER_TRAY "
            "CUSTOMIZE_STIDS STID_FCM STID_STD STID_PER ");
}

TEST_F(ConfigTest, DefaultRecordFileText) {
  const std::string path = dir_.file("defaults.svc");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  // Pins the exact bytes: the order of sections and keys, the blank line before each section, YES
  // and NO for flags, and six decimals for measures that need no more. A new key or a changed
  // default must be entered here too.
  EXPECT_EQ(nuvtest::read_file(path),
            "\n[PROFILE POSTAGE_SUMMARY]\n"
            "PH_PERMIT=\nPH_NAM=\nPH_CONTACT=\nPH_ADD=\nPH_POB=\nPH_CTY=\nPH_STC=\nPH_ZIP=\nPH_TEL=\n"
            "MA_NAM=\nMA_CONTACT=\nMA_ADD=\nMA_CTY=\nMA_STC=\nMA_ZIP=\nMA_TEL=\n"
            "CUS_NAM=\nCUS_CONTACT=\nCUS_ADD=\nCUS_CTY=\nCUS_STC=\nCUS_ZIP=\nGHOSTNUM=\n"
            "\n[PROFILE MAIL_PREPARATION]\n"
            "ORIGIN=\nCLASS=FCM_LTRS\nPERMIT_TYPE=Permit Imprint\nMAILID=\n"
            "WSP_LBS=0.062500\nHEIGHT=0.000000\nWIDTH=0.000000\nTHICKNESS=0.000000\nSACK_MAX=70\n"
            "CARDS=NO\nCRIS_SORT=NO\nNON_AUTO=NO\nNON_PROFIT=NO\nNONMACHINABLE=NO\n"
            "EMM_TRAY=NO\nSCF_DISCOUNT=NO\nADC_DISCOUNT=NO\nMAILERID=\nIMB_DATA=NO\nOEL_1ST_ONLY=NO\n"
            "EDIT_CASE=0\nXTRA_NAD_DATA=\nPRESORT_OVERRIDE=\n"
            "\n[PROFILE PERIODICALS]\n"
            "PUBNAM=\nPUBNUM=\nPUBEDT=\nNEWS=NO\n"
            "\n[PROFILE REPORTING]\n"
            "PIN_FED=NO\nCMD_OVERWRITE=NO\nCMD_PDF=NO\n"
            "\n[PROFILE DELIMITED]\n"
            "DFLD_QUAL=\"\nDFLD_DELIM=,\nSPC_DELIM=8192\nSPC_FSPEC=\n"
            "\n[PROFILE ADDRESS_SERVER]\n"
            "SVC_ENABLE=8\nPOOL_THREADS=0\nPERS_THREADS=0\nPERS_TIMEOUT=600\nSVC_HOST=localhost\nSVC_PORT=7500\n"
            "\n[PROFILE PUB28_OPTIONS]\n"
            "PMB_FORMAT=H\nFIRM_AT=ATTN\nPR_BLDG=NO\nPR_RR_SHD=YES\nPR_PO_SHD=YES\nPHY_MARKUP=NO\nDEL_LIMIT=0\n"
            "\n[PROFILE SERVER_TUNING]\n"
            "Z4_DPV_CACHE=0\nLOAD_KEYS=0\nPSQL_TIMEOUT=10\nREQ_DEADLINE=30\nPEER_SLOTS=0\nAMS_CACHE_MB=256\n"
            "\n[[PROFILE WIN32_ALT_PATHS]\n"
            "ZP4_PATH=\nDPV_PATH=\nLAX_PATH=\nLOT_PATH=\n");
}

// Lines that depend on the value.
struct LineCase {
  const char* name;
  void (*build)(nuv_config_record&);
  const char* line;  // "KEY=value" that must be written, or "KEY=" that must not
  bool written;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ConfigWrittenLines : public ConfigTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ConfigWrittenLines, DependOnTheValue) {
  const LineCase& c = GetParam();
  // Starts from the default record, so a build that does nothing tests the defaults themselves.
  c.build(nuv_config);
  const std::string path = dir_.file("out.svc");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  const std::string text = nuvtest::read_file(path);
  if (c.written) {
    // The line breaks on both sides make the whole line match, so a longer key or a longer value
    // does not count. The first key is found too, since a section heading stands before it.
    EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
  } else {
    // No line break follows the key, so the check fails if the key is written with any value at
    // all.
    EXPECT_EQ(text.find(std::string("\n") + c.line), std::string::npos) << text;
  }
}

// A measure that six decimals cannot hold gets more digits: 0.0078125 appears as 0.00781250000,
// which is nine significant digits, enough to restore a float exactly. Values with no form in the
// file, such as NaN or PMB_FORMAT 9, lose their line instead of being written wrongly.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigWrittenLines,
    testing::Values(
        LineCase{"CountyWithOptionGetsPlus", EveryFieldChanged, "COUNTY=IL 167+", true},
        LineCase{"CountyOptionAloneIsPlus", CountyOptionAlone, "COUNTY=+", true},
        LineCase{"EmptyCountySkipped", [](nuv_config_record&) {}, "COUNTY=", false},
        LineCase{"EmptyServiceTypeIdsSkipped", [](nuv_config_record&) {}, "CUSTOMIZE_STIDS=", false},
        LineCase{"UnsetTrayCountSkipped", [](nuv_config_record&) {}, "PER_TRAY=", false},
        LineCase{"NulDelimiterSkipped", [](nuv_config_record& r) { r.DFLD_DELIM = '\0'; }, "DFLD_DELIM=", false},
        LineCase{"TabDelimiterMarked", EveryFieldChanged, "DFLD_DELIM=<TAB>", true},
        LineCase{"NoQualifierIsNone", EveryFieldChanged, "DFLD_QUAL=none", true},
        LineCase{"FirmAtClearedIsNo", EveryFieldChanged, "FIRM_AT=NO", true},
        LineCase{"FlagAtZeroIsNo", EveryFieldChanged, "PR_RR_SHD=NO", true},
        LineCase{"CmdPdfSet", EveryFieldChanged, "CMD_PDF=YES", true},
        LineCase{"MeasureNeedingMoreDigits", EveryFieldChanged, "THICKNESS=0.00781250000", true},
        LineCase{"InfiniteMeasureSkipped", [](nuv_config_record& r) { r.HEIGHT = INFINITY; }, "HEIGHT=", false},
        LineCase{"MeasureOfNoNumberSkipped", [](nuv_config_record& r) { r.WIDTH = NAN; }, "WIDTH=", false},
        LineCase{"UnknownPmbFormatSkipped", [](nuv_config_record& r) { r.PMB_FORMAT = 9; }, "PMB_FORMAT=", false},
        LineCase{"IgnoredKeysNeverWritten", EveryFieldChanged, "MYNUV=", false},
        LineCase{"DeprecatedKeyNeverWritten", EveryFieldChanged, "SVC_TYPE=", false}),
    [](const auto& i) { return std::string(i.param.name); });

// A value longer than its field is stored cut; what is stored must be what
// the written file gives back, although the reader trims every value.
struct CutCase {
  const char* name;
  std::string line;
  const char* field;
  std::string stored;
  // The exact log text; empty means that the cut must happen without a warning.
  std::string log;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// PH_NAM holds 28 characters. 27 letters, a blank and B make 29, so the cut leaves a blank at the
// end, which is dropped: 27 are stored. With 26 letters, " BC" is cut to " B" and the blank stays,
// as it is now inside. For COUNTY, "CA 12 +" gives up its plus to the option and keeps "CA 12 ",
// because the plus written after it protects the blank from trimming.
const CutCase kCutCases[] = {
    {"CutAtABlank", "PH_NAM=" + std::string(27, 'A') + " B", "PH_NAM", std::string(27, 'A'),
     "WARNING: Key=PH_NAM Value=" + std::string(27, 'A') + " B Failed Validation\n"},
    {"CutBeforeABlank", "PH_NAM=" + std::string(28, 'A') + " B", "PH_NAM", std::string(28, 'A'),
     "WARNING: Key=PH_NAM Value=" + std::string(28, 'A') + " B Failed Validation\n"},
    {"CutAfterABlank", "PH_NAM=" + std::string(26, 'A') + " BC", "PH_NAM", std::string(26, 'A') + " B",
     "WARNING: Key=PH_NAM Value=" + std::string(26, 'A') + " BC Failed Validation\n"},
    {"HostCutAtABlank", "SVC_HOST=" + std::string(27, 'h') + " x", "SVC_HOST", std::string(27, 'h'),
     "WARNING: Key=SVC_HOST Value=" + std::string(27, 'h') + " x Failed Validation\n"},
    {"ClassCutAtABlank", "CLASS=PER_LTR X", "CLASS", "PER_LTR",
     "WARNING: Key=CLASS Value=PER_LTR X Failed Validation\n"},
    // Seven characters pass COUNTY's check but fill more than its field.
    {"CountyCutAtABlank", "COUNTY=CA 12 X", "COUNTY", "CA 12", ""},
    {"CountyOptionKeepsItsBlank", "COUNTY=CA 12 +", "COUNTY", "CA 12 ", "WARNING: Illegal County Code\n"},
};

class ConfigCutTexts : public ConfigTest, public testing::WithParamInterface<CutCase> {};

TEST_P(ConfigCutTexts, ReadBackAsStored) {
  const CutCase& c = GetParam();
  // A value that is too long is not an error: the read still succeeds, and the warning goes to the
  // log.
  ASSERT_EQ(Read(c.line + "\n"), "");
  EXPECT_EQ(Field(c.field), c.stored);
  EXPECT_EQ(Log(), c.log);
  // Taken after the cut, since the file has to give back what was stored, not what was first read.
  // A blank kept at the end of PH_NAM would be trimmed on the second read and show up as a
  // difference.
  const nuv_config_record stored = nuv_config;
  const std::string path = dir_.file("saved.svc");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  config_reset_defaults();
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(path.c_str(), 0, message, 0), "");
  EXPECT_EQ(DifferingFields(nuv_config, stored), "") << nuvtest::read_file(path);
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigCutTexts, testing::ValuesIn(kCutCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Having no path counts as nothing to do: the result is 0 as for a failure, but no message is
// printed.
TEST_F(ConfigTest, WriteWithoutPathReturnsZeroQuietly) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteConfig(nullptr), 0);
  EXPECT_EQ(WriteConfig(""), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

struct WriteFailure {
  const char* name;
  const char* target;  // under the temporary root
  bool target_is_folder;
  int fault_errno;  // open fault; 0: none
  // First word of the message, which tells the stage that failed: "Opening" or "Writing".
  const char* verb;
  int expected_errno;
};
void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class ConfigWriteFailures : public ConfigTest, public testing::WithParamInterface<WriteFailure> {};

TEST_P(ConfigWriteFailures, ReportAndLeaveOldFile) {
  const WriteFailure& c = GetParam();
  const std::string path = dir_.file(c.target);
  // Sets up what is at the target beforehand: a folder, an old file for the injected fault, or
  // nothing, in which case the parent folder is missing too.
  if (c.target_is_folder) {
    std::filesystem::create_directory(path);
  } else if (c.fault_errno != 0) {
    nuvtest::write_file(path, "PH_NAM=OLD\n");
  }
  testing::internal::CaptureStderr();
  {
    // The inner block ends the fault before the checks below open files of their own.
    platform::scoped_fault fault(platform::sys_op::open, c.fault_errno != 0 ? 1 : 0, c.fault_errno);
    EXPECT_EQ(WriteConfig(path.c_str()), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nERROR " + std::to_string(c.expected_errno) + ": " + c.verb + " config file: " + path + "\n");
  if (c.fault_errno != 0) {
    EXPECT_EQ(nuvtest::read_file(path), "PH_NAM=OLD\n");
  }
  if (c.target_is_folder) {
    EXPECT_TRUE(std::filesystem::is_directory(path));
  }
  // A failed save must not leave its temporary file beside the target, whichever stage failed.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A folder as the target is expected to get past the open and fail later with EISDIR, hence the
// other verb. The folder must still be there afterwards.
INSTANTIATE_TEST_SUITE_P(Kinds, ConfigWriteFailures,
                         testing::Values(WriteFailure{"OpenRefused", "config.svc", false, EACCES, "Opening", EACCES},
                                         WriteFailure{"MissingFolder", "none/config.svc", false, 0, "Opening", ENOENT},
                                         WriteFailure{"TargetIsAFolder", "folder", true, 0, "Writing", EISDIR}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigTest, WriteReplacesTheWholeFile) {
  const std::string path = dir_.file("config.svc");
  // Longer than a saved default record, so writing over the old bytes without dropping the rest
  // would leave a tail of # characters.
  nuvtest::write_file(path, std::string(20000, '#') + "\n");
  ASSERT_EQ(WriteConfig(path.c_str()), 1);
  const std::string text = nuvtest::read_file(path);
  // Searching backwards from position 0 can match only at the start, so this tests how the text
  // begins.
  EXPECT_EQ(text.rfind("\n[PROFILE POSTAGE_SUMMARY]\n", 0), 0u);
  // "LOT_PATH=\n" is ten characters long, so this compares the last line of the file.
  EXPECT_EQ(text.substr(text.size() - 10), "LOT_PATH=\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(ConfigTest, WriteMapsOriginalFormPaths) {
  // The folder has to exist first, since saving into a missing folder fails with ENOENT. The path
  // C:\NUV\cfg\saved.svc must then end up as cfg/saved.svc under the temporary root.
  std::filesystem::create_directory(dir_.file("cfg"));
  ASSERT_EQ(WriteConfig("C:\\NUV\\cfg\\saved.svc"), 1);
  EXPECT_NE(nuvtest::read_file(dir_.file("cfg/saved.svc")).find("SVC_PORT=7500\n"), std::string::npos);
}

}  // namespace
