// nuvdiag dpv: the DPV result byte of a delivery point and its footnotes;
// nuvdiag rdi: R (residential) or B (business); nuvdiag suitelink: the
// suite of a firm.
//
// Each reads the data files from the folder of --dir; else from the folder
// that the configuration file (--config, else "C:\NUV\cfg\config.svc"
// under NUV_ROOT, when it exists) sets in DPV_PATH (dpv, rdi) or ZP4_PATH
// (suitelink); else from the server's default "C:\NUV\ams%v". --version
// names the data version (MMYY) that "%v" stands for. Log entries of the
// readers go to standard error.
//
//   dpv:       prints "BYTE\tFOOTNOTES\tVACANT\tNOSTAT" (dpv_footnotes with
//              the record type letter). Opens the section of the ZIP (or,
//              with --full, the full table "hsa.z00"); --type gives the
//              record type letter and flags (default S), --pmb the PMB bit,
//              --file-mode reads the tables from the files.
//   rdi:       without DP, the delivery point is taken as two blanks, so
//              only the ZIP+4 table can mark the point as a business.
//   suitelink: connects to the AMS-II database at --host HOST:PORT with the
//              account of the settings (NUV_AMS_*) and prints
//              "DESIGNATOR\tSECONDARY\tRESULT" (the slk_lookup result);
//              exit 1 when no suite is found.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/dpv_footnotes.h"
#include "common/log.h"
#include "common/paths.h"
#include "refdata/amsii_connect.h"
#include "refdata/dpv_interface.h"
#include "refdata/dpv_tables.h"
#include "refdata/rdi.h"
#include "refdata/slk.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/data_options.h"
#include "tools/nuvdiag/dpv_query.h"

namespace {

// A ZIP+4 of "12345-6789" or "123456789" as its 9 digits; empty when it is
// neither.
std::string zip4_digits(const std::string& text) {
  dpv_question q;
  return parse_dpv_question(text, "", "", &q).empty() ? q.zip4 : "";
}

int run_dpv(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {.file_mode = true, .dpv = true}, &o);
  if (!bad.empty()) return diag_usage_error("dpv", bad);
  if (o.rest.size() < 2 || o.rest.size() > 3) return diag_usage_error("dpv", "give ZIP+4 PRIMARY [SECONDARY]");
  dpv_question q;
  const std::string wrong = parse_dpv_question(o.rest[0], o.rest[1], o.rest.size() == 3 ? o.rest[2] : "", &q);
  if (!wrong.empty()) return diag_usage_error("dpv", wrong);
  q.type = o.type;
  q.pmb = o.pmb;
  NUVLogInit("/dev/stderr", "", 0);
  if (!open_dpv_for(o, {q})) return 1;  // logged
  std::printf("%s\n", dpv_answer(q).c_str());
  (void)dpv_tables_close();
  return 0;
}

int run_rdi(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {}, &o);
  if (!bad.empty()) return diag_usage_error("rdi", bad);
  if (o.rest.empty() || o.rest.size() > 2) return diag_usage_error("rdi", "give ZIP+4 [DP]");
  const std::string zip4 = zip4_digits(o.rest[0]);
  const std::string point = o.rest.size() == 2 ? o.rest[1] : "  ";
  if (zip4.empty() || point.size() != 2)
    return diag_usage_error("rdi", "ZIP+4 is 12345-6789 or 123456789, DP two digits");
  NUVLogInit("/dev/stderr", "", 0);
  std::string folder;
  if (!data_folder(o, &nuv_config_record::DPV_PATH, &folder)) return 1;
  if (rdi_open(folder.c_str(), o.version.c_str()) != 0) return 1;  // logged
  std::printf("%s\n", rdi_lookup(zip4.substr(0, 5).c_str(), zip4.substr(5).c_str(), point.c_str()) ? "R" : "B");
  rdi_close();
  return 0;
}

int run_suitelink(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {.host = true}, &o);
  if (!bad.empty()) return diag_usage_error("suitelink", bad);
  if (o.rest.size() != 3) return diag_usage_error("suitelink", "give ZIP+4 PRIMARY \"FIRM\"");
  const std::string zip4 = zip4_digits(o.rest[0]);
  const std::size_t colon = o.host.rfind(':');
  const int port = colon == std::string::npos ? 0 : std::atoi(o.host.c_str() + colon + 1);
  if (zip4.empty()) return diag_usage_error("suitelink", "ZIP+4 is 12345-6789 or 123456789");
  if (port < 1 || port > 65535) return diag_usage_error("suitelink", "--host HOST:PORT is required");
  NUVLogInit("/dev/stderr", "", 0);
  std::string folder;
  if (!data_folder(o, &nuv_config_record::ZP4_PATH, &folder)) return 1;
  if (connect_ams_db(o.host.substr(0, colon).c_str(), port) != 0) return 1;  // logged
  int status = 1;
  if (slk_open(folder.c_str(), o.version.c_str()) == 0) {
    slk_suite suite;
    const int r = slk_lookup(zip4, o.rest[1], o.rest[2], &suite);
    if (r > 0) {
      std::printf("%s\t%s\t%d\n", suite.designator, suite.secondary, r);
      status = 0;
    } else {
      std::fprintf(stderr, "nuvdiag suitelink: no suite found (%d)\n", r);
    }
  }
  slk_close();
  (void)close_ams_db();
  return status;
}

}  // namespace

NUVDIAG_COMMAND("dpv",
                "[--dir D|--config F] --version MMYY [--type T] [--pmb] [--file-mode] [--full] ZIP+4 PRIMARY "
                "[SECONDARY]",
                "DPV result byte of a delivery point, its footnotes, vacant and no-stat letters", &run_dpv);
NUVDIAG_COMMAND("rdi", "[--dir D|--config F] --version MMYY ZIP+4 [DP]",
                "residential delivery indicator: R residential, B business", &run_rdi);
NUVDIAG_COMMAND("suitelink", "[--dir D|--config F] --version MMYY --host HOST:PORT ZIP+4 PRIMARY \"FIRM\"",
                "SuiteLink suite of a firm (designator, secondary, result)", &run_suitelink);
