// refgen: builds reference data from a universe description.
//
//   refgen --universe FILE --database NAME [--host HOST] [--port PORT]
//          [--user USER] [--version MMYY] [--account] [--ews FILE]
//          [--data DIR]
//
// Builds the AMS-II database NAME from the description in FILE on the
// MariaDB server at HOST:PORT (default 127.0.0.1:7501), as USER (default
// root) with the password in the environment variable NUV_REFGEN_PASSWORD.
// NAME has no default, since the database is replaced: one that exists is
// dropped only when refgen built it (amsii_writer.h), any other is refused
// before anything is written. The data version defaults to the current
// month.
// --account also sets up the AMS-II account of the settings (NUV_AMS_USER,
// NUV_AMS_PASSWORD) with the rights the address server needs. --ews writes
// the universe's early-warning file to FILE too. --data writes the data
// files (ZIP+4, eLOT, DPV, RDI, SuiteLink, LACSLink) into the folders under
// DIR that data_files.h lays out; the database's block offsets point into
// these files either way.
//
// Exit status: 0 built, 1 failed (the reason on standard error), 2 bad
// arguments or a database refgen did not build.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/daynum.h"
#include "refdata/amsii_settings.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/ews_writer.h"
#include "tools/refgen/universe.h"

namespace {

int usage(const char* message) {
  std::fprintf(stderr,
               "refgen: %s\nusage: refgen --universe FILE --database NAME [--host HOST] [--port PORT] "
               "[--user USER] [--version MMYY] [--account] [--ews FILE] [--data DIR]\n"
               "NAME is dropped and built anew; refgen drops only a database it built itself.\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string universe_path;
  std::string ews_path;
  std::string data_dir;
  std::string version = current_data_version();
  bool with_account = false;
  db_target target;
  target.user = "root";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--account") {
      with_account = true;
      continue;
    }
    if (i + 1 >= argc) return usage("an option lacks its value");
    const std::string value = argv[++i];
    if (arg == "--universe") {
      universe_path = value;
    } else if (arg == "--host") {
      target.host = value;
    } else if (arg == "--port") {
      const long port = std::strtol(value.c_str(), nullptr, 10);
      if (port < 1 || port > 65535) return usage("the port must be 1 to 65535");
      target.port = static_cast<unsigned>(port);
    } else if (arg == "--user") {
      target.user = value;
    } else if (arg == "--database") {
      target.database = value;
    } else if (arg == "--ews") {
      ews_path = value;
    } else if (arg == "--data") {
      data_dir = value;
    } else if (arg == "--version") {
      version = value;
    } else {
      return usage("unknown option");
    }
  }
  if (universe_path.empty()) return usage("no --universe");
  if (target.database.empty()) return usage("no --database: name the database to build");
  if (version_expiry_daynum(version.c_str()) < 0) return usage("the version must be MMYY with MM 01 to 12");
  if (!amsii_valid_identifier(target.database)) return usage("not a database name");
  if (const char* pw = std::getenv("NUV_REFGEN_PASSWORD")) target.password = pw;

  std::ifstream in(universe_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "refgen: cannot read %s\n", universe_path.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<universe> u = parse_universe(text.str(), error);
  if (!u) {
    std::fprintf(stderr, "refgen: %s: %s\n", universe_path.c_str(), error.c_str());
    return 1;
  }
  std::optional<amsii_rows> rows = build_amsii_rows(*u, version, error);
  const std::optional<universe_data_files> files = rows ? build_data_files(*u, version, *rows, error) : std::nullopt;
  if (!files) {
    std::fprintf(stderr, "refgen: %s: %s\n", universe_path.c_str(), error.c_str());
    return 1;
  }
  reader_account account;
  if (with_account) {
    const amsii_account settings = amsii_account_settings();
    account.user = settings.user;
    account.password = settings.password;
  }
  bool refused = false;
  if (!write_amsii(*rows, target, account, error, &refused)) {
    std::fprintf(stderr, "refgen: %s\n", error.c_str());
    return refused ? 2 : 1;
  }
  if (!ews_path.empty() && !write_ews_file(*u, ews_path, error)) {
    std::fprintf(stderr, "refgen: %s\n", error.c_str());
    return 1;
  }
  if (!data_dir.empty() && !write_data_files(*files, data_dir, error)) {
    std::fprintf(stderr, "refgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("refgen: database %s built, version %s, %zu states\n", target.database.c_str(), version.c_str(),
              rows->state_keys.size());
  if (!data_dir.empty()) {
    std::printf("refgen: %zu data files and %zu data sets written to %s\n", files->files.size(), files->writers.size(),
                data_dir.c_str());
  }
  return 0;
}
