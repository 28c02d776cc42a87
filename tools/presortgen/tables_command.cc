// presortgen tables: labeling tables, l00.dat, L201A.txt and zone charts
// generated from us-zipcodes.csv (tables_hierarchy.h says how).
//
//   presortgen tables --zips FILE --root DIR [--seed N] [--states ST,...]
//                     [--without-l201a PPP,...]
//
// Writes the labeling files into DIR/bin (created when missing) and
// DIR/USPSZONE.<prefix> for each prefix in use, then prints one line of
// counts. --states keeps the ZIPs of the listed states only. Every prefix
// in use gets its L201A.txt line but those --without-l201a lists (for runs
// from an origin without one). The seed defaults to 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/split_fields.h"
#include "tools/presortgen/presortgen.h"
#include "tools/presortgen/tables_files.h"
#include "tools/presortgen/tables_hierarchy.h"
#include "tools/presortgen/tables_zone_chart.h"

namespace {

struct tables_options {
  std::string zips, root, states;
  std::set<int> without_l201a;
  uint64_t seed = 1;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "presortgen tables: %s\n", message.c_str());
  return 2;
}

int run(const tables_options& o) {
  std::ifstream in(o.zips, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "presortgen tables: cannot read %s\n", o.zips.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<std::vector<place_zip>> zips = read_zip_places(text.str(), error);
  if (!zips) {
    std::fprintf(stderr, "presortgen tables: %s: %s\n", o.zips.c_str(), error.c_str());
    return 1;
  }
  if (!o.states.empty()) {
    const std::vector<std::string> listed = split_fields(o.states, ',');
    const std::set<std::string> keep(listed.begin(), listed.end());
    std::erase_if(*zips, [&](const place_zip& z) { return !keep.contains(z.state); });
  }
  place_unlocated_zips(*zips);
  const generated_labeling g = build_labeling(*zips, o.seed, o.without_l201a);

  const std::string bin = o.root + "/bin";
  std::error_code ec;
  std::filesystem::create_directories(bin, ec);
  if (ec) {
    std::fprintf(stderr, "presortgen tables: %s: %s\n", bin.c_str(), ec.message().c_str());
    return 1;
  }
  if (!write_labeling_files(g, bin, error)) {
    std::fprintf(stderr, "presortgen tables: %s\n", error.c_str());
    return 1;
  }
  int charts = 0;
  for (int p = 0; p < kPrefixCount; ++p) {
    if (!g.centres[static_cast<std::size_t>(p)].in_use) continue;
    char name[32];
    std::snprintf(name, sizeof name, "/USPSZONE.%03d", p);
    if (!write_text_file(o.root + name, zone_chart_text(p, g), error)) {
      std::fprintf(stderr, "presortgen tables: %s\n", error.c_str());
      return 1;
    }
    ++charts;
  }
  const generated_counts& c = g.counts;
  std::printf(
      "tables zips=%d prefixes=%d scfs=%d schemes3=%d adcs=%d named_adcs=%d aadcs=%d named_aadcs=%d mixed=%d "
      "schemes5_letters=%d schemes5_flats=%d l00=%d l201a=%d zone_charts=%d\n",
      c.zips, c.prefixes, c.scfs, c.schemes3, c.adcs, c.named_adcs, c.aadcs, c.named_aadcs, c.mixed, c.schemes5_letters,
      c.schemes5_flats, c.l00_lines, c.l201a_lines, charts);
  return 0;
}

}  // namespace

int presortgen_tables(int argc, char** argv) {
  tables_options o;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage_error(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--zips") {
      o.zips = value;
    } else if (option == "--root") {
      o.root = value;
    } else if (option == "--states") {
      o.states = value;
    } else if (option == "--without-l201a") {
      for (const std::string& prefix : split_fields(value, ',')) {
        const bool digits = prefix.size() == 3 && prefix.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) return usage_error("--without-l201a needs 3-digit prefixes");
        o.without_l201a.insert(std::stoi(prefix));
      }
    } else if (option == "--seed") {
      std::size_t used = 0;
      try {
        o.seed = std::stoull(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != value.size()) return usage_error("--seed needs a number");
    } else {
      return usage_error("unknown option " + option);
    }
  }
  if (o.zips.empty() || o.root.empty()) return usage_error("give --zips FILE and --root DIR");
  return run(o);
}
