// Reading configuration files: line forms, checks, echo, the keys with rules
// of their own, includes, thread settings, failures.
#include "common/config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "common/config_fields.h"
#include "common/config_keys.h"
#include "common/config_test_fixture.h"
#include "platform/fault.h"
#include "platform/host.h"
#include "tests/support/test_support.h"

namespace {

// One small configuration file and what reading it must give. mask stands for the reading program
// and is matched bit by bit with a row's echo_mask: SVC_PORT has mask 3, so a reader with 2 gets
// its echo and a reader with 8 does not.
struct ReadCase {
  const char* name;
  const char* file;
  int echo;
  int mask;
  const char* fields;  // "NAME=value" lines that must hold afterwards
  const char* log;     // the whole log the read writes
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// ConfigTest is a fixture already, so the parameter comes from WithParamInterface; TestWithParam
// would bring in testing::Test a second time.
class ConfigReadCases : public ConfigTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigReadCases, StoresAndLogs) {
  const ReadCase& c = GetParam();
  // A refused value is a warning in the log, not a failed read, so the result is the empty text in
  // all these cases.
  ASSERT_EQ(Read(c.file, c.echo, c.mask), "");
  ExpectFields(c.fields);
  // The whole log is compared, so a line too many fails like a missing one.
  EXPECT_EQ(Log(), c.log);
}

// Keys are not trimmed: "PH_NAM = ACME" asks for a key that ends in a blank, finds no row and is
// dropped without a log line. A double slash after blanks starts a comment, while the one inside
// "a/b//c" stays part of the value. A text over its maximum is warned about and still stored, cut:
// ILL becomes IL. A key without an equals sign counts as having an empty value, which the YES or
// NO check refuses.
constexpr ReadCase kLineForms[] = {
    {"BlanksAroundEqualsMakeAnotherKey", "PH_NAM = ACME\n", 1, 8, "PH_NAM=\n", ""},
    {"ValueTrimmedAndSqueezed", "PH_NAM=  ACME \t DIRECT   MAIL  \n", 0, 0, "PH_NAM=ACME DIRECT MAIL\n", ""},
    {"LineCutAtCrAndLf", "PH_NAM=ACME\r\nPH_CTY=SPRING\rFIELD\n", 0, 0, "PH_NAM=ACME\nPH_CTY=SPRING\n", ""},
    {"CommentsSectionsAndBlankLinesIgnored",
     "# PH_NAM=A\n// PH_NAM=B\n[PH_NAM=C]\n[[PROFILE WIN32_ALT_PATHS]\n\n \t \nPH_CTY=X", 0, 0, "PH_NAM=\nPH_CTY=X\n",
     ""},
    {"TrailingCommentAfterPath", "ZP4_PATH=C:\\NUV\\ZIP4   // held in memory\n", 0, 0, "ZP4_PATH=C:\\NUV\\ZIP4\n", ""},
    {"SingleFirstSlashKeepsLaterDoubleSlash", "SVC_HOST=a/b//c\n", 0, 0, "SVC_HOST=a/b//c\n", ""},
    {"TrailingCommentAfterSlashPath", "ZP4_PATH=/opt/nuv/zip4 \t// held in memory\n", 0, 0,
     "ZP4_PATH=/opt/nuv/zip4\n", ""},
    {"KeyCaseCounts", "ph_nam=ACME\n", 0, 0, "PH_NAM=\n", ""},
    {"UnknownKeyIgnoredSilently", "NO_SUCH_KEY=1\n", 1, 15, "", ""},
    {"LaterSettingWins", "PH_NAM=A\nPH_NAM=B\n", 0, 0, "PH_NAM=B\n", ""},
    {"TextCutToItsField", "PH_STC=ILL\n", 0, 0, "PH_STC=IL\n", "WARNING: Key=PH_STC Value=ILL Failed Validation\n"},
    {"KeyAloneHasEmptyValue", "PIN_FED\n", 1, 15, "PIN_FED=0\n", "WARNING: Key=PIN_FED Value= Failed Validation\n"},
};
// The function turns a case's name into the end of the test's name. GoogleTest accepts only
// letters, digits and underscores there, and the names within one suite instance have to differ.
INSTANTIATE_TEST_SUITE_P(LineForms, ConfigReadCases, testing::ValuesIn(kLineForms),
                         [](const auto& i) { return std::string(i.param.name); });

// Echo needs both the switch and a shared mask bit. Mask 2 is part of PH_NAM's 15 and of
// SVC_PORT's 3, so both show; CMD_PDF has mask 0, so even 15 shows nothing. A flag's echo reports
// the field after the line was handled, not the text given: "yes" is refused, PR_RR_SHD keeps its
// default 1, and the log says SET.
constexpr ReadCase kEcho[] = {
    {"EchoedWhenMasksShareABit", "PH_NAM=ACME\nSVC_PORT=7501\n", 1, 2, "", "PH_NAM: ACME\nSVC_PORT: 7501\n"},
    {"NotEchoedForOtherPrograms", "SVC_PORT=7501\n", 1, 8, "SVC_PORT=7501\n", ""},
    {"NotEchoedWithEchoOff", "PH_NAM=ACME\n", 0, 15, "PH_NAM=ACME\n", ""},
    {"EmptyValueNotEchoed", "PH_NAM=\n", 1, 8, "", ""},
    {"FlagsEchoSetAndReset", "PR_BLDG=YES\nPR_RR_SHD=NO\n", 1, 1, "PR_BLDG=1\nPR_RR_SHD=0\n",
     "PR_BLDG: SET\nPR_RR_SHD: RESET\n"},
    {"FlagLeftByBadValueStillEchoed", "PR_RR_SHD=yes\nPR_BLDG=\n", 1, 1, "PR_RR_SHD=1\nPR_BLDG=0\n",
     "WARNING: Key=PR_RR_SHD Value=yes Failed Validation\nPR_RR_SHD: SET\n"
     "WARNING: Key=PR_BLDG Value= Failed Validation\nPR_BLDG: RESET\n"},
    {"CmdPdfReadButNeverEchoed", "CMD_PDF=YES\n", 1, 15, "CMD_PDF=1\n", ""},
    {"MynuvEchoedNotStored", "MYNUV=C:\\NUV\n", 1, 1, "", "MYNUV: C:\\NUV\n"},
    {"SvcTypeEchoedDeprecated", "SVC_TYPE=POOL\n", 1, 1, "", "SVC_TYPE: DEPRECATED\n"},
    {"MeasureEchoedWithThreeDecimals", "HEIGHT=4.25\n", 1, 8, "HEIGHT=4.250000\n", "HEIGHT: 4.250\n"},
};
INSTANTIATE_TEST_SUITE_P(Echo, ConfigReadCases, testing::ValuesIn(kEcho),
                         [](const auto& i) { return std::string(i.param.name); });

// An E-code is stored as its class name but echoed as written. "CA 037+" has 7 characters, just
// the maximum: the plus sets the option and is taken off, CA and 37 go to fields of their own. The
// option's log line depends on the mask alone, so it appears with mask 1 and echo off. Letters in
// the number make it 0 with one warning each, so "A1B" warns twice. A later COUNTY without a plus
// clears the option again.
constexpr ReadCase kClassAndCounty[] = {
    {"ClassECodeStoredAsName", "CLASS=E240\n", 1, 8, "CLASS=PER_LTRS\n", "CLASS: E240\n"},
    {"ClassOutsideListStored", "CLASS=BULK\n", 0, 0, "CLASS=BULK\n",
     "WARNING: Key=CLASS Value=BULK Failed Validation\n"},
    {"PermitTypeInMixedCaseWarnsAndStays", "PERMIT_TYPE=Permit Imprint\n", 0, 0, "PERMIT_TYPE=Permit Imprint\n",
     "WARNING: Key=PERMIT_TYPE Value=Permit Imprint Failed Validation\n"},
    {"CountyPlusSetsOption", "COUNTY=CA 037+\n", 1, 1,
     "COUNTY=CA 037\nCOUNTY_STATE=CA\nCOUNTY_NUMBER=37\nCOUNTY_NAME_OPTION=1\n", "COUNTY: COUNTY-NAME OPTION\n"},
    {"CountyOptionLineOnlyForServer", "COUNTY=CA 037+\n", 1, 8, "COUNTY=CA 037\nCOUNTY_NAME_OPTION=1\n",
     "COUNTY: CA 037\n"},
    {"CountyOptionLineWithoutEcho", "COUNTY=CA 037+\n", 0, 1, "COUNTY_NAME_OPTION=1\n", "COUNTY: COUNTY-NAME OPTION\n"},
    {"CountyWithoutPlusClearsOption", "COUNTY=CA 037+\nCOUNTY=TX 201\n", 0, 0,
     "COUNTY=TX 201\nCOUNTY_STATE=TX\nCOUNTY_NUMBER=201\nCOUNTY_NAME_OPTION=0\n", ""},
    {"CountyNonDigitWarnsOnce", "COUNTY=CA 0X7\n", 0, 0, "COUNTY=CA 0X7\nCOUNTY_STATE=CA\nCOUNTY_NUMBER=0\n",
     "WARNING: Illegal County Code\n"},
    {"CountyWarnsForEachNonDigit", "COUNTY=NY A1B\n", 0, 0, "COUNTY_STATE=NY\nCOUNTY_NUMBER=0\n",
     "WARNING: Illegal County Code\nWARNING: Illegal County Code\n"},
    {"CountyLonePlus", "COUNTY=+\n", 1, 8, "COUNTY=\nCOUNTY_STATE=\nCOUNTY_NAME_OPTION=1\n",
     "WARNING: Illegal County Designator\n"},
    {"CountyWithoutBlank", "COUNTY=CA037\n", 0, 0, "COUNTY=CA037\nCOUNTY_STATE=\n",
     "WARNING: Illegal County Designator\n"},
    {"CountyTooLongCut", "COUNTY=CA 03712\n", 0, 0, "COUNTY=CA 037\nCOUNTY_NUMBER=37\n",
     "WARNING: Key=COUNTY Value=CA 03712 Failed Validation\n"},
};
INSTANTIATE_TEST_SUITE_P(ClassAndCounty, ConfigReadCases, testing::ValuesIn(kClassAndCounty),
                         [](const auto& i) { return std::string(i.param.name); });

constexpr ReadCase kPieceAndSack[] = {
    {"OuncesWithPoint", "WSP_LBS=3.5Z\n", 1, 8, "WSP_10000THS=2188\nWSP_LBS=0.218800\n",
     "WSP_LBS: lbs=0.218800 ozs=3.500800 10000ths=2188\n"},
    {"HundredthsOfOunces", "WSP_LBS=350Z\n", 1, 8, "WSP_10000THS=2188\nWSP_LBS=0.218800\n",
     "WSP_LBS: lbs=0.218800 ozs=3.500800 10000ths=2188\n"},
    {"OuncesLowerCaseZ", "WSP_LBS=3.5z\n", 0, 0, "WSP_10000THS=2188\n", ""},
    {"TenThousandthsWithoutPoint", "WSP_LBS=6\n", 1, 8, "WSP_10000THS=6\nWSP_LBS=0.000600\n",
     "WSP_LBS: lbs=0.000600 ozs=0.009600 10000ths=6\n"},
    {"PoundsWithPoint", "WSP_LBS=0.25\n", 0, 0, "WSP_10000THS=2500\nWSP_LBS=0.250000\n", ""},
    {"WeightCappedEvenWithEchoOff", "WSP_LBS=6.0\n", 0, 8, "WSP_10000THS=50000\nWSP_LBS=5.000000\n",
     "WSP_LBS: lbs=5.000000 ozs=80.000000 10000ths=50000 (adjusted to NUV max)\n"},
    {"WeightCapQuietForOtherMask", "WSP_LBS=6.0\n", 1, 1, "WSP_10000THS=50000\n", ""},
    {"HugeWeightCapped", "WSP_LBS=99999999999\n", 0, 8, "WSP_10000THS=50000\n",
     "WSP_LBS: lbs=5.000000 ozs=80.000000 10000ths=50000 (adjusted to NUV max)\n"},
    {"WeightRaisedToLeast", "WSP_LBS=0\n", 0, 8, "WSP_10000THS=1\nWSP_LBS=0.000100\n",
     "WSP_LBS: lbs=0.000100 ozs=0.001600 10000ths=1 (adjusted to NUV min)\n"},
    {"MeasureInTenThousandths", "THICKNESS=1250\n", 0, 0, "THICKNESS=0.125000\n", ""},
    {"PerTrayRaisedEvenWithEchoOff", "PER_TRAY=10\n", 0, 8, "PER_TRAY=28\n", "PER_TRAY: 28 (adjusted to NUV min)\n"},
    {"PerTrayRaiseQuietForServer", "PER_TRAY=10\n", 1, 1, "PER_TRAY=28\n", ""},
    {"PerTrayCapped", "PER_TRAY=5000\n", 1, 8, "PER_TRAY=3000\n", "PER_TRAY: 3000 (adjusted to NUV max)\n"},
    {"PerTrayInRangeEchoed", "PER_TRAY=500\n", 1, 8, "PER_TRAY=500\n", "PER_TRAY: 500\n"},
    {"PerTrayInRangeQuietWithEchoOff", "PER_TRAY=500\n", 0, 8, "PER_TRAY=500\n", ""},
    {"SackMaxCappedEvenWithEchoOff", "SACK_MAX=80\n", 0, 8, "SACK_MAX=70\n", "SACK_MAX: 70 (adjusted to USPS max)\n"},
    {"SackMaxCapQuietForServer", "SACK_MAX=80\n", 0, 1, "SACK_MAX=70\n", ""},
    {"SackMaxRaised", "SACK_MAX=30\n", 0, 8, "SACK_MAX=40\n", "SACK_MAX: 40 (adjusted to NUV min)\n"},
};
INSTANTIATE_TEST_SUITE_P(PieceAndSack, ConfigReadCases, testing::ValuesIn(kPieceAndSack),
                         [](const auto& i) { return std::string(i.param.name); });

// A measure must be a finite float: anything else is refused and the field
// keeps its value.
constexpr ReadCase kMeasures[] = {
    {"BeyondTheFloatRangeRefused", "HEIGHT=2.5\nHEIGHT=1.e40\n", 0, 0, "HEIGHT=2.500000\n",
     "WARNING: Key=HEIGHT Value=1.e40 Failed Validation\n"},
    {"NegativeBeyondTheFloatRangeRefused", "THICKNESS=-1.e39\n", 0, 0, "THICKNESS=0.000000\n",
     "WARNING: Key=THICKNESS Value=-1.e39 Failed Validation\n"},
    {"NotANumberRefused", "WIDTH=2.5\nWIDTH=nan.\n", 0, 0, "WIDTH=2.500000\n",
     "WARNING: Key=WIDTH Value=nan. Failed Validation\n"},
    {"InfinityRefused", "HEIGHT=inf.\nWIDTH=-infinity.\n", 0, 0, "HEIGHT=0.000000\nWIDTH=0.000000\n",
     "WARNING: Key=HEIGHT Value=inf. Failed Validation\nWARNING: Key=WIDTH Value=-infinity. Failed Validation\n"},
    {"RefusedMeasureNotEchoed", "HEIGHT=nan.\n", 1, 8, "HEIGHT=0.000000\n",
     "WARNING: Key=HEIGHT Value=nan. Failed Validation\n"},
    {"LargestFloatTaken", "HEIGHT=3.40282346e38\n", 0, 0, "HEIGHT=340282346638528859811704183484516925440.000000\n",
     ""},
    {"TooSmallForAFloatIsZero", "WIDTH=1.e-50\n", 1, 8, "WIDTH=0.000000\n", "WIDTH: 0.000\n"},
    {"WordWithoutPointCountsTenThousandths", "HEIGHT=2.5\nHEIGHT=inf\n", 0, 0, "HEIGHT=0.000000\n", ""},
};
// The point decides how a word is read. "inf." has one and is refused as not finite, so the
// earlier value stays. "inf" has none, is read as a count of ten-thousandths with no leading
// digits, and stores 0 over the 2.5 set before. A value too small for a float is not refused; it
// becomes 0 and is echoed.
INSTANTIATE_TEST_SUITE_P(Measures, ConfigReadCases, testing::ValuesIn(kMeasures),
                         [](const auto& i) { return std::string(i.param.name); });

// Numbers replace the stored value, names add bits to it, and bit 8 ends up set in both. EWS and
// RDI on the default give 8 + 4 + 32 = 44. 36 lacks bit 8 and becomes 44 with a log line; LOT and
// PRC then make it 44 + 16 + 128 = 188. 124 holds bit 8 already, so no such line appears. After a
// number the echo shows the text given, hence "SVC_ENABLE: 0" although 8 is stored.
constexpr ReadCase kServices[] = {
    {"ZeroGetsSuiteLink", "SVC_ENABLE=0\n", 1, 1, "SVC_ENABLE=8\n",
     "SVC_ENABLE: SLK set -- Cycle-N Requires SLK\nSVC_ENABLE: 0\n"},
    {"SuiteLinkLineEvenWithEchoOff", "SVC_ENABLE=0\n", 0, 8, "SVC_ENABLE=8\n",
     "SVC_ENABLE: SLK set -- Cycle-N Requires SLK\n"},
    {"NamesAddToDefault", "SVC_ENABLE=EWS,RDI\n", 1, 1, "SVC_ENABLE=44\n",
     "SVC_ENABLE: EWS set\nSVC_ENABLE: RDI set\nSVC_ENABLE: 44\n"},
    {"NamesQuietWithEchoOff", "SVC_ENABLE=EWS,RDI\n", 0, 1, "SVC_ENABLE=44\n", ""},
    {"NamesNeverClearBits", "SVC_ENABLE=36\nSVC_ENABLE=LOT,PRC\n", 0, 1, "SVC_ENABLE=188\n",
     "SVC_ENABLE: SLK set -- Cycle-N Requires SLK\n"},
    {"SlkAddsNothingAndUnknownNamesIgnored", "SVC_ENABLE=SLK,XYZ,ews\n", 0, 8, "SVC_ENABLE=8\n",
     "SVC_ENABLE: SLK set -- Cycle-N Requires SLK\n"},
    {"NumberWithSuiteLinkBit", "SVC_ENABLE=124\n", 1, 1, "SVC_ENABLE=124\n", "SVC_ENABLE: 124\n"},
};
INSTANTIATE_TEST_SUITE_P(Services, ConfigReadCases, testing::ValuesIn(kServices),
                         [](const auto& i) { return std::string(i.param.name); });

// Expected values are character codes: 34 is the double quote and 44 the comma, the defaults that
// stay when a value is refused. Only "tab" and "<TAB>" mean code 9; "TAB" is refused as more than
// one character, whereas "none" is taken in capitals too. SPC_DELIM takes no length below 8192, so
// 8191 leaves the default.
constexpr ReadCase kDelimited[] = {
    {"QualifierNone", "DFLD_QUAL=none\n", 1, 8, "DFLD_QUAL=0\n", "DFLD_QUAL: none\n"},
    {"QualifierNoneUpperCase", "DFLD_QUAL=NONE\n", 0, 0, "DFLD_QUAL=0\n", ""},
    {"QualifierCharacter", "DFLD_QUAL='\n", 0, 0, "DFLD_QUAL=39\n", ""},
    {"QualifierOfTwoRejected", "DFLD_QUAL=''\n", 1, 8, "DFLD_QUAL=34\n",
     "WARNING: Key=DFLD_QUAL Value='' Failed Validation\n"},
    {"DelimiterTabWord", "DFLD_DELIM=tab\n", 0, 0, "DFLD_DELIM=9\n", ""},
    {"DelimiterTabMark", "DFLD_DELIM=<TAB>\n", 0, 0, "DFLD_DELIM=9\n", ""},
    {"DelimiterCharacter", "DFLD_DELIM=|\n", 1, 8, "DFLD_DELIM=124\n", "DFLD_DELIM: |\n"},
    {"DelimiterWordRejected", "DFLD_DELIM=TAB\n", 1, 8, "DFLD_DELIM=44\n",
     "WARNING: Key=DFLD_DELIM Value=TAB Failed Validation\n"},
    {"RecordLengthTooSmallRejected", "SPC_DELIM=8191\n", 1, 8, "SPC_DELIM=8192\n",
     "WARNING: Key=SPC_DELIM Value=8191 Failed Validation\n"},
    {"RecordLengthTaken", "SPC_DELIM=16384\n", 1, 8, "SPC_DELIM=16384\n", "SPC_DELIM: 16384\n"},
};
INSTANTIATE_TEST_SUITE_P(Delimited, ConfigReadCases, testing::ValuesIn(kDelimited),
                         [](const auto& i) { return std::string(i.param.name); });

// CUSTOMIZE_STIDS needs exactly nine characters, split three by three into the FCM, STD and PER
// fields. Ten fail the row's length check and the key's own rule, yet must warn once. FIRM_AT is
// cleared by NO and set by ATTN or an empty value; YES changes nothing. Byte settings keep the low
// 8 bits: 258 is 256 + 2 and becomes 2, -1 becomes 255.
constexpr ReadCase kOtherKeys[] = {
    {"ServiceTypeIdsSplitAndLogged", "CUSTOMIZE_STIDS=270271272\n", 0, 0,
     "CUSTOMIZE_STIDS=270271272\nSTID_FCM=270\nSTID_STD=271\nSTID_PER=272\n",
     "*** FCM - STID ***\n270\n\n*** STD - STID ***\n271\n\n*** PER - STID ***\n272\n\n"},
    {"ServiceTypeIdsEchoedAfterEntries", "CUSTOMIZE_STIDS=270271272\n", 1, 8, "STID_PER=272\n",
     "*** FCM - STID ***\n270\n\n*** STD - STID ***\n271\n\n*** PER - STID ***\n272\n\n"
     "CUSTOMIZE_STIDS: 270271272\n"},
    {"ServiceTypeIdsTooShort", "CUSTOMIZE_STIDS=27027127\n", 1, 8, "CUSTOMIZE_STIDS=\nSTID_FCM=\n",
     "WARNING: Key=CUSTOMIZE_STIDS Value=27027127 Failed Validation\n"},
    {"ServiceTypeIdsTooLongWarnOnce", "CUSTOMIZE_STIDS=2702712721\n", 1, 8, "CUSTOMIZE_STIDS=\n",
     "WARNING: Key=CUSTOMIZE_STIDS Value=2702712721 Failed Validation\n"},
    {"PmbFormatA", "PMB_FORMAT=A\n", 0, 0, "PMB_FORMAT=2\n", ""},
    {"PmbFormatP3", "PMB_FORMAT=P3\n", 0, 0, "PMB_FORMAT=1\n", ""},
    {"PmbFormatP", "PMB_FORMAT=P\n", 0, 0, "PMB_FORMAT=0\n", ""},
    {"PmbFormatUnknownLeavesIt", "PMB_FORMAT=X\n", 0, 0, "PMB_FORMAT=3\n",
     "WARNING: Key=PMB_FORMAT Value=X Failed Validation\n"},
    {"FirmAtClearedByNo", "FIRM_AT=NO\n", 1, 1, "FIRM_AT=0\n", "FIRM_AT: RESET\n"},
    {"FirmAtSetByEmpty", "FIRM_AT=NO\nFIRM_AT=\n", 1, 1, "FIRM_AT=1\n", "FIRM_AT: RESET\nFIRM_AT: SET\n"},
    {"FirmAtSetByAttn", "FIRM_AT=NO\nFIRM_AT=ATTN\n", 0, 0, "FIRM_AT=1\n", ""},
    {"FirmAtOtherValueLeavesIt", "FIRM_AT=NO\nFIRM_AT=YES\n", 0, 0, "FIRM_AT=0\n", ""},
    {"BytesKeepLowBits", "EDIT_CASE=258\nDEL_LIMIT=-1\n", 0, 0, "EDIT_CASE=2\nDEL_LIMIT=255\n", ""},
    {"NumberIsLeadingPart", "LOAD_KEYS= -12abc\nZ4_DPV_CACHE=abc\n", 0, 0, "LOAD_KEYS=-12\nZ4_DPV_CACHE=0\n", ""},
    {"NumberClampedToInt", "LOAD_KEYS=99999999999\n", 0, 0, "LOAD_KEYS=2147483647\n", ""},
    {"EmptyTimeoutIgnored", "PERS_TIMEOUT=\n", 0, 0, "PERS_TIMEOUT=600\n", ""},
    {"PsqlTimeoutTaken", "PSQL_TIMEOUT=30\n", 1, 1, "PSQL_TIMEOUT=30\n", "PSQL_TIMEOUT: 30\n"},
    {"PsqlTimeoutRaised", "PSQL_TIMEOUT=0\n", 0, 1, "PSQL_TIMEOUT=1\n", "PSQL_TIMEOUT: 1 (adjusted to minimum)\n"},
    {"PsqlTimeoutLowered", "PSQL_TIMEOUT=86400\n", 0, 1, "PSQL_TIMEOUT=3600\n",
     "PSQL_TIMEOUT: 3600 (adjusted to maximum)\n"},
    {"EmptyPsqlTimeoutIgnored", "PSQL_TIMEOUT=\n", 0, 0, "PSQL_TIMEOUT=10\n", ""},
    {"RequestDeadlineRaised", "REQ_DEADLINE=0\n", 0, 1, "REQ_DEADLINE=1\n", "REQ_DEADLINE: 1 (adjusted to minimum)\n"},
    {"PeerSlotsLowered", "PEER_SLOTS=1000\n", 0, 1, "PEER_SLOTS=256\n", "PEER_SLOTS: 256 (adjusted to maximum)\n"},
    {"AmsCacheOff", "AMS_CACHE_MB=0\n", 1, 1, "AMS_CACHE_MB=0\n", "AMS_CACHE_MB: 0\n"},
    {"AmsCacheRaised", "AMS_CACHE_MB=-5\n", 0, 1, "AMS_CACHE_MB=0\n", "AMS_CACHE_MB: 0 (adjusted to minimum)\n"},
    {"AmsCacheLowered", "AMS_CACHE_MB=100000\n", 0, 1, "AMS_CACHE_MB=65536\n",
     "AMS_CACHE_MB: 65536 (adjusted to maximum)\n"},
    {"EmptyAmsCacheIgnored", "AMS_CACHE_MB=\n", 0, 0, "AMS_CACHE_MB=256\n", ""},
    {"HostGiven", "SVC_HOST=amsserver\n", 1, 1, "SVC_HOST=amsserver\n", "SVC_HOST: amsserver\n"},
};
// For the bounded settings an empty value is ignored and leaves the default, while a number out of
// range is moved to the nearer bound and logged even with echo off: PSQL_TIMEOUT is held to 1 to
// 3600, and AMS_CACHE_MB to 0 to 65536, where 0 is a permitted value and not an adjustment.
INSTANTIATE_TEST_SUITE_P(OtherKeys, ConfigReadCases, testing::ValuesIn(kOtherKeys),
                         [](const auto& i) { return std::string(i.param.name); });

// Thread settings, checked after the whole file by the profile in use.
struct ThreadCase {
  const char* name;
  config_profile profile;
  const char* file;
  // Expected after correction. A timeout of 600 is the default and means that the file did not set
  // one.
  int pool, pers, timeout;
  // Each message ends with one line end more than in common/config_profile.cc, because the log
  // adds its own.
  const char* log;
};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class ConfigThreadSettings : public ConfigTest, public testing::WithParamInterface<ThreadCase> {};

TEST_P(ConfigThreadSettings, CorrectedByProfile) {
  const ThreadCase& c = GetParam();
  // Has to come before the read, since the check at its end uses the profile in force at that
  // moment.
  config_use_profile(c.profile);
  ASSERT_EQ(Read(c.file, 0, 1), "");
  EXPECT_EQ(nuv_config.POOL_THREADS, c.pool);
  EXPECT_EQ(nuv_config.PERS_THREADS, c.pers);
  EXPECT_EQ(nuv_config.PERS_TIMEOUT, c.timeout);
  EXPECT_EQ(Log(), c.log);
}

// The cases follow the branches of config_check_threads. A pool of -1 becomes 0 and takes 5
// persistent threads with it, so two messages appear. With Z4_DPV_CACHE at 3, both counts go to 0
// under a single message. Where persistent threads end at 0 because they were negative or absent,
// a timeout of 1 stays 1; with 4 of them a timeout of 2 is raised to 5. The last two profiles make
// no check and keep 2, 500 and 1 as read.
constexpr ThreadCase kThreadCases[] = {
    {"PersistentNeedPool", config_profile::engine, "PERS_THREADS=5\n", 0, 0, 600,
     "\nWARNING: PERS_THREADS Require POOL_THREADS={3-32}\nPERS_THREADS Set To 0\n\n"},
    {"PoolNeedsEveryFileInMemory", config_profile::engine, "POOL_THREADS=8\nPERS_THREADS=4\nZ4_DPV_CACHE=3\n", 0, 0,
     600, "\nWARNING: Multi-threaded Service Requires Z4_DPV_CACHE=7\nMulti-threaded service disabled\n\n"},
    {"PoolRaisedToThree", config_profile::engine, "POOL_THREADS=2\nZ4_DPV_CACHE=7\n", 3, 0, 600,
     "\nWARNING: POOL_THREADS Minimum 3\nPOOL_THREADS Set To 3\n\n"},
    {"PoolCapped", config_profile::engine, "POOL_THREADS=40\nZ4_DPV_CACHE=7\n", 32, 0, 600,
     "\nWARNING: POOL_THREADS Maximum 32 POOL_THREADS={0,3-32}\nPOOL_THREADS Set To 32\n\n"},
    {"NegativePoolDropsPersistent", config_profile::engine, "POOL_THREADS=-1\nPERS_THREADS=5\nZ4_DPV_CACHE=7\n", 0, 0,
     600,
     "\nWARNING: POOL_THREADS Must Be Positive Integer\nPOOL_THREADS Set To 0\n\n"
     "\nWARNING: PERS_THREADS Require POOL_THREADS={3-32}\nPERS_THREADS Set To 0\n\n"},
    {"PersistentCapped", config_profile::engine, "POOL_THREADS=8\nPERS_THREADS=300\nZ4_DPV_CACHE=7\n", 8, 256, 600,
     "\nWARNING: PERS_THREADS Maximum 256 PERS_THREADS={0,1-256}\nPERS_THREADS Set To 256\n\n"},
    {"NegativePersistentSkipsTimeout", config_profile::engine,
     "POOL_THREADS=8\nPERS_THREADS=-3\nPERS_TIMEOUT=1\nZ4_DPV_CACHE=7\n", 8, 0, 1,
     "\nWARNING: PERS_THREADS Must Be Positive Integer\nPERS_THREADS Set To 0\n\n"},
    {"TimeoutRaised", config_profile::engine, "POOL_THREADS=8\nPERS_THREADS=4\nPERS_TIMEOUT=2\nZ4_DPV_CACHE=7\n", 8, 4,
     5, "\nWARNING: PERS_TIMEOUT Minimum 5 Seconds\nPERS_TIMEOUT Set To 5\n\n"},
    {"LimitsKept", config_profile::engine, "POOL_THREADS=32\nPERS_THREADS=256\nPERS_TIMEOUT=5\nZ4_DPV_CACHE=7\n", 32,
     256, 5, ""},
    {"NoPoolLeavesTimeout", config_profile::engine, "PERS_TIMEOUT=1\n", 0, 0, 1, ""},
    {"Engine64CapsBoth", config_profile::engine64, "POOL_THREADS=20\nPERS_THREADS=20\nZ4_DPV_CACHE=7\n", 16, 16, 600,
     "\nWARNING: POOL_THREADS Maximum (WIN32) 16 POOL_THREADS={0,3-16}\nPOOL_THREADS Set To 16\n\n"
     "\nWARNING: PERS_THREADS Maximum (WIN32) 16 PERS_THREADS={0,1-16}\nPERS_THREADS Set To 16\n\n"},
    {"Engine64PersistentNeedPool", config_profile::engine64, "PERS_THREADS=5\n", 0, 0, 600,
     "\nWARNING: PERS_THREADS Require POOL_THREADS={3-16}\nPERS_THREADS Set To 0\n\n"},
    {"Engine64LimitsKept", config_profile::engine64, "POOL_THREADS=16\nPERS_THREADS=16\nZ4_DPV_CACHE=7\n", 16, 16, 600,
     ""},
    {"ListLibraryStoresAsRead", config_profile::no_thread_check, "POOL_THREADS=2\nPERS_THREADS=500\nPERS_TIMEOUT=1\n",
     2, 500, 1, ""},
    {"ProgramStoresAsRead", config_profile::program, "POOL_THREADS=2\nPERS_THREADS=500\nPERS_TIMEOUT=1\n", 2, 500, 1,
     ""},
};
INSTANTIATE_TEST_SUITE_P(Profiles, ConfigThreadSettings, testing::ValuesIn(kThreadCases),
                         [](const auto& i) { return std::string(i.param.name); });

// An empty SVC_HOST: the computer's name, except in the programs.
struct HostCase {
  const char* name;
  config_profile profile;
  bool host_name;
};
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class ConfigEmptyHost : public ConfigTest, public testing::WithParamInterface<HostCase> {};

TEST_P(ConfigEmptyHost, BecomesHostNameByProfile) {
  const HostCase& c = GetParam();
  config_use_profile(c.profile);
  ASSERT_EQ(Read("SVC_HOST=\n"), "");
  // Without the replacement the field must really become empty, not keep the default "localhost",
  // and nothing may be logged.
  if (!c.host_name) {
    EXPECT_STREQ(nuv_config.SVC_HOST, "");
    EXPECT_EQ(Log(), "");
    return;
  }
  // 28 is the maximum length of SVC_HOST in config_keys, plus one for the NUL, so the name
  // expected here has the same limit as the setting.
  char host[28 + 1];
  platform::host_name(host, sizeof host);
  EXPECT_STREQ(nuv_config.SVC_HOST, host);
  EXPECT_EQ(Log(), std::string("SVC_HOST: Using gethostname(") + host + ")\n");
}

INSTANTIATE_TEST_SUITE_P(Profiles, ConfigEmptyHost,
                         testing::Values(HostCase{"Engine", config_profile::engine, true},
                                         HostCase{"Engine64", config_profile::engine64, true},
                                         HostCase{"ListLibrary", config_profile::no_thread_check, true},
                                         HostCase{"Program", config_profile::program, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- includes ----

class ConfigIncludes : public ConfigTest {};

// How an include line may name its file; %s is the path.
struct IncludeForm {
  const char* name;
  const char* line;
};
void PrintTo(const IncludeForm& c, std::ostream* os) { *os << c.name; }

class ConfigIncludeForms : public ConfigTest, public testing::WithParamInterface<IncludeForm> {};

TEST_P(ConfigIncludeForms, ReadsTheFileInPlace) {
  const std::string inner = WriteFile("inner.svc", "PH_NAM=INNER\nPH_CTY=INNER\n");
  std::string line = GetParam().line;
  // 2 is the length of "%s". The path is known only at run time, so it cannot be part of the
  // table.
  line.replace(line.find("%s"), 2, inner);
  // The outer file sets one key before the include and the other after it. Only reading in place
  // gives INNER for the first and OUTER for the second.
  ASSERT_EQ(Read("PH_NAM=OUTER\n" + line + "\nPH_CTY=OUTER\n", 1, 8), "");
  // In order with the outer file's lines.
  ExpectFields("PH_NAM=INNER\nPH_CTY=OUTER\n");
  EXPECT_EQ(Log(), "PH_NAM: OUTER\nINCLUDE: " + inner + "\nPH_NAM: INNER\nPH_CTY: INNER\nPH_CTY: OUTER\n");
}

// Between quotes, blanks around the name are dropped, and text after the closing quote is ignored.
// No blank is needed after the word include.
INSTANTIATE_TEST_SUITE_P(Forms, ConfigIncludeForms,
                         testing::Values(IncludeForm{"Quoted", "#include \"%s\""},
                                         IncludeForm{"Bare", "#include   %s  "},
                                         IncludeForm{"QuotedWithBlanksAndTail", "#include \"  %s \" old copy"},
                                         IncludeForm{"NoBlankAfterWord", "#include%s"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigIncludes, FileIncludingItselfIsReadOnce) {
  const std::string self = dir_.file("self.svc");
  // The path is fixed first because the file has to contain its own name. The refused include
  // gives a warning in place of an INCLUDE line.
  nuvtest::write_file(self, "PH_NAM=SELF\n#include \"" + self + "\"\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(self.c_str(), 1, message, 8), "");
  EXPECT_EQ(Log(), "PH_NAM: SELF\nWARNING: Recursive #include " + self + "\n");
}

TEST_F(ConfigIncludes, FilesIncludingEachOtherAreEachReadOnce) {
  const std::string a = dir_.file("a.svc");
  const std::string b = dir_.file("b.svc");
  nuvtest::write_file(a, "PH_NAM=A\n#include " + b + "\n");
  nuvtest::write_file(b, "PH_CTY=B\n#include " + a + "\n");
  char message[kConfigMessageSize];
  // The second include of a.svc stands in b.svc, so comparing a file with its direct includer
  // would not be enough; all files still open above it count.
  ASSERT_STREQ(ReadConfig(a.c_str(), 1, message, 8), "");
  EXPECT_EQ(Log(), "PH_NAM: A\nINCLUDE: " + b + "\nPH_CTY: B\nWARNING: Recursive #include " + a + "\n");
}

// Spellings of one file; "%D" stands for the folder that holds it, in.cfg,
// beside which link.cfg is a symbolic and hard.cfg a hard link to it.
struct Spelling {
  const char* name;
  // "%B" stands for the last part of the folder's path, so "%D/../%B" goes up one level and back
  // down.
  const char* text;
};
void PrintTo(const Spelling& c, std::ostream* os) { *os << c.name; }

// No comparison of texts covers all of these. The backslash and C:\NUV forms have to be mapped to
// a real path first, the symbolic link has to be followed, and the hard link is a second true name
// of the same file, which only the file's identity on disk reveals.
constexpr Spelling kSpellings[] = {
    {"AsGiven", "%D/in.cfg"},
    {"DotSlash", "%D/./in.cfg"},
    {"DoubleSlash", "%D//in.cfg"},
    {"DotDoubleSlash", "%D/.//in.cfg"},
    {"ParentAndBack", "%D/../%B/in.cfg"},
    {"Backslash", "%D\\in.cfg"},
    {"OriginalForm", "C:\\NUV\\in.cfg"},
    {"SymbolicLink", "%D/link.cfg"},
    {"HardLink", "%D/hard.cfg"},
};

class ConfigSpellings : public ConfigTest {
 protected:
  // The spelling's text for the temporary folder.
  std::string Spell(const Spelling& s) const {
    std::string text = s.text;
    const std::string folder = dir_.path();
    if (const std::size_t at = text.find("%D"); at != std::string::npos) text.replace(at, 2, folder);
    // Relies on a folder path without a slash at its end; with one, the part after the last slash
    // would be empty and the spelling would lead to the parent folder.
    if (const std::size_t at = text.find("%B"); at != std::string::npos) {
      text.replace(at, 2, folder.substr(folder.rfind('/') + 1));
    }
    return text;
  }
  // Writes in.cfg with its links; returns its path.
  std::string WriteSelf(const std::string& text) const {
    const std::string self = WriteFile("in.cfg", text);
    // The file has to exist by now, as a hard link cannot be made to a missing one. Both calls
    // throw when the link is already there, so this works once per folder.
    std::filesystem::create_symlink(self, dir_.file("link.cfg"));
    std::filesystem::create_hard_link(self, dir_.file("hard.cfg"));
    return self;
  }
};

class ConfigSelfInclude : public ConfigSpellings, public testing::WithParamInterface<Spelling> {};

TEST_P(ConfigSelfInclude, IsNotReadAgain) {
  const std::string spelling = Spell(GetParam());
  const std::string self = WriteSelf("PH_NAM=SELF\n#include " + spelling + "\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(self.c_str(), 1, message, 8), "");
  // The warning quotes the name as written in the include line, not the path it leads to.
  EXPECT_EQ(Log(), "PH_NAM: SELF\nWARNING: Recursive #include " + spelling + "\n");
}

INSTANTIATE_TEST_SUITE_P(Spellings, ConfigSelfInclude, testing::ValuesIn(kSpellings),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigSpellings, EverySpellingInOneFileIsRefusedOnce) {
  // Compared by name, each spelling read the file again under every other:
  // a few spellings took seconds, a few more never ended.
  std::string text = "PH_NAM=SELF\n";
  std::string expected = "PH_NAM: SELF\n";
  for (const Spelling& s : kSpellings) {
    text += "#include " + Spell(s) + "\n";
    // One warning per spelling, in file order: a refused include neither ends the read nor hides
    // the ones after it.
    expected += "WARNING: Recursive #include " + Spell(s) + "\n";
  }
  const std::string self = WriteSelf(text);
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(self.c_str(), 1, message, 8), "");
  EXPECT_EQ(Log(), expected);
}

// The mutual include again, with "/./" on the way down and "//" on the way back, so the comparison
// has to see through different spellings at depth two as well.
TEST_F(ConfigIncludes, FilesIncludingEachOtherUnderOtherNamesAreEachReadOnce) {
  const std::string a = dir_.file("a.svc");
  const std::string b = dir_.path() + "/./b.svc";
  const std::string a_again = dir_.path() + "//a.svc";
  nuvtest::write_file(a, "PH_NAM=A\n#include " + b + "\n");
  nuvtest::write_file(b, "PH_CTY=B\n#include " + a_again + "\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(a.c_str(), 1, message, 8), "");
  EXPECT_EQ(Log(), "PH_NAM: A\nINCLUDE: " + b + "\nPH_CTY: B\nWARNING: Recursive #include " + a_again + "\n");
}

TEST_F(ConfigIncludes, AFileIncludedTwiceInTurnIsReadTwice) {
  // Only the files being read count as recursion, not those read before.
  const std::string inner = WriteFile("inner.svc", "SVC_ENABLE=EWS\n");
  ASSERT_EQ(Read("#include " + inner + "\n#include " + inner + "\n", 1, 1), "");
  // 12 is the default 8 with bit 4 of EWS. The second pass shows 12 again because a name sets its
  // bit; adding the number once more would give 16.
  EXPECT_EQ(Log(), "INCLUDE: " + inner + "\nSVC_ENABLE: EWS set\nSVC_ENABLE: 12\n" + "INCLUDE: " + inner +
                       "\nSVC_ENABLE: EWS set\nSVC_ENABLE: 12\n");
}

TEST_F(ConfigIncludes, NestingEndsSixteenFilesDeep) {
  // f0 (the file read) includes f1, which includes f2, and so on; each sets
  // PH_CTY before its include, so PH_CTY names the deepest file read.
  constexpr int kFiles = 20;
  for (int i = 0; i < kFiles; ++i) {
    // The last file includes nothing, so the chain would end by itself at f19 if there were no
    // limit.
    const std::string next = i + 1 < kFiles ? "#include " + dir_.file("f" + std::to_string(i + 1) + ".svc") : "";
    WriteFile("f" + std::to_string(i) + ".svc", "PH_CTY=F" + std::to_string(i) + "\n" + next + "\n");
  }
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(dir_.file("f0.svc").c_str(), 0, message, 0), "");
  // The limit counts included files: f1 to f16 are read below f0, which makes 17 files with the
  // outermost, and f17 is the first one refused. The warning comes with echo off and mask 0.
  ExpectFields("PH_CTY=F16\n");
  EXPECT_EQ(Log(), "WARNING: #include " + dir_.file("f17.svc") + " Not Read, Nested Deeper Than 16 Files\n");
}

TEST_F(ConfigIncludes, OneReadIncludesAtMost256Files) {
  // Each of ten files includes the next one twice: 1022 includes in all.
  constexpr int kLevels = 10;
  for (int i = 0; i < kLevels; ++i) {
    const std::string next = dir_.file("l" + std::to_string(i + 1) + ".svc");
    WriteFile("l" + std::to_string(i) + ".svc",
              i + 1 < kLevels ? "#include " + next + "\n#include " + next + "\n" : "PH_NAM=LEAF\n");
  }
  char message[kConfigMessageSize];
  // The includes double at each level, 2 + 4 + ... + 512 = 1022, but go just nine deep. The depth
  // limit of 16 is therefore not met, and the count limit alone can stop the read, which still
  // succeeds.
  ASSERT_STREQ(ReadConfig(dir_.file("l0.svc").c_str(), 1, message, 8), "");
  std::istringstream log(Log());
  int included = 0, refused = 0;
  for (std::string line; std::getline(log, line);) {
    // rfind from position 0 matches only at the start of the line, so it serves as a test for a
    // prefix.
    if (line.rfind("INCLUDE: ", 0) == 0) ++included;
    if (line.find(" Not Read, More Than 256 Included Files") != std::string::npos) ++refused;
  }
  EXPECT_EQ(included, 256);
  // The number of refusals is left open; what counts is that at least one is logged.
  EXPECT_GT(refused, 0);
}

TEST_F(ConfigIncludes, RecursionIsQuietWithEchoOff) {
  const std::string self = dir_.file("self.svc");
  // The include stands first, so PH_NAM is stored only if reading goes on after the refused
  // include. In contrast to the depth warning, this one follows the echo switch.
  nuvtest::write_file(self, "#include " + self + "\nPH_NAM=SELF\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(self.c_str(), 0, message, 8), "");
  ExpectFields("PH_NAM=SELF\n");
  EXPECT_EQ(Log(), "");
}

TEST_F(ConfigIncludes, EmptyNameIgnored) {
  // Echo is on, so an attempt to open an empty name would show as an INCLUDE line or a warning.
  ASSERT_EQ(Read("#include \"\"\n#include   \nPH_NAM=A\n", 1, 8), "");
  EXPECT_EQ(Log(), "PH_NAM: A\n");
}

TEST_F(ConfigIncludes, FailedIncludeWarnsWhateverTheEcho) {
  const std::string missing = dir_.file("missing.svc");
  // Two failures at different moments: the missing file cannot be opened, while a folder opens for
  // reading and fails at the first read with EISDIR, hence "Not Opened" and "Not Read". The outer
  // file carries on after both.
  ASSERT_EQ(Read("#include " + missing + "\n#include " + dir_.path() + "\nPH_NAM=A\n", 0, 0), "");
  ExpectFields("PH_NAM=A\n");
  EXPECT_EQ(Log(), "WARNING: #include " + missing + " Not Opened errno=" + std::to_string(ENOENT) +
                       "\nWARNING: #include " + dir_.path() + " Not Read errno=" + std::to_string(EISDIR) + "\n");
}

TEST_F(ConfigIncludes, OriginalFormPathsMapOntoTheRoot) {
  std::filesystem::create_directory(dir_.file("cfg"));
  WriteFile("cfg/more.svc", "PH_CTY=MAPPED\n");
  // The C:\NUV form is used twice, for the include here and for the path given to ReadConfig
  // below, so both have to pass through the same mapping.
  WriteFile("cfg/config.svc", "#include C:\\NUV\\cfg\\more.svc\nPH_NAM=MAIN\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig("C:\\NUV\\cfg\\config.svc", 0, message, 0), "");
  ExpectFields("PH_NAM=MAIN\nPH_CTY=MAPPED\n");
}

TEST_F(ConfigIncludes, ThreadSettingsCheckedOnceAfterOutermostFile) {
  // The cache setting comes after the include: a check at the end of the
  // included file would have turned the threads off.
  const std::string inner = WriteFile("threads.svc", "POOL_THREADS=8\nPERS_THREADS=4\n");
  ASSERT_EQ(Read("#include " + inner + "\nZ4_DPV_CACHE=7\n", 0, 1), "");
  ExpectFields("POOL_THREADS=8\nPERS_THREADS=4\n");
  // A premature check would leave both counts at 0 and a warning in the log, so the fields and the
  // empty log both show that it ran once, at the end.
  EXPECT_EQ(Log(), "");
}

// ---- over-long lines ----

class ConfigLongLine : public ConfigTest {};

struct LongLineCase {
  const char* name;
  // Excludes the line end, which does not count toward the 510 characters.
  std::size_t length;  // characters of the first line before its end
  const char* ending;  // what ends it
  bool warned;
};
void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class ConfigLongLines : public ConfigTest, public testing::WithParamInterface<LongLineCase> {};

TEST_P(ConfigLongLines, RestOfLineSkippedNotReadAsLines) {
  const LongLineCase& c = GetParam();
  // A comment whose characters past 510 would read as a setting if the rest
  // of the line were taken as a line of its own.
  std::string first = "#" + std::string(509, 'x') + "PH_NAM=WRONG";
  // The full text has 522 characters, so with the lengths used here resize only cuts. 510 leaves
  // the comment filler alone, 511 adds a "P", and 521 keeps "PH_NAM=WRON", which would set PH_NAM
  // if the rest were taken for a new line.
  first.resize(c.length, 'y');
  const std::string path = WriteFile("long.svc", first + c.ending + "PH_CTY=NEXT\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(path.c_str(), 0, message, 0), "");
  ExpectFields("PH_NAM=\nPH_CTY=NEXT\n");
  // PH_CTY shows that reading resumes at the next real line, and the warning appears although echo
  // is off.
  EXPECT_EQ(Log(), c.warned ? "WARNING: Line 1 of " + path + " Longer Than 510 Characters, Rest Skipped\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, ConfigLongLines,
                         testing::Values(LongLineCase{"FitsExactly", 510, "\n", false},
                                         LongLineCase{"FitsExactlyBeforeCrLf", 510, "\r\n", false},
                                         LongLineCase{"OneTooMany", 511, "\n", true},
                                         LongLineCase{"SettingPastTheEnd", 521, "\n", true},
                                         LongLineCase{"SettingPastTheEndCrLf", 521, "\r\n", true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigLongLine, FirstPartOfLongLineIsTheSetting) {
  // "PH_NAM=ACME" has 11 characters and 499 blanks bring it to 510, so TAIL starts just past the
  // limit. It is dropped, and the blanks are then trimmed off the value.
  const std::string line = "PH_NAM=ACME" + std::string(499, ' ') + "TAIL";
  const std::string path = WriteFile("long.svc", line + "\n");
  char message[kConfigMessageSize];
  ASSERT_STREQ(ReadConfig(path.c_str(), 1, message, 8), "");
  ExpectFields("PH_NAM=ACME\n");
  EXPECT_EQ(Log(), "WARNING: Line 1 of " + path + " Longer Than 510 Characters, Rest Skipped\nPH_NAM: ACME\n");
}

// ---- fields never overrun ----

TEST_F(ConfigTest, LongTextsStayInsideTheirFields) {
  for (const CONFIG_KEY& row : config_keys) {
    const config_field* field = config_field_find(row.key);
    // Skips keys without a field and those whose field holds a number, a flag or a character,
    // where a long text means something else.
    if (field == nullptr || field->kind != config_field_kind::text) continue;
    SCOPED_TRACE(row.key);
    // Needed in each round: the comparison below expects defaults everywhere but in one field, and
    // the key before has left its text behind.
    config_reset_defaults();
    // The line itself is cut at 510 characters, so PH_STC gets 503 letters instead of 600, still
    // more than the largest length limit in the table, 256.
    ASSERT_EQ(Read(std::string(row.key) + "=" + std::string(600, 'A') + "\n"), "");
    const char* at = reinterpret_cast<const char*>(&nuv_config) + field->offset;
    // strnlen returns the full size when it meets no NUL inside the field, so a smaller result
    // proves that the text ends within it.
    EXPECT_LT(strnlen(at, field->size), field->size);
    // Every other field keeps its default: nothing spilled over.
    nuv_config_record expected{};
    // Copies the field as stored into a fresh default record, so whatever still differs lies
    // outside the field.
    std::memcpy(reinterpret_cast<char*>(&expected) + field->offset, at, field->size);
    EXPECT_EQ(DifferingFields(nuv_config, expected), "");
  }
}

// ---- failures ----

TEST_F(ConfigTest, NoPathIsAnError) {
  char message[kConfigMessageSize];
  // A null and an empty path are answered alike, before anything is opened.
  EXPECT_STREQ(ReadConfig(nullptr, 1, message, 1), "\nERROR: No config file specified\n");
  EXPECT_STREQ(ReadConfig("", 1, message, 1), "\nERROR: No config file specified\n");
}

struct FailureCase {
  const char* name;
  const char* file;  // under the temporary root
  bool make_directory;
  int fault_errno;  // 0: none
  const char* verb;
  int expected_errno;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ConfigReadFailures : public ConfigTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConfigReadFailures, GiveMessageAndLeaveRecord) {
  const FailureCase& c = GetParam();
  const std::string path = dir_.file(c.file);
  if (c.make_directory) std::filesystem::create_directory(path);
  // The case with an injected error needs a readable file, so that the failure can come from
  // nothing else.
  if (c.fault_errno != 0) nuvtest::write_file(path, "PH_NAM=READ\n");
  // A value that differs from the default, so that a failed read which resets the record would be
  // noticed as well as one that fills it.
  std::strcpy(nuv_config.PH_NAM, "KEEP");
  const nuv_config_record before = nuv_config;
  char message[kConfigMessageSize];
  {
    // Ends with the inner block, before the record and the log are looked at. The errno in the
    // message has to be the one from the failing call.
    platform::scoped_fault fault(platform::sys_op::open, c.fault_errno != 0 ? 1 : 0, c.fault_errno);
    EXPECT_EQ(std::string(ReadConfig(path.c_str(), 1, message, 1)),
              "\nERROR " + std::to_string(c.expected_errno) + ": " + c.verb + " config file: " + path + "\n");
  }
  EXPECT_EQ(DifferingFields(nuv_config, before), "");
  EXPECT_EQ(Log(), "");
}

// "Opening" and "Reading" tell the two stages apart: a folder can be opened and fails only when it
// is read.
INSTANTIATE_TEST_SUITE_P(Kinds, ConfigReadFailures,
                         testing::Values(FailureCase{"MissingFile", "missing.svc", false, 0, "Opening", ENOENT},
                                         FailureCase{"OpenRefused", "config.svc", false, EACCES, "Opening", EACCES},
                                         FailureCase{"Folder", "folder.svc", true, 0, "Reading", EISDIR}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ConfigTest, MessageCutToTheCallersBuffer) {
  // On the heap so that AddressSanitizer sees a write past it.
  auto message = std::make_unique<char[]>(kConfigMessageSize);
  // One name of 700 characters is longer than file systems commonly allow, so the read fails, and
  // the message that quotes it does not fit the buffer.
  const std::string path = dir_.file(std::string(700, 'p'));
  ReadConfig(path.c_str(), 0, message.get(), 0);
  // Exactly one byte is left for the NUL; the text is cut at its end and keeps the beginning, as
  // the next line checks.
  EXPECT_EQ(std::strlen(message.get()), kConfigMessageSize - 1);
  EXPECT_EQ(std::string(message.get()).rfind("\nERROR ", 0), 0u);
}

TEST_F(ConfigTest, WithoutBufferTheResultIsStillAText) {
  const std::string path = WriteFile("config.svc", "PH_NAM=A\n");
  // The buffer may be null. The result must then still point to a text, so a caller can test it
  // for emptiness without checking for null.
  const char* ok = ReadConfig(path.c_str(), 0, nullptr, 0);
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok, "");
  EXPECT_STREQ(ReadConfig(nullptr, 0, nullptr, 0), "\nERROR: No config file specified\n");
}

TEST_F(ConfigTest, FilesReadInTurnMerge) {
  ASSERT_EQ(Read("PH_NAM=FIRST\nPH_CTY=FIRST\n"), "");
  // A read does not start from the defaults: PH_NAM is not in the second file and keeps the value
  // of the first.
  ASSERT_EQ(Read("PH_CTY=SECOND\n"), "");
  ExpectFields("PH_NAM=FIRST\nPH_CTY=SECOND\n");
}

TEST_F(ConfigTest, ResetRestoresDefaults) {
  // Changes two texts, a flag and a number away from their defaults; with an unchanged record the
  // reset would have nothing to prove.
  ASSERT_EQ(Read("PH_NAM=X\nCLASS=E640\nPR_RR_SHD=NO\nSVC_ENABLE=EWS\n"), "");
  config_reset_defaults();
  EXPECT_EQ(DifferingFields(nuv_config, nuv_config_record{}), "");
  // The comparison above would also pass with different defaults, since both sides come from the
  // same definition; these lines pin some of the values themselves.
  ExpectFields("CLASS=FCM_LTRS\nPERMIT_TYPE=Permit Imprint\nSVC_ENABLE=8\nPR_RR_SHD=1\nSVC_HOST=localhost\n");
}

}  // namespace
