// presortgen pieces: the same files for the same seed, lists that the
// presort's reader takes whole with every level's ingredients, malformed
// records that end as rejects, and stage rows in the stage table's form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "common/limb.h"
#include "common/sha256.h"
#include "platform/fault.h"
#include "presort/core/presort_input.h"
#include "presort/core/presort_records.h"
#include "tests/support/test_support.h"
#include "tools/presortgen/pieces.h"
#include "tools/presortgen/presortgen.h"
#include "tools/presortgen/pieces_zips.h"

namespace {

// A run of this size asks build_zip_mix for 3000 * 0.45 / 300 = 4 dense ZIPs, about 337 pieces
// each. The limits in the tests below, such as at least 3 ZIPs with 150 pieces, are set for this
// count and for the default seed, so a change here means working them out again.
constexpr int kCount = 3000;
constexpr const char* kOrigin = "40003";  // Kentucky: the excerpt's state with most ZIPs

std::string zips_file() { return nuvtest::source_dir() + "/testdata/universe/places/us-zipcodes.csv"; }
std::string program() { return nuvtest::build_dir() + "/tools/presortgen/presortgen"; }

// Runs the built program as a child process, so the exit status and both output streams are tested
// as a user gets them. The extra words go after the required options. Tests that pass no seed all
// read the list of seed 11.
nuvtest::program_result run_pieces(const std::string& job, const std::vector<std::string>& extra = {},
                                 const std::string& seed = "11") {
  std::vector<std::string> argv = {program(), "pieces", "--zips", zips_file(), "--job", job,
                                   "--count", std::to_string(kCount), "--seed", seed, "--origin", kOrigin};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return nuvtest::run_program(argv);
}

// Keeps empty fields: n separators always give n + 1 fields, so "a,,b" gives three and an empty
// text gives one. The 42-column check of the stage rows depends on this, as a row may have empty
// columns.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> out(1);
  for (const char c : text) {
    if (c == at) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Copies the pieces out of a tree. The lambda captures nothing, so it can serve as a plain
// callback, and the vector reaches it through the user pointer. Callers only count and check
// pieces and don't depend on their order.
std::vector<PIECE> walk(const LIMB* tree) {
  std::vector<PIECE> out;
  const auto keep = [](void* item, void* user) {
    static_cast<std::vector<PIECE>*>(user)->push_back(*static_cast<PIECE*>(item));
  };
  walklimb(tree, keep, &out, 0);
  return out;
}

TEST(PresortgenPieces, OneSeedGivesTheSameFilesAndDigest) {
  nuvtest::temp_dir dir;
  const auto first = run_pieces(dir.file("a"), {"--stage", dir.file("a.tsv")});
  const auto again = run_pieces(dir.file("b"), {"--stage", dir.file("b.tsv")});
  const auto other = run_pieces(dir.file("c"), {}, "12");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(again.exit_code, 0) << again.err;
  ASSERT_EQ(other.exit_code, 0) << other.err;
  EXPECT_EQ(first.out, again.out);
  // Both runs print the same record count, so only the digest can make these outputs differ.
  EXPECT_NE(first.out, other.out);
  const std::string list = nuvtest::read_file(dir.file("a/a_list.csv"));
  EXPECT_EQ(list, nuvtest::read_file(dir.file("b/a_list.csv")));
  EXPECT_EQ(nuvtest::read_file(dir.file("a.tsv")), nuvtest::read_file(dir.file("b.tsv")));

  // The printed digest is the list's, and every line ends CR LF.
  uint8_t digest[kSha256DigestSize];
  // Opened in binary mode so that the digest covers the CR LF bytes as they are on disk.
  std::FILE* in = std::fopen(dir.file("a/a_list.csv").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(sha256_stream(in, digest));
  std::fclose(in);
  std::string hex;
  char b[3];
  for (const uint8_t d : digest) {
    std::snprintf(b, sizeof b, "%02x", d);
    hex += b;
  }
  EXPECT_EQ(first.out, "records=" + std::to_string(kCount) + " sha256=" + hex + "\n");
  size_t lines = 0;
  // Each pass finds the next LF and steps past it. The check that at is above 0 comes first
  // because the CR is looked up at at - 1.
  for (size_t at = 0; (at = list.find('\n', at)) != std::string::npos; ++at, ++lines) {
    ASSERT_GT(at, 0u);
    ASSERT_EQ(list[at - 1], '\r') << "line " << lines + 1;
  }
  // The header line is record 1 and is part of the count, so the list has kCount lines and not one
  // more.
  EXPECT_EQ(lines, size_t(kCount));
  // The whole file is compared, so a line end after ZIP would fail too.
  EXPECT_EQ(nuvtest::read_file(dir.file("a/input.hdr")),
            "OV_KEY,OV_COD,OV_OEL,OV_NM1,OV_NM2,OV_AD1,OV_AD2,OV_LST,OV_IMB,OV_SEQ_NO,OV_GRP_NO,OV_BND_NO,OV_BSQ_NO,"
            "NAME,COMPANY,ADDRESS,CITY,STATE,ZIP");
}

// Fixture: the presort's settings for carrier sort in the origin's county,
// the log in a temporary folder, and a read of a generated list.
class PresortgenRead : public testing::Test {
 protected:
  // The presort's settings and log are global, so they are reset before this fixture sets its own
  // values, and TearDown resets them again for the tests that follow.
  void SetUp() override {
    config_reset_defaults();
    NUVLogInit(dir_.file("ravov.log").c_str(), "", 0);
    nuv_config.CRIS_SORT = 1;
    // The origin's county, numbered as the generator numbers it.
    zip_mix mix;
    std::string error;
    const auto places = read_zip_places(nuvtest::read_file(zips_file()), error);
    ASSERT_TRUE(places) << error;
    ASSERT_TRUE(build_zip_mix(*places, kOrigin, kCount, &mix, &error)) << error;
    // County numbers come from the ZIP file alone, not from the seed or the count, so this mix
    // numbers the counties just as the child process does. county_ stays 0 when the origin is not
    // in the file, which the assertion below catches.
    for (const piece_zip& z : mix.all) {
      if (z.zip == kOrigin) county_ = z.county;
    }
    ASSERT_GT(county_, 0);
    // The county is set in three forms, as text with its state, as the state alone and as a
    // number. They must name the same county, since the in_county checks of the tests rest on
    // them.
    std::snprintf(nuv_config.COUNTY, sizeof nuv_config.COUNTY, "KY %d", county_);
    std::snprintf(nuv_config.COUNTY_STATE, sizeof nuv_config.COUNTY_STATE, "KY");
    nuv_config.COUNTY_NUMBER = county_;
  }
  void TearDown() override {
    NUVLogInit("", "", 0);
    config_reset_defaults();
  }

  // Generates into job and reads the list with every category selected.
  int64_t generate_and_read(const std::string& job, const std::vector<std::string>& extra = {}) {
    // An EXPECT is used because the ASSERT macros return without a value and can't stand in a
    // function that returns one. After a failed run the code goes on, and a list that can't be
    // opened gives -100, which the callers' check for a result of at least 0 turns into a stop.
    const auto run = run_pieces(job, extra);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen((job + "/a_list.csv").c_str(), "rb"), &std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> rejects(std::fopen((job + "/rejects.csv").c_str(), "wb"),
                                                            &std::fclose);
    if (in == nullptr || rejects == nullptr) return -100;
    return read_delimited(in.get(), 0xFF, rejects.get(), pieces_);
  }

  nuvtest::temp_dir dir_;
  // Filled by generate_and_read and then read by the test. GoogleTest builds a new fixture for
  // each test, so the counts never add up across tests.
  presort_pieces pieces_;
  int county_ = 0;
};

TEST_F(PresortgenRead, EveryRecordIsAPieceOrAReject) {
  ASSERT_GE(generate_and_read(dir_.file("job")), 0);
  EXPECT_EQ(pieces_.records, kCount);
  EXPECT_EQ(pieces_.automation_count + pieces_.nonautomation_count + pieces_.rejected, pieces_.records);
  EXPECT_TRUE(pieces_.non_auto);
  // Categories 1 to 3 make up 15 % of the mix, about 450 records, well above this limit of 150.
  EXPECT_GT(pieces_.nonautomation_count, kCount / 20);
  // Category 0 (the header line among them) is never presorted.
  EXPECT_GT(pieces_.rejected, kCount / 100);
  // Category 0 has a 3 % share, about 90 of 3000 records, which lies between the limits of 30 and
  // 300.
  EXPECT_LT(pieces_.rejected, kCount / 10);
  // Category 0 records are rejected without an integrity failure in the log, which tells them
  // apart from malformed ones.
  EXPECT_EQ(nuvtest::read_file(dir_.file("ravov.log")).find("Integrity Failure"), std::string::npos);
}

TEST_F(PresortgenRead, ListReachesEveryPresortLevel) {
  ASSERT_GE(generate_and_read(dir_.file("job")), 0);
  std::map<std::string, int> per_zip;
  std::map<std::string, int> per_route;  // ZIP and route
  std::set<std::string> prefixes;
  int in_county = 0;
  for (const PIECE& p : walk(pieces_.automation)) {
    ++per_zip[p.zip5];
    // The ZIP is part of the key because route codes such as C001 repeat from ZIP to ZIP.
    ++per_route[std::string(p.zip5) + p.route];
    prefixes.insert(std::string(p.zip5, 3));
    ASSERT_EQ(std::string(p.route).size(), 4u) << p.zip5;
    ASSERT_TRUE(p.elot_direction == 'A' || p.elot_direction == 'D') << p.zip5;
    ASSERT_GT(p.elot_sequence, 0) << p.zip5;
    ASSERT_NE(p.primary[0], '\0') << p.zip5;
    in_county += p.in_county;
  }
  int dense = 0, thin = 0, full_routes = 0;
  for (const auto& [zip, n] : per_zip) {
    // A dense ZIP gets about 337 pieces, and 82 % of the mix has a ZIP+4, which leaves some 276
    // automation pieces. The limit of 150 leaves room for chance.
    dense += n >= 150;  // carrier-route and 5-digit containers
    thin += n < 10;     // 3-digit, ADC and mixed containers
  }
  for (const auto& [route, n] : per_route) full_routes += n >= 10;
  EXPECT_GE(dense, 3);
  EXPECT_GE(thin, 100);
  EXPECT_GE(full_routes, 10);
  EXPECT_GE(prefixes.size(), 50u);
  EXPECT_GT(in_county, 0);
  int nonauto_in_county = 0;
  for (const PIECE& p : walk(pieces_.nonautomation)) nonauto_in_county += p.in_county;
  EXPECT_GT(nonauto_in_county, 0);
}

TEST_F(PresortgenRead, MalformedRecordsEndAsRejects) {
  ASSERT_GE(generate_and_read(dir_.file("job"), {"--malformed", "0.2"}), 0);
  EXPECT_EQ(pieces_.automation_count + pieces_.nonautomation_count + pieces_.rejected, kCount);
  // The limit is 330, above the 300 that a list without malformed records must stay under, so
  // ordinary category 0 rejects can't reach it. A share of 0.2 makes about 600 malformed records.
  EXPECT_GT(pieces_.rejected, kCount / 10 + kCount / 100);
  const std::string log = nuvtest::read_file(dir_.file("ravov.log"));
  EXPECT_NE(log.find("AUTO-PRESORT Integrity Failure"), std::string::npos);
  // Neither text contains the other, so both kinds of failure must have been logged.
  EXPECT_NE(log.find("*** PRESORT Integrity Failure"), std::string::npos);
}

// Stage columns: apk, l1-l4, f1-f31, msg, erc, typ, uk4, ano, dpv.
int f(int n) { return 4 + n; }
// apk is column 0 and l1 to l4 are 1 to 4, so f(1) is 5 and f(31) is 35. msg follows at 36 and erc
// at 37, and dpv ends the row at 41, which makes 42 columns.
constexpr int kErc = 37;

TEST(PresortgenStage, RowsHoldTheColumnsThePaveReads) {
  nuvtest::temp_dir dir;
  const auto run = run_pieces(dir.file("job"), {"--stage", dir.file("stage.tsv")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::istringstream rows(nuvtest::read_file(dir.file("stage.tsv")));
  std::string line;
  int n = 0, zip4_coded = 0;
  while (std::getline(rows, line)) {
    ++n;
    const std::vector<std::string> c = split(line, '\t');
    ASSERT_EQ(c.size(), 42u) << "row " << n;
    EXPECT_EQ(c[0], std::to_string(n));
    const std::string& erc = c[kErc];
    // Only rows with one of these two marks are held to the ZIP+4 columns below; other rows need
    // just the right width and key.
    if (erc != "***" && erc != "****") continue;
    ++zip4_coded;
    EXPECT_EQ(c[f(25)].size(), 5u) << line;
    EXPECT_EQ(c[f(26)].size(), 4u) << line;
    EXPECT_EQ(c[f(29)].size(), 2u) << line;
    EXPECT_EQ(c[f(27)].size(), 4u) << line;
    EXPECT_EQ(c[f(24)].size(), 2u) << line;
    EXPECT_FALSE(c[f(17)].empty()) << line;
    // f30: check digit, direction, 4-digit sequence, county from the seventh.
    const std::string& f30 = c[f(30)];
    // Seven characters are the least that give the county a digit; with fewer, stoi below would
    // throw on an empty text. For example, "7D004267" reads as check digit 7, direction D,
    // sequence 0042 and county 67.
    ASSERT_GE(f30.size(), 7u) << line;
    EXPECT_TRUE(f30[1] == 'A' || f30[1] == 'D') << line;
    EXPECT_EQ(f30.substr(2, 4).find_first_not_of("0123456789"), std::string::npos) << line;
    EXPECT_GT(std::stoi(f30.substr(6)), 0) << line;
  }
  EXPECT_EQ(n, kCount);
  EXPECT_GT(zip4_coded, kCount / 2);
}

struct bad_case {
  const char* name;
  std::vector<std::string> argv;  // after the program
  int exit_code;
};

// The near tier: the origin's state alone by default; a regional mix
// (near-each) goes on with the closest ZIPs of other states, at about that
// many pieces a ZIP, while the dense tier stays at home.
TEST(PresortgenMix, RegionalNearTierReachesBeyondTheState) {
  std::string error;
  const auto places = read_zip_places(nuvtest::read_file(zips_file()), error);
  ASSERT_TRUE(places) << error;
  const struct {
    const char* name;
    int64_t near_each;
    size_t near_zips;       // 0: whatever the state has left
    bool beyond_the_state;
  } cases[] = {
      {"state_only", 0, 0, false},
      {"regional_60", 60, 5000 / 4 / 60, true},
      {"regional_250", 250, 5000 / 4 / 250, true},
  };
  // For 5000 pieces the mix wants 2250 / 300 = 7 dense ZIPs, and 1250 / 60 = 20 or 1250 / 250 = 5
  // near ones. The last case therefore crosses the state line only while the file has fewer than
  // 12 Kentucky ZIPs, so adding some to the file can break it.
  for (const auto& c : cases) {
    zip_mix mix;
    ASSERT_TRUE(build_zip_mix(*places, kOrigin, 5000, &mix, &error, c.near_each)) << c.name << ": " << error;
    ASSERT_FALSE(mix.dense.empty()) << c.name;
    for (const piece_zip& z : mix.dense) EXPECT_EQ(z.state, "KY") << c.name;
    bool beyond = false;
    for (const piece_zip& z : mix.near) beyond = beyond || z.state != "KY";
    EXPECT_EQ(beyond, c.beyond_the_state) << c.name;
    if (c.near_zips > 0) {
      EXPECT_EQ(mix.near.size(), c.near_zips) << c.name;
    }
  }
}

TEST(PresortgenPieces, RefusesBadArguments) {
  nuvtest::temp_dir dir;
  const std::string job = dir.file("job");
  // Status 2 stands for options refused as given, 1 for a run that started and failed. An origin
  // of 4 digits gives 1, as it is build_zip_mix that checks its form.
  const bad_case cases[] = {
      {"no origin", {"pieces", "--zips", zips_file(), "--job", job, "--count", "5", "--seed", "1"}, 2},
      {"share above 1",
       {"pieces", "--zips", zips_file(), "--job", job, "--count", "5", "--seed", "1", "--origin", kOrigin,
        "--malformed", "1.5"},
       2},
      {"count not a number",
       {"pieces", "--zips", zips_file(), "--job", job, "--count", "-5", "--seed", "1", "--origin", kOrigin}, 2},
      {"origin of 4 digits",
       {"pieces", "--zips", zips_file(), "--job", job, "--count", "5", "--seed", "1", "--origin", "4000"}, 1},
      {"missing ZIP file",
       {"pieces", "--zips", dir.file("none.csv"), "--job", job, "--count", "5", "--seed", "1", "--origin", kOrigin},
       1},
      {"near-each of 0",
       {"pieces", "--zips", zips_file(), "--job", job, "--count", "5", "--seed", "1", "--origin", kOrigin,
        "--near-each", "0"},
       2},
      {"near-each not a number",
       {"pieces", "--zips", zips_file(), "--job", job, "--count", "5", "--seed", "1", "--origin", kOrigin,
        "--near-each", "x"},
       2},
      {"unknown command", {"tables2"}, 2},
  };
  for (const bad_case& c : cases) {
    std::vector<std::string> argv = {program()};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    const auto run = nuvtest::run_program(argv);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.err;
    // Standard output must stay empty on a refusal, so that a script reading the result line never
    // takes an error for one.
    EXPECT_TRUE(run.out.empty()) << c.name;
  }
}

// A run whose Nth open or write fails reports it and leaves no file; the
// first N that does not fire gives the whole output.
TEST(PresortgenPieces, AFailedRunLeavesNoFiles) {
  nuvtest::temp_dir dir;
  const std::string job = dir.file("job");
  std::string zips = zips_file(), stage = dir.file("stage.tsv");
  std::vector<std::string> words = {"pieces", "--zips", zips, "--job", job, "--count", "50", "--seed", "3",
                                    "--origin", kOrigin, "--stage", stage};
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which must not be changed or moved after this.
  for (std::string& w : words) argv.push_back(w.data());
  // The command is called in this process, not through run_pieces, so that the fault applies to
  // it. The open round ends with a complete output, so the first failing write run starts with
  // those files in place and must still leave none behind.
  for (const platform::sys_op op : {platform::sys_op::open, platform::sys_op::write}) {
    int nth = 1;
    for (; nth < 30; ++nth) {
      int status = 0;
      {
        // The inner block ends the fault before the file checks run.
        platform::scoped_fault fault(op, nth);
        status = presortgen_pieces(int(argv.size()), argv.data());
      }
      if (status == 0) break;
      EXPECT_EQ(status, 1) << nth;
      for (const std::string& file : {job + "/a_list.csv", job + "/input.hdr", stage}) {
        EXPECT_NE(access(file.c_str(), F_OK), 0) << file << " left after failure " << nth;
      }
    }
    // At least two failures must have been seen. If all 29 tries fail, the loop ends without a
    // good run and the file checks below fail.
    EXPECT_GT(nth, 2) << "too few failure points";
    EXPECT_EQ(access((job + "/a_list.csv").c_str(), F_OK), 0);
    EXPECT_EQ(access(stage.c_str(), F_OK), 0);
  }
}

}  // namespace
