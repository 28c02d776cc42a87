// nuvdiag match against the test universe: the report of an address, its
// candidate lines, and the refusals of bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"
#include "tools/nuvdiag/diag_universe.h"

namespace {

// The universe's data folders (tools/refgen/data_files.h).
const std::string kUniverseData = nuvtest::build_dir() + "/testdb/universe";

// A final newline adds no empty line, and empty output gives an empty list.
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class NuvdiagMatchResult : public testing::Test {
 protected:
  // The data folders through one link under the install root, named in the
  // "C:\NUV\..." form (a configured path holds at most 64 characters);
  // eLOT, RDI, SuiteLink and LACSLink opened besides them.
  void SetUp() override {
    std::filesystem::create_directory_symlink(kUniverseData, universe_.root.file("u"));
    config_ = universe_.root.file("config.svc");
    nuvtest::write_file(config_, "ZP4_PATH=C:\\NUV\\u\\zip4\nLOT_PATH=C:\\NUV\\u\\elot\nDPV_PATH=C:\\NUV\\u\\dpv\n"
                                 "LAX_PATH=C:\\NUV\\u\\lacslink\nSVC_ENABLE=120\n");
  }
  // Puts the server and configuration before the caller's arguments. The refusal rows below build
  // their own lists instead, since some of them test these very options.
  diag_run_result run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"match", "--host", universe_.host_text(), "--config", config_};
    all.insert(all.end(), args.begin(), args.end());
    return run_nuvdiag(all);
  }

  diag_universe universe_;
  std::string config_;
};

// An address of the universe (testdata/universe/README.md), its request
// mask and lines its report must hold.
struct ReportCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* mask;
  const char* address;
  std::vector<std::string> lines;
  // Rows without a name leave this empty, and the test then passes an empty --name, which the
  // command accepts.
  const char* name_line = "";
};

// Mask 48 fills the RDI and ELOT lines, 8 fills SUITELINK and 0 none of them, while DPV is
// reported even with 0. An entry such as "RDI=" expects the line to be there with no value. The
// rows for 350 W 34TH ST show what the name does: one firm is matched as type F with ZIP4 1250,
// while another gets suite 4510 and 1212 with mask 8, but only the building's 1201 with mask 0.
const ReportCase kReports[] = {
    {"StreetWithEveryService",
     "48",
     "50 W 34TH ST::NEW YORK NY 10001",
     {"OBSERVATION=29 MATCHED", "CHOSEN=1", "TYPE=S", "ZIP5=10001", "ZIP4=1001", "DPC=501", "CRT=C001",
      "DLINE=50 W 34TH ST", "LLINE=NEW YORK NY 10001-1001", "DPV=3 Y", "SUITELINK=", "RDI=B", "ELOT_SEQ=0001",
      "ELOT_ORDER=A", "DATA_ERROR=0"}},
    {"ServicesNotAsked",
     "0",
     "50 W 34TH ST::NEW YORK NY 10001",
     {"ZIP4=1001", "DPV=3 Y", "SUITELINK=", "RDI=", "ELOT_SEQ=", "ELOT_ORDER="}},
    {"SuiteLinkAsked", "8", "50 W 34TH ST::NEW YORK NY 10001", {"ZIP4=1001", "SUITELINK=N", "RDI="}},
    {"ResidentialCmraPoint", "48", "60 W 34TH ST::NEW YORK NY 10001", {"DPC=600", "DPV=7 Y", "RDI=R"}},
    {"NotADpvPoint", "48", "52 W 34TH ST::NEW YORK NY 10001", {"ZIP4=1001", "DPV=0 N", "DPV_FOOTNOTES=AAM3"}},
    {"FirmCountyAndLastLineClass",
     "48",
     "350 W 34TH ST::NEW YORK NY 10001",
     {"ZIP4=1260", "FIRM=SMITH ACCOUNTING INC", "PMB=", "COUNTY=61", "DPV_FOOTNOTES=AABB", "LASTLINE_CLASS=21"},
     "SMITH ACCOUNTING INC"},
    {"DescendingElotOfAPointRange",
     "48",
     "51 W 34TH ST::NEW YORK NY 10001",
     {"ZIP4=1101", "DPV=67 Y", "ELOT_SEQ=0003", "ELOT_ORDER=D"}},
    {"SecondaryNotConfirmed",
     "48",
     "50 W 34TH ST APT 5::NEW YORK NY 10001",
     {"ZIP4=1001", "DLINE=50 W 34TH ST APT 5", "DPV=2 S"}},
    {"MissingDirectional",
     "0",
     "50 34TH ST::NEW YORK NY 10001",
     {"ZIP4=1001", "DLINE=50 W 34TH ST", "FLAGS=6,47", "FLAG_NAMES=STREET|DIRECTIONAL MISSING", "PENALTIES=42:5"}},
    {"NothingChosen",
     "48",
     "999 NOWHERE RD::NEW YORK NY 10001",
     {"OBSERVATION=42 PNE", "LISTED=0", "TYPE=", "ZIP4=", "DLINE=", "DPV=", "RDI=", "ELOT_SEQ=", "FLAGS=",
      "PENALTIES="}},
    {"FirmMatchBonus",
     "0",
     "350 W 34TH ST::NEW YORK NY 10001",
     {"TYPE=F", "ZIP4=1250", "BONUSES=3:10,13:5"},
     "EMPIRE STATE REALTY"},
    {"SuiteLinkGivesTheFirmItsSuite",
     "8",
     "350 W 34TH ST::NEW YORK NY 10001",
     {"TYPE=H", "ZIP4=1212", "DLINE=350 W 34TH ST STE 4510", "SUITELINK=Y"},
     "ACME TRAVEL CO"},
    {"WithoutSuiteLinkTheBuildingDefault",
     "0",
     "350 W 34TH ST::NEW YORK NY 10001",
     {"TYPE=H", "ZIP4=1201", "DLINE=350 W 34TH ST", "SUITELINK="},
     "ACME TRAVEL CO"},
};

// Takes the parameter through WithParamInterface because the fixture is already a testing::Test;
// TestWithParam would bring in a second one.
class NuvdiagMatchReport : public NuvdiagMatchResult, public testing::WithParamInterface<ReportCase> {};

// Looks only for the lines a row lists. Their order and any further lines are left open, so a new
// line in the report breaks no row.
TEST_P(NuvdiagMatchReport, HoldsTheLines) {
  const ReportCase& c = GetParam();
  const diag_run_result r = run({"--mask", c.mask, "--name", c.name_line, c.address});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  for (const std::string& expected : c.lines) {
    // Compares whole lines, so "RDI=" is not satisfied by "RDI=R". The full report is printed on
    // failure, as the missing line alone says little.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Universe, NuvdiagMatchReport, testing::ValuesIn(kReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NuvdiagMatchResult, AllAddsALineForEachListedCandidate) {
  const diag_run_result r = run({"--all", "50 W 34TH ST::NEW YORK NY 10001"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  std::vector<std::vector<std::string>> candidates;
  for (const std::string& line : lines) {
    // The tab in the prefix belongs to the format: a candidate line is the word CANDIDATE followed
    // by tab-separated fields.
    if (!line.starts_with("CANDIDATE\t")) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    // Empty fields between tabs are kept and hold their position, but an empty one after a final
    // tab would not be added.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    candidates.push_back(fields);
  }
  // The count in the report must agree with the candidate lines printed, whatever that number is.
  ASSERT_NE(std::find(lines.begin(), lines.end(), "LISTED=" + std::to_string(candidates.size())), lines.end())
      << r.out;
  // Zero candidates would agree with LISTED=0 above, so this check is needed before candidates[0]
  // is read.
  ASSERT_FALSE(candidates.empty());
  const std::vector<std::string>& first = candidates[0];
  // Also guards the accesses below, which reach field 3 and start a range at field 4.
  ASSERT_EQ(first.size(), 8u) << r.out;
  EXPECT_EQ(first[1], "1");
  EXPECT_EQ(first[3].substr(0, 2), "S ");
  // Field 0 is the word CANDIDATE, so the ZIP code, 501, C001 and the delivery line are fields 4
  // to 7. Field 2 and the rest of field 3 are not checked.
  EXPECT_EQ(std::vector<std::string>(first.begin() + 4, first.end()),
            (std::vector<std::string>{"10001-1001", "501", "C001", "50 W 34TH ST"}));
}

// The counterpart of the test above: the same address without --all must not mention candidates
// anywhere.
TEST_F(NuvdiagMatchResult, WithoutAllNoCandidateLine) {
  const diag_run_result r = run({"50 W 34TH ST::NEW YORK NY 10001"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("CANDIDATE"), std::string::npos) << r.out;
}

// The mask must be a whole number from 0 to 255: -1, 256 and "4x" are all refused. An option that
// needs a value is refused as the last argument, and so are an empty host or configuration. These
// give 2; an unreachable server gives 1, because the arguments themselves were accepted.
const diag_answer kRefusals[] = {
    {"NoAddress", {"match", "--all"}, 2, ""},
    {"TwoAddresses", {"match", "A::B", "C::D"}, 2, ""},
    {"MaskWithoutValue", {"match", "A::B", "--mask"}, 2, ""},
    {"MaskNotANumber", {"match", "--mask", "4x", "A::B"}, 2, ""},
    {"MaskNegative", {"match", "--mask", "-1", "A::B"}, 2, ""},
    {"MaskAbove255", {"match", "--mask", "256", "A::B"}, 2, ""},
    {"EmptyHost", {"match", "--host", "", "A::B"}, 2, ""},
    {"EmptyConfig", {"match", "--config", "", "A::B"}, 2, ""},
    {"NameWithoutValue", {"match", "A::B", "--name"}, 2, ""},
    {"UnknownOption", {"match", "--fast", "A::B"}, 2, ""},
    {"UnreachableServer", {"match", "--host", "127.0.0.1:1", "A::B"}, 1, ""},
};

// Has no universe, since none of these rows gets as far as matching an address.
class NuvdiagMatchRefusal : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagMatchRefusal, Refuses) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Arguments, NuvdiagMatchRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
