// nuvdiag lines from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

struct Answer {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  std::string out;
};

class DiagLines : public testing::TestWithParam<Answer> {};

TEST_P(DiagLines, PrintsCodeAndLines) {
  const Answer& a = GetParam();
  const diag_run_result r = run_nuvdiag(a.args);
  EXPECT_EQ(r.exit_code, a.exit_code) << r.err;
  EXPECT_EQ(r.out, a.out);
  if (a.exit_code == 2) {
    EXPECT_NE(r.err, "");
  }
}

const Answer kAnswers[] = {
    {"Street",
     {"lines", "pno=123", "name=MAIN", "sfx=ST", "sno=4", "city=SPRINGFIELD", "state=IL", "zip=62701",
      "zip4=1234"},
     0,
     "0\t123 MAIN ST # 4\t\t\tSPRINGFIELD IL 62701-1234\n"},
    {"NoFieldsAtAll", {"lines"}, 0, "0\t\t\t\t  \n"},
    {"PrUrbanizationPmbOnDelivery",
     {"lines", "options=25", "pno=123", "name=CALLE 1", "urb=URB LAS FLORES", "pmb=5", "state=PR",
      "city=SAN JUAN", "zip=00901"},
     0,
     "0\t123 CALLE 1 PMB 5\tURB LAS FLORES\t\tSAN JUAN PR 00901\n"},
    {"PmbOwnLineBelowFirm",
     {"lines", "type=F", "firm=ACME INC", "pno=1", "name=ELM", "sfx=AVE", "pmb=7", "nlines=3", "state=IL"},
     0,
     "32768\t1 ELM AVE\tACME INC\tPMB 7\t IL \n"},
    {"Spacing", {"lines", "pno=9", "name=OAK", "post=W", "spacing=1"}, 0, "0\t9    OAK    W\t\t\t  \n"},
    {"UnknownKey", {"lines", "street=MAIN"}, 2, ""},
    {"NotKeyValue", {"lines", "MAIN"}, 2, ""},
    {"BadNumber", {"lines", "nlines=two"}, 2, ""},
};

INSTANTIATE_TEST_SUITE_P(Answers, DiagLines, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
