// nuvdiag imb: the bar letters, the steps line, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// The option is accepted before or after the codes. StepsSmallFcs codes the same number as
// BarsWithoutRouting, so their bars must agree, and it shows that binary and fcs keep their
// leading zeros (051). A code that is refused prints its error number on standard output and exits
// 1, without a steps line even under --steps; a wrong count of arguments or an unknown option
// exits 2.
const diag_answer kAnswers[] = {
    {"Bars",
     {"imb", "01234567094987654321", "01234"},
     0,
     "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT\n"},
    {"BarsWithoutRouting",
     {"imb", "01234567094987654321"},
     0,
     "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT\n"},
    {"Steps",
     {"imb", "--steps", "01234567094987654321", "01234567891"},
     0,
     "binary=016907B2A24ABC16A2E5C004B1 fcs=751 codewords=673,787,607,1022,861,19,816,1294,35,602 "
     "bars=AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA\n"},
    {"StepsSmallFcs",
     {"imb", "01234567094987654321", "--steps"},
     0,
     "binary=00000000001122103B5C2004B1 fcs=051 codewords=0,0,0,0,559,202,508,451,124,34 "
     "bars=ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT\n"},
    {"Routing6Digits", {"imb", "01234567094987654321", "012345"}, 1, "error -3\n"},
    {"Tracking19Digits", {"imb", "0123456709498765432"}, 1, "error -4\n"},
    {"TrackingSecondDigit5", {"imb", "--steps", "05234567094987654321"}, 1, "error -4\n"},
    {"NoArguments", {"imb"}, 2, ""},
    {"ThreeCodes", {"imb", "01234567094987654321", "01234", "5"}, 2, ""},
    {"UnknownOption", {"imb", "--bars", "01234567094987654321"}, 2, ""},
};

// No state is shared between rows: each one runs the program afresh.
class NuvdiagImb : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagImb, Answers) { expect_diag_answer(GetParam()); }

// ValuesIn copies the rows, and the lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(Cases, NuvdiagImb, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
