// listgen input N SEED OUTDIR [--fixed]: a batch input list of N records
// made from the test universe's addresses (testdata/universe/
// match_cases.tsv; NUV_UNIVERSE_CASES names another file), with its OVD
// description:
//   OUTDIR/list.csv and list.ovd   delimited (key, person, company, two
//                                  address lines, last line, one more column)
//   OUTDIR/list.dat and list.ovd   with --fixed: fixed-width fields
// The same N and SEED give the same bytes. Records vary the way real lists
// do: quotes, commas and ampersands in companies, Latin-1 letters, empty
// keys, a byte 0xAD inside keys, and fields over the program's limits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lists/csv_reader.h"
#include "tools/listgen/modes.h"

namespace {

struct address {
  std::vector<std::string> lines;  // address lines (at most 2), then the last line
};

// Fixed widths: key, person, company, address 1, address 2, last line.
constexpr int kWidths[] = {12, 40, 40, 50, 50, 50};
constexpr const char* kFixedOvd = "key 1 12\nnam_per 13 40\nnam_com 53 40\nad1 93 50\nad2 143 50\nlst 193 50\nend 242 0\n";
constexpr const char* kDelimitedOvd = "key\t1\t0\nnam_per\t2\t0\nnam_com\t3\t0\nad1\t4\t0\nad2\t5\t0\nlst\t6\t0\n";

constexpr const char* kPeople[] = {"JOHN SMITH", "MAR\xCD" "A P\xC9REZ", "O'NEIL, PAT", "ANNE \"NAN\" LEE", "J\xD6RG M\xDCLLER", ""};
constexpr const char* kCompanies[] = {"", "ACME CORP", "SMITH & SONS", "\"BEST\" FOODS, INC", "CAF\xC9 ROYALE", "A, B & C LLC"};

std::vector<address> read_universe(const std::string& path) {
  std::ifstream in(path);
  std::vector<address> out;
  int address_column = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (address_column < 0) {
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "ADDRESS") address_column = int(i);
      }
      continue;
    }
    if (size_t(address_column) >= fields.size()) continue;
    address a;
    const std::string& joined = fields[size_t(address_column)];
    for (size_t start = 0;;) {
      const size_t at = joined.find("::", start);
      a.lines.push_back(joined.substr(start, at - start));
      if (at == std::string::npos) break;
      start = at + 2;
    }
    if (a.lines.size() >= 2 && a.lines.size() <= 3) out.push_back(a);
  }
  return out;
}

std::string fit(std::string text, int width) {
  text.resize(size_t(width), ' ');
  return text;
}

}  // namespace

int run_input_mode(const std::vector<std::string_view>& args) {
  const bool fixed = args.size() == 4 && args[3] == "--fixed";
  if (args.size() != 3 && !fixed) return 2;
  const long count = std::strtol(std::string(args[0]).c_str(), nullptr, 10);
  const unsigned seed = unsigned(std::strtoul(std::string(args[1]).c_str(), nullptr, 10));
  const std::string dir(args[2]);
  const char* cases = std::getenv("NUV_UNIVERSE_CASES");
  const std::vector<address> universe = read_universe(cases != nullptr ? cases : LISTGEN_DEFAULT_CASES);
  if (universe.empty() || count < 0) {
    std::fprintf(stderr, "listgen: no universe addresses or a bad N\n");
    return 1;
  }
  std::mt19937 rng(seed);
  std::ofstream list(dir + (fixed ? "/list.dat" : "/list.csv"), std::ios::binary);
  std::ofstream ovd(dir + "/list.ovd", std::ios::binary);
  ovd << (fixed ? kFixedOvd : kDelimitedOvd);
  for (long i = 0; i < count; ++i) {
    const address& a = universe[rng() % universe.size()];
    std::string fields[7];
    fields[0] = i % 17 == 0 ? "" : (i % 29 == 0 ? "K\xAD" : "K") + std::to_string(i);
    fields[1] = kPeople[rng() % std::size(kPeople)];
    if (i % 97 == 0) fields[1] = std::string(90, 'N');  // over the 80-character limit
    fields[2] = kCompanies[rng() % std::size(kCompanies)];
    fields[3] = a.lines[0];
    fields[4] = a.lines.size() == 3 ? a.lines[1] : "";
    fields[5] = a.lines.back();
    fields[6] = "row " + std::to_string(i);
    std::string line;
    if (fixed) {
      for (int f = 0; f < 6; ++f) line += fit(fields[f], kWidths[f]);
    } else {
      for (int f = 0; f < 7; ++f) {
        if (f > 0) line += ',';
        qualify_field(line, fields[f], ',', '"', kBatchCsv);
      }
    }
    list << line << "\r\n";
  }
  return list && ovd ? 0 : 1;
}
