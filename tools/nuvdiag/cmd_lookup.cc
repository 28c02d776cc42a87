// nuvdiag lookup HOST:PORT KIND ARGS...: runs one reference-data lookup
// against the AMS-II database at HOST:PORT (account and database from the
// NUV_AMS_* settings, as nuvdiag amsii) and prints its result: a first line
// of result codes, TAB-separated, then the rows it gives, one a line, their
// fields TAB-separated.
//
// nuvdiag browse HOST:PORT [--zip4 DIR] CMD FIELDS...: runs one browse
// service with the fields of its server command and prints the reply as the
// server sends it: the status left-aligned in 6 characters, then the text
// (rows ending in CR LF). --zip4 names the folder of the ZIP+4 files that
// the range columns read.
//
// The log entries go to a temporary file; a failure prints them on standard
// error. Exit status: 0 done (also when nothing is found), 1 the lookup or
// the service failed, 2 bad arguments.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/state_table.h"
#include "refdata/alias_lookups.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_status.h"
#include "refdata/browse_services.h"
#include "refdata/city_by_name.h"
#include "refdata/finance_area.h"
#include "refdata/highrise_lookups.h"
#include "refdata/lookup_scope.h"
#include "refdata/name_search.h"
#include "refdata/zip4_block.h"
#include "refdata/zip_state_lookups.h"
#include "tools/nuvdiag/command.h"

namespace {

using args_t = std::vector<std::string>;

bool parse_number(const std::string& text, int* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// The AMS-II data of HOST:PORT open on this thread, with the log in a
// temporary file, for the life of the object.
class amsii_session {
 public:
  explicit amsii_session(const char* name)
      : log_path_((std::filesystem::temp_directory_path() /
                   ("nuvdiag-" + std::string(name) + "-" + std::to_string(getpid()) + ".log"))
                      .string()) {
    NUVLogInit(log_path_.c_str(), name, 0);
  }
  ~amsii_session() {
    (void)closezp4();
    (void)close_ams_db();
    std::remove(log_path_.c_str());
  }
  amsii_session(const amsii_session&) = delete;
  amsii_session& operator=(const amsii_session&) = delete;

  // Connects and loads the service area (and the ZIP+4 files of a folder).
  bool open(const std::string& host_port, const std::string& zip4_folder) {
    const size_t colon = host_port.rfind(':');
    int port = 0;
    if (colon == std::string::npos || !parse_number(host_port.substr(colon + 1), &port)) return fail("bad HOST:PORT");
    if (connect_ams_db(host_port.substr(0, colon).c_str(), port) != 0 || ConfigDB() != 0 ||
        LoadServiceArea("", 0, 0) != 0) {
      return fail("the AMS-II data cannot be opened");
    }
    if (!zip4_folder.empty() && openzp4(zip4_folder.c_str(), amsii_data_version(), true) != 0) {
      return fail("the ZIP+4 files cannot be opened");
    }
    return true;
  }
  // Prints what went wrong and the log on standard error; false.
  bool fail(const char* what) const {
    std::fprintf(stderr, "nuvdiag: %s\n", what);
    if (std::FILE* f = std::fopen(log_path_.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stderr);
      std::fclose(f);
    }
    return false;
  }

 private:
  std::string log_path_;
};

// The exit status of a failed lookup, after printing the log.
int failed(const amsii_session& s, const char* what) {
  s.fail(what);
  return 1;
}

// Prints a CR LF text as lines ending in LF.
void print_rows(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\r') std::fputc(*p, stdout);
  }
}

// Makes the search the one ZIP of a ZIP text, as the matching engine does:
// the finance area of the ZIP and the ZIP as the area. False when the ZIP
// is not found.
bool search_in_zip(const std::string& zip) {
  zip_city_state z;
  if (Zip2CtyState(zip.c_str(), &z) != 1) return false;
  if (SetFno(z.state_key, z.city_key, z.group, z.finance, "", nullptr) != 1) return false;
  lookup_scope_search_one_zip(thread_lookup_scope(), z.zip_key);
  return true;
}

const char* arg(const args_t& a, size_t i) { return i < a.size() ? a[i].c_str() : ""; }

// One kind of lookup: its name, its arguments and what runs it. run
// returns 0 done, 1 failed, 2 bad arguments.
struct lookup_kind {
  const char* name;
  size_t min_args;
  size_t max_args;
  const char* synopsis;
  int (*run)(const args_t& a, const amsii_session& s);
};

int city_lookup(const args_t& a, const amsii_session& s) {
  int state = -1;
  int last_token = 0;
  if (state_key_of(a[0].c_str(), &state) == 0 || (a.size() > 2 && !parse_number(a[2], &last_token))) return 2;
  int rows = 0, method = 0;
  const char* text = CityByName(last_token, a[1].c_str(), state, &rows, &method);
  std::printf("%d\t%d\n", method, rows);
  print_rows(text);
  return method < 0 ? failed(s, "CityByName() failed") : 0;
}

int zip_lookup(const args_t& a, const amsii_session& s) {
  zip_city_state z;
  const int found = Zip2CtyState(a[0].c_str(), &z);
  std::printf("%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", found, z.state_code, z.state_key, z.city_key,
              z.zip_key, z.finance, z.group, z.unique_zip, z.service_class_16, z.several_finance, z.city_name,
              z.abbreviation);
  return found < 0 ? failed(s, "Zip2CtyState() failed") : 0;
}

int street_lookup(const args_t& a, const amsii_session& s) {
  if (!search_in_zip(a[0])) return failed(s, "no such ZIP");
  int anchor = 0, rows = 0, method = 0;
  const char* text = StrByName(true, false, false, {}, 0, &anchor, a[1].c_str(), "", "", "", &rows, &method);
  std::printf("%d\t%d\n", method, rows);
  print_rows(text);
  return method < 0 ? failed(s, "StrByName() failed") : 0;
}

int highrise_lookup(const args_t& a, const amsii_session& s) {
  int street = 0;
  if (!parse_number(a[1], &street)) return 2;
  if (!search_in_zip(a[0])) return failed(s, "no such ZIP");
  int count = 0;
  const char* text = HgrOn(street, &count);
  std::printf("%d\n", count);
  print_rows(text);
  return count < 0 ? failed(s, "HgrOn() failed") : 0;
}

int alias_lookup(const args_t& a, const amsii_session& s) {
  if (!search_in_zip(a[0])) return failed(s, "no such ZIP");
  int count = 0;
  const char* text = IsAlias(arg(a, 3), a[1].c_str(), arg(a, 2), arg(a, 4), &count);
  std::printf("%d\n", count);
  print_rows(text);
  return count < 0 ? failed(s, "IsAlias() failed") : 0;
}

int zip_move_lookup(const args_t& a, const amsii_session& s) {
  // The old ZIP has no row of its own: its first candidate state is searched.
  char codes[ZIP_STATES_CODES_SIZE];
  uint8_t keys[STATE_COUNT];
  if (zip_states(a[0].c_str(), codes, keys) < 1) return failed(s, "no state serves the ZIP");
  thread_lookup_scope().state_key = keys[0];
  int count = 0;
  const char* text = IsPhyZipMove(a[0].c_str(), "", a[1].c_str(), arg(a, 2), "", nullptr, 0, &count);
  std::printf("%d\n", count);
  print_rows(text);
  return count < 0 ? failed(s, "IsPhyZipMove() failed") : 0;
}

int firm_lookup(const args_t& a, const amsii_session& s) {
  int street = 0;
  if (!parse_number(a[1], &street)) return 2;
  if (!search_in_zip(a[0])) return failed(s, "no such ZIP");
  int rows = 0, method = 0;
  const char* text = FirmByName(a[2].c_str(), arg(a, 4), street, arg(a, 3), -1, &rows, &method);
  std::printf("%d\t%d\n", method, rows);
  print_rows(text);
  return method < 0 ? failed(s, "FirmByName() failed") : 0;
}

const lookup_kind kLookups[] = {
    {"city", 2, 3, "city STATE NAME [LAST_TOKEN]", city_lookup},
    {"zip", 1, 1, "zip ZIP", zip_lookup},
    {"street", 2, 2, "street ZIP NAME", street_lookup},
    {"highrise", 2, 2, "highrise ZIP STREET_KEY", highrise_lookup},
    {"alias", 2, 5, "alias ZIP NAME [SUFFIX [PREDIR [POSTDIR]]]", alias_lookup},
    {"zipmove", 2, 3, "zipmove OLD_ZIP NAME [SUFFIX]", zip_move_lookup},
    {"firm", 3, 5, "firm ZIP STREET_KEY NAME [NUMBER_OR_WORD [SECONDARY]]", firm_lookup},
};

std::string lookup_usage() {
  std::string u = "usage: nuvdiag lookup HOST:PORT KIND ARGS..., KIND ARGS one of:";
  for (const lookup_kind& k : kLookups) u += std::string("\n  ") + k.synopsis;
  return u;
}

int run_lookup(const std::vector<std::string_view>& args) {
  if (args.size() < 2) return diag_usage_error("lookup", lookup_usage());
  for (const lookup_kind& k : kLookups) {
    if (args[1] != k.name) continue;
    const args_t a(args.begin() + 2, args.end());
    if (a.size() < k.min_args || a.size() > k.max_args) return diag_usage_error("lookup", k.synopsis);
    amsii_session s("lookup");
    if (!s.open(std::string(args[0]), "")) return 1;
    const int rc = k.run(a, s);
    if (rc == 2) return diag_usage_error("lookup", k.synopsis);
    return rc;
  }
  return diag_usage_error("lookup", lookup_usage());
}

// A browse command: its word, the kinds of its fields ('n' a decimal
// number, 't' a text, 'c' a text of which the first character counts) and
// the service it calls with them.
struct browse_command {
  const char* word;
  const char* fields;
  void (*call)(const args_t& t, const std::vector<int>& n, char* out, std::size_t cap, int* status, int* length);
};

const char* t_(const args_t& t, int i) { return t[static_cast<size_t>(i)].c_str(); }

const browse_command kBrowse[] = {
    {"pals", "nnnttttt",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pals_service(o, c, n[0], n[1], n[2], t_(t, 3), t_(t, 4), t_(t, 5), t_(t, 6), t_(t, 7), s, l);
     }},
    {"palt", "nnn",
     [](const args_t&, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       palt_service(o, c, n[0], n[1], n[2], s, l);
     }},
    {"pbld", "nttttnnnnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pbld_service(o, c, n[0] != 0, t_(t, 1), t_(t, 2), t_(t, 3), t_(t, 4), n[5] != 0, n[6], n[7], n[8], n[9], s, l);
     }},
    {"pctd", "tcnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pctd_service(o, c, t_(t, 0), t[1].empty() ? '\0' : t[1][0], n[2], n[3], s, l);
     }},
    {"pcty", "tnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pcty_service(o, c, t_(t, 0), n[1], n[2], s, l);
     }},
    {"prhc", "tnnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       prhc_service(o, c, t_(t, 0), n[1], n[2], n[3], s, l);
     }},
    {"pstr", "nttttttnnnnnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pstr_service(o, c, n[0] != 0, t_(t, 1), t_(t, 2), t_(t, 3), t_(t, 4), t_(t, 5), t_(t, 6), n[7] != 0, n[8], n[9],
                    n[10], n[11], n[12], s, l);
     }},
    {"purb", "tnnnnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       purb_service(o, c, t_(t, 0), n[1], n[2], n[3], n[4], n[5], s, l);
     }},
    {"pzp5", "tnnnn",
     [](const args_t& t, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pzp5_service(o, c, t_(t, 0), n[1], n[2], n[3], n[4], s, l);
     }},
    {"pzpd", "nn",
     [](const args_t&, const std::vector<int>& n, char* o, std::size_t c, int* s, int* l) {
       pzpd_service(o, c, n[0], n[1], s, l);
     }},
    {"pz2s", "t",
     [](const args_t& t, const std::vector<int>&, char* o, std::size_t c, int* s, int* l) {
       zip_state_answer a;
       *s = pz2s_service(t[0].substr(0, 5).c_str(), &a);
       *l = *s == 1 ? std::snprintf(o, c, "%s\t%d", a.state_code, a.city_key) : 0;
       if (*s != 1) o[0] = '\0';
     }},
};

// The reply area of the server after its status field.
constexpr std::size_t kReplyArea = 65529;

int run_browse(const std::vector<std::string_view>& args) {
  const char* usage = "usage: nuvdiag browse HOST:PORT [--zip4 DIR] CMD FIELDS...";
  if (args.size() < 2) return diag_usage_error("browse", usage);
  size_t next = 1;
  std::string zip4_folder;
  if (args[next] == "--zip4") {
    if (args.size() < next + 3) return diag_usage_error("browse", usage);
    zip4_folder = std::string(args[next + 1]);
    next += 2;
  }
  const browse_command* command = nullptr;
  for (const browse_command& c : kBrowse) {
    if (args[next] == c.word) command = &c;
  }
  if (command == nullptr) {
    return diag_usage_error("browse", "CMD is one of pals palt pbld pctd pcty prhc pstr purb pzp5 pzpd pz2s");
  }
  const args_t texts(args.begin() + static_cast<long>(next) + 1, args.end());
  const size_t count = std::strlen(command->fields);
  if (texts.size() != count) {
    return diag_usage_error(
        "browse", std::string(command->word) + " takes " + std::to_string(count) + " fields (" + command->fields + ")");
  }
  std::vector<int> numbers(count, 0);
  for (size_t i = 0; i < count; ++i) {
    if (command->fields[i] == 'n' && !parse_number(texts[i], &numbers[i])) {
      return diag_usage_error("browse", "field " + std::to_string(i + 1) + " is a number");
    }
  }
  amsii_session s("browse");
  if (!s.open(std::string(args[0]), zip4_folder)) return 1;
  static char out[kReplyArea];
  int status = 0, length = 0;
  command->call(texts, numbers, out, sizeof out, &status, &length);
  std::printf("%-6d", status);
  std::fwrite(out, 1, static_cast<size_t>(length), stdout);
  return status < 0 ? failed(s, "the service failed") : 0;
}

}  // namespace

NUVDIAG_COMMAND("lookup", "HOST:PORT KIND ARGS...",
                "one reference-data lookup (city, zip, street, highrise, alias, zipmove, firm): codes, then rows",
                run_lookup);
NUVDIAG_COMMAND("browse", "HOST:PORT [--zip4 DIR] CMD FIELDS...",
                "one browse service, printed as the server's reply (status field, then the text)", run_browse);
