// nuvdiag lookup and nuvdiag browse against the test universe on the test
// database server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_universe.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// The AMS-II settings that point the program at the test universe.
class NuvdiagLookup : public testing::Test {
 protected:
  std::string host() const { return universe_.host_text(); }
  // The arguments with HOST:PORT put in after the subcommand.
  std::vector<std::string> with_host(std::vector<std::string> args) const {
    // Takes the arguments by value, so the shared tables keep their rows. {"lookup", "zip",
    // "14224"} becomes lookup, HOST:PORT, zip, 14224. The list must hold at least the subcommand,
    // or begin() + 1 would point past its end.
    args.insert(args.begin() + 1, host());
    return args;
  }
  diag_universe universe_;
};

// The rows leave out the server, which with_host adds. Finding nothing is an answer and exits with
// 0, as in StreetNotInTheZip and ZipNotFound. The negative code of the search by sound exits with
// 1 but is still printed, and wrong arguments exit with 2 and print nothing.
const diag_answer kLookups[] = {
    {"CityByName", {"lookup", "city", "NY", "NEW YORK"}, 0, "1\t1\nNEW YORK\t1\t1\n"},
    {"NonPostalCityByPattern", {"lookup", "city", "NY", "MANH%"}, 0, "1\t1\nMANHATTAN\t13\t\n"},
    {"CityBySoundNeedsTheEngine", {"lookup", "city", "NY", "BUFALO", "3"}, 1, "-5\t0\n"},
    {"ZipToCityAndState", {"lookup", "zip", "14224"}, 0, "1\tNY\t0\t7\t11\t3650\t6\t0\t0\t0\tWEST SENECA\tW SENECA\n"},
    {"ZipNotFound", {"lookup", "zip", "99999"}, 0, "0\t\t-1\t-1\t-1\t-1\t-1\t0\t0\t0\t\t\n"},
    {"StreetInAZip", {"lookup", "street", "10001", "5TH"}, 0, "1\t1\n5TH\t134\t2\t4\t1\t\t0\t\n"},
    {"StreetNotInTheZip", {"lookup", "street", "10001", "COURT"}, 0, "6\t0\n"},
    {"HighriseRows",
     {"lookup", "highrise", "10001", "1"},
     0,
     "6\n450\t350\t\t14\t0\n470\t350\t7\t14\t0\n483\t350\t3\t14\t0\n543\t350\t\t\t1\n"
     "561\t350\t\t\t1\n570\t350\t\t\t1\n"},
    {"Alias", {"lookup", "alias", "10001", "6TH", "AVE"}, 0, "1\nAVENUE OF THE AMERICAS\tA\t\t\t4\t\t\t\t4\n"},
    {"ZipMove", {"lookup", "zipmove", "11299", "COURT", "ST"}, 0, "1\n11201\tE\t400\t498\n"},
    {"FirmByNumber", {"lookup", "firm", "10001", "1", "", "60"}, 0, "0\t1\nHERALD SQUARE ANNEX\t\t\t60\n"},
    {"UnknownKind", {"lookup", "county", "NY"}, 2, ""},
    {"MissingArgument", {"lookup", "zip"}, 2, ""},
    {"StreetKeyNotANumber", {"lookup", "highrise", "10001", "one"}, 2, ""},
};

// Loops over the rows in one test instead of one test per row, so that a single universe serves
// them all. The trace names the row that failed.
TEST_F(NuvdiagLookup, PrintsTheCodesAndTheRows) {
  for (const diag_answer& a : kLookups) {
    SCOPED_TRACE(a.name);
    expect_diag_answer({a.name, with_host(a.args), a.exit_code, a.out});
  }
}

// Without a connection there is no code or row to print, so standard output stays empty and the
// explanation goes to standard error.
TEST_F(NuvdiagLookup, AFailedOpenPrintsTheLog) {
  const diag_run_result r = run_nuvdiag({"lookup", "127.0.0.1:1", "zip", "10001"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("the AMS-II data cannot be opened"), std::string::npos) << r.err;
  // The log must not give away the database password. The test server needs a password that is not
  // empty, because an empty string is found at position 0 and would fail this check.
  EXPECT_EQ(r.err.find(universe_.db.password), std::string::npos);
}

// Reads a recorded reply from refdata/testdata/browse in the source tree.
std::string golden(const std::string& name) {
  return nuvtest::read_file((std::filesystem::path(nuvtest::source_dir()) / "refdata" /
                             "testdata" / "browse" / (name + ".golden"))
                                .string());
}

struct BrowseCase {
  const char* name;
  std::vector<std::string> fields;  // the command and its fields
  const char* golden;
  int exit_code;
};
// The field counts differ by command, and empty strings hold the place of fields not given.
// NoMatch still exits with 0, while Failure exits with 1 and has its printed reply compared as
// well.
const BrowseCase kBrowse[] = {
    {"Streets", {"pstr", "0", "", "", "", "", "", "", "0", "0", "1", "4", "1", "-1"}, "pstr_zip", 0},
    {"Buildings", {"pbld", "0", "", "", "", "", "0", "0", "1", "4", "1"}, "pbld_zip", 0},
    {"Aliases", {"pals", "0", "1", "-1", "", "", "", "", ""}, "pals_city", 0},
    {"CityDetail", {"pctd", "BUFFALO", "C", "0", "6"}, "pctd_city_group", 0},
    {"Zips", {"pzp5", "", "0", "9", "-1", "-1"}, "pzp5_zip_key", 0},
    {"Routes", {"prhc", "", "0", "8", "-1"}, "prhc_zip", 0},
    {"Urbanizations", {"purb", "", "1", "1", "-1", "-1", "-1"}, "purb_city", 0},
    {"NoMatch", {"pals", "0", "1", "4", "10001", "", "GREAT WHITE", "", ""}, "pals_none", 0},
    {"Failure", {"pzpd", "0", "99"}, "pzpd_unknown", 1},
};

TEST_F(NuvdiagLookup, BrowsePrintsTheServersReply) {
  const std::string zip4 = nuvtest::build_dir() + "/testdb/universe/zip4";
  for (const BrowseCase& c : kBrowse) {
    SCOPED_TRACE(c.name);
    // The server and the --zip4 folder come before the command word; the case's own fields follow
    // it in the order of the table.
    std::vector<std::string> args = {"browse", host(), "--zip4", zip4};
    args.insert(args.end(), c.fields.begin(), c.fields.end());
    const diag_run_result r = run_nuvdiag(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // The whole reply must equal the recorded file, so changed universe data calls for new golden
    // files.
    EXPECT_EQ(r.out, golden(c.golden));
  }
}

// The code is padded with blanks to six characters and the data follows directly: "1" with five
// blanks, then PR, a tab and 1. An unknown ZIP gives the padded 0 alone. No newline ends either
// reply. These rows run without --zip4, and the refused ones include a command name that is not
// known.
const diag_answer kBrowseAnswers[] = {
    {"StateOfAZip", {"browse", "pz2s", "00926"}, 0, "1     PR\t1"},
    {"StateOfAnUnknownZip", {"browse", "pz2s", "99999"}, 0, "0     "},
    {"UnknownCommand", {"browse", "psql", "SELECT 1"}, 2, ""},
    {"TooFewFields", {"browse", "palt", "0", "4"}, 2, ""},
    {"NotANumber", {"browse", "palt", "0", "4", "x"}, 2, ""},
};

TEST_F(NuvdiagLookup, BrowseAnswers) {
  for (const diag_answer& a : kBrowseAnswers) {
    SCOPED_TRACE(a.name);
    expect_diag_answer({a.name, with_host(a.args), a.exit_code, a.out});
  }
}

}  // namespace
