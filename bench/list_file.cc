/*
 * Chooses the list's format by its first line: columns equal to kListColumns mean rows converted
 * here one by one, and anything else passes the whole path to read_address_list. Both ways fill
 * the same records, and a list without addresses is an error.
 */
#include "bench/list_file.h"

#include <fstream>

#include "common/split_fields.h"
#include "tools/accuracy/accuracy_input.h"
#include "tools/perturb/perturbed_record.h"

std::string read_bench_list(const std::string& path, std::vector<list_record>* records) {
  records->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = split_tabs(kListColumns);
  if (split_tabs(line) != header) {
    if (std::string wrong = read_address_list(path, records); !wrong.empty()) return wrong;
  } else {
    for (int number = 2; std::getline(in, line); ++number) {
      if (line.empty() || line == "\r") continue;
      const std::vector<std::string> row = split_tabs(line);
      if (row.size() != header.size()) {
        return path + ":" + std::to_string(number) + ": " + std::to_string(row.size()) + " columns, not " +
               std::to_string(header.size());
      }
      records->push_back({number, record_name_part(row), record_lines(row)});
    }
    if (in.bad()) return "cannot read " + path;
  }
  return records->empty() ? path + ": no addresses" : "";
}
