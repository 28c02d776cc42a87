// nuvdiag burst HOST:PORT FILE [--mask N] [--oid N] [--block N]: sends the
// records of FILE to an address server in burst blocks over one burst
// connection and prints each record's result line.
//
// FILE holds one record a line: "NAME<TAB>LINE1::LINE2::...", NAME being
// the name line and the address lines joined by "::"; a CR before the LF
// is dropped and empty lines are skipped. Output: per record
// "N<TAB>RESULT<TAB>EXTRA<TAB>DELIVERY<TAB>LAST" (N from 1, the fields of
// the burst result line), then "blocks=B records=R resends=S" (the blocks
// and records accepted; also when the connection failed). Exit status 0 when every block was accepted, 1
// when one failed (the failed step on standard error; no further block is
// sent), 2 for bad arguments or a bad FILE.
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/burst_block.h"
#include "tools/burst_client/burst_client.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "burst";
// Decision: the client text of the burst command and of every header.
constexpr std::string_view kClientText = "nuvdiag";

struct burst_options {
  std::string host;
  std::string port;
  std::string file;
  int service = 1;  // the s= value: request mask 1
  int order_id = 1;
  int block_records = kBurstRecordsMax;
};

// Reads the arguments into *o; returns what is wrong, or an empty text.
std::string parse_options(const std::vector<std::string_view>& args, burst_options* o) {
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--mask" || a == "--oid" || a == "--block") {
      if (i + 1 == args.size()) return std::string(a) + " needs a value";
      const std::string_view value = args[++i];
      if (a == "--mask" && !diag_parse_int(value, 0, INT_MAX, o->service)) {
        return "--mask needs a number 0 to 2147483647";
      }
      if (a == "--oid" && !diag_parse_int(value, 0, INT_MAX, o->order_id)) {
        return "--oid needs a number 0 to 2147483647";
      }
      if (a == "--block" && !diag_parse_int(value, 1, kBurstRecordsMax, o->block_records)) {
        return "--block needs a number 1 to 512";
      }
    } else if (a.starts_with("--")) {
      return "unknown option " + std::string(a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return "expects HOST:PORT FILE";
  if (!diag_split_host_port(positional[0], o->host, o->port)) return "HOST:PORT is required";
  o->file = positional[1];
  return "";
}

// One block's body and its record count.
struct block_body {
  std::string body;
  int count = 0;
};

// Reads FILE into block bodies of at most block_records records and at most
// the 262,144-byte area each. Returns what is wrong ("FILE:LINE: ..."), or
// an empty text.
std::string read_blocks(const std::string& path, int block_records, std::vector<block_body>* blocks) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::string line;
  std::string record;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return path + ":" + std::to_string(number) + ": no TAB after the name";
    std::vector<std::string_view> lines;
    std::string_view rest = std::string_view(line).substr(tab + 1);
    for (std::size_t cut; (cut = rest.find("::")) != std::string_view::npos; rest.remove_prefix(cut + 2)) {
      lines.push_back(rest.substr(0, cut));
    }
    lines.push_back(rest);
    record.clear();
    append_burst_record(record, std::string_view(line).substr(0, tab), "", lines);
    if (record.size() > kBurstAreaSize) return path + ":" + std::to_string(number) + ": record over 262144 bytes";
    if (blocks->empty() || blocks->back().count == block_records ||
        blocks->back().body.size() + record.size() > kBurstAreaSize) {
      blocks->emplace_back();
    }
    blocks->back().body += record;
    ++blocks->back().count;
  }
  if (in.bad()) return "cannot read " + path;
  return "";
}

int run_burst(const std::vector<std::string_view>& args) {
  burst_options o;
  if (const std::string wrong = parse_options(args, &o); !wrong.empty()) return diag_usage_error(kName, wrong);
  std::vector<block_body> blocks;
  if (const std::string wrong = read_blocks(o.file, o.block_records, &blocks); !wrong.empty()) {
    return diag_usage_error(kName, wrong);
  }
  burst_connection connection;
  std::string error;
  if (!connection.open(o.host, o.port, o.order_id, kClientText, &error)) {
    std::fprintf(stderr, "nuvdiag burst: %s\n", error.c_str());
    std::printf("blocks=0 records=0 resends=0\n");
    return 1;
  }
  burst_header header;
  header.service = static_cast<std::uint32_t>(o.service);
  kClientText.copy(header.client, kClientText.size());
  int accepted = 0;
  int records = 0;
  int resends = 0;
  bool all_accepted = true;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    header.index = static_cast<int>(i);
    header.count = blocks[i].count;
    const burst_block_result result = connection.run_block(header, blocks[i].body);
    resends += result.resends;
    if (!result.ok) {
      std::fprintf(stderr, "nuvdiag burst: block %zu: %s %s\n", i, result.error_step.c_str(), result.error.c_str());
      all_accepted = false;
      break;
    }
    std::string_view lines = result.result_lines;
    for (std::size_t end; (end = lines.find('\n')) != std::string_view::npos; lines.remove_prefix(end + 1)) {
      std::printf("%d\t%.*s\n", ++records, static_cast<int>(end), lines.data());
    }
    ++accepted;
  }
  // The end is confirmed only on a connection that is still open.
  if (connection.is_open() && !connection.done(&error)) std::fprintf(stderr, "nuvdiag burst: %s\n", error.c_str());
  std::printf("blocks=%d records=%d resends=%d\n", accepted, records, resends);
  return all_accepted ? 0 : 1;
}

}  // namespace

NUVDIAG_COMMAND("burst", "HOST:PORT FILE [--mask N] [--oid N] [--block N]",
                "sends FILE (\"NAME<TAB>LINE1::LINE2...\" a line) in burst blocks of up to N records (default "
                "512) with service value --mask (default 1) and order id --oid (default 1); prints "
                "\"N<TAB>result line\" per record, then \"blocks=B records=R resends=S\"",
                run_burst);
