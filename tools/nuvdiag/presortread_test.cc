// nuvdiag presortread: the counts line and rejects.csv in the current
// folder, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

class NuvdiagPresortRead : public testing::Test {
 protected:
  void SetUp() override {
    nuvtest::write_file(dir_.file("config.svc"), "CRIS_SORT=YES\n");
    nuvtest::write_file(dir_.file("a_list.csv"),
                        "K0,0nz,,,,,,\r\n"
                        "K1,1ps,,,,1 MAIN ST,CITY ST 12345,12345\r\n"
                        "K2,\"7aa M=1 R=C001 E=A0001\",,,,1 MAIN ST,CITY ST 12345-6789,123456789\r\n"
                        "K3,\"7aa M=1 R=C0\",,,,1 MAIN ST,CITY ST 12345-6789,123456789\r\n"
                        "K4,4av,,,,1 MAIN ST,CITY ST 12345\r\n");
  }
  // Runs in the temporary folder, where rejects.csv is written.
  diag_run_result run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"env", "-C", dir_.path(), nuvtest::nuvdiag_path(), "presortread"};
    argv.insert(argv.end(), args.begin(), args.end());
    return nuvtest::run_program(argv);
  }
  nuvtest::temp_dir dir_;
};

TEST_F(NuvdiagPresortRead, CountsAndRejects) {
  const diag_run_result r = run({dir_.file("config.svc"), dir_.file("a_list.csv"), "511"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "records=5 automation=1 nonautomation=1 rejected=3\n");
  EXPECT_EQ(nuvtest::read_file(dir_.file("rejects.csv")),
            "K0,1,1,not selected\r\n"
            "K3,4,2,AUTO-PRESORT Integrity Failure\r\n"
            "K4,5,2,AUTO-PRESORT Integrity Failure\r\n");
}

struct refusal_case {
  const char* name;
  std::vector<std::string> args;  // "$" stands for the temporary folder
  int exit_code;
};

class NuvdiagPresortReadRefusal : public NuvdiagPresortRead, public testing::WithParamInterface<refusal_case> {};

TEST_P(NuvdiagPresortReadRefusal, Refuses) {
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(a[0] == '$' ? dir_.path() + a.substr(1) : a);
  const diag_run_result r = run(args);
  EXPECT_EQ(r.exit_code, GetParam().exit_code);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
}

const refusal_case kRefusals[] = {
    {"NoFilter", {"$/config.svc", "$/a_list.csv"}, 2},
    {"FilterNotANumber", {"$/config.svc", "$/a_list.csv", "all"}, 2},
    {"NoConfig", {"$/none.svc", "$/a_list.csv", "511"}, 1},
    {"NoList", {"$/config.svc", "$/none.csv", "511"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Args, NuvdiagPresortReadRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
