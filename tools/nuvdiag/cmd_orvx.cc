// nuvdiag orvx open|load|fetch|mid: the product database of the
// list-processing library on the command line. Each subcommand opens the
// connection with orvxPrjOpen first; the password comes from the
// environment variable NUV_DB_PASSWORD (never from the command line).
//
//   orvx open HOST:PORT USER                       prints the open's text
//   orvx load HOST:PORT USER APR OID PATH NAME COLUMNS|auto
//                                                  prints "rc=R" (auto: the
//                                                  first record's field count)
//   orvx fetch HOST:PORT USER APR OID              prints "rc=R"
//   orvx mid HOST:PORT USER MID N APR CLASS        reserves N serials for a
//        mailing of today: "rc=R mail_id=M first=F last=L tracking=T"
//
// Load and fetch print "progress DONE/TOTAL records" lines as they go; the
// library's log entries go to standard error.
// Exit status: 0 when R is not negative, 1 when it is, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/log.h"
#include "listproduct/mailer_id.h"
#include "listproduct/product_db.h"
#include "listproduct/product_exports.h"
#include "listproduct/product_load.h"
#include "listproduct/progress_hook.h"
#include "listproduct/tracking_id.h"
#include "tools/nuvdiag/command.h"

namespace {

using args_t = std::vector<std::string_view>;

void print_progress(int64_t done, int64_t total) {
  std::printf("progress %lld/%lld records\n", static_cast<long long>(done), static_cast<long long>(total));
  std::fflush(stdout);
}

// Opens the connection with the first two arguments; the open's text.
std::string open_product(const args_t& args) {
  const char* password = std::getenv("NUV_DB_PASSWORD");
  return orvxPrjOpen(std::string(args[0]).c_str(), std::string(args[1]).c_str(),
                     password != nullptr ? password : "", nullptr);
}

int print_rc(int rc) {
  std::printf("rc=%d\n", rc);
  return rc < 0 ? 1 : 0;
}

int run_open(const args_t& args) {
  if (args.size() != 2) return diag_usage_error("orvx open", "expects HOST:PORT USER");
  const std::string text = open_product(args);
  std::printf("%s\n", text.c_str());
  return text == "OK" ? 0 : 1;
}

int run_load(const args_t& args) {
  int apr = 0, oid = 0, columns = 0;
  if (args.size() != 7 || !diag_parse_int(args[2], 0, INT32_MAX, apr) || !diag_parse_int(args[3], 0, INT32_MAX, oid) ||
      (args[6] != "auto" && !diag_parse_int(args[6], 1, 4096, columns))) {
    return diag_usage_error("orvx load", "expects HOST:PORT USER APR OID PATH NAME COLUMNS|auto");
  }
  const std::string path(args[4]);
  if (args[6] == "auto") {
    columns = first_record_columns(path);
    if (columns < 1) return diag_usage_error("orvx load", "no record in " + path);
  }
  const std::string text = open_product(args);
  if (text != "OK") {
    std::fprintf(stderr, "nuvdiag orvx load: %s\n", text.c_str());
    return 1;
  }
  set_list_progress_hook(print_progress);
  const int32_t zero = 0, a = apr, o = oid, c = columns;
  return print_rc(orvxLoadCsv(&a, &o, &zero, &zero, &zero, path.c_str(), std::string(args[5]).c_str(), "", "", &c));
}

int run_fetch(const args_t& args) {
  int apr = 0, oid = 0;
  if (args.size() != 4 || !diag_parse_int(args[2], 0, INT32_MAX, apr) || !diag_parse_int(args[3], 0, INT32_MAX, oid)) {
    return diag_usage_error("orvx fetch", "expects HOST:PORT USER APR OID");
  }
  const std::string text = open_product(args);
  if (text != "OK") {
    std::fprintf(stderr, "nuvdiag orvx fetch: %s\n", text.c_str());
    return 1;
  }
  set_list_progress_hook(print_progress);
  const int32_t a = apr, o = oid;
  return print_rc(orvxFetchCsv(&a, &o));
}

int run_mid(const args_t& args) {
  int required = 0, apr = 0;
  if (args.size() != 6 || !diag_parse_int(args[3], 0, INT32_MAX, required) ||
      !diag_parse_int(args[4], 0, INT32_MAX, apr)) {
    return diag_usage_error("orvx mid", "expects HOST:PORT USER MID N APR CLASS");
  }
  const std::string text = open_product(args);
  if (text != "OK") {
    std::fprintf(stderr, "nuvdiag orvx mid: %s\n", text.c_str());
    return 1;
  }
  const std::string mid(args[2]);
  int rc = orvxCreateMID(mid.c_str());
  long count = 0;
  const std::string today = rc == 0 ? fetch_rows("nuvdiag orvx mid", "SELECT CURDATE()", &count, false) : "";
  char tracking[kTrackingIdLength + 1] = "";
  if (rc == 0) {
    const int32_t a = apr, n = required, new_id = 0;
    rc = orvxInsertMID(mid.c_str(), "", "", today.substr(0, today.find('\r')).c_str(), &a,
                       std::string(args[5]).c_str(), &new_id, &n, "", tracking);
  }
  std::string mailing = "0\t0\t0";
  if (rc == 0) {
    const std::string row = fetch_rows("nuvdiag orvx mid",
                                       "SELECT mail_id, seq_start, seq_end FROM " + sql_identifier(mid) +
                                           " WHERE tracking_id=" + sql_string(tracking) +
                                           " ORDER BY mail_id DESC LIMIT 1",
                                       &count, false);
    if (count == 1) mailing = row.substr(0, row.find('\r'));
  }
  unsigned long mail_id = 0, first = 0, last = 0;
  std::sscanf(mailing.c_str(), "%lu\t%lu\t%lu", &mail_id, &first, &last);
  std::printf("rc=%d mail_id=%lu first=%lu last=%lu tracking=%s\n", rc, mail_id, first, last, tracking);
  return rc < 0 ? 1 : 0;
}

// The orvx subcommands, by their second word.
struct orvx_command {
  std::string_view word;
  int (*run)(const args_t& args);
};
constexpr orvx_command kOrvxCommands[] = {
    {"open", &run_open}, {"load", &run_load}, {"fetch", &run_fetch}, {"mid", &run_mid}};

int run_orvx(const args_t& args) {
  NUVLogInit("/dev/stderr", "", 0);  // failures on standard error; the output stays one line
  if (!args.empty()) {
    for (const orvx_command& c : kOrvxCommands) {
      if (c.word == args[0]) {
        const int status = c.run(args_t(args.begin() + 1, args.end()));
        close_product_db();
        return status;
      }
    }
  }
  return diag_usage_error("orvx", "expects open, load, fetch or mid");
}

}  // namespace

NUVDIAG_COMMAND("orvx", "open|load|fetch|mid HOST:PORT USER ...",
                "product database: open, load or fetch a list, reserve a Mailer ID range (password: NUV_DB_PASSWORD)",
                &run_orvx);
