// The generated universe of small scale that the fixture "small_universe"
// builds and loads (build/testdb/small-1, database nuv_small): its summary,
// its manifest, its tables, the open of every service, and every truth line
// checked out through the system's own readers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/daynum.h"
#include "common/state_table.h"
#include "refdata/amsii_schema.h"
#include "refdata/amsii_test_support.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/elot_files.h"
#include "tools/refgen/ews_writer.h"
#include "tools/refgen/refgen_test_support.h"
#include "tools/refgen/scale_universe.h"
#include "tools/refgen/truth_check.h"
#include "tools/refgen/zip4_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kDir = nuvtest::build_dir() + "/testdb/small-1";
constexpr const char* kDatabase = "nuv_small";
const std::string kPlaces = nuvtest::source_dir() + "/testdata/universe/places";
const std::string kGoldenManifest = nuvtest::source_dir() + "/testdata/universe/small-1.manifest";

using refgen_test::split;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(SmallUniverseBuild, SummaryCountsEveryRecordKind) {
  const std::vector<std::string> lines = lines_of(nuvtest::read_file(kDir + "/summary.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("scale=small seed=1 version=" + current_data_version() + " zips=", 0), 0u) << lines[0];
  std::map<std::string, long> all;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = split(line, ' ');
    if (f.size() == 3 && f[0] == "ALL") all[f[1]] = std::stol(f[2]);
  }
  for (const std::string& kind : kScaleRecordKinds) EXPECT_GT(all[kind], 0) << kind;
}

// Two builds of seed 1 in one data version, with one and with eight
// threads, give the checked-in manifest (NUV_UPDATE_GOLDEN=1 rewrites it).
TEST(SmallUniverseBuild, TheManifestIsTheSameForOneAndEightThreads) {
  nuvtest::temp_dir dir;
  std::array<nuvtest::program_result, 2> runs;
  std::vector<std::thread> threads;
  for (const int jobs : {1, 8}) {
    threads.emplace_back([&, jobs] {
      runs[jobs == 1 ? 0 : 1] = nuvtest::run_program(
          {nuvtest::build_dir() + "/tools/refgen/refgen", "--scale", "small", "--seed", "1", "--places", kPlaces,
           "--version", "0125", "--jobs", std::to_string(jobs), "--out", dir.file("jobs" + std::to_string(jobs))});
    });
  }
  for (std::thread& t : threads) t.join();
  for (const nuvtest::program_result& r : runs) ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string one = nuvtest::read_file(dir.file("jobs1/manifest.txt"));
  EXPECT_EQ(nuvtest::read_file(dir.file("jobs8/manifest.txt")), one);
  if (std::getenv("NUV_UPDATE_GOLDEN") != nullptr) nuvtest::write_file(kGoldenManifest, one);
  EXPECT_EQ(one, nuvtest::read_file(kGoldenManifest));
  // Every output is listed, the load files among them; timings.txt and the
  // manifest itself are not.
  for (const char* file : {"config.svc", "truth.tsv", "summary.txt", "USPS.EWS", "load/zp5_0.tsv", "dpv/hsa.z00"}) {
    EXPECT_NE(one.find(std::string(" ") + file + "\n"), std::string::npos) << file;
  }
  EXPECT_EQ(one.find("timings.txt"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.file("jobs1/timings.txt")));
}

TEST(SmallUniverseBuild, EveryTableHoldsTheLinesOfItsLoadFile) {
  std::string rows;
  ASSERT_EQ(amsii_test::admin_sql(std::string("SELECT table_name, table_rows FROM information_schema.tables "
                                              "WHERE table_schema='") + kDatabase + "'",
                                  &rows),
            "");
  std::map<std::string, long> held;
  for (const std::string& line : lines_of(rows)) {
    const std::vector<std::string> f = split(line, '\t');
    held[f[0]] = std::stol(f[1]);
  }
  int tables = 0;
  for (const auto& e : fs::directory_iterator(kDir + "/load")) {
    const std::string table = e.path().stem().string();
    long lines = 0;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);) ++lines;
    ASSERT_TRUE(held.count(table)) << table;
    EXPECT_EQ(held[table], lines) << table;
    ++tables;
  }
  int expected = 0;
  for (const amsii_table_def& t : amsii_tables()) expected += t.scope == table_scope::per_state ? STATE_COUNT : 1;
  EXPECT_EQ(tables, expected);
}

TEST(SmallUniverseBuild, NuvdiagOpensEveryServiceOverTheFullServiceArea) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  const nuvtest::scoped_env root("NUV_ROOT", kDir), user("NUV_AMS_USER", db.user),
      password("NUV_AMS_PASSWORD", db.password), database("NUV_AMS_DATABASE", kDatabase);
  const nuvtest::program_result r =
      nuvtest::run_program({nuvtest::nuvdiag_path(), "open", "--host", db.host + ":" + std::to_string(db.port),
                            kDir + "/config.svc"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\t')), "127") << r.out;  // every open flag
  EXPECT_EQ(r.err.find("Limited USPS Service Area"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

// A build whose load fails writes no manifest: here the database exists
// and refgen did not build it.
TEST(SmallUniverseBuild, AFailedLoadLeavesNoManifest) {
  const std::string name = amsii_test::unique_database_name();
  ASSERT_EQ(amsii_test::admin_sql("CREATE DATABASE " + name), "");
  nuvtest::temp_dir dir;
  const nuvtest::test_db db = nuvtest::test_db_settings();
  const nuvtest::scoped_env password("NUV_REFGEN_PASSWORD", db.password);
  const nuvtest::program_result r = nuvtest::run_program(
      {nuvtest::build_dir() + "/tools/refgen/refgen", "--scale", "small", "--seed", "3", "--places", kPlaces,
       "--out", dir.path(), "--database", name, "--host", db.host, "--port", std::to_string(db.port), "--user",
       db.user});
  amsii_test::admin_sql("DROP DATABASE " + name);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("refgen did not build it"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.file("manifest.txt")));
  EXPECT_TRUE(fs::exists(dir.file("load/zp5_0.tsv")));
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  static std::vector<char> p(1 << 16), q(1 << 16);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || std::memcmp(p.data(), q.data(), static_cast<std::size_t>(x.gcount())) != 0) {
      return false;
    }
  }
  return !x && !y;
}

// The fixture's build went state by state (scale_writer.h); the same
// universe built whole, as the bundled universe is, gives the same load
// files and ZIP+4 and eLOT files (whose keys, offsets and sections run
// across the states), byte for byte, and the same truth. (The DPV and RDI
// tables' builders are the writers' own, tested with them.)
TEST(SmallUniverseBuild, StateByStateWritesWhatTheWholeBuildWrites) {
  std::string error;
  const std::optional<std::vector<place_zip>> zips =
      read_zip_places(nuvtest::read_file(kPlaces + "/" + kZipPlacesFile), error);
  const std::optional<std::vector<place_alias>> aliases =
      read_city_aliases(nuvtest::read_file(kPlaces + "/" + kAliasPlacesFile), error);
  ASSERT_TRUE(zips && aliases) << error;
  std::vector<place_zip> located = *zips;
  place_unlocated_zips(located);
  const std::optional<scale_universe> s = generate_scale_universe(located, *aliases, scale_options{}, error);
  ASSERT_TRUE(s) << error;
  const std::string version = current_data_version();
  std::optional<amsii_rows> rows = build_amsii_rows(s->u, version, error);
  ASSERT_TRUE(rows) << error;
  universe_data_files files;
  ASSERT_TRUE(add_zip4_files(s->u, version, *rows, files.files, error) &&
              add_elot_files(s->u, version, files.files, error))
      << error;
  nuvtest::temp_dir whole;
  ASSERT_TRUE(write_data_files(files, whole.path(), error) &&
              write_ews_file(s->u, whole.file("USPS.EWS"), error) &&
              write_load_files(*rows, whole.file("load"), error))
      << error;
  int compared = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(whole.path())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), whole.path());
    EXPECT_TRUE(same_bytes(e.path(), kDir / rel)) << rel;
    ++compared;
  }
  EXPECT_GT(compared, 800);  // every table's load file, every ZIP+4 and eLOT file
  // The truth: the header, then the lines numbered across the states.
  std::string truth = std::string(kTruthColumns) + "\n";
  int64_t id = 0;
  for (std::size_t at = 0; at < s->truth.size();) {
    const std::size_t end = s->truth.find('\n', at) + 1;
    truth += std::to_string(++id) + "\t" + s->truth.substr(at, end - at);
    at = end;
  }
  EXPECT_EQ(nuvtest::read_file(kDir + "/truth.tsv"), truth);
}

// The truth, checked through the readers of the system.
class SmallUniverseTruth : public testing::Test {
 protected:
  truth_check_report check(const std::string& dir, int64_t limit = 0) {
    const amsii_test::amsii_env env(kDatabase);
    truth_check_report report;
    std::string error;
    EXPECT_TRUE(check_truth({dir, current_data_version(), amsii_test::server_target(kDatabase), limit}, &report, error))
        << error << "\n" << env.log();
    return report;
  }
};

TEST_F(SmallUniverseTruth, EveryLineChecksOut) {
  const truth_check_report r = check(kDir);
  EXPECT_GT(r.checked, 40000);
  EXPECT_EQ(r.failed, 0);
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
  for (const char* kind : {"point", "default", "nonpoint", "lacs"}) EXPECT_GT(r.per_kind.at(kind), 0) << kind;
  // S: units of a building's range that are no points.
  for (const char* dpv : {"Y", "S", "D", "N"}) EXPECT_GT(r.per_dpv.count(dpv) ? r.per_dpv.at(dpv) : 0, 0) << dpv;
}

// A truth line that the data do not bear out fails, and says why.
struct SpoiledCase {
  const char* name;
  const char* column;
  const char* value;
  const char* why;
};
const SpoiledCase kSpoiled[] = {
    {"OtherAddon", "addon", "0000", "the ZIP+4 file does not admit it"},
    {"OtherCity", "city", "NOWHERE", "the ZIP with its city not found"},
    {"OtherStreet", "street", "NO SUCH", "the street not found in its ZIP"},
    {"OtherDpv", "dpv", "N", "DPV gives"},
    {"OtherDpvS", "dpv", "S", "DPV gives"},  // a point whose secondary would not be confirmed
    {"OtherRdi", "rdi", "!", "RDI"},  // "!": R and B swapped
    {"OtherElot", "elot", "A9999", "eLOT"},
    {"OtherOldLine", "old_line", "RR 1 BOX 1", "LACSLink"},
};

class SpoiledTruth : public SmallUniverseTruth, public testing::WithParamInterface<SpoiledCase> {};

TEST_P(SpoiledTruth, FailsTheCheck) {
  const std::vector<std::string> lines = lines_of(nuvtest::read_file(kDir + "/truth.tsv"));
  const std::vector<std::string> header = split(lines[0], '\t');
  std::size_t column = 0;
  while (column < header.size() && header[column] != GetParam().column) ++column;
  std::string lacs;  // the first lacs street line: it has every column
  for (const std::string& line : lines) {
    if (line.find("\tlacs\tS\t") != std::string::npos) {
      lacs = line;
      break;
    }
  }
  ASSERT_FALSE(lacs.empty());
  std::vector<std::string> f = split(lacs, '\t');
  f[column] = std::string(GetParam().value) == "!" ? (f[column] == "R" ? "B" : "R") : GetParam().value;
  std::string spoiled;
  for (std::size_t i = 0; i < f.size(); ++i) spoiled += (i > 0 ? "\t" : "") + f[i];
  nuvtest::temp_dir dir;
  for (const char* folder : {"zip4", "dpv", "elot", "lacslink"}) {
    fs::create_directory_symlink(kDir + "/" + folder, dir.file(folder));
  }
  nuvtest::write_file(dir.file("truth.tsv"), lines[0] + "\n" + lacs + "\n" + spoiled + "\n");
  const truth_check_report r = check(dir.path());
  EXPECT_EQ(r.checked, 2);
  ASSERT_EQ(r.failed, 1);
  EXPECT_NE(r.failures[0].find(GetParam().why), std::string::npos) << r.failures[0];
}

INSTANTIATE_TEST_SUITE_P(Columns, SpoiledTruth, testing::ValuesIn(kSpoiled),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
