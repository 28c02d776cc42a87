// nuvdiag open against the test universe: its database on the test
// database server and its data files, which the fixture "testdb" writes
// into build/testdb/universe.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/daynum.h"
#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_universe.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// The universe's data folders (tools/refgen/data_files.h).
const std::string kUniverseData = nuvtest::build_dir() + "/testdb/universe";

// The bytes of the files in a folder whose names begin with `prefix`.
int64_t bytes_of(const std::string& folder, const std::string& prefix) {
  int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) n += static_cast<int64_t>(e.file_size());
  }
  return n;
}

// One printed line split at its TABs; "name=value" fields also by name.
struct open_line {
  std::vector<std::string> fields;
  std::map<std::string, int64_t> counts;
};

open_line parse(const std::string& out) {
  open_line l;
  std::istringstream in(out.substr(0, out.find('\n')));
  std::string field;
  while (std::getline(in, field, '\t')) {
    l.fields.push_back(field);
    if (const std::size_t eq = field.find('='); eq != std::string::npos) {
      l.counts[field.substr(0, eq)] = std::stoll(field.substr(eq + 1));
    }
  }
  return l;
}

class NuvdiagOpen : public testing::Test {
 protected:
  // The data folders under a short path (configured paths hold at most 64
  // characters): links to the universe's, or copies a test may change.
  void SetUp() override {
    for (const char* f : {"zip4", "elot", "dpv", "lacslink"}) {
      std::filesystem::create_directory_symlink(kUniverseData + "/" + f, universe_.root.file(f));
    }
  }
  // A configuration with the data paths and the settings given.
  std::string config(const std::string& settings) const {
    const std::string path = universe_.root.file("config.svc");
    nuvtest::write_file(path, "ZP4_PATH=" + universe_.root.file("zip4") + "\nLAX_PATH=" + universe_.root.file("lacslink") +
                                  "\nLOT_PATH=" + universe_.root.file("elot") + "\nDPV_PATH=" + universe_.root.file("dpv") + "\n" +
                                  settings);
    return path;
  }
  diag_run_result run(const std::string& settings) {
    return run_nuvdiag({"open", "--host", universe_.host_text(), config(settings)});
  }

  diag_universe universe_;
};

TEST_F(NuvdiagOpen, OpensEveryServiceInMemoryAndPrintsTheCacheReport) {
  const diag_run_result r = run("SVC_ENABLE=120\nZ4_DPV_CACHE=7\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const open_line l = parse(r.out);
  ASSERT_EQ(l.fields.size(), 15u) << r.out;
  EXPECT_EQ(l.fields[0], "127");  // every open flag
  EXPECT_EQ(l.fields[1], current_data_version());
  const std::string zip4 = kUniverseData + "/zip4";
  const std::string dpv = kUniverseData + "/dpv";
  EXPECT_EQ(l.counts.at("zp4"),
            bytes_of(zip4, "NY") + bytes_of(zip4, "PR") + bytes_of(zip4, "AE") + bytes_of(zip4, "TX"));
  EXPECT_EQ(l.counts.at("dpv"), bytes_of(dpv, "hsa.") + bytes_of(dpv, "dph."));
  EXPECT_EQ(l.counts.at("lcd"), 6);
  EXPECT_EQ(l.counts.at("lot"), bytes_of(kUniverseData + "/elot", "ML"));
  EXPECT_GT(l.counts.at("lax"), bytes_of(kUniverseData + "/lacslink/lacs", "llk.hs"));
  EXPECT_EQ(l.counts.at("slk"), bytes_of(zip4, "slk.asc"));
  EXPECT_EQ(l.counts.at("rdi"), (int64_t{32} + 16) << 20);
  int64_t sum = 0;
  for (const char* name : {"zp4", "dpv", "lcd", "lot", "lax", "slk", "rdi"}) sum += l.counts.at(name);
  EXPECT_EQ(l.counts.at("tot"), sum);
  EXPECT_EQ(l.counts.at("ams_limit"), int64_t{256} << 20);  // the default AMS_CACHE_MB
  // The log: the configuration echoed, the open and the close.
  EXPECT_NE(r.err.find("SVC_ENABLE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("*** AMS-II Closed ***"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(universe_.db.password), std::string::npos);
}

TEST_F(NuvdiagOpen, TheDefaultSettingsOpenDpvAndSuiteLinkFromTheFiles) {
  const diag_run_result r = run("");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const open_line l = parse(r.out);
  ASSERT_EQ(l.fields.size(), 15u) << r.out;
  EXPECT_EQ(l.fields[0], "43");  // AMS-II, DPV, ZIP+4, SuiteLink: SVC_ENABLE 8
  EXPECT_EQ(l.counts.at("zp4"), 0);
  EXPECT_EQ(l.counts.at("dpv"), 0);
  EXPECT_EQ(l.counts.at("lcd"), 6);
  EXPECT_EQ(l.counts.at("lot") + l.counts.at("lax") + l.counts.at("rdi"), 0);
}

TEST_F(NuvdiagOpen, ALookupCacheOfNoMegabytesIsOff) {
  const diag_run_result r = run("AMS_CACHE_MB=0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const open_line l = parse(r.out);
  ASSERT_EQ(l.fields.size(), 15u) << r.out;
  for (const char* name : {"ams", "ams_limit", "ams_entries", "ams_hits", "ams_misses"}) {
    EXPECT_EQ(l.counts.at(name), 0) << name;
  }
}

TEST_F(NuvdiagOpen, MissingSuiteLinkDataFailTheOpen) {
  std::filesystem::remove(universe_.root.file("zip4"));
  std::filesystem::create_directory(universe_.root.file("zip4"));
  for (const auto& e : std::filesystem::directory_iterator(kUniverseData + "/zip4")) {
    if (e.path().filename() != "slk.asc")
      std::filesystem::create_symlink(e.path(), std::filesystem::path(universe_.root.file("zip4")) / e.path().filename());
  }
  const diag_run_result r = run("");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("ERROR: SuiteLINK fatal slk_open()"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("OpenRestrictedSvcs() failure rc=-6"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nuvdiag open: ZtOpen() failure rc=-3"), std::string::npos) << r.err;
}

TEST_F(NuvdiagOpen, AConfigurationThatCannotBeReadFails) {
  const diag_run_result r = run_nuvdiag({"open", universe_.root.file("none.svc")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Opening config file"), std::string::npos) << r.err;
}

TEST(NuvdiagOpenArguments, WantOneConfiguration) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"open"}, {"open", "a", "b"}, {"open", "--host"}, {"open", "--port", "1", "a"}}) {
    SCOPED_TRACE(args.size());
    const diag_run_result r = run_nuvdiag(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err, "");
  }
}

}  // namespace
