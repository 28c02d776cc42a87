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
#include <string>
#include <vector>

#include "common/burst_block.h"
#include "tools/burst_client/address_list.h"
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

int run_burst(const std::vector<std::string_view>& args) {
  burst_options o;
  if (const std::string wrong = parse_options(args, &o); !wrong.empty()) return diag_usage_error(kName, wrong);
  std::vector<list_record> list;
  std::vector<block_body> blocks;
  std::string wrong = read_address_list(o.file, &list);
  if (wrong.empty()) wrong = pack_blocks(o.file, list, o.block_records, &blocks);
  if (!wrong.empty()) return diag_usage_error(kName, wrong);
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
