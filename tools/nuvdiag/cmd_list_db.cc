// nuvdiag list, certify, amsiiversion, code128 and i2of5: the list
// library's project database, import and export, certification against an
// address server, and barcode texts. The database password comes from
// NUV_DB_PASSWORD, never from an argument. Long runs print
// "progress DONE/TOTAL records" on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "lists/certify.h"
#include "lists/description_exports.h"
#include "lists/list_context.h"
#include "lists/list_export.h"
#include "lists/list_files.h"
#include "lists/list_import.h"
#include "lists/progress_bar.h"
#include "lists/project_db.h"
#include "lists/project_exports.h"
#include "lists/small_exports.h"
#include "tools/nuvdiag/command.h"

namespace {

// Drives the list library from the command line and reports each outcome as an "rc=" line, with
// exit status 0 or 1. The list commands and certify first set up the library's shared context; the
// list commands then open the project database, load the descriptions the run needs and start the
// import or export. Descriptions and connection live inside the library rather than in arguments,
// so the order of these calls matters. This buffer is registered as the library's message text,
// and the import and export commands print it after their rc.
char g_msg[4096];

// Must run before other list library calls. The message buffer is registered in the list context,
// so that comes after the reset.
void prepare_library() {
  NUVLogInit("/dev/null", nullptr, 0);
  lists_context_reset();
  set_nuv_buffer(lists().msg, sizeof g_msg, g_msg);
  set_progress_callback(
      [](int, long done, long total, void*) { std::fprintf(stderr, "progress %ld/%ld records\n", done, total); },
      nullptr);
  NUVCreateProgressBar(nullptr);
}

// getenv gives null for an unset variable, which std::string cannot be built from; unset therefore
// becomes an empty password. Callers use c_str() on the returned temporary, which lives until the
// end of the call it is passed to.
std::string password() {
  const char* p = std::getenv("NUV_DB_PASSWORD");
  return p != nullptr ? p : "";
}

// The options after the fixed arguments: flags and valued options.
struct list_options {
  // These defaults serve the imports; list_export sets first to 0 before it parses.
  int32_t first = 1, limit = 0, nth = 0;
  bool presort = false, coded = false, natural = false;
  std::string add, mode, where;
  // Tells an absent --add from one given with an empty value.
  bool have_add = false;
};

// Reads options from args[from] on; the caller has checked that the fixed arguments before it
// exist. One parser serves import, export and natural-import, and each of them reads the fields it
// uses. On false the error has already been reported here.
bool parse_options(const std::vector<std::string_view>& args, size_t from, list_options& o, const char* name) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string_view a = args[i];
    int value = 0;
    if (a == "--presort") {
      o.presort = true;
    } else if (a == "--coded") {
      o.coded = true;
    } else if (a == "--natural") {
      // The flags are tested before this check because they take no value. Past it args[i + 1]
      // exists, so the branches below can read it; an unknown word in last place is also reported
      // as lacking a value.
      o.natural = true;
    } else if (i + 1 >= args.size()) {
      diag_usage_error(name, "option without value: " + std::string(a));
      return false;
    } else if (a == "--add") {
      // The next argument is taken as it stands, even when it starts with "--".
      o.add = args[++i];
      o.have_add = true;
    } else if (a == "--mode") {
      o.mode = args[++i];
    } else if (a == "--where") {
      o.where = args[++i];
    } else if ((a == "--first" || a == "--limit" || a == "--last" || a == "--nth") &&
               diag_parse_int(args[i + 1], 0, 2147483647, value)) {
      // Skips the number that the condition above has already parsed. A number that fails to parse
      // falls through to "bad option" instead. --limit and --last set the same field, so the later
      // one wins.
      ++i;
      (a == "--first" ? o.first : a == "--nth" ? o.nth : o.limit) = value;
    } else {
      diag_usage_error(name, "bad option " + std::string(a));
      return false;
    }
  }
  return true;
}

// Connects to HOST:PORT as USER with database DB (args[1..3]).
bool open_database(const std::vector<std::string_view>& args) {
  std::string host, port;
  // A malformed HOST:PORT gives false just as a failed open does, so callers report both as
  // "connect failed".
  if (!diag_split_host_port(args[1], host, port)) return false;
  // The library takes C strings and a string_view need not end in a null, hence the copies.
  const std::string spec = host + ":" + port, user(args[2]), db(args[3]);
  return NUVPrjOpen(spec.c_str(), user.c_str(), password().c_str(), db.c_str()) == 0;
}

// "dir", "name" and "" of a path: the library joins them again.
void split_path(std::string_view path, std::string& dir, std::string& name) {
  // "/data/in/a.txt" gives "/data/in" and "a.txt"; a bare "a.txt" gives "." and "a.txt".
  const size_t slash = path.rfind('/');
  dir = slash == std::string_view::npos ? "." : std::string(path.substr(0, slash));
  name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Takes no options, so the count must be exactly four, the word "project" included.
int list_project(const std::vector<std::string_view>& args) {
  if (args.size() != 4) return diag_usage_error("list", "project expects HOST:PORT USER DB");
  std::string host, port;
  if (!diag_split_host_port(args[1], host, port)) return diag_usage_error("list", "expects HOST:PORT");
  const std::string spec = host + ":" + port, user(args[2]), db(args[3]);
  // Connects without naming a database, since DB is only created in the next step; the last step
  // then opens it by name. Each step runs only if the one before gave 0, so the rc printed is that
  // of the first failure.
  int rc = connect_project(spec.c_str(), user.c_str(), password().c_str(), nullptr);
  if (rc == 0) rc = NUVPrjCreate(nullptr, nullptr, nullptr, db.c_str());
  if (rc == 0) rc = NUVPrjOpen(spec.c_str(), user.c_str(), password().c_str(), db.c_str());
  std::printf("rc=%d\n", rc);
  return rc == 0 ? 0 : 1;
}

// args[0] is the word "import" and args[5] the file, so options start at index 6.
int list_import(const std::vector<std::string_view>& args) {
  list_options o;
  if (args.size() < 6 || !parse_options(args, 6, o, "list")) {
    return diag_usage_error("list", "import expects HOST:PORT USER DB DESC FILE [--add LIST] [--mode TEXT]");
  }
  if (!open_database(args)) {
    std::printf("rc=-1 list=0 connect failed\n");
    return 1;
  }
  const std::string desc(args[4]);
  // NUVImport gets no description argument, so the description has to be loaded before it is
  // called.
  if (NUVReadFileDescription(desc.c_str()) < 0) return diag_usage_error("list", "cannot read description " + desc);
  // Stays 0 unless --add names an existing list. NUVImport gets its address, and the value it
  // holds afterwards is printed.
  int32_t list = 0;
  int value = 0;
  if (o.have_add) {
    if (!diag_parse_int(o.add, 1, 2147483647, value)) return diag_usage_error("list", "bad --add LIST");
    list = value;
    // --add implies the "Add" word in the mode text: an empty mode becomes " Add", and a mode that
    // already contains "Add" is left alone. The search is case-sensitive.
    if (o.mode.find("Add") == std::string::npos) o.mode += " Add";
  }
  std::string dir, name;
  split_path(args[5], dir, name);
  // The list is named after the file, cut to 25 bytes; the file itself is still passed under its
  // full name.
  const int rc = NUVImport(&list, name.substr(0, 25).c_str(), nullptr, dir.c_str(), name.c_str(), "", o.mode.c_str(),
                           &o.first, &o.limit, &o.nth, nullptr, nullptr, nullptr);
  std::printf("rc=%d list=%d %s\n", rc, int(list), g_msg);
  return rc == 0 ? 0 : 1;
}

int list_export(const std::vector<std::string_view>& args) {
  list_options o;
  // Set before parsing so that --first can still override it.
  o.first = 0;
  if (args.size() < 7 || !parse_options(args, 7, o, "list")) {
    return diag_usage_error("list",
                            "export expects HOST:PORT USER DB LIST DESC FILE [--presort] [--coded] [--natural] "
                            "[--where TEXT]");
  }
  int value = 0;
  if (!diag_parse_int(args[4], 1, 2147483647, value)) return diag_usage_error("list", "bad LIST");
  if (!open_database(args)) {
    std::printf("rc=-1 connect failed\n");
    return 1;
  }
  int32_t list = value;
  // As the front end does: the stored list description, the file
  // description, then the availability marks.
  long rows = 0;
  // The list number has passed diag_parse_int, so the query text ends in a plain positive number.
  // FetchProject_CD reports the row count through rows.
  const std::string stored =
      FetchProject_CD("nuvdiag", ("SELECT impdef FROM lists WHERE apr=" + std::to_string(list)).c_str(), &rows, false);
  // Anything but exactly one row means there is no stored description to load for this number.
  if (rows != 1 || NUVLoadListDescription(stored.c_str()) < 0) return diag_usage_error("list", "no such list");
  const std::string desc(args[5]);
  if (NUVReadFileDescription(desc.c_str()) < 0) return diag_usage_error("list", "cannot read description " + desc);
  // The call needs somewhere to put its count; the export does not use it.
  int32_t count = 0;
  NUVAttributeAvailability(&count);
  std::string dir, name;
  split_path(args[6], dir, name);
  // NUVExport takes these flags by address as 32-bit integers, so the bools are widened into
  // locals first.
  int32_t presort = o.presort, coded = o.coded, natural = o.natural;
  const int rc = NUVExport(&list, &presort, &coded, &natural, o.where.c_str(), dir.c_str(), name.c_str(), "", &o.first,
                           &o.limit, &o.nth);
  std::printf("rc=%d %s\n", rc, g_msg);
  // Unlike the imports, a positive rc also counts as success here.
  return rc >= 0 ? 0 : 1;
}

// FILE comes before NAME here, and the list takes the name given instead of one cut from the file
// name. No file description is loaded, and of the options only --mode and the ranges are used.
int list_natural_import(const std::vector<std::string_view>& args) {
  list_options o;
  if (args.size() < 6 || !parse_options(args, 6, o, "list")) {
    return diag_usage_error("list", "natural-import expects HOST:PORT USER DB FILE NAME");
  }
  if (!open_database(args)) {
    std::printf("rc=-1 list=0 connect failed\n");
    return 1;
  }
  std::string dir, file;
  split_path(args[4], dir, file);
  const std::string name(args[5]);
  int32_t list = 0;
  const int rc =
      NUVImportNatural(&list, name.c_str(), dir.c_str(), file.c_str(), "", o.mode.c_str(), &o.first, &o.limit, &o.nth);
  std::printf("rc=%d list=%d %s\n", rc, int(list), g_msg);
  return rc == 0 ? 0 : 1;
}

// The table of "list" words.
struct list_word {
  std::string_view word;
  // Receives the whole argument list, its own word still at args[0], so the fixed arguments begin
  // at args[1].
  int (*run)(const std::vector<std::string_view>& args);
};
constexpr list_word kListWords[] = {
    {"project", &list_project},
    {"import", &list_import},
    {"export", &list_export},
    {"natural-import", &list_natural_import},
};

// Prepares the library once for whichever word follows. No argument at all, like an unknown word,
// falls through the loop to the usage error.
int run_list(const std::vector<std::string_view>& args) {
  prepare_library();
  for (const list_word& w : kListWords) {
    if (!args.empty() && args[0] == w.word) return w.run(args);
  }
  return diag_usage_error("list", "expects project, import, export or natural-import");
}

int run_certify(const std::vector<std::string_view>& args) {
  prepare_library();
  std::string host, port;
  if (args.size() != 4 || !diag_split_host_port(args[0], host, port)) {
    return diag_usage_error("certify", "expects HOST:PORT DESC IN OUT");
  }
  // CertifyList has no parameter for the server, so host and port are put in the global
  // configuration before it runs. Text longer than the field is cut.
  std::snprintf(nuv_config.SVC_HOST, sizeof nuv_config.SVC_HOST, "%s", host.c_str());
  std::snprintf(nuv_config.SVC_PORT, sizeof nuv_config.SVC_PORT, "%s", port.c_str());
  const std::string desc(args[1]), in(args[2]), out(args[3]);
  if (NUVReadFileDescription(desc.c_str()) < 0) return diag_usage_error("certify", "cannot read description " + desc);
  int32_t count = 0;
  // ImpOpen fills count, which CertifyList then takes. The tests run left to right and stop at the
  // first failure, so no output is opened when IN cannot be. Exceptions go to a file beside OUT:
  // "out.txt" gives "out.txt.ztx".
  if (ImpOpen(in.c_str(), 1, &count, nullptr) != 0 || AutoOpen(out.c_str()) != 0 ||
      ExceptionOpen((out + ".ztx").c_str()) != 0) {
    return diag_usage_error("certify", "cannot open the lists");
  }
  const int rc = CertifyList(count, 0);
  const bool closed = ImpClose() == 0 && AutoClose() == 0 && ExceptionClose() == 0;
  std::printf("rc=%d\n", rc);
  // A failed close does not show in the printed rc, only in the exit status.
  return rc == 0 && closed ? 0 : 1;
}

// Needs neither the list context nor the message buffer, so it sets up only the log.
int run_amsiiversion(const std::vector<std::string_view>& args) {
  NUVLogInit("/dev/null", nullptr, 0);
  std::string host, port;
  if (args.size() != 1 || !diag_split_host_port(args[0], host, port)) {
    return diag_usage_error("amsiiversion", "expects HOST:PORT");
  }
  // Starts empty so that the print below has a terminated text even if the call writes nothing.
  char version[8] = "";
  const int rc = AMSIIVersion(host.c_str(), port.c_str(), version);
  std::printf("rc=%d version=%s\n", rc, version);
  return rc == 0 ? 0 : 1;
}

// Prints font text as numbers, because its bytes need not be printable: rc 0 with "A1" gives "rc=0
// 65 49". The cast keeps bytes above 127 positive, 204 rather than -52 where char is signed. The
// text must end in a null, which is not printed.
void print_bytes(int rc, const char* text) {
  std::printf("rc=%d", rc);
  for (const char* p = text; *p != '\0'; ++p) std::printf(" %d", static_cast<unsigned char>(*p));
  std::printf("\n");
}

int run_code128(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("code128", "expects DIGITS");
  char out[kCode128TextSize];
  const int rc = AMSet128(std::string(args[0]).c_str(), out);
  print_bytes(rc, out);
  return rc == 0 ? 0 : 1;
}

int run_i2of5(const std::vector<std::string_view>& args) {
  int check = 0;
  // The count is tested first, so args[0] exists when it is parsed.
  if (args.size() != 2 || !diag_parse_int(args[0], 0, 94, check)) {
    return diag_usage_error("i2of5", "expects CHECK (0-94) NUMBER");
  }
  char out[16];
  // The library takes the check value by address as an int32_t, while the parser fills an int.
  int32_t check_value = check;
  const int rc = AMSet2of5(&check_value, std::string(args[1]).c_str(), out);
  print_bytes(rc, out);
  return rc == 0 ? 0 : 1;
}

}  // namespace

NUVDIAG_COMMAND("list",
                "project HOST:PORT USER DB | import HOST:PORT USER DB DESC FILE [--add LIST] [--mode TEXT] | "
                "export HOST:PORT USER DB LIST DESC FILE [--presort] [--coded] [--natural] [--where TEXT] | "
                "natural-import HOST:PORT USER DB FILE NAME; ranges --first N --limit N (--last N) --nth N",
                "project database, list import and export (password from NUV_DB_PASSWORD)", &run_list);
NUVDIAG_COMMAND("certify", "HOST:PORT DESC IN OUT", "certifies a list against an address server: rc=R", &run_certify);
NUVDIAG_COMMAND("amsiiversion", "HOST:PORT", "the AMS-II data version of an address server: rc=R version=MMYY",
                &run_amsiiversion);
NUVDIAG_COMMAND("code128", "DIGITS", "the Code 128 font text of a ZIP routing code, in decimal bytes", &run_code128);
NUVDIAG_COMMAND("i2of5", "CHECK NUMBER", "the interleaved 2 of 5 font text of a number, in decimal bytes", &run_i2of5);
