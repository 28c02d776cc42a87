// nuvdiag tokens and parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// Checks the printed output of the tokens and parse commands for whole addresses, where "::" parts
// the delivery line from the last line. The cases come from diag_cases() and run as one
// parameterised test, which expects exit code 0 from each of them. Two separate tests cover the
// help line of parse and the refusal of a wrong number of arguments.
struct DiagCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
};

const std::vector<DiagCase>& diag_cases() {
  // In ParseWithPmb the street line ends at token 5 and the last line begins at 6, so PMB 234
  // takes no number and appears only in its own output line. HC12 is one token, 1-1, but still
  // prints as route HC and 12. In the route cases the number after R is 1 with a box and 0
  // without. An address with no delivery line prints its reason in angle brackets and has both
  // lines marked none, and this too is exit code 0.
  static const std::vector<DiagCase> cases = {
      {"TokensOfStreetAddress",
       {"tokens", "123 N Main Avenue Apt 4::Anytown NY 12345"},
       "1\t123\tF\t1\t1\t00\t00\t00\t00\t\t\t0\t\n"
       "2\tN\t-\t0\t-1\t22\t00\t00\t00\tN\t\t0\tW:NORTH\n"
       "3\tMAIN\t-\t0\t0\t00\t00\t00\t00\t\t\t1\t\n"
       "4\tAVENUE\t-\t0\t0\t01\t00\t80\t00\tAVE\t\t1\tS:AVE\n"
       "5\tAPT\t-\t0\t0\t44\t00\t00\t00\tAPT\t\t0\tW:APARTMENT\n"
       "6\t4\tL\t1\t1\t00\t00\t00\t00\t\t\t1\tC:4TH\n"
       "7\tANYTOWN\tF\t0\t0\t00\t00\t00\t00\t\t\t1\t\n"
       "8\tNY\t-\t0\t0\t00\t00\t00\t00\t\t\t0\t\n"
       "9\t12345\tL\t1\t0\t00\t00\t00\t00\t\t\t0\t\n"},
      {"TokensOfPoBox",
       {"tokens", "PO BOX 12 1/2::ANYTOWN NY 12345"},
       "1\tPO\tF\t0\t0\t00\t22\t00\t00\t\t\t0\t\n"
       "2\tBOX\t-\t0\t0\t00\t22\t00\t00\t\t\t0\t\n"
       "3\t12\t-\t1\t1\t00\t22\t00\t00\t\t\t0\t\n"
       "4\t1/2\tL\t4\t4\t00\t22\t00\t00\t\t\t0\t\n"
       "5\tANYTOWN\tF\t0\t0\t00\t00\t00\t00\t\t\t1\t\n"
       "6\tNY\t-\t0\t0\t00\t00\t00\t00\t\t\t0\t\n"
       "7\t12345\tL\t1\t0\t00\t00\t00\t00\t\t\t0\t\n"},
      {"ParseOfStreetAddress",
       {"parse", "123 N Main Avenue Apt 4::Anytown NY 12345"},
       "type\tS\t1\t00\t\n"
       "line\t1\tstreet\t1-6\n"
       "line\t2\tlast-line\t7-9\n"
       "street\t1\t123\tN\tMAIN\tAVE\t\n"
       "unit\t1\tAPT\t4\t\t\n"
       "alternate\t2\t123\tN\tMAIN AVENUE\t\t\n"},
      {"ParseWithPmb",
       {"parse", "10 MAIN ST STE 11 PMB 234::ANYTOWN NY 12345"},
       "type\tS\t1\t00\t\n"
       "line\t1\tstreet\t1-5\n"
       "line\t2\tlast-line\t6-8\n"
       "street\t1\t10\t\tMAIN\tST\t\n"
       "unit\t1\tSTE\t11\t\t\n"
       "pmb\t234\n"},
      {"ParseOfRuralRoute",
       {"parse", "RR 2 BOX 15::ANYTOWN NY 12345"},
       "type\tR\t1\t00\t\n"
       "line\t1\tnone\t1-4\n"
       "line\t2\tlast-line\t5-7\n"
       "route\tRR\t2\n"
       "box\t15\n"},
      {"ParseOfRouteWithoutBox",
       {"parse", "RR 2::ANYTOWN NY 12345"},
       "type\tR\t0\t00\t\n"
       "line\t1\tnone\t1-2\n"
       "line\t2\tlast-line\t3-5\n"
       "route\tRR\t2\n"},
      {"ParseOfHighwayContract",
       {"parse", "HC 68 BOX 23A::ANYTOWN NY 12345"},
       "type\tR\t1\t00\t\n"
       "line\t1\tnone\t1-4\n"
       "line\t2\tlast-line\t5-7\n"
       "route\tHC\t68\n"
       "box\t23A\n"},
      {"ParseOfJoinedHighwayContract",
       {"parse", "HC12::ANYTOWN NY 12345"},
       "type\tR\t0\t00\t\n"
       "line\t1\tnone\t1-1\n"
       "line\t2\tlast-line\t2-4\n"
       "route\tHC\t12\n"},
      {"ParseStopsWithoutDeliveryLine",
       {"parse", "JOHN SMITH::ANYTOWN NY 12345"},
       "type\t \t0\t00\t<PHY_NO_PRIMARY>\n"
       "line\t1\tnone\t1-2\n"
       "line\t2\tnone\t3-5\n"},
  };
  return cases;
}

class NuvdiagMatch : public testing::TestWithParam<DiagCase> {};

// The exit code is a constant here, not a field of the case, so a refused command line needs a
// test of its own like the one at the end.
TEST_P(NuvdiagMatch, Prints) {
  const DiagCase& c = GetParam();
  const diag_run_result r = run_nuvdiag(c.args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagMatch, testing::ValuesIn(diag_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(NuvdiagMatchHelp, ParseNamesTheRouteAndBox) {
  const diag_run_result r = run_nuvdiag({"help"});
  ASSERT_EQ(r.exit_code, 0);
  // The newline and two blanks are the start of a command's row in the help, so the word parse
  // inside another command's summary is not taken for it.
  const std::size_t parse = r.out.find("\n  parse ");
  ASSERT_NE(parse, std::string::npos) << r.out;
  // Starting at parse + 1 skips the newline that was matched. The length is the position of the
  // next newline less that start, which leaves the row without its line end.
  const std::string line = r.out.substr(parse + 1, r.out.find('\n', parse + 1) - parse - 1);
  EXPECT_NE(line.find("route and box"), std::string::npos) << line;
}

TEST(NuvdiagMatchUsage, OneArgumentOnly) {
  // Both commands take exactly one argument, so none and two are tried, one on each command. The
  // refusal must leave standard output empty.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"tokens"}, std::vector<std::string>{"parse", "A", "B"}}) {
    const diag_run_result r = run_nuvdiag(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
