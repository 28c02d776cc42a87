// perturb: a list of addresses drawn from a generated universe's truth,
// perturbed as real lists are, with the result each record should get.
// README.md beside this file gives the kinds and the expectation rules.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/perturb/perturb_run.h"
#include "tools/perturb/truth_file.h"

namespace {

// Reads the options, loads the truth file, builds the street index from its rows and, when a
// places folder is given, reads the city aliases against that index. It then runs the perturbation
// and writes the list and the expectations to two files, with a count for each kind on standard
// output. Bad options end with exit code 2, and files that cannot be read or written with 1.
constexpr const char* kUsage =
    "usage: perturb --truth FILE --count N --seed S [--mix NAME | --rates KIND=P,...] [--places DIR]\n"
    "               --list OUT --expect OUT\n"
    "  --mix default|clean (default: default); --rates: the kinds named, every other kind 0;\n"
    "  --places DIR: the folder of us-cities-aliases.csv, for alias_city\n";

// Returns the exit code, so a caller can report and leave in one statement.
int usage(const std::string& why) {
  std::fprintf(stderr, "perturb: %s\n%s", why.c_str(), kUsage);
  return 2;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  // Closing flushes the buffered lines, so a full disk may show up only here; the state is tested
  // after it for that reason.
  out.close();
  return static_cast<bool>(out);
}

// Takes a whole decimal text of at least low; on failure *value is left as it was.
bool parse_number(const std::string& text, long long low, long long* value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would reject
  // a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // An empty text needs its own test: strtoll stops at its end at once, which would otherwise pass
  // as 0. For 12x, end points at the x and the text is refused.
  if (text.empty() || *end != '\0' || errno != 0 || v < low) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string truth, list, expect, places, mix, rates_text;
  // -1 means not given, which no accepted value can be.
  long long count = -1, seed = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Each option takes a value, so a last argument standing alone is refused before its name is
    // looked at.
    if (i + 1 >= argc) return usage(a + " needs a value");
    const std::string v = argv[++i];
    if (a == "--truth") truth = v;
    else if (a == "--list") list = v;
    else if (a == "--expect") expect = v;
    else if (a == "--places") places = v;
    else if (a == "--mix") mix = v;
    else if (a == "--rates") rates_text = v;
    else if (a == "--count") {
      if (!parse_number(v, 1, &count)) return usage("--count needs a number of 1 or more");
    } else if (a == "--seed") {
      if (!parse_number(v, 0, &seed)) return usage("--seed needs a number of 0 or more");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (truth.empty() || list.empty() || expect.empty() || count < 0 || seed < 0) {
    return usage("--truth, --count, --seed, --list and --expect are required");
  }
  if (!mix.empty() && !rates_text.empty()) return usage("give --mix or --rates, not both");
  perturb_options options;
  options.count = count;
  options.seed = static_cast<uint64_t>(seed);
  // A named mix is taken as it is, and with neither option the mix is "default". With --rates the
  // base is "clean", and parse_rates below then sets the named kinds over it.
  if (!mix_rates(rates_text.empty() && !mix.empty() ? mix : rates_text.empty() ? "default" : "clean",
                 &options.rates)) {
    return usage("unknown mix " + mix);
  }
  // An empty text is parsed too, but a message counts only when --rates was given.
  if (const std::string wrong = parse_rates(rates_text, &options.rates); !rates_text.empty() && !wrong.empty()) {
    return usage(wrong);
  }
  std::vector<truth_row> rows;
  // The readers return a message on failure and an empty string on success.
  if (const std::string wrong = read_truth_file(truth, &rows); !wrong.empty()) {
    std::fprintf(stderr, "perturb: %s\n", wrong.c_str());
    return 1;
  }
  if (rows.empty()) {
    std::fprintf(stderr, "perturb: %s holds no truth line\n", truth.c_str());
    return 1;
  }
  const street_index index(rows);
  city_alias_map aliases;
  if (!places.empty()) {
    if (const std::string wrong = read_city_aliases_file(places + "/us-cities-aliases.csv", index, &aliases);
        !wrong.empty()) {
      std::fprintf(stderr, "perturb: %s\n", wrong.c_str());
      return 1;
    }
  }
  const perturb_output out = run_perturb(rows, kind_context{index, aliases}, options);
  // If the list fails, the expectations are not written at all, so the message names both paths.
  if (!write_lines(list, out.list_lines) || !write_lines(expect, out.expect_lines)) {
    std::fprintf(stderr, "perturb: cannot write %s or %s\n", list.c_str(), expect.c_str());
    return 1;
  }
  for (const perturb_kind& k : perturb_kinds()) {
    // at() throws for a kind without an entry, so run_perturb has to enter each kind, even one
    // with no records.
    std::printf("kind=%s records=%lld\n", std::string(k.name).c_str(),
                static_cast<long long>(out.records_per_kind.at(std::string(k.name))));
  }
  return 0;
}
