// nuvdiag checkdigit, dpc, casslog and dpvfoot: delivery point codes, the
// CASS log report and the DPV footnotes, one line each.
#include <cstdio>
#include <string>
#include <vector>

#include "common/cass_log_report.h"
#include "common/delivery_point.h"
#include "common/dpv_footnotes.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_escape.h"

namespace {

// nuvdiag checkdigit DIGITS: DIGITS is a ZIP (5 digits), a ZIP+4 (9) or a
// ZIP+4 and delivery point (11); prints the check digit.
int run_checkdigit(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("checkdigit", "expects one DIGITS argument");
  const std::string_view digits = args[0];
  const int check = dpc_check_digit(digits);
  if (check < 0 || (digits.size() != 5 && digits.size() != 9 && digits.size() != 11)) {
    return diag_usage_error("checkdigit", "DIGITS must be 5, 9 or 11 digits");
  }
  std::printf("%d\n", check);
  return 0;
}

// nuvdiag dpc PRIMARY [SECONDARY]: the delivery point digits of the primary
// number; with a secondary number also its digits and the rule that gave
// them: "PNO" or "PNO<TAB>SNO<TAB>RULE".
int run_dpc(const std::vector<std::string_view>& args) {
  if (args.empty() || args.size() > 2) return diag_usage_error("dpc", "expects PRIMARY [SECONDARY]");
  char primary[3];
  fu_dpc4pno(primary, std::string(args[0]).c_str(), 0);
  if (args.size() == 1) {
    std::printf("%s\n", primary);
    return 0;
  }
  char secondary[3];
  int rule = 0;
  fu_dpc4sno(secondary, std::string(args[1]).c_str(), 0, &rule);
  std::printf("%s\t%s\t%d\n", primary, secondary, rule);
  return 0;
}

// nuvdiag casslog TEXT: the report AMSCASSLog gives, escaped to one line.
// Exit status 1 when the text is corrupt.
int run_casslog(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("casslog", "expects one TEXT argument");
  std::vector<char> report(kCassReportSize);
  const int result = AMSCASSLog(std::string(args[0]).c_str(), report.data());
  print_escaped(report.data());
  return result == 1 ? 0 : 1;
}

// nuvdiag dpvfoot BYTE TYPE [STATE [UNIQUE]]: the footnote text of a
// dpv_result byte for a record type letter, with the vacant and no-stat
// characters: "TEXT<TAB>VACANT<TAB>NOSTAT". With STATE (and UNIQUE, 0 or
// 1) the military and unique-ZIP reading applies.
int run_dpvfoot(const std::vector<std::string_view>& args) {
  if (args.size() < 2 || args.size() > 4)
    return diag_usage_error("dpvfoot", "expects BYTE TYPE [STATE [UNIQUE]]");
  int v = 0;
  if (!diag_parse_int(args[0], 0, 255, v)) return diag_usage_error("dpvfoot", "BYTE must be a number 0 to 255");
  if (args[1].size() != 1) return diag_usage_error("dpvfoot", "TYPE must be one character");
  int unique_zip = 0;
  if (args.size() == 4 && !diag_parse_int(args[3], 0, 1, unique_zip)) {
    return diag_usage_error("dpvfoot", "UNIQUE must be 0 or 1");
  }
  char text[kDpvFootnoteSize];
  char vacant = ' ', no_stat = ' ';
  if (args.size() == 2) {
    dpv_footnotes(text, sizeof text, static_cast<std::uint8_t>(v), args[1][0], &vacant, &no_stat);
  } else {
    dpv_footnotes_mil(text, sizeof text, &vacant, &no_stat, unique_zip, args[1][0],
                      std::string(args[2]).c_str(), static_cast<std::uint8_t>(v));
  }
  std::printf("%s\t%c\t%c\n", text, vacant, no_stat);
  return 0;
}

NUVDIAG_COMMAND("checkdigit", "DIGITS", "delivery point check digit of 5, 9 or 11 digits", run_checkdigit);
NUVDIAG_COMMAND("dpc", "PRIMARY [SECONDARY]", "delivery point digits: PNO [TAB SNO TAB RULE]", run_dpc);
NUVDIAG_COMMAND("casslog", "TEXT", "CASS log report (AMSCASSLog), escaped: \\n \\r \\t \\\\ \\xNN", run_casslog);
NUVDIAG_COMMAND("dpvfoot", "BYTE TYPE [STATE [UNIQUE]]", "DPV footnote text TAB vacant TAB no-stat",
                run_dpvfoot);

}  // namespace
