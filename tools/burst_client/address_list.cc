/*
 * Turns an address list file into what the burst client sends: records first, then packed block
 * bodies or single requests. read_address_list keeps the line number with the record, which
 * pack_blocks needs to point at one that is too large. Both append to the caller's vector, so what
 * was added before a failure stays there.
 */
#include "tools/burst_client/address_list.h"

#include <fstream>
#include <string_view>

#include "common/burst_block.h"

namespace {

std::string where(const std::string& path, int line_number) { return path + ":" + std::to_string(line_number); }

}  // namespace

std::string read_address_list(const std::string& path, std::vector<list_record>* records) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return where(path, number) + ": no TAB after the name";
    list_record record;
    record.line_number = number;
    record.name = line.substr(0, tab);
    std::string_view rest = std::string_view(line).substr(tab + 1);
    // Empty pieces are kept: "A::" gives the lines "A" and "", and a record with nothing after the
    // TAB has one empty line.
    for (std::size_t cut; (cut = rest.find("::")) != std::string_view::npos; rest.remove_prefix(cut + 2)) {
      record.lines.emplace_back(rest.substr(0, cut));
    }
    record.lines.emplace_back(rest);
    records->push_back(std::move(record));
  }
  // getline ends the loop at the end of the file and on a read error alike; bad() tells the two
  // apart.
  if (in.bad()) return "cannot read " + path;
  return "";
}

std::string pack_blocks(const std::string& path, const std::vector<list_record>& records, int block_records,
                        std::vector<block_body>* blocks) {
  std::string body;
  for (const list_record& r : records) {
    const std::vector<std::string_view> lines(r.lines.begin(), r.lines.end());
    body.clear();
    append_burst_record(body, r.name, "", lines);
    // Checked for the record alone first, so that a newly begun block has room for it.
    if (body.size() > kBurstAreaSize) return where(path, r.line_number) + ": record over 262144 bytes";
    if (blocks->empty() || blocks->back().count == block_records ||
        blocks->back().body.size() + body.size() > kBurstAreaSize) {
      blocks->emplace_back();
    }
    blocks->back().body += body;
    ++blocks->back().count;
  }
  return "";
}

std::string record_request(const list_record& record, int mask) {
  std::string request = "<<" + std::to_string(mask) + ">>" + record.name + "\n";
  for (std::size_t i = 0; i < record.lines.size(); ++i) request += (i == 0 ? "" : "::") + record.lines[i];
  return request;
}
