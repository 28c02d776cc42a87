// nuvdiag lines from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

using Answer = diag_answer;

class DiagLines : public testing::TestWithParam<Answer> {};

TEST_P(DiagLines, PrintsCodeAndLines) {
  expect_diag_answer(GetParam());
}

// The output is the code and four tab-separated parts, the last being city, state and ZIP. Their
// blanks stay when the fields are empty, so no fields at all end in two blanks and a state alone
// gives " IL ". A nonzero code such as 32768 is still exit code 0; only a bad key, a missing
// equals sign or a bad number gives 2. With spacing=1 four blanks part the street words instead of
// one.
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
