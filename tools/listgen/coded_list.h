// Coded lists with known duplicates: coded-list lines as the batch list
// service writes them, in every category, with groups of records that
// duplicate detection must find (and groups it must not merge), and the
// number of duplicates it must report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/listgen/name_description.h"

struct coded_options {
  std::int64_t records = 0;
  std::uint64_t seed = 0;
  double dup_rate = 0.1;  // share of the records that belong to duplicate groups
  bool odd = false;       // quoted line ends, Latin-1 bytes, LF and missing line ends
};

struct coded_list {
  std::string text;                // the file a_list.csv
  std::vector<std::string> lines;  // each record's text followed by CR LF
  std::vector<int> categories;     // each record's category
  std::int64_t duplicates = 0;     // records that duplicate detection removes (level 0)
};

// Generates a list of options.records records. Duplicates exist only
// within groups at one address: exact copies, nicknames (which need the
// nickname table of `sections` in $NUV_ROOT/bin), misspelt last names, and
// high-rise records with several ZIP+4 (duplicates); several units at one
// address with other names, firms written two ways (duplicates), and JR
// and SR of one name (not duplicates). Every other record has an address
// of its own. Returns false with *error when the description lacks names
// or the universe does not parse.
bool generate_coded_list(const coded_options& options, const name_sections& sections, std::string_view universe_json,
                         coded_list* out, std::string* error);
