// refgen: builds reference data from a universe description, or generates
// a universe of realistic size.
//
//   refgen --universe FILE --database NAME [--host HOST] [--port PORT]
//          [--user USER] [--version MMYY] [--account] [--ews FILE]
//          [--data DIR]
//   refgen --scale small|state|national --seed N [--states LIST]
//          [--places DIR] [--out DIR] [--jobs N] [--database NAME ...]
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
// --scale generates the universe (scale_universe.h) from the public files
// in --places (default ../shared/data) and writes under --out (default
// build/universe/SCALE-SEED) its data folders, the EWS file USPS.EWS, the
// load files (load/), config.svc, truth.tsv, summary.txt, timings.txt and,
// last, manifest.txt (universe_outputs.h); with --database it also loads
// the database. It works state by state (scale_writer.h): each state is
// written and freed before the next, so memory follows the largest states. --states (state scale; default NY,PR) is a comma list of
// state codes; --jobs threads generate the states (the outputs are the same
// whatever their number). --check N then checks N truth lines, spread over
// the truth (0: every line), through the system's readers (truth_check.h)
// and fails when one does not check out.
//
// Exit status: 0 built, 1 failed (the reason on standard error), 2 bad
// arguments or a database refgen did not build.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/daynum.h"
#include "refdata/amsii_settings.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/ews_writer.h"
#include "tools/refgen/public_places.h"
#include "tools/refgen/scale_universe.h"
#include "tools/refgen/scale_writer.h"
#include "tools/refgen/truth_check.h"
#include "tools/refgen/universe_outputs.h"
#include "tools/refgen/universe.h"

namespace {

int usage(const char* message) {
  std::fprintf(stderr,
               "refgen: %s\nusage: refgen --universe FILE --database NAME [--host HOST] [--port PORT] "
               "[--user USER] [--version MMYY] [--account] [--ews FILE] [--data DIR]\n"
               "       refgen --scale small|state|national --seed N [--states LIST] [--places DIR] [--out DIR] "
               "[--jobs N] [--database NAME [--host HOST] [--port PORT] [--user USER] [--account] [--check N]] "
               "[--version MMYY]\n"
               "NAME is dropped and built anew; refgen drops only a database it built itself.\n",
               message);
  return 2;
}

bool read_text(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Times the phases of a generated build.
class phase_clock {
 public:
  void done(const std::string& phase) {
    const auto now = std::chrono::steady_clock::now();
    phases_.emplace_back(phase, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  void add(const std::string& phase, double seconds) { phases_.emplace_back(phase, seconds); }
  double total() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  const std::vector<std::pair<std::string, double>>& phases() const { return phases_; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_ = start_;
  std::vector<std::pair<std::string, double>> phases_;
};

struct scale_request {
  scale_options options;
  std::string places = "../shared/data";
  std::string out;
  std::string version;
  db_target target;
  bool load = false;
  reader_account account;
  int64_t check = -1;  // truth lines to check after the load; 0 every line; -1 none
};

int fail(const std::string& error) {
  std::fprintf(stderr, "refgen: %s\n", error.c_str());
  return 1;
}

// Generates, writes and (with a database) loads a universe of a scale.
int build_scale(const scale_request& r) {
  phase_clock clock;
  std::error_code ec;
  std::filesystem::remove(r.out + "/manifest.txt", ec);  // a failed build leaves none
  std::string error, zip_text, alias_text;
  const std::string zip_path = r.places + "/" + kZipPlacesFile, alias_path = r.places + "/" + kAliasPlacesFile;
  if (!read_text(zip_path, zip_text)) return fail("cannot read " + zip_path);
  if (!read_text(alias_path, alias_text)) return fail("cannot read " + alias_path);
  std::optional<std::vector<place_zip>> zips = read_zip_places(zip_text, error);
  if (!zips) return fail(zip_path + ": " + error);
  const std::optional<std::vector<place_alias>> aliases = read_city_aliases(alias_text, error);
  if (!aliases) return fail(alias_path + ": " + error);
  place_unlocated_zips(*zips);
  clock.done("read_places");
  const std::optional<scale_generator> generator = scale_generator::plan(*zips, *aliases, r.options, error);
  if (!generator) return fail(error);
  clock.done("plan");
  // Each state is written and freed before the next is taken: memory
  // follows the largest states, not the nation.
  scale_writer writer(generator->frame(), r.out, r.version, r.options.scale == universe_scale::national);
  if (!writer.open(error)) return fail(error);
  double waited = 0;  // for the generating threads
  auto asked = std::chrono::steady_clock::now();
  const bool written = generator->run([&](scale_state&& s) {
    waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const bool ok = writer.add_state(std::move(s), error);
    asked = std::chrono::steady_clock::now();
    return ok;
  });
  if (!written) return fail(error);
  clock.done("states");
  if (!writer.finish(error)) return fail(error);
  clock.done("national");
  clock.add("state_wait_for_generation", waited);
  for (const auto& [step, seconds] : writer.seconds()) clock.add(step, seconds);
  if (r.load) {
    std::vector<table_load> loads;
    bool refused = false;
    if (!load_amsii(writer.load_files(), r.target, r.account, r.out + "/load", error, &refused, &loads)) {
      std::fprintf(stderr, "refgen: %s\n", error.c_str());
      return refused ? 2 : 1;
    }
    clock.done("load");
    for (const table_load& l : loads) clock.add("load_table " + l.table + " rows=" + std::to_string(l.rows), l.seconds);
  }
  const scale_summary& summary = writer.summary();
  if (!write_summary(summary, r.options.scale, r.options.seed, r.version, r.out, error) ||
      !write_universe_config(r.out, error)) {
    return fail(error);
  }
  clock.done("summary");
  if (r.check >= 0) {
    // The check reads the database through the AMS-II settings.
    setenv("NUV_AMS_USER", r.target.user.c_str(), 1);
    setenv("NUV_AMS_PASSWORD", r.target.password.c_str(), 1);
    setenv("NUV_AMS_DATABASE", r.target.database.c_str(), 1);
    truth_check_report report;
    if (!check_truth({r.out, r.version, r.target, r.check}, &report, error)) return fail("truth check: " + error);
    clock.done("truth_check");
    std::printf("refgen: truth check: %lld lines, %lld failed\n", static_cast<long long>(report.checked),
                static_cast<long long>(report.failed));
    for (const std::string& f : report.failures) std::fprintf(stderr, "refgen: truth check: %s\n", f.c_str());
    if (report.failed != 0) return 1;
  }
  if (!write_manifest(r.out, error)) return fail(error);
  clock.done("manifest");
  clock.add("total", clock.total());
  if (!write_timings(clock.phases(), peak_rss_kib(), r.out, error)) return fail(error);
  std::printf("refgen: %s universe, seed %llu: %d ZIPs, %lld points, written to %s\n", scale_name(r.options.scale),
              static_cast<unsigned long long>(r.options.seed), summary.zips, static_cast<long long>(summary.points),
              r.out.c_str());
  return 0;
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string universe_path;
  std::string ews_path;
  std::string data_dir;
  std::string version = current_data_version();
  bool with_account = false;
  scale_request scale;
  bool scale_given = false, seed_given = false;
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
    } else if (arg == "--scale") {
      const std::optional<universe_scale> sc = parse_scale(value);
      if (!sc) return usage("the scale must be small, state or national");
      scale.options.scale = *sc;
      scale_given = true;
    } else if (arg == "--seed") {
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') return usage("the seed must be a number");
      scale.options.seed = seed;
      seed_given = true;
    } else if (arg == "--states") {
      scale.options.states = split_list(value);
    } else if (arg == "--check") {
      char* end = nullptr;
      scale.check = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || scale.check < 0) return usage("--check takes a number of lines, 0 for all");
    } else if (arg == "--places") {
      scale.places = value;
    } else if (arg == "--out") {
      scale.out = value;
    } else if (arg == "--jobs") {
      const long jobs = std::strtol(value.c_str(), nullptr, 10);
      if (jobs < 1 || jobs > 256) return usage("the jobs must be 1 to 256");
      scale.options.jobs = static_cast<int>(jobs);
    } else {
      return usage("unknown option");
    }
  }
  if (version_expiry_daynum(version.c_str()) < 0) return usage("the version must be MMYY with MM 01 to 12");
  if (!target.database.empty() && !amsii_valid_identifier(target.database)) return usage("not a database name");
  if (const char* pw = std::getenv("NUV_REFGEN_PASSWORD")) target.password = pw;
  reader_account account;
  if (with_account) {
    const amsii_account settings = amsii_account_settings();
    account.user = settings.user;
    account.password = settings.password;
  }
  if (scale_given) {
    if (!universe_path.empty()) return usage("give --universe or --scale, not both");
    if (!seed_given) return usage("--scale needs --seed");
    scale.version = version;
    scale.target = target;
    scale.load = !target.database.empty();
    if (scale.check >= 0 && !scale.load) return usage("--check needs --database");
    scale.account = account;
    if (scale.out.empty()) {
      scale.out = std::string("build/universe/") + scale_name(scale.options.scale) + "-" +
                  std::to_string(scale.options.seed);
    }
    return build_scale(scale);
  }
  if (universe_path.empty()) return usage("no --universe");
  if (target.database.empty()) return usage("no --database: name the database to build");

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
